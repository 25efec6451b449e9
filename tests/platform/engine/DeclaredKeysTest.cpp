// The keys a table declares, as the two drivers' catalogue functions give them: primary keys of one
// and of several columns, unique constraints and indexes (a partial one or one over an expression
// is no key), NOT NULL, and SQLite's INTEGER PRIMARY KEY, the row id the database fills in.
#include "platform/engine/Engine.h"
#include "tests/support/Support.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace platform::engine;

inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '{' << list.join(QLatin1Char(',')).toStdString() << '}'; }

namespace {

// What the catalogue gives for one table on one driver.
struct Declared {
    QStringList primaryKey;
    std::vector<QStringList> uniqueKeys;
    QStringList notNull;  // columns that must be among those reported NOT NULL
    QString generatedKey;
};

struct KeysCase {
    const char* table;
    QStringList sqlite;  // the statements that make it
    QStringList pg;
    Declared onSqlite;
    Declared onPg;
};

// What the drivers were measured to report. The SQLite driver gives a table without a primary key
// its first unique constraint as one; PostgreSQL's serial and identity keys are reported by the
// driver itself as auto-incrementing, so the catalogue has no generated key to add for them.
std::vector<KeysCase> keysCases()
{
    const auto make = [](const char* table, const char* columns) {
        return QStringList{QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(table), QLatin1String(columns))};
    };
    const QStringList partialIndexes{QStringLiteral("CREATE UNIQUE INDEX dk_partial_u ON dk_partial(u) WHERE u > 0"),
                                     QStringLiteral("CREATE UNIQUE INDEX dk_partial_v ON dk_partial(lower(v))")};
    return {
        {"dk_rowid", make("dk_rowid", "id INTEGER PRIMARY KEY, x TEXT"), make("dk_rowid", "id serial PRIMARY KEY, x text"),
         {{"id"}, {}, {}, "id"}, {{"id"}, {}, {"id"}, ""}},
        {"dk_int", make("dk_int", "id INT PRIMARY KEY, x TEXT"), make("dk_int", "id integer PRIMARY KEY, x text"),
         {{"id"}, {}, {}, ""}, {{"id"}, {}, {"id"}, ""}},
        {"dk_norowid", {QStringLiteral("CREATE TABLE dk_norowid (id INTEGER PRIMARY KEY, x TEXT) WITHOUT ROWID")},
         make("dk_norowid", "id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, x text"), {{"id"}, {}, {}, ""},
         {{"id"}, {}, {"id"}, ""}},
        {"dk_registry", make("dk_registry", "auth_name TEXT NOT NULL, code TEXT NOT NULL, name TEXT, PRIMARY KEY (auth_name, code)"),
         make("dk_registry", "auth_name text, code text, name text, PRIMARY KEY (auth_name, code)"),
         {{"auth_name", "code"}, {}, {"auth_name", "code"}, ""}, {{"auth_name", "code"}, {}, {"auth_name", "code"}, ""}},
        {"dk_both", make("dk_both", "id INTEGER PRIMARY KEY, u VARCHAR(10) NOT NULL UNIQUE, v TEXT"),
         make("dk_both", "id integer PRIMARY KEY, u varchar(10) NOT NULL UNIQUE, v text"), {{"id"}, {{"u"}}, {"u"}, "id"},
         {{"id"}, {{"u"}}, {"u"}, ""}},
        {"dk_unique", make("dk_unique", "a INTEGER, b TEXT, c TEXT, UNIQUE (a, b)"),
         make("dk_unique", "a integer, b text, c text, UNIQUE (a, b)"), {{"a", "b"}, {}, {}, ""}, {{}, {{"a", "b"}}, {}, ""}},
        {"dk_partial", make("dk_partial", "u INTEGER, v TEXT") + partialIndexes,
         make("dk_partial", "u integer, v text") + partialIndexes, {}, {}},
        {"dk_index", make("dk_index", "u INTEGER NOT NULL, v TEXT") << QStringLiteral("CREATE UNIQUE INDEX dk_index_u ON dk_index(u)"),
         make("dk_index", "u integer NOT NULL, v text") << QStringLiteral("CREATE UNIQUE INDEX dk_index_u ON dk_index(u)"),
         {{}, {{"u"}}, {"u"}, ""}, {{}, {{"u"}}, {"u"}, ""}},
        {"dk_none", make("dk_none", "a TEXT, b INTEGER"), make("dk_none", "a text, b integer"), {}, {}},
    };
}

class DeclaredKeysOnDriver : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        pg = GetParam();
        QString dsn = testsupport::sqliteDsn(), user, password;
        if (pg) {
            QV_REQUIRE_PG();
            dsn = testsupport::pg().dsn;
            user = testsupport::pg().user;
            password = testsupport::pg().password;
        }
        db.setDatabaseName(QStringLiteral("declared_keys"));
        db.setAliasName(dsn);
        db.params() << QStringLiteral("user name=") + user << QStringLiteral("password=") + password;
        db.setConnected(true);
    }
    void exec(const QString& sql)
    {
        Query q;
        q.setDatabaseName(db.databaseName());
        q.sql() << sql;
        q.execSQL();
    }
    bool pg = false;
    testsupport::TempHome home;
    Database db;
};

TEST_P(DeclaredKeysOnDriver, AsTheCatalogueDeclaresThem)
{
    for (const KeysCase& c : keysCases()) {
        const QString table = QString::fromUtf8(c.table);
        SCOPED_TRACE(c.table);
        exec(QStringLiteral("DROP TABLE IF EXISTS ") + table);
        for (const QString& sql : pg ? c.pg : c.sqlite)
            exec(sql);
        Table t;
        t.setDatabaseName(db.databaseName());
        t.setTableName(pg ? QStringLiteral("public.") + table : table);
        const DeclaredKeys keys = t.declaredKeys();
        const Declared& expected = pg ? c.onPg : c.onSqlite;
        EXPECT_EQ(keys.primaryKey, expected.primaryKey);
        EXPECT_EQ(keys.uniqueKeys, expected.uniqueKeys);
        for (const QString& column : expected.notNull)
            EXPECT_TRUE(keys.notNull.contains(column)) << column.toStdString() << " in " << keys.notNull.join(',').toStdString();
        EXPECT_EQ(keys.generatedKey, expected.generatedKey);
        exec(QStringLiteral("DROP TABLE ") + table);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, DeclaredKeysOnDriver, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "pg" : "sqlite"); });

} // namespace
