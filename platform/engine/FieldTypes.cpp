#include "platform/engine/FieldTypes.h"

#include "platform/odbc/Odbc.h"

#include <algorithm>
#include <climits>

namespace platform::engine {

namespace {

enum class Size { Fixed, ColumnPlusOne };

constexpr int kAnyType = INT_MIN;  // a row for every SQL type of its product not named before it

struct Row {
    SqlProduct product;    // Other: any product
    int sqlType;
    const char* typeName;  // nullptr: any name
    FieldType type;
    Size size;
    int fixed;
    ValueKind value;
    ValueMatch match;
    bool lowerCase;
};

constexpr SqlProduct kAny = SqlProduct::Other;
constexpr SqlProduct kPg = SqlProduct::PostgreSQL;
constexpr auto kEq = ValueMatch::Equality;
constexpr auto kText = ValueMatch::Text;
constexpr auto kStored = ValueMatch::StoredText;

// The first row that fits a column is its mapping. Wide types arrive narrowed. BIGINT is an
// integer: the page writes integers of 64 bits exactly, and a double would lose those past 2^53.
// DECIMAL and NUMERIC are floats fetched as the driver's text: a double would round away all but
// about 16 of their digits.
//
// psqlODBC (13.02) reports, by SQL type and SQL_DESC_TYPE_NAME: money as SQL_FLOAT "money", whose
// text the server writes with its currency sign and separators; xml as SQL_LONGVARCHAR "xml";
// uuid as SQL_GUID "uuid", in capitals; numeric as SQL_NUMERIC "numeric"; inet, cidr and macaddr
// as VARCHAR under their names, interval as VARCHAR "macaddr"; json, jsonb, point and the other
// geometric types, arrays, bit and varbit, tsvector and timetz as VARCHAR "unknown"; time as
// SQL_TYPE_TIME, bytea as SQL_LONGVARBINARY. On PostgreSQL a value is compared by its text but
// where the type's equality is sameness (numbers, booleans, dates, character strings, uuid).
constexpr Row kTypes[] = {
    {kPg,  SQL_FLOAT,          "money",   ftString,   Size::Fixed,         28, ValueKind::Text,     kStored, false},
    {kPg,  SQL_NUMERIC,        nullptr,   ftFloat,    Size::Fixed,          8, ValueKind::Text,     kStored, false},
    {kPg,  SQL_DECIMAL,        nullptr,   ftFloat,    Size::Fixed,          8, ValueKind::Text,     kStored, false},
    {kPg,  SQL_LONGVARCHAR,    "xml",     ftMemo,     Size::Fixed,          0, ValueKind::Text,     kText,   false},
    {kPg,  SQL_GUID,           nullptr,   ftString,   Size::ColumnPlusOne,  0, ValueKind::Text,     kEq,     true},
    {kPg,  SQL_VARCHAR,        "varchar", ftString,   Size::ColumnPlusOne,  0, ValueKind::Text,     kEq,     false},
    {kPg,  SQL_VARCHAR,        "text",    ftString,   Size::ColumnPlusOne,  0, ValueKind::Text,     kEq,     false},
    {kPg,  SQL_VARCHAR,        "name",    ftString,   Size::ColumnPlusOne,  0, ValueKind::Text,     kEq,     false},
    {kPg,  SQL_VARCHAR,        nullptr,   ftString,   Size::ColumnPlusOne,  0, ValueKind::Text,     kText,   false},
    {kAny, SQL_CHAR,           nullptr,   ftString,   Size::ColumnPlusOne,  0, ValueKind::Text,     kEq,     false},
    {kAny, SQL_VARCHAR,        nullptr,   ftString,   Size::ColumnPlusOne,  0, ValueKind::Text,     kEq,     false},
    {kAny, SQL_GUID,           nullptr,   ftString,   Size::ColumnPlusOne,  0, ValueKind::Text,     kEq,     false},
    {kAny, SQL_TINYINT,        nullptr,   ftSmallint, Size::Fixed,          2, ValueKind::Integer,  kEq,     false},
    {kAny, SQL_SMALLINT,       nullptr,   ftSmallint, Size::Fixed,          2, ValueKind::Integer,  kEq,     false},
    {kAny, SQL_INTEGER,        nullptr,   ftInteger,  Size::Fixed,          4, ValueKind::Integer,  kEq,     false},
    {kAny, SQL_BIGINT,         nullptr,   ftInteger,  Size::Fixed,          8, ValueKind::Integer,  kEq,     false},
    {kAny, SQL_REAL,           nullptr,   ftFloat,    Size::Fixed,          8, ValueKind::Float,    kEq,     false},
    {kAny, SQL_FLOAT,          nullptr,   ftFloat,    Size::Fixed,          8, ValueKind::Float,    kEq,     false},
    {kAny, SQL_DOUBLE,         nullptr,   ftFloat,    Size::Fixed,          8, ValueKind::Float,    kEq,     false},
    {kAny, SQL_DECIMAL,        nullptr,   ftFloat,    Size::Fixed,          8, ValueKind::Text,     kEq,     false},
    {kAny, SQL_NUMERIC,        nullptr,   ftFloat,    Size::Fixed,          8, ValueKind::Text,     kEq,     false},
    {kAny, SQL_BIT,            nullptr,   ftBoolean,  Size::Fixed,          2, ValueKind::Boolean,  kEq,     false},
    {kAny, SQL_DATE,           nullptr,   ftDate,     Size::Fixed,          4, ValueKind::Date,     kEq,     false},
    {kAny, SQL_TYPE_DATE,      nullptr,   ftDate,     Size::Fixed,          4, ValueKind::Date,     kEq,     false},
    {kAny, SQL_TIMESTAMP,      nullptr,   ftDateTime, Size::Fixed,          8, ValueKind::DateTime, kEq,     false},
    {kAny, SQL_TYPE_TIMESTAMP, nullptr,   ftDateTime, Size::Fixed,          8, ValueKind::DateTime, kEq,     false},
    {kAny, SQL_LONGVARCHAR,    nullptr,   ftMemo,     Size::Fixed,          0, ValueKind::Text,     kEq,     false},
    {kAny, SQL_BINARY,         nullptr,   ftBlob,     Size::Fixed,          0, ValueKind::Bytes,    kEq,     false},
    {kAny, SQL_VARBINARY,      nullptr,   ftBlob,     Size::Fixed,          0, ValueKind::Bytes,    kEq,     false},
    {kAny, SQL_LONGVARBINARY,  nullptr,   ftBlob,     Size::Fixed,          0, ValueKind::Bytes,    kEq,     false},
    // TIME, intervals and whatever else a driver invents are shown as their text.
    {kPg,  kAnyType,           nullptr,   ftString,   Size::ColumnPlusOne,  0, ValueKind::Text,     kText,   false},
    {kAny, kAnyType,           nullptr,   ftString,   Size::ColumnPlusOne,  0, ValueKind::Text,     kEq,     false},
};

bool sameName(const char* name, std::u16string_view reported)
{
    std::size_t i = 0;
    for (; name[i] && i < reported.size(); ++i) {
        char16_t c = reported[i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != char16_t(name[i]))
            return false;
    }
    return !name[i] && i == reported.size();
}

} // namespace

FieldTypeInfo mapSqlType(SqlProduct product, int sqlType, long long columnSize, bool autoUnique,
                         std::u16string_view typeName, bool unsignedType)
{
    const int type = odbc::narrowSqlType(sqlType);
    const Row* row = std::find_if(std::begin(kTypes), std::end(kTypes), [&](const Row& r) {
        if (r.product != kAny && r.product != product)
            return false;
        if (r.typeName && !sameName(r.typeName, typeName))
            return false;
        return r.sqlType == kAnyType || r.sqlType == type;
    });
    const int size = row->size == Size::Fixed
        ? row->fixed
        : int(std::clamp<long long>(columnSize, 0, INT_MAX - 1) + 1);
    // An auto-incrementing integer column (SQLite AUTOINCREMENT, PostgreSQL serial and
    // bigserial) is the auto-increment type whatever its width.
    const ValueKind value = type == SQL_BIGINT && unsignedType ? ValueKind::Text : row->value;
    if (autoUnique && row->value == ValueKind::Integer)
        return {ftAutoInc, 4, value, row->match, false};
    return {row->type, size, value, row->match, row->lowerCase};
}

} // namespace platform::engine
