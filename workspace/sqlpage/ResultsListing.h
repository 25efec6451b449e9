#pragma once
// The rows of a SELECT as the SQL page lists them, read on the statement's own thread: the reader
// fetches the rows and writes their lines while the GUI thread puts the lines already written into
// the results box, so that fetching and showing overlap.
#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

namespace platform::engine { class Query; }

// Appends one row of the query as the listing writes it: its values each closed by "|" on one
// line, or, with field names, one line per field (the name padded to 20, the value in single
// quotes) and three empty lines. paddedNames are the field names already padded. A value's own
// CR LF becomes one line break, as the box shows it.
void AppendListingRow(QString& out, platform::engine::Query& query, const QStringList& paddedNames,
                      bool showFieldNames);
QStringList PaddedFieldNames(const QStringList& names);

// The rows between two yields of a listing.
struct ListingGroup {
    QString text;              // the rows' lines joined by "\n"
    qsizetype firstRowEnd = 0;  // where the lines of the group's first row end in text
    int rows = 0;
};

// Reads the rest of an open query, in groups of rowsPerGroup rows, on the thread its statement
// lives on, and closes it after the last row; the GUI thread takes the groups.
class ListingReader {
public:
    ListingReader(const QStringList& names, bool showFieldNames, int rowsPerGroup);
    ListingReader(const ListingReader&) = delete;
    ListingReader& operator=(const ListingReader&) = delete;

    // On the statement's thread: reads until the rows end, stop() is called or stopRequested()
    // says so. A failure ends the rows; it is kept for error().
    void read(platform::engine::Query& query, const std::function<bool()>& stopRequested);

    enum class Taken { Group, NotYet, Ended };
    // Waits up to waitMs for the next group: Ended once the rows have ended (or an error ended
    // them), NotYet when none came in that time.
    Taken take(ListingGroup& group, int waitMs);
    // Ends the reading at the next row; returns at once.
    void stop();
    // Once read() has returned: what ended the rows early (null when they all came), and how
    // many rows were read before it.
    std::exception_ptr error() const;
    qsizetype rowsBeforeError() const;

private:
    bool put(ListingGroup&& group);

    const QStringList names_;
    const bool showFieldNames_;
    const int rowsPerGroup_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ListingGroup> groups_;
    bool finished_ = false;
    std::atomic<bool> stop_{false};
    std::exception_ptr error_;
    qsizetype rowsBeforeError_ = 0;
};
