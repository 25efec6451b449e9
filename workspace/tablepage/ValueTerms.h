#pragma once
// How one stored value of a record is written into a condition that selects that value alone:
// the one term a record's clause, the stored-value conditions of an update and the batched reads
// all compare a value by.
#include "platform/engine/FieldTypes.h"

#include <QString>

namespace platform::engine { class Field; }

// The term that selects the value Field holds in the column Name (quoted as a statement writes
// it), whose field type is ColumnType, written exactly as stored (not as shown): "Name IS NULL";
// text quoted; a whole number bare; a float column's value quoted, so that the database reads it
// in the column's own type; booleans '0' or '1'; a date as {d '...'} when it is stored as a plain
// date, else as the text stored; SQLite's REAL by its own text of it (ExactReals.h), and a value of
// another kind than its column's as the text it is. A column compared by its text (the field's
// match, FieldTypes.h) gives "CAST(Name AS text)='...'". Exact, when given, is SQLite's text of
// the same column fetched beside Field. A date and time by the database's own text of it, to the
// fraction of a second (empty where none compares for certain: another product, a REAL SQLite
// keeps in the column). Blobs and pictures select nothing (empty).
QString StoredValueTerm(const QString& Name, int ColumnType, const platform::engine::Field& Field,
                        const platform::engine::Field* Exact = nullptr);

// The term that selects a value typed on the page, written as Literal (the literal the page writes
// it with: "null", a quoted text, a number, ...) into the column Name of field type ColumnType,
// compared by Match: "IS NULL" for null, an empty text also as NULL (some databases store '' so),
// a number of a float column quoted; a column compared by its text with the text of the value read
// in the column's own type.
QString TypedValueTerm(const QString& Name, int ColumnType, platform::engine::ValueMatch Match, const QString& Literal);
