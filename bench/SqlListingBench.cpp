// Listing a SELECT into the SQL page's results box, with the main window shown (Xvfb when
// QT_QPA_PLATFORM=xcb and DISPLAY are set, else offscreen), against a bare SQLFetch + SQLGetData
// loop that formats the same rows to the same text on a connection opened before: 100,000 to
// 1,000,000 rows of (integer, varchar(40), double) from SQLite and from PostgreSQL (QV_BENCH_DB
// runs one alone), the runs alternated, median of 5 (3 from 500,000 rows).
// Goals (bench/Goals.h):
// - at every size, on SQLite the listing within 1.1 times what no listing into a plain text box can
//   go below: the statement's run alone plus the box alone taking the same lines; on PostgreSQL
//   within 3 times the bare loop;
// - linear: its time per row at 1,000,000 rows within 1.1 times that at 100,000, taken against the
//   same growth of the box alone, a plain text box of the same size and font taking the same
//   lines in the same writes with no database behind it: the box's document costs a little more
//   per line the more lines it holds, and the listing may grow as much and no more;
// - Esc ends the statement within a tenth of a second at any moment of a listing, on both sides: in
//   the middle of the rows, inside the driver's execution of a statement that computes for
//   minutes, and on PostgreSQL in pg_sleep and in a wait for a row another session holds (each
//   pressed once the server reports the statement running);
// - closing the window during such a statement ends the program within a second (a copy of this
//   program run for it, told the moment of the close).
#include "bench/BareOdbc.h"
#include "bench/BenchWindow.h"
#include "bench/BoxAlone.h"
#include "bench/Goals.h"
#include "platform/engine/Engine.h"
#include "tests/support/Support.h"
#include "workspace/MainWindow.h"
#include "workspace/sqlpage/SqlCommandLine.h"

#include "ui_Main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTextDocument>
#include <QTimer>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 1000000;
constexpr int kSizes[] = {100000, 200000, 500000, 1000000};
constexpr int kRowsPerWrite = 100;  // the listing hands the box its rows a hundred at a time
constexpr double kSqliteGoal = 1.1;  // times the statement's run alone + the box alone
constexpr double kPgGoal = 3.0;      // times the bare loop

QString selectFor(int rows)
{
    return QStringLiteral("SELECT i, v, d FROM listing_bench WHERE i <= %1 ORDER BY i").arg(rows);
}

// The bare loop: every column read as text and the row written as "value|value|value|" lines, on a
// connection opened before the timing.
QString bareLoop(const bench::BareConnection& connection, int rows)
{
    SQLHSTMT stmt = connection.execute(selectFor(rows));
    QString text;
    char16_t buffer[256];
    SQLLEN ind = 0;
    bool first = true;
    while (SQLFetch(stmt) == SQL_SUCCESS) {
        if (!first)
            text += QLatin1Char('\n');
        first = false;
        for (SQLUSMALLINT col = 1; col <= 2; ++col) {
            SQLGetData(stmt, col, SQL_C_WCHAR, buffer, sizeof buffer, &ind);
            if (ind > 0)
                text += QStringView(buffer, qsizetype(ind / 2));
            text += QLatin1Char('|');
        }
        // The double in the program's own text form, shortest round trip in fixed notation.
        double d = 0;
        SQLGetData(stmt, 3, SQL_C_DOUBLE, &d, sizeof d, &ind);
        char digits[64];
        const auto end = std::to_chars(digits, digits + sizeof digits, d, std::chars_format::fixed);
        text += QLatin1String(digits, end.ptr - digits);
        text += QLatin1Char('|');
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return text;
}

void waitIdle()
{
    QEventLoop idle;
    QTimer::singleShot(0, &idle, &QEventLoop::quit);
    idle.exec();
    QCoreApplication::processEvents();
}

struct Side {
    const char* label;
    QString dsn, user, password;
    std::function<void(const QString&)> exec;
    bool pg;
};

void fill(const Side& side)
{
    side.exec(QStringLiteral("DROP TABLE IF EXISTS listing_bench"));
    side.exec(QStringLiteral("CREATE TABLE listing_bench (i integer primary key, v varchar(40), d double precision)"));
    if (side.pg)
        side.exec(QStringLiteral("INSERT INTO listing_bench SELECT g, 'row number ' || g || ' of the bench', g * 0.25 "
                                 "FROM generate_series(1, %1) g")
                      .arg(kRows));
    else
        side.exec(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                                 "INSERT INTO listing_bench SELECT x, 'row number ' || x || ' of the bench', x * 0.25 FROM n")
                      .arg(kRows));
    if (side.pg)
        side.exec(QStringLiteral("VACUUM ANALYZE listing_bench"));
}

// A statement that computes for minutes before its one row, on either side.
QString longExecution(const Side& side)
{
    return side.pg ? QStringLiteral("SELECT g, md5(g::text) FROM generate_series(1, 200000000) g")
                   : QStringLiteral("SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                    "WHERE x < 2000000000) SELECT x FROM c)");
}

// "SELECT count(*) ..." of the server's sessions that run a statement like `like`, waiting for a
// lock when `locked`.
QString runningOnServer(const QString& like, bool locked)
{
    return QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND query LIKE '%1'%2")
        .arg(like, locked ? QStringLiteral(" AND wait_event_type = 'Lock'") : QString());
}

bool answersNonZero(const QString& databaseName, const QString& sql)
{
    platform::engine::Query q;
    q.setDatabaseName(databaseName);
    q.sql() << sql;
    q.open();
    return !q.eof() && q.fields(0).asInteger() > 0;
}

// From Esc until the program is idle, the key pressed once `due` says so (looked at every 5 ms);
// median of 3. Negative when the statement ended before.
double escToIdle(TForm_Main& form, const QString& statement, const std::function<bool(qint64 msSinceRun)>& due)
{
    QPlainTextEdit* results = form.ui().Memo_Results;
    form.ui().Memo_SQL->setPlainText(statement);
    form.ui().Memo_SQL->setFocus();
    std::vector<double> times;
    for (int r = 0; r < 3; ++r) {
        QElapsedTimer sinceRun, sinceKey;
        QTimer look;
        look.setInterval(5);
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (sinceKey.isValid() || !due(sinceRun.elapsed()))
                return;
            look.stop();
            sinceKey.start();
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(form.ui().Memo_SQL, &esc);
        });
        results->clear();
        sinceRun.start();
        look.start();
        form.BitBtn_Execute2Click(form.ui().BitBtn_Execute2);
        waitIdle();
        look.stop();
        if (!sinceKey.isValid())
            return -1;
        times.push_back(double(sinceKey.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The copy of this program that closes its window during a statement:
//   --close-child DSN USER PASSWORD STATEMENT WHEN
// It runs STATEMENT on the SQL page and closes the window once WHEN holds: "ms:N", N ms after the
// start; "lines:N", the results box holds N lines; else an SQL count, on a second connection,
// that answers non-zero. It prints the moment of the close ("closed <steady clock ns>") and ends
// as the program ends.
int closeChild(int argc, char** argv)
{
    if (argc < 7)
        return 2;
    QApplication app(argc, argv);
    const bench::PrintedMessages messages;
    const QString dsn = QString::fromUtf8(argv[2]), user = QString::fromUtf8(argv[3]),
                  password = QString::fromUtf8(argv[4]), statement = QString::fromUtf8(argv[5]),
                  when = QString::fromUtf8(argv[6]);
    const bool afterMs = when.startsWith(QLatin1String("ms:"));
    const bool afterLines = when.startsWith(QLatin1String("lines:"));
    const int count = when.section(QLatin1Char(':'), 1).toInt();
    auto form = std::make_unique<TForm_Main>();
    form->Database.setDatabaseName(QStringLiteral("close_child"));
    form->Database.setAliasName(dsn);
    form->Database.params() << QStringLiteral("user name=") + user << QStringLiteral("password=") + password;
    form->Database.setConnected(true);
    form->Query.setDatabaseName(form->Database.databaseName());
    platform::engine::Database watcher;
    if (!afterMs && !afterLines) {
        watcher.setDatabaseName(QStringLiteral("close_child_watch"));
        watcher.setAliasName(dsn);
        watcher.params() << QStringLiteral("user name=") + user << QStringLiteral("password=") + password;
        watcher.setConnected(true);
    }
    form->show();
    form->ui().PageControl->setCurrentWidget(form->ui().TabSheet_CommandLine);
    form->ui().Memo_SQL->setPlainText(statement);
    QElapsedTimer sinceRun;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, [&] {
        const bool due = afterMs      ? sinceRun.elapsed() >= count
                         : afterLines ? form->ui().Memo_Results->document()->blockCount() >= count
                                      : answersNonZero(watcher.databaseName(), when);
        if (!due)
            return;
        look.stop();
        std::printf("closed %lld\n", steadyNs());
        std::fflush(stdout);
        form->close();
    });
    QTimer::singleShot(0, form.get(), [&] {
        sinceRun.start();
        look.start();
        form->BitBtn_Execute2Click(form->ui().BitBtn_Execute2);
    });
    const int code = app.exec();
    form.reset();
    return messages.any() ? 3 : code;
}

// From the close of the window in a copy of this program until that program has ended; median of
// 3. Negative when it did not say it closed, or ended badly.
double closeToExit(const Side& side, const QString& statement, const QString& when)
{
    std::vector<double> times;
    for (int r = 0; r < 3; ++r) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--close-child"), side.dsn, side.user, side.password, statement, when});
        QByteArray out;
        while (!out.contains('\n') && child.waitForReadyRead(60000))
            out += child.readAllStandardOutput();
        if (!child.waitForFinished(60000))
            child.kill();
        const qint64 ended = steadyNs();
        out += child.readAllStandardOutput();
        const int at = out.indexOf("closed ");
        if (at < 0 || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return -1;
        const qint64 closed = out.mid(at + 7).trimmed().split('\n').first().toLongLong();
        times.push_back(double(ended - closed) / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Esc to idle and close to exit at each moment a statement may be at.
void measureStops(bench::Goals& goals, TForm_Main& form, const Side& side)
{
    platform::engine::Database watcher, holder;
    if (side.pg) {
        for (platform::engine::Database* db : {&watcher, &holder}) {
            db->setDatabaseName(db == &watcher ? QStringLiteral("listing_bench_watch") : QStringLiteral("listing_bench_hold"));
            db->setAliasName(side.dsn);
            db->params() << QStringLiteral("user name=") + side.user << QStringLiteral("password=") + side.password;
            db->setConnected(true);
        }
    }
    const auto onServer = [&](const QString& sql) {
        return [&watcher, sql](qint64) { return answersNonZero(watcher.databaseName(), sql); };
    };
    QPlainTextEdit* results = form.ui().Memo_Results;
    struct Moment {
        const char* what;
        QString statement;
        std::function<bool(qint64)> due;
        QString closeWhen;  // the same moment for the copy that closes its window
        bool locked;
    };
    const auto afterMs = [](qint64 wait) { return [wait](qint64 ms) { return ms >= wait; }; };
    const QString executing = runningOnServer(QStringLiteral("%generate_series%"), false);
    const QString sleeping = runningOnServer(QStringLiteral("SELECT pg_sleep%"), false);
    const QString locked = runningOnServer(QStringLiteral("%FOR UPDATE%"), true);
    // Both drivers read the whole result in the execution: the rows come after it.
    std::vector<Moment> moments{{"in the middle of the rows", selectFor(kRows),
                                 [&](qint64) { return results->document()->blockCount() >= 100000; },
                                 QStringLiteral("lines:100000"), false}};
    if (side.pg) {
        moments.push_back({"inside a long execution", longExecution(side), onServer(executing), executing, false});
        moments.push_back({"in pg_sleep", QStringLiteral("SELECT pg_sleep(60)"), onServer(sleeping), sleeping, false});
        moments.push_back({"waiting for a locked row", QStringLiteral("SELECT v FROM listing_bench WHERE i = 1 FOR UPDATE"),
                           onServer(locked), locked, true});
    } else {
        // SQLite shows no running statement: Esc comes well into it.
        moments.push_back({"inside a long execution", longExecution(side), afterMs(300), QStringLiteral("ms:300"), false});
    }
    for (const Moment& m : moments) {
        if (m.locked) {
            holder.startTransaction();
            platform::engine::Query hold;
            hold.setDatabaseName(holder.databaseName());
            hold.sql() << QStringLiteral("UPDATE listing_bench SET v = v WHERE i = 1");
            hold.execSQL();
        }
        const double tEsc = escToIdle(form, m.statement, m.due);
        const double tClose = closeToExit(side, m.statement, m.closeWhen);
        if (m.locked)
            holder.rollback();
        std::printf("%-10s %-28s Esc to idle %.3f s, close to exit %.3f s\n", side.label, m.what, tEsc, tClose);
        if (tEsc < 0)
            goals.fail((std::string(side.label) + " " + m.what + ": the statement ended before Esc").c_str());
        else
            goals.check((std::string(side.label) + " Esc to idle " + m.what + " / 0.1 s").c_str(), tEsc / 0.1, 1.0);
        if (tClose < 0)
            goals.fail((std::string(side.label) + " " + m.what + ": the copy that closes its window failed").c_str());
        else
            goals.check((std::string(side.label) + " close to exit " + m.what + " / 1 s").c_str(), tClose, 1.0);
    }
}

void runSide(bench::Goals& goals, const Side& side)
{
    fill(side);
    TForm_Main form;
    form.Database.setDatabaseName(QStringLiteral("listing_bench"));
    form.Database.setAliasName(side.dsn);
    form.Database.params() << QStringLiteral("user name=") + side.user << QStringLiteral("password=") + side.password;
    form.Database.setConnected(true);
    form.Query.setDatabaseName(form.Database.databaseName());
    form.show();
    form.ui().PageControl->setCurrentWidget(form.ui().TabSheet_CommandLine);
    QApplication::processEvents();

    QPlainTextEdit* results = form.ui().Memo_Results;
    const bench::BareConnection connection(side.dsn, side.user, side.password);
    double perRow[4] = {}, alonePerRow[4] = {};
    for (int k = 0; k < 4; ++k) {
        const int rows = kSizes[k];
        const int rounds = rows <= 200000 ? 5 : 3;
        QString bareText;
        std::vector<double> runs;
        form.ui().Memo_SQL->setPlainText(selectFor(rows));
        const std::vector<double> t = bench::alternate(rounds, {
            [&] { bareText = bareLoop(connection, rows); },
            [&] {
                form.BitBtn_Execute2Click(form.ui().BitBtn_Execute2);
                waitIdle();
            },
            [&] { bench::boxAlone(*results, bareText, kRowsPerWrite); },
            [&] { runs.push_back(connection.runSeconds(selectFor(rows))); },
        });
        std::sort(runs.begin(), runs.end());
        const double tRun = runs[runs.size() / 2];
        const double tBare = t[0], tList = t[1], tAlone = t[2];
        perRow[k] = tList / rows;
        alonePerRow[k] = tAlone / rows;
        const bool same = results->toPlainText() == bareText;
        std::printf("%-10s %8d rows   bare fetch as text %.3f s   listing %.3f s   the box alone %.3f s   %s\n", side.label,
                    rows, tBare, tList, tAlone, same ? "same text" : "TEXT DIFFERS");
        if (!same)
            goals.fail("the listing's text differs from the bare loop's");
        std::printf("%-10s %8d rows   the statement's run alone %.3f s; run + the box alone %.3f s = %.2fx the bare loop, "
                    "the listing %.2fx that%s\n",
                    side.label, rows, tRun, tRun + tAlone, (tRun + tAlone) / tBare, tList / (tRun + tAlone),
                    side.pg ? " (for information)" : "");
        const std::string what = std::string(side.label) + (side.pg ? " listing / bare loop, " : " listing / (run + box alone), ")
                                 + std::to_string(rows) + " rows";
        goals.check(what.c_str(), side.pg ? tList / tBare : tList / (tRun + tAlone), side.pg ? kPgGoal : kSqliteGoal);
    }
    const double growth = perRow[3] / perRow[0];
    const double aloneGrowth = alonePerRow[3] / alonePerRow[0];
    std::printf("%-10s time per row, 1,000,000 against 100,000 rows: listing %.2f, the box alone %.2f (for information)\n",
                side.label, growth, aloneGrowth);
    const std::string what = std::string(side.label) + " listing's growth per row / the box's";
    goals.check(what.c_str(), growth / aloneGrowth, 1.1);

    measureStops(goals, form, side);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--close-child") == 0)
        return closeChild(argc, argv);
    testsupport::installOdbcEnvironment();
    QApplication app(argc, argv);
    testsupport::TempHome home;
    const bench::PrintedMessages messages;
    bench::Goals goals;

    if (bench::runsDatabase("sqlite")) {
        platform::engine::Database setup;
        setup.setDatabaseName(QStringLiteral("listing_bench_setup"));
        setup.setAliasName(testsupport::sqliteDsn());
        setup.setConnected(true);
        runSide(goals, {"SQLite", testsupport::sqliteDsn(), {}, {},
                        [](const QString& sql) {
                            platform::engine::Query q;
                            q.setDatabaseName(QStringLiteral("listing_bench_setup"));
                            q.sql() << sql;
                            q.execSQL();
                        },
                        false});
    }
    if (bench::runsDatabase("pg")) {
        if (testsupport::pgAvailable()) {
            const auto& pg = testsupport::pg();
            runSide(goals, {"PostgreSQL", pg.dsn, pg.user, pg.password, [](const QString& sql) { testsupport::pgExec(sql); },
                            true});
        } else {
            std::printf("PostgreSQL skipped: %s\n", qPrintable(testsupport::pgUnavailableReason()));
        }
    }
    if (messages.any())
        goals.fail("a message was shown");
    return goals.exitCode();
}
