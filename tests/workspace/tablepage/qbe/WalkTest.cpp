// A user's walk through the Table page on MariaDB, with and without backslash escapes, through the
// window's own buttons: find the records, step through them, update one, add one, remove one. Each
// write is read back from the database, and the server's general log shows that the page sent the
// one statement meant for each write and nothing but SELECTs besides.
#include "Fixture.h"

#include "components/Utils.h"
#include "tests/support/ServerLog.h"

namespace {

class Walk : public QbeWindow, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        QbeWindow::SetUp();
        QV_REQUIRE_MARIA();
        const testsupport::MariaServer& m = testsupport::maria();
        const bool escapes = GetParam();
        connect(escapes ? m.dsn : m.dsnNoBackslashEscapes, QStringLiteral("MARIADB"), m.user, m.password);
        table = escapes ? QStringLiteral("walk_esc_people") : QStringLiteral("walk_nbe_people");
        recreate(table, QStringLiteral("id INTEGER AUTO_INCREMENT PRIMARY KEY, name VARCHAR(40) NOT NULL, city VARCHAR(30), "
                                       "born DATE, price DOUBLE, notes TEXT"));
        // Stored through parameters, so the rows hold exactly these texts whatever the mode.
        platform::engine::Query q;
        q.setDatabaseName(form.Database.databaseName());
        q.sql() << QStringLiteral("INSERT INTO %1 (name, city, born, price, notes) VALUES "
                                  "(:n1, 'Oslo', '1970-01-02', 1.5, 'plain'), "
                                  "(:n2, 'Cork', NULL, 2.25, :t2), "
                                  "(:n3, NULL, '1999-12-31', NULL, NULL)").arg(table);
        q.paramByName(QStringLiteral("n1")).setString(QStringLiteral("Ann"));
        q.paramByName(QStringLiteral("n2")).setString(QStringLiteral("Mary O'Brien"));
        q.paramByName(QStringLiteral("t2")).setString(QStringLiteral("first line\r\nback\\slash 'quoted'"));
        q.paramByName(QStringLiteral("n3")).setString(QStringLiteral("a\\"));
        q.execSQL();
        choose(table);
        connection = testsupport::serverConnectionId(form.Database.databaseName(), testsupport::Server::Maria);
        // The removal is confirmed.
        answerOther = [](const platform::modal::Request& r, platform::modal::Answer& a) {
            auto* msg = qobject_cast<TForm_SaveMsg*>(r.window);
            if (!msg || !msg->RichEdit->toPlainText().contains(QLatin1String("Are you sure")))
                return false;
            a.result = mrYes;
            return true;
        };
    }
    void TearDown() override
    {
        if (form.Database.connected())
            exec({QStringLiteral("DROP TABLE IF EXISTS ") + table});
        QbeWindow::TearDown();
    }
    testsupport::ServerLog log() const { return testsupport::ServerLog(testsupport::Server::Maria, connection); }
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    QStringList stored()
    {
        return testsupport::engineRows(form.Database.databaseName(),
                                       QStringLiteral("SELECT id, name, city, born, price, notes FROM %1 ORDER BY id").arg(table),
                                       QStringLiteral("<null>"));
    }
    QString shown(const char* field) { return edit(QString::fromUtf8(field))->text(); }
    // What the page sent besides reading the table: a statement that reads is a SELECT from it.
    QStringList writes(const testsupport::ServerLog& sent) const
    {
        QStringList found;
        for (QString statement : sent.statements()) {
            statement.remove(u'\r');
            if (statement.startsWith(QLatin1String("SELECT ")))
                EXPECT_TRUE(statement.contains(QStringLiteral("FROM ") + table)) << statement.toStdString();
            else
                found << statement;
        }
        return found;
    }

    QString table;
    qint64 connection = 0;
};

TEST_P(Walk, FindStepUpdateAddRemove)
{
    const bool escapes = GetParam();
    const QString t = table;
    const QStringList before{"1|Ann|Oslo|01/02/1970|1.5|plain",
                             "2|Mary O'Brien|Cork|<null>|2.25|first line\r\nback\\slash 'quoted'",
                             "3|a\\|<null>|12/31/1999|<null>|<null>"};
    ASSERT_EQ(stored(), before);

    // Find every record and step through them.
    const testsupport::ServerLog browsing = log();
    click(ui.BitBtn_Query);
    click(ui.BitBtn_Execute);
    ASSERT_EQ(form.state().RecordKeys, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(shown("name"), QStringLiteral("Ann"));
    click(ui.BitBtn_Next);
    EXPECT_EQ(shown("name"), QStringLiteral("Mary O'Brien"));
    EXPECT_EQ(memo(QStringLiteral("notes"))->toPlainText(), QStringLiteral("first line\nback\\slash 'quoted'"));
    click(ui.BitBtn_Last);
    EXPECT_EQ(shown("name"), QStringLiteral("a\\"));
    EXPECT_EQ(shown("born"), QStringLiteral("12/31/1999"));
    EXPECT_TRUE(status().startsWith(t.toUpper() + QStringLiteral("  Record  3 of 3"))) << status().toStdString();
    click(ui.BitBtn_Previous);
    EXPECT_EQ(shown("city"), QStringLiteral("Cork"));
    EXPECT_EQ(writes(browsing), QStringList());
    EXPECT_EQ(stored(), before);

    // Update the city of the record shown: that row alone changes, to what was typed.
    const testsupport::ServerLog updating = log();
    click(ui.BitBtn_Update);
    type(QStringLiteral("city"), QStringLiteral("Gal\\'way"));
    click(ui.BitBtn_Execute);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    QStringList after = before;
    after[1] = "2|Mary O'Brien|Gal\\'way|<null>|2.25|first line\r\nback\\slash 'quoted'";
    EXPECT_EQ(stored(), after);
    EXPECT_EQ(shown("city"), QStringLiteral("Gal\\'way"));
    const QString city = escapes ? QStringLiteral("'Gal\\\\''way'") : QStringLiteral("'Gal\\''way'");
    EXPECT_EQ(writes(updating), (QStringList{"SET autocommit=0",
                                             "UPDATE " + t + " SET \ncity = " + city + "\nWHERE id = 2", "COMMIT",
                                             "SET autocommit=1"}));

    // A value typed anew that the row already holds: the server finds the row though it changes
    // nothing in it, and the update is kept, not taken for another user's doing.
    const testsupport::ServerLog again = log();
    click(ui.BitBtn_Update);
    type(QStringLiteral("price"), QStringLiteral("2.250"));
    click(ui.BitBtn_Execute);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(stored(), after);
    EXPECT_EQ(writes(again), (QStringList{"SET autocommit=0", "UPDATE " + t + " SET \nprice = 2.250\nWHERE id = 2",
                                          "COMMIT", "SET autocommit=1"}));

    // Add a record, and then one with the same values: each an INSERT, which gives back the new
    // key, and each a record of its own, shown as itself. The long text goes as a parameter, which
    // the log writes in.
    const QString name = escapes ? QStringLiteral("'new ''one''\\\\'") : QStringLiteral("'new ''one''\\'");
    const QString notes = escapes ? QStringLiteral("'long \\\\\\' text'") : QStringLiteral("'long \\'' text'");
    for (const QString id : {"4", "5"}) {
        SCOPED_TRACE(id.toStdString());
        const testsupport::ServerLog adding = log();
        click(ui.BitBtn_Add);
        type(QStringLiteral("name"), QStringLiteral("new 'one'\\"));
        type(QStringLiteral("price"), QStringLiteral("3.5"));
        memo(QStringLiteral("notes"))->setPlainText(QStringLiteral("long \\' text"));
        click(ui.BitBtn_Execute);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        after << id + "|new 'one'\\||12/31/9999|3.5|long \\' text";
        EXPECT_EQ(stored(), after);
        EXPECT_EQ(form.state().RecordKeys.last(), id);
        EXPECT_EQ(shown("id"), id);
        EXPECT_EQ(shown("name"), QStringLiteral("new 'one'\\"));
        EXPECT_EQ(writes(adding), QStringList{"INSERT INTO " + t + "(\nname,\ncity,\nborn,\nprice,\nnotes) VALUES(\n" + name
                                              + ",\n'',\n{d '9999-12-31'},\n3.5,\n" + notes + ") RETURNING id"});
    }
    EXPECT_EQ(form.state().RecordKeys, (QStringList{"1", "2", "3", "4", "5"}));

    // Remove the first record: that row alone goes.
    click(ui.BitBtn_First);
    const testsupport::ServerLog removing = log();
    click(ui.BitBtn_Remove);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    after.removeFirst();
    EXPECT_EQ(stored(), after);
    EXPECT_EQ(form.state().RecordKeys, (QStringList{"2", "3", "4", "5"}));
    EXPECT_EQ(shown("name"), QStringLiteral("Mary O'Brien"));
    EXPECT_EQ(writes(removing), (QStringList{"SET autocommit=0", "DELETE FROM " + t + "\nWHERE id = 1", "COMMIT",
                                             "SET autocommit=1"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, Walk, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? std::string("MariaDBBackslashEscapes") : std::string("MariaDBNoBackslashEscapes");
});

} // namespace
