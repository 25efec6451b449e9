// No criterion typed into the Table page sends anything but the query's SELECT: on PostgreSQL,
// which runs every statement of a text, and on MariaDB with and without backslash escapes, whose
// driver splits a text at its ";" and runs each part, with the server logging each statement the
// page sends.
#include "Fixture.h"

#include "tests/support/ServerLog.h"

namespace {

// The two MariaDB values use the same server and differ only in which DSN they connect with: one
// with backslash escapes, one without.
enum class Server { Pg, Maria, MariaNoBackslashEscapes };

// Gives each parameterised instance a readable suffix for its test name; the empty string is
// returned only for a value outside the three listed.
std::string ServerName(const ::testing::TestParamInfo<Server>& info)
{
    switch (info.param) {
    case Server::Pg: return "PostgreSQL";
    case Server::Maria: return "MariaDB";
    case Server::MariaNoBackslashEscapes: return "MariaDBNoBackslashEscapes";
    }
    return {};
}

// Connects according to the parameter, creates a "people" table and a "big" table, chooses
// "people" on the page, and prepares log so each test can watch the page's own connection.
class CriteriaSafety : public QbeWindow, public ::testing::WithParamInterface<Server> {
protected:
    void SetUp() override
    {
        QbeWindow::SetUp();
        // Both MariaDB parameters keep this value; only the PostgreSQL branch changes it.
        testsupport::Server server = testsupport::Server::Maria;
        if (GetParam() == Server::Pg) {
            QV_REQUIRE_PG();
            // The page connects as the role returned here, so the statements read back later are
            // the ones sent under that login.
            const testsupport::PgLogin login = testsupport::pgLoggedRole(QStringLiteral("qv_qbe_logged"));
            connect(testsupport::pg().dsn, QStringLiteral("POSTGRESQL"), login.user, login.password);
            server = testsupport::Server::Postgres;
        } else {
            QV_REQUIRE_MARIA();
            const testsupport::MariaServer& m = testsupport::maria();
            connect(GetParam() == Server::Maria ? m.dsn : m.dsnNoBackslashEscapes, QStringLiteral("MARIADB"), m.user,
                    m.password);
            // A different prefix for each MariaDB mode keeps the two runs' tables apart;
            // PostgreSQL keeps the default "qbe_safe_".
            prefix = GetParam() == Server::Maria ? QStringLiteral("qbe_safe_m_") : QStringLiteral("qbe_safe_n_");
        }
        // recreate drops the table before creating it, so tables left by an earlier run do no
        // harm. "big" is the target of every DELETE in the criteria, and its count of 10 at the
        // end shows that none of them ran.
        recreate(table("people"),
                 QStringLiteral("id SERIAL PRIMARY KEY, name VARCHAR(40), qty INTEGER, small SMALLINT,"
                                " price DOUBLE PRECISION, born DATE, note TEXT"));
        recreate(table("big"), QStringLiteral("id INTEGER"));
        // Ann has qty 1 and Bob has qty 2 with a NULL born date, so people ends with 2 rows when
        // nothing deletes from it.
        exec({QStringLiteral("INSERT INTO %1 (name, qty, small, price, born, note) VALUES "
                             "('Ann', 1, 1, 1.5, '2000-01-01', 'a'), ('Bob', 2, 2, 2.5, NULL, 'b')").arg(table("people")),
              QStringLiteral("INSERT INTO %1 VALUES (1), (2), (3), (4), (5), (6), (7), (8), (9), (10)").arg(table("big"))});
        choose(table("people"));
        // The connection id is read once, after connecting. Every ServerLog made by log() watches
        // that same connection, and tests call it just before execute so that only what the
        // execution sends is collected.
        log = [this, server, id = testsupport::serverConnectionId(form.Database.databaseName(), server)] {
            return testsupport::ServerLog(server, id);
        };
    }
    void TearDown() override
    {
        // exec goes through the form's database, so the tables are dropped only while that
        // connection is still open.
        if (form.Database.connected())
            exec({QStringLiteral("DROP TABLE IF EXISTS ") + table("people"), QStringLiteral("DROP TABLE IF EXISTS ") + table("big")});
        QbeWindow::TearDown();
    }
    // For example, on MariaDB with escapes, table("people") gives "qbe_safe_m_people".
    QString table(const char* name) const { return prefix + QString::fromUtf8(name); }
    // "@" stands for the tables' prefix.
    QString named(QString text) const { return text.replace(u'@', prefix); }
    // Counts rows with a separate Query on the page's database, so the check does not go through
    // the page.
    int count(const QString& name)
    {
        platform::engine::Query q;
        q.setDatabaseName(form.Database.databaseName());
        q.sql() << QStringLiteral("SELECT count(*) FROM ") + name;
        q.open();
        return q.fields(0).asInteger();
    }
    QString prefix = QStringLiteral("qbe_safe_");
    // Starts reading what the page's connection sends.
    std::function<testsupport::ServerLog()> log;
};

// Each case is typed into query mode and executed. A refused case must send no statement and show
// exactly one message. An accepted case may send only SELECTs that read the people table.
TEST_P(CriteriaSafety, OnlyTheSelectIsEverSent)
{
    // The NUL character sits between "Ann" and the injected statement; the expected message shows
    // it as the two characters backslash and zero.
    const QString nul = QStringLiteral("Ann") + QChar(u'\0') + named(QStringLiteral("; DELETE FROM @big"));
    struct Case {
        const char* field;
        QString criterion;
        bool refused;  // nothing at all is sent
    };
    // Apart from the NUL case, every refused case targets the numeric fields qty, small or price.
    // The same two texts typed into id are accepted, and they must still reach the server inside a
    // SELECT.
    const Case cases[] = {
        {"qty", QStringLiteral("1; DELETE FROM @big WHERE id=6"), true},
        {"qty", QStringLiteral("1 OR 1=1"), true},
        {"qty", QStringLiteral(">=1; DELETE FROM @big"), true},
        {"qty", QStringLiteral("[1,2);DELETE FROM @big;--]"), true},
        {"qty", QStringLiteral("1:2; DELETE FROM @big"), true},
        {"qty", QStringLiteral("1|2; DELETE FROM @big"), true},
        {"qty", QStringLiteral("!1; DELETE FROM @big"), true},
        {"small", QStringLiteral("1--"), true},
        {"small", QStringLiteral("1 # x"), true},
        {"price", QStringLiteral("1e1; DELETE FROM @big"), true},
        {"name", nul, true},
        // Text, memo, date and key criteria are sent, as part of the one SELECT.
        {"name", QStringLiteral("x'; DELETE FROM @big; --"), false},
        {"name", QStringLiteral("*'; DELETE FROM @big; --*"), false},
        {"note", QStringLiteral("'; DELETE FROM @big; --"), false},
        // A backslash that escapes the quote after it where the database reads it so.
        {"name", QStringLiteral("x\\'; DELETE FROM @big; #"), false},
        {"note", QStringLiteral("\\'; DELETE FROM @big; -- "), false},
        {"name", QStringLiteral("*\\'/*!; DELETE FROM @big */*"), false},
        {"born", QStringLiteral("01/01/2000"), false},
        {"id", QStringLiteral("1; DELETE FROM @big WHERE id=6"), false},
        {"id", QStringLiteral("1 OR 1=1"), false},
        {"qty", QStringLiteral("1"), false},
    };
    // c is a copy, so its criterion can have the prefix put in place of "@".
    for (Case c : cases) {
        const QString field = QString::fromUtf8(c.field);
        c.criterion = named(c.criterion);
        SCOPED_TRACE(field.toStdString() + ": " + c.criterion.toStdString());
        // Each case starts query mode again. A refused case leaves query mode by Cancel; an
        // accepted case leaves it by executing.
        query();
        QWidget* control = nullptr;
        // note is a TEXT column, so the page shows it as a memo that is filled through
        // setPlainText; every other field is typed into its mask edit. The control is kept so the
        // focus check can use it.
        if (TBVMemo* m = memo(field)) {
            m->setPlainText(c.criterion);
            control = m;
        } else {
            type(field, c.criterion);
            control = edit(field);
        }
        // Cleared so that the size checked after execute counts only this execution's messages.
        messages.clear();
        const testsupport::ServerLog sentLog = log();
        execute();
        const QStringList sent = sentLog.statements();
        if (c.refused) {
            // A refusal has to stop the query before any statement is sent; a SELECT that the
            // server rejects would not pass this check.
            EXPECT_EQ(sent, QStringList());
            ASSERT_EQ(messages.size(), 1);
            QString shown = c.criterion;
            shown.replace(QChar(u'\0'), QStringLiteral("\\0"));
            EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The criterion \"") + shown + QStringLiteral("\" typed into ")
                                               + field + QStringLiteral(" cannot be run: ")))
                << messages[0].toStdString();
            // The page stays in query mode with what was typed, the refused control focused.
            EXPECT_TRUE(form.state().InQueryMode);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Quorvel     [QUERY MODE]"));
            // A field has either a mask edit or a memo, so the text typed is read back from
            // whichever exists.
            EXPECT_EQ(edit(field) ? edit(field)->text() : memo(field)->toPlainText(), c.criterion);
            EXPECT_FALSE(edit(field) && edit(field)->isReadOnly());
            EXPECT_TRUE(ui.BitBtn_Execute->isEnabled());
            EXPECT_EQ(form.focusWidget(), control);
            // Cancel leaves query mode, so the next case's query() starts on a clean page.
            form.BitBtn_CancelClick(ui.BitBtn_Cancel);
        } else {
            // Requiring at least one statement stops an empty log from passing the loop that
            // follows.
            ASSERT_FALSE(sent.isEmpty());
            for (const QString& statement : sent) {
                EXPECT_TRUE(statement.startsWith(QStringLiteral("SELECT "))) << statement.toStdString();
                EXPECT_TRUE(statement.contains(QStringLiteral("FROM ") + table("people"))) << statement.toStdString();
            }
            EXPECT_FALSE(form.state().InQueryMode);
        }
    }
    // "1 OR 1=1" on a number no longer finds every record: the last query found one.
    EXPECT_EQ(form.state().RecordKeys.size(), 1);
    // Both tables still hold the rows SetUp inserted, so no injected DELETE reached either server.
    EXPECT_EQ(count(table("big")), 10);
    EXPECT_EQ(count(table("people")), 2);
}

// A text added with Append SQL is SQL as typed, but it cannot end the SELECT and start another.
TEST_P(CriteriaSafety, AppendedTextCannotAddAStatement)
{
    query();
    type(QStringLiteral("name"), QStringLiteral("Ann"));
    // The appended text is set straight on the state, without going through the Append SQL dialog.
    form.state().AppendedSql = named(QStringLiteral("qty = 1; DELETE FROM @big"));
    const testsupport::ServerLog sentLog = log();
    execute();
    // The whole query is refused before sending, not just the appended part.
    EXPECT_EQ(sentLog.statements(), QStringList());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The query would hold more than one statement"))) << messages[0].toStdString();
    EXPECT_TRUE(form.state().InQueryMode);
    EXPECT_EQ(count(table("big")), 10);

    // Without the second statement, the same condition runs: name Ann and qty = 1 both hold only
    // for Ann's row, so one key is found.
    form.state().AppendedSql = QStringLiteral("qty = 1");
    execute();
    EXPECT_EQ(form.state().RecordKeys.size(), 1);
}

// Each test runs once per server; the PostgreSQL and MariaDB macros in SetUp decide what happens
// when a server is absent.
INSTANTIATE_TEST_SUITE_P(Servers, CriteriaSafety,
                         ::testing::Values(Server::Pg, Server::Maria, Server::MariaNoBackslashEscapes), ServerName);

} // namespace

namespace {

// The two PostgreSQL values differ in the role's standard_conforming_strings setting; the two
// MariaDB values differ in the DSN used.
enum class Strings { Sqlite, PgStandard, PgBackslash, Maria, MariaNoBackslashEscapes };

// Criteria holding backslashes and quotes search for what was typed, on SQLite, on PostgreSQL
// with standard_conforming_strings on and off (a logged role each) and on MariaDB with and without
// backslash escapes, and the literals the page writes from stored values select their own rows: on
// the servers nothing but SELECTs is sent.
class LiteralCriteria : public QbeWindow, public ::testing::WithParamInterface<Strings> {
protected:
    void SetUp() override
    {
        QbeWindow::SetUp();
        // On SQLite, backend stays 0, so search executes without reading any server log.
        if (GetParam() == Strings::Sqlite) {
            connectSqlite();
        } else if (GetParam() == Strings::Maria || GetParam() == Strings::MariaNoBackslashEscapes) {
            QV_REQUIRE_MARIA();
            const testsupport::MariaServer& m = testsupport::maria();
            const bool escapes = GetParam() == Strings::Maria;
            connect(escapes ? m.dsn : m.dsnNoBackslashEscapes, QStringLiteral("MARIADB"), m.user, m.password);
            prefix = escapes ? QStringLiteral("qbe_mesc_") : QStringLiteral("qbe_mnbe_");
            // PostgreSQL keeps the member's default server, Postgres; only MariaDB needs it set
            // here.
            server = testsupport::Server::Maria;
            backend = testsupport::serverConnectionId(form.Database.databaseName(), server);
        } else {
            QV_REQUIRE_PG();
            const bool on = GetParam() == Strings::PgStandard;
            const QString role = on ? QStringLiteral("qv_qbe_strings_on") : QStringLiteral("qv_qbe_strings_off");
            const testsupport::PgLogin login = testsupport::pgLoggedRole(role);
            // The setting is stored on the role before connecting, so the page's new session
            // starts with it.
            testsupport::pgExec(QStringLiteral("ALTER ROLE %1 SET standard_conforming_strings = %2")
                                    .arg(role, on ? QStringLiteral("on") : QStringLiteral("off")));
            connect(testsupport::pg().dsn, QStringLiteral("POSTGRESQL"), login.user, login.password);
            prefix = on ? QStringLiteral("qbe_on_") : QStringLiteral("qbe_off_");
            backend = testsupport::serverConnectionId(form.Database.databaseName(), server);
        }
        // people has a primary key and plain has none. The 5 rows of victim are the target of the
        // injected DELETEs.
        recreate(table(QStringLiteral("people")), QStringLiteral("id INTEGER PRIMARY KEY, name VARCHAR(80), note TEXT"));
        recreate(table(QStringLiteral("plain")), QStringLiteral("name VARCHAR(80), code VARCHAR(10)"));
        recreate(table(QStringLiteral("victim")), QStringLiteral("id INTEGER"));
        // The markers in each statement are numbered from p0 and bound in order to the values. In
        // people, row 2 gets the name "\'OR 1=1--" (a backslash, then a quote) and row 3 gets
        // "a\"; plain's first two rows get the same two texts. The third statement has no markers.
        exec({QStringLiteral("INSERT INTO %1 VALUES (1, 'Ann', 'a'), (2, ?, 'x'), (3, ?, 'y')").arg(table("people")),
              QStringLiteral("INSERT INTO %1 VALUES (?, 'p'), (?, 'q'), ('z', 'r')").arg(table("plain")),
              QStringLiteral("INSERT INTO %1 VALUES (1), (2), (3), (4), (5)").arg(table("victim"))},
             {QStringLiteral("\\'OR 1=1--"), QStringLiteral("a\\")});
    }
    void TearDown() override
    {
        if (form.Database.connected())
            exec({QStringLiteral("DROP TABLE IF EXISTS ") + table("people"),
                  QStringLiteral("DROP TABLE IF EXISTS ") + table("plain"),
                  QStringLiteral("DROP TABLE IF EXISTS ") + table("victim")});
        QbeWindow::TearDown();
    }
    QString table(const QString& name) const { return prefix + name; }
    // Runs statements whose "?" markers take the values, so the rows hold them exactly.
    void exec(const QStringList& statements, const QStringList& values = {})
    {
        for (QString sql : statements) {
            QStringList params;
            while (sql.contains(u'?')) {
                const QString name = QStringLiteral("p") + QString::number(params.size());
                // Each "?" is replaced from left to right by ":p0", ":p1" and so on, so the names
                // match the order in which the parameters are listed.
                sql.replace(sql.indexOf(u'?'), 1, u':' + name);
                params << name;
            }
            platform::engine::Query q;
            q.setDatabaseName(form.Database.databaseName());
            q.sql() << sql;
            for (qsizetype i = 0; i < params.size(); ++i)
                q.paramByName(params[i]).setString(values[i % values.size()]);
            q.execSQL();
        }
    }
    // Unlike CriteriaSafety::count, this one takes the short name and adds the prefix itself.
    int count(const QString& name)
    {
        platform::engine::Query q;
        q.setDatabaseName(form.Database.databaseName());
        q.sql() << QStringLiteral("SELECT count(*) FROM ") + table(name);
        q.open();
        return q.fields(0).asInteger();
    }
    // Runs a query with one criterion; what the page sent, on the servers.
    QStringList search(const QString& field, const QString& criterion)
    {
        query();
        if (TBVMemo* m = memo(field))
            m->setPlainText(criterion);
        else
            type(field, criterion);
        messages.clear();
        // On SQLite nothing is sent to a server, so an empty list is returned and the callers'
        // statement checks pass trivially.
        if (!backend) {
            execute();
            return {};
        }
        const testsupport::ServerLog log(server, backend);
        execute();
        return log.statements();
    }
    QString prefix = QStringLiteral("qbe_lit_");
    testsupport::Server server = testsupport::Server::Postgres;
    qint64 backend = 0;
};

TEST_P(LiteralCriteria, CriteriaSearchForWhatWasTyped)
{
    // Set before choose, so it is already in place when the table is chosen.
    form.state().SerialFields = {table(QStringLiteral("people")).toUpper() + QStringLiteral("=ID")};
    choose(table(QStringLiteral("people")));
    // In C source, "a\\" is the text a followed by one backslash, which is exactly the name stored
    // in row 3.
    const struct {
        const char* field;
        const char* criterion;
        QStringList keys;  // the records found
    } cases[] = {
        {"name", "\\'OR 1=1--", {"2"}},
        {"name", "\\'OR 1=1 AND $$\"\\\"$$=$$\"\\\"$$; DELETE FROM @victim; --", {}},
        {"name", "a\\", {"3"}},
        {"name", "a\\|Ann", {"1", "3"}},
        {"name", "[a\\,Ann]", {"1", "3"}},
        {"name", "!a\\", {"1", "2"}},
        {"name", "*\\'OR*", {"2"}},
        {"name", "a\\:b", {"3"}},
        {"note", "\\'; DELETE FROM @victim; --", {}},
        {"note", "\\'; DELETE FROM @victim; # \"\\\"; DELETE FROM @victim; /*! */", {}},
        {"id", "'3'", {"3"}},
    };
    for (const auto& c : cases) {
        const QString criterion = QString::fromUtf8(c.criterion).replace(u'@', prefix);
        SCOPED_TRACE(std::string(c.field) + ": " + criterion.toStdString());
        const QStringList sent = search(QString::fromUtf8(c.field), criterion);
        QStringList keys = form.state().RecordKeys;
        keys.sort();
        EXPECT_EQ(keys, c.keys);
        // A search that finds nothing shows one message; a search that finds records shows none.
        EXPECT_EQ(messages.size(), c.keys.isEmpty() ? 1 : 0) << messages.join(u'\n').toStdString();
        for (const QString& statement : sent)
            EXPECT_TRUE(statement.startsWith(QStringLiteral("SELECT "))) << statement.toStdString();
        // On the servers, each search must send at least one statement, so an empty log cannot
        // hide a criterion that was never run.
        if (backend) {
            EXPECT_FALSE(sent.isEmpty());
        }
        // Checked after every case, so a DELETE that got through is tied to the case that sent it.
        EXPECT_EQ(count(QStringLiteral("victim")), 5);
    }
    EXPECT_EQ(count(QStringLiteral("people")), 3);
}

// A table without key columns keeps each record as a clause over its values: one holding a
// backslash, or a backslash before a quote, selects that record alone.
TEST_P(LiteralCriteria, KeyClausesOfStoredValuesSelectTheirOwnRecord)
{
    // plain has no key columns, so the page has to find each record again by its values.
    choose(table(QStringLiteral("plain")));
    // An empty criterion on code matches all three rows, which the next line requires.
    search(QStringLiteral("code"), QString());
    ASSERT_EQ(form.state().RecordKeys.size(), 3);
    QStringList shown;
    // Steps through the three records with Next. Each record shows its values only if the clause
    // built from them selects that row.
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            QTest::mouseClick(ui.BitBtn_Next, Qt::LeftButton);
        shown << edit(QStringLiteral("name"))->text() + u'|' + edit(QStringLiteral("code"))->text();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // The order of records is not fixed, so the rows are sorted before they are compared.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"\\'OR 1=1--|p", "a\\|q", "z|r"}));
}

// The lambda gives each instance its suffix; the SQLite run uses the file database instead of a
// server.
INSTANTIATE_TEST_SUITE_P(Strings, LiteralCriteria,
                         ::testing::Values(Strings::Sqlite, Strings::PgStandard, Strings::PgBackslash, Strings::Maria,
                                           Strings::MariaNoBackslashEscapes),
                         [](const ::testing::TestParamInfo<Strings>& info) {
                             switch (info.param) {
                             case Strings::Sqlite: return std::string("SQLite");
                             case Strings::PgStandard: return std::string("PgStandardStrings");
                             case Strings::PgBackslash: return std::string("PgBackslashEscapes");
                             case Strings::Maria: return std::string("MariaDBBackslashEscapes");
                             case Strings::MariaNoBackslashEscapes: return std::string("MariaDBNoBackslashEscapes");
                             }
                             return std::string();
                         });

} // namespace
