// The fixtures themselves, through unixODBC's C API: if these fail, every database test would.
#include "tests/support/MariaStatementLog.h"
#include "tests/support/Support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// Reads only the first diagnostic record of the handle and joins the five-character SQLSTATE and
// the message with a space; when no record can be read it returns an empty string, so callers
// still add their own context after it.
std::string diag(SQLSMALLINT type, SQLHANDLE h)
{
    SQLCHAR state[6] = {}, text[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRec(type, h, 1, state, &native, text, sizeof text, &len)))
        return {};
    return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(text);
}

// One environment and connection; connect() gives the driver manager's message on failure.
class Conn {
public:
    // The ODBC version has to be set on the environment before a connection handle is allocated
    // from it. The return codes are not checked here; a failure shows up later as a failing
    // connect.
    Conn()
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    }
    // Disconnects only after a successful connect, then frees the connection before the
    // environment it was allocated from.
    ~Conn()
    {
        if (connected_)
            SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    // Empty on success, else "SQLSTATE message".
    std::string connect(const QString& dsn, const QString& user = {}, const QString& password = {})
    {
        // The converted strings are kept in locals so their c_str() pointers stay valid through
        // SQLConnect; an empty user or password goes to the driver as an empty string terminated
        // by SQL_NTS.
        const std::string d = dsn.toStdString(), u = user.toStdString(), p = password.toStdString();
        SQLRETURN rc = SQLConnect(dbc_, (SQLCHAR*)d.c_str(), SQL_NTS, (SQLCHAR*)u.c_str(), SQL_NTS,
                                  (SQLCHAR*)p.c_str(), SQL_NTS);
        // Remembered so the destructor knows whether to disconnect; a second connect on the same
        // Conn overwrites it.
        connected_ = SQL_SUCCEEDED(rc);
        // On failure the return code is appended, e.g. "... (rc -1)" for SQL_ERROR, which helps
        // when the driver manager left no diagnostic record.
        return connected_ ? std::string() : diag(SQL_HANDLE_DBC, dbc_) + " (rc " + std::to_string(rc) + ")";
    }
    // Connects from a full connection string with SQL_DRIVER_NOPROMPT, so no dialog is ever shown;
    // the completed string written to `out` is not used, and a failure returns the diagnostic
    // without a return code.
    std::string driverConnect(const QString& connection)
    {
        const std::string c = connection.toStdString();
        SQLCHAR out[1024];
        SQLSMALLINT outLen = 0;
        SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, (SQLCHAR*)c.c_str(), SQL_NTS, out, sizeof out, &outLen,
                                        SQL_DRIVER_NOPROMPT);
        connected_ = SQL_SUCCEEDED(rc);
        return connected_ ? std::string() : diag(SQL_HANDLE_DBC, dbc_);
    }
    // Runs one statement; returns the first column of every row as text (NULL as "<null>").
    std::vector<std::string> query(const std::string& sql)
    {
        SQLHSTMT st = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st);
        // SQL_NO_DATA is not an error: under ODBC 3 an UPDATE or DELETE that matches no rows
        // returns it.
        SQLRETURN rc = SQLExecDirect(st, (SQLCHAR*)sql.c_str(), SQL_NTS);
        // The statement handle is freed before throwing, and the message starts with the statement
        // text so a failing test shows which SQL was refused.
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            const std::string msg = diag(SQL_HANDLE_STMT, st);
            SQLFreeHandle(SQL_HANDLE_STMT, st);
            throw std::runtime_error(sql + ": " + msg);
        }
        std::vector<std::string> rows;
        SQLSMALLINT cols = 0;
        // A statement without a result set reports zero columns, so it returns an empty vector
        // without fetching.
        SQLNumResultCols(st, &cols);
        if (cols > 0) {
            // Reset first, so the value can never be the type left over from an earlier statement.
            lastType_ = 0;
            SQLCHAR name[128];
            SQLSMALLINT nameLen, decimals, nullable;
            SQLULEN size;
            // Only column 1 is described; its SQL type is what lastColumnType() reports, e.g.
            // SQL_BIT for a PostgreSQL boolean when BoolsAsChar=0.
            SQLDescribeCol(st, 1, name, sizeof name, &nameLen, &lastType_, &size, &decimals, &nullable);
            // Fetches until SQLFetch stops succeeding, which after the last row is SQL_NO_DATA.
            while (SQL_SUCCEEDED(SQLFetch(st))) {
                char buf[512];
                SQLLEN ind = 0;
                // The driver converts every type to text; the indicator SQL_NULL_DATA marks a
                // NULL, which is listed as "<null>" rather than as an empty string.
                SQLGetData(st, 1, SQL_C_CHAR, buf, sizeof buf, &ind);
                rows.push_back(ind == SQL_NULL_DATA ? std::string("<null>") : std::string(buf));
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        return rows;
    }
    // Runs a statement with one text parameter.
    void execute(const std::string& sql, std::string value)
    {
        // `value` is taken by value so the bound buffer belongs to this call and lives until
        // SQLExecute has read it.
        SQLHSTMT st = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st);
        // The byte count serves both as the buffer length and as the indicator, so the driver
        // reads exactly value.size() bytes and needs no terminator, e.g. 4 for "it's".
        SQLLEN length = SQLLEN(value.size());
        SQLRETURN rc = SQLPrepare(st, (SQLCHAR*)sql.c_str(), SQL_NTS);
        // Each step runs only when the one before it succeeded, so the diagnostic read afterwards
        // belongs to the first step that failed.
        if (SQL_SUCCEEDED(rc))
            rc = SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, value.size(), 0, value.data(),
                                  length, &length);
        if (SQL_SUCCEEDED(rc))
            rc = SQLExecute(st);
        // The message is read before the handle is freed, because the diagnostics go with the
        // handle.
        const std::string msg = SQL_SUCCEEDED(rc) ? std::string() : diag(SQL_HANDLE_STMT, st);
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        if (!msg.empty())
            throw std::runtime_error(sql + ": " + msg);
    }
    // The SQL type of column 1 of the most recent query that returned columns; 0 before any such
    // query.
    SQLSMALLINT lastColumnType() const { return lastType_; }
    // Exposed for SQLDataSources, which works on an environment rather than on a connection.
    SQLHENV env() const { return env_; }

private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
    SQLSMALLINT lastType_ = 0;
};

// name -> description (the driver name) of every data source the driver manager lists.
std::vector<std::pair<std::string, std::string>> dataSources()
{
    // Only the environment handle of this Conn is used; no connection is opened.
    Conn c;
    std::vector<std::pair<std::string, std::string>> all;
    SQLCHAR name[256], desc[256];
    SQLSMALLINT n1, n2;
    // SQL_FETCH_FIRST starts the listing over user and system data sources together;
    // SQL_FETCH_NEXT then continues until the call stops succeeding at the end of the list.
    SQLUSMALLINT dir = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDataSources(c.env(), dir, name, sizeof name, &n1, desc, sizeof desc, &n2))) {
        all.emplace_back(reinterpret_cast<char*>(name), reinterpret_cast<char*>(desc));
        dir = SQL_FETCH_NEXT;
    }
    return all;
}

// Each call enumerates afresh through a new environment, so it sees odbc.ini as it is at that
// moment, within the driver manager's cache.
bool listed(const std::string& dsn)
{
    for (const auto& [name, desc] : dataSources())
        if (name == dsn)
            return true;
    return false;
}

} // namespace

TEST(Environment, PrivateFilesAndFoldersAreSet)
{
    const QString run = runFolder();
    ASSERT_TRUE(QFileInfo(run).isDir());
    EXPECT_EQ(qEnvironmentVariable("ODBCSYSINI"), run);
    EXPECT_EQ(qEnvironmentVariable("ODBCINI"), run + "/odbc.ini");
    EXPECT_TRUE(QFileInfo(qEnvironmentVariable("ODBCINI")).isAbsolute());
    EXPECT_TRUE(QFileInfo(qEnvironmentVariable("QUORVEL_HOME")).isDir());
    EXPECT_EQ(qEnvironmentVariable("QT_QPA_PLATFORM"), "offscreen");
    const QFileInfo xdg(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    ASSERT_TRUE(xdg.isDir());
    // The runtime folder may carry no group or other permission bits at all; the masked value must
    // equal an empty set.
    EXPECT_EQ(xdg.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                   QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    // Nothing of the user's or the machine's configuration is used or written.
    QFile ini(run + "/odbcinst.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    // The drivers are registered by library path in the private odbcinst.ini, not by name from the
    // system's one.
    EXPECT_TRUE(text.contains("Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"));
    EXPECT_TRUE(text.contains("Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so"));
    // Checks that the Driver line comes directly after the MariaDB section header, so it belongs
    // to that section.
    EXPECT_TRUE(text.contains("[MariaDB Unicode]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so"));
    EXPECT_FALSE(text.contains("Setup"));
}

TEST(Sqlite, DataSourceIsListedAndHoldsData)
{
    bool found = false;
    for (const auto& [name, desc] : dataSources())
        if (name == sqliteDsn().toStdString()) {
            found = true;
            // The description listed for the SQLite data source is its driver name.
            EXPECT_EQ(desc, "SQLite3");
        }
    EXPECT_TRUE(found);

    Conn c;
    ASSERT_EQ(c.connect(sqliteDsn()), "");
    c.query("CREATE TABLE fixture_probe (id INTEGER PRIMARY KEY, name VARCHAR(40))");
    // The doubled quote in the literal stores a single quote, so the read-back "O'Brien" shows the
    // statement reached SQLite unchanged.
    c.query("INSERT INTO fixture_probe (name) VALUES ('O''Brien')");
    EXPECT_EQ(c.query("SELECT name FROM fixture_probe"), std::vector<std::string>{"O'Brien"});
    c.query("DROP TABLE fixture_probe");
    // A non-empty file after a create and a drop shows the data source writes to sqliteFile() and
    // not to some other database.
    EXPECT_GT(QFileInfo(sqliteFile()).size(), 0);
}

// unixODBC caches what it read from odbc.ini; a data source pointed elsewhere must be seen at once.
TEST(DataSources, ReplacedAttributesTakeEffectAtOnce)
{
    // Both files sit in the run folder, which goes away at exit.
    const QString a = runFolder() + "/moved-a.db", b = runFolder() + "/moved-b.db";
    addDataSource("qv_moved", "SQLite3", {"Database=" + a});
    {
        Conn c;
        ASSERT_EQ(c.connect("qv_moved"), "");
        c.query("CREATE TABLE only_in_a (x INTEGER)");
    }
    // Same name and same driver, only new attributes: the case the driver manager's 20-second
    // cache allows, as Support.h explains.
    addDataSource("qv_moved", "SQLite3", {"Database=" + b, "Description=second"});
    {
        Conn c;
        ASSERT_EQ(c.connect("qv_moved"), "");
        // The second connection opens b, a new database without only_in_a; had the old Database
        // attribute still been used, the SELECT would succeed.
        EXPECT_THROW(c.query("SELECT x FROM only_in_a"), std::runtime_error);
    }
    // The SQLite driver creates the database file when it connects.
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_TRUE(listed("qv_moved"));
    removeDataSource("qv_moved");
    EXPECT_FALSE(listed("qv_moved"));
    // Removing one data source leaves the others in odbc.ini.
    EXPECT_TRUE(listed(sqliteDsn().toStdString()));

    // An attribute must be written as key=value; one without '=' is refused with
    // std::invalid_argument.
    EXPECT_THROW(addDataSource("qv_bad", "SQLite3", {"no equals sign"}), std::invalid_argument);
}

TEST(TempHome, FreshFolderAndPreviousValueComesBack)
{
    const QString before = qEnvironmentVariable("QUORVEL_HOME");
    QString outerPath;
    {
        TempHome outer;
        outerPath = outer.path();
        EXPECT_EQ(qEnvironmentVariable("QUORVEL_HOME"), outerPath);
        EXPECT_NE(outerPath, before);
        EXPECT_TRUE(QDir(outerPath).isEmpty());
        EXPECT_EQ(outer.file("a.ini"), outerPath + "/a.ini");
        {
            TempHome inner;
            EXPECT_NE(inner.path(), outerPath);
            EXPECT_EQ(qEnvironmentVariable("QUORVEL_HOME"), inner.path());
        }
        EXPECT_EQ(qEnvironmentVariable("QUORVEL_HOME"), outerPath);
    }
    EXPECT_EQ(qEnvironmentVariable("QUORVEL_HOME"), before);
    // The folder is deleted when its TempHome goes, not merely unset.
    EXPECT_FALSE(QFileInfo::exists(outerPath));
}

TEST(Postgres, ConnectsWithUserAndPassword)
{
    QV_REQUIRE_PG();
    const PgServer& s = pg();
    EXPECT_EQ(s.host, "127.0.0.1");
    EXPECT_GT(s.port, 0);
    EXPECT_EQ(s.dsn, "qv_pg");
    EXPECT_TRUE(listed("qv_pg"));
    // The password is the caller's to give: it is not in odbc.ini.
    QFile ini(qEnvironmentVariable("ODBCINI"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The password is given at connect time only; the raw bytes of odbc.ini must not contain it.
    EXPECT_FALSE(ini.readAll().contains(s.password.toUtf8()));

    Conn c;
    ASSERT_EQ(c.connect(s.dsn, s.user, s.password), "");
    EXPECT_EQ(c.query("SELECT current_user"), std::vector<std::string>{s.user.toStdString()});
    EXPECT_EQ(c.query("SELECT current_database()"), std::vector<std::string>{s.database.toStdString()});
    c.query("SELECT true AS flag");
    // With BoolsAsChar=0 psqlODBC describes a boolean column as SQL_BIT instead of as character
    // data.
    EXPECT_EQ(c.lastColumnType(), SQL_BIT);  // BoolsAsChar=0

    Conn byString;
    // The connection string carries the user and password itself, so it connects without the
    // separate arguments of SQLConnect.
    EXPECT_EQ(byString.driverConnect(pgConnectionString()), "");
}

TEST(Postgres, WrongOrMissingPasswordIsRefused)
{
    QV_REQUIRE_PG();
    // A wrong password and an empty one fail with different server or driver texts; each case
    // checks only that its own substring appears.
    const struct {
        QString password;
        const char* message;
    } cases[] = {
        {"not-the-password", "password authentication failed"},
        {"", "no password supplied"},
    };
    for (const auto& t : cases) {
        Conn c;
        const std::string err = c.connect(pg().dsn, pg().user, t.password);
        EXPECT_NE(err.find(t.message), std::string::npos) << err;
    }
}

TEST(Postgres, TablesMadeByPgExecBelongToTheTestRole)
{
    QV_REQUIRE_PG();
    // pgExec takes several statements separated by a semicolon in one call.
    pgExec("DROP TABLE IF EXISTS fixture_owned; CREATE TABLE fixture_owned (id serial PRIMARY KEY, name text)");
    pgExec("INSERT INTO fixture_owned (name) VALUES ('set up')");  // no trailing semicolon
    Conn c;
    ASSERT_EQ(c.connect(pg().dsn, pg().user, pg().password), "");
    c.query("INSERT INTO fixture_owned (name) VALUES ('by the test')");
    EXPECT_EQ(c.query("SELECT name FROM fixture_owned ORDER BY id"),
              (std::vector<std::string>{"set up", "by the test"}));
    // ALTER and DROP succeed only for the owner, so they prove the table made through psql belongs
    // to the test role.
    c.query("ALTER TABLE fixture_owned ADD COLUMN extra integer");
    c.query("DROP TABLE fixture_owned");

    try {
        // The error has to arrive as an exception carrying psql's text, which names the missing
        // table.
        pgExec("SELECT * FROM no_such_table");
        ADD_FAILURE() << "pgExec did not report the error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no_such_table"), std::string::npos) << e.what();
    }
}

TEST(Maria, BothDataSourcesConnectWithUserAndPassword)
{
    QV_REQUIRE_MARIA();
    const MariaServer& s = maria();
    EXPECT_EQ(s.host, "127.0.0.1");
    EXPECT_GT(s.port, 0);
    EXPECT_EQ(s.dsn, "qv_maria");
    EXPECT_EQ(s.dsnNoBackslashEscapes, "qv_maria_nbe");
    for (const auto& [name, desc] : dataSources()) {
        if (name == "qv_maria" || name == "qv_maria_nbe") {
            EXPECT_EQ(desc, "MariaDB Unicode");
        }
    }
    EXPECT_TRUE(listed("qv_maria"));
    EXPECT_TRUE(listed("qv_maria_nbe"));
    QFile ini(qEnvironmentVariable("ODBCINI"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains(s.password.toUtf8()));

    // The same text reads differently in the two modes: a backslash escapes the quote, or is a
    // character of its own before a doubled quote.
    const struct {
        QString dsn;
        bool noBackslashEscapes;
        const char* literal;
    } cases[] = {{s.dsn, false, "SELECT 'a\\'b'"}, {s.dsnNoBackslashEscapes, true, "SELECT 'a\\''b'"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dsn.toStdString());
        Conn conn;
        ASSERT_EQ(conn.connect(c.dsn, s.user, s.password), "");
        // CURRENT_USER() returns user@host; rfind(prefix, 0) == 0 checks that the result starts
        // with the user's name followed by '@'.
        EXPECT_EQ(conn.query("SELECT CURRENT_USER()").at(0).rfind(s.user.toStdString() + "@", 0), 0u);
        EXPECT_EQ(conn.query("SELECT DATABASE()"), std::vector<std::string>{s.database.toStdString()});
        const std::string mode = conn.query("SELECT @@SESSION.sql_mode").at(0);
        EXPECT_EQ(mode.find("NO_BACKSLASH_ESCAPES") != std::string::npos, c.noBackslashEscapes) << mode;
        // InitStmt adds NO_BACKSLASH_ESCAPES to the session's modes; STRICT_TRANS_TABLES must
        // still be there in both data sources.
        EXPECT_NE(mode.find("STRICT_TRANS_TABLES"), std::string::npos) << mode;
        EXPECT_EQ(conn.query(c.literal), std::vector<std::string>{c.noBackslashEscapes ? "a\\'b" : "a'b"});
        EXPECT_EQ(conn.query("SELECT @@character_set_server"), std::vector<std::string>{"utf8mb4"});
    }

    Conn byString;
    EXPECT_EQ(byString.driverConnect(mariaConnectionString()), "");
    Conn byStringNbe;
    ASSERT_EQ(byStringNbe.driverConnect(mariaConnectionString(true)), "");
    // The connection string for the second data source carries the same session setting as the
    // data source itself.
    EXPECT_NE(byStringNbe.query("SELECT @@SESSION.sql_mode").at(0).find("NO_BACKSLASH_ESCAPES"), std::string::npos);
}

TEST(Maria, WrongOrMissingPasswordIsRefused)
{
    QV_REQUIRE_MARIA();
    // A wrong password and an empty one are both refused with the same "Access denied" text.
    for (const QString& password : {QStringLiteral("not-the-password"), QString()}) {
        Conn c;
        const std::string err = c.connect(maria().dsn, maria().user, password);
        EXPECT_NE(err.find("Access denied for user"), std::string::npos) << err;
    }
}

TEST(Maria, TablesMadeByMariaExecAreTheTestUsers)
{
    QV_REQUIRE_MARIA();
    // mariaExec takes several statements separated by a semicolon in one call.
    mariaExec("DROP TABLE IF EXISTS fixture_owned; CREATE TABLE fixture_owned (id INT AUTO_INCREMENT PRIMARY KEY, name TEXT)");
    mariaExec("INSERT INTO fixture_owned (name) VALUES ('set up')");  // no trailing semicolon
    Conn c;
    ASSERT_EQ(c.connect(maria().dsn, maria().user, maria().password), "");
    c.query("INSERT INTO fixture_owned (name) VALUES ('by the test')");
    EXPECT_EQ(c.query("SELECT name FROM fixture_owned ORDER BY id"),
              (std::vector<std::string>{"set up", "by the test"}));
    // ALTER and DROP through the test user's own connection show it may change what the
    // administrator made.
    c.query("ALTER TABLE fixture_owned ADD COLUMN extra INT");
    c.query("DROP TABLE fixture_owned");

    try {
        mariaExec("SELECT * FROM no_such_table");
        ADD_FAILURE() << "mariaExec did not report the error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no_such_table"), std::string::npos) << e.what();
    }
}

// The general log gives one connection's statements, whole and in order, and none of another's.
TEST(Maria, StatementLogHoldsWhatOneConnectionSent)
{
    QV_REQUIRE_MARIA();
    mariaExec("DROP TABLE IF EXISTS fixture_logged; CREATE TABLE fixture_logged (id INT, name TEXT)");
    Conn c, other;
    ASSERT_EQ(c.connect(maria().dsn, maria().user, maria().password), "");
    ASSERT_EQ(other.connect(maria().dsn, maria().user, maria().password), "");
    // The connection's id is what picks its lines out of the general log.
    const qint64 id = std::stoll(c.query("SELECT CONNECTION_ID()").at(0));

    // Read below: a second log made for the same id after the statements lists none of them, so a
    // log holds only what comes after it is made.
    MariaStatementLog log(id);
    // The literal holds a real line break; the log must give the statement back whole, not cut at
    // the newline.
    c.query("INSERT INTO fixture_logged VALUES (1, 'one\ntwo')");
    // Sent by the other connection between two of c's statements; it must not appear in c's log.
    other.query("INSERT INTO fixture_logged VALUES (2, 'other')");
    c.query("SELECT name\nFROM fixture_logged\nWHERE id = 1");
    // The driver prepares each statement: one the server refuses to prepare is not logged.
    EXPECT_THROW(c.query("SELECT no_such_column FROM fixture_logged"), std::runtime_error);
    // A bound parameter is written into the executed statement.
    c.execute("UPDATE fixture_logged SET name = ? WHERE id = 1", "it's");
    // The driver writes the bound "it's" into the statement as 'it\'s', escaping the quote with a
    // backslash in this data source's default mode.
    EXPECT_EQ(log.statements().join("\n---\n").toStdString(),
              QStringList({"INSERT INTO fixture_logged VALUES (1, 'one\ntwo')",
                           "SELECT name\nFROM fixture_logged\nWHERE id = 1",
                           "UPDATE fixture_logged SET name = 'it\\'s' WHERE id = 1"})
                  .join("\n---\n")
                  .toStdString());
    // Each entry also carries the server's command name; the Prepare entries show the driver
    // prepares statements.
    QStringList commands;
    for (const MariaStatementLog::Entry& e : log.entries())
        commands << e.command;
    EXPECT_TRUE(commands.contains("Prepare")) << commands.join(',').toStdString();
    EXPECT_EQ(MariaStatementLog(id).statements(), QStringList());
    c.query("DROP TABLE fixture_logged");
}
