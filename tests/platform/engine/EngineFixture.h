#pragma once
// The engine connected to one of the real drivers: the fixture the engine's tests share.
#include "platform/engine/Engine.h"
#include "tests/support/Support.h"

#include <gtest/gtest.h>

namespace enginetest {

using namespace platform::engine;

// The engine connected to one of the two real drivers, under a database name of its own.
class EngineOnDriver : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        pg = QLatin1String(GetParam()) == QLatin1String("pg");
        if (pg) {
            QV_REQUIRE_PG();
            dsn = testsupport::pg().dsn;
            user = testsupport::pg().user;
            password = testsupport::pg().password;
        } else {
            dsn = testsupport::sqliteDsn();
        }
        db.setDatabaseName(QStringLiteral("engine_") + GetParam());
        db.setAliasName(dsn);
        db.params() << QStringLiteral("user name=") + user << QStringLiteral("password=") + password;
        db.setConnected(true);
    }

    int exec(const QString& sql)
    {
        Query q;
        q.setDatabaseName(db.databaseName());
        q.sql() << sql;
        q.execSQL();
        return q.rowsAffected();
    }

    void recreate(const QString& table, const QString& sqliteColumns, const QString& pgColumns)
    {
        exec(QStringLiteral("DROP TABLE IF EXISTS ") + table);
        exec(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") + (pg ? pgColumns : sqliteColumns)
             + QLatin1Char(')'));
    }

    // A table name as the catalogue gives it: owner-qualified on PostgreSQL.
    QString qualified(const QString& table) const { return pg ? QStringLiteral("public.") + table : table; }

    bool pg = false;
    QString dsn, user, password;
    testsupport::TempHome home;
    Database db;
};

// The first column of every row sql gives.
inline QStringList values(Database& db, const QString& sql)
{
    Query q;
    q.setDatabaseName(db.databaseName());
    q.sql() << sql;
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.fields(0).asString();
    return out;
}

} // namespace enginetest
