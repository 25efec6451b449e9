#include "workspace/tablepage/ColumnList.h"

#include "app/DatabaseRegistry.h"
#include "app/Options.h"

#include "platform/ado/Ado.h"
#include "platform/engine/Engine.h"

#include <algorithm>
#include <map>


namespace {

QString DBTypeOf(const MainState& state)
{
    return state.CurrentDatabase ? state.CurrentDatabase->DBType : QString();
}

// Closes the dataset when the scope ends, so a failed load leaves no table open behind it.
struct CloseOnExit {
    platform::engine::DataSet* dataSet;
    ~CloseOnExit()
    {
        if (dataSet)
            dataSet->close();
    }
};

// A name inside a quoted catalogue literal.
QString asLiteral(QString name)
{
    return name.replace(QLatin1Char('\''), QLatin1String("''"));
}

// Which of the keys a table declares picks out its records: the key the database fills in is the
// key column; else a single column that is never NULL and whose value the page keys by as typed
// (text or a whole number) is the unique column, the primary key before a unique index; else the
// columns of the primary key (or of the shortest unique index) make the clause of a row.
struct KeyChoice {
    QString serial;
    QString unique;
    QStringList parts;
};

KeyChoice chooseDeclaredKeys(const platform::engine::DeclaredKeys& keys, const std::map<QString, int>& types)
{
    using namespace platform::engine;
    KeyChoice choice;
    const auto known = [&](const QString& column) { return types.count(column.toLower()) != 0; };
    if (!keys.generatedKey.isEmpty() && known(keys.generatedKey)) {
        choice.serial = keys.generatedKey;
        return choice;
    }
    std::vector<QStringList> candidates;
    if (!keys.primaryKey.isEmpty())
        candidates.push_back(keys.primaryKey);
    candidates.insert(candidates.end(), keys.uniqueKeys.begin(), keys.uniqueKeys.end());
    for (const QStringList& key : candidates) {
        if (key.size() != 1 || !known(key.first()))
            continue;
        const int type = types.at(key.first().toLower());
        const bool notNull = keys.notNull.contains(key.first(), Qt::CaseInsensitive);
        if (notNull && (type == ftString || type == ftSmallint || type == ftInteger)) {
            choice.unique = key.first();
            return choice;
        }
    }
    // Rows whose key holds a NULL are told apart by their whole clause (a NULL is in no key).
    const QStringList* parts = keys.primaryKey.isEmpty() ? nullptr : &keys.primaryKey;
    for (const QStringList& key : keys.uniqueKeys)
        if (!parts || (parts != &keys.primaryKey && key.size() < parts->size()))
            parts = &key;
    if (parts && std::all_of(parts->begin(), parts->end(), known))
        choice.parts = *parts;
    return choice;
}

} // namespace

ColumnListLoader::ColumnListLoader(MainState& state, const ColumnSources& sources)
    : state_(state), sources_(sources)
{
}

void ColumnListLoader::LoadFieldObjects(const QString& TableName, ColumnList& List)
{
    // The old objects go first: a failure below leaves the list empty, never half old.
    List.clear();

    // The table is opened, and later written into statements, as the catalogue spells it.
    RememberTableSpellings(state_.TableNames);
    RememberColumnSpellings({});
    platform::engine::Table& table = *sources_.Table;
    table.close();
    table.setTableName(TableSpelling(TableName));
    CloseOnExit closeTable{&table};
    table.open();

    const QString dbType = DBTypeOf(state_);
    QString serialName = FindSerialField(table, dbType);

    // Where neither the configuration nor the rules above name a key, the keys the database
    // declares do. A catalogue that cannot be read leaves the records told apart by their clauses.
    KeyChoice declared;
    if (serialName.isEmpty() && ListValue(state_.UniqueFields, table.tableName().toUpper()).trimmed().isEmpty()) {
        std::map<QString, int> types;
        for (int i = 0; i < table.fieldCount(); ++i)
            types[table.fields(i).fieldName().toLower()] = table.fields(i).dataType();
        try {
            declared = chooseDeclaredKeys(table.declaredKeys(), types);
        } catch (const platform::engine::EngineError&) {
        }
        serialName = declared.serial;
    }
    const QSet<QString> generated = GeneratedColumns(*sources_.Query, TableName);
    const QString serialLower = serialName.toLower();

    ColumnList loaded;
    loaded.reserve(std::size_t(table.fieldCount()));
    QStringList spellings;
    for (int i = 0; i < table.fieldCount(); ++i) {
        const platform::engine::Field& field = table.fields(i);
        spellings << field.fieldName();
        auto object = std::make_shared<TFieldObject>();
        object->ColumnName = field.fieldName().toLower();
        object->ColumnType = field.dataType();
        object->ColumnSize = field.dataSize() - 1;
        object->Match = field.match();
        object->IsSerial = object->ColumnName == serialLower;
        object->IsUnique = !object->IsSerial
                           && (IsUniqueField(table, field.fieldName())
                               || (!declared.unique.isEmpty() && object->ColumnName == declared.unique.toLower()));
        object->IsKeyPart = declared.parts.contains(field.fieldName(), Qt::CaseInsensitive);
        object->IsGenerated = generated.contains(object->ColumnName);
        loaded.emplace_back(object->ColumnName, std::move(object));
    }
    table.close();
    RememberColumnSpellings(spellings);

    if (state_.AddRowId && serialName.isEmpty()
        && (dbType == QLatin1String("ORACLE") || dbType == QLatin1String("INFORMIX"))) {
        auto rowId = std::make_shared<TFieldObject>();
        rowId->ColumnName = QStringLiteral("rowid");
        rowId->IsSerial = true;
        if (dbType == QLatin1String("ORACLE")) {
            rowId->ColumnType = platform::engine::ftString;
            rowId->ColumnSize = 50;
        } else {
            rowId->ColumnType = platform::engine::ftInteger;
            rowId->ColumnSize = 8;
        }
        loaded.emplace(loaded.begin(), rowId->ColumnName, std::move(rowId));
    }
    List = std::move(loaded);
}

QString ColumnListLoader::FindSerialField(platform::engine::Table& Table, const QString& DBType)
{
    using platform::engine::Query;

    // A configured serial column ends the search: no catalogue is asked.
    QString serialName = ListValue(state_.SerialFields, Table.tableName().toUpper()).trimmed();
    if (!serialName.isEmpty())
        return serialName;

    auto runCatalogue = [&serialName](Query& query, const QStringList& lines) {
        query.close();
        query.sql().clear();
        for (const QString& line : lines)
            query.sql() << line;
        query.open();
        if (!query.eof() && query.fieldCount() > 0)
            serialName = query.fields(0).asString();
        query.close();
    };

    if (DBType == QLatin1String("ORACLE")) {
        const QString t = Table.tableName().toUpper();
        runCatalogue(*sources_.Query, {
            QStringLiteral("SELECT column_name FROM dba_trigger_cols"),
            QStringLiteral("WHERE  table_owner   = 'VOLTADBA'"),
            QStringLiteral("AND table_name = '") + asLiteral(t) + QStringLiteral("'"),
            QStringLiteral("AND trigger_owner = 'VOLTADBA'"),
            QStringLiteral("AND trigger_name LIKE 'TRG_%'"),
        });
    } else if (DBType == QLatin1String("SQL SERVER")) {
        const QString t = Table.tableName().toLower();
        const TDataBaseObj* db = state_.CurrentDatabase;
        sources_.ADOQuery->close();
        sources_.ADOQuery->setConnectionString(DatabaseConnectionText(db));
        runCatalogue(*sources_.ADOQuery, {
            QStringLiteral("SELECT syscolumns.name"),
            QStringLiteral("FROM sysobjects, syscolumns"),
            QStringLiteral("WHERE sysobjects.type = 'U'"),
            QStringLiteral("AND sysobjects.name = '") + asLiteral(t) + QStringLiteral("'"),
            QStringLiteral("AND sysobjects.id  = syscolumns.id"),
            QStringLiteral("AND syscolumns.colstat = 1"),
        });
    } else if (DBType == QLatin1String("INFORMIX")) {
        const QString t = Table.tableName().toLower();
        runCatalogue(*sources_.Query, {
            QStringLiteral("SELECT syscolumns.colname"),
            QStringLiteral("FROM systables, syscolumns"),
            QStringLiteral("WHERE syscolumns.tabid = systables.tabid"),
            QStringLiteral("AND systables.tabname = '") + asLiteral(t) + QStringLiteral("'"),
            QStringLiteral("AND syscolumns.coltype = 262"),
            QStringLiteral("AND systables.tabid > 99"),
        });
    } else if (DBType == QLatin1String("ACCESS") || DBType == QLatin1String("DBASE")) {
        platform::engine::Table& table2 = *sources_.Table2;
        table2.close();
        table2.setTableName(Table.tableName());
        table2.setDatabaseName(Table.databaseName());
        CloseOnExit closeTable2{&table2};
        table2.open();
        for (int i = 0; i < table2.fieldCount(); ++i) {
            if (table2.fields(i).dataType() == platform::engine::ftAutoInc) {
                serialName = table2.fields(i).fieldName();
                break;
            }
        }
    }
    if (!serialName.isEmpty())
        return serialName;

    // An auto-increment column the driver reports is the serial column wherever no catalogue
    // named one (SQLite, PostgreSQL and any other type). The page gives such a column the key
    // type anyway, so the query must key its records by it too, or a found record could never be
    // shown again.
    for (int i = 0; i < Table.fieldCount(); ++i) {
        if (Table.fields(i).dataType() == platform::engine::ftAutoInc)
            return Table.fields(i).fieldName();
    }

    // Only the first column is taken by its name.
    if (Table.fieldCount() > 0) {
        const QString first = Table.fields(0).fieldName().toLower();
        if (first.contains(QLatin1String("serial")))
            serialName = first;
    }
    return serialName;
}

bool ColumnListLoader::IsUniqueField(platform::engine::Table& Table, const QString& FieldName) const
{
    const QString v = ListValue(state_.UniqueFields, Table.tableName().toUpper()).trimmed();
    return !v.isEmpty() && FieldName.toUpper() == v;
}

QSet<QString> GeneratedColumns(platform::engine::Query& Query, const QString& Table)
{
    using namespace platform::engine;
    Database* database = Session::instance().findDatabase(Query.databaseName());
    if (!database)
        return {};
    QStringList lines;
    std::vector<std::pair<QString, QString>> params;
    switch (database->dialect().product) {
    case SqlProduct::PostgreSQL:
        // The table as a statement names it, so the server finds it as the statement would.
        lines << QStringLiteral("SELECT attname FROM pg_catalog.pg_attribute")
              << QStringLiteral("WHERE attrelid = to_regclass(:tablename) AND attnum > 0 AND NOT attisdropped")
              << QStringLiteral("AND (attgenerated <> '' OR attidentity = 'a')");
        params.emplace_back(QStringLiteral("tablename"), QuoteTableName(Table));
        break;
    case SqlProduct::SQLite:
        // table_info leaves generated columns out (so does the driver's column list); table_xinfo
        // marks them hidden 2 (virtual) or 3 (stored).
        lines << QStringLiteral("SELECT name FROM pragma_table_xinfo(:tablename) WHERE hidden IN (2, 3)");
        params.emplace_back(QStringLiteral("tablename"), TableSpelling(Table));
        break;
    case SqlProduct::MySQL: {
        // EXTRA reads "VIRTUAL GENERATED" or "STORED GENERATED" ("DEFAULT_GENERATED" is a default).
        const QString spelled = TableSpelling(Table);
        const qsizetype dot = IsKnownTable(Table) ? -1 : spelled.indexOf(QLatin1Char('.'));
        lines << QStringLiteral("SELECT column_name FROM information_schema.columns")
              << (dot < 0 ? QStringLiteral("WHERE table_schema = DATABASE()") : QStringLiteral("WHERE table_schema = :owner"))
              << QStringLiteral("AND table_name = :tablename")
              << QStringLiteral("AND (extra LIKE '%VIRTUAL%' OR extra LIKE '%STORED%' OR extra LIKE '%PERSISTENT%')");
        if (dot >= 0)
            params.emplace_back(QStringLiteral("owner"), spelled.left(dot));
        params.emplace_back(QStringLiteral("tablename"), dot < 0 ? spelled : spelled.mid(dot + 1));
        break;
    }
    default:
        return {};
    }
    QSet<QString> names;
    Query.close();
    Query.sql() = lines;
    try {
        for (const auto& [name, value] : params)
            Query.paramByName(name).setString(value);
        Query.open();
        for (; !Query.eof(); Query.next())
            names.insert(Query.fields(0).asString().toLower());
    } catch (const EngineError&) {
        // A server older than its catalogue's columns has no such columns either; a statement that
        // writes one anyway is refused with the database's own message.
        names.clear();
    }
    Query.close();
    Query.sql().clear();
    return names;
}

QString ConfiguredSerialColumn(const MainState& state)
{
    return ListValue(state.SerialFields, state.CurrentTable.toUpper()).toLower();
}

QString ConfiguredUniqueColumn(const MainState& state)
{
    return ListValue(state.UniqueFields, state.CurrentTable.toUpper()).trimmed();
}

bool HasKeyColumn(const MainState& state)
{
    for (const auto& entry : state.ColumnList)
        if (entry.second && entry.second->IsSerial)
            return true;
    return !ConfiguredSerialColumn(state).isEmpty();
}

bool HasUniqueColumn(const MainState& state)
{
    for (const auto& entry : state.ColumnList)
        if (entry.second && entry.second->IsUnique)
            return true;
    return false;
}

QString PageUniqueColumn(const MainState& state)
{
    const QString configured = ConfiguredUniqueColumn(state);
    if (!configured.isEmpty())
        return configured;
    for (const auto& [name, column] : state.ColumnList)
        if (column && column->IsUnique)
            return name;
    return {};
}

QStringList KeyPartColumns(const ColumnList& List)
{
    QStringList parts;
    for (const auto& [name, column] : List)
        if (column && column->IsKeyPart)
            parts << name;
    return parts;
}

QString QuoteIfBlank(const QString& S)
{
    return platform::engine::QuotedName(ColumnSpelling(S));
}

QString QuoteTableName(const QString& table)
{
    // A known table whose name holds a dot is one name, not "owner.table".
    if (IsKnownTable(table))
        return platform::engine::QuotedName(TableSpelling(table));
    return platform::engine::QuotedTableName(table);
}
