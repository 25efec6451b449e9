// Conversions the engine's units share: wide text for the ODBC layer, its errors as engine errors,
// and "name=value" parameter lines.
#pragma once

#include "platform/engine/Engine.h"
#include "platform/odbc/Odbc.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace platform::engine::detail {

inline std::u16string wide(const QString& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size()));
}

inline QString qstr(std::u16string_view s)
{
    return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size()));
}

inline EngineError toEngineError(const odbc::Error& e)
{
    return EngineError(QString::fromUtf8(e.what()), QString::fromStdString(e.sqlState()), e.nativeError());
}

// The value of "name=value" among lines, names compared without regard to case.
inline QString lineValue(const QStringList& lines, const QString& name, bool* found = nullptr)
{
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return line.mid(eq + 1);
        }
    }
    if (found)
        *found = false;
    return {};
}

// A database's connection lent to a StatementThread; shared by the database, the thread and the
// threads it starts, whichever lets go of it last.
struct ConnectionLease {
    std::mutex mutex;
    std::condition_variable changed;
    std::shared_ptr<odbc::Connection> connection;
    bool lent = true;        // the StatementThread stands: the connection is its thread's
    bool finished = false;   // the thread has let go of the connection
    bool wedged = false;     // then a call on it from another thread did not come back
    bool abandoned = false;  // the database gave the connection up: the thread closes it itself
};

// The transaction of a connection, for the database component and a StatementThread alike.
// Throws EngineError with the driver's text.
void BeginTransaction(odbc::Connection& c);
// A commit that fails, or a link found lost, rolls back and throws.
void CommitTransaction(odbc::Connection& c);
// Never throws: a rollback the driver refuses leaves the link to be made afresh.
void RollbackTransaction(odbc::Connection& c);

} // namespace platform::engine::detail
