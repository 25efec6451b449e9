// The keys a table's catalogue declares, read through the driver's catalogue functions.
#include "platform/engine/Engine.h"
#include "platform/engine/EngineSupport.h"

#include "platform/odbc/Odbc.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace platform::engine {

using detail::qstr;
using detail::toEngineError;
using detail::wide;

namespace {

QString textAt(odbc::Statement& s, int column)
{
    std::u16string text;
    if (!s.getText(column, text))
        return {};
    return qstr(text);
}

long long numberAt(odbc::Statement& s, int column, long long otherwise)
{
    long long n = 0;
    return s.getInteger(column, n) ? n : otherwise;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

struct Index {
    QString name;
    std::map<long long, QString> columns;  // by ordinal position
};

// The names of the table's unique indexes that do not cover the whole table (a WHERE clause) or
// index an expression: a partial index lets a value stand in several rows. The ODBC catalogue
// does not tell them apart, so the database is asked in its own words; nullopt when it cannot be.
std::optional<QSet<QString>> partialIndexes(odbc::Connection& c, SqlProduct product, const QString& tableName)
{
    QString sql;
    QString argument = tableName;
    switch (product) {
    case SqlProduct::PostgreSQL:
        sql = QStringLiteral("SELECT c.relname FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c"
                             " ON c.oid = i.indexrelid WHERE i.indrelid = to_regclass(CAST(? AS text))"
                             " AND (i.indpred IS NOT NULL OR i.indexprs IS NOT NULL)");
        argument = QuotedTableName(tableName);
        break;
    case SqlProduct::SQLite:
        sql = QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE \"partial\"");
        break;
    case SqlProduct::MySQL:
        return QSet<QString>{};  // it has no partial indexes
    default:
        return std::nullopt;
    }
    try {
        odbc::Statement s(c);
        s.prepare(wide(sql));
        s.bindText(1, wide(argument));
        s.execute();
        QSet<QString> names;
        while (s.fetch())
            names.insert(textAt(s, 1));
        return names;
    } catch (const odbc::Error&) {
        return std::nullopt;
    }
}

} // namespace

DeclaredKeys Table::declaredKeys()
{
    const QString trimmed = tableName_.trimmed();
    if (trimmed.isEmpty())
        raise(QStringLiteral("Missing TableName property"));
    // Named as open() names it: "owner.table" is the table in that schema.
    const qsizetype dot = trimmed.indexOf(QLatin1Char('.'));
    const std::optional<std::u16string> schema =
        dot < 0 ? std::nullopt : std::optional<std::u16string>(wide(trimmed.left(dot)));
    const QString table = dot < 0 ? trimmed : trimmed.mid(dot + 1);
    const std::u16string tableWide = wide(table);
    const std::u16string* schemaArg = schema ? &*schema : nullptr;

    Database& db = database();
    odbc::Connection& c = db.connection();
    DeclaredKeys keys;
    std::map<QString, QString> typeNames;  // by lower-case column name
    std::vector<Index> indexes;
    try {
        odbc::Statement s(c);

        s.primaryKeys(schemaArg, tableWide);
        std::map<long long, QString> primary;
        while (s.fetch())
            primary[numberAt(s, 5, static_cast<long long>(primary.size()) + 1)] = textAt(s, 4);
        s.closeCursor();
        for (const auto& [seq, name] : primary)
            keys.primaryKey << name;

        s.statistics(schemaArg, tableWide, true);
        while (s.fetch()) {
            if (numberAt(s, 7, SQL_TABLE_STAT) == SQL_TABLE_STAT || numberAt(s, 4, 1) != 0)
                continue;
            const QString name = textAt(s, 6);
            auto it = std::find_if(indexes.begin(), indexes.end(), [&](const Index& x) { return x.name == name; });
            if (it == indexes.end())
                it = indexes.insert(indexes.end(), Index{name, {}});
            it->columns[numberAt(s, 8, static_cast<long long>(it->columns.size()) + 1)] = textAt(s, 9);
        }
        s.closeCursor();

        // The table name is a pattern here: a "_" in it matches any character, so rows of
        // other tables are passed over.
        s.columns(schemaArg, tableWide);
        while (s.fetch()) {
            if (!sameName(textAt(s, 3), table) || (schema && !sameName(textAt(s, 2), qstr(*schema))))
                continue;
            const QString column = textAt(s, 4);
            typeNames[column.toLower()] = textAt(s, 6);
            if (numberAt(s, 11, SQL_NULLABLE_UNKNOWN) == SQL_NO_NULLS)
                keys.notNull << column;
        }
        s.closeCursor();
    } catch (const odbc::Error& e) {
        throw toEngineError(e);
    }

    const SqlProduct product = db.dialect().product;
    const std::optional<QSet<QString>> partial = indexes.empty() ? QSet<QString>{} : partialIndexes(c, product, trimmed);
    const auto sameColumns = [](QStringList a, QStringList b) {
        for (QString& n : a)
            n = n.toLower();
        for (QString& n : b)
            n = n.toLower();
        a.sort();
        b.sort();
        return a == b;
    };
    for (const Index& index : indexes) {
        QStringList columns;
        for (const auto& [position, name] : index.columns)
            columns << name;
        // An index over an expression names no column of the table.
        const bool plain = std::all_of(columns.begin(), columns.end(),
                                       [&](const QString& n) { return typeNames.count(n.toLower()) != 0; });
        if (!partial || partial->contains(index.name) || !plain || columns.isEmpty()
            || sameColumns(columns, keys.primaryKey))
            continue;
        keys.uniqueKeys.push_back(columns);
    }

    // SQLite makes an index of its own ("sqlite_autoindex_<table>_<n>") for every primary key but
    // an INTEGER one of a table with row ids, which is the row id itself; its driver lists a
    // made-up "sqlite_autoindex_0" for that one.
    if (product == SqlProduct::SQLite && keys.primaryKey.size() == 1) {
        const QString column = keys.primaryKey.first();
        const auto type = typeNames.find(column.toLower());
        const bool integer = type != typeNames.end() && sameName(type->second, QStringLiteral("INTEGER"));
        const bool ownIndex = std::any_of(indexes.begin(), indexes.end(), [&](const Index& index) {
            return index.columns.size() == 1 && sameName(index.columns.begin()->second, column)
                   && index.name.startsWith(QLatin1String("sqlite_autoindex_"), Qt::CaseInsensitive)
                   && !sameName(index.name, QStringLiteral("sqlite_autoindex_0"));
        });
        if (integer && !ownIndex)
            keys.generatedKey = column;
    }
    return keys;
}

} // namespace platform::engine
