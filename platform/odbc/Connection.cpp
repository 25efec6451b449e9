#include "platform/odbc/Odbc.h"
#include "platform/odbc/OdbcShared.h"

#include <odbcinst.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <thread>

namespace platform::odbc {

using namespace detail;

// ---- connection ------------------------------------------------------------------------------

Connection::Connection() = default;

Connection::~Connection()
{
    try {
        disconnect();
    } catch (...) {
    }
    if (dbc_ != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
}

void Connection::allocate()
{
    if (dbc_ != SQL_NULL_HDBC)
        return;
    SQLHENV env = Environment::instance().handle();
    const SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc_);
    if (!SQL_SUCCEEDED(rc))
        raise(SQL_HANDLE_ENV, env, rc);
}

namespace {
// A server that stops answering would otherwise hold the window for as long as it stays silent.
// Drivers that lack a timeout refuse the attribute; that is no reason to fail.
void setLoginTimeout(SQLHDBC dbc, int seconds)
{
    SQLSetConnectAttrW(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds)), 0);
}
} // namespace

bool Connection::dead() const
{
    if (!connected_)
        return false;
    if (lost_)
        return true;
    SQLUINTEGER value = SQL_CD_FALSE;
    const SQLRETURN rc = SQLGetConnectAttrW(dbc_, SQL_ATTR_CONNECTION_DEAD, &value, 0, nullptr);
    return SQL_SUCCEEDED(rc) && value == SQL_CD_TRUE;
}

bool Connection::deadAfterFailure()
{
    if (!connected_)
        return false;
    if (lost_)
        return true;
    const auto now = std::chrono::steady_clock::now();
    if (!failed_ && now - linkChecked_ < linkCheckInterval_)
        return false;
    if (dead())
        return true;
    failed_ = false;
    linkChecked_ = now;
    return false;
}

void Connection::setAutoCommit(bool on)
{
    if (!connected_)
        throw Error("08003", "Connection not open");
    const SQLRETURN rc = SQLSetConnectAttrW(
        dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
        SQL_IS_UINTEGER);
    if (!SQL_SUCCEEDED(rc)) {
        failed_ = true;
        raise(SQL_HANDLE_DBC, dbc_, rc);
    }
}

void Connection::endTransaction(bool commit)
{
    if (!connected_)
        throw Error("08003", "Connection not open");
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK);
    if (!SQL_SUCCEEDED(rc)) {
        failed_ = true;
        try {
            raise(SQL_HANDLE_DBC, dbc_, rc, narrowText_);
        } catch (const Error& error) {
            if (saysLinkIsGone(error))
                lost_ = true;
            throw;
        }
    }
}

namespace {

// A value of a connection string, in braces when it holds what would end or open one.
std::u16string connectionValue(std::u16string_view value)
{
    if (value.find_first_of(u";{}=") == std::u16string_view::npos
        && (value.empty() || (value.front() != u' ' && value.back() != u' ')))
        return std::u16string(value);
    std::u16string braced = u"{";
    for (char16_t c : value) {
        braced += c;
        if (c == u'}')
            braced += u'}';
    }
    return braced + u'}';
}

// The option bits (OPTION, or its alias OPTIONS) a MySQL-family data source sets in odbc.ini.
unsigned long dataSourceOptions(std::u16string_view dsn)
{
    const std::string name = toUtf8(dsn);
    for (const char* key : {"OPTION", "OPTIONS"}) {
        char value[32] = {};
        if (SQLGetPrivateProfileString(name.c_str(), key, "", value, sizeof value, "odbc.ini") > 0 && value[0])
            return std::strtoul(value, nullptr, 10);
    }
    return 0;
}

bool mysqlFamily(std::u16string_view dbmsName)
{
    return lowerEquals(dbmsName.substr(0, 5), u"mysql") || lowerEquals(dbmsName.substr(0, 7), u"mariadb");
}

// Whether the data source's driver library is MariaDB's or MySQL's, by its file name, as odbc.ini
// and odbcinst.ini name it; false when they do not tell.
bool mysqlDriverLibrary(std::u16string_view dsn)
{
    char driver[1024] = {};
    if (SQLGetPrivateProfileString(toUtf8(dsn).c_str(), "Driver", "", driver, sizeof driver, "odbc.ini") <= 0)
        return false;
    std::string library = driver;
    if (library.find('/') == std::string::npos) {
        char path[1024] = {};
        if (SQLGetPrivateProfileString(driver, "Driver", "", path, sizeof path, "odbcinst.ini") <= 0)
            return false;
        library = path;
    }
    const std::string file = library.substr(library.rfind('/') + 1);
    return file.find("maodbc") != std::string::npos || file.find("myodbc") != std::string::npos;
}

} // namespace

void Connection::connect(std::u16string_view dsn, std::u16string_view user, std::u16string_view password)
{
    // A MySQL or MariaDB server counts the rows an UPDATE changed, not those it found, unless the
    // client asks at connect (the driver's option bit 2, "found rows"): an UPDATE writing the
    // values a row already holds would seem to have found no row. Such a data source is connected
    // asking for it, with its other options kept: at once where its driver library tells the
    // family, else once the product is known, by connecting again.
    constexpr unsigned long kFoundRows = 2;
    const unsigned long options = dataSourceOptions(dsn);
    const auto connectAskingFoundRows = [&] {
        std::u16string connection = u"DSN=" + connectionValue(dsn);
        if (!user.empty())
            connection += u";UID=" + connectionValue(user);
        if (!password.empty())
            connection += u";PWD=" + connectionValue(password);
        const std::string bits = std::to_string(options | kFoundRows);
        connection += u";OPTION=" + std::u16string(bits.begin(), bits.end());
        driverConnect(connection);
    };
    if (!(options & kFoundRows) && mysqlDriverLibrary(dsn)) {
        connectAskingFoundRows();
        return;
    }

    disconnect();
    useUtf8Locale();  // a driver loaded earlier may have set the locale back
    allocate();
    setLoginTimeout(dbc_, timeout_);
    const SQLRETURN rc = SQLConnectW(dbc_, wm(dsn), SQLSMALLINT(dsn.size()),
                                     user.empty() ? nullptr : wm(user), SQLSMALLINT(user.size()),
                                     password.empty() ? nullptr : wm(password), SQLSMALLINT(password.size()));
    if (!SQL_SUCCEEDED(rc))
        raise(SQL_HANDLE_DBC, dbc_, rc);
    connected_ = true;
    chooseTextCalls();
    if (mysqlFamily(dbmsName_) && !(options & kFoundRows))
        connectAskingFoundRows();
}

void Connection::driverConnect(std::u16string_view connectionString)
{
    disconnect();
    useUtf8Locale();  // a driver loaded earlier may have set the locale back
    allocate();
    setLoginTimeout(dbc_, timeout_);
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnectW(dbc_, nullptr, wm(connectionString), SQLSMALLINT(connectionString.size()),
                                           nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc))
        raise(SQL_HANDLE_DBC, dbc_, rc);
    connected_ = true;
    chooseTextCalls();
}

void Connection::disconnect()
{
    // Statements go first: their handles die with the connection.
    std::vector<Statement*> open;
    {
        std::lock_guard lock(statementsMutex_);
        open = statements_;
    }
    for (Statement* s : open)
        s->release();
    {
        std::lock_guard lock(statementsMutex_);
        statements_.clear();
    }
    if (!connected_)
        return;
    connected_ = false;
    lost_ = false;
    failed_ = false;
    narrowText_ = false;
    const SQLRETURN rc = SQLDisconnect(dbc_);
    if (!SQL_SUCCEEDED(rc)) {
        // An open transaction keeps some drivers connected: roll it back and try once more.
        SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
        SQLDisconnect(dbc_);
    }
}

namespace {

// Whether the driver library of a connection has the wide calls, from the library handle the
// connection reports (SQL_DRIVER_HLIB). unixODBC loads drivers through libltdl, whose handle only
// lt_dlsym reads; the function is looked up where the driver manager brought it in. True when it
// cannot be told: the wide calls are then used as before.
bool driverHasWideCalls(SQLHDBC dbc)
{
    SQLPOINTER library = nullptr;
    if (!SQL_SUCCEEDED(SQLGetInfoW(dbc, SQL_DRIVER_HLIB, &library, sizeof library, nullptr)) || !library)
        return true;
    using Lookup = void* (*)(void*, const char*);
    static const Lookup lookup = reinterpret_cast<Lookup>(dlsym(RTLD_DEFAULT, "lt_dlsym"));
    if (!lookup)
        return true;
    return lookup(library, "SQLExecDirectW") != nullptr;
}

} // namespace

void Connection::chooseTextCalls()
{
    narrowText_ = false;
    dbmsName_.clear();
    // The SQLite driver reads UTF-8 through its narrow calls exactly, whichever calls its build has.
    try {
        dbmsName_ = infoText(SQL_DBMS_NAME);
        if (lowerEquals(dbmsName_, u"sqlite")) {
            narrowText_ = true;
            return;
        }
    } catch (const Error&) {
        // A driver that does not say: its library decides.
    }
    narrowText_ = !driverHasWideCalls(dbc_);
}

std::u16string Connection::infoText(SQLUSMALLINT infoType)
{
    if (!connected_)
        throw Error("08003", "Connection not open");
    std::u16string text(256, u'\0');
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfoW(dbc_, infoType, text.data(), SQLSMALLINT(text.size() * 2), &length);
    if (!SQL_SUCCEEDED(rc))
        raise(SQL_HANDLE_DBC, dbc_, rc);
    if (std::size_t(length) / 2 >= text.size()) {
        text.assign(std::size_t(length) / 2 + 1, u'\0');
        rc = SQLGetInfoW(dbc_, infoType, text.data(), SQLSMALLINT(text.size() * 2), &length);
        if (!SQL_SUCCEEDED(rc))
            raise(SQL_HANDLE_DBC, dbc_, rc);
    }
    text.resize(std::min(text.size(), std::size_t(length) / 2));
    return text;
}

std::vector<std::shared_ptr<CancelPoint>> Connection::cancelPoints(std::thread::id owner)
{
    std::lock_guard lock(statementsMutex_);
    std::vector<std::shared_ptr<CancelPoint>> points;
    for (Statement* s : statements_)
        if (s->owner_ == owner)
            points.push_back(s->cancel_);
    return points;
}

bool Connection::touch()
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt)))
        return false;
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return true;
}

} // namespace platform::odbc
