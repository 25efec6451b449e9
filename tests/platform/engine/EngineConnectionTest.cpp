// The engine's connections: transactions, links lost and made again, table names, aliases, and
// the rows a statement affected, on the real drivers.
#include "platform/engine/Engine.h"
#include "platform/ini/IniFile.h"
#include "platform/odbc/Odbc.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/EngineRows.h"
#include "tests/support/Support.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using namespace platform::engine;
using enginetest::EngineOnDriver;
using enginetest::values;

TEST_P(EngineOnDriver, RowsAffected)
{
    recreate(QStringLiteral("et_rows"), QStringLiteral("id integer"), QStringLiteral("id integer"));
    EXPECT_EQ(exec(QStringLiteral("INSERT INTO et_rows VALUES (1)")), 1);
    exec(QStringLiteral("INSERT INTO et_rows VALUES (2)"));
    exec(QStringLiteral("INSERT INTO et_rows VALUES (3)"));
    EXPECT_EQ(exec(QStringLiteral("UPDATE et_rows SET id = id + 10 WHERE id >= 2")), 2);
    EXPECT_EQ(exec(QStringLiteral("UPDATE et_rows SET id = 0 WHERE id = 99")), 0);
    EXPECT_EQ(exec(QStringLiteral("DELETE FROM et_rows WHERE id = 99")), 0);
    EXPECT_EQ(exec(QStringLiteral("DELETE FROM et_rows")), 3);
}

// A transaction keeps the old rows when rolled back and the new ones when committed; autocommit
// is back afterwards. Each check reads the rows through a second connection.
TEST_P(EngineOnDriver, TransactionsKeepOldRowsOrCommitNewOnes)
{
    recreate(QStringLiteral("et_tx"), QStringLiteral("id integer"), QStringLiteral("id integer"));
    exec(QStringLiteral("INSERT INTO et_tx VALUES (1)"));
    Database other;
    other.setDatabaseName(db.databaseName() + QStringLiteral("_other"));
    other.setAliasName(dsn);
    other.params() = db.params();
    auto ids = [&] {
        other.setConnected(true);
        Query q;
        q.setDatabaseName(other.databaseName());
        q.sql() << QStringLiteral("SELECT id FROM et_tx ORDER BY id");
        q.open();
        QStringList found;
        for (; !q.eof(); q.next())
            found << q.fields(0).asString();
        q.close();
        other.setConnected(false);  // SQLite would otherwise hold its read lock
        return found;
    };

    db.startTransaction();
    EXPECT_TRUE(db.inTransaction());
    EXPECT_THROW(db.startTransaction(), EngineError);
    exec(QStringLiteral("DELETE FROM et_tx"));
    exec(QStringLiteral("INSERT INTO et_tx VALUES (2)"));
    db.rollback();
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(ids(), QStringList{"1"});

    db.startTransaction();
    exec(QStringLiteral("DELETE FROM et_tx"));
    exec(QStringLiteral("INSERT INTO et_tx VALUES (3)"));
    db.commit();
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(ids(), QStringList{"3"});
    exec(QStringLiteral("INSERT INTO et_tx VALUES (4)"));
    EXPECT_EQ(ids(), (QStringList{"3", "4"}));
    exec(QStringLiteral("DROP TABLE et_tx"));
}

TEST_P(EngineOnDriver, TableNamesOwnerQualified)
{
    exec(QStringLiteral("DROP VIEW IF EXISTS et_names_v"));
    recreate(QStringLiteral("et_names"), QStringLiteral("id integer primary key autoincrement"),
             QStringLiteral("id serial"));
    exec(QStringLiteral("CREATE VIEW et_names_v AS SELECT id FROM et_names"));
    exec(QStringLiteral("INSERT INTO et_names (id) VALUES (5)"));  // SQLite now keeps sqlite_sequence
    QStringList names{QStringLiteral("stale")};
    Session::instance().getTableNames(db.databaseName().toUpper(), QStringLiteral("*.*"), false, false, names);
    EXPECT_TRUE(names.contains(qualified(QStringLiteral("et_names")))) << names.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(names.contains(qualified(QStringLiteral("et_names_v"))));
    EXPECT_FALSE(names.contains(QStringLiteral("stale")));
    for (const QString& n : names) {
        EXPECT_FALSE(n.startsWith(QLatin1String("sqlite_"))) << n.toStdString();
        EXPECT_FALSE(n.startsWith(QLatin1String("pg_catalog.")) || n.startsWith(QLatin1String("information_schema.")))
            << n.toStdString();
    }
    exec(QStringLiteral("DROP VIEW et_names_v"));
}

// MariaDB's driver answers whether a link is dead by asking the server (a ping, a round trip):
// the engine asks only after a call failed, so a statement sends nothing before itself. A link the
// server drops is found by the command that meets it, and the next command connects again, once,
// as on PostgreSQL.
TEST(EngineConnect, PingedOnlyAfterAFailureOrAPauseOnMariaDB)
{
    QV_REQUIRE_MARIA();
    testsupport::TempHome home;
    const testsupport::MariaServer& m = testsupport::maria();
    Database db;
    db.setDatabaseName(QStringLiteral("engine_maria_pings"));
    db.setAliasName(m.dsn);
    db.params() << QStringLiteral("user name=") + m.user << QStringLiteral("password=") + m.password;
    db.setConnected(true);
    QStringList reconnects;
    db.setReconnectHandler([&](const QString& dsn) { reconnects << dsn; });
    const auto value = [&](const QString& sql) {
        Query q;
        q.setDatabaseName(db.databaseName());
        q.sql() << sql;
        q.open();
        return q.fields(0).asString();
    };
    // The server counts the pings of a session among its administrative commands.
    const auto pings = [&] {
        return value(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS"
                                    " WHERE VARIABLE_NAME = 'COM_ADMIN_COMMANDS'"));
    };
    // Statements in quick succession: the link is not asked about between them.
    db.connection().setLinkCheckInterval(std::chrono::hours(1));
    const QString before = pings();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(value(QStringLiteral("SELECT 1")), QStringLiteral("1"));
    EXPECT_EQ(pings(), before);

    // A link dropped since then is found by the statement that meets it; the next one connects again.
    QString session = value(QStringLiteral("SELECT CONNECTION_ID()"));
    testsupport::mariaExec(QStringLiteral("KILL ") + session);
    EXPECT_THROW(value(QStringLiteral("SELECT 1")), EngineError);
    EXPECT_TRUE(reconnects.isEmpty());
    EXPECT_NE(value(QStringLiteral("SELECT CONNECTION_ID()")), session);
    EXPECT_EQ(reconnects, QStringList{m.dsn});

    // A link unused for longer than the interval is asked about first: one dropped meanwhile is
    // made again before the statement, which then runs.
    db.connection().setLinkCheckInterval(std::chrono::milliseconds(0));
    session = value(QStringLiteral("SELECT CONNECTION_ID()"));
    testsupport::mariaExec(QStringLiteral("KILL ") + session);
    EXPECT_NE(value(QStringLiteral("SELECT CONNECTION_ID()")), session);
    EXPECT_EQ(reconnects, (QStringList{m.dsn, m.dsn}));
}

// MariaDB's driver lists the tables of every database the login may read: only those of the
// connected database are offered, the names the page can open.
TEST(EngineTableNames, OnlyTheConnectedDatabasesOnMariaDB)
{
    QV_REQUIRE_MARIA();
    testsupport::TempHome home;
    const testsupport::MariaServer& m = testsupport::maria();
    testsupport::mariaExec(QStringLiteral("CREATE DATABASE IF NOT EXISTS qv_engine_elsewhere;"
                                          "CREATE TABLE IF NOT EXISTS qv_engine_elsewhere.et_elsewhere (id INTEGER);"
                                          "GRANT SELECT ON qv_engine_elsewhere.* TO '%1'@'%';"
                                          "DROP TABLE IF EXISTS et_here; CREATE TABLE et_here (id INTEGER)")
                               .arg(m.user));
    Database db;
    db.setDatabaseName(QStringLiteral("engine_names_maria"));
    db.setAliasName(m.dsn);
    db.params() << QStringLiteral("user name=") + m.user << QStringLiteral("password=") + m.password;
    db.setConnected(true);
    QStringList names;
    Session::instance().getTableNames(db.databaseName(), QStringLiteral("*.*"), false, false, names);
    EXPECT_TRUE(names.contains(QStringLiteral("et_here"))) << names.join(u',').toStdString();
    // Neither another database's nor the server's own (performance_schema.global_status).
    EXPECT_FALSE(names.contains(QStringLiteral("et_elsewhere"))) << names.join(u',').toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("global_status"))) << names.join(u',').toStdString();
    testsupport::mariaExec(QStringLiteral("DROP TABLE et_here"));
}

// MariaDB counts the rows an UPDATE changed unless the client asks for those it found: the engine
// asks, so a row updated to the values it holds counts, as on the other databases; also for a
// password that a connection string must put in braces.
TEST(EngineRowsAffected, AnUpdateCountsTheRowsItFindsOnMariaDB)
{
    QV_REQUIRE_MARIA();
    testsupport::TempHome home;
    const testsupport::MariaServer& m = testsupport::maria();
    const QString password = QStringLiteral("a;b}c=d");
    testsupport::mariaExec(QStringLiteral("CREATE USER IF NOT EXISTS 'qv_engine_braced'@'%';"
                                          "ALTER USER 'qv_engine_braced'@'%' IDENTIFIED BY '%1';"
                                          "GRANT ALL PRIVILEGES ON %2.* TO 'qv_engine_braced'@'%';"
                                          "DROP TABLE IF EXISTS et_found; CREATE TABLE et_found (id INTEGER, v VARCHAR(10));"
                                          "INSERT INTO et_found VALUES (1, 'a'), (2, 'b'), (3, 'b')")
                               .arg(password, m.database));
    const struct {
        QString dsn, user, password;
    } logins[] = {{m.dsn, m.user, m.password}, {m.dsnNoBackslashEscapes, m.user, m.password},
                  {m.dsn, QStringLiteral("qv_engine_braced"), password}};
    for (const auto& login : logins) {
        SCOPED_TRACE((login.dsn + u' ' + login.user).toStdString());
        Database db;
        db.setDatabaseName(QStringLiteral("engine_found_rows"));
        db.setAliasName(login.dsn);
        db.params() << QStringLiteral("user name=") + login.user << QStringLiteral("password=") + login.password;
        db.setConnected(true);
        Query q;
        q.setDatabaseName(db.databaseName());
        q.sql() << QStringLiteral("UPDATE et_found SET v = 'b' WHERE id >= 2");
        q.execSQL();
        EXPECT_EQ(q.rowsAffected(), 2);
        q.sql().clear();
        q.sql() << QStringLiteral("UPDATE et_found SET v = v WHERE id = 9");
        q.execSQL();
        EXPECT_EQ(q.rowsAffected(), 0);
    }
    testsupport::mariaExec(QStringLiteral("DROP TABLE et_found"));
}

TEST_P(EngineOnDriver, TableReadsRowsOnlyWhenAsked)
{
    recreate(QStringLiteral("et_table"), QStringLiteral("id integer, v varchar(10)"),
             QStringLiteral("id integer, v varchar(10)"));
    for (int i = 1; i <= 3; ++i)
        exec(QStringLiteral("INSERT INTO et_table VALUES (%1, 'r%1')").arg(i));
    Table t;
    t.setDatabaseName(db.databaseName());
    t.setTableName(qualified(QStringLiteral("et_table")));
    t.open();
    QStringList seen;
    for (; !t.eof(); t.next())
        seen << t.fieldByName(QStringLiteral("v")).asString();
    EXPECT_EQ(seen, (QStringList{"r1", "r2", "r3"}));

    t.setTableName(QStringLiteral("et_no_such_table"));
    EXPECT_THROW(t.open(), EngineError);
    EXPECT_FALSE(t.active());
}

TEST_P(EngineOnDriver, DisconnectClosesItsDatasets)
{
    Query q;
    q.setDatabaseName(db.databaseName());
    q.sql() << QStringLiteral("SELECT 1");
    q.open();
    EXPECT_TRUE(q.active());
    db.setConnected(false);
    EXPECT_FALSE(db.connected());
    EXPECT_FALSE(q.active());
    EXPECT_TRUE(q.eof());
    EXPECT_THROW(q.next(), EngineError);
    EXPECT_THROW(q.open(), EngineError);  // its database is not connected any more
    db.setConnected(true);
    q.open();
    EXPECT_EQ(q.fields(0).asInteger(), 1);
}

TEST(EngineTable, OpenDoesNotRunTheTablesRows)
{
    QV_REQUIRE_PG();
    testsupport::TempHome home;
    const auto& pg = testsupport::pg();
    testsupport::pgExec(QStringLiteral("DROP VIEW IF EXISTS et_failing; DROP TABLE IF EXISTS et_zero;"
                                       "CREATE TABLE et_zero (x integer); INSERT INTO et_zero VALUES (1);"
                                       "CREATE VIEW et_failing AS SELECT 1 / (x - 1) AS y FROM et_zero"));
    Database db;
    db.setDatabaseName(QStringLiteral("engine_lazy"));
    db.setAliasName(pg.dsn);
    db.params() << QStringLiteral("user name=") + pg.user << QStringLiteral("password=") + pg.password;
    db.setConnected(true);
    Table t;
    t.setDatabaseName(db.databaseName());
    t.setTableName(QStringLiteral("public.et_failing"));
    t.open();  // reading a row would divide by zero
    ASSERT_EQ(t.fieldCount(), 1);
    EXPECT_EQ(t.fields(0).fieldName(), QStringLiteral("y"));
    try {
        (void)t.eof();
        FAIL() << "the rows were not read";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("division by zero"))) << e.message().toStdString();
    }
}

TEST(EngineConnect, WrongPasswordGivesTheDriversMessage)
{
    QV_REQUIRE_PG();
    testsupport::TempHome home;
    const auto& pg = testsupport::pg();
    Database db;
    db.setDatabaseName(QStringLiteral("engine_wrong"));
    db.setAliasName(pg.dsn);
    db.params() << QStringLiteral("USER NAME=") + pg.user << QStringLiteral("Password=wrong");
    try {
        db.setConnected(true);
        FAIL() << "connected with a wrong password";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("password authentication failed"))) << e.message().toStdString();
        EXPECT_EQ(e.sqlState(), QStringLiteral("08001"));
        EXPECT_EQ(e.className(), QStringLiteral("EDBEngineError"));
    }
    EXPECT_FALSE(db.connected());
    db.params().clear();
    db.params() << QStringLiteral("user name=") + pg.user << QStringLiteral("password=") + pg.password;
    db.setConnected(true);
    EXPECT_TRUE(db.connected());
}

TEST(EngineAliases, StoredAliasDataSourceAndUnknownName)
{
    testsupport::TempHome home;
    Session& s = Session::instance();
    // A stored alias points at its data source through "ODBC DSN".
    s.addAlias(QStringLiteral("MY_ALIAS"), QStringLiteral("SQLite3"),
               {QStringLiteral("ODBC DSN=") + testsupport::sqliteDsn(), QStringLiteral("BLOB SIZE=300")});
    EXPECT_TRUE(s.isAlias(QStringLiteral("my_alias")));
    EXPECT_EQ(s.aliasDriver(QStringLiteral("my_alias")), QStringLiteral("SQLite3"));
    Database a;
    a.setDatabaseName(QStringLiteral("MY_ALIAS"));
    a.setAliasName(QStringLiteral("MY_ALIAS"));
    a.setConnected(true);
    EXPECT_TRUE(a.connected());
    EXPECT_EQ(s.findDatabase(QStringLiteral("my_alias")), &a);

    // A data source that is no stored alias is one all the same, in any case.
    EXPECT_TRUE(s.isAlias(testsupport::sqliteDsn().toUpper()));
    Database b;
    b.setDatabaseName(QStringLiteral("plain"));
    b.setAliasName(testsupport::sqliteDsn().toUpper());
    b.setConnected(true);
    EXPECT_TRUE(b.connected());

    // Neither: the driver manager's own message.
    EXPECT_FALSE(s.isAlias(QStringLiteral("qv_nothing_by_this_name")));
    Database c;
    c.setDatabaseName(QStringLiteral("qv_nothing_by_this_name"));
    try {
        c.setConnected(true);
        FAIL() << "connected to an unknown alias";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("Data source name not found"))) << e.message().toStdString();
    }
    // A dataset finds no database under a name nobody connected.
    Query q;
    q.setDatabaseName(QStringLiteral("qv_nothing_by_this_name"));
    q.sql() << QStringLiteral("SELECT 1");
    EXPECT_THROW(q.open(), EngineError);
    s.deleteAlias(QStringLiteral("MY_ALIAS"));
    s.deleteAlias(QStringLiteral("MY_ALIAS"));  // a missing alias is no error
}

TEST(EngineAliases, SaveConfigFileMakesThemLast)
{
    testsupport::TempHome home;
    Session& s = Session::instance();
    s.addAlias(QStringLiteral("KEEP"), QStringLiteral("SQL Server"),
               {QStringLiteral("DATABASE NAME=sales"), QStringLiteral("ODBC DSN=sales_dsn"),
                QStringLiteral("USER NAME=sa"), QStringLiteral("BLOB SIZE=300")});
    s.addAlias(QStringLiteral("DROPPED"), QStringLiteral("SQLite3"), {QStringLiteral("ODBC DSN=x")});
    s.deleteAlias(QStringLiteral("dropped"));
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("aliases.ini"))));  // nothing written before the save
    s.saveConfigFile();
    const QString stored = home.file(QStringLiteral("aliases.ini"));
    ASSERT_TRUE(QFile::exists(stored));
    platform::IniFile ini(stored);
    EXPECT_EQ(ini.readSection(QStringLiteral("ALIASES")), QStringList{QStringLiteral("KEEP")});
    EXPECT_EQ(ini.readString(QStringLiteral("ALIAS:KEEP"), QStringLiteral("ODBC DSN"), QString()),
              QStringLiteral("sales_dsn"));

    // Another configuration folder is another run: it knows nothing of KEEP until it is stored there.
    {
        testsupport::TempHome other;
        EXPECT_TRUE(s.aliasParams(QStringLiteral("KEEP")).isEmpty());
    }
    EXPECT_EQ(s.aliasParams(QStringLiteral("keep")),
              (QStringList{"DATABASE NAME=sales", "ODBC DSN=sales_dsn", "USER NAME=sa", "BLOB SIZE=300"}));
    s.deleteAlias(QStringLiteral("KEEP"));
    s.saveConfigFile();
    EXPECT_TRUE(platform::IniFile(stored).readSection(QStringLiteral("ALIASES")).isEmpty());
}

// After the server drops the link, the command that meets it fails with the driver's text and the
// next command connects again with the same login, once, and says so.
TEST(EngineConnect, LostLinkIsMadeAgainOnTheNextCommand)
{
    QV_REQUIRE_PG();
    testsupport::TempHome home;
    const auto& pg = testsupport::pg();
    // A role of its own, whose password the test may change.
    const QString role = QStringLiteral("qv_engine_lost");
    testsupport::pgExec(QStringLiteral("DROP ROLE IF EXISTS ") + role);
    testsupport::pgExec(QStringLiteral("CREATE ROLE ") + role + QStringLiteral(" LOGIN PASSWORD 'first'"));
    Database db;
    db.setDatabaseName(QStringLiteral("engine_lost"));
    db.setAliasName(pg.dsn);
    db.params() << QStringLiteral("user name=") + role << QStringLiteral("password=first");
    db.setConnected(true);
    QStringList reconnects;
    db.setReconnectHandler([&](const QString& dsn) { reconnects << dsn; });

    auto backend = [&] {
        Query q;
        q.setDatabaseName(db.databaseName());
        q.sql() << QStringLiteral("SELECT pg_backend_pid()");
        q.open();
        return q.fields(0).asInteger();
    };
    const int first = backend();
    testsupport::pgExec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(first));
    EXPECT_THROW(backend(), EngineError);
    EXPECT_TRUE(reconnects.isEmpty());

    const int second = backend();
    EXPECT_NE(second, first);
    EXPECT_EQ(reconnects, QStringList{pg.dsn});
    backend();
    EXPECT_EQ(reconnects.size(), 1);

    // While the server refuses the login, each command fails with its text; once it takes the
    // login again, the next command goes through.
    testsupport::pgExec(QStringLiteral("ALTER ROLE ") + role + QStringLiteral(" PASSWORD 'changed'"));
    testsupport::pgExec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(second));
    EXPECT_THROW(backend(), EngineError);
    try {
        backend();
        ADD_FAILURE() << "connected with a changed password";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("password authentication failed"))) << e.message().toStdString();
    }
    testsupport::pgExec(QStringLiteral("ALTER ROLE ") + role + QStringLiteral(" PASSWORD 'first'"));
    EXPECT_NO_THROW(backend());
    EXPECT_EQ(reconnects.size(), 2);
    db.setConnected(false);
    testsupport::pgExec(QStringLiteral("DROP ROLE ") + role);
}


// What runs between startTransaction and rollback leaves nothing; commit keeps all of it; and the
// connection writes on its own again afterwards.
TEST_P(EngineOnDriver, TransactionsCommitOrRollBackTogether)
{
    recreate(QStringLiteral("et_tx"), QStringLiteral("n integer"), QStringLiteral("n integer"));
    db.startTransaction();
    EXPECT_TRUE(db.inTransaction());
    exec(QStringLiteral("INSERT INTO et_tx VALUES (1)"));
    EXPECT_EQ(values(db, QStringLiteral("SELECT n FROM et_tx")), QStringList{"1"}) << "its own writes are seen";
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO et_no_such_table VALUES (2)")), EngineError);
    db.rollback();
    EXPECT_FALSE(db.inTransaction());
    EXPECT_TRUE(values(db, QStringLiteral("SELECT n FROM et_tx")).isEmpty());

    db.startTransaction();
    exec(QStringLiteral("INSERT INTO et_tx VALUES (3)"));
    exec(QStringLiteral("UPDATE et_tx SET n = 4"));
    db.commit();
    EXPECT_FALSE(db.inTransaction());
    exec(QStringLiteral("INSERT INTO et_tx VALUES (5)"));
    db.rollback();  // nothing open: nothing undone
    EXPECT_EQ(values(db, QStringLiteral("SELECT n FROM et_tx ORDER BY n")), (QStringList{"4", "5"}));

    // A second connection sees the committed rows only.
    Database other;
    other.setDatabaseName(db.databaseName() + QStringLiteral("_other"));
    other.setAliasName(dsn);
    other.params() << QStringLiteral("user name=") + user << QStringLiteral("password=") + password;
    other.setConnected(true);
    EXPECT_EQ(values(other, QStringLiteral("SELECT n FROM et_tx ORDER BY n")), (QStringList{"4", "5"}));
    EXPECT_EQ(db.dbmsName(), pg ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"));
}

// A server that ends the session in a transaction: the rest is refused rather than run on a new
// connection outside it, and the next use after the rollback connects afresh.
TEST_P(EngineOnDriver, ALinkLostInATransactionIsNotMendedUntilItEnds)
{
    if (!pg)
        GTEST_SKIP() << "a SQLite file has no server to lose";
    recreate(QStringLiteral("et_tx_lost"), QString(), QStringLiteral("n integer"));
    db.startTransaction();
    exec(QStringLiteral("INSERT INTO et_tx_lost VALUES (1)"));
    EXPECT_THROW(values(db, QStringLiteral("SELECT pg_terminate_backend(pg_backend_pid())")), EngineError);
    try {
        exec(QStringLiteral("INSERT INTO et_tx_lost VALUES (2)"));
        ADD_FAILURE() << "ran on a new connection";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The connection to the database was lost."));
    }
    db.rollback();
    EXPECT_TRUE(values(db, QStringLiteral("SELECT n FROM et_tx_lost")).isEmpty());
}

// A link lost inside a transaction is not made again behind its back: every command fails until
// the transaction is rolled back, then the next one connects anew.
TEST(EngineConnect, LostLinkInATransactionFailsUntilRolledBack)
{
    QV_REQUIRE_PG();
    testsupport::TempHome home;
    const auto& pg = testsupport::pg();
    Database db;
    db.setDatabaseName(QStringLiteral("engine_lost_tx"));
    db.setAliasName(pg.dsn);
    db.params() << QStringLiteral("user name=") + pg.user << QStringLiteral("password=") + pg.password;
    db.setConnected(true);
    auto backend = [&] {
        Query q;
        q.setDatabaseName(db.databaseName());
        q.sql() << QStringLiteral("SELECT pg_backend_pid()");
        q.open();
        return q.fields(0).asInteger();
    };
    db.startTransaction();
    const int first = backend();
    testsupport::pgExec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(first));
    EXPECT_THROW(backend(), EngineError);
    EXPECT_TRUE(db.linkLost());
    EXPECT_THROW(backend(), EngineError);  // not connected again within the transaction
    EXPECT_THROW(db.commit(), EngineError);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_NE(backend(), first);
    EXPECT_FALSE(db.linkLost());
}
