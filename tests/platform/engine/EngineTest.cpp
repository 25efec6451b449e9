/*
 * Checks how the engine describes and reads columns and values on the real drivers: type codes and
 * sizes, the text of values and NULLs, floats, megabyte blobs and memos bound as parameters, how
 * parameter markers are found, dates, names and text outside ASCII or the BMP, decimals, SQLite's
 * loose typing, PostgreSQL's types and MariaDB's unsigned BIGINTs. The TEST_P cases run on the
 * EngineOnDriver fixture, which this file instantiates once for "sqlite" and once for "pg"; each
 * case starts from the connected db that SetUp opened and builds its tables with recreate, exec
 * and qualified. A case that fits only one database returns early through GTEST_SKIP. The plain
 * TEST cases open their own Database under a TempHome, or call pure helpers such as
 * parseParameters, ClockText and repairByteWiseText.
 */
#include "platform/engine/Engine.h"
#include "platform/ini/IniFile.h"
#include "platform/odbc/Odbc.h"
#include "tests/support/EngineRows.h"
#include "tests/support/Support.h"
#include "tests/platform/engine/EngineFixture.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>

using namespace platform::engine;
using enginetest::EngineOnDriver;
using enginetest::values;

namespace {

// One mebibyte (1 << 20 = 1048576 bytes) of varying bytes. The first four are then set to NUL,
// 0xFF, a backslash and a single quote, which would end or alter a C string or an SQL literal, so
// a byte-exact round trip shows the value went through untouched.
QByteArray bigBlob()
{
    QByteArray b;
    // Reserving the full size up front means the million appends never regrow the buffer.
    b.reserve(1 << 20);
    for (int i = 0; i < (1 << 20); ++i)
        b.append(char((i * 7) ^ (i >> 8)));
    // These overwrite bytes the loop already wrote, so the size stays exactly 1 << 20.
    b[0] = '\0';
    b[1] = char(0xFF);
    b[2] = '\\';
    b[3] = '\'';
    return b;
}

// Repeats a piece holding accented Latin, CJK, a character outside the BMP (a surrogate pair, so
// two QString units), a backslash, both kinds of quote and CRLF.
QString bigMemo()
{
    QString t;
    const QString piece = QStringLiteral("Gr\u00fc\u00dfe \u6f22\u5b57 \U0001F600 back\\slash 'quote' \"dq\"\r\n");
    // size() counts UTF-16 units, and the loop stops after the piece that crosses 1 << 20, so the
    // memo can end up to one piece longer than that.
    while (t.size() < (1 << 20))
        t += piece;
    return t;
}

} // namespace

// Each parametrized EngineOnDriver case runs once per driver. The name generator turns the
// parameter into the test name's suffix, e.g. Drivers/EngineOnDriver.TypeCodesAndDataSizes/pg.
INSTANTIATE_TEST_SUITE_P(Drivers, EngineOnDriver, ::testing::Values("sqlite", "pg"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(EngineOnDriver, TypeCodesAndDataSizes)
{
    // Each column's DDL on both databases, beside the FieldType and dataSize the engine must
    // report. For example, varchar(40) reports 41 (one more than its length), bigint stays
    // ftInteger with size 8, numeric(10,2) becomes ftFloat with size 8, and text and blob report
    // 0.
    struct Column { const char* name; const char* sqlite; const char* pg; FieldType type; int size; };
    const Column columns[] = {
        {"id", "integer primary key autoincrement", "serial primary key", ftAutoInc, 4},
        {"n", "integer", "integer", ftInteger, 4},
        {"v", "varchar(40)", "varchar(40)", ftString, 41},
        {"s", "smallint", "smallint", ftSmallint, 2},
        {"d", "double", "double precision", ftFloat, 8},
        {"dt", "date", "date", ftDate, 4},
        {"ts", "timestamp", "timestamp", ftDateTime, 8},
        {"tx", "text", "text", ftMemo, 0},
        {"b", "blob", "bytea", ftBlob, 0},
        {"bo", "boolean", "boolean", ftBoolean, 2},
        {"bi", "bigint", "bigint", ftInteger, 8},
        {"nu", "numeric(10,2)", "numeric(10,2)", ftFloat, 8},
    };
    // Both DDL lists keep the array's order, so field i of either dataset must match columns[i].
    QStringList sqliteDdl, pgDdl;
    for (const Column& c : columns) {
        sqliteDdl << QString::fromLatin1(c.name) + QLatin1Char(' ') + QString::fromLatin1(c.sqlite);
        pgDdl << QString::fromLatin1(c.name) + QLatin1Char(' ') + QString::fromLatin1(c.pg);
    }
    recreate(QStringLiteral("et_types"), sqliteDdl.join(QStringLiteral(", ")), pgDdl.join(QStringLiteral(", ")));

    Table table;
    table.setDatabaseName(db.databaseName());
    table.setTableName(qualified(QStringLiteral("et_types")));
    table.open();
    Query query;
    query.setDatabaseName(db.databaseName());
    query.sql() << QStringLiteral("SELECT * FROM et_types");
    query.open();
    // A Table and a Query over the same table must describe every column the same way.
    for (DataSet* ds : std::initializer_list<DataSet*>{&table, &query}) {
        ASSERT_EQ(ds->fieldCount(), int(std::size(columns)));
        for (int i = 0; i < ds->fieldCount(); ++i) {
            const Field& f = ds->fields(i);
            EXPECT_EQ(f.fieldName(), QLatin1String(columns[i].name));
            // The driver's SQL type code is printed so that a wrong mapping shows which code came
            // in.
            EXPECT_EQ(f.dataType(), columns[i].type) << columns[i].name << " (SQL type " << f.sqlType() << ")";
            EXPECT_EQ(f.dataSize(), columns[i].size) << columns[i].name;
        }
    }
    // A plain integer key is no auto-increment column.
    recreate(QStringLiteral("et_plainkey"), QStringLiteral("id integer primary key"),
             QStringLiteral("id integer primary key"));
    // The name is passed without qualified(), so on PostgreSQL the Table opens an unqualified
    // name.
    table.setTableName(QStringLiteral("et_plainkey"));
    table.open();
    EXPECT_EQ(table.fields(0).dataType(), ftInteger);
}

TEST_P(EngineOnDriver, TextValuesAndNulls)
{
    recreate(QStringLiteral("et_values"),
             QStringLiteral("id integer, v varchar(40), s smallint, d double, dt date, ts timestamp, tx text, "
                            "b blob, bo boolean, bi bigint, nu numeric(10,2)"),
             QStringLiteral("id integer, v varchar(40), s smallint, d double precision, dt date, ts timestamp, "
                            "tx text, b bytea, bo boolean, bi bigint, nu numeric(10,2)"));
    // The blob and boolean literals differ by dialect: a hex bytea and true on PostgreSQL, X'00FF'
    // and 1 on SQLite. 9007199254740993 is 2^53 + 1, which a double cannot hold, so getting back
    // exactly those digits shows the value was read as a 64-bit integer.
    exec(QStringLiteral("INSERT INTO et_values VALUES (-42, 'h\u00e9llo \u20ac', 7, 2.5, '2001-02-03', "
                        "'2001-02-03 04:05:06', 'memo \u00e4', ")
         + (pg ? QStringLiteral("'\\x00ff'::bytea, true") : QStringLiteral("X'00FF', 1"))
         + QStringLiteral(", 9007199254740993, 12.5)"));
    // Every column of this row is NULL, the id included.
    exec(QStringLiteral("INSERT INTO et_values (id) VALUES (NULL)"));

    Query q;
    q.setDatabaseName(db.databaseName());
    q.sql() << QStringLiteral("SELECT * FROM et_values") << QStringLiteral("ORDER BY id");
    q.open();
    // NULL sorts first on SQLite, last on PostgreSQL.
    if (!pg) {
        // On SQLite the NULL row comes first; each field must report isNull and an empty string.
        ASSERT_FALSE(q.eof());
        for (int i = 0; i < q.fieldCount(); ++i) {
            EXPECT_TRUE(q.fields(i).isNull()) << i;
            EXPECT_EQ(q.fields(i).asString(), QString()) << i;
        }
        q.next();
    }
    ASSERT_FALSE(q.eof());
    // Dates come as MM/dd/yyyy, timestamps add hh:mm:ss, and booleans read "True".
    const struct { const char* field; QString text; } expected[] = {
        {"id", QStringLiteral("-42")},
        {"v", QStringLiteral("h\u00e9llo \u20ac")},
        {"s", QStringLiteral("7")},
        {"d", QStringLiteral("2.5")},
        {"dt", QStringLiteral("02/03/2001")},
        {"ts", QStringLiteral("02/03/2001 04:05:06")},
        {"tx", QStringLiteral("memo \u00e4")},
        {"bo", QStringLiteral("True")},
        {"bi", QStringLiteral("9007199254740993")},
        // A NUMERIC with the digits the driver gives; SQLite keeps it as a double.
        {"nu", pg ? QStringLiteral("12.50") : QStringLiteral("12.5")},
    };
    for (const auto& e : expected) {
        EXPECT_FALSE(q.fieldByName(QLatin1String(e.field)).isNull()) << e.field;
        EXPECT_EQ(q.fieldByName(QLatin1String(e.field)).asString(), e.text) << e.field;
    }
    // Field lookup ignores case, so "B" finds column b. asBytes gives a blob's raw bytes and a
    // text column's UTF-8.
    EXPECT_EQ(q.fieldByName(QStringLiteral("B")).asBytes(), QByteArray("\x00\xff", 2));
    EXPECT_EQ(q.fieldByName(QStringLiteral("tx")).asBytes(), QStringLiteral("memo \u00e4").toUtf8());
    EXPECT_EQ(q.fieldByName(QStringLiteral("id")).asInteger(), -42);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("d")).asFloat(), 2.5);
    // The timestamp is read as a QDateTime in UTC.
    EXPECT_EQ(q.fieldByName(QStringLiteral("ts")).asDateTime(),
              QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC));
    EXPECT_TRUE(q.fieldByName(QStringLiteral("bo")).asBoolean());
    // On PostgreSQL the NULL row sorts last, so it is checked after the filled one.
    if (pg) {
        q.next();
        ASSERT_FALSE(q.eof());
        EXPECT_TRUE(q.fieldByName(QStringLiteral("dt")).isNull());
    }
    q.next();
    EXPECT_TRUE(q.eof());
    // An unknown field name throws an EngineError that names the field.
    try {
        q.fieldByName(QStringLiteral("nope"));
        FAIL() << "no error for an unknown field";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Field 'nope' not found"));
    }
}

TEST_P(EngineOnDriver, FloatsAreShortestDecimals)
{
    recreate(QStringLiteral("et_floats"), QStringLiteral("k integer, d double"),
             QStringLiteral("k integer, d double precision"));
    // Each double must come back as its shortest decimal text in C printf style, e.g. 1e20 as
    // "1e+20" and 1e-7 as "1e-07". Column k keeps the rows in this order.
    const struct { const char* literal; const char* text; } cases[] = {
        {"2.5", "2.5"}, {"0.1", "0.1"}, {"-3", "-3"}, {"1234567.25", "1234567.25"},
        {"1e20", "1e+20"}, {"1e-7", "1e-07"}, {"0", "0"},
    };
    int k = 0;
    for (const auto& c : cases)
        exec(QStringLiteral("INSERT INTO et_floats VALUES (%1, %2)").arg(k++).arg(QLatin1String(c.literal)));
    Query q;
    q.setDatabaseName(db.databaseName());
    q.sql() << QStringLiteral("SELECT d FROM et_floats ORDER BY k");
    q.open();
    for (const auto& c : cases) {
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.fields(0).asString(), QLatin1String(c.text)) << c.literal;
        q.next();
    }
}

TEST_P(EngineOnDriver, MegabyteBlobAndMemoRoundTrip)
{
    recreate(QStringLiteral("et_long"), QStringLiteral("id integer, pic blob, notes text"),
             QStringLiteral("id integer, pic bytea, notes text"));
    const QByteArray blob = bigBlob();
    const QString memo = bigMemo();
    Query ins;
    ins.setDatabaseName(db.databaseName());
    // Parameter names match regardless of case: :IMAGE is set through "image" and :MemoText
    // through "memotext".
    ins.sql() << QStringLiteral("INSERT INTO et_long VALUES (:id, :IMAGE, :MemoText)");
    ins.paramByName(QStringLiteral("id")).setInteger(1);
    ins.paramByName(QStringLiteral("image")).setBlob(blob);
    ins.paramByName(QStringLiteral("memotext")).setMemo(memo);
    ins.execSQL();
    EXPECT_EQ(ins.rowsAffected(), 1);
    // The picture update of the Table page: one parameter among literal text.
    Query upd;
    upd.setDatabaseName(db.databaseName());
    // The marker sits on one line of a two-line statement whose other line is literal SQL.
    upd.sql() << QStringLiteral("UPDATE et_long SET pic = :IMAGE") << QStringLiteral("WHERE id = 1");
    // The update writes the reversed bytes, so reading back the original blob would show the
    // update never ran.
    QByteArray reversed = blob;
    std::reverse(reversed.begin(), reversed.end());
    upd.paramByName(QStringLiteral("IMAGE")).setBlob(reversed);
    upd.execSQL();

    Query q;
    q.setDatabaseName(db.databaseName());
    q.sql() << QStringLiteral("SELECT pic, notes FROM et_long WHERE id = 1");
    q.open();
    ASSERT_FALSE(q.eof());
    const QByteArray gotBlob = q.fieldByName(QStringLiteral("pic")).asBytes();
    EXPECT_EQ(gotBlob.size(), reversed.size());
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing both megabyte values,
    // which EXPECT_EQ would do.
    EXPECT_TRUE(gotBlob == reversed) << "blob bytes differ";
    EXPECT_TRUE(q.fieldByName(QStringLiteral("notes")).asString() == memo) << "memo text differs";
    EXPECT_TRUE(q.fieldByName(QStringLiteral("notes")).asBytes() == memo.toUtf8());
}

TEST_P(EngineOnDriver, ParametersOnlyOutsideQuotedText)
{
    recreate(QStringLiteral("et_params"), QStringLiteral("id integer, ts timestamp, v varchar(40), note varchar(40)"),
             QStringLiteral("id integer, ts timestamp, v varchar(40), note varchar(40)"));
    // The two rows differ only in v, so the single row with id 2 shows that the bound "y" was
    // applied.
    exec(QStringLiteral("INSERT INTO et_params VALUES (1, '2001-02-03 04:05:06', 'x', 'a:b')"));
    exec(QStringLiteral("INSERT INTO et_params VALUES (2, '2001-02-03 04:05:06', 'y', 'a:b')"));
    Query q;
    q.setDatabaseName(db.databaseName());
    // Colons inside the ODBC escape {ts '...'}, inside the literal 'a:b' and after the -- comment
    // are not markers, so :v is the only parameter.
    q.sql() << QStringLiteral("SELECT id FROM et_params")
            << QStringLiteral("WHERE ts = {ts '2001-02-03 04:05:06'}")
            << QStringLiteral("AND note = 'a:b' AND v = :v -- :notAParameter");
    ASSERT_EQ(q.params().size(), 1u);
    EXPECT_EQ(q.params()[0].name(), QStringLiteral("v"));
    q.paramByName(QStringLiteral("V")).setString(QStringLiteral("y"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.fields(0).asInteger(), 2);
    q.next();
    EXPECT_TRUE(q.eof());
    // A name that appears only in a comment has no parameter, and asking for it throws.
    EXPECT_THROW(q.paramByName(QStringLiteral("notAParameter")), EngineError);
}

TEST(EngineParameters, MarkersOutsideLiteralsAndComments)
{
    // The readings tell the parser which quotes and comments the database knows. Two PostgreSQL
    // readings differ in whether a backslash escapes a quote in a plain string: with pgOff, 'a\',
    // :y -- ' stays one literal and :z becomes the marker.
    const SqlReading standard;
    const SqlReading pg = PostgreSqlReading(true);
    const SqlReading pgOff = PostgreSqlReading(false);
    SqlDialect sqliteDialect;
    sqliteDialect.product = SqlProduct::SQLite;
    // front() picks the first of the readings PossibleReadings offers for the dialect.
    const SqlReading sqlite = PossibleReadings(sqliteDialect).front();
    SqlDialect mysqlDialect;
    mysqlDialect.product = SqlProduct::MySQL;
    const SqlReading mysql = PossibleReadings(mysqlDialect).front();
    // Each case gives the statement text, the text sent with one ? per marker, and the names in
    // marker order, one per occurrence, so :id used twice is listed twice. "::", the a[1:2] slice,
    // MySQL's := and a colon at the very end are not markers, and :d-1 ends the name at the minus
    // sign.
    const struct {
        const char* sql;
        const SqlReading& reading;
        const char* sent;
        QStringList names;
    } cases[] = {
        {"SELECT * FROM t WHERE a = :a AND b = :B_2", standard, "SELECT * FROM t WHERE a = ? AND b = ?", {"a", "B_2"}},
        {"WHERE ts = {ts '2001-02-03 04:05:06'}", standard, "WHERE ts = {ts '2001-02-03 04:05:06'}", {}},
        {"SET v = 'it''s :x' || :y", standard, "SET v = 'it''s :x' || ?", {"y"}},
        {"SELECT \"odd:name\" FROM t", standard, "SELECT \"odd:name\" FROM t", {}},
        {"SELECT x::int, a[1:2] FROM t", pg, "SELECT x::int, a[1:2] FROM t", {}},
        {"-- :c\nSELECT :p /* :q */", standard, "-- :c\nSELECT ? /* :q */", {"p"}},
        {"UPDATE t SET m = :MemoText WHERE id = :id AND k = :id", standard, "UPDATE t SET m = ? WHERE id = ? AND k = ?",
         {"MemoText", "id", "id"}},
        {"SELECT ':", standard, "SELECT ':", {}},
        {"SELECT 1:", standard, "SELECT 1:", {}},
        {"SELECT a - b / c, 'x' FROM t WHERE d = :d-1", standard, "SELECT a - b / c, 'x' FROM t WHERE d = ?-1", {"d"}},
        // Each database's own quotes hide what they hold.
        {"SELECT $$a:b$$, $t$ :c $t$, :d", pg, "SELECT $$a:b$$, $t$ :c $t$, ?", {"d"}},
        {"SELECT E'it\\'s :x', :y", pg, "SELECT E'it\\'s :x', ?", {"y"}},
        {"SELECT 'a\\', :y -- ':z'", pgOff, "SELECT 'a\\', :y -- '?'", {"z"}},
        {"SELECT 'a\\', :y -- ':z'", pg, "SELECT 'a\\', ? -- ':z'", {"y"}},
        {"SELECT 1 AS [a:b], `c:d`, :e", sqlite, "SELECT 1 AS [a:b], `c:d`, ?", {"e"}},
        {"SELECT 'it\\'s :x', \"q:r\", `c:d`, :e # :f", mysql, "SELECT 'it\\'s :x', \"q:r\", `c:d`, ? # :f", {"e"}},
        {"SET @a := :b", mysql, "SET @a := ?", {"b"}},
    };
    for (const auto& c : cases) {
        QStringList names;
        // parseParameters returns the text to send and fills names through the pointer.
        EXPECT_EQ(Query::parseParameters(QString::fromUtf8(c.sql), c.reading, &names), QString::fromUtf8(c.sent)) << c.sql;
        EXPECT_EQ(names, c.names) << c.sql;
    }
    // One parameter per name; a value survives a change of the text that keeps the name.
    Query q;
    // Names match regardless of case, so :id and :ID share one parameter.
    q.sql() << QStringLiteral("SELECT :id, :ID");
    ASSERT_EQ(q.params().size(), 1u);
    q.paramByName(QStringLiteral("id")).setInteger(5);
    q.sql().clear();
    // After the text changes, a parameter whose name is still present keeps its value; a new name
    // starts out NULL.
    q.sql() << QStringLiteral("SELECT :id, :other");
    ASSERT_EQ(q.params().size(), 2u);
    EXPECT_FALSE(q.paramByName(QStringLiteral("id")).isNull());
    EXPECT_TRUE(q.paramByName(QStringLiteral("other")).isNull());
}

TEST(EngineDates, SqliteTextThatIsNoDateComesAsStored)
{
    testsupport::TempHome home;
    Database db;
    // With no alias name, the database name itself is used as the data source.
    db.setDatabaseName(testsupport::sqliteDsn());  // no alias: the database name is the data source
    db.setConnected(true);
    Query q;
    q.setDatabaseName(db.databaseName());
    auto run = [&](const QString& sql) {
        q.sql().clear();
        q.sql() << sql;
        q.execSQL();
    };
    run(QStringLiteral("DROP TABLE IF EXISTS et_dates"));
    run(QStringLiteral("CREATE TABLE et_dates (k integer, dt date, ts timestamp)"));
    // Valid values are reformatted: a date column holding a time shows only its date, and a
    // timestamp's fractional seconds are dropped (.789 does not appear). Text that is no valid
    // date, such as 'garbage' or 30 February, comes back exactly as stored.
    run(QStringLiteral("INSERT INTO et_dates VALUES (1, '2024-02-29 13:45:30.000', '2001-02-03 04:05:06.789')"));
    run(QStringLiteral("INSERT INTO et_dates VALUES (2, 'garbage', '2001-02-03')"));
    run(QStringLiteral("INSERT INTO et_dates VALUES (3, 12345, '2001-02-30 00:00:00')"));
    q.sql().clear();
    q.sql() << QStringLiteral("SELECT dt, ts FROM et_dates ORDER BY k");
    q.open();
    const struct { const char *date, *stamp; } rows[] = {
        {"02/29/2024", "02/03/2001 04:05:06"},
        {"garbage", "02/03/2001 00:00:00"},
        {"12345", "2001-02-30 00:00:00"},
    };
    for (const auto& r : rows) {
        ASSERT_FALSE(q.eof());
        EXPECT_FALSE(q.fields(0).isNull()) << r.date;  // the driver's own conversion says NULL here
        EXPECT_EQ(q.fields(0).asString(), QLatin1String(r.date));
        EXPECT_EQ(q.fields(1).asString(), QLatin1String(r.stamp));
        q.next();
    }
    EXPECT_FALSE(q.fields(0).asDateTime().isValid());  // 12345 is no date
}

// Callers keep the text of earlier rows (a listing, an export) while the query moves on.
TEST_P(EngineOnDriver, TextKeptFromEarlierRowsSurvivesNext)
{
    recreate(QStringLiteral("et_kept"), QStringLiteral("i integer, v varchar(40)"), QStringLiteral("i integer, v varchar(40)"));
    // Row i holds i % 7 + 1 copies of the letter 'a' + i % 26; e.g. i = 9 gives "jjj". Because the
    // lengths vary, a buffer shared between rows would leave wrong text in earlier entries.
    for (int i = 0; i < 50; ++i)
        exec(QStringLiteral("INSERT INTO et_kept VALUES (%1, '%2')").arg(i).arg(QString(i % 7 + 1, QLatin1Char('a' + i % 26))));
    Query q;
    q.setDatabaseName(db.databaseName());
    q.sql() << QStringLiteral("SELECT i, v FROM et_kept ORDER BY i");
    q.open();
    QStringList kept;
    while (!q.eof()) {
        kept << q.fieldByName(QStringLiteral("v")).asString();
        q.next();
    }
    ASSERT_EQ(kept.size(), 50);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(kept[i], QString(i % 7 + 1, QLatin1Char('a' + i % 26))) << i;
}

// Names outside ASCII come back whole, with nothing after their end, from results, tables and the
// catalogue alike, and select what they name.
TEST_P(EngineOnDriver, NamesOutsideAsciiComeBackWhole)
{
    // The table name and two of the three column names are outside ASCII; the third is plain, as a
    // control.
    const QString table = QStringLiteral("et_t\u00e4bl\u00eb");
    const QString names[] = {QStringLiteral("\u00fcn\u00efc\u00f8d\u00e9"), QStringLiteral("\u540d\u524d"),
                             QStringLiteral("plain")};
    recreate(table, names[0] + QStringLiteral(" varchar(20), ") + names[1] + QStringLiteral(" integer, ") + names[2]
                        + QStringLiteral(" text"),
             names[0] + QStringLiteral(" varchar(20), ") + names[1] + QStringLiteral(" integer, ") + names[2]
                 + QStringLiteral(" text"));
    exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES ('x\u00e9', 7, 'memo')"));

    Query query;
    query.setDatabaseName(db.databaseName());
    query.sql() << QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + names[0]
                       + QStringLiteral(" = 'x\u00e9'");
    query.open();
    ASSERT_FALSE(query.eof());
    Table opened;
    opened.setDatabaseName(db.databaseName());
    opened.setTableName(qualified(table));
    opened.open();
    ASSERT_FALSE(opened.eof());
    for (DataSet* ds : std::initializer_list<DataSet*>{&query, &opened}) {
        ASSERT_EQ(ds->fieldCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ds->fields(i).fieldName(), names[i]);
            // A name padded with NUL characters might still display correctly, so its contents are
            // checked as well.
            EXPECT_FALSE(ds->fields(i).fieldName().contains(QChar(0)));
        }
        EXPECT_EQ(ds->fieldByName(names[1]).asInteger(), 7);
    }

    QStringList tables;
    // The catalogue must list the table under the same name, owner-qualified on PostgreSQL.
    Session::instance().getTableNames(db.databaseName(), QStringLiteral("*.*"), false, false, tables);
    EXPECT_TRUE(tables.contains(qualified(table))) << tables.join(QLatin1Char(',')).toStdString();
}

TEST(EngineDates, ClockTextAsTheLocaleWritesIt)
{
    const QTime time(7, 5, 9);
    // The days include year 1, two-digit and five-digit years, a negative year and an invalid
    // QDate, and each is compared with what QDate::toString writes for it.
    const QDate days[] = {QDate(2003, 1, 2), QDate(1, 12, 31), QDate(99, 7, 4), QDate(9999, 12, 31),
                          QDate(12345, 6, 7), QDate(-44, 3, 15), QDate()};
    for (const QDate& day : days) {
        const QDateTime at(day, time, Qt::UTC);
        // Passing nullptr for the time gives the date alone. Shown order is MM/dd/yyyy; Odbc order
        // is yyyy-MM-dd.
        EXPECT_EQ(ClockText(day, nullptr, ClockOrder::Shown), day.toString(QStringLiteral("MM/dd/yyyy")));
        EXPECT_EQ(ClockText(day, nullptr, ClockOrder::Odbc), day.toString(QStringLiteral("yyyy-MM-dd")));
        EXPECT_EQ(ClockText(day, &time, ClockOrder::Shown), at.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")));
        EXPECT_EQ(ClockText(day, &time, ClockOrder::Odbc), at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }
}

// The driver manager hands a narrow driver's UTF-8 over through UCS-2: a text with a character
// outside the BMP arrives one unit a byte, and only such a text is read back as UTF-8.
TEST(OdbcText, ByteWiseTextReadsBackAsItsUtf8)
{
    // Builds a UTF-16 string with one unit per int, so a byte value becomes a unit holding just
    // that byte.
    auto units = [](std::initializer_list<int> list) {
        std::u16string s;
        for (int u : list)
            s.push_back(char16_t(u));
        return s;
    };
    // The first two cases hold UTF-8 one byte per unit and must come back as the characters. Plain
    // or already-converted text must stay as given. So must the overlong form, the encoded
    // surrogate and the cut-short sequence, because they are not valid UTF-8.
    const struct { std::u16string given, expected; } cases[] = {
        {units({'x', 0xF0, 0x9F, 0x98, 0x80, 'y'}), u"x\U0001F600y"},
        {units({0xC3, 0xA9, ' ', 0xF0, 0x9F, 0x98, 0x80}), u"\u00e9 \U0001F600"},
        {u"no such table: t", u"no such table: t"},
        {u"d\u00e9j\u00e0 \u20ac", u"d\u00e9j\u00e0 \u20ac"},          // converted as it should be
        {units({0xE9, 'x'}), u"\u00e9x"},                                // Latin-1 that is no UTF-8
        {units({0xC0, 0x80}), units({0xC0, 0x80})},                      // overlong
        {units({0xED, 0xA0, 0x80}), units({0xED, 0xA0, 0x80})},          // a surrogate
        {units({0xF0, 0x9F, 0x98}), units({0xF0, 0x9F, 0x98})},          // cut short
    };
    for (const auto& c : cases)
        EXPECT_TRUE(platform::odbc::repairByteWiseText(c.given) == c.expected)
            << platform::odbc::toUtf8(c.given);
}

// Statement text goes as UTF-8 through the narrow calls to the SQLite driver, which has no wide
// calls (the driver manager would take a surrogate pair apart), and wide to psqlODBC.
TEST_P(EngineOnDriver, CharactersOutsideTheBmpInStatementsNamesAndMessages)
{
    // Statement text goes through the narrow calls only on SQLite.
    EXPECT_EQ(db.connection().narrowText(), !pg);
    // The column name itself holds the non-BMP character, so it has to be quoted.
    recreate(QStringLiteral("et_emoji"), QStringLiteral("id integer, \"n\U0001F600\" varchar(20), memo text"),
             QStringLiteral("id integer, \"n\U0001F600\" varchar(20), memo text"));
    const QString smile = QStringLiteral("\U0001F600");
    // Literal text, then literal text beside a bound parameter (the prepared road).
    exec(QStringLiteral("INSERT INTO et_emoji VALUES (1, 'x") + smile + QStringLiteral("y', 'memo ") + smile
         + QStringLiteral("')"));
    Query ins;
    ins.setDatabaseName(db.databaseName());
    // A literal holding the character beside two markers sends this statement the prepared way.
    ins.sql() << QStringLiteral("INSERT INTO et_emoji VALUES (:id, 'p") + smile + QStringLiteral("', :memo)");
    ins.paramByName(QStringLiteral("id")).setInteger(2);
    ins.paramByName(QStringLiteral("memo")).setMemo(smile + smile);
    ins.execSQL();

    // The stored bytes, as hex, must equal the UTF-8 of "x😀y" and "p😀". Comparing bytes catches a
    // wrong encoding that reading the text back could hide.
    const QString hex = pg ? QStringLiteral("encode(convert_to(\"n\U0001F600\", 'UTF8'), 'hex')")
                           : QStringLiteral("lower(hex(\"n\U0001F600\"))");
    EXPECT_EQ(values(db, QStringLiteral("SELECT ") + hex + QStringLiteral(" FROM et_emoji ORDER BY id")),
              (QStringList{"78f09f988079", "70f09f9880"}));
    Query q;
    q.setDatabaseName(db.databaseName());
    // Row 1 matches by the name column and row 2 by the doubled character in its memo, so both
    // write paths are read back.
    q.sql() << QStringLiteral("SELECT \"n\U0001F600\", memo FROM et_emoji WHERE \"n\U0001F600\" = 'x") + smile
                   + QStringLiteral("y' OR memo LIKE '%") + smile + smile + QStringLiteral("%' ORDER BY id");
    q.open();
    EXPECT_EQ(q.fields(0).fieldName(), QStringLiteral("n\U0001F600"));
    QStringList found;
    for (; !q.eof(); q.next())
        found << q.fields(0).asString() + QLatin1Char('/') + q.fields(1).asString();
    EXPECT_EQ(found, (QStringList{QStringLiteral("x") + smile + QStringLiteral("y/memo ") + smile,
                                  QStringLiteral("p") + smile + QLatin1Char('/') + smile + smile}));
    // Names outside ASCII but inside the BMP still come whole, without the padding SQLite gave them.
    q.close();
    q.sql().clear();
    // A BMP name outside ASCII as an alias must come back without trailing padding.
    q.sql() << QStringLiteral("SELECT id AS \"\u00fcn\u00efc\u00f8d\u00e9\" FROM et_emoji");
    q.open();
    EXPECT_EQ(q.fields(0).fieldName(), QStringLiteral("\u00fcn\u00efc\u00f8d\u00e9"));
    try {
        // The driver's error message must carry the non-BMP table name intact.
        values(db, QStringLiteral("SELECT * FROM nosuch") + smile);
        ADD_FAILURE() << "no error";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nosuch") + smile)) << e.message().toStdString();
    }
}

// DECIMAL and NUMERIC keep the digits the driver gives, however many: a double would hold about 16.
TEST_P(EngineOnDriver, DecimalsKeepTheDriversDigits)
{
    if (!pg)
        GTEST_SKIP() << "SQLite keeps a NUMERIC as a double or an integer";
    recreate(QStringLiteral("et_numeric"), QString(), QStringLiteral("k integer, n numeric(38,10), free numeric"));
    exec(QStringLiteral("INSERT INTO et_numeric VALUES (1, 12345678901234567890.1234567891, "
                        "3.14159265358979323846264338327950288), (2, -0.0000000001, 0.1), (3, 12.5, 1e-30)"));
    Query q;
    q.setDatabaseName(db.databaseName());
    q.sql() << QStringLiteral("SELECT n, free FROM et_numeric ORDER BY k");
    q.open();
    // A NUMERIC still reports ftFloat with size 8, yet its text keeps every digit the driver
    // sends. numeric(38,10) pads to ten decimals, e.g. 12.5 becomes 12.5000000000, while an
    // unconstrained numeric keeps the server's text, so 1e-30 is written out in full.
    EXPECT_EQ(q.fields(0).dataType(), ftFloat);
    EXPECT_EQ(q.fields(0).dataSize(), 8);
    QStringList shown;
    for (; !q.eof(); q.next()) {
        QString line;
        // appendText adds the field's text to the end of line.
        q.fields(0).appendText(line);
        shown << line + QLatin1Char('|') + q.fields(1).asString();
    }
    EXPECT_EQ(shown, (QStringList{"12345678901234567890.1234567891|3.14159265358979323846264338327950288",
                                  "-0.0000000001|0.1", "12.5000000000|0.000000000000000000000000000001"}));
    q.close();
    // Reopening returns to the first row so the same values can be read as numbers.
    q.open();
    EXPECT_DOUBLE_EQ(q.fields(0).asFloat(), 12345678901234567890.1234567891);
    q.next();
    q.next();
    // Row 3 holds 12.5, which asInteger rounds to 13.
    EXPECT_EQ(q.fields(0).asInteger(), 13);  // rounded as a double's would be
}

// Lets gtest print a QStringList that does not match as its items, one per indented line.
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << list.join(QStringLiteral("\n  ")).toStdString(); }


// SQLite keeps any value in any column, and its driver reads one of another kind through a number
// as a cut number or NULL without a word: each comes as the text SQLite writes of it.
TEST_P(EngineOnDriver, ValuesOutsideTheDeclaredTypeComeAsStored)
{
    if (pg)
        GTEST_SKIP() << "PostgreSQL keeps every value in its column's type";
    recreate(QStringLiteral("et_probe"),
             QStringLiteral("id INTEGER PRIMARY KEY, i INTEGER, d DOUBLE, code INTEGER_OR_TEXT, name VARCHAR(20), "
                            "b BOOLEAN, n NUMERIC"),
             QString());
    // Each row stores values of other kinds than the column declares, e.g. 3.7 in INTEGER, 'x' in
    // DOUBLE, an oversized integer, the signed 64-bit minimum and an empty string.
    exec(QStringLiteral("INSERT INTO et_probe VALUES (1, 3.7, 'x', 'ABC', 'one', 'yes', 9007199254740993), "
                        "(2, 'abc', 2.5, 7, 'two', 1, 1.5), (3, 99999999999999999999, 1, 8, 'three', 0.5, NULL), "
                        "(4, -9223372036854775808, -0.0, '', NULL, 0, 2)"));
    // Each value as the page's text, and whether it came as text; beside what SQLite says it is.
    Query q;
    q.setDatabaseName(db.databaseName());
    q.sql() << QStringLiteral("SELECT * FROM et_probe ORDER BY id");
    q.open();
    QStringList shown;
    for (; !q.eof(); q.next()) {
        QStringList values;
        // The loop starts at 1 to skip the id key.
        for (int i = 1; i < q.fieldCount(); ++i) {
            const Field& f = q.fields(i);
            // heldAsText marks a value that came as text rather than as the declared kind. For
            // example, row 1's i holding 3.7 shows as "3.7 (text)".
            values << (f.isNull() ? QStringLiteral("<null>")
                                  : f.asString() + (f.heldAsText() ? QStringLiteral(" (text)") : QString()));
        }
        shown << values.join(QLatin1Char('|'));
    }
    // replaceInStrings turns the '' placeholder into nothing, so row 4's empty code is expected as
    // " (text)".
    EXPECT_EQ(shown, (QStringList{"3.7 (text)|x (text)|ABC (text)|one|yes (text)|9007199254740993 (text)",
                                  "abc (text)|2.5|7|two|True|1.5",
                                  "1.0e+20 (text)|1|8|three|0.5 (text)|<null>",
                                  "-9223372036854775808|0|'' (text)|<null>|False|2"}
                                  .replaceInStrings(QStringLiteral("''"), QString())));
    // What SQLite itself says it stores.
    EXPECT_EQ(testsupport::engineRows(db.databaseName(), QStringLiteral("SELECT typeof(i), CAST(i AS TEXT), typeof(d), typeof(code) "
                                                          "FROM et_probe ORDER BY id")),
              (QStringList{"real|3.7|text|text", "text|abc|real|integer", "real|1.0e+20|real|integer",
                           "integer|-9223372036854775808|real|text"}));
    // The values keep their own kinds for what reads them as numbers.
    q.close();
    q.open();
    // The real 3.7 throws rather than being cut to an integer, while asFloat gives it exactly.
    EXPECT_THROW(q.fields(1).asLargeInt(), EngineError);  // 3.7 is no integer
    EXPECT_DOUBLE_EQ(q.fields(1).asFloat(), 3.7);
    q.next();
    EXPECT_DOUBLE_EQ(q.fields(2).asFloat(), 2.5);
    // Row 2's code holds an integer 7, so asLargeInt succeeds.
    EXPECT_EQ(q.fields(3).asLargeInt(), 7);
}

// What psqlODBC reports for the types people use, how the page reads each, and that its text is
// the server's own; money, xml and the types it calls "unknown" are compared by their text.
TEST_P(EngineOnDriver, PostgreSqlTypesComeAsTheServerWritesThem)
{
    if (!pg)
        GTEST_SKIP() << "PostgreSQL's types";
    // Each PostgreSQL type is given with a literal, the FieldType the page reads it as, and the
    // ValueMatch the field must report.
    struct Type { const char* type; const char* value; FieldType field; ValueMatch match; };
    const Type types[] = {
        {"int", "7", ftInteger, ValueMatch::Equality},
        {"bigint", "9007199254740993", ftInteger, ValueMatch::Equality},
        {"varchar(20)", "'a''b'", ftString, ValueMatch::Equality},
        {"char(3)", "'ab'", ftString, ValueMatch::Equality},
        {"text", "'long'", ftMemo, ValueMatch::Equality},
        {"boolean", "true", ftBoolean, ValueMatch::Equality},
        {"date", "'2024-02-29'", ftDate, ValueMatch::Equality},
        {"uuid", "'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11'", ftString, ValueMatch::Equality},
        {"numeric(30,10)", "12345678901234567890.1234567891", ftFloat, ValueMatch::StoredText},
        {"numeric", "1.50", ftFloat, ValueMatch::StoredText},
        {"money", "-1234567.891", ftString, ValueMatch::StoredText},
        {"json", "'{\"a\":  [1, 2]}'", ftString, ValueMatch::Text},
        {"jsonb", "'{\"b\":[1,2], \"a\": null}'", ftString, ValueMatch::Text},
        {"xml", "'<a x=\"1\">t</a>'", ftMemo, ValueMatch::Text},
        {"point", "'(1.5, -2)'", ftString, ValueMatch::Text},
        {"box", "'((0,0),(1,1))'", ftString, ValueMatch::Text},
        {"lseg", "'[(0,0),(1,1)]'", ftString, ValueMatch::Text},
        {"line", "'{1,2,3}'", ftString, ValueMatch::Text},
        {"path", "'((0,0),(1,1))'", ftString, ValueMatch::Text},
        {"polygon", "'((0,0),(1,1),(1,0))'", ftString, ValueMatch::Text},
        {"circle", "'<(1,1),2>'", ftString, ValueMatch::Text},
        {"int[]", "'{1,2,3}'", ftString, ValueMatch::Text},
        {"text[]", "'{\"a b\",c,NULL}'", ftString, ValueMatch::Text},
        {"inet", "'192.168.0.1/24'", ftString, ValueMatch::Text},
        {"cidr", "'10.0.0.0/8'", ftString, ValueMatch::Text},
        {"macaddr", "'08:00:2b:01:02:03'", ftString, ValueMatch::Text},
        {"interval", "'1 day 02:03:04.5'", ftString, ValueMatch::Text},
        {"bit(3)", "B'101'", ftString, ValueMatch::Text},
        {"tsvector", "'a fat cat'", ftString, ValueMatch::Text},
        {"time", "'12:34:56.789'", ftString, ValueMatch::Text},
        {"timetz", "'12:34:56+02'", ftString, ValueMatch::Text},
    };
    QStringList columns, values, texts;
    for (std::size_t i = 0; i < std::size(types); ++i) {
        // Columns are named c0, c1, … in array order, so field i of the table is types[i].
        const QString name = QStringLiteral("c%1").arg(i);
        columns << name + QLatin1Char(' ') + QLatin1String(types[i].type);
        values << QLatin1String(types[i].value);
        // format('%s', column) gives the server's own output text for the value.
        texts << QStringLiteral("format('%s', ") + name + QLatin1Char(')');  // the type's own output
    }
    recreate(QStringLiteral("et_pgtypes"), QString(), columns.join(QStringLiteral(", ")));
    exec(QStringLiteral("INSERT INTO et_pgtypes VALUES (") + values.join(QStringLiteral(", ")) + QLatin1Char(')'));
    // The single row's texts are split on '|' into one entry per column, in order.
    const QStringList serverTexts =
        testsupport::engineRows(db.databaseName(),
                                QStringLiteral("SELECT ") + texts.join(QStringLiteral(", ")) + QStringLiteral(" FROM et_pgtypes"))
            .value(0)
            .split(QLatin1Char('|'));
    ASSERT_EQ(serverTexts.size(), qsizetype(std::size(types)));

    Table table;
    table.setDatabaseName(db.databaseName());
    table.setTableName(qualified(QStringLiteral("et_pgtypes")));
    table.open();
    ASSERT_FALSE(table.eof());
    for (std::size_t i = 0; i < std::size(types); ++i) {
        SCOPED_TRACE(types[i].type);
        const Field& f = table.fields(int(i));
        EXPECT_EQ(f.dataType(), types[i].field) << "SQL type " << f.sqlType();
        EXPECT_EQ(int(f.match()), int(types[i].match));
        // No value on PostgreSQL comes marked as held as text.
        EXPECT_FALSE(f.heldAsText());
        // Booleans and dates are shown in the engine's form ("True", MM/dd/yyyy), which differs
        // from the server's, so their text is left out of the comparison.
        if (f.dataType() != ftBoolean && f.dataType() != ftDate) {
            EXPECT_EQ(f.asString(), serverTexts[qsizetype(i)]);
        }
    }
}

// MariaDB's driver gives an unsigned BIGINT past the signed range as -1 and the like, without a
// word: such a column is read as its digits, an auto-incrementing one still the key type.
TEST(EngineValues, UnsignedBigintsOnMariaDBComeWhole)
{
    QV_REQUIRE_MARIA();
    testsupport::TempHome home;
    const testsupport::MariaServer& m = testsupport::maria();
    // The id holds 2^64 − 1, u one less, s the signed 64-bit minimum, and t a TINYINT(1) holding
    // 2.
    testsupport::mariaExec(QStringLiteral("DROP TABLE IF EXISTS et_unsigned;"
                                          "CREATE TABLE et_unsigned (id BIGINT UNSIGNED AUTO_INCREMENT PRIMARY KEY, "
                                          "u BIGINT UNSIGNED, s BIGINT, t TINYINT(1));"
                                          "INSERT INTO et_unsigned VALUES (18446744073709551615, 18446744073709551614, "
                                          "-9223372036854775808, 2)"));
    Database db;
    db.setDatabaseName(QStringLiteral("engine_unsigned_maria"));
    db.setAliasName(m.dsn);
    db.params() << QStringLiteral("user name=") + m.user << QStringLiteral("password=") + m.password;
    db.setConnected(true);
    Query q;
    q.setDatabaseName(db.databaseName());
    q.sql() << QStringLiteral("SELECT * FROM et_unsigned");
    q.open();
    ASSERT_FALSE(q.eof());
    // An unsigned auto-increment column is still the key type; a plain unsigned BIGINT is
    // ftInteger.
    EXPECT_EQ(q.fields(0).dataType(), ftAutoInc);
    EXPECT_EQ(q.fields(1).dataType(), ftInteger);
    QStringList values;
    for (int i = 0; i < q.fieldCount(); ++i)
        values << q.fields(i).asString();
    // Every value must come back as its full digits. The TINYINT(1) reads as "2", not as a
    // boolean.
    EXPECT_EQ(values, (QStringList{"18446744073709551615", "18446744073709551614", "-9223372036854775808", "2"}));
    q.close();
    testsupport::mariaExec(QStringLiteral("DROP TABLE et_unsigned"));
}
