#pragma once
// What a connection really sent to the MariaDB test server, read back from the server's general
// log, which records every statement it receives before running it.
#include <QString>
#include <QStringList>

namespace testsupport {

// Reads the general log from the moment it is made: statements() are those that the connection of
// that id (SELECT CONNECTION_ID() on it) sent since, in order. What a call sent is in the log when
// the call has returned.
class MariaStatementLog {
public:
    explicit MariaStatementLog(qint64 connectionId);
    // The text of each statement run directly and each prepared statement executed (with its
    // parameters written in as the server logs them). Left out is what the driver sends of its own
    // accord: the statement timeout it puts before a statement ("SET STATEMENT max_statement_time=N
    // FOR ") and its catalogue look-ups (over INFORMATION_SCHEMA). The driver prepares every
    // statement: one that the server refuses to prepare (a syntax error, an unknown column) is not
    // in the log at all.
    QStringList statements() const;

    struct Entry {
        QString command;  // "Query", "Prepare", "Execute", "Close stmt", "Quit", ...
        QString text;
    };
    // Everything the log holds of that connection since, as the server wrote it.
    QList<Entry> entries() const;

private:
    qint64 id_;
    qint64 start_ = 0;
};

} // namespace testsupport
