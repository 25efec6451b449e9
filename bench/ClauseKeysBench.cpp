// What the stored clauses of a table without keys cost when its rows hold long text, which takes
// part in them: a table of 2,000 rows (a short text, a number, a long text of a given length) on
// SQLite and on PostgreSQL, found whole. For each length of the long text: the memory the found
// records' keys take (their characters, two bytes each), the walk that gathers them, and showing
// the next record (fetched by its clause, its memo loaded by the clause again), painted.
// Prints the measures; no goal is checked.
#include "bench/BenchWindow.h"
#include "platform/engine/Engine.h"
#include "platform/modal/Modal.h"
#include "tests/support/Support.h"
#include "workspace/MainWindow.h"
#include "workspace/tablepage/QueryByExample.h"
#include "workspace/tablepage/TablePage.h"

#include "ui_Main.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int kRows = 2000;

void run(const char* label, const QString& dsn, const QString& user, const QString& password, const QString& dbType,
         bool pg)
{
    for (const int length : {16, 200, 1000, 10000, 100000}) {
        TForm_Main form;
        TDataBaseObj db;
        bench::connectWindow(form, db, QStringLiteral("clause_bench_db"), dbType, dsn, user, password);
        const auto execSql = [&](const QString& sql) {
            platform::engine::Query q;
            q.setDatabaseName(form.Database.databaseName());
            q.sql() << sql;
            q.execSQL();
        };
        execSql(QStringLiteral("DROP TABLE IF EXISTS clause_bench"));
        execSql(pg ? QStringLiteral("CREATE TABLE clause_bench (name varchar(30), n integer, body text)")
                   : QStringLiteral("CREATE TABLE clause_bench (name VARCHAR(30), n INTEGER, body TEXT)"));
        // Every row's text differs from the others' in its last characters only.
        const QString body = QStringLiteral("'%1' || g").arg(QString(length - 5, QLatin1Char('x')));
        execSql(pg ? QStringLiteral("INSERT INTO clause_bench SELECT 'name', 1, %1 FROM generate_series(1, %2) g")
                         .arg(body)
                         .arg(kRows)
                   : QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < %2)"
                                    " INSERT INTO clause_bench SELECT 'name', 1, %1 FROM s")
                         .arg(body)
                         .arg(kRows));

        MainState& state = form.state();
        state.CurrentTable = QStringLiteral("clause_bench");
        form.resize(798, 606);
        form.show();
        QApplication::processEvents();
        TablePageEnv env = form.tablePageEnv();
        BuildTablePage(env);
        state.InQueryMode = true;
        state.ContinueQuery = true;
        state.WherePresent = false;
        ClearTablePage(form.ui());
        QElapsedTimer t;
        t.start();
        ExecuteQuery(env);
        const double walk = double(t.nsecsElapsed()) / 1e6;
        state.InQueryMode = false;
        qsizetype chars = 0;
        for (const QString& key : state.RecordKeys)
            chars += key.size();

        const int steps = 50;
        state.RecordIndex = 0;
        form.BitBtn_FirstClick(nullptr);
        t.restart();
        for (int i = 0; i < steps; ++i) {
            form.BitBtn_FirstClick(form.ui().BitBtn_Next);
            QApplication::processEvents();
        }
        const double next = double(t.nsecsElapsed()) / 1e6 / steps;
        std::printf("%-10s text of %6d: %lld keys, %9.2f MB of keys (%6lld characters a key), walk %8.1f ms,"
                    " next record %7.2f ms\n",
                    label, length, static_cast<long long>(state.RecordKeys.size()), double(chars) * 2 / 1e6,
                    static_cast<long long>(chars / std::max<qsizetype>(1, state.RecordKeys.size())), walk, next);
        form.state().CurrentDatabase = nullptr;
    }
}

} // namespace

int main(int argc, char** argv)
{
    testsupport::installOdbcEnvironment();
    QApplication app(argc, argv);
    testsupport::TempHome home;
    bench::PrintedMessages messages;
    run("SQLite", testsupport::sqliteDsn(), {}, {}, QStringLiteral("SQLITE"), false);
    if (testsupport::pgAvailable()) {
        const auto& pg = testsupport::pg();
        run("PostgreSQL", pg.dsn, pg.user, pg.password, QStringLiteral("POSTGRESQL"), true);
    } else {
        std::printf("PostgreSQL skipped: %s\n", testsupport::pgUnavailableReason().toUtf8().constData());
    }
    return messages.any() ? 1 : 0;
}
