#pragma once
// What the connection, statement and text parts of the ODBC layer share; not for its users.
#include "platform/odbc/Odbc.h"

#include <string>
#include <string_view>

namespace platform::odbc::detail {

inline const SQLWCHAR* w(std::u16string_view s)
{
    // An empty view may have a null data(); drivers want a real pointer.
    static const char16_t empty = 0;
    return reinterpret_cast<const SQLWCHAR*>(s.empty() ? &empty : s.data());
}

inline SQLWCHAR* wm(std::u16string_view s) { return const_cast<SQLWCHAR*>(w(s)); }

inline SQLCHAR* nm(std::string& s) { return reinterpret_cast<SQLCHAR*>(s.data()); }

// ASCII letters compared without regard to case.
bool lowerEquals(std::u16string_view a, std::u16string_view b);

// Connection exceptions, and the server ending the session (PostgreSQL's 57P01 to 57P03).
bool saysLinkIsGone(const Error& error);

constexpr SQLLEN kPutChunk = 64 * 1024;  // bytes per SQLPutData call

} // namespace platform::odbc::detail
