#pragma once
// Field type codes of the data-access layer, and the one mapping from ODBC SQL types (and the
// type names a driver reports beside them) to them.
#include "platform/engine/SqlDialect.h"

#include <string_view>

namespace platform::engine {

enum FieldType : int {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftBoolean = 5,
    ftFloat = 6,
    ftDate = 9,
    ftDateTime = 11,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftGraphic = 17,
};

// How a column's values are fetched from the driver.
enum class ValueKind : unsigned char {
    Text,      // SQL_C_WCHAR (also DECIMAL and NUMERIC, whose digits a double would not hold)
    Integer,   // SQL_C_SBIGINT
    Float,     // SQL_C_DOUBLE
    Boolean,   // SQL_C_BIT
    Date,      // text in the ODBC form "yyyy-mm-dd", read as SQL_C_WCHAR
    DateTime,  // text "yyyy-mm-dd hh:mm:ss[.f]", read as SQL_C_WCHAR
    Bytes,     // SQL_C_BINARY
};

// How a condition that selects one value of the column compares it.
enum class ValueMatch : unsigned char {
    // column = the value's literal.
    Equality,
    // The column's text with the value's text: the type has no equality (json, xml, point), or
    // one that holds for values that are not the same (a box's area, a time with its zone). A
    // value typed, not read, is first read in the column's own type, whose text it then is.
    Text,
    // A value read by its text, as Text: numeric 1.5 and 1.50 are equal but not the same; a value
    // typed by equality, which reads it in the column's type with its precision and scale.
    StoredText,
};

struct FieldTypeInfo {
    FieldType type;
    int dataSize;     // the DataSize a field of this type reports
    ValueKind value;
    ValueMatch match = ValueMatch::Equality;
    bool lowerCase = false;  // the driver gives in capitals what the database writes in small letters
};

// product: the connected database's; sqlType: SQL type as SQLColumns / SQLDescribeCol report it
// (the wide types are taken as their narrow twins); columnSize: the reported column size;
// autoUnique: the driver says the column is auto-incrementing; typeName: the database's name of
// the type as the driver reports it (SQL_DESC_TYPE_NAME), which tells apart types a driver
// reports under one SQL type (PostgreSQL's money is SQL_FLOAT; json, point and arrays VARCHAR).
// unsignedType: the driver says the number type is unsigned (MariaDB's BIGINT UNSIGNED holds
// values past a signed 64-bit integer, which its driver gives as -1 and the like without a word:
// it is read as text).
FieldTypeInfo mapSqlType(SqlProduct product, int sqlType, long long columnSize, bool autoUnique,
                         std::u16string_view typeName = {}, bool unsignedType = false);

} // namespace platform::engine
