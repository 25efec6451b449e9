// The SQL page sends a statement exactly as typed: nothing in it is taken for a parameter, however
// the database quotes names and strings. What PostgreSQL and MariaDB received is read from their
// logs; SQLite keeps none, so there the listed values show it.
#include "components/SaveMsgDlg.h"
#include "components/Utils.h"
#include "platform/engine/Engine.h"
#include "platform/modal/Modal.h"
#include "tests/support/MariaStatementLog.h"
#include "tests/support/PgStatementLog.h"
#include "tests/support/Support.h"
#include "workspace/MainWindow.h"

#include "ui_Main.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

using platform::modal::Answer;
using platform::modal::Request;

// A statement as typed, paired with what the results box must hold after it runs. "kept" means
// nothing was listed, so the box keeps the text that run put there.
struct Typed {
    const char* text;
    const char* listed;  // the results box afterwards
};

class SentAsTyped : public ::testing::Test {
protected:
    void connect(const QString& dsn, const QString& user, const QString& password)
    {
        form.Database.setDatabaseName(QStringLiteral("typed_db"));
        form.Database.setAliasName(dsn);
        // User and password go in as parameters added to the connection's list.
        form.Database.params() << QStringLiteral("user name=") + user << QStringLiteral("password=") + password;
        form.Database.setConnected(true);
        form.Query.setDatabaseName(form.Database.databaseName());
        form.show();
        form.ui().PageControl->setCurrentWidget(form.ui().TabSheet_CommandLine);
    }

    // Returns the first field of the first row as a string.
    QString scalar(const QString& sql)
    {
        platform::engine::Query q;
        q.setDatabaseName(form.Database.databaseName());
        q.sql() << sql;
        q.open();
        return q.fields(0).asString();
    }

    void exec(const QString& sql)
    {
        platform::engine::Query q;
        q.setDatabaseName(form.Database.databaseName());
        q.sql() << sql;
        q.execSQL();
    }

    // Runs text, answering Yes; returns the messages shown.
    QStringList run(const QString& text)
    {
        QStringList messages;
        // SaveMsg windows are answered OK and any other request Yes, so a question about a
        // transaction is accepted.
        platform::modal::ScopedResponder responder([&](const Request& r) {
            auto* msg = qobject_cast<TForm_SaveMsg*>(r.window);
            messages << (msg ? msg->RichEdit->toPlainText() : r.text);
            Answer a;
            a.result = msg ? int(mrOk) : int(QMessageBox::Yes);
            return a;
        });
        // "kept" is placed in the results box first, so a statement that lists nothing leaves
        // exactly that text.
        form.ui().Memo_Results->setPlainText(QStringLiteral("kept"));
        form.ui().Memo_SQL->setPlainText(text);
        form.BitBtn_Execute2Click(form.ui().BitBtn_Execute2);
        return messages;
    }

    testsupport::TempHome home;
    platform::modal::ScopedResponder quiet{[](const Request&) { return Answer{}; }};
    TForm_Main form;
};

TEST_F(SentAsTyped, PostgreSQL)
{
    QV_REQUIRE_PG();
    // The logged role makes the server log what it receives. The backend pid then picks out this
    // session's statements from that log.
    const testsupport::PgLogin login = testsupport::pgLoggedRole(QStringLiteral("qv_typed_logged"));
    connect(testsupport::pg().dsn, login.user, login.password);
    exec(QStringLiteral("DROP TABLE IF EXISTS typed_rows"));
    exec(QStringLiteral("CREATE TABLE typed_rows (id INTEGER, v VARCHAR(20))"));
    const int backend = scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    // Each statement hides colon-prefixed text inside dollar quotes, escape strings, quoted names,
    // an array slice or comments. The listed values show each column followed by "|".
    const Typed cases[] = {
        {"SELECT $$a:b$$ AS v", "a:b|"},
        {"SELECT $q$ :x $q$ AS v", " :x |"},
        {"SELECT E'it\\'s :x' AS v", "it's :x|"},
        {"SELECT ':a' AS v, 1 AS \":b\"", ":a|1|"},
        {"SELECT (ARRAY[1,2,3])[n:n+1] AS v FROM (SELECT 2 AS n) s", "{2,3}|"},
        {"SELECT 'x' AS v -- :c", "x|"},
        {"SELECT 1 AS v /* :d */", "1|"},
        {"INSERT INTO typed_rows VALUES (1, $$:e$$)", "kept"},
        {"UPDATE typed_rows SET v = E':f\\'' WHERE v = $$:e$$", "kept"},
        {"SELECT v FROM typed_rows WHERE v LIKE ':%'", ":f'|"},
    };
    for (const Typed& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(text.toStdString());
        // A new log for each case, so statements() holds only what this run sent.
        testsupport::PgStatementLog log(backend);
        const QStringList messages = run(text);
        QStringList sent = log.statements();
        // Carriage returns are removed so the log's text compares with the typed text.
        for (QString& statement : sent)
            statement.remove(QLatin1Char('\r'));
        // An UPDATE runs in the transaction the question asks about.
        const QStringList expected = text.startsWith(QLatin1String("UPDATE"))
                                         ? QStringList{QStringLiteral("BEGIN;") + text, QStringLiteral("COMMIT")}
                                         : QStringList{text};
        EXPECT_EQ(sent, expected);
        EXPECT_EQ(form.ui().Memo_Results->toPlainText(), QString::fromUtf8(c.listed));
        // Only an UPDATE raises a message: the transaction question that run answers Yes.
        EXPECT_EQ(messages.size(), text.startsWith(QLatin1String("UPDATE")) ? 1 : 0) << messages.join(u'\n').toStdString();
    }
    exec(QStringLiteral("DROP TABLE typed_rows"));
}

// Both sql_modes: with backslash escapes (the default) and with NO_BACKSLASH_ESCAPES.
TEST_F(SentAsTyped, MariaDB)
{
    QV_REQUIRE_MARIA();
    const auto& maria = testsupport::maria();
    for (const bool escapes : {true, false}) {
        SCOPED_TRACE(escapes ? "backslash escapes" : "NO_BACKSLASH_ESCAPES");
        // The connection is closed and its parameters cleared, so the second connect does not
        // append a second user and password.
        form.Database.setConnected(false);
        form.Database.params().clear();
        connect(escapes ? maria.dsn : maria.dsnNoBackslashEscapes, maria.user, maria.password);
        const qint64 connection = scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        std::vector<Typed> cases{
            {"SELECT \"a:b\" AS v", "a:b|"},
            {"SELECT 1 AS `a:b`", "1|"},
            {"SELECT 'x' AS v # :c", "x|"},
            {"SELECT 'y' AS v -- :d", "y|"},
            {"SELECT @v := ':e' AS v", ":e|"},
            {"SELECT 'it''s :f' AS v", "it's :f|"},
        };
        // With backslash escapes, \' is a quote inside the string. Without them, the backslash is
        // literal, so 'a:\' ends at its quote and ':h' lists as a second column.
        if (escapes)
            cases.push_back({"SELECT 'it\\'s :g' AS v", "it's :g|"});
        else
            cases.push_back({"SELECT 'a:\\' AS v, ':h' AS w", "a:\\|:h|"});
        for (const Typed& c : cases) {
            const QString text = QString::fromUtf8(c.text);
            SCOPED_TRACE(text.toStdString());
            testsupport::MariaStatementLog log(connection);
            const QStringList messages = run(text);
            QStringList sent = log.statements();
            for (QString& statement : sent)
                statement = statement.trimmed();
            EXPECT_EQ(sent, QStringList{text});
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
            EXPECT_EQ(form.ui().Memo_Results->toPlainText(), QString::fromUtf8(c.listed));
        }
    }
}

TEST_F(SentAsTyped, SQLite)
{
    // SQLite is reached with no user or password.
    connect(testsupport::sqliteDsn(), {}, {});
    const Typed cases[] = {
        {"SELECT 1 AS [a:b]", "1|"},
        {"SELECT 2 AS `a:b`", "2|"},
        {"SELECT [a:b] FROM (SELECT 3 AS [a:b])", "3|"},
        {"SELECT \"a:b\" FROM (SELECT 4 AS \"a:b\")", "4|"},
        {"SELECT 'it''s :x' AS v", "it's :x|"},
        {"SELECT 5 AS v -- :c", "5|"},
    };
    for (const Typed& c : cases) {
        // SQLite keeps no log, so the listed values are the only evidence of what was sent.
        SCOPED_TRACE(c.text);
        const QStringList messages = run(QString::fromUtf8(c.text));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        EXPECT_EQ(form.ui().Memo_Results->toPlainText(), QString::fromUtf8(c.listed));
    }
}

} // namespace
