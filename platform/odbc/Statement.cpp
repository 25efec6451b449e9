/*
 * Wraps one ODBC statement handle taken from a Connection, which keeps a list of its live
 * statements so detachStatements can cut off those owned by a thread. Work goes through prepare,
 * execDirect or execute, then fetch with the get* readers, or through the catalogue calls. Bound
 * values live in Param records owned through params_; the driver reads their storage at execute
 * time, and long values are sent in chunks, with the parameter index as the token. Each blocking
 * driver call sits inside a WaitingCall, so CancelPoint::cancel from another thread calls
 * SQLCancel only while a call is running. Failures go through fail, which marks the connection
 * failed, and lost when the error says the link is gone.
 */
#include "platform/odbc/Odbc.h"
#include "platform/odbc/OdbcShared.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace platform::odbc {

using namespace detail;

// ---- cancel ----------------------------------------------------------------------------------

void CancelPoint::cancel()
{
    // The lock keeps release or detachStatements from clearing handle_ between the check and
    // SQLCancel. cancelled_ is only ever set here, so every WaitingCall built afterwards throws
    // HY008 before it reaches the driver.
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    // With no call in flight, SQLCancel is not called; the flag alone stops the next call.
    if (handle_ != SQL_NULL_HSTMT && calls_ > 0)
        SQLCancel(handle_);
}

// An RAII guard that counts driver calls in flight on the statement's CancelPoint, so cancel knows
// whether SQLCancel has anything to interrupt.
class Statement::WaitingCall {
public:
    // The cancelled check and the increment happen under one lock. It throws before counting, so
    // the destructor's decrement only ever follows an increment.
    explicit WaitingCall(const Statement& statement) : point_(*statement.cancel_)
    {
        std::lock_guard lock(point_.mutex_);
        if (point_.cancelled_)
            throw Error("HY008", "Operation canceled");
        ++point_.calls_;
    }
    // This runs even when the guarded call throws, such as the unknown-token error in execute, so
    // calls_ cannot stay raised.
    ~WaitingCall()
    {
        std::lock_guard lock(point_.mutex_);
        --point_.calls_;
    }
    WaitingCall(const WaitingCall&) = delete;
    WaitingCall& operator=(const WaitingCall&) = delete;

private:
    CancelPoint& point_;
};

// ---- statement -------------------------------------------------------------------------------

struct Statement::Param {
    // kind tells putLongData which buffer to send. integer, real and text are the buffers whose
    // addresses SQLBindParameter receives, so a Param must not move until execute; param()
    // therefore keeps each one behind a unique_ptr. indicator holds a byte length, SQL_NULL_DATA
    // or a SQL_LEN_DATA_AT_EXEC value.
    enum Kind { Null, Integer, Double, Text, LongText, LongBinary } kind = Null;
    long long integer = 0;
    double real = 0;
    std::u16string text;
    std::string bytes;
    SQLLEN indicator = 0;
};

// Cuts loose every statement created on thread owner. It clears each one's cancel handle, handle,
// connection and parameters without calling SQLFreeHandle. It then drops them from statements_, so
// their later release touches neither the driver nor this list.
void Connection::detachStatements(std::thread::id owner)
{
    std::lock_guard lock(statementsMutex_);
    // The predicate holds for other threads' statements, so mine ends up at the first of owner's.
    // The stable partition keeps the other statements in their order.
    const auto mine = std::stable_partition(statements_.begin(), statements_.end(),
                                            [&](const Statement* s) { return s->owner_ != owner; });
    for (auto it = mine; it != statements_.end(); ++it) {
        Statement* s = *it;
        {
            std::lock_guard handleLock(s->cancel_->mutex_);
            s->cancel_->handle_ = SQL_NULL_HSTMT;
        }
        s->stmt_ = SQL_NULL_HSTMT;
        s->connection_ = nullptr;
        s->params_.clear();
    }
    statements_.erase(mine, statements_.end());
}

// owner_ records the creating thread for detachStatements. Throws 08003 when the connection is
// closed. A failed allocation marks the connection failed and reports the connection handle's
// diagnostics.
Statement::Statement(Connection& connection) : connection_(&connection), owner_(std::this_thread::get_id())
{
    if (!connection.connected())
        throw Error("08003", "Connection not open");
    const SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, connection.handle(), &stmt_);
    if (!SQL_SUCCEEDED(rc)) {
        connection.failed_ = true;
        raise(SQL_HANDLE_DBC, connection.handle(), rc);
    }
    // The handle is published to the cancel point before the statement is listed.
    cancel_->handle_ = stmt_;
    {
        std::lock_guard lock(connection.statementsMutex_);
        connection.statements_.push_back(this);
    }
    // A timeout of zero or below leaves the driver's own query timeout in place.
    // SQL_ATTR_QUERY_TIMEOUT counts seconds.
    if (connection.timeout_ > 0)
        SQLSetStmtAttrW(stmt_, SQL_ATTR_QUERY_TIMEOUT,
                        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(connection.timeout_)), 0);
}

Statement::~Statement()
{
    release();
}

// Both parts are guarded, so a second call, the destructor after an explicit release, or a release
// after detachStatements does nothing more. The cancel handle is cleared under its lock before
// SQLFreeHandle, so a concurrent cancel never reaches a freed handle.
void Statement::release()
{
    if (stmt_ != SQL_NULL_HSTMT) {
        {
            std::lock_guard lock(cancel_->mutex_);
            cancel_->handle_ = SQL_NULL_HSTMT;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
        stmt_ = SQL_NULL_HSTMT;
    }
    if (connection_) {
        std::lock_guard lock(connection_->statementsMutex_);
        auto& list = connection_->statements_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        connection_ = nullptr;
    }
}


// A statement already released or detached has no diagnostics to read, hence the plain 08003.
// Otherwise the statement's diagnostic records become an Error.
void Statement::fail(SQLRETURN rc) const
{
    if (stmt_ == SQL_NULL_HSTMT)
        throw Error("08003", "Connection not open");
    if (connection_)
        connection_->failed_ = true;
    try {
        raise(SQL_HANDLE_STMT, stmt_, rc, narrow());
    } catch (const Error& error) {
        // Some drivers stop telling that the link is dead (psqlODBC after a catalogue call):
        // the failure itself is then the only word of it.
        if (connection_ && saysLinkIsGone(error))
            connection_->lost_ = true;
        // A bare throw rethrows the same Error object after lost_ is set.
        throw;
    }
}

// SQL_SUCCESS_WITH_INFO passes as success; its diagnostics are not read.
void Statement::check(SQLRETURN rc) const
{
    if (!SQL_SUCCEEDED(rc))
        fail(rc);
}

// Narrow connections get UTF-8 with a byte length; wide ones get UTF-16 with a count of code
// units. text must outlive the call, which is why it is a named local.
void Statement::prepare(std::u16string_view sql)
{
    if (!valid())
        fail(SQL_ERROR);
    SQLRETURN rc;
    {
        // The guard's scope ends before check, so the call count is back down while diagnostics
        // are read and an exception is built.
        const WaitingCall waiting(*this);
        if (narrow()) {
            std::string text = toUtf8(sql);
            rc = SQLPrepare(stmt_, nm(text), SQLINTEGER(text.size()));
        } else {
            rc = SQLPrepareW(stmt_, wm(sql), SQLINTEGER(sql.size()));
        }
    }
    check(rc);
}

// Returns false on SQL_NO_DATA, which ODBC gives, for example, for a searched UPDATE or DELETE
// that touched no rows. SQL_NEED_DATA means data-at-exec parameters are waiting. SQLParamData
// hands back the token passed to bindLong*, which is the parameter index; once it stops answering
// SQL_NEED_DATA, its code is the statement's result. Example: after bindLongText(3, ...) the token
// is 3, and params_[2] is sent.
bool Statement::execute()
{
    if (!valid())
        fail(SQL_ERROR);
    SQLRETURN rc;
    {
        const WaitingCall waiting(*this);
        rc = SQLExecute(stmt_);
        while (rc == SQL_NEED_DATA) {
            SQLPOINTER token = nullptr;
            rc = SQLParamData(stmt_, &token);
            if (rc != SQL_NEED_DATA)
                break;
            const auto index = reinterpret_cast<std::intptr_t>(token);
            // This rejects a token outside 1..params_.size() and a slot with no Param, such as an
            // index never bound or one cleared by detachStatements.
            if (index < 1 || std::size_t(index) > params_.size() || !params_[std::size_t(index - 1)])
                throw Error("HY000", "The driver asked for an unknown parameter.");
            putLongData(*params_[std::size_t(index - 1)]);
        }
    }
    if (rc == SQL_NO_DATA)
        return false;
    check(rc);
    return true;
}

// LongText is sent as its UTF-16 bytes; LongBinary is sent as its raw bytes.
void Statement::putLongData(Param& p)
{
    const char* data;
    std::size_t bytes;
    if (p.kind == Param::LongText) {
        data = reinterpret_cast<const char*>(p.text.data());
        bytes = p.text.size() * sizeof(char16_t);
    } else {
        data = p.bytes.data();
        bytes = p.bytes.size();
    }
    // An empty value still needs one SQLPutData call; a zero-length call with a real pointer
    // supplies it.
    if (bytes == 0) {
        static char nothing = 0;
        check(SQLPutData(stmt_, &nothing, 0));
        return;
    }
    // Chunks are at most kPutChunk (64 KiB). Example: 100000 UTF-16 units make 200000 bytes, sent
    // as 65536, 65536, 65536 and 3392. If a chunk would end on a high surrogate, it shrinks to
    // 65534 and the whole pair goes into the next chunk.
    for (std::size_t at = 0; at < bytes;) {
        std::size_t n = std::min<std::size_t>(kPutChunk, bytes - at);
        // For text, at and n stay even, so (at + n) / 2 - 1 is exactly the chunk's last code unit;
        // for example, at 0 and n 65536 give index 32767. The final chunk needs no check because
        // the value ends there.
        if (p.kind == Param::LongText && at + n < bytes) {
            // Never split a surrogate pair between two chunks.
            const char16_t last = p.text[(at + n) / 2 - 1];
            if (last >= 0xD800 && last < 0xDC00)
                n -= sizeof(char16_t);
        }
        check(SQLPutData(stmt_, const_cast<char*>(data + at), SQLLEN(n)));
        at += n;
    }
}

// This is the same text handling as prepare, but with no SQL_NEED_DATA loop, so data-at-exec
// parameters are fed only through execute.
bool Statement::execDirect(std::u16string_view sql)
{
    if (!valid())
        fail(SQL_ERROR);
    SQLRETURN rc;
    {
        const WaitingCall waiting(*this);
        if (narrow()) {
            std::string text = toUtf8(sql);
            rc = SQLExecDirect(stmt_, nm(text), SQLINTEGER(text.size()));
        } else {
            rc = SQLExecDirectW(stmt_, wm(sql), SQLINTEGER(sql.size()));
        }
    }
    if (rc == SQL_NO_DATA)
        return false;
    check(rc);
    return true;
}

// SQL_CLOSE drops any pending results but keeps the prepared statement and the bindings. The
// result is ignored, and an invalid statement is left alone.
void Statement::closeCursor()
{
    if (valid())
        SQLFreeStmt(stmt_, SQL_CLOSE);
}

namespace {

// One name argument of a catalogue call, null (no restriction) or given, in the form of the calls
// the connection uses: UTF-8 bytes for the narrow ones, UTF-16 for the wide.
class CatalogueName {
public:
    // Only one of bytes_ and wide_ is filled, depending on narrow. A null name gives a null
    // pointer with length 0; a given empty string gives a real pointer with length 0, so the two
    // stay distinct.
    CatalogueName(const std::u16string* name, bool narrow)
        : given_(name != nullptr), bytes_(name && narrow ? toUtf8(*name) : std::string()),
          wide_(name && !narrow ? *name : std::u16string())
    {
    }
    SQLCHAR* narrow() { return given_ ? nm(bytes_) : nullptr; }
    SQLWCHAR* wide() { return given_ ? wm(wide_) : nullptr; }
    SQLSMALLINT narrowLength() const { return given_ ? SQLSMALLINT(bytes_.size()) : 0; }
    SQLSMALLINT wideLength() const { return given_ ? SQLSMALLINT(wide_.size()) : 0; }

private:
    bool given_;
    std::string bytes_;
    std::u16string wide_;
};

} // namespace

// The catalogue argument is always null with length 0. tableTypes is always passed as given. The
// result set is read with fetch and the get* readers.
void Statement::tables(const std::u16string* schemaPattern, const std::u16string* tablePattern,
                       const std::u16string& tableTypes)
{
    if (!valid())
        fail(SQL_ERROR);
    CatalogueName schema(schemaPattern, narrow()), table(tablePattern, narrow()), types(&tableTypes, narrow());
    if (narrow())
        check(SQLTables(stmt_, nullptr, 0, schema.narrow(), schema.narrowLength(), table.narrow(),
                        table.narrowLength(), types.narrow(), types.narrowLength()));
    else
        check(SQLTablesW(stmt_, nullptr, 0, schema.wide(), schema.wideLength(), table.wide(), table.wideLength(),
                         types.wide(), types.wideLength()));
}

void Statement::primaryKeys(const std::u16string* schemaName, const std::u16string& tableName)
{
    if (!valid())
        fail(SQL_ERROR);
    CatalogueName schema(schemaName, narrow()), table(&tableName, narrow());
    if (narrow())
        check(SQLPrimaryKeys(stmt_, nullptr, 0, schema.narrow(), schema.narrowLength(), table.narrow(),
                             table.narrowLength()));
    else
        check(SQLPrimaryKeysW(stmt_, nullptr, 0, schema.wide(), schema.wideLength(), table.wide(), table.wideLength()));
}

// uniqueOnly chooses SQL_INDEX_UNIQUE over SQL_INDEX_ALL. SQL_QUICK lets the driver skip
// recomputing cardinality and page counts.
void Statement::statistics(const std::u16string* schemaName, const std::u16string& tableName, bool uniqueOnly)
{
    if (!valid())
        fail(SQL_ERROR);
    CatalogueName schema(schemaName, narrow()), table(&tableName, narrow());
    const SQLUSMALLINT which = uniqueOnly ? SQL_INDEX_UNIQUE : SQL_INDEX_ALL;
    if (narrow())
        check(SQLStatistics(stmt_, nullptr, 0, schema.narrow(), schema.narrowLength(), table.narrow(),
                            table.narrowLength(), which, SQL_QUICK));
    else
        check(SQLStatisticsW(stmt_, nullptr, 0, schema.wide(), schema.wideLength(), table.wide(), table.wideLength(),
                             which, SQL_QUICK));
}

// A null column-name argument asks for every column of the matching tables.
void Statement::columns(const std::u16string* schemaName, const std::u16string& tablePattern)
{
    if (!valid())
        fail(SQL_ERROR);
    CatalogueName schema(schemaName, narrow()), table(&tablePattern, narrow());
    if (narrow())
        check(SQLColumns(stmt_, nullptr, 0, schema.narrow(), schema.narrowLength(), table.narrow(),
                         table.narrowLength(), nullptr, 0));
    else
        check(SQLColumnsW(stmt_, nullptr, 0, schema.wide(), schema.wideLength(), table.wide(), table.wideLength(),
                          nullptr, 0));
}

int Statement::columnCount()
{
    if (!valid())
        fail(SQL_ERROR);
    SQLSMALLINT n = 0;
    check(SQLNumResultCols(stmt_, &n));
    return n;
}

// Fills a Column from SQLDescribeCol and three SQLColAttributeW queries. An attribute query that
// fails leaves that Column field at its default.
Column Statement::describe(int column)
{
    if (!valid())
        fail(SQL_ERROR);
    Column c;
    std::u16string name;
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
    SQLULEN size = 0;
    // Describes into buffer, grown once when the name is longer, and cuts it to the name.
    const auto describeInto = [&](auto& buffer, auto call) {
        // Example: for a 300-character name, the first call with 256 units reports nameLength 300.
        // Since 300 >= 256, the buffer grows to 301 and the call runs again, after which the
        // buffer is cut to 300.
        buffer.assign(256, 0);
        check(call(buffer));
        if (std::size_t(nameLength) >= buffer.size()) {
            buffer.assign(std::size_t(nameLength) + 1, 0);
            check(call(buffer));
        }
        // The cut is clamped to the buffer size and to zero, so a negative or oversized nameLength
        // cannot widen it.
        buffer.resize(std::min(buffer.size(), std::size_t(std::max<SQLSMALLINT>(nameLength, 0))));
    };
    if (narrow()) {
        // The driver's own bytes: the driver manager would take a name outside the BMP apart.
        std::string bytes;
        describeInto(bytes, [&](std::string& b) {
            return SQLDescribeCol(stmt_, SQLUSMALLINT(column), nm(b), SQLSMALLINT(b.size()), &nameLength, &type, &size,
                                  &digits, &nullable);
        });
        name = fromUtf8(bytes);
    } else {
        describeInto(name, [&](std::u16string& n) {
            return SQLDescribeColW(stmt_, SQLUSMALLINT(column), reinterpret_cast<SQLWCHAR*>(n.data()),
                                   SQLSMALLINT(n.size()), &nameLength, &type, &size, &digits, &nullable);
        });
    }
    // Through the wide calls a narrow driver's length may count UTF-8 bytes: a name outside ASCII
    // then comes with NULs after its real end.
    const std::size_t end = name.find(u'\0');
    if (end != std::u16string::npos)
        name.resize(end);
    c.name = std::move(name);
    c.sqlType = type;
    // Drivers report "unknown" as all bits set; keep such sizes from turning negative.
    c.columnSize = size > SQLULEN(0x7FFFFFFF) ? 0x7FFFFFFF : static_cast<long long>(size);
    c.decimalDigits = digits;
    // SQL_NULLABLE_UNKNOWN counts as nullable; only SQL_NO_NULLS gives false.
    c.nullable = nullable != SQL_NO_NULLS;
    SQLLEN autoUnique = SQL_FALSE;
    if (SQL_SUCCEEDED(SQLColAttributeW(stmt_, SQLUSMALLINT(column), SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0,
                                       nullptr, &autoUnique)))
        c.autoUnique = autoUnique == SQL_TRUE;
    SQLLEN unsignedType = SQL_FALSE;
    if (SQL_SUCCEEDED(SQLColAttributeW(stmt_, SQLUSMALLINT(column), SQL_DESC_UNSIGNED, nullptr, 0, nullptr,
                                       &unsignedType)))
        c.unsignedType = unsignedType == SQL_TRUE;
    // Type names are short; a longer one is cut, which no name compared with is.
    SQLWCHAR typeName[64] = {};
    SQLSMALLINT typeNameBytes = 0;
    // typeNameBytes counts bytes. Halved, it gives code units, capped at 63 so the array's last
    // slot stays zero. Example: INTEGER reports 14 bytes, which gives 7 units.
    if (SQL_SUCCEEDED(SQLColAttributeW(stmt_, SQLUSMALLINT(column), SQL_DESC_TYPE_NAME, typeName, sizeof typeName,
                                       &typeNameBytes, nullptr))) {
        const std::size_t units = std::min<std::size_t>(std::size(typeName) - 1,
                                                        std::size_t(std::max<SQLSMALLINT>(typeNameBytes, 0)) / sizeof(SQLWCHAR));
        c.typeName.assign(reinterpret_cast<const char16_t*>(typeName), units);
        const std::size_t end = c.typeName.find(u'\0');
        if (end != std::u16string::npos)
            c.typeName.resize(end);
    }
    return c;
}

// Returns false at the end of the result set; other failures throw.
bool Statement::fetch()
{
    if (!valid())
        fail(SQL_ERROR);
    const SQLRETURN rc = SQLFetch(stmt_);
    if (rc == SQL_NO_DATA)
        return false;
    check(rc);
    return true;
}

// Through SQLRowCount, this is the number of rows affected, or -1 when the driver cannot tell.
long long Statement::rowCount()
{
    if (!valid())
        fail(SQL_ERROR);
    SQLLEN n = 0;
    check(SQLRowCount(stmt_, &n));
    return n;
}

// SQL_NO_DATA is returned, not thrown. For SQLGetData it means the column was already read to its
// end, which callers reading in chunks rely on.
SQLRETURN Statement::getChunk(int column, SQLSMALLINT cType, void* buffer, SQLLEN bytes, SQLLEN* indicator)
{
    if (!valid())
        fail(SQL_ERROR);
    const SQLRETURN rc = SQLGetData(stmt_, SQLUSMALLINT(column), cType, buffer, bytes, indicator);
    if (rc != SQL_NO_DATA)
        check(rc);
    return rc;
}

// Returns false only for SQL NULL. The driver keeps one byte of capacity for a terminator, so a
// longer value gives capacity - 1 bytes with more set. Example: with capacity 256 and a 300-byte
// value, the indicator is 300, so length is 255 and more is true; the next call returns the rest.
bool Statement::getShortText(int column, char* buffer, std::size_t capacity, std::size_t& length, bool& more)
{
    SQLLEN indicator = 0;
    const SQLRETURN rc = getChunk(column, SQL_C_CHAR, buffer, SQLLEN(capacity), &indicator);
    if (rc == SQL_NO_DATA || indicator == SQL_NULL_DATA) {
        length = 0;
        more = false;
        return rc == SQL_NO_DATA;  // an empty value some drivers give as no data at all
    }
    more = indicator == SQL_NO_TOTAL || std::size_t(indicator) >= capacity;
    length = more ? capacity - 1 : std::size_t(indicator);
    return true;
}

// The message buffer is tiny because only the SQLSTATE is wanted; a cut message still counts as
// success. Returns an empty string when there is no first diagnostic record.
std::string Statement::firstState() const
{
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLWCHAR text[8];
    if (!SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_STMT, stmt_, 1, state, &native, text, SQLSMALLINT(std::size(text)),
                                      &length)))
        return {};
    std::string code;
    for (int i = 0; i < 5 && state[i]; ++i)
        code += char(state[i]);
    return code;
}

// With exact null, every failure throws through getChunk. Otherwise conversion losses are
// reported, not thrown. Example: 3.7 read as SQL_C_SBIGINT comes back as 3 with 01S07 and
// SQL_SUCCESS_WITH_INFO, so exact becomes false. An out-of-range value fails with a class 22
// state, which also only clears exact. Any other error still goes to fail.
void Statement::getFixed(int column, SQLSMALLINT cType, void* buffer, SQLLEN bytes, SQLLEN* indicator, bool* exact)
{
    if (!exact) {
        getChunk(column, cType, buffer, bytes, indicator);
        return;
    }
    if (!valid())
        fail(SQL_ERROR);
    *exact = true;
    const SQLRETURN rc = SQLGetData(stmt_, SQLUSMALLINT(column), cType, buffer, bytes, indicator);
    if (rc == SQL_SUCCESS || rc == SQL_NO_DATA)
        return;
    // A fraction cut off (01S07) or a value the type cannot hold (class 22, 07006): the value
    // read is not the one stored.
    const std::string state = firstState();
    const bool lossy = state == "01S07" || state.rfind("22", 0) == 0 || state == "07006";
    if (rc == SQL_SUCCESS_WITH_INFO) {
        *exact = !lossy;
        return;
    }
    if (!lossy)
        fail(rc);
    *exact = false;
}

// Returns false for SQL NULL; v starts at zero, so value is 0 when the driver wrote nothing.
bool Statement::getInteger(int column, long long& value, bool* exact)
{
    SQLLEN ind = 0;
    SQLBIGINT v = 0;
    getFixed(column, SQL_C_SBIGINT, &v, sizeof v, &ind, exact);
    value = v;
    return ind != SQL_NULL_DATA;
}

bool Statement::getDouble(int column, double& value, bool* exact)
{
    SQLLEN ind = 0;
    value = 0;
    getFixed(column, SQL_C_DOUBLE, &value, sizeof value, &ind, exact);
    return ind != SQL_NULL_DATA;
}

// Any nonzero byte reads as true.
bool Statement::getBit(int column, bool& value, bool* exact)
{
    SQLLEN ind = 0;
    unsigned char v = 0;
    getFixed(column, SQL_C_BIT, &v, sizeof v, &ind, exact);
    value = v != 0;
    return ind != SQL_NULL_DATA;
}

// This has no exact mode, so every failed conversion throws.
bool Statement::getDate(int column, SQL_DATE_STRUCT& value)
{
    SQLLEN ind = 0;
    value = {};
    getChunk(column, SQL_C_TYPE_DATE, &value, sizeof value, &ind);
    return ind != SQL_NULL_DATA;
}

bool Statement::getTimestamp(int column, SQL_TIMESTAMP_STRUCT& value)
{
    SQLLEN ind = 0;
    value = {};
    getChunk(column, SQL_C_TYPE_TIMESTAMP, &value, sizeof value, &ind);
    return ind != SQL_NULL_DATA;
}

// ---- parameters ------------------------------------------------------------------------------

void Statement::clearParameters()
{
    // The driver's bindings are reset before the Param buffers they point at are freed.
    if (valid())
        SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
    params_.clear();
}

// Grows params_ to reach index, leaving the slots in between null, which execute treats as
// unknown. Any earlier Param at that index is replaced by a fresh one, which the bind* caller
// rebinds at once.
Statement::Param& Statement::param(int index)
{
    if (!valid())
        fail(SQL_ERROR);
    if (index < 1)
        throw Error("07009", "Invalid parameter number");
    if (params_.size() < std::size_t(index))
        params_.resize(std::size_t(index));
    params_[std::size_t(index - 1)] = std::make_unique<Param>();
    return *params_[std::size_t(index - 1)];
}

// The buffer is null and the indicator is SQL_NULL_DATA, so the driver sends NULL as sqlType; the
// C type and the size 1 are placeholders the driver needs. kind stays Null.
void Statement::bindNull(int index, SQLSMALLINT sqlType)
{
    Param& p = param(index);
    p.indicator = SQL_NULL_DATA;
    check(SQLBindParameter(stmt_, SQLUSMALLINT(index), SQL_PARAM_INPUT, SQL_C_CHAR, sqlType, 1, 0, nullptr, 0,
                           &p.indicator));
}

// The value is copied into p.integer, whose address the driver reads at execute time.
void Statement::bindInteger(int index, long long value)
{
    Param& p = param(index);
    p.kind = Param::Integer;
    p.integer = value;
    p.indicator = 0;
    check(SQLBindParameter(stmt_, SQLUSMALLINT(index), SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                           &p.integer, 0, &p.indicator));
}

void Statement::bindDouble(int index, double value)
{
    Param& p = param(index);
    p.kind = Param::Double;
    p.real = value;
    p.indicator = 0;
    // 15 is given as the column size, the precision of a double.
    check(SQLBindParameter(stmt_, SQLUSMALLINT(index), SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                           &p.real, 0, &p.indicator));
}

// The length is counted in bytes and the column size in characters, with a minimum of 1. Example:
// u"abc" gives indicator 6 and size 3; an empty string gives size 1 and length 0.
void Statement::bindText(int index, std::u16string value)
{
    Param& p = param(index);
    p.kind = Param::Text;
    p.text = std::move(value);
    p.indicator = SQLLEN(p.text.size() * sizeof(char16_t));
    check(SQLBindParameter(stmt_, SQLUSMALLINT(index), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                           std::max<SQLULEN>(p.text.size(), 1), 0, wm(p.text), p.indicator, &p.indicator));
}

// SQL_LEN_DATA_AT_EXEC carries the total byte length, and the value pointer carries only index as
// the token for execute. The text itself is sent later by putLongData.
void Statement::bindLongText(int index, std::u16string value)
{
    Param& p = param(index);
    p.kind = Param::LongText;
    p.text = std::move(value);
    const SQLLEN bytes = SQLLEN(p.text.size() * sizeof(char16_t));
    p.indicator = SQL_LEN_DATA_AT_EXEC(bytes);
    check(SQLBindParameter(stmt_, SQLUSMALLINT(index), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WLONGVARCHAR,
                           std::max<SQLULEN>(p.text.size(), 1), 0,
                           reinterpret_cast<SQLPOINTER>(std::intptr_t(index)), 0, &p.indicator));
}

// This works as bindLongText does, with the raw bytes; the binary column size counts bytes.
void Statement::bindLongBinary(int index, std::string value)
{
    Param& p = param(index);
    p.kind = Param::LongBinary;
    p.bytes = std::move(value);
    const SQLLEN bytes = SQLLEN(p.bytes.size());
    p.indicator = SQL_LEN_DATA_AT_EXEC(bytes);
    check(SQLBindParameter(stmt_, SQLUSMALLINT(index), SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                           std::max<SQLULEN>(p.bytes.size(), 1), 0,
                           reinterpret_cast<SQLPOINTER>(std::intptr_t(index)), 0, &p.indicator));
}

} // namespace platform::odbc
