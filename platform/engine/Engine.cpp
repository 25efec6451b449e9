#include "platform/engine/Engine.h"
#include "platform/engine/EngineSupport.h"

#include "platform/odbc/Odbc.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <thread>

namespace platform::engine {

namespace {
// How long a connection lent to a statement's thread may take to come back once the thread is
// done (freeing a large result takes a driver a few hundred milliseconds), and at closing.
constexpr int kReturnWaitMs = 3000;
constexpr int kCloseWaitMs = 500;
} // namespace

using detail::lineValue;
using detail::qstr;
using detail::toEngineError;
using detail::wide;

// ---- EngineError -----------------------------------------------------------------------------

EngineError::EngineError(const QString& message, const QString& sqlState, long nativeError)
    : std::runtime_error(message.toStdString()), sqlState_(sqlState), nativeError_(nativeError)
{
}

// ---- Database --------------------------------------------------------------------------------

Database::Database()
{
    Session::instance().registerDatabase(this);
}

Database::~Database()
{
    if (lease_ && !reclaimConnection(kCloseWaitMs))
        giveUpConnection(false);
    connection_.reset();
    Session::instance().unregisterDatabase(this);
}

void Database::setDatabaseName(const QString& name)
{
    databaseName_ = name;
}

bool Database::connected() const
{
    return (connection_ && connection_->connected()) || relink_;
}

bool Database::lent() const
{
    if (!lease_)
        return false;
    std::lock_guard lock(lease_->mutex);
    return lease_->lent;
}

void Database::refuseWhileLent() const
{
    throw EngineError(QStringLiteral("The connection of the database '%1' is busy running a statement.").arg(databaseName_));
}

void Database::setConnected(bool connect)
{
    if (lent())
        refuseWhileLent();
    if (!connect) {
        if (lease_ && !reclaimConnection(kReturnWaitMs))
            giveUpConnection(false);
        lease_.reset();
        connection_.reset();  // frees the statements of every dataset on it
        relink_ = false;
        inTransaction_ = false;
        dbmsName_.clear();
        dialect_ = SqlDialect{};
        return;
    }
    if (connected())
        return;
    const QString alias = !aliasName_.isEmpty() ? aliasName_ : databaseName_;
    if (alias.isEmpty())
        throw EngineError(QStringLiteral("No alias or database name is set for the connection."));
    QString dsn = alias;
    QString user;
    Session& session = Session::instance();
    const QStringList stored = session.aliasParams(alias);
    if (!stored.isEmpty()) {
        const QString aliasDsn = lineValue(stored, QStringLiteral("ODBC DSN"));
        if (!aliasDsn.trimmed().isEmpty())
            dsn = aliasDsn.trimmed();
        user = lineValue(stored, QStringLiteral("USER NAME"));
    }
    bool haveUser = false;
    const QString paramUser = lineValue(params_, QStringLiteral("user name"), &haveUser);
    if (haveUser)
        user = paramUser;
    const QString password = lineValue(params_, QStringLiteral("password"));
    auto c = std::make_shared<odbc::Connection>();
    try {
        c->connect(wide(dsn), wide(user), wide(password));
    } catch (const odbc::Error& e) {
        throw toEngineError(e);
    }
    connection_ = std::move(c);
    dsn_ = dsn;
    user_ = user;
    password_ = password;
    dbmsName_.clear();
    detectDialect();
}

void Database::connectAgain()
{
    auto c = std::make_shared<odbc::Connection>();
    try {
        c->connect(wide(dsn_), wide(user_), wide(password_));
    } catch (const odbc::Error& e) {
        throw toEngineError(e);
    }
    connection_ = std::move(c);  // frees what was still open on the old link
    relink_ = false;
    detectDialect();
}

odbc::Connection& Database::connection()
{
    if (lent())
        refuseWhileLent();
    if (lease_ && !reclaimConnection(kReturnWaitMs))
        giveUpConnection(true);
    if (!connected())
        throw EngineError(QStringLiteral("The database '%1' is not connected.").arg(databaseName_));
    if (relink_) {
        connectAgain();
    } else if (connection_->deadAfterFailure()) {
        if (inTransaction_)
            throw EngineError(QStringLiteral("The connection to the database was lost."), QStringLiteral("08S01"));
        connectAgain();
        if (onReconnect_)
            onReconnect_(dsn_);
    }
    return *connection_;
}

std::shared_ptr<detail::ConnectionLease> Database::lend()
{
    connection();  // a lease before comes back, a lost link is made again
    auto lease = std::make_shared<detail::ConnectionLease>();
    lease->connection = connection_;
    lease_ = lease;
    return lease;
}

bool Database::reclaimConnection(int waitMs)
{
    if (!lease_)
        return true;
    bool wedged = false;
    {
        std::unique_lock lock(lease_->mutex);
        if (lease_->lent)
            return false;
        if (!lease_->changed.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return lease_->finished; }))
            return false;
        wedged = lease_->wedged;
    }
    if (wedged) {
        giveUpConnection(true);
        return true;
    }
    lease_.reset();
    return true;
}

void Database::giveUpConnection(bool reconnect)
{
    if (const std::shared_ptr<detail::ConnectionLease> lease = std::move(lease_)) {
        std::lock_guard lock(lease->mutex);
        lease->abandoned = true;
        lease->changed.notify_all();
    }
    if (connection_) {
        connection_->detachStatements(std::this_thread::get_id());
        // Whoever lets go of it last closes it; never this thread, whose call could block.
        std::thread([c = std::move(connection_)]() mutable { c.reset(); }).detach();
        relink_ = true;
    }
    inTransaction_ = false;
    if (!reconnect || !relink_)
        return;
    QString failure;
    try {
        connectAgain();
    } catch (const EngineError& e) {
        failure = e.message();
    }
    if (onGiveUp_)
        onGiveUp_(dsn_, failure);
}

void Database::startTransaction()
{
    if (inTransaction_)
        throw EngineError(QStringLiteral("A transaction is already running on the database '%1'.").arg(databaseName_));
    detail::BeginTransaction(connection());
    inTransaction_ = true;
}

void Database::commit()
{
    if (!inTransaction_)
        return;
    inTransaction_ = false;
    detail::CommitTransaction(*connection_);
}

void Database::rollback()
{
    if (!inTransaction_)
        return;
    inTransaction_ = false;
    if (connection_ && connection_->connected())
        detail::RollbackTransaction(*connection_);
}

namespace detail {

void BeginTransaction(odbc::Connection& c)
{
    try {
        c.setAutoCommit(false);
    } catch (const odbc::Error& e) {
        throw toEngineError(e);
    }
}

void CommitTransaction(odbc::Connection& c)
{
    // A driver may report a commit on a broken link as done: the server has dropped the work.
    if (c.dead()) {
        RollbackTransaction(c);
        throw EngineError(QStringLiteral("The connection to the database was lost."), QStringLiteral("08S01"));
    }
    try {
        c.endTransaction(true);
    } catch (const odbc::Error& e) {
        RollbackTransaction(c);
        throw toEngineError(e);
    }
    try {
        c.setAutoCommit(true);
    } catch (const odbc::Error&) {
        c.markLost();  // a new connection has autocommit on
    }
}

void RollbackTransaction(odbc::Connection& c)
{
    try {
        c.endTransaction(false);
        c.setAutoCommit(true);
    } catch (const odbc::Error&) {
        // Autocommit switched on over an open transaction would commit it: the link is dropped
        // instead, and the server rolls back what it held.
        c.markLost();
    }
}

} // namespace detail

QString Database::dbmsName()
{
    if (dbmsName_.isEmpty()) {
        try {
            dbmsName_ = qstr(connection().infoText(SQL_DBMS_NAME));
        } catch (const odbc::Error& e) {
            throw toEngineError(e);
        }
    }
    return dbmsName_;
}

namespace {

// The first value of the first row of a statement run on c.
QString firstValue(odbc::Connection& c, const QString& sql)
{
    odbc::Statement statement(c);
    statement.execDirect(wide(sql));
    QString value;
    if (statement.fetch())
        statement.getText(1, value);
    return value;
}

} // namespace

void Database::detectDialect()
{
    odbc::Connection& c = *connection_;
    dialect_ = SqlDialect{};
    // A driver that does not say gets the reading of an unknown product.
    if (!c.dbmsName().empty()) {
        dbmsName_ = qstr(c.dbmsName());
        dialect_.product = SqlProductOf(dbmsName_);
    }
    if (dialect_.product == SqlProduct::MySQL) {
        // A mode that cannot be read leaves backslash escapes on: a literal written for them
        // may store a doubled backslash, one written without them could end early.
        try {
            const QString mode = firstValue(c, QStringLiteral("SELECT @@SESSION.sql_mode")).toUpper();
            const QStringList modes = mode.split(QLatin1Char(','));
            dialect_.noBackslashEscapes = modes.contains(QLatin1String("NO_BACKSLASH_ESCAPES"));
            dialect_.ansiQuotes = modes.contains(QLatin1String("ANSI_QUOTES")) || modes.contains(QLatin1String("ANSI"));
        } catch (const odbc::Error&) {
        }
    }
    SetCurrentSqlDialect(dialect_);
}

SqlReading Database::sessionReading()
{
    if (!ServerSettlesReading(dialect_))
        return PossibleReadings(dialect_).front();
    QString setting;
    try {
        setting = firstValue(connection(), QStringLiteral("SHOW standard_conforming_strings"));
    } catch (const odbc::Error& e) {
        throw toEngineError(e);
    }
    return PostgreSqlReading(setting.trimmed().compare(QLatin1String("off"), Qt::CaseInsensitive) != 0);
}

bool Database::linkLost() const
{
    // Asking the driver would race the thread the connection is lent to.
    if (lease_)
        return false;
    return connection_ && connection_->dead();
}

// ---- Param -----------------------------------------------------------------------------------

void Param::clear()
{
    kind_ = Kind::Null;
    text_.clear();
    bytes_.clear();
}

void Param::setString(const QString& v)
{
    clear();
    kind_ = Kind::String;
    text_ = v;
}

void Param::setMemo(const QString& v)
{
    clear();
    kind_ = Kind::Memo;
    text_ = v;
}

void Param::setBlob(const QByteArray& v)
{
    clear();
    kind_ = Kind::Blob;
    bytes_ = v;
}

void Param::setInteger(long long v)
{
    clear();
    kind_ = Kind::Integer;
    int_ = v;
}

void Param::setFloat(double v)
{
    clear();
    kind_ = Kind::Float;
    float_ = v;
}

// ---- DataSet ---------------------------------------------------------------------------------

DataSet::DataSet() = default;
DataSet::~DataSet() = default;

void DataSet::raise(const odbc::Error& error) const
{
    throw toEngineError(error);
}

void DataSet::raise(const QString& message) const
{
    throw EngineError(message);
}

Database& DataSet::database() const
{
    Database* db = Session::instance().findDatabase(databaseName_);
    if (!db)
        raise(QStringLiteral("The database '%1' is not connected.").arg(databaseName_));
    return *db;
}

odbc::Connection& DataSet::connection()
{
    return database().connection();
}

bool DataSet::active() const
{
    return stmt_ && stmt_->valid();
}

void DataSet::close()
{
    if (keepStatement_ && stmt_ && stmt_->valid()) {
        stmt_->closeCursor();
        kept_ = std::move(stmt_);
        keptFields_ = std::move(fields_);
    }
    stmt_.reset();
    fields_.clear();
    eof_ = true;
    deferredSql_.clear();
}

bool DataSet::eof() const
{
    if (!deferredSql_.isEmpty())
        const_cast<DataSet*>(this)->startDeferredRows();
    return eof_ || !active();
}

void DataSet::next()
{
    if (!deferredSql_.isEmpty())
        startDeferredRows();
    if (!active())
        raise(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (eof_)
        return;
    try {
        fetchRow();
    } catch (const odbc::Error& e) {
        raise(e);
    }
}

Field& DataSet::fields(int index)
{
    if (index < 0 || index >= fieldCount())
        raise(QStringLiteral("List index out of bounds (%1)").arg(index));
    return fields_[std::size_t(index)];
}

Field* DataSet::findField(const QString& name)
{
    for (Field& f : fields_)
        if (f.name_.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

Field& DataSet::fieldByName(const QString& name)
{
    Field* f = findField(name);
    if (!f)
        raise(QStringLiteral("Field '%1' not found").arg(name));
    return *f;
}

void DataSet::bind(odbc::Statement& stmt, const std::vector<Param*>& params) const
{
    int index = 0;
    for (const Param* p : params) {
        ++index;
        switch (p->kind_) {
        case Param::Kind::Null: stmt.bindNull(index); break;
        case Param::Kind::String: stmt.bindText(index, wide(p->text_)); break;
        case Param::Kind::Memo: stmt.bindLongText(index, wide(p->text_)); break;
        case Param::Kind::Blob: stmt.bindLongBinary(index, p->bytes_.toStdString()); break;
        case Param::Kind::Integer: stmt.bindInteger(index, p->int_); break;
        case Param::Kind::Float: stmt.bindDouble(index, p->float_); break;
        }
    }
}

void DataSet::openStatement(const QString& sql, const std::vector<Param*>& params)
{
    close();
    odbc::Connection& c = connection();
    try {
        stmt_ = std::make_unique<odbc::Statement>(c);
        if (params.empty()) {
            stmt_->execDirect(wide(sql));
        } else {
            stmt_->prepare(wide(sql));
            bind(*stmt_, params);
            stmt_->execute();
        }
        describe();
        if (fields_.empty())
            eof_ = true;  // a statement without a result: an empty dataset
        else
            fetchRow();
    } catch (const odbc::Error& e) {
        close();
        raise(e);
    }
}

void DataSet::deferRows(const QString& rowsSql)
{
    deferredSql_ = rowsSql;
}

void DataSet::startDeferredRows()
{
    const QString sql = deferredSql_;
    deferredSql_.clear();
    if (!active())
        return;
    try {
        auto stmt = std::make_unique<odbc::Statement>(connection());
        stmt->execDirect(wide(sql));
        stmt_ = std::move(stmt);
        if (stmt_->columnCount() != fieldCount())
            describe();
        if (fields_.empty())
            eof_ = true;
        else
            fetchRow();
    } catch (const odbc::Error& e) {
        close();
        raise(e);
    }
}

void DataSet::describe()
{
    const int n = stmt_->columnCount();
    fields_.clear();
    fields_.resize(std::size_t(n));
    const odbc::Connection* on = stmt_->connection();
    const SqlProduct product = on ? SqlProductOf(qstr(on->dbmsName())) : SqlProduct::Other;
    for (int i = 0; i < n; ++i) {
        const odbc::Column c = stmt_->describe(i + 1);
        const FieldTypeInfo info = mapSqlType(product, c.sqlType, c.columnSize, c.autoUnique, c.typeName, c.unsignedType);
        Field& f = fields_[std::size_t(i)];
        f.name_ = qstr(c.name);
        f.type_ = info.type;
        f.size_ = info.dataSize;
        f.fetch_ = info.value;
        f.kind_ = info.value;
        f.match_ = info.match;
        f.rowMatch_ = info.match;
        f.lowerCase_ = info.lowerCase;
        f.numbersAsText_ = product == SqlProduct::SQLite
                           && (f.fetch_ == ValueKind::Integer || f.fetch_ == ValueKind::Float
                               || f.fetch_ == ValueKind::Boolean);
        f.sqlType_ = c.sqlType;
        // Room for a whole value of a short column, so rows are read in one call.
        if (f.fetch_ != ValueKind::Bytes)
            f.text_.reserve(qsizetype(std::clamp<long long>(c.columnSize + 1, 32, 4096)));
    }
    eof_ = true;
}

namespace {

// A whole number of 64 bits as SQLite writes one it stores as an integer: "-"? and digits, no
// leading zero.
bool storedInteger(std::string_view t, long long& value)
{
    const std::size_t first = !t.empty() && t[0] == '-' ? 1 : 0;
    if (t.size() == first || t.size() > 20 || (t[first] == '0' && t.size() > first + 1))
        return false;
    if (!std::all_of(t.begin() + std::ptrdiff_t(first), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// A number with a fraction or an exponent, or an infinity, read whole.
bool storedReal(std::string_view t, double& value)
{
    if (t.empty() || t.size() > 40 || !std::all_of(t.begin(), t.end(), [](char c) { return c > ' ' && c <= '~'; }))
        return false;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// The text as the Latin-1 bytes the checks above read; false when it holds anything else.
bool asciiOf(QStringView t, char (&chars)[48], std::string_view& out)
{
    if (t.size() > qsizetype(sizeof chars))
        return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c > 0x7f)
            return false;
        chars[i] = char(c);
    }
    out = std::string_view(chars, std::size_t(t.size()));
    return true;
}

// The value in the kind of its column where the text is one of that kind.
bool numberInItsKind(ValueKind kind, std::string_view t, long long& whole, double& real)
{
    switch (kind) {
    case ValueKind::Integer:
        return storedInteger(t, whole);
    case ValueKind::Boolean:
        if (t == "0" || t == "1") {
            whole = t == "1";
            return true;
        }
        return false;
    case ValueKind::Float:
        // An integer past 2^53 keeps its digits.
        if (storedInteger(t, whole))
            return std::llabs(whole) <= (1LL << 53) && (real = double(whole), true);
        return storedReal(t, real);
    default:
        return false;
    }
}

} // namespace

void DataSet::takeTextInItsKind(Field& f)
{
    // The text is kept as it is when it is no value of the column's kind: a text, a REAL in an
    // integer column, an integer in a float column (whose digits a double may not hold).
    char chars[48];
    std::string_view t;
    if (f.fetch_ != ValueKind::Integer && f.fetch_ != ValueKind::Float && f.fetch_ != ValueKind::Boolean)
        return;
    if (asciiOf(f.text_, chars, t) && numberInItsKind(f.fetch_, t, f.int_, f.float_))
        return;
    f.kind_ = ValueKind::Text;
    double real = 0;
    if (asciiOf(f.text_, chars, t) && storedReal(t, real))
        f.rowMatch_ = ValueMatch::Text;
}

void DataSet::readStoredNumber(odbc::Statement& s, int column, Field& f)
{
    // A number's digits fit in a few bytes on the stack; only a value that is none becomes text.
    char chars[48];
    std::size_t length = 0;
    bool more = false;
    f.isNull_ = !s.getShortText(column, chars, sizeof chars, length, more);
    if (f.isNull_)
        return;
    if (!more && numberInItsKind(f.fetch_, std::string_view(chars, length), f.int_, f.float_))
        return;
    std::string whole(chars, length);
    if (more) {
        std::string rest;
        s.getNarrowText(column, rest);
        whole += rest;
    }
    f.text_ = QString::fromUtf8(whole);
    takeTextInItsKind(f);
}

void DataSet::fetchRow()
{
    if (!stmt_->fetch()) {
        eof_ = true;  // the last row's values stay, as the current record
        return;
    }
    eof_ = false;
    odbc::Statement& s = *stmt_;
    const int n = fieldCount();
    for (int i = 0; i < n; ++i) {
        Field& f = fields_[std::size_t(i)];
        // A caller may still hold the previous row's value; writing into that shared buffer would
        // detach it with a doubled capacity on every row. Start such a field afresh.
        if (!f.text_.isDetached())
            f.text_ = QString();
        if (!f.bytes_.isDetached())
            f.bytes_ = QByteArray();
        f.kind_ = f.fetch_;
        f.rowMatch_ = f.match_;
        if (f.numbersAsText_) {
            readStoredNumber(s, i + 1, f);
            continue;
        }
        bool exact = true;
        switch (f.fetch_) {
        case ValueKind::Text:
            f.isNull_ = !s.getText(i + 1, f.text_);
            if (f.lowerCase_)
                f.text_ = std::move(f.text_).toLower();
            break;
        case ValueKind::Date:
        case ValueKind::DateTime:
            f.isNull_ = !s.getText(i + 1, f.text_);
            f.dateParsed_ = false;
            break;
        case ValueKind::Integer:
            f.isNull_ = !s.getInteger(i + 1, f.int_, &exact);
            break;
        case ValueKind::Float:
            f.isNull_ = !s.getDouble(i + 1, f.float_, &exact);
            break;
        case ValueKind::Boolean: {
            bool b = false;
            f.isNull_ = !s.getBit(i + 1, b, &exact);
            f.int_ = b;
            break;
        }
        case ValueKind::Bytes:
            f.isNull_ = !s.getBytes(i + 1, f.bytes_);
            break;
        }
        if (!exact) {
            // Cut or refused in the column's type: the value as the database writes it. A driver
            // that gives a column only once has no more of it: the failure is told, not a guess.
            bool spent = false;
            f.isNull_ = !s.getText(i + 1, f.text_, &spent);
            f.kind_ = ValueKind::Text;
            if (spent)
                throw odbc::Error("07006", "The driver gave the value of the column \"" + odbc::toUtf8(detail::wide(f.name_))
                                               + "\" only cut or converted, and cannot give it again as it is stored.");
        }
    }
}

// ---- Query -----------------------------------------------------------------------------------

QString Query::parseParameters(const QString& s, const SqlReading& reading, QStringList* markerNames)
{
    QString out;
    out.reserve(s.size());
    SqlLexer lexer(s, reading);
    SqlToken token;
    SqlToken previous;           // the token before this one, when it was a ":"
    bool havePrevious = false;
    bool castBefore = false;     // that ":" followed another (a cast such as x::int)
    qsizetype copied = 0;
    const auto isColon = [&](const SqlToken& t) { return t.kind == SqlToken::Symbol && s[t.begin] == u':'; };
    while (lexer.next(token)) {
        if (havePrevious && !castBefore && token.kind == SqlToken::Word && token.begin == previous.end
            && (s[token.begin].isLetter() || s[token.begin] == u'_')) {
            out += QStringView(s).sliced(copied, previous.begin - copied);
            out += QLatin1Char('?');
            if (markerNames)
                markerNames->append(s.sliced(token.begin, token.end - token.begin));
            copied = token.end;
            havePrevious = false;
            continue;
        }
        const bool colon = isColon(token);
        castBefore = colon && havePrevious && previous.end == token.begin;
        havePrevious = colon;
        previous = token;
    }
    out += QStringView(s).sliced(copied);
    return out;
}

SqlReading Query::markerReading(const QString& text)
{
    Database* db = Session::instance().findDatabase(databaseName_);
    const SqlDialect dialect = db ? db->dialect() : CurrentSqlDialect();
    const std::vector<SqlReading> readings = PossibleReadings(dialect);
    const QString first = parseParameters(text, readings.front(), nullptr);
    const bool agree = std::all_of(readings.begin() + 1, readings.end(),
                                   [&](const SqlReading& r) { return parseParameters(text, r, nullptr) == first; });
    if (agree || !db || !ServerSettlesReading(dialect))
        return readings.front();
    return db->sessionReading();
}

void Query::prepareParams()
{
    const QString text = sql_.join(QLatin1Char('\n'));
    if (parsed_ && text == parsedFor_)
        return;
    markerNames_.clear();
    statementText_ = parseParameters(text, markerReading(text), &markerNames_);
    // A parameter that is still named keeps its value.
    std::vector<Param> fresh;
    for (const QString& name : markerNames_) {
        const auto same = [&](const Param& p) { return p.name_.compare(name, Qt::CaseInsensitive) == 0; };
        if (std::any_of(fresh.begin(), fresh.end(), same))
            continue;
        auto old = std::find_if(params_.begin(), params_.end(), same);
        Param p = old != params_.end() ? *old : Param();
        p.name_ = name;
        fresh.push_back(std::move(p));
    }
    params_ = std::move(fresh);
    parsedFor_ = text;
    parsed_ = true;
}

QString Query::sentText(std::vector<Param*>& markers)
{
    const QString text = sql_.join(QLatin1Char('\n'));
    if (!parsed_ || text != parsedFor_) {
        markers.clear();
        return text;
    }
    markers = markerParams();
    return statementText_;
}

std::vector<Param*> Query::markerParams()
{
    std::vector<Param*> list;
    list.reserve(std::size_t(markerNames_.size()));
    for (const QString& name : markerNames_)
        for (Param& p : params_)
            if (p.name_.compare(name, Qt::CaseInsensitive) == 0) {
                list.push_back(&p);
                break;
            }
    return list;
}

std::vector<Param>& Query::params()
{
    prepareParams();
    return params_;
}

Param& Query::paramByName(const QString& name)
{
    prepareParams();
    auto p = std::find_if(params_.begin(), params_.end(),
                          [&](const Param& x) { return x.name_.compare(name, Qt::CaseInsensitive) == 0; });
    if (p == params_.end())
        raise(QStringLiteral("Parameter '%1' not found").arg(name));
    return *p;
}

void Query::open()
{
    std::vector<Param*> markers;
    const QString text = sentText(markers);
    rowsAffected_ = -1;
    if (!keepStatement_) {
        openStatement(text, markers);
        return;
    }
    close();
    std::unique_ptr<odbc::Statement> statement = std::move(kept_);
    std::vector<Field> described = std::move(keptFields_);
    odbc::Connection& c = connection();
    try {
        if (!statement || !statement->valid() || preparedOn_ != &c || preparedText_ != text) {
            statement.reset();
            described.clear();
            preparedOn_ = nullptr;
            statement = std::make_unique<odbc::Statement>(c);
            statement->prepare(wide(text));
            preparedOn_ = &c;
            preparedText_ = text;
        }
        stmt_ = std::move(statement);
        bind(*stmt_, markers);
        stmt_->execute();
        if (!described.empty() && stmt_->columnCount() == int(described.size())) {
            fields_ = std::move(described);
            eof_ = true;
        } else {
            describe();
        }
        if (fields_.empty())
            eof_ = true;
        else
            fetchRow();
    } catch (const odbc::Error& e) {
        // Nothing kept of a statement that failed: the next open prepares it afresh.
        stmt_.reset();
        fields_.clear();
        eof_ = true;
        preparedOn_ = nullptr;
        raise(e);
    }
}

void Query::prepare()
{
    keepStatement_ = true;
}

void Query::unprepare()
{
    keepStatement_ = false;
    kept_.reset();
    keptFields_.clear();
    preparedOn_ = nullptr;
    preparedText_.clear();
}

Query::Query() = default;
Query::~Query() = default;

void Query::execSQL()
{
    std::vector<Param*> params;
    const QString text = sentText(params);
    close();
    rowsAffected_ = -1;
    odbc::Connection& c = connection();
    try {
        // A handle of a link since closed was freed with it.
        if (!execStatement_ || !execStatement_->isOn(c))
            execStatement_ = std::make_unique<odbc::Statement>(c);
        odbc::Statement& stmt = *execStatement_;
        bool rows;
        if (params.empty()) {
            rows = stmt.execDirect(wide(text));
        } else {
            stmt.prepare(wide(text));
            bind(stmt, params);
            rows = stmt.execute();
        }
        // SQL_NO_DATA: an UPDATE or DELETE that matched nothing.
        rowsAffected_ = rows ? int(std::clamp<long long>(stmt.rowCount(), -1, std::numeric_limits<int>::max())) : 0;
        stmt.closeCursor();
        stmt.clearParameters();
    } catch (const odbc::Error& e) {
        // A handle that failed is not trusted with the next statement.
        execStatement_.reset();
        raise(e);
    }
}

// ---- Table -----------------------------------------------------------------------------------

void Table::open()
{
    close();
    const QString trimmed = tableName_.trimmed();
    if (trimmed.isEmpty())
        raise(QStringLiteral("Missing TableName property"));
    const QString name = QuotedTableName(trimmed);
    // The fields from an empty result; the rows only when they are asked for, since some drivers
    // read a whole result into memory.
    openStatement(QStringLiteral("SELECT * FROM ") + name + QStringLiteral(" WHERE 1=0"), {});
    deferRows(QStringLiteral("SELECT * FROM ") + name);
}

} // namespace platform::engine
