/*
 * Makes a PostgreSQL role whose statements the server logs, and reads back the statements one
 * backend sent. The constructor notes the log's size; statements() reads from that offset, joins
 * each LOG message of the given process id with its unprefixed further lines, then keeps the SQL
 * of "statement:" and "execute …:" messages, minus what the driver sends of its own accord.
 */
#include "tests/support/PgStatementLog.h"

#include "tests/support/Support.h"

#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace testsupport {

PgLogin pgLoggedRole(const QString& name)
{
    const PgServer& server = pg();
    const PgLogin login{name, server.password};
    // The role is created only if missing, so a later call only resets its password, logging and
    // grants.
    pgExec(QStringLiteral("DO $$BEGIN\n"
                          "  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1') THEN\n"
                          "    CREATE ROLE %1 LOGIN;\n"
                          "  END IF;\n"
                          "END$$;\n"
                          "ALTER ROLE %1 PASSWORD '%2';\n"
                          "ALTER ROLE %1 SET log_statement = 'all';\n"
                          "GRANT USAGE, CREATE ON SCHEMA public TO %1;\n")
               .arg(login.user, login.password));
    return login;
}

namespace {

void openLog(QFile& log)
{
    log.setFileName(pgLogFile());
    if (pgLogFile().isEmpty() || !log.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the PostgreSQL server log " + pgLogFile().toStdString());
}

} // namespace

PgStatementLog::PgStatementLog(int backendPid) : pid_(backendPid)
{
    QFile log;
    openLog(log);
    // Only what the server writes after this point counts; earlier lines are never read.
    start_ = log.size();
}

QStringList PgStatementLog::statements() const
{
    QFile log;
    openLog(log);
    log.seek(start_);
    const QString text = QString::fromUtf8(log.readAll());
    // A message begins with the default line prefix "%m [%p] "; its further lines carry none.
    static const QRegularExpression head(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d(\\.\\d+)? \\S+ \\[(\\d+)\\] (\\w+):  (.*)$"));
    // Lets the capture span a statement whose lines were joined into one message.
    static const QRegularExpression statement(QStringLiteral("^(statement|execute [^:]*): (.*)$"),
                                              QRegularExpression::DotMatchesEverythingOption);
    QStringList messages;
    bool ours = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = head.match(line);
        if (m.hasMatch()) {
            // A match sets ours until the next prefixed line, so continuation lines attach to our
            // message, while another backend's or a non-LOG line stops them.
            ours = m.captured(2).toInt() == pid_ && m.captured(3) == QLatin1String("LOG");
            if (ours)
                messages << m.captured(4);
        } else if (ours && !messages.isEmpty()) {
            messages.last() += QLatin1Char('\n') + line;
        }
    }
    QStringList found;
    for (const QString& message : messages) {
        const QRegularExpressionMatch m = statement.match(message);
        if (!m.hasMatch())
            continue;
        const QString sql = m.captured(2).trimmed();
        // These are the driver's own statement timeout, catalogue look-ups, name-length query and
        // plan releases.
        if (sql.startsWith(QLatin1String("SET statement_timeout")) || sql.contains(QLatin1String("pg_catalog."))
            || sql == QLatin1String("show max_identifier_length") || sql.startsWith(QLatin1String("DEALLOCATE \"_PLAN")))
            continue;
        found << sql;
    }
    return found;
}

} // namespace testsupport
