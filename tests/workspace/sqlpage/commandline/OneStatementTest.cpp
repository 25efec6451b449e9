// The SQL page runs one statement at a time, read as the session reads it, and keeps an UPDATE or
// DELETE only when the user confirmed the number of rows it changed: on PostgreSQL, whose driver
// runs every statement of a text, with standard_conforming_strings on and off, and on MariaDB,
// whose driver splits a text at its ";", with and without backslash escapes; the server logging
// each statement the page sends.
#include "components/SaveMsgDlg.h"
#include "components/Utils.h"
#include "platform/engine/Engine.h"
#include "platform/modal/Modal.h"
#include "tests/support/ServerLog.h"
#include "tests/support/Support.h"
#include "workspace/MainWindow.h"

#include "ui_Main.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

// A list as one text, for readable failures.
std::string joined(const QStringList& list) { return list.join(QStringLiteral("\n---\n")).toStdString(); }

namespace {

const QString kShow = QStringLiteral("SHOW standard_conforming_strings");

// The session a test runs in: PostgreSQL with standard_conforming_strings on or off, MariaDB with
// or without backslash escapes.
enum class Session { PgStandard, PgBackslash, Maria, MariaNoBackslashEscapes };

class OneStatement : public ::testing::TestWithParam<Session> {
protected:
    void SetUp() override
    {
        form.Database.setDatabaseName(QStringLiteral("sqlpage_one"));
        if (maria()) {
            QV_REQUIRE_MARIA();
            const testsupport::MariaServer& m = testsupport::maria();
            const bool escapes = GetParam() == Session::Maria;
            prefix = escapes ? QStringLiteral("sqlmesc_") : QStringLiteral("sqlmnbe_");
            form.Database.setAliasName(escapes ? m.dsn : m.dsnNoBackslashEscapes);
            form.Database.params() << QStringLiteral("user name=") + m.user << QStringLiteral("password=") + m.password;
        } else {
            QV_REQUIRE_PG();
            const bool on = GetParam() == Session::PgStandard;
            const QString role = on ? QStringLiteral("qv_sqlpage_logged") : QStringLiteral("qv_sqlpage_logged_off");
            const testsupport::PgLogin login = testsupport::pgLoggedRole(role);
            testsupport::pgExec(QStringLiteral("ALTER ROLE %1 SET standard_conforming_strings = %2")
                                    .arg(role, on ? QStringLiteral("on") : QStringLiteral("off")));
            prefix = on ? QStringLiteral("sqlone_") : QStringLiteral("sqloff_");
            form.Database.setAliasName(testsupport::pg().dsn);
            form.Database.params() << QStringLiteral("user name=") + login.user << QStringLiteral("password=") + login.password;
        }
        form.Database.setConnected(true);
        form.Query.setDatabaseName(form.Database.databaseName());
        if (!maria()) {
            ASSERT_EQ(scalarText(kShow), GetParam() == Session::PgStandard ? QStringLiteral("on") : QStringLiteral("off"));
        }
        exec({"DROP TABLE IF EXISTS @people", "DROP TABLE IF EXISTS @victim", "DROP TABLE IF EXISTS @scratch",
              "CREATE TABLE @people (id INTEGER, name VARCHAR(30))", "CREATE TABLE @victim (id INTEGER, v VARCHAR(60))",
              "CREATE TABLE @scratch (id INTEGER)", "INSERT INTO @people VALUES (1, 'Ann'), (2, 'Bob')",
              "INSERT INTO @victim VALUES (1, 'row'), (2, 'row'), (3, 'row'), (4, 'row'), (5, 'row')"});
        server = maria() ? testsupport::Server::Maria : testsupport::Server::Postgres;
        backend = testsupport::serverConnectionId(form.Database.databaseName(), server);
        form.show();
        ui.PageControl->setCurrentWidget(ui.TabSheet_CommandLine);
    }
    void TearDown() override
    {
        if (form.Database.connected())
            exec({"DROP TABLE IF EXISTS @people", "DROP TABLE IF EXISTS @victim", "DROP TABLE IF EXISTS @scratch"});
    }
    bool maria() const { return GetParam() == Session::Maria || GetParam() == Session::MariaNoBackslashEscapes; }
    // "@" stands for the tables' prefix.
    QString named(QString sql) const { return sql.replace(QLatin1Char('@'), prefix); }
    void exec(const QStringList& statements)
    {
        for (const QString& sql : statements) {
            platform::engine::Query q;
            q.setDatabaseName(form.Database.databaseName());
            q.sql() << named(sql);
            q.execSQL();
        }
    }
    QString scalarText(const QString& sql)
    {
        platform::engine::Query q;
        q.setDatabaseName(form.Database.databaseName());
        q.sql() << named(sql);
        q.open();
        return q.fields(0).asString();
    }
    int count(const QString& sql) { return scalarText(sql).toInt(); }
    void expectIntact()
    {
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM @victim WHERE v = 'row'")), 5);
        EXPECT_EQ(count(maria() ? QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                                                 "DATABASE() AND table_name = '@scratch'")
                                : QStringLiteral("SELECT count(*) FROM pg_tables WHERE tablename = '@scratch'")),
                  1);
    }
    // Runs the box's text; every question is answered with `answer`. Returns what the page sent,
    // line breaks as LF (the PostgreSQL log starts each further line of a statement with a tab).
    QStringList run(const QString& text, QMessageBox::StandardButton answer = QMessageBox::Yes)
    {
        ui.Memo_SQL->setPlainText(named(text));
        asked.clear();
        platform::modal::ScopedResponder responder([&](const platform::modal::Request& r) {
            platform::modal::Answer a;
            if (auto* msg = qobject_cast<TForm_SaveMsg*>(r.window)) {
                asked << msg->RichEdit->toPlainText();
                a.result = mrOk;
            } else {
                asked << r.text;
                a.result = answer;
            }
            return a;
        });
        const testsupport::ServerLog log(server, backend);
        form.BitBtn_Execute2Click(ui.BitBtn_Execute2);
        QStringList sent = log.statements();
        for (QString& statement : sent)
            statement = statement.remove(QLatin1Char('\r')).replace(QStringLiteral("\n\t"), QStringLiteral("\n")).trimmed();
        return sent;
    }

    // What a change run in a transaction sends: psqlODBC opens it in the statement's own text, the
    // MariaDB driver by turning autocommit off and on again around it.
    QStringList transaction(const QString& statement, const char* end) const
    {
        if (!maria())
            return {QStringLiteral("BEGIN;") + named(statement), QString::fromLatin1(end)};
        return {QStringLiteral("SET autocommit=0"), named(statement), QString::fromLatin1(end),
                QStringLiteral("SET autocommit=1")};
    }

    TForm_Main form;
    Ui::TForm_Main& ui = form.ui();
    QString prefix;
    QStringList asked;
    testsupport::Server server = testsupport::Server::Postgres;
    qint64 backend = 0;
};

// Texts of two statements, some only where a backslash escapes inside quotes or only where it
// does not. On PostgreSQL, whose session can change standard_conforming_strings at any time, a text
// the two settings cut alike is judged without asking, one they cut apart is read by the session's
// setting, asked then; MariaDB's mode is the connection's. Nothing but that question and the one
// statement is ever sent. A text that ends inside a quote as the session reads it is refused too:
// the server would refuse it anyway.
TEST_P(OneStatement, ASecondStatementNeverRuns)
{
    enum Outcome { Refused, Unclosed, Lists };
    struct Case {
        const char* text;  // lines of the box
        Outcome standard;  // a backslash is a character like any other
        Outcome escapes;   // a backslash escapes the character after it
        bool asks;         // the settings cut it apart (PostgreSQL)
        const char* listed;
    };
    const Case pgCases[] = {
        {"SELECT count(*) FROM @people; DELETE FROM @victim WHERE id=7", Refused, Refused, false, nullptr},
        {"SELECT 1; DROP TABLE @scratch", Refused, Refused, false, nullptr},
        {"DELETE FROM @victim WHERE id=7;\nDELETE FROM @victim", Refused, Refused, false, nullptr},
        // An E'' string continued on the next line escapes there too, on either setting.
        {"SELECT E'a'\n'\\' x' \"\\\"; DROP TABLE @scratch; --", Refused, Refused, false, nullptr},
        {"SELECT E'\\''; DELETE FROM @victim; --'", Refused, Refused, false, nullptr},
        {"SELECT $$'$$; DELETE FROM @victim; SELECT '$$'", Refused, Refused, false, nullptr},
        {"SELECT 1 /* /* */ ' */; DELETE FROM @victim; --'", Refused, Refused, false, nullptr},
        // Backslashes that escape only with the setting off.
        {"SELECT '\\' x' \"\\\"; DROP TABLE @scratch;", Unclosed, Refused, true, nullptr},
        {"SELECT 'a\\' AS x, ';' AS y", Lists, Unclosed, true, "a\\|;|"},
        {"SELECT 'a'\n'\\'; DELETE FROM @victim; --'", Refused, Lists, true, "a'; DELETE FROM @victim; --|"},
        // One statement with a trailing ";" and a comment runs.
        {"SELECT name FROM @people WHERE id = 2;  -- Bob", Lists, Lists, false, "Bob|"},
    };
    // MariaDB: "#" and "-- " comments, "--" without a blank is no comment, /*! */ is run, "..." is
    // a string. A quote left open is refused before the driver sees it (it would keep its
    // connection locked).
    const Case mariaCases[] = {
        {"SELECT count(*) FROM @people; DELETE FROM @victim WHERE id=7", Refused, Refused, false, nullptr},
        {"SELECT 1 /*! ; DELETE FROM @victim */", Refused, Refused, false, nullptr},
        {"SELECT 1 --; DELETE FROM @victim", Refused, Refused, false, nullptr},
        {"SELECT 1 AS v # ; DELETE FROM @victim", Lists, Lists, false, "1|"},
        {"SELECT 1 AS v -- ; DELETE FROM @victim", Lists, Lists, false, "1|"},
        {"SELECT `a;b` FROM (SELECT 2 AS `a;b`) t", Lists, Lists, false, "2|"},
        {"SELECT 'a\\'; DELETE FROM @victim; SELECT ''' AS v", Unclosed, Lists, false, "a'; DELETE FROM @victim; SELECT '|"},
        {"SELECT \"a\\\"; DROP TABLE @scratch; SELECT \"\"\" AS v", Unclosed, Lists, false,
         "a\"; DROP TABLE @scratch; SELECT \"|"},
        {"SELECT 'a\\' AS x, ';' AS y", Lists, Unclosed, false, "a\\|;|"},
        {"SELECT name FROM @people WHERE id = 2;  # Bob", Lists, Lists, false, "Bob|"},
    };
    const bool standard = GetParam() == Session::PgStandard || GetParam() == Session::MariaNoBackslashEscapes;
    const auto cases = maria() ? std::vector<Case>(std::begin(mariaCases), std::end(mariaCases))
                               : std::vector<Case>(std::begin(pgCases), std::end(pgCases));
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(text.toStdString());
        ui.Memo_Results->setPlainText(QStringLiteral("kept"));
        const Outcome outcome = standard ? c.standard : c.escapes;
        const QStringList sent = run(text);
        QStringList expected;
        if (c.asks)
            expected << kShow;
        if (outcome == Lists)
            expected << named(text).trimmed();
        EXPECT_EQ(joined(sent), joined(expected));
        if (outcome == Lists) {
            EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
            EXPECT_EQ(ui.Memo_Results->toPlainText(), named(QString::fromUtf8(c.listed)));
        } else {
            ASSERT_EQ(asked.size(), 1);
            EXPECT_TRUE(asked[0].startsWith(outcome == Refused ? QStringLiteral("Only one statement is run at a time")
                                                               : QStringLiteral("This text holds a quote that is never "
                                                                                "closed")))
                << asked[0].toStdString();
            EXPECT_TRUE(asked[0].contains(QStringLiteral("Nothing was sent to the database."))) << asked[0].toStdString();
            EXPECT_EQ(ui.Memo_Results->toPlainText(), QStringLiteral("kept"));
        }
        expectIntact();
    }
}

// The rows an UPDATE or DELETE changes are counted by running it: a WHERE in a comment or a
// literal counts for nothing. No rolls the change back, Yes commits it.
TEST_P(OneStatement, TheNumberAskedIsTheNumberWritten)
{
    const QString del = QStringLiteral("DELETE FROM @victim -- WHERE id = -1");
    QStringList sent = run(del, QMessageBox::No);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("The delete query will affect 5 records.  Are you sure you want to continue "
                                       "executing the delete?"));
    EXPECT_EQ(joined(sent), joined(transaction(del, "ROLLBACK")));
    expectIntact();

    const QString update = QStringLiteral("UPDATE @victim SET v = 'WHERE id = 1' /* WHERE id = 2 */ WHERE id < 3");
    sent = run(update, QMessageBox::Yes);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("The update query will affect 2 records."))) << asked[0].toStdString();
    EXPECT_EQ(joined(sent), joined(transaction(update, "COMMIT")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM @victim WHERE v = 'WHERE id = 1'")), 2);

    sent = run(del, QMessageBox::Yes);
    EXPECT_EQ(joined(asked), "The delete query will affect 5 records.  Are you sure you want to continue executing the "
                             "delete?");
    EXPECT_EQ(joined(sent), joined(transaction(del, "COMMIT")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM @victim")), 0);
}

// A change that the database refuses only when it is committed (a deferred key) is reported, and
// nothing of it stays.
TEST_P(OneStatement, AFailedCommitIsReportedAndNothingStored)
{
    if (maria())
        GTEST_SKIP() << "MariaDB checks every constraint at once: no commit fails on one";
    exec({"ALTER TABLE @victim ADD PRIMARY KEY (id)",
          "CREATE TABLE @child (victim INTEGER REFERENCES @victim (id) DEFERRABLE INITIALLY DEFERRED)",
          "INSERT INTO @child VALUES (3)"});
    run(QStringLiteral("DELETE FROM @victim WHERE id >= 3"), QMessageBox::Yes);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("The delete query will affect 3 records.")));
    EXPECT_TRUE(asked[1].startsWith(QStringLiteral("The delete could not be committed, and nothing was stored.")))
        << asked[1].toStdString();
    EXPECT_TRUE(asked[1].contains(QStringLiteral("foreign key"))) << asked[1].toStdString();
    exec({"DROP TABLE @child"});
    expectIntact();

    // The connection is usable afterwards, outside any transaction.
    run(QStringLiteral("INSERT INTO @victim VALUES (6, 'row')"));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(form.Database.inTransaction());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM @victim")), 6);
}

INSTANTIATE_TEST_SUITE_P(Sessions, OneStatement,
                         ::testing::Values(Session::PgStandard, Session::PgBackslash, Session::Maria,
                                           Session::MariaNoBackslashEscapes),
                         [](const ::testing::TestParamInfo<Session>& info) {
                             switch (info.param) {
                             case Session::PgStandard: return std::string("PgStandardStrings");
                             case Session::PgBackslash: return std::string("PgBackslashEscapes");
                             case Session::Maria: return std::string("MariaDBBackslashEscapes");
                             case Session::MariaNoBackslashEscapes: return std::string("MariaDBNoBackslashEscapes");
                             }
                             return std::string();
                         });

} // namespace
