// Esc and closing the window stop the SQL page's statement inside the driver: in a sleep, in a wait
// for a row another session has locked, in a long execution; the window goes on meanwhile. A
// statement that cannot be stopped has its connection given up and made again. Each stop is made
// once the server reports the statement running (PostgreSQL, MariaDB).
#include "app/MainState.h"
#include "components/SaveMsgDlg.h"
#include "components/Utils.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StatementThread.h"
#include "platform/modal/Modal.h"
#include "tests/support/MariaStatementLog.h"
#include "tests/support/Support.h"
#include "workspace/MainWindow.h"
#include "workspace/sqlpage/SqlCommandLine.h"

#include "ui_Main.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

using platform::engine::Database;
using platform::engine::Query;
using platform::modal::Answer;
using platform::modal::Request;

QString scalarOn(const QString& databaseName, const QString& sql)
{
    Query q;
    q.setDatabaseName(databaseName);
    q.sql() << sql;
    q.open();
    return q.eof() ? QString() : q.fields(0).asString();
}

void execOn(const QString& databaseName, const QString& sql)
{
    Query q;
    q.setDatabaseName(databaseName);
    q.sql() << sql;
    q.execSQL();
}

// How often the server is asked what a session does. MariaDB refreshes its view of transactions
// only when nobody has read it for a tenth of a second.
constexpr int kLookMs = 150;

// Waits, polling, until `done` holds; false after a generous deadline.
bool eventually(const std::function<bool()>& done)
{
    QElapsedTimer since;
    since.start();
    while (!done()) {
        if (since.elapsed() > 20000)
            return false;
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < kLookMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

enum class Server { PostgreSQL, MariaDB };

class StopOnServer : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        QString dsn, user, password;
        if (maria) {
            QV_REQUIRE_MARIA();
            dsn = testsupport::maria().dsn;
            user = testsupport::maria().user;
            password = testsupport::maria().password;
            // Which session waits for a lock is the server's to say only to those who may see it.
            testsupport::mariaExec(QStringLiteral("GRANT PROCESS ON *.* TO '%1'@'%'").arg(user));
        } else {
            QV_REQUIRE_PG();
            dsn = testsupport::pg().dsn;
            user = testsupport::pg().user;
            password = testsupport::pg().password;
        }
        connect(form.Database, QStringLiteral("stop_page"), dsn, user, password);
        connect(watcher, QStringLiteral("stop_watch"), dsn, user, password);
        connect(holder, QStringLiteral("stop_hold"), dsn, user, password);
        form.Query.setDatabaseName(form.Database.databaseName());
        execOn(QStringLiteral("stop_watch"), QStringLiteral("DROP TABLE IF EXISTS stop_rows"));
        execOn(QStringLiteral("stop_watch"), QStringLiteral("CREATE TABLE stop_rows (id INTEGER PRIMARY KEY, v VARCHAR(20))"));
        execOn(QStringLiteral("stop_watch"), QStringLiteral("INSERT INTO stop_rows VALUES (1, 'one'), (2, 'two')"));
        backend = pageBackend();
        form.show();
        ui.PageControl->setCurrentWidget(ui.TabSheet_CommandLine);
        ui.Memo_SQL->setFocus();
    }

    void TearDown() override
    {
        if (watcher.connected())
            execOn(QStringLiteral("stop_watch"), QStringLiteral("DROP TABLE IF EXISTS stop_rows"));
    }

    static void connect(Database& db, const QString& name, const QString& dsn, const QString& user,
                        const QString& password)
    {
        db.setDatabaseName(name);
        db.setAliasName(dsn);
        db.params() << QStringLiteral("user name=") + user << QStringLiteral("password=") + password;
        db.setConnected(true);
    }

    int pageBackend()
    {
        return scalarOn(form.Database.databaseName(),
                        maria ? QStringLiteral("SELECT CONNECTION_ID()") : QStringLiteral("SELECT pg_backend_pid()"))
            .toInt();
    }

    // What the server says the page's session does: "running|lock|statement" for a statement
    // ("lock" when it waits for one), "idle||..." between statements; empty once the session is
    // gone. (The MariaDB driver prepares every statement: it runs as an "Execute".)
    QString activity(int id)
    {
        const QString sql =
            maria ? QStringLiteral("SELECT concat(if(p.command IN ('Query', 'Execute'), 'running', "
                                   "if(t.trx_id IS NULL, 'idle', 'idle in transaction')), '|', "
                                   "if(t.trx_state = 'LOCK WAIT', 'lock', ''), '|', coalesce(p.info, '')) "
                                   "FROM information_schema.processlist p LEFT JOIN information_schema.innodb_trx t "
                                   "ON t.trx_mysql_thread_id = p.id WHERE p.id = %1")
                  : QStringLiteral("SELECT CASE WHEN state = 'active' THEN 'running' WHEN state = 'idle' THEN 'idle' "
                                   "ELSE state END || '|' || CASE WHEN wait_event_type = 'Lock' THEN 'lock' ELSE '' END "
                                   "|| '|' || query FROM pg_stat_activity WHERE pid = %1");
        return scalarOn(QStringLiteral("stop_watch"), sql.arg(id));
    }

    // Runs text on the page; while the page waits for its statement, looks at the server now and
    // then and, once `running` says the statement runs there, does `act` once.
    void runAndAct(const QString& text, const std::function<bool(const QString&)>& running,
                   const std::function<void()>& act)
    {
        messages.clear();
        acted = false;
        ui.Memo_Results->setPlainText(QStringLiteral("kept"));
        ui.Memo_SQL->setPlainText(text);
        SqlPageEnv env = MakeSqlPageEnv(form);
        QElapsedTimer lastLook;
        env.processMessagesWhileWaiting = [&] {
            if (!acted && (!lastLook.isValid() || lastLook.elapsed() >= (maria ? kLookMs : 5))) {
                lastLook.start();
                if (running(activity(backend))) {
                    acted = true;
                    act();
                }
            }
            QCoreApplication::processEvents();
        };
        platform::modal::ScopedResponder responder([&](const Request& r) {
            auto* msg = qobject_cast<TForm_SaveMsg*>(r.window);
            messages << (msg ? msg->RichEdit->toPlainText() : r.text);
            return Answer{mrOk};
        });
        BitBtn_Execute2Click(env);
    }

    void pressEsc() { QCoreApplication::postEvent(ui.Memo_SQL, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier)); }

    testsupport::TempHome home;
    platform::modal::ScopedResponder quiet{[](const Request&) { return Answer{}; }};
    TForm_Main form;
    Ui::TForm_Main& ui = form.ui();
    const bool maria = GetParam() == Server::MariaDB;
    Database watcher;
    Database holder;
    int backend = 0;
    QStringList messages;
    bool acted = false;
};

// Each statement is stopped by Esc and, again, by closing the window, once the server reports it
// running; the server then ends it, the page is usable at once on the same connection, a stopped
// change has changed nothing, and nothing is said but that a change was stopped.
TEST_P(StopOnServer, EscAndClosingStopTheStatementWhereverItWaits)
{
    const auto active = [](const QString& pattern) {
        return [pattern](const QString& a) { return a.startsWith(QStringLiteral("running|")) && a.contains(pattern); };
    };
    const auto waitsForLock = [](const QString& a) { return a.startsWith(QStringLiteral("running|lock|")); };
    const struct {
        const char* what;
        const char* text;
        std::function<bool(const QString&)> running;
        const char* held;  // what another session holds meanwhile, uncommitted
        const char* said;  // after Esc
    } cases[] = {
        {"a sleep", maria ? "SELECT SLEEP(60)" : "SELECT pg_sleep(60)", active(QStringLiteral("(60)")), nullptr, nullptr},
        {"a long execution",
         maria ? "SELECT seq, md5(seq) FROM seq_1_to_200000000" : "SELECT g, md5(g::text) FROM generate_series(1, 50000000) g",
         active(QStringLiteral("md5")), nullptr, nullptr},
        {"a lock wait of a SELECT", "SELECT v FROM stop_rows WHERE id = 1 FOR UPDATE", waitsForLock,
         "UPDATE stop_rows SET v = 'held' WHERE id = 1", nullptr},
        {"a lock wait of an UPDATE", "UPDATE stop_rows SET v = 'page' WHERE id = 1", waitsForLock,
         "UPDATE stop_rows SET v = 'held' WHERE id = 1",
         "The update was stopped before it ended, and nothing was changed."},
        {"a lock wait of an INSERT", "INSERT INTO stop_rows VALUES (3, 'page')", waitsForLock,
         "INSERT INTO stop_rows VALUES (3, 'held')", "The insert was stopped before it ended, and nothing was changed."},
    };
    for (const auto& c : cases) {
        for (const bool closing : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (closing ? ", window closed" : ", Esc"));
            if (c.held) {
                holder.startTransaction();
                execOn(QStringLiteral("stop_hold"), QString::fromUtf8(c.held));
            }
            form.show();
            runAndAct(QString::fromUtf8(c.text), c.running, [&] {
                if (closing)
                    form.close();
                else
                    pressEsc();
            });
            // The window went on while the server ran the statement.
            EXPECT_TRUE(acted);
            if (c.said && !closing) {
                ASSERT_EQ(messages.size(), 1);
                EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8(c.said))) << messages[0].toStdString();
            } else {
                EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
            }
            EXPECT_EQ(ui.Memo_Results->toPlainText(), QStringLiteral("kept"));
            EXPECT_FALSE(SqlListingRunning(MakeSqlPageEnv(form)));
            EXPECT_TRUE(ui.BitBtn_Execute2->isEnabled());
            // The server ended it, outside any transaction, and the page keeps its connection.
            EXPECT_TRUE(eventually([&] { return activity(backend).startsWith(QStringLiteral("idle|")); }))
                << activity(backend).toStdString();
            if (c.held)
                holder.rollback();
            EXPECT_EQ(pageBackend(), backend);
            EXPECT_EQ(scalarOn(QStringLiteral("stop_watch"), QStringLiteral("SELECT v FROM stop_rows WHERE id = 1")),
                      QStringLiteral("one"));
            EXPECT_EQ(scalarOn(QStringLiteral("stop_watch"), QStringLiteral("SELECT count(*) FROM stop_rows")),
                      QStringLiteral("2"));
        }
    }
}

// A backend that is stopped cannot take the cancel: the page gives the connection up, says so,
// and works on a new one at once; the old one is closed by its thread once its call returns.
// PostgreSQL alone: a MariaDB server is one process, and stopping it would stop the new
// connection too.
class StopOnPostgreSql : public StopOnServer {};

TEST_P(StopOnPostgreSql, AStatementThatCannotBeStoppedHasItsConnectionMadeAgain)
{
    const auto sleeping = [](const QString& a) {
        return a.startsWith(QStringLiteral("running|")) && a.contains(QStringLiteral("pg_sleep"));
    };
    runAndAct(QStringLiteral("SELECT pg_sleep(60)"), sleeping, [&] {
        ::kill(backend, SIGSTOP);
        pressEsc();
    });
    EXPECT_TRUE(acted);
    ::kill(backend, SIGCONT);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], TForm_SaveMsg::SplitLines(QStringLiteral("The connection to ") + testsupport::pg().dsn
                                                     + QStringLiteral(" did not answer in time: a statement on it could "
                                                                      "not be stopped, or the driver kept the connection "
                                                                      "busy after an error. The program gave that "
                                                                      "connection up and made a new one to the same data "
                                                                      "source."))
                               .join(QLatin1Char('\n')));
    EXPECT_EQ(ui.Memo_Results->toPlainText(), QStringLiteral("kept"));
    const int now = pageBackend();
    EXPECT_NE(now, backend);
    EXPECT_EQ(scalarOn(form.Database.databaseName(), QStringLiteral("SELECT 7")), QStringLiteral("7"));
    // Let go, the old backend takes the cancel, and its thread closes the old connection.
    EXPECT_TRUE(eventually([&] { return activity(backend).isEmpty(); })) << activity(backend).toStdString();

    // The page runs on the new connection.
    runAndAct(QStringLiteral("SELECT v FROM stop_rows ORDER BY id"), [](const QString&) { return false; }, [] {});
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(ui.Memo_Results->toPlainText(), QStringLiteral("one|\ntwo|"));
}

INSTANTIATE_TEST_SUITE_P(Servers, StopOnServer, ::testing::Values(Server::PostgreSQL, Server::MariaDB),
                         [](const auto& info) { return info.param == Server::MariaDB ? "MariaDB" : "PostgreSQL"; });
INSTANTIATE_TEST_SUITE_P(Server, StopOnPostgreSql, ::testing::Values(Server::PostgreSQL),
                         [](const auto&) { return "PostgreSQL"; });

// SQLite has no view of its running statements: Esc is pressed as soon as the page waits for a
// statement that would run for minutes, and closing the window likewise.
TEST(StopOnSqlite, EscAndClosingStopALongExecution)
{
    testsupport::TempHome home;
    platform::modal::ScopedResponder quiet{[](const Request&) { return Answer{}; }};
    TForm_Main form;
    Ui::TForm_Main& ui = form.ui();
    form.Database.setDatabaseName(QStringLiteral("stop_lite"));
    form.Database.setAliasName(testsupport::sqliteDsn());
    form.Database.setConnected(true);
    form.Query.setDatabaseName(form.Database.databaseName());
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "window closed" : "Esc");
        form.show();
        ui.PageControl->setCurrentWidget(ui.TabSheet_CommandLine);
        ui.Memo_Results->setPlainText(QStringLiteral("kept"));
        ui.Memo_SQL->setPlainText(QStringLiteral(
            "SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000) "
            "SELECT x FROM c)"));
        SqlPageEnv env = MakeSqlPageEnv(form);
        bool acted = false;
        env.processMessagesWhileWaiting = [&] {
            if (!acted) {
                acted = true;
                if (closing)
                    form.close();
                else
                    QCoreApplication::postEvent(ui.Memo_SQL,
                                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            }
            QCoreApplication::processEvents();
        };
        QStringList messages;
        platform::modal::ScopedResponder responder([&](const Request& r) {
            messages << r.text;
            return Answer{mrOk};
        });
        BitBtn_Execute2Click(env);
        EXPECT_TRUE(acted);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        EXPECT_EQ(ui.Memo_Results->toPlainText(), QStringLiteral("kept"));
        EXPECT_EQ(scalarOn(form.Database.databaseName(), QStringLiteral("SELECT 5")), QStringLiteral("5"));
    }
}

// On MariaDB the text of the driver fault (its parser cuts it at the ";" inside the quote that
// never closes, and keeps its connection lock after the server's error) is refused before it is
// sent; and should the driver keep its lock after another statement, the page gives the
// connection up, says so, and lists on a new one, and the window's own use of the database (the
// Table page's) goes on.
TEST(KeptLockOnMariaDb, NeitherTheRefusedTextNorALockTheDriverKeptHoldsThePage)
{
    QV_REQUIRE_MARIA();
    testsupport::TempHome home;
    platform::modal::ScopedResponder quiet{[](const Request&) { return Answer{}; }};
    TForm_Main form;
    Ui::TForm_Main& ui = form.ui();
    const auto& maria = testsupport::maria();
    form.Database.setDatabaseName(QStringLiteral("stop_kept"));
    form.Database.setAliasName(maria.dsn);
    form.Database.params() << QStringLiteral("user name=") + maria.user << QStringLiteral("password=") + maria.password;
    form.Database.setConnected(true);
    form.Query.setDatabaseName(form.Database.databaseName());
    form.show();
    ui.PageControl->setCurrentWidget(ui.TabSheet_CommandLine);
    testsupport::mariaExec(QStringLiteral("DROP TABLE IF EXISTS stop_kept; CREATE TABLE stop_kept (a VARCHAR(20)); "
                                          "INSERT INTO stop_kept VALUES ('x'), ('y')"));
    const QString fault = QStringLiteral("SELECT a FROM stop_kept WHERE a = 'x; DELETE FROM stop_kept");
    const auto run = [&](const QString& text) {
        QStringList messages;
        platform::modal::ScopedResponder responder([&](const Request& r) {
            auto* msg = qobject_cast<TForm_SaveMsg*>(r.window);
            messages << (msg ? msg->RichEdit->toPlainText() : r.text);
            return Answer{mrOk};
        });
        ui.Memo_Results->setPlainText(QStringLiteral("kept"));
        ui.Memo_SQL->setPlainText(text);
        form.BitBtn_Execute2Click(ui.BitBtn_Execute2);
        return messages;
    };
    const qint64 connection = scalarOn(form.Database.databaseName(), QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    {
        testsupport::MariaStatementLog log(connection);
        const QStringList messages = run(fault);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("This text holds a quote that is never closed")))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("Nothing was sent to the database.")));
        EXPECT_TRUE(log.statements().isEmpty()) << log.statements().join(u'\n').toStdString();
        EXPECT_EQ(ui.Memo_Results->toPlainText(), QStringLiteral("kept"));
    }
    // The same text sent past the page, on a thread of its own as the page sends its statements:
    // the driver keeps its lock for that thread.
    {
        platform::engine::StatementThread thread(form.Database);
        std::future<void> ran = thread.post([&](platform::engine::StatementThread::Work& work) {
            work.query().sql() = QStringList{fault};
            work.query().open();
        });
        EXPECT_THROW(ran.get(), platform::engine::EngineError);
    }
    const QStringList messages = run(QStringLiteral("SELECT a FROM stop_kept ORDER BY a"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The connection to ") + maria.dsn
                                       + QStringLiteral(" did not answer in time")))
        << messages[0].toStdString();
    EXPECT_EQ(ui.Memo_Results->toPlainText(), QStringLiteral("x|\ny|"));
    EXPECT_TRUE(ui.BitBtn_Execute2->isEnabled());
    EXPECT_FALSE(SqlListingRunning(MakeSqlPageEnv(form)));
    // The window's own query runs on the new connection.
    form.Query.sql() = QStringList{QStringLiteral("SELECT count(*) FROM stop_kept")};
    form.Query.open();
    EXPECT_EQ(form.Query.fields(0).asInteger(), 2);
    form.Query.close();
    EXPECT_NE(scalarOn(form.Database.databaseName(), QStringLiteral("SELECT CONNECTION_ID()")).toLongLong(), connection);
    testsupport::mariaExec(QStringLiteral("DROP TABLE stop_kept"));
}

} // namespace
