// The criterion translator: every form on a string, an integer, a memo and a date column, the
// order in which the forms are tried, quoting, and the conditions run on real databases.
#include "components/BVQry.h"

#include "platform/engine/Engine.h"
#include "tests/support/Support.h"

#include <gtest/gtest.h>

namespace {

// Column type codes passed to QuoteForType and CriterionToSql; the tests also pass 0, which must
// get no quote character.
constexpr int kString = 1;
constexpr int kSmallInt = 2;
constexpr int kInteger = 3;
constexpr int kBoolean = 5;
constexpr int kFloat = 6;
constexpr int kDate = 9;
constexpr int kDateTime = 11;
constexpr int kAutoInc = 14;
constexpr int kBlob = 15;
constexpr int kMemo = 16;
constexpr int kGraphic = 17;

// One expectation: the criterion as typed, the column name (written verbatim into the SQL, so a
// quoted identifier must arrive already quoted), its type code, and the exact condition text
// expected back.
struct Case {
    const char* criterion;
    const char* field;
    int type;
    const char* condition;
};

// qty is an integer column, city a string column, note a memo column, shipped a date column.
void expectCases(std::initializer_list<Case> cases)
{
    // Each condition is compared as an exact string, so spacing and parentheses count; the
    // streamed note names the criterion and column of a failing case.
    for (const Case& c : cases)
        EXPECT_EQ(CriterionToSql(QString::fromUtf8(c.criterion), QString::fromUtf8(c.field), c.type),
                  QString::fromUtf8(c.condition))
            << "criterion [" << c.criterion << "] on " << c.field;
}

// Only the string and date codes get a single quote; every other listed code, the date-time code
// and 0 included, gets an empty string and so is written bare.
TEST(QuoteForType, OnlyStringAndDateAreQuoted)
{
    EXPECT_EQ(QuoteForType(kString), "'");
    EXPECT_EQ(QuoteForType(kDate), "'");
    for (int type : {0, kSmallInt, kInteger, kBoolean, kFloat, kDateTime, kAutoInc, kBlob, kMemo, kGraphic})
        EXPECT_EQ(QuoteForType(type), "") << type;
}

// One case per form. Single-value forms put spaces around the operator ("city = 'abc'"), while the
// terms inside an alternative have none ("city='a'"). A leading "!" turns "=" into "<>", an
// alternative into NOT(...) and a list into NOT IN.
TEST(CriterionToSql, WorkedExamples)
{
    expectCases({
        {"abc", "city", kString, "city = 'abc'"},
        {"5", "qty", kInteger, "qty = 5"},
        {"ab*", "city", kString, "city LIKE 'ab%'"},
        {"a?c", "city", kString, "city LIKE 'a_c'"},
        {">=5", "qty", kInteger, "qty >= 5"},
        {"<x", "city", kString, "city < 'x'"},
        {"!abc", "city", kString, "city <> 'abc'"},
        {"a|b", "city", kString, "(city='a' OR city='b')"},
        {"!a|b", "city", kString, "NOT(city='a' OR city='b')"},
        {"[1,2,3]", "qty", kInteger, "qty IN (1,2,3)"},
        {"![a,b]", "city", kString, "city NOT IN ('a','b')"},
        {"a:m", "city", kString, "city BETWEEN 'a' AND 'm'"},
        {"1:9", "qty", kInteger, "qty BETWEEN 1 AND 9"},
    });
}

// ">=" and "<=" are tried before the one-character operators, and there is no "<>" or "="
// operator. So "<>5" is read as "<" followed by the value ">5", and "=5" is an equality with the
// text "=5". An operator alone compares with an empty value, and the blank after "> " stays,
// giving two spaces.
TEST(CriterionToSql, ComparisonsOnBothKindsOfColumn)
{
    expectCases({
        {"<=5", "qty", kInteger, "qty <= 5"},
        {">5", "qty", kInteger, "qty > 5"},
        {"<5", "qty", kInteger, "qty < 5"},
        {">=m", "city", kString, "city >= 'm'"},
        {"<=m", "city", kString, "city <= 'm'"},
        {">m", "city", kString, "city > 'm'"},
        {"<>5", "city", kString, "city < '>5'"},   // no two-character not-equal
        {"=5", "city", kString, "city = '=5'"},
        {">", "city", kString, "city > ''"},
        {"> 5", "qty", kInteger, "qty >  5"},      // not trimmed
    });
}

// A "*" anywhere makes the whole criterion one LIKE pattern before any other form is tried, so
// "!", ">", "|" and brackets stay literal and each "*" becomes "%". A "?" becomes "_" only when
// the criterion has no "*", so "a?b*" keeps its "?".
TEST(CriterionToSql, WildcardsComeFirst)
{
    expectCases({
        {"!a*", "city", kString, "city LIKE '!a%'"},
        {"a?b*", "city", kString, "city LIKE 'a?b%'"},  // "?" only when no "*"
        {">a*", "city", kString, "city LIKE '>a%'"},
        {"a*|b", "city", kString, "city LIKE 'a%|b'"},
        {"[a*]", "city", kString, "city LIKE '[a%]'"},
        {"*", "city", kString, "city LIKE '%'"},
    });
}

// On a memo column only a leading "!" is a marker and turns LIKE into NOT LIKE. Every other marker
// is literal text; "*" still becomes "%", but "?" is left as it is. A bare "!" gives NOT LIKE ''.
TEST(CriterionToSql, MemoColumnsAlwaysMatchPatterns)
{
    expectCases({
        {"!a*", "note", kMemo, "note NOT LIKE 'a%'"},
        {"!abc", "note", kMemo, "note NOT LIKE 'abc'"},
        {"a?c", "note", kMemo, "note LIKE 'a?c'"},
        {"*late*", "note", kMemo, "note LIKE '%late%'"},
        {"abc", "note", kMemo, "note LIKE 'abc'"},
        {">5", "note", kMemo, "note LIKE '>5'"},
        {"a|b", "note", kMemo, "note LIKE 'a|b'"},
        {"[a,b]", "note", kMemo, "note LIKE '[a,b]'"},
        {"!", "note", kMemo, "note NOT LIKE ''"},
    });
}

// Alternatives are split before lists are recognised, so "[a|b]" gives values with the brackets
// inside them. Empty pieces between separators are kept and a trailing empty one is dropped:
// "a||b" gives three terms, "a|" gives one and "|" gives a single ''. Blanks are trimmed from the
// bracket contents as a whole, not from each item: "[ a,b ]" gives 'a','b', but "[a, b]" gives '
// b'. Brackets with no item return the criterion unchanged. A colon range cannot be negated and
// splits at its first colon.
TEST(CriterionToSql, NegationAlternativesListsAndRanges)
{
    expectCases({
        {"[a|b]", "city", kString, "(city='[a' OR city='b]')"},  // alternatives before lists
        {"a|", "city", kString, "(city='a')"},
        {"|a", "city", kString, "(city='' OR city='a')"},
        {"a||b", "city", kString, "(city='a' OR city='' OR city='b')"},
        {"|", "city", kString, "(city='')"},
        {"!|", "city", kString, "NOT(city='')"},
        {"1|2", "qty", kInteger, "(qty=1 OR qty=2)"},
        {"!1|2", "qty", kInteger, "NOT(qty=1 OR qty=2)"},
        {"a | b", "city", kString, "(city='a ' OR city=' b')"},
        {"[a, b]", "city", kString, "city IN ('a',' b')"},
        {"[a,]", "city", kString, "city IN ('a')"},
        {"[a,,b]", "city", kString, "city IN ('a','','b')"},
        {"[,]", "city", kString, "city IN ('')"},
        {"[ a,b ]", "city", kString, "city IN ('a','b')"},       // blanks inside the brackets dropped
        {"[\ta,b\n]", "city", kString, "city IN ('a','b')"},     // so is every control character
        {"[a]", "city", kString, "city IN ('a')"},
        {"[a:b]", "city", kString, "city IN ('a:b')"},
        {"[]", "city", kString, "[]"},                           // no item: the criterion itself
        {"[  ]", "city", kString, "[  ]"},
        {"![]", "city", kString, "![]"},
        {"![ ]", "city", kString, "![ ]"},
        {"[", "city", kString, "city = '['"},
        {"]", "city", kString, "city = ']'"},
        {"![", "city", kString, "city <> '['"},
        {"[a", "city", kString, "city = '[a'"},
        {"a]", "city", kString, "city = 'a]'"},
        {"![1,2]", "qty", kInteger, "qty NOT IN (1,2)"},
        {"!", "city", kString, "city <> ''"},
        {"!5", "qty", kInteger, "qty <> 5"},
        {"!!a", "city", kString, "city <> '!a'"},
        {"!a:b", "city", kString, "city <> 'a:b'"},              // a range cannot be negated
        {"a:b:c", "city", kString, "city BETWEEN 'a' AND 'b:c'"},
        {":b", "city", kString, "city BETWEEN '' AND 'b'"},
        {"a:", "city", kString, "city BETWEEN 'a' AND ''"},
    });
}

// Text is not trimmed, case-folded or treated as a keyword. Types that QuoteForType leaves
// unquoted, such as float, boolean and auto-increment, are written bare.
TEST(CriterionToSql, TextIsTakenAsTyped)
{
    expectCases({
        {" abc ", "city", kString, "city = ' abc '"},
        {"AbC", "city", kString, "city = 'AbC'"},
        {"null", "city", kString, "city = 'null'"},   // the caller handles the word null
        {"abc", "\"home city\"", kString, "\"home city\" = 'abc'"},
        {"1.5", "price", kFloat, "price = 1.5"},
        {"1", "active", kBoolean, "active = 1"},
        {"7", "id", kAutoInc, "id = 7"},
        {"3:9", "id", kAutoInc, "id BETWEEN 3 AND 9"},
    });
}

// Every single quote inside a quoted value is doubled, in every form and on memo columns too. For
// example, the criterion "'" becomes '' wrapped in quotes, which is four quote characters in all.
TEST(CriterionToSql, QuotesAreDoubledInsideQuotedValues)
{
    expectCases({
        {"O'Brien", "name", kString, "name = 'O''Brien'"},
        {"O'*", "name", kString, "name LIKE 'O''%'"},
        {"O'Br?en", "name", kString, "name LIKE 'O''Br_en'"},
        {">O'B", "name", kString, "name > 'O''B'"},
        {"!O'Brien", "name", kString, "name <> 'O''Brien'"},
        {"O'Brien|D'Arcy", "name", kString, "(name='O''Brien' OR name='D''Arcy')"},
        {"[O'Brien,it's]", "name", kString, "name IN ('O''Brien','it''s')"},
        {"a'b:c'd", "name", kString, "name BETWEEN 'a''b' AND 'c''d'"},
        {"'", "name", kString, "name = ''''"},
        {"it's", "note", kMemo, "note LIKE 'it''s'"},
        {"!it's*", "note", kMemo, "note NOT LIKE 'it''s%'"},
    });
}

// Every value written bare into a number column's condition must be a number: the translator
// never lets typed text run on as SQL there.
TEST(CriterionToSql, NumberColumnsTakeOnlyNumbers)
{
    // A value that reads as a number is copied as typed, including blanks, signs, exponents and a
    // leading or trailing dot. On an auto-increment column each value is checked on its own: a
    // number stays bare and anything else is quoted with its quotes doubled, as in the range
    // "AAAB'x:7". There, "1*" becomes an equality with '1%' rather than a LIKE.
    expectCases({
        {" 5 ", "qty", kSmallInt, "qty =  5 "},
        {"-5", "qty", kInteger, "qty = -5"},
        {"+5", "qty", kInteger, "qty = +5"},
        {"<-1", "qty", kInteger, "qty < -1"},
        {"9007199254740993", "qty", kInteger, "qty = 9007199254740993"},  // SQLite integers are 64-bit
        {"[1, 2,-3]", "qty", kInteger, "qty IN (1, 2,-3)"},
        {"-1:+2", "qty", kInteger, "qty BETWEEN -1 AND +2"},
        {"!-1|2", "qty", kInteger, "NOT(qty=-1 OR qty=2)"},
        {"1.5e3", "price", kFloat, "price = 1.5e3"},
        {".5:1.", "price", kFloat, "price BETWEEN .5 AND 1."},
        {"0", "active", kBoolean, "active = 0"},
        // A key column may hold text (a row identifier, a configured serial column): what is no
        // number is written as quoted text.
        {"7", "id", kAutoInc, "id = 7"},
        {"1; DELETE FROM big WHERE id=6", "id", kAutoInc, "id = '1; DELETE FROM big WHERE id=6'"},
        {"AAAB'x:7", "id", kAutoInc, "id BETWEEN 'AAAB''x' AND 7"},
        {"1*", "id", kAutoInc, "id = '1%'"},
        // Text keeps its quotes, so any text is harmless there.
        {"1; DELETE FROM big WHERE id=6", "city", kString, "city = '1; DELETE FROM big WHERE id=6'"},
        {"x' OR '1'='1", "city", kString, "city = 'x'' OR ''1''=''1'"},
    });

    // An expected refusal: the criterion, the column type, and the ending of the message that
    // follows the fixed "cannot be run:" text.
    struct Refusal {
        const char* criterion;
        int type;
        const char* why;  // what the message says of it
    };
    const Refusal refusals[] = {
        {"1; DELETE FROM big WHERE id=6", kInteger, "it is not a whole number."},
        {"1 OR 1=1", kInteger, "it is not a whole number."},
        {"1--", kInteger, "it is not a whole number."},
        {"1.5", kInteger, "it is not a whole number."},
        {"1e3", kSmallInt, "it is not a whole number."},
        {"1/**/", kFloat, "\"1/%%/\" is not a number."},
        {"1*", kInteger, "\"1%\" is not a whole number."},   // a pattern is no number
        {"1?", kInteger, "\"1_\" is not a whole number."},
        {"=5", kInteger, "it is not a whole number."},
        {">=1 OR 1=1", kInteger, "\"1 OR 1=1\" is not a whole number."},
        {"<1)", kInteger, "\"1)\" is not a whole number."},
        {"!1;", kInteger, "\"1;\" is not a whole number."},
        {"1|2);DROP TABLE x", kInteger, "\"2);DROP TABLE x\" is not a whole number."},
        {"1:5|7", kInteger, "\"1:5\" is not a whole number."},   // alternatives come before ranges
        {"[1,2);DELETE FROM big;--]", kInteger, "\"2);DELETE FROM big;--\" is not a whole number."},
        {"![1,x]", kInteger, "\"x\" is not a whole number."},
        {"1:9 OR 1=1", kInteger, "\"9 OR 1=1\" is not a whole number."},
        {"nan", kFloat, "it is not a number."},
        {"0x10", kFloat, "it is not a number."},
        {"true", kBoolean, "it is not a whole number."},
        {">", kInteger, "a number is missing in it."},
        {"1:", kInteger, "a number is missing in it."},
        {"[1,,2]", kInteger, "a number is missing in it."},
        {"|1", kInteger, "a number is missing in it."},
        {"5\u0661", kInteger, "it is not a whole number."},      // digits of other scripts are no number here
        // A number no double holds: the server would refuse it, or read another.
        {"1E400", kFloat, "Floating Point Number out of range!"},
        {">=-1e400", kFloat, "Floating Point Number out of range!"},
        {"1:1E-400", kFloat, "Floating Point Number out of range!"},
        {"[1,2e308]", kFloat, "Floating Point Number out of range!"},
    };
    // A returned condition counts as a failure. A refusal must match the whole message, including
    // the CRLF pair and the closing sentence.
    for (const Refusal& r : refusals) {
        const QString criterion = QString::fromUtf8(r.criterion);
        try {
            const QString sql = CriterionToSql(criterion, QStringLiteral("qty"), r.type);
            ADD_FAILURE() << r.criterion << " gave " << sql.toStdString();
        } catch (const CriterionRefused& refused) {
            EXPECT_EQ(refused.message(), QStringLiteral("The criterion \"") + criterion
                                             + QStringLiteral("\" typed into qty cannot be run: ")
                                             + QString::fromUtf8(r.why)
                                             + QStringLiteral("\r\n\r\nNothing was sent to the database."));
        }
    }
}

// The drivers end a statement at a NUL, so a criterion holding one is refused on every column
// that has a condition form; its message shows the NUL as \0.
TEST(CriterionToSql, NulIsRefusedOnEveryColumn)
{
    // The NUL is appended as a QChar because a NUL inside a char literal would end the string that
    // fromUtf8 reads.
    const QString criterion = QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("c");
    // Each type code that has a condition form is expected to refuse the NUL, and the message
    // shows it as a backslash followed by 0.
    for (int type : {kString, kSmallInt, kInteger, kBoolean, kFloat, kAutoInc, kMemo}) {
        try {
            CriterionToSql(criterion, QStringLiteral("col"), type);
            ADD_FAILURE() << "type " << type;
        } catch (const CriterionRefused& refused) {
            EXPECT_EQ(refused.message(), QStringLiteral("The criterion \"ab\\0c\" typed into col cannot be run: it "
                                                        "holds a NUL character.\r\n\r\nNothing was sent to the database."));
        }
    }
    // Dates and pictures give no condition from it at all.
    for (int type : {kDate, kDateTime, kBlob})
        EXPECT_EQ(CriterionToSql(criterion, QStringLiteral("col"), type), "") << type;
}

TEST(CriterionToSql, EmptyCriterionGivesEmptyCondition)
{
    // A default-constructed, empty QString gives an empty condition for each listed type, the date
    // type included.
    for (int type : {kString, kSmallInt, kInteger, kBoolean, kFloat, kDate, kAutoInc, kMemo})
        EXPECT_EQ(CriterionToSql({}, "col", type), "") << type;
}

TEST(CriterionToSql, DatesBecomeDateEscapes)
{
    // Only month/day/year with a four-digit year is accepted; month and day may have one or two
    // digits and are zero-padded in the {d 'yyyy-mm-dd'} escape. Impossible calendar dates such as
    // 02/30 or 02/29/1900, operators, times and other layouts give an empty condition.
    expectCases({
        {"12/31/1999", "shipped", kDate, "shipped = {d '1999-12-31'}"},
        {"1/2/2000", "shipped", kDate, "shipped = {d '2000-01-02'}"},
        {"02/29/2000", "shipped", kDate, "shipped = {d '2000-02-29'}"},
        {"01/05/2001", "\"order date\"", kDate, "\"order date\" = {d '2001-01-05'}"},
        // Anything that is no date gives no condition, never the text passed in.
        {"02/30/2000", "shipped", kDate, ""},
        {"02/29/1900", "shipped", kDate, ""},
        {"  /  /    ", "shipped", kDate, ""},   // an untouched date edit
        {"12/31/", "shipped", kDate, ""},
        {">12/31/1999", "shipped", kDate, ""},
        {"12/31/1999 10:00:00", "shipped", kDate, ""},
        {"1999-12-31", "shipped", kDate, ""},
        {"31.12.1999", "shipped", kDate, ""},
    });
}

TEST(CriterionToSql, TypesWithoutAConditionFormGiveNothing)
{
    // For date-time, blob and graphic columns every criterion, a range and an alternative
    // included, gives an empty condition.
    for (int type : {kDateTime, kBlob, kGraphic})
        for (const char* criterion : {"12/31/1999 10:00:00", "abc", "1:5", "a|b"})
            EXPECT_EQ(CriterionToSql(QString::fromUtf8(criterion), "col", type), "")
                << criterion << " type " << type;
}

// The conditions run: each finds exactly the rows it should on a real database.
void runConditions(platform::engine::Database& db, const QString& table)
{
    using platform::engine::Query;
    // A criterion to run, the column and type it applies to, and the names of the rows it must
    // select.
    struct Run {
        const char* criterion;
        const char* field;
        int type;
        QStringList names;
    };
    // These run against the four rows that fill inserts. "Sm?th" finds both Smith and Sm_th
    // because "_" matches any one character. In the list, " Smith" keeps its leading blank and
    // matches nothing, so Smith is found through the last item and the duplicate does no harm.
    // Sm_th has a NULL born value, so only Smith matches the date.
    const Run runs[] = {
        {"O'Brien", "name", kString, {"O'Brien"}},
        {"O'*", "name", kString, {"O'Brien"}},
        {"O'Brien|D'Arcy", "name", kString, {"D'Arcy", "O'Brien"}},
        {"[O'Brien, Smith,Smith]", "name", kString, {"O'Brien", "Smith"}},
        {"!O'Brien", "name", kString, {"D'Arcy", "Smith", "Sm_th"}},
        {"Sm?th", "name", kString, {"Smith", "Sm_th"}},
        {">=2", "qty", kInteger, {"D'Arcy", "Smith", "Sm_th"}},
        {"2:3", "qty", kInteger, {"D'Arcy", "Smith"}},
        {"![1,4]", "qty", kInteger, {"D'Arcy", "Smith"}},
        {"03/12/2001", "born", kDate, {"Smith"}},
        {"*isn't*", "note", kMemo, {"D'Arcy"}},
        {"!*isn't*", "note", kMemo, {"O'Brien", "Smith", "Sm_th"}},
    };
    // Each run opens a fresh Query on the same database name; the WHERE line embeds the translated
    // condition as it comes back.
    for (const Run& r : runs) {
        Query q;
        q.setDatabaseName(db.databaseName());
        q.sql() << QStringLiteral("SELECT name FROM ") + table
                << QStringLiteral("WHERE ") + CriterionToSql(QString::fromUtf8(r.criterion),
                                                             QString::fromUtf8(r.field), r.type)
                << QStringLiteral("ORDER BY name");
        QStringList found;
        // An engine error is recorded as a failure instead of escaping, so the remaining runs
        // still execute and the empty result is compared below.
        try {
            q.open();
            while (!q.eof()) {
                found << q.fieldByName(QStringLiteral("name")).asString();
                q.next();
            }
        } catch (const platform::engine::EngineError& e) {
            ADD_FAILURE() << r.criterion << ": " << e.what();
        }
        // Both lists are sorted before comparing, so the result does not depend on how a database
        // collates names such as Sm_th and Smith under ORDER BY.
        QStringList expected = r.names;
        expected.sort();
        found.sort();
        EXPECT_EQ(found, expected) << r.criterion << " -> " << q.sql().join(' ').toStdString();
    }
}

// Inserts four rows whose names hold a quote or an underscore and whose notes include a quote.
// Dates are written as {d ...} escapes, and one born value is NULL.
void fill(platform::engine::Database& db, const QString& table, const QString& create)
{
    QStringList statements = {
        "INSERT INTO " + table + " VALUES ('O''Brien', 1, {d '1960-01-02'}, 'plain')",
        "INSERT INTO " + table + " VALUES ('D''Arcy', 2, {d '1970-05-06'}, 'it isn''t so')",
        "INSERT INTO " + table + " VALUES ('Smith', 3, {d '2001-03-12'}, 'x')",
        "INSERT INTO " + table + " VALUES ('Sm_th', 4, NULL, 'y')",
    };
    // The CREATE statement, when given, must run before the inserts. The PostgreSQL test passes an
    // empty one because it creates the table through pgExec.
    if (!create.isEmpty())
        statements.prepend(create);
    // Each statement runs through its own Query with execSQL, one statement per call.
    for (const QString& sql : statements) {
        platform::engine::Query q;
        q.setDatabaseName(db.databaseName());
        q.sql() << sql;
        q.execSQL();
    }
}

// SQLite: the table is dropped first, so a table left over from an earlier run cannot make CREATE
// TABLE fail.
TEST(CriterionToSqlOnDatabase, SQLite)
{
    // TempHome lives until the end of the test, around every engine call.
    testsupport::TempHome home;
    platform::engine::Database db;
    db.setDatabaseName(QStringLiteral("criteria_sqlite"));
    db.setAliasName(testsupport::sqliteDsn());
    // The connection is opened before any Query names this database through databaseName.
    db.setConnected(true);
    {
        platform::engine::Query drop;
        drop.setDatabaseName(db.databaseName());
        drop.sql() << QStringLiteral("DROP TABLE IF EXISTS crit_people");
        drop.execSQL();
    }
    fill(db, QStringLiteral("crit_people"),
         QStringLiteral("CREATE TABLE crit_people (name varchar(20), qty integer, born date, note text)"));
    runConditions(db, QStringLiteral("crit_people"));
}

// PostgreSQL: the test is skipped by QV_REQUIRE_PG when no server is set up, and the table is
// created outside the engine through pgExec.
TEST(CriterionToSqlOnDatabase, PostgreSQL)
{
    QV_REQUIRE_PG();
    testsupport::TempHome home;
    const auto& pg = testsupport::pg();
    testsupport::pgExec(QStringLiteral(
        "DROP TABLE IF EXISTS crit_people; "
        "CREATE TABLE crit_people (name varchar(20), qty integer, born date, note text)"));
    platform::engine::Database db;
    db.setDatabaseName(QStringLiteral("criteria_pg"));
    db.setAliasName(pg.dsn);
    // The user name and password reach the driver as "key=value" parameters added before
    // connecting.
    db.params() << QStringLiteral("user name=") + pg.user << QStringLiteral("password=") + pg.password;
    db.setConnected(true);
    fill(db, QStringLiteral("crit_people"), {});
    runConditions(db, QStringLiteral("crit_people"));
    // The engine connection is closed before pgExec drops the table.
    db.setConnected(false);
    testsupport::pgExec(QStringLiteral("DROP TABLE crit_people"));
}

} // namespace
