#pragma once
// What a connection of the program sent to a test server, read from the server's own log: for
// tests that run one table of cases on PostgreSQL and on MariaDB. Header-only: it asks the
// program's engine for the connection's id.
#include "platform/engine/Engine.h"
#include "tests/support/MariaStatementLog.h"
#include "tests/support/PgStatementLog.h"

#include <QStringList>

#include <optional>

namespace testsupport {

enum class Server { Postgres, Maria };

// The id by which the server's log names the connection of a database component.
inline qint64 serverConnectionId(const QString& databaseName, Server server)
{
    platform::engine::Query q;
    q.setDatabaseName(databaseName);
    q.sql() << (server == Server::Postgres ? QStringLiteral("SELECT pg_backend_pid()")
                                           : QStringLiteral("SELECT CONNECTION_ID()"));
    q.open();
    return q.fields(0).asString().toLongLong();
}

// The statements that connection sent from the moment this is made. On PostgreSQL the connection
// must be of a role whose statements are logged (pgLoggedRole); MariaDB logs every statement.
class ServerLog {
public:
    ServerLog(Server server, qint64 connectionId)
    {
        if (server == Server::Postgres)
            pg_.emplace(int(connectionId));
        else
            maria_.emplace(connectionId);
    }
    QStringList statements() const { return pg_ ? pg_->statements() : maria_->statements(); }

private:
    std::optional<PgStatementLog> pg_;
    std::optional<MariaStatementLog> maria_;
};

} // namespace testsupport
