/*
 * Decides, before a text is sent, whether the connected database would read it as one statement.
 * Both public functions hand a reading function to ReadAsDatabase, which applies it under every
 * reading the dialect may have. When all readings agree, that answer stands without a server round
 * trip. Otherwise the session's reading is asked for once, and a dialect the server cannot settle
 * or a failed query leaves the answer unknown. RefuseStatementText turns an unknown reading, an
 * unclosed part or a second statement into an error message that shows the text, checked in that
 * order.
 */
#include "workspace/sqlpage/StatementCheck.h"

#include "components/Utils.h"
#include "platform/engine/Engine.h"

#include <algorithm>
#include <optional>

using namespace platform::engine;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// What `read` makes of Text by the database's reading: by its one reading, or by the readings it
// may have when they agree, else by the session's when the server can say; nullopt when it cannot
// be told (reason then holds the driver's text, when there is one).
template <class Read>
auto ReadAsDatabase(const QString& Text, Database& Database, QString* reason, Read read)
    -> std::optional<decltype(read(SqlReading{}))>
{
    const SqlDialect& dialect = Database.dialect();
    const std::vector<SqlReading> readings = PossibleReadings(dialect);
    const auto first = read(readings.front());
    const bool agree = std::all_of(readings.begin() + 1, readings.end(),
                                   [&](const SqlReading& r) { return read(r) == first; });
    if (agree)
        return first;
    if (!ServerSettlesReading(dialect))
        return std::nullopt;
    try {
        // Only reached when the readings disagree and the dialect lets the server decide; the read
        // function is applied once more, to the reading the session reports.
        return read(Database.sessionReading());
    } catch (const EngineError& error) {
        // reason stays untouched when it is null, when the readings agreed, or when the server
        // could not settle the reading.
        if (reason)
            *reason = error.message();
        return std::nullopt;
    }
}

} // namespace

StatementCount CountStatements(const QString& Text, Database& Database, QString* reason)
{
    // Ambiguous covers both a dialect the server cannot settle and a failed session query; reason
    // is filled only in the second case.
    const std::optional<bool> one =
        ReadAsDatabase(Text, Database, reason, [&](const SqlReading& r) { return HoldsOneStatement(Text, r); });
    if (!one)
        return StatementCount::Ambiguous;
    return *one ? StatementCount::One : StatementCount::Several;
}

bool RefuseStatementText(const QString& Text, Database& Database)
{
    // Both facts are read in one ReadAsDatabase call, so the readings must agree on the pair and
    // the session is asked at most once, not once per fact. A text that is one statement under
    // every reading but unclosed under only one still counts as a disagreement.
    struct Shape {
        UnclosedPart unclosed;
        bool one;
        bool operator==(const Shape&) const = default;
    };
    QString reason;
    const std::optional<Shape> shape = ReadAsDatabase(Text, Database, &reason, [&](const SqlReading& r) {
        return Shape{FirstUnclosedPart(Text, r), HoldsOneStatement(Text, r)};
    });
    if (!shape) {
        // The driver's text is added in parentheses only when asking the session failed; otherwise
        // the message just says the reading could not be told.
        AppMessageDlg(QStringLiteral("Only one statement is run at a time, and this text may hold more than one: "
                                     "databases read its quotes and comments differently, and which reading is "
                                     "this database's could not be told")
                          + (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')'))
                          + QStringLiteral(". Nothing was sent to the database.") + kCrLf + kCrLf + Text,
                      mtError, mbOK);
        return true;
    }
    // An unclosed part is reported before the count; its message says the rest of the text would
    // be swallowed, which holds whatever the count is.
    if (shape->unclosed != UnclosedPart::None) {
        const QString what = shape->unclosed == UnclosedPart::Literal ? QStringLiteral("a quote")
                             : shape->unclosed == UnclosedPart::Name  ? QStringLiteral("a quoted name")
                                                                      : QStringLiteral("a comment");
        AppMessageDlg(QStringLiteral("This text holds ") + what
                          + QStringLiteral(" that is never closed, so the database would read all that follows it "
                                           "as part of it. Nothing was sent to the database.")
                          + kCrLf + kCrLf + Text,
                      mtError, mbOK);
        return true;
    }
    if (!shape->one) {
        AppMessageDlg(QStringLiteral("Only one statement is run at a time, and this text holds more than one (a \";\" "
                                     "outside quotes and comments is followed by more). Nothing was sent to the "
                                     "database.")
                          + kCrLf + kCrLf + Text,
                      mtError, mbOK);
        return true;
    }
    return false;
}
