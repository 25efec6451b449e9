// Tables keyed every way real schemas key them, on SQLite and PostgreSQL: a composite key with text
// parts, rows that differ only in long text, a declared primary key, a declared unique
// constraint, no key at all, and a key the database generates. For each, the page steps through
// every found record and shows each field and memo as its row holds it; an Update and a Remove
// land on the record shown, read back from the database.
#include "tests/workspace/tablepage/qbe/Fixture.h"

#include "components/Utils.h"
#include "workspace/tablepage/ColumnList.h"
#include "workspace/tablepage/RecordClause.h"

#include <vector>

namespace {

// One schema: its columns on each database, the rows put in, the order the records are walked in,
// how a record is picked out, and the Update and Remove made on it.
struct SchemaCase {
    const char* table;
    const char* sqliteColumns;
    const char* pgColumns;
    QString insert;            // after "INSERT INTO table "
    const char* order;         // ORDER BY of the query and of the rows read back
    const char* keyColumn;     // the key column found, or ""
    const char* uniqueColumn;  // the unique column found, or ""
    QStringList keyParts;      // the columns a stored clause is limited to
    const char* firstKeySqlite;
    const char* firstKeyPg;
    int updateAt;
    const char* updateColumn;
    const char* updateText;
    int removeAt;
};

// Longer than the texts compared whole, alike but for their last character; characters outside
// ASCII and the BMP count as one each in the length the databases compare.
const QString kLongA = QString(300, QLatin1Char('x')) + QStringLiteral("Gr\u00fc\u00dfe \u6f22\u5b57 \U0001F600 A");
const QString kLongB = QString(300, QLatin1Char('x')) + QStringLiteral("Gr\u00fc\u00dfe \u6f22\u5b57 \U0001F600 B");

std::vector<SchemaCase> schemaCases()
{
    return {
        {"sk_registry", "auth_name TEXT NOT NULL, code TEXT NOT NULL, name TEXT, PRIMARY KEY (auth_name, code)",
         "auth_name text, code text, name text, PRIMARY KEY (auth_name, code)",
         QStringLiteral("VALUES ('EPSG', '4326', 'WGS 84'), ('EPSG', '4258', 'ETRS89'), ('ESRI', '4326', 'WGS 84')"),
         "auth_name, code", "", "", {"auth_name", "code"}, "WHERE auth_name='EPSG' AND code='4258'",
         "WHERE auth_name::text='EPSG' AND code::text='4258'", 2, "name", "World", 0},
        {"sk_reg", "auth TEXT, code INTEGER, name TEXT", "auth text, code integer, name text",
         QStringLiteral("VALUES ('NORTH', 4326, 'first'), ('SOUTH', 4326, 'second'), ('NORTH', 4326, '%1'),"
                        " ('NORTH', 4326, '%2')")
             .arg(kLongA, kLongB),
         "name", "", "", {}, "WHERE auth='NORTH' AND code=4326 AND name='first'",
         "WHERE auth::text='NORTH' AND code=4326 AND name::text='first'", 1, "auth", "NORTH", 0},
        {"sk_primary", "code VARCHAR(10) NOT NULL PRIMARY KEY, name VARCHAR(20), note TEXT",
         "code varchar(10) PRIMARY KEY, name varchar(20), note text",
         QStringLiteral("VALUES ('B-2', 'second', 'two'), ('A-1', 'first', 'one'), ('C 3', 'third', NULL)"), "code", "",
         "code", {}, "A-1", "A-1", 1, "name", "changed", 2},
        {"sk_unique", "id INTEGER, code INTEGER NOT NULL UNIQUE, name VARCHAR(20)",
         "id integer, code integer NOT NULL UNIQUE, name varchar(20)",
         QStringLiteral("VALUES (1, 30, 'x'), (1, 10, 'x'), (2, 20, 'y')"), "code", "", "code", {}, "10", "10", 0, "name",
         "z", 1},
        {"sk_none", "a VARCHAR(10), b INTEGER, note TEXT", "a varchar(10), b integer, note text",
         QStringLiteral("VALUES ('x', 1, 'n1'), ('x', 1, 'n2'), ('y', 2, NULL)"), "b, note", "", "", {},
         "WHERE a='x' AND b=1 AND note='n1'", "WHERE a='x' AND b=1 AND note::text='n1'", 1, "note", "n3", 0},
        {"sk_serial", "id INTEGER PRIMARY KEY, name VARCHAR(20), note TEXT",
         "id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name varchar(20), note text",
         QStringLiteral("(name, note) VALUES ('a', 'one'), ('a', 'two'), ('b', NULL)"), "id", "id", "", {}, "1", "1", 1,
         "note", "deux", 0},
    };
}

class SchemaKeys : public QbeOnDatabase {
protected:
    void SetUp() override
    {
        QbeOnDatabase::SetUp();
        // Remove is confirmed.
        answerOther = [this](const platform::modal::Request& r, platform::modal::Answer& a) {
            auto* msg = qobject_cast<TForm_SaveMsg*>(r.window);
            if (!msg || !msg->RichEdit->toPlainText().startsWith(QLatin1String("Are you sure")))
                return false;
            a.result = mrYes;
            return true;
        };
    }

    QStringList columns() const
    {
        QStringList names;
        for (const auto& [name, column] : const_cast<TForm_Main&>(form).state().ColumnList)
            names << name;
        return names;
    }
    // The rows of the table in the walk's order, each as its values joined by "|" (NULL empty).
    QStringList stored(const SchemaCase& c)
    {
        return rows(QStringLiteral("SELECT ") + columns().join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                    + QString::fromUtf8(c.table) + QStringLiteral(" ORDER BY ") + QString::fromUtf8(c.order));
    }
    // What the page shows of the record on it, in the same form.
    QString shown()
    {
        QStringList values;
        for (const QString& column : columns()) {
            if (TBVMaskEdit* e = edit(column))
                values << e->text();
            else if (TBVMemo* m = memo(column))
                values << m->toPlainText();
            else
                values << QStringLiteral("<no control>");
        }
        return values.join(QLatin1Char('|'));
    }
    // Steps through every found record with First and Next, as a user does.
    QStringList walk()
    {
        QStringList seen;
        QTest::mouseClick(ui.BitBtn_First, Qt::LeftButton);
        seen << shown();
        while (ui.BitBtn_Next->isEnabled()) {
            QTest::mouseClick(ui.BitBtn_Next, Qt::LeftButton);
            seen << shown();
        }
        return seen;
    }
    void showRecord(int index)
    {
        QTest::mouseClick(ui.BitBtn_First, Qt::LeftButton);
        for (int i = 0; i < index; ++i)
            QTest::mouseClick(ui.BitBtn_Next, Qt::LeftButton);
        ASSERT_EQ(form.state().RecordIndex, index);
    }
    // A key in the control, so that it is no longer null, then the new text.
    void retype(const QString& column, const QString& text)
    {
        if (TBVMaskEdit* e = edit(column)) {
            QTest::keyClick(e, Qt::Key_X);
            e->setText(text);
        } else if (TBVMemo* m = memo(column)) {
            QTest::keyClick(m, Qt::Key_X);
            m->setPlainText(text);
        } else {
            ADD_FAILURE() << "no control for " << column.toStdString();
        }
    }
    QString message() const { return messages.join(QStringLiteral("\n")); }
};

TEST_P(SchemaKeys, EveryRecordShownAsItsRowAndWrittenAlone)
{
    for (const SchemaCase& c : schemaCases()) {
        const QString table = QString::fromUtf8(c.table);
        SCOPED_TRACE(c.table);
        messages.clear();
        recreate(table, QString::fromUtf8(pg() ? c.pgColumns : c.sqliteColumns));
        exec({QStringLiteral("INSERT INTO ") + table + QLatin1Char(' ') + c.insert});
        choose(table);
        MainState& s = form.state();
        EXPECT_EQ(s.KeyColumn, QString::fromUtf8(c.keyColumn));
        EXPECT_EQ(s.UniqueColumn.toLower(), QString::fromUtf8(c.uniqueColumn));
        EXPECT_EQ(KeyPartColumns(s.ColumnList), c.keyParts);

        s.OrderBy = QString::fromUtf8(c.order);
        s.UseSortOrder = true;
        runQuery();
        QStringList before = stored(c);
        ASSERT_EQ(s.RecordKeys.size(), before.size()) << message().toStdString();
        EXPECT_EQ(s.RecordKeys.first(), QString::fromUtf8(pg() ? c.firstKeyPg : c.firstKeySqlite));
        // A long text is kept in a key by its length and digest where the database computes one.
        if (c.table == QByteArrayView("sk_reg") && pg()) {
            EXPECT_TRUE(s.RecordKeys.last().contains(QLatin1String("(length(name::text)=312 AND encode(sha256(")))
                << s.RecordKeys.last().toStdString();
            EXPECT_LT(s.RecordKeys.last().size(), 200);
        }
        EXPECT_EQ(walk(), before);

        // Update: one field of one record.
        showRecord(c.updateAt);
        QTest::mouseClick(ui.BitBtn_Update, Qt::LeftButton);
        retype(QString::fromUtf8(c.updateColumn), QString::fromUtf8(c.updateText));
        QTest::mouseClick(ui.BitBtn_Execute, Qt::LeftButton);
        EXPECT_TRUE(messages.isEmpty()) << message().toStdString();
        QStringList expected = before;
        QStringList changed = expected[c.updateAt].split(QLatin1Char('|'));
        changed[columns().indexOf(QString::fromUtf8(c.updateColumn))] = QString::fromUtf8(c.updateText);
        expected[c.updateAt] = changed.join(QLatin1Char('|'));
        EXPECT_EQ(stored(c), expected);
        EXPECT_EQ(shown(), expected[c.updateAt]);
        EXPECT_EQ(walk(), expected);

        // Remove: the record shown, and no other.
        showRecord(c.removeAt);
        QTest::mouseClick(ui.BitBtn_Remove, Qt::LeftButton);
        EXPECT_TRUE(messages.isEmpty()) << message().toStdString();
        expected.removeAt(c.removeAt);
        EXPECT_EQ(stored(c), expected);
        EXPECT_EQ(s.RecordKeys.size(), expected.size());
        EXPECT_EQ(walk(), expected);
    }
}

// A row added to a table without keys that holds another row's values but for its long text: the
// page shows its own text, and both rows stay two records.
TEST_P(SchemaKeys, AddedRowThatDiffersOnlyInLongText)
{
    recreate(QStringLiteral("sk_added"), pg() ? QStringLiteral("auth varchar(10), code integer, name text")
                                              : QStringLiteral("auth VARCHAR(10), code INTEGER, name TEXT"));
    exec({QStringLiteral("INSERT INTO sk_added VALUES ('NORTH', 4326, 'first')")});
    choose(QStringLiteral("sk_added"));
    form.state().OrderBy = QStringLiteral("name");
    form.state().UseSortOrder = true;
    runQuery();
    ASSERT_EQ(form.state().RecordKeys.size(), 1);

    QTest::mouseClick(ui.BitBtn_Add, Qt::LeftButton);
    retype(QStringLiteral("auth"), QStringLiteral("NORTH"));
    retype(QStringLiteral("code"), QStringLiteral("4326"));
    retype(QStringLiteral("name"), QStringLiteral("second"));
    QTest::mouseClick(ui.BitBtn_Execute, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty()) << message().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT auth, code, name FROM sk_added ORDER BY name")),
              (QStringList{"NORTH|4326|first", "NORTH|4326|second"}));
    ASSERT_EQ(form.state().RecordKeys.size(), 2);
    EXPECT_EQ(memo(QStringLiteral("name"))->toPlainText(), QStringLiteral("second"));
    EXPECT_EQ(walk(), (QStringList{"NORTH|4326|first", "NORTH|4326|second"}));

    // Its long text changed to the other row's: the two rows are now the same, and the question
    // that asks before a write to rows that cannot be told apart comes back.
    QTest::mouseClick(ui.BitBtn_Update, Qt::LeftButton);
    retype(QStringLiteral("name"), QStringLiteral("first"));
    QTest::mouseClick(ui.BitBtn_Execute, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty()) << message().toStdString();
    messages.clear();
    QTest::mouseClick(ui.BitBtn_Remove, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QLatin1String("2 records of the SK_ADDED table hold these values"))) << message().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Databases, SchemaKeys, ::testing::Values(Db::Sqlite, Db::Pg), DatabaseName);

// The clause of a row is limited to the declared key only where each of its columns holds a value.
TEST(RecordClause, KeyPartsOnlyWhenEachHoldsAValue)
{
    const QStringList parts{"auth", "code"};
    EXPECT_EQ(RecordClauseOf({{"auth", "auth='E'"}, {"code", "code='1'"}, {"name", "name='n'"}}, parts),
              QStringLiteral("WHERE auth='E' AND code='1'"));
    EXPECT_EQ(RecordClauseOf({{"auth", "auth='E'"}, {"code", "code IS NULL"}, {"name", "name='n'"}}, parts),
              QStringLiteral("WHERE auth='E' AND code IS NULL AND name='n'"));
    EXPECT_EQ(RecordClauseOf({{"auth", "auth='E'"}, {"code", "(code='' OR code IS NULL)"}, {"name", "name='n'"}}, parts),
              QStringLiteral("WHERE auth='E' AND (code='' OR code IS NULL) AND name='n'"));
    // A key column that takes no part (a date-time) leaves the whole row to pick it out.
    EXPECT_EQ(RecordClauseOf({{"auth", "auth='E'"}, {"code", ""}, {"name", "name='n'"}}, parts),
              QStringLiteral("WHERE auth='E' AND name='n'"));
    EXPECT_EQ(RecordClauseOf({{"name", ""}}, {}), QString());
}

} // namespace
