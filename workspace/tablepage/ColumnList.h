#pragma once
// The columns of one table: name, type code, size, serial and unique flags; and the key-column
// tests of the Table page.
#include "app/CatalogueSpellings.h"
#include "app/MainState.h"
#include "platform/engine/FieldTypes.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

class QLineEdit;
class QWidget;
namespace platform::engine { class Query; class Table; }
namespace platform::ado { class AdoQuery; }

class TFieldObject {
public:
    QString ColumnName;          // lower case
    int ColumnType = 0;          // field type code
    int ColumnSize = 0;          // the field's data size less one
    // How a condition compares a value of the column.
    platform::engine::ValueMatch Match = platform::engine::ValueMatch::Equality;
    bool IsSerial = false;
    bool IsUnique = false;
    // Part of the key the database declares that picks out a row by a stored clause, where the
    // table has no serial or unique column: the clause of a row compares these columns alone.
    bool IsKeyPart = false;
    // The database computes the column's value (a generated column, an identity column GENERATED
    // ALWAYS) and refuses one written into it: no statement of the program writes it.
    bool IsGenerated = false;
    int ControlTop = 0;          // set by the page builder
    QWidget* DataControl = nullptr;   // not owned
    QLineEdit* LabelEdit = nullptr;   // not owned
};

// Lower-cased column name to its column, in column order (MainState::ColumnList has this type).
using ColumnList = std::vector<std::pair<QString, std::shared_ptr<TFieldObject>>>;

// The datasets the column list reads through (the main window's Table, Table2, Query, ADOQuery).
struct ColumnSources {
    platform::engine::Table* Table = nullptr;
    platform::engine::Table* Table2 = nullptr;
    platform::engine::Query* Query = nullptr;
    platform::ado::AdoQuery* ADOQuery = nullptr;
};

class ColumnListLoader {
public:
    ColumnListLoader(MainState& state, const ColumnSources& sources);

    // Refills List with one column per field of TableName; leaves Table closed.
    void LoadFieldObjects(const QString& TableName, ColumnList& List);
    // Table is open on the table. Empty when it has no serial column.
    QString FindSerialField(platform::engine::Table& Table, const QString& DBType);
    bool IsUniqueField(platform::engine::Table& Table, const QString& FieldName) const;

private:
    MainState& state_;
    ColumnSources sources_;
};

// The lower-cased names of the columns of Table whose values the database computes and takes none
// for: generated columns, stored or virtual, and identity columns GENERATED ALWAYS, as the
// catalogue of Query's database tells them (PostgreSQL's pg_attribute, SQLite's table_xinfo,
// MySQL's and MariaDB's information_schema). None for another product, or where the catalogue
// cannot be read.
QSet<QString> GeneratedColumns(platform::engine::Query& Query, const QString& Table);

QString ConfiguredSerialColumn(const MainState& state);
QString ConfiguredUniqueColumn(const MainState& state);
bool HasKeyColumn(const MainState& state);
bool HasUniqueColumn(const MainState& state);
// The page's unique column: the configured one, else the column the database declares unique
// (lower case); empty when there is none.
QString PageUniqueColumn(const MainState& state);
// The lower-case names of the columns flagged IsKeyPart, in column order.
QStringList KeyPartColumns(const ColumnList& List);
// A column name as a statement writes it: in the spelling the catalogue gave it (the program keeps
// names in lower case), quoted where it needs it (a blank, another sign, a reserved word, a capital).
QString QuoteIfBlank(const QString& S);
// A table name as a statement writes it: the same for each part of "owner.table".
QString QuoteTableName(const QString& table);
// The spellings they write come from app/CatalogueSpellings.h.
