#include "tests/support/MariaStatementLog.h"

#include "tests/support/Support.h"

#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace testsupport {
namespace {

void openLog(QFile& log)
{
    const QString path = mariaLogFile();
    log.setFileName(path);
    if (path.isEmpty() || !log.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the MariaDB general log " + path.toStdString());
}

} // namespace

MariaStatementLog::MariaStatementLog(qint64 connectionId) : id_(connectionId)
{
    QFile log;
    openLog(log);
    start_ = log.size();
}

QList<MariaStatementLog::Entry> MariaStatementLog::entries() const
{
    QFile log;
    openLog(log);
    log.seek(start_);
    QByteArray bytes = log.readAll();
    // A line the server is still writing is left for the next reading.
    bytes.truncate(bytes.lastIndexOf('\n') + 1);
    const QString text = QString::fromUtf8(bytes);
    // An entry begins "yymmdd hh:mm:ss\t" (when the second changed) or "\t\t", then the connection
    // id right-aligned, the command and a tab; the lines of a statement after its first come as
    // they are.
    static const QRegularExpression head(
        QStringLiteral("^(?:\\d{6} [ \\d]\\d:\\d\\d:\\d\\d\\t|\\t\\t) *(\\d+) ([A-Z][A-Za-z ]*)\\t(.*)$"));
    QList<Entry> found;
    bool ours = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString& line = lines[i];
        const QRegularExpressionMatch m = head.match(line);
        if (m.hasMatch()) {
            ours = m.captured(1).toLongLong() == id_;
            if (ours)
                found.append({m.captured(2), m.captured(3)});
        } else if (ours && !found.isEmpty()) {
            found.last().text += QLatin1Char('\n') + line;
        }
    }
    return found;
}

QStringList MariaStatementLog::statements() const
{
    static const QRegularExpression timeout(QStringLiteral("^SET STATEMENT max_statement_time=\\d+ FOR "));
    QStringList found;
    for (const Entry& e : entries()) {
        if (e.command != QLatin1String("Query") && e.command != QLatin1String("Execute"))
            continue;
        QString sql = e.text;
        sql.remove(timeout);
        if (sql.contains(QLatin1String("INFORMATION_SCHEMA."), Qt::CaseInsensitive))
            continue;
        found << sql;
    }
    return found;
}

} // namespace testsupport
