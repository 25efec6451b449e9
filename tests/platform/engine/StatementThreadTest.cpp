// One statement's driver calls made on a thread of its own, on the real drivers: the calls of a
// run, its transaction's too, share one thread; the connection is that thread's alone until it
// comes back; and a driver that keeps its connection lock for that thread after an error (the
// MariaDB driver 3.1.15, after a text it cuts at a ";" inside a quote that never closes) costs
// the connection, never the caller's thread.
#include "platform/engine/Engine.h"
#include "platform/engine/StatementThread.h"
#include "tests/support/MariaStatementLog.h"
#include "tests/support/Support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace platform::engine;

namespace {

using Work = StatementThread::Work;

class StatementThreadOn : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        const QString server = QLatin1String(GetParam());
        QString dsn, user, password;
        if (server == QLatin1String("pg")) {
            QV_REQUIRE_PG();
            dsn = testsupport::pg().dsn;
            user = testsupport::pg().user;
            password = testsupport::pg().password;
        } else if (server == QLatin1String("maria")) {
            QV_REQUIRE_MARIA();
            dsn = testsupport::maria().dsn;
            user = testsupport::maria().user;
            password = testsupport::maria().password;
        } else {
            dsn = testsupport::sqliteDsn();
        }
        db.setDatabaseName(QStringLiteral("thread_") + server);
        db.setAliasName(dsn);
        db.params() << QStringLiteral("user name=") + user << QStringLiteral("password=") + password;
        db.setConnected(true);
        exec(QStringLiteral("DROP TABLE IF EXISTS st_rows"));
        exec(QStringLiteral("CREATE TABLE st_rows (a VARCHAR(20))"));
        exec(QStringLiteral("INSERT INTO st_rows VALUES ('x')"));
    }

    void TearDown() override
    {
        if (db.connected())
            exec(QStringLiteral("DROP TABLE IF EXISTS st_rows"));
    }

    void exec(const QString& sql)
    {
        Query q;
        q.setDatabaseName(db.databaseName());
        q.sql() << sql;
        q.execSQL();
    }

    QString scalar(const QString& sql)
    {
        Query q;
        q.setDatabaseName(db.databaseName());
        q.sql() << sql;
        q.open();
        return q.eof() ? QString() : q.fields(0).asString();
    }

    testsupport::TempHome home;
    Database db;
};

TEST_P(StatementThreadOn, ARunIsOneThreadsAndTheConnectionComesBack)
{
    std::thread::id ids[3];
    QString seen;
    {
        StatementThread thread(db);
        // While the thread has the connection, the database refuses to share it.
        EXPECT_THROW(db.connection(), EngineError);
        std::future<void> steps[] = {
            thread.post([&](Work& work) {
                ids[0] = std::this_thread::get_id();
                work.startTransaction();
                work.query().sql() = QStringList{QStringLiteral("INSERT INTO st_rows VALUES ('gone')")};
                work.query().execSQL();
                work.rollback();
            }),
            thread.post([&](Work& work) {
                ids[1] = std::this_thread::get_id();
                work.startTransaction();
                work.query().sql() = QStringList{QStringLiteral("INSERT INTO st_rows VALUES ('kept')")};
                work.query().execSQL();
                work.commit();
            }),
            thread.post([&](Work& work) {
                ids[2] = std::this_thread::get_id();
                work.query().sql() = QStringList{QStringLiteral("SELECT a FROM st_rows ORDER BY a")};
                for (work.query().open(); !work.query().eof(); work.query().next())
                    seen += work.query().fields(0).asString() + u'|';
            }),
        };
        for (std::future<void>& step : steps)
            step.get();
    }
    EXPECT_NE(ids[0], std::this_thread::get_id());
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_EQ(ids[1], ids[2]);
    EXPECT_EQ(seen, QStringLiteral("kept|x|"));
    EXPECT_TRUE(db.reclaimConnection(10000));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM st_rows")), QStringLiteral("2"));
    EXPECT_FALSE(db.inTransaction());
}

// A transaction left open when the run ends is rolled back on its thread.
TEST_P(StatementThreadOn, ATransactionLeftOpenIsRolledBack)
{
    {
        StatementThread thread(db);
        thread
            .post([](Work& work) {
                work.startTransaction();
                work.query().sql() = QStringList{QStringLiteral("DELETE FROM st_rows")};
                work.query().execSQL();
            })
            .get();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM st_rows")), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, StatementThreadOn, ::testing::Values("sqlite", "pg", "maria"),
                         [](const auto& info) { return std::string(info.param); });

// The driver keeps its connection lock for the thread that ran the text; the database finds that
// out before it uses the connection again, gives it up and connects anew, and says so.
TEST(StatementThreadOnMariaDb, ALockTheDriverKeptCostsTheConnectionOnly)
{
    QV_REQUIRE_MARIA();
    testsupport::TempHome home;
    const auto& maria = testsupport::maria();
    Database db;
    db.setDatabaseName(QStringLiteral("thread_kept_lock"));
    db.setAliasName(maria.dsn);
    db.params() << QStringLiteral("user name=") + maria.user << QStringLiteral("password=") + maria.password;
    db.setConnected(true);
    QStringList told;
    db.setGiveUpHandler([&](const QString& dsn, const QString& failure) { told << dsn << failure; });
    const auto scalar = [&](const QString& sql) {
        Query q;
        q.setDatabaseName(db.databaseName());
        q.sql() << sql;
        q.open();
        return q.fields(0).asString();
    };
    testsupport::mariaExec(QStringLiteral("DROP TABLE IF EXISTS st_kept; CREATE TABLE st_kept (a VARCHAR(20)); "
                                          "INSERT INTO st_kept VALUES ('x'), ('y')"));
    const qint64 before = scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    testsupport::MariaStatementLog log(before);
    {
        StatementThread thread(db);
        std::future<void> ran = thread.post([](Work& work) {
            work.query().sql() = QStringList{QStringLiteral("SELECT a FROM st_kept WHERE a = 'x; DELETE FROM st_kept")};
            work.query().open();
        });
        EXPECT_THROW(ran.get(), EngineError);
    }
    // Any call from this thread would now block for ever on the old connection.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM st_kept")), QStringLiteral("2"));
    EXPECT_EQ(told, (QStringList{maria.dsn, QString()}));
    EXPECT_NE(scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong(), before);
    EXPECT_TRUE(log.statements().isEmpty()) << log.statements().join(u'\n').toStdString();
    testsupport::mariaExec(QStringLiteral("DROP TABLE st_kept"));
}

} // namespace
