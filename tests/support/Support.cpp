#include "tests/support/Support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTextStream>

#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>

#include <cerrno>
#include <signal.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {
namespace {

constexpr const char* kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
constexpr const char* kPgDriver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";
constexpr const char* kMariaDriver = "/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so";
constexpr const char* kMariaDriverName = "MariaDB Unicode";
constexpr const char* kRunPrefix = "quorvel-test-";

// A test server of one kind, found or started once per process.
struct Fixture {
    bool looked = false;  // the env file read, or a start tried
    bool own = false;     // started by this process, stopped at exit
    QString dir;
    QString reason;       // why there is none; empty when there is
};

struct State {
    bool installed = false;
    pid_t owner = 0;          // only this process cleans up (not a forked death-test child)
    QString run;
    Fixture pgServer;
    PgServer pg;
    QString psql, pgSocketDir, pgAdmin, pgLog;
    Fixture mariaServer;
    MariaServer maria;
    QString mariaClient, mariaSocket, mariaAdmin, mariaAdminPassword, mariaLog;
};

State& state()
{
    static State s;
    return s;
}

bool writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(text) == text.size();
}

[[noreturn]] void fatal(const QString& what)
{
    std::fprintf(stderr, "testsupport: %s\n", qPrintable(what));
    std::fflush(stderr);
    std::_Exit(2);
}

// Runs the server script of a kind, pg-server.sh or maria-server.sh; its messages go to our stderr.
bool runServerScript(const char* kind, const char* command, const QString& dir)
{
    const QString script = QStringLiteral(QV_SOURCE_DIR "/tests/support/") + QString::fromLatin1(kind)
                           + QStringLiteral("-server.sh");
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("/bin/bash"), {script, QString::fromLatin1(command), dir});
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A zombie counts as dead: a killed test may wait a while for its parent to reap it.
bool processAlive(pid_t pid)
{
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return !(close > 0 && close + 2 < text.size() && text.at(close + 2) == 'Z');
}

// A folder of a test process that died without cleaning up (a crash, a kill): stop the server it
// may have started and remove it, so crashed runs do not pile up servers.
void sweepAbandonedRuns()
{
    QDir tmp(QDir::tempPath());
    const auto entries =
        tmp.entryInfoList({QString::fromLatin1(kRunPrefix) + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        QFile pidFile(e.filePath() + QStringLiteral("/owner.pid"));
        if (!pidFile.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const pid_t pid = pidFile.readAll().trimmed().toInt(&ok);
        if (!ok || pid <= 0 || processAlive(pid))
            continue;
        for (const char* kind : {"pg", "maria"}) {
            const QString dir = e.filePath() + QLatin1Char('/') + QString::fromLatin1(kind);
            if (QFileInfo::exists(dir))
                runServerScript(kind, "stop", dir);
        }
        QDir(e.filePath()).removeRecursively();
    }
}

void cleanup()
{
    State& s = state();
    if (!s.installed || s.owner != ::getpid())
        return;
    if (s.pgServer.own)
        runServerScript("pg", "stop", s.pgServer.dir);
    if (s.mariaServer.own)
        runServerScript("maria", "stop", s.mariaServer.dir);
    if (!s.run.isEmpty())
        QDir(s.run).removeRecursively();
    s.installed = false;
}

void ensureInstalled()
{
    if (!state().installed)
        installOdbcEnvironment();
}

std::string toStd(const QString& s)
{
    return s.toStdString();
}

void writeDsn(const QString& name, const QString& driver, const QStringList& attributes)
{
    // Written through odbcinst so its lookup cache forgets the old values (the drivers read their
    // attributes through it); a file written behind its back would be seen only 20 s later.
    const std::string section = toStd(name);
    SQLWritePrivateProfileString(section.c_str(), nullptr, nullptr, "odbc.ini");
    auto put = [&](const QString& key, const QString& value) {
        if (!SQLWritePrivateProfileString(section.c_str(), toStd(key).c_str(), toStd(value).c_str(),
                                          "odbc.ini"))
            throw std::runtime_error("cannot write data source " + section + " to the private odbc.ini");
    };
    put(QStringLiteral("Driver"), driver);
    for (const QString& a : attributes) {
        const int eq = a.indexOf(QLatin1Char('='));
        if (eq <= 0)
            throw std::invalid_argument("data source attribute without key=value: " + toStd(a));
        put(a.left(eq).trimmed(), a.mid(eq + 1).trimmed());
    }
}

QStringList pgDsnAttributes(const PgServer& pg)
{
    return {QStringLiteral("Servername=") + pg.host, QStringLiteral("Port=") + QString::number(pg.port),
            QStringLiteral("Database=") + pg.database, QStringLiteral("BoolsAsChar=0")};
}

using Env = QHash<QString, QString>;

// Reads a NAME=value file as written by the server scripts.
Env readEnv(const QString& path)
{
    Env env;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return env;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            env.insert(line.left(eq), line.mid(eq + 1));
    }
    return env;
}

// Finds the server of a kind ("pg", "maria"): the ctest fixture's when its script wrote
// DIR/<kind>.env, else one that <kind>-server.sh starts in the run folder for this process. take()
// reads the env file's values and says whether they are whole.
void findServer(Fixture& f, const char* kind, const char* fixtureVariable, const std::function<bool(const Env&)>& take)
{
    if (f.looked)
        return;
    f.looked = true;
    const QString name = QString::fromLatin1(kind);
    const QString envFile = QLatin1Char('/') + name + QStringLiteral(".env");
    const QString whyFile = QLatin1Char('/') + name + QStringLiteral(".unavailable");
    auto why = [&](const QString& dir, const QString& otherwise) {
        QFile file(dir + whyFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).trimmed() : otherwise;
    };

    const QByteArray fixtureDir = qgetenv(fixtureVariable);
    if (!fixtureDir.isEmpty()) {
        const QString dir = QString::fromLocal8Bit(fixtureDir);
        if (take(readEnv(dir + envFile))) {
            f.dir = dir;
            return;
        }
        if (QFile::exists(dir + whyFile)) {
            f.reason = why(dir, QString());
            return;
        }
    }
    const QString dir = state().run + QLatin1Char('/') + name;
    f.own = true;  // stop it at exit even if the start failed half-way
    f.dir = dir;
    if (!runServerScript(kind, "start", dir)) {
        f.reason = name + QStringLiteral("-server.sh could not start a server (see its messages above)");
        return;
    }
    if (!take(readEnv(dir + envFile)))
        f.reason = why(dir, name + QStringLiteral("-server.sh wrote no ") + name + QStringLiteral(".env"));
}

void lookForPg()
{
    State& s = state();
    if (s.pgServer.looked)
        return;
    findServer(s.pgServer, "pg", "QUORVEL_TEST_PG_DIR", [&s](const Env& env) {
        PgServer pg;
        pg.host = env.value(QStringLiteral("PGHOST"));
        pg.port = env.value(QStringLiteral("PGPORT")).toInt();
        pg.user = env.value(QStringLiteral("PGUSER"));
        pg.password = env.value(QStringLiteral("PGPASSWORD"));
        pg.database = env.value(QStringLiteral("PGDATABASE"));
        pg.dsn = QStringLiteral("qv_pg");
        s.pgAdmin = env.value(QStringLiteral("PGADMIN"));
        s.psql = env.value(QStringLiteral("PSQL"));
        s.pgSocketDir = env.value(QStringLiteral("PGSOCKDIR"));
        s.pgLog = env.value(QStringLiteral("PGLOG"));
        s.pg = pg;
        return !pg.host.isEmpty() && pg.port > 0 && !pg.user.isEmpty() && !s.psql.isEmpty();
    });
    if (s.pgServer.reason.isEmpty())
        writeDsn(s.pg.dsn, QStringLiteral("PostgreSQL Unicode"), pgDsnAttributes(s.pg));
}

void lookForMaria()
{
    State& s = state();
    if (s.mariaServer.looked)
        return;
    findServer(s.mariaServer, "maria", "QUORVEL_TEST_MARIA_DIR", [&s](const Env& env) {
        MariaServer m;
        m.host = env.value(QStringLiteral("MARIAHOST"));
        m.port = env.value(QStringLiteral("MARIAPORT")).toInt();
        m.user = env.value(QStringLiteral("MARIAUSER"));
        m.password = env.value(QStringLiteral("MARIAPASSWORD"));
        m.database = env.value(QStringLiteral("MARIADATABASE"));
        m.dsn = QStringLiteral("qv_maria");
        m.dsnNoBackslashEscapes = QStringLiteral("qv_maria_nbe");
        s.mariaAdmin = env.value(QStringLiteral("MARIAADMIN"));
        s.mariaAdminPassword = env.value(QStringLiteral("MARIAADMINPASSWORD"));
        s.mariaClient = env.value(QStringLiteral("MARIACLIENT"));
        s.mariaSocket = env.value(QStringLiteral("MARIASOCKET"));
        s.mariaLog = env.value(QStringLiteral("MARIALOG"));
        s.maria = m;
        return !m.host.isEmpty() && m.port > 0 && !m.user.isEmpty() && !s.mariaClient.isEmpty();
    });
    if (!s.mariaServer.reason.isEmpty())
        return;
    const MariaServer& m = s.maria;
    const QStringList attributes{QStringLiteral("Server=") + m.host, QStringLiteral("Port=") + QString::number(m.port),
                                 QStringLiteral("Database=") + m.database};
    writeDsn(m.dsn, QString::fromLatin1(kMariaDriverName), attributes);
    // The statement runs first on every connection of that data source.
    writeDsn(m.dsnNoBackslashEscapes, QString::fromLatin1(kMariaDriverName),
             attributes + QStringList{QStringLiteral("InitStmt=SET SESSION sql_mode=CONCAT(@@SESSION.sql_mode, "
                                                     "',NO_BACKSLASH_ESCAPES')")});
}

// Runs SQL through a server's command-line client; a failure throws with the client's message.
void runClient(const char* what, const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment, const QString& script, const QString& sql)
{
    QProcess client;
    client.setProcessEnvironment(environment);
    client.start(program, arguments);
    if (!client.waitForStarted(10000))
        throw std::runtime_error(std::string(what) + ": cannot start " + toStd(program));
    client.write(script.toUtf8());
    client.closeWriteChannel();
    if (!client.waitForFinished(120000)) {
        client.kill();
        client.waitForFinished();
        throw std::runtime_error(std::string(what) + ": " + toStd(program) + " did not finish: " + toStd(sql));
    }
    if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
        throw std::runtime_error(std::string(what) + " failed: " + client.readAllStandardError().trimmed().toStdString() +
                                 "\nSQL: " + toStd(sql));
}

} // namespace

void installOdbcEnvironment()
{
    State& s = state();
    if (s.installed)
        return;

    sweepAbandonedRuns();

    QByteArray templ = QDir::tempPath().toLocal8Bit() + "/" + kRunPrefix + "XXXXXX";
    if (!::mkdtemp(templ.data()))
        fatal(QStringLiteral("cannot create a run folder under %1").arg(QDir::tempPath()));
    const QString run = QString::fromLocal8Bit(templ);
    // Readable by others so a PostgreSQL server started as the postgres user can live in it.
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                   QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    s.run = run;
    s.owner = ::getpid();
    s.installed = true;
    std::atexit(cleanup);

    const QString home = run + QStringLiteral("/home");
    const QString xdg = run + QStringLiteral("/xdg");
    QDir().mkpath(home);
    QDir().mkpath(xdg);
    QFile::setPermissions(xdg, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QByteArray inst = QByteArray("[SQLite3]\nDriver=") + kSqliteDriver + "\n\n[PostgreSQL Unicode]\nDriver=" +
                            kPgDriver + "\n\n[" + kMariaDriverName + "]\nDriver=" + kMariaDriver + "\n";
    const QString sqlite = run + QStringLiteral("/test.db");
    if (!writeFile(run + QStringLiteral("/owner.pid"), QByteArray::number(s.owner)) ||
        !writeFile(run + QStringLiteral("/odbcinst.ini"), inst) ||
        !writeFile(run + QStringLiteral("/odbc.ini"), QByteArray()) || !writeFile(sqlite, QByteArray()))
        fatal(QStringLiteral("cannot write the unixODBC files in %1").arg(run));

    qputenv("ODBCSYSINI", run.toLocal8Bit());
    qputenv("ODBCINI", (run + QStringLiteral("/odbc.ini")).toLocal8Bit());
    qunsetenv("ODBCINSTINI");
    qunsetenv("ODBCSEARCH");
    qputenv("QUORVEL_HOME", home.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", xdg.toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    writeDsn(QStringLiteral("qv_sqlite"), QStringLiteral("SQLite3"), {QStringLiteral("Database=") + sqlite});

    // The fixtures' servers are registered at once, so a test may name qv_pg or qv_maria before
    // asking pg() or maria().
    if (!qEnvironmentVariableIsEmpty("QUORVEL_TEST_PG_DIR") &&
        QFile::exists(qEnvironmentVariable("QUORVEL_TEST_PG_DIR") + QStringLiteral("/pg.env")))
        lookForPg();
    if (!qEnvironmentVariableIsEmpty("QUORVEL_TEST_MARIA_DIR") &&
        QFile::exists(qEnvironmentVariable("QUORVEL_TEST_MARIA_DIR") + QStringLiteral("/maria.env")))
        lookForMaria();
}

QString runFolder()
{
    ensureInstalled();
    return state().run;
}

QString sqliteDsn()
{
    ensureInstalled();
    return QStringLiteral("qv_sqlite");
}

QString sqliteFile()
{
    ensureInstalled();
    return state().run + QStringLiteral("/test.db");
}

bool pgAvailable()
{
    ensureInstalled();
    lookForPg();
    return state().pgServer.reason.isEmpty();
}

QString pgUnavailableReason()
{
    pgAvailable();
    return state().pgServer.reason;
}

const PgServer& pg()
{
    if (!pgAvailable())
        throw std::runtime_error("no PostgreSQL server: " + toStd(state().pgServer.reason));
    return state().pg;
}

QString pgConnectionString()
{
    const PgServer& p = pg();
    return QStringLiteral("DSN=%1;UID=%2;PWD=%3").arg(p.dsn, p.user, p.password);
}

void pgExec(const QString& sql)
{
    const PgServer& p = pg();
    const State& s = state();
    // The ";" ends a last statement written without one; psql ignores an empty one. What the
    // administrator made goes to the tests' user. That takes every such object of the database, also
    // those another test is writing to at the same time, so it waits for a lock only briefly and
    // tries again, rather than deadlock with that test. Two catalog writes to one row at once fail
    // the later one as "tuple concurrently updated" (an internal error): that is tried again too.
    const QString script = sql + QStringLiteral("\n;\nDO $reassign$\nBEGIN\n"
                                                "  FOR attempt IN 1..200 LOOP\n"
                                                "    BEGIN\n"
                                                "      SET LOCAL lock_timeout = '100ms';\n"
                                                "      REASSIGN OWNED BY %1 TO %2;\n"
                                                "      RETURN;\n"
                                                "    EXCEPTION WHEN lock_not_available OR deadlock_detected OR internal_error THEN\n"
                                                "      PERFORM pg_sleep(0.02);\n"
                                                "    END;\n"
                                                "  END LOOP;\n"
                                                "  RAISE EXCEPTION 'the objects made for the test could not be handed to its user';\n"
                                                "END\n$reassign$;\n")
                                 .arg(s.pgAdmin, p.user);
    runClient("pgExec", s.psql,
              {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
               QStringLiteral("-h"), s.pgSocketDir, QStringLiteral("-p"), QString::number(p.port), QStringLiteral("-U"),
               s.pgAdmin, QStringLiteral("-d"), p.database, QStringLiteral("-f"), QStringLiteral("-")},
              QProcessEnvironment::systemEnvironment(), script, sql);
}

QString pgLogFile()
{
    pg();
    return state().pgLog;
}

bool mariaAvailable()
{
    ensureInstalled();
    lookForMaria();
    return state().mariaServer.reason.isEmpty();
}

QString mariaUnavailableReason()
{
    mariaAvailable();
    return state().mariaServer.reason;
}

const MariaServer& maria()
{
    if (!mariaAvailable())
        throw std::runtime_error("no MariaDB server: " + toStd(state().mariaServer.reason));
    return state().maria;
}

QString mariaConnectionString(bool noBackslashEscapes)
{
    const MariaServer& m = maria();
    return QStringLiteral("DSN=%1;UID=%2;PWD=%3")
        .arg(noBackslashEscapes ? m.dsnNoBackslashEscapes : m.dsn, m.user, m.password);
}

void mariaExec(const QString& sql)
{
    const MariaServer& m = maria();
    const State& s = state();
    // The password goes by the environment, not the command line that other users can read.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MYSQL_PWD"), s.mariaAdminPassword);
    runClient("mariaExec", s.mariaClient,
              {QStringLiteral("--no-defaults"), QStringLiteral("--batch"), QStringLiteral("--default-character-set=utf8mb4"),
               QStringLiteral("--socket=") + s.mariaSocket, QStringLiteral("--user=") + s.mariaAdmin,
               QStringLiteral("--database=") + m.database},
              environment, sql + QStringLiteral("\n;\n"), sql);
}

QString mariaLogFile()
{
    maria();
    return state().mariaLog;
}

void addDataSource(const QString& name, const QString& driver, const QStringList& attributes)
{
    ensureInstalled();
    writeDsn(name, driver, attributes);
}

void removeDataSource(const QString& name)
{
    ensureInstalled();
    SQLWritePrivateProfileString(toStd(name).c_str(), nullptr, nullptr, "odbc.ini");
}

TempHome::TempHome()
{
    ensureInstalled();
    previous_ = qEnvironmentVariable("QUORVEL_HOME");
    QByteArray templ = (state().run + QStringLiteral("/home-XXXXXX")).toLocal8Bit();
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("cannot create a configuration folder in " + toStd(state().run));
    path_ = QString::fromLocal8Bit(templ);
    qputenv("QUORVEL_HOME", path_.toLocal8Bit());
}

TempHome::~TempHome()
{
    qputenv("QUORVEL_HOME", previous_.toLocal8Bit());
    QDir(path_).removeRecursively();
}

QString TempHome::file(const QString& name) const
{
    return path_ + QLatin1Char('/') + name;
}

} // namespace testsupport
