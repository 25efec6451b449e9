/*
 * Implements the text, error and environment parts of the ODBC wrapper: converters between UTF-8
 * and UTF-16, the Error type built from diagnostic records, the process-wide environment and the
 * test for a lost link. raise reads every diagnostic record of a handle, trims it, and for a
 * narrow driver passes it through repairByteWiseText, which relies on isUtf8 and fromUtf8, before
 * throwing it as Error. The Environment constructor switches LC_CTYPE to a UTF-8 locale before it
 * allocates its handle. dataSources steps SQLDataSourcesW from SQL_FETCH_FIRST through
 * SQL_FETCH_NEXT until SQL_NO_DATA.
 */
#include "platform/odbc/Odbc.h"
#include "platform/odbc/OdbcShared.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <string>

namespace platform::odbc {

using detail::lowerEquals;

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isUtf8(std::string_view s)
{
    // Lead bytes C0, C1 and F5 and above fail at once, because they could only start overlong
    // forms or code points past U+10FFFF. Here n counts only the continuation bytes.
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + n and must exist. For example, with size 2, i 0
        // and n 2, the check fails.
        if (i + n >= s.size())
            return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // E0 80 80 decodes to 0 and is overlong. F4 90 80 80 gives 0x110000. ED A0 80 gives
        // 0xD800, a surrogate.
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp < 0xE000))
            return false;
        i += n + 1;
    }
    return true;
}

} // namespace

// ---- text ------------------------------------------------------------------------------------

std::u16string fromUtf8(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    // Lenient: continuation bytes are not checked. A stray continuation byte, or a lead byte whose
    // sequence is cut off by the end, yields U+FFFD and advances one byte.
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        std::size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6 && i + 1 < s.size()) {
            cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
            n = 2;
        } else if ((c >> 4) == 0xE && i + 2 < s.size()) {
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            n = 3;
        } else if ((c >> 3) == 0x1E && i + 3 < s.size()) {
            cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            n = 4;
        }
        i += n;
        // For example, U+1F600 leaves 0xF600 after the subtraction. The high unit is then 0xD800 +
        // 0x3D and the low unit is 0xDC00 + 0x200, giving D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string toUtf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // A high surrogate joins only with a following low one: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600. A lone surrogate of either kind becomes U+FFFD, written as EF BF
        // BD.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

int narrowSqlType(int sqlType)
{
    switch (sqlType) {
    case SQL_WCHAR: return SQL_CHAR;
    case SQL_WVARCHAR: return SQL_VARCHAR;
    case SQL_WLONGVARCHAR: return SQL_LONGVARCHAR;
    default: return sqlType;
    }
}

// ---- errors ----------------------------------------------------------------------------------

Error::Error(std::vector<Diagnostic> records)
    : std::runtime_error(join(records)), records_(std::move(records))
{
    // With no records, join produced the fallback text, so one HY000 record carries it. This keeps
    // front() valid for sqlState() and nativeError().
    if (records_.empty())
        records_.push_back({"HY000", 0, what()});
}

Error::Error(const std::string& sqlState, const std::string& message)
    : std::runtime_error(message), records_{{sqlState, 0, message}}
{
}

std::string Error::join(const std::vector<Diagnostic>& records)
{
    std::string text;
    for (const Diagnostic& d : records) {
        if (!text.empty())
            text += '\n';
        text += d.message;
    }
    return text.empty() ? std::string("The ODBC call failed without a message.") : text;
}

// Each unit is taken as one byte. For example, units 00C3 00A9 become bytes C3 A9, which read back
// as the single unit U+00E9. Pure ASCII text is returned unchanged, and so is a lone 00E9, because
// it is not valid UTF-8.
std::u16string repairByteWiseText(std::u16string text)
{
    bool high = false;
    for (char16_t c : text) {
        // A unit above 0xFF cannot be a byte, so the text is already real UTF-16.
        if (c > 0xFF)
            return text;
        high = high || c >= 0x80;
    }
    if (!high)
        return text;
    std::string bytes(text.begin(), text.end());
    if (!isUtf8(bytes))
        return text;
    return fromUtf8(bytes);
}

void raise(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc, bool narrowDriver)
{
    // An invalid handle has no diagnostic records that could be read.
    if (rc == SQL_INVALID_HANDLE)
        throw Error("HY000", "Invalid ODBC handle.");
    std::vector<Diagnostic> records;
    // Record numbers start at 1. The loop ends at the first call that does not succeed, normally
    // SQL_NO_DATA after the last record.
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        std::u16string text(512, u'\0');
        SQLRETURN r = SQLGetDiagRecW(handleType, handle, i, state, &native,
                                     reinterpret_cast<SQLWCHAR*>(text.data()),
                                     SQLSMALLINT(text.size()), &length);
        // length counts characters without the terminator. If it reaches the buffer size, the
        // message was cut, so the same record is read again into a buffer of length + 1.
        if (r == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(text.size())) {
            text.assign(std::size_t(length) + 1, u'\0');
            r = SQLGetDiagRecW(handleType, handle, i, state, &native,
                               reinterpret_cast<SQLWCHAR*>(text.data()), SQLSMALLINT(text.size()), &length);
        }
        if (!SQL_SUCCEEDED(r))
            break;
        // A negative length counts as 0, and a length beyond the buffer is capped to it.
        text.resize(std::min<std::size_t>(std::size_t(std::max<SQLSMALLINT>(length, 0)), text.size()));
        // Trailing line breaks and NULs are dropped so that join's line breaks alone separate the
        // records.
        while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == 0))
            text.pop_back();
        if (narrowDriver)
            text = repairByteWiseText(std::move(text));
        // The SQLSTATE is five characters followed by the terminator.
        std::u16string st(reinterpret_cast<const char16_t*>(state), 5);
        records.push_back({toUtf8(st), long(native), toUtf8(text)});
    }
    throw Error(std::move(records));
}

// ---- environment -----------------------------------------------------------------------------

Environment& Environment::instance()
{
    // Never freed: connections held by static objects may outlive any other static.
    static Environment* env = new Environment;
    return *env;
}

void useUtf8Locale()
{
    // setlocale with nullptr only queries the locale. Nothing changes when the current LC_CTYPE
    // codeset is already UTF-8.
    if (std::setlocale(LC_CTYPE, nullptr) && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return;
    // Keep the language of the environment's locale where it has a UTF-8 form.
    std::string name = std::setlocale(LC_CTYPE, "") ? std::setlocale(LC_CTYPE, nullptr) : "C";
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return;
    // The codeset and modifier are cut off, so "de_DE.ISO-8859-1@euro" becomes "de_DE" and
    // "de_DE.UTF-8" is tried first. If no candidate is accepted, the environment's locale stays in
    // place.
    name = name.substr(0, name.find_first_of(".@"));
    for (const std::string& candidate : {name + ".UTF-8", std::string("C.UTF-8"), std::string("C.utf8")}) {
        if (std::setlocale(LC_CTYPE, candidate.c_str()))
            return;
    }
}

Environment::Environment()
{
    useUtf8Locale();
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    if (!SQL_SUCCEEDED(rc))
        throw Error("HY001", "Cannot allocate the ODBC environment.");
    // The ODBC version must be set on the environment before any connection handle is allocated
    // from it.
    rc = SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(rc))
        raise(SQL_HANDLE_ENV, env_, rc);
}

std::vector<DataSource> Environment::dataSources()
{
    std::vector<DataSource> list;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        // The buffers start zeroed, and the strings below are read up to the first NUL, so the
        // returned lengths go unused.
        SQLWCHAR name[SQL_MAX_DSN_LENGTH * 4 + 1] = {};
        SQLWCHAR description[1024] = {};
        SQLSMALLINT nameLength = 0, descriptionLength = 0;
        const SQLRETURN rc = SQLDataSourcesW(env_, direction, name, SQLSMALLINT(std::size(name)), &nameLength,
                                             description, SQLSMALLINT(std::size(description)), &descriptionLength);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            raise(SQL_HANDLE_ENV, env_, rc);
        list.push_back({std::u16string(reinterpret_cast<const char16_t*>(name)),
                        std::u16string(reinterpret_cast<const char16_t*>(description))});
        direction = SQL_FETCH_NEXT;
    }
    return list;
}

// The data sources are listed afresh on each call.
bool Environment::hasDataSource(std::u16string_view name)
{
    for (const DataSource& ds : dataSources())
        if (lowerEquals(ds.name, name))
            return true;
    return false;
}

// ---- shared --------------------------------------------------------------------------------

namespace detail {

// Only ASCII A–Z are folded, so "Ä" and "ä" still differ.
bool lowerEquals(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

bool saysLinkIsGone(const Error& error)
{
    for (const Diagnostic& d : error.records()) {
        // rfind with position 0 is a prefix test: any state of class 08 matches, as do the three
        // 57P states, in any record of the error.
        if (d.sqlState.rfind("08", 0) == 0 || d.sqlState == "57P01" || d.sqlState == "57P02" ||
            d.sqlState == "57P03")
            return true;
    }
    return false;
}

} // namespace detail

} // namespace platform::odbc
