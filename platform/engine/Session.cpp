// The engine's session: the connected databases, the aliases kept in the configuration folder,
// and the table names of a connection.
#include "platform/engine/Engine.h"
#include "platform/engine/EngineSupport.h"

#include "platform/ini/IniFile.h"

namespace platform::engine {

using detail::qstr;
using detail::toEngineError;
using detail::wide;

namespace {

const QString kAliasFile = QStringLiteral("aliases.ini");
const QString kAliasIndex = QStringLiteral("ALIASES");
const QString kAliasPrefix = QStringLiteral("ALIAS:");

} // namespace

// ---- Session ---------------------------------------------------------------------------------

struct Alias {
    QString name, driver;
    QStringList params;
};

struct Session::Impl {
    std::vector<Database*> databases;
    bool loaded = false;
    QString loadedFrom;
    std::vector<Alias> aliases;

    // Reads the stored aliases when first needed, and again when the configuration folder moved.
    void ensureLoaded()
    {
        // The IniFile is made afresh on each call, so its fileName() reflects where the
        // configuration folder is now and can be compared with the path the list was last read
        // from.
        IniFile ini(kAliasFile);
        if (loaded && loadedFrom == ini.fileName())
            return;
        // If reading throws, loaded and loadedFrom keep their old values, so the next call tries
        // again, while the list stays empty in the meantime.
        aliases.clear();
        try {
            const IniDocument doc = ini.read();
            // The index section maps each alias name to its driver; the alias's parameters are the
            // lines of the section named by the prefix plus that name.
            for (const auto& [name, driver] : doc.readSectionPairs(kAliasIndex))
                aliases.push_back({name, driver, doc.readSectionValues(kAliasPrefix + name)});
        } catch (const std::exception& e) {
            throw EngineError(QString::fromUtf8(e.what()));
        }
        loaded = true;
        loadedFrom = ini.fileName();
    }

    // Returns the first alias whose name matches without regard to case; the pointer lasts only
    // until the vector next grows or shrinks.
    Alias* find(const QString& name)
    {
        ensureLoaded();
        for (Alias& a : aliases)
            if (a.name.compare(name, Qt::CaseInsensitive) == 0)
                return &a;
        return nullptr;
    }
};

Session::Session() : d(std::make_unique<Impl>()) {}
Session::~Session() = default;

Session& Session::instance()
{
    // A function-local static is built on the first call, and C++ makes that initialisation happen
    // once even with concurrent callers.
    static Session session;
    return session;
}

void Session::registerDatabase(Database* db)
{
    d->databases.push_back(db);
}

void Session::unregisterDatabase(Database* db)
{
    // Erase-remove drops every copy of the pointer; a database never registered leaves the list as
    // it was.
    d->databases.erase(std::remove(d->databases.begin(), d->databases.end(), db), d->databases.end());
}

// Only connected databases count, and the first match in registration order wins.
Database* Session::findDatabase(const QString& databaseName) const
{
    for (Database* db : d->databases)
        if (db->connected() && db->databaseName().compare(databaseName, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

void Session::addAlias(const QString& name, const QString& driverName, const QStringList& params)
{
    if (name.trimmed().isEmpty())
        throw EngineError(QStringLiteral("An alias needs a name."));
    // find() loads the stored aliases first, so a new alias is added to them rather than to an
    // empty list; an existing one is changed in place and keeps its original spelling and
    // position. Edits stay in memory until saveConfigFile.
    if (Alias* a = d->find(name)) {
        a->driver = driverName;
        a->params = params;
        return;
    }
    d->aliases.push_back({name, driverName, params});
}

void Session::deleteAlias(const QString& name)
{
    d->ensureLoaded();
    auto& list = d->aliases;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Alias& a) { return a.name.compare(name, Qt::CaseInsensitive) == 0; }),
               list.end());
}

QString Session::configFileName()
{
    return kAliasFile;
}

void Session::saveConfigFile()
{
    // If the configuration folder moved, this rereads the list from the new file, replacing edits
    // made in memory, before anything is written.
    d->ensureLoaded();
    try {
        // One write of the file: the old aliases or the new ones, never a part of them.
        IniFile(kAliasFile).update([this](IniDocument& ini) {
            // Sections are gathered first and erased afterwards, matched without regard to case;
            // every other section of the file is kept.
            QStringList doomed;
            for (const QString& section : ini.readSections())
                if (section.compare(kAliasIndex, Qt::CaseInsensitive) == 0
                    || section.startsWith(kAliasPrefix, Qt::CaseInsensitive))
                    doomed << section;
            ini.eraseSections(doomed);
            for (const Alias& a : d->aliases) {
                ini.writeString(kAliasIndex, a.name, a.driver);
                for (const QString& line : a.params) {
                    const qsizetype eq = line.indexOf(QLatin1Char('='));
                    // A line without '=' or with nothing before it is skipped, so an alias with no
                    // usable parameters gets only its index entry.
                    if (eq > 0)
                        ini.writeString(kAliasPrefix + a.name, line.left(eq), line.mid(eq + 1));
                }
            }
        });
    } catch (const EngineError&) {
        // An EngineError passes through unchanged; any other standard exception is wrapped below
        // with its text.
        throw;
    } catch (const std::exception& e) {
        throw EngineError(QString::fromUtf8(e.what()));
    }
}

bool Session::isAlias(const QString& name) const
{
    if (d->find(name))
        return true;
    try {
        // A name that is not a stored alias may still be an ODBC data source known to the driver
        // manager.
        return odbc::Environment::instance().hasDataSource(wide(name));
    } catch (const odbc::Error& e) {
        throw toEngineError(e);
    }
}

QStringList Session::aliasParams(const QString& name) const
{
    const Alias* a = d->find(name);
    return a ? a->params : QStringList();
}

QString Session::aliasDriver(const QString& name) const
{
    const Alias* a = d->find(name);
    return a ? a->driver : QString();
}

void Session::getTableNames(const QString& databaseName, const QString& pattern, bool extensions,
                            bool systemTables, QStringList& list)
{
    // The list is emptied first, so a throw leaves it empty or holding only the names read so far.
    list.clear();
    Database* db = findDatabase(databaseName);
    if (!db)
        throw EngineError(QStringLiteral("The database '%1' is not connected.").arg(databaseName));
    // "*.*" is a file pattern: the part before the extension names the tables.
    QString tablePattern = pattern.trimmed();
    if (tablePattern.endsWith(QLatin1String(".*")))
        tablePattern.chop(2);
    if (tablePattern.isEmpty())
        tablePattern = QStringLiteral("*");
    // For example "cust*.*" becomes "cust*" and then "cust%", and an empty pattern becomes "%". A
    // '%' or '_' already in the pattern stays a wildcard.
    tablePattern.replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('_'));
    try {
        odbc::Connection& c = db->connection();
        const bool sqlite = qstr(c.infoText(SQL_DBMS_NAME)).compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
        // A driver with catalogs may list the tables of every database the login can see (MariaDB
        // does): only the connected database's can be opened by the names listed.
        std::u16string current;
        // A driver that cannot report the current database leaves current empty, and then no
        // catalog filter applies.
        try {
            current = c.infoText(SQL_DATABASE_NAME);
        } catch (const odbc::Error&) {
        }
        odbc::Statement stmt(c);
        const std::u16string p = wide(tablePattern);
        stmt.tables(nullptr, &p, systemTables ? u"TABLE,VIEW,SYSTEM TABLE" : u"TABLE,VIEW");
        std::u16string catalog, schema, name;
        while (stmt.fetch()) {
            // Rows with no catalog, or an empty one, are kept.
            if (!current.empty() && stmt.getText(1, catalog) && !catalog.empty() && catalog != current)
                continue;
            if (!stmt.getText(2, schema))
                schema.clear();
            if (!stmt.getText(3, name))
                continue;
            const QString table = qstr(name);
            // SQLite reports its own bookkeeping tables (sqlite_sequence) as plain tables.
            if (sqlite && !systemTables && table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                continue;
            // A schema gives names such as "public.orders"; without one the bare table name is
            // listed.
            list.append(schema.empty() ? table : qstr(schema) + QLatin1Char('.') + table);
        }
    } catch (const odbc::Error& e) {
        throw toEngineError(e);
    }
}

} // namespace platform::engine
