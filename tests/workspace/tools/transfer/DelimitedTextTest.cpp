// Found records written into the results box as delimited text and read back as INSERTs, on the
// demo database and into copies on SQLite and PostgreSQL.
#include "Fixture.h"

#include "demo/DemoMaker.h"
#include "tests/support/ServerLog.h"
#include "workspace/tools/DelimitedText.h"

#include <QTemporaryDir>
#include <QTextStream>

#include <optional>

namespace {

// Tests that found records are exported into the results box as pipe-delimited text and that the
// text is read back as INSERTs into a named table. SetUp rebuilds the demo SQLite file and
// connects to it before every test. The export helpers select a table, find all its records and
// run the export menu handler, then return the box's lines. The import helpers set the answer the
// table-name prompt will give and run the import handler. Both paths report through the shared
// messages list, which each helper clears first so a check sees only that run's messages.
struct DemoTable {
    const char* name;
    const char* sqliteColumns;  // the demo table's own definition
    const char* pgColumns;      // the same on PostgreSQL, booleans as its own boolean
};

// Each of the five entries gives a table's columns twice: once to recreate an empty SQLite twin
// and once for PostgreSQL. In the PostgreSQL form, AUTOINCREMENT keys become SERIAL, REAL and
// DOUBLE become DOUBLE PRECISION, and BLOB becomes BYTEA.
const DemoTable kDemoTables[] = {
    {"customers",
     "id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(40) NOT NULL, city VARCHAR(30), country VARCHAR(30), "
     "\"credit limit\" DOUBLE, active BOOLEAN NOT NULL DEFAULT 1, joined DATE, notes TEXT",
     "id SERIAL PRIMARY KEY, name VARCHAR(40) NOT NULL, city VARCHAR(30), country VARCHAR(30), "
     "\"credit limit\" DOUBLE PRECISION, active BOOLEAN NOT NULL DEFAULT true, joined DATE, notes TEXT"},
    {"products",
     "sku VARCHAR(12) NOT NULL UNIQUE, name VARCHAR(40) NOT NULL, price REAL, weight_kg REAL, in_stock BOOLEAN, "
     "description TEXT, picture_format VARCHAR(4), picture BLOB",
     "sku VARCHAR(12) NOT NULL UNIQUE, name VARCHAR(40) NOT NULL, price DOUBLE PRECISION, "
     "weight_kg DOUBLE PRECISION, in_stock BOOLEAN, description TEXT, picture_format VARCHAR(4), picture BYTEA"},
    {"orders",
     "order_no INTEGER PRIMARY KEY AUTOINCREMENT, customer_id INTEGER NOT NULL, \"order date\" DATE NOT NULL, "
     "shipped TIMESTAMP, total DOUBLE, paid BOOLEAN",
     "order_no SERIAL PRIMARY KEY, customer_id INTEGER NOT NULL, \"order date\" DATE NOT NULL, "
     "shipped TIMESTAMP, total DOUBLE PRECISION, paid BOOLEAN"},
    {"order_items", "order_no INTEGER NOT NULL, sku VARCHAR(12) NOT NULL, quantity SMALLINT NOT NULL, unit_price REAL",
     "order_no INTEGER NOT NULL, sku VARCHAR(12) NOT NULL, quantity SMALLINT NOT NULL, unit_price DOUBLE PRECISION"},
    {"visit_log", "visited TIMESTAMP, customer_id INTEGER, page VARCHAR(40), seconds REAL",
     "visited TIMESTAMP, customer_id INTEGER, page VARCHAR(40), seconds DOUBLE PRECISION"},
};

class Delimited : public TransferWindow {
protected:
    // Runs before every test, so each test starts on a freshly made demo database connected under
    // the qv_xfer_demo source.
    void SetUp() override
    {
        TransferWindow::SetUp();
        const QString file = testsupport::runFolder() + QStringLiteral("/xfer-demo.db");
        demo::makeDemo(QStringLiteral(QV_DEMO_SQL), file);
        testsupport::addDataSource(QStringLiteral("qv_xfer_demo"), QStringLiteral("SQLite3"),
                                   {QStringLiteral("Database=") + file});
        connectDemo();
    }
    void connectDemo() { connect(QStringLiteral("qv_xfer_demo"), QString()); }
    // Products has no primary key, only a UNIQUE sku, so the configuration must name SKU as its
    // key. Because the match uses contains, the copy xfer_products gets XFER_PRODUCTS=SKU as well.
    // Every other table clears the entry so a key set for an earlier table does not carry over.
    void keyByConfiguration(const QString& table)
    {
        if (table.contains(QStringLiteral("products")))
            form.state().UniqueFields = {table.toUpper() + QStringLiteral("=SKU")};
        else
            form.state().UniqueFields.clear();
    }
    // The export text of every record of a table.
    QStringList exported(const QString& table)
    {
        // The key has to be configured before the table is chosen and its records found, because
        // the export writes only found records.
        keyByConfiguration(table);
        choose(table);
        findAll();
        // Clearing here leaves only the export's own messages for the caller to check.
        messages.clear();
        form.MenuItem_CreateDBASCIIClick(ui.MenuItem_CreateDBASCII);
        return results();
    }
    void importInto(const QString& table)
    {
        // The table-name prompt returns this value instead of waiting for a user.
        tableNameAnswer = table;
        messages.clear();
        form.MenuItem_FromScreenClick(ui.MenuItem_FromScreen);
    }
    int count(const QString& table)
    {
        // A separate query on the connected database's name, so counting does not disturb the
        // form's own record set.
        platform::engine::Query q;
        q.setDatabaseName(form.Database.databaseName());
        q.sql() << QStringLiteral("SELECT COUNT(*) FROM ") + table;
        q.open();
        return q.fields(0).asInteger();
    }
    // Every demo table copied through the results box into an empty twin; the twin's export
    // text equals the original's.
    void roundTrip(bool toPg)
    {
        for (const DemoTable& t : kDemoTables) {
            const QString name = QString::fromUtf8(t.name);
            SCOPED_TRACE(t.name);
            // Reconnects on every pass because the previous pass may have left the form connected
            // to PostgreSQL.
            connectDemo();
            const QStringList original = exported(name);
            // At least the header and one record, or the comparison below would prove nothing.
            ASSERT_GT(original.size(), 1);
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

            const QString copy = QStringLiteral("xfer_") + name;
            if (toPg) {
                connectPg();
                recreate(copy, QString::fromUtf8(t.pgColumns));
            } else {
                // On SQLite the twin is created in the demo database itself.
                recreate(copy, QString::fromUtf8(t.sqliteColumns));
            }
            importInto(copy);
            // One INSERT per exported line minus the header. For example, 7 lines for customers
            // give "6 row(s) inserted.".
            EXPECT_EQ(messages, QStringList{QStringLiteral("%1 row(s) inserted.").arg(original.size() - 1)});
            // The autoincrement or serial key is not exported, so the twin's newly numbered keys
            // do not affect the comparison.
            EXPECT_EQ(exported(copy), original);
        }
    }
};

TEST_F(Delimited, ExportWritesTheHeaderAndOneLinePerFoundRecord)
{
    const QStringList lines = exported(QStringLiteral("customers"));
    EXPECT_EQ(ui.PageControl->currentWidget(), ui.TabSheet_CommandLine);
    // The header plus the six demo customers.
    ASSERT_EQ(lines.size(), 7);
    // The serial key is left out; the memo is written as empty text.
    EXPECT_EQ(lines[0], QStringLiteral("name|city|country|\"credit limit\"|active|joined|notes|"));
    // Text is single-quoted, numbers are bare, the boolean is written as the quoted '1', and dates
    // take the {d '...'} form.
    EXPECT_EQ(lines[1], QStringLiteral("'Harbour Lights Books'|'Bristol'|'United Kingdom'|2500|'1'|{d '2019-03-14'}|''|"));
    // An apostrophe inside text is doubled, as in O''Connor.
    EXPECT_EQ(lines[3], QStringLiteral("'O''Connor Joinery'|'Galway'|'Ireland'|1200.5|'1'|{d '2021-06-30'}|''|"));
    // A missing value is written as bare null, while the empty memo is written as ''.
    EXPECT_EQ(lines[6], QStringLiteral("'Atelier Lumière'|'Lyon'|'France'|null|'1'|null|''|"));
    // The Table page is left on the last record.
    EXPECT_EQ(form.state().RecordIndex, 5);

    // Text goes out as stored, also while the page shows it upper-cased.
    ui.MenuItem_AllowLowerCase->setChecked(false);
    // Runs the handler so that unchecking the menu item takes effect before the second export.
    form.MenuItem_ToolBarClick(ui.MenuItem_AllowLowerCase);
    form.MenuItem_CreateDBASCIIClick(ui.MenuItem_CreateDBASCII);
    EXPECT_EQ(results().at(3), lines[3]);

    // Pictures are not carried; a unique key column is.
    EXPECT_EQ(exported(QStringLiteral("products")).first(),
              QStringLiteral("sku|name|price|weight_kg|in_stock|description|picture_format|"));
    // Timestamps use the {ts '...'} form, and a semicolon inside quoted text is kept as part of
    // the value.
    EXPECT_EQ(exported(QStringLiteral("visit_log")).at(5).toStdString(),
              "{ts '2024-03-05 11:11:11'}|4|'shelves; oak'|61|");
}

TEST_F(Delimited, ExportOfNoRecordsLeavesAnEmptyBoxOnTheSqlPage)
{
    choose(QStringLiteral("customers"));
    query();
    type(QStringLiteral("name"), QStringLiteral("no such name"));
    execute();
    // The search must match nothing so that the export has no records to write.
    ASSERT_TRUE(form.state().RecordKeys.isEmpty());
    // Stale text shows whether the export clears the box even when it writes nothing.
    ui.Memo_Results->setPlainText(QStringLiteral("old text"));
    form.MenuItem_CreateDBASCIIClick(ui.MenuItem_CreateDBASCII);
    EXPECT_EQ(ui.Memo_Results->toPlainText(), QString());
    EXPECT_EQ(ui.PageControl->currentWidget(), ui.TabSheet_CommandLine);
}

TEST_F(Delimited, ARecordThatIsGoneIsNamedInsteadOfWritten)
{
    choose(QStringLiteral("orders"));
    findAll();
    // The order is deleted only after it was found, so its key is still among the five found keys.
    ASSERT_EQ(form.state().RecordKeys.size(), 5);
    exec({QStringLiteral("DELETE FROM orders WHERE order_no = 3")});
    messages.clear();
    form.MenuItem_CreateDBASCIIClick(ui.MenuItem_CreateDBASCII);
    EXPECT_EQ(messages, QStringList{QStringLiteral("1 of the 5 found records could not be written:\nRecord 3 (key 3): its "
                                                   "key selects no row any more: the record was changed or removed since "
                                                   "it was found.")});
    const QStringList lines = results();
    // The header plus the four orders that still exist, with no blank line where the missing order
    // would have been.
    ASSERT_EQ(lines.size(), 5);
    // The export is expected to contain no line with the date of the deleted order.
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("{d '2024-03-03'}")));
    for (const QString& line : lines)
        EXPECT_FALSE(line.isEmpty());
}

TEST_F(Delimited, RoundTripOfEveryDemoTableOnSqlite) { roundTrip(false); }

TEST_F(Delimited, RoundTripOfEveryDemoTableIntoPostgreSql)
{
    QV_REQUIRE_PG();
    roundTrip(true);
}

// An export writes the columns the database computes like any other; the import leaves them out,
// with their values, and the database computes them again.
TEST_F(Delimited, ColumnsTheDatabaseComputesAreLeftOutOfTheImport)
{
    for (const bool toPg : {false, true}) {
        SCOPED_TRACE(toPg ? "PostgreSQL" : "SQLite");
        // Without a PostgreSQL server only the PostgreSQL pass is skipped, and the SQLite pass
        // still runs.
        if (toPg && !testsupport::pgAvailable())
            continue;
        if (toPg)
            connectPg();
        // PostgreSQL needs a STORED generated column and an identity key, while SQLite uses a
        // VIRTUAL column and a plain INTEGER PRIMARY KEY.
        const QString columns = toPg ? QStringLiteral("id int GENERATED ALWAYS AS IDENTITY, w numeric(6,2), "
                                                      "h numeric(6,2), area numeric GENERATED ALWAYS AS (w*h) STORED")
                                     : QStringLiteral("id INTEGER PRIMARY KEY, w REAL, h REAL, "
                                                      "area REAL GENERATED ALWAYS AS (w*h) VIRTUAL");
        recreate(QStringLiteral("xfer_gen"), columns);
        exec({QStringLiteral("INSERT INTO xfer_gen (w, h) VALUES (2, 3)"),
              QStringLiteral("INSERT INTO xfer_gen (w, h) VALUES (4.5, 2)")});
        const QStringList text = exported(QStringLiteral("xfer_gen"));
        ASSERT_EQ(text.size(), 3);
        // The computed column appears in the exported header even though the import will leave it
        // out.
        EXPECT_TRUE(text.at(0).contains(QStringLiteral("area|"))) << text.at(0).toStdString();

        recreate(QStringLiteral("xfer_gen_copy"), columns);
        importInto(QStringLiteral("xfer_gen_copy"));
        EXPECT_EQ(messages, QStringList{QStringLiteral("2 row(s) inserted.")});
        EXPECT_EQ(rows(QStringLiteral("SELECT w, h, area FROM xfer_gen_copy ORDER BY w")),
                  rows(QStringLiteral("SELECT w, h, area FROM xfer_gen ORDER BY w")));
        // Both imported rows satisfy area = w * h. For example, the row with w 4.5 and h 2 has
        // area 9.
        EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM xfer_gen_copy WHERE area = w * h")), QStringList{"2"});
    }
}

TEST_F(Delimited, ImportReportsAndSkipsLinesThatAreNotValues)
{
    recreate(QStringLiteral("xfer_t"), QStringLiteral("id INTEGER, name VARCHAR(30) NOT NULL"));
    ui.Memo_Results->setPlainText(QStringList{
        QStringLiteral("id|name|"),
        QStringLiteral("1|'a|b, c'|"),
        QStringLiteral("2|'x'); DROP TABLE xfer_t; --'|"),
        QStringLiteral("1); DROP TABLE xfer_t; --|"),
        QString(),
        QStringLiteral("3|'O''Neil, Jr'|"),
        QStringLiteral("5|null|"),
        QStringLiteral("1|2||"),
        QStringLiteral("4|'four'"),
    }.join(QLatin1Char('\n')));
    importInto(QStringLiteral("xfer_t"));

    // Four rejected lines, one database error and the final count.
    ASSERT_EQ(messages.size(), 6);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Line 3: "))) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Line 4: ")));
    EXPECT_TRUE(messages[2].startsWith(QStringLiteral("Line 5: ")));
    // A database error names the statement; the walk goes on.
    EXPECT_TRUE(messages[3].endsWith(QStringLiteral("\nINSERT INTO xfer_t(id,name) VALUES(5,null)")))
        << messages[3].toStdString();
    EXPECT_TRUE(messages[4].startsWith(QStringLiteral("Line 8: ")));
    EXPECT_EQ(messages[5], QStringLiteral("3 row(s) inserted."));

    platform::engine::Query q;
    q.setDatabaseName(form.Database.databaseName());
    q.sql() << QStringLiteral("SELECT id, name FROM xfer_t ORDER BY id");
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next())
        rows << q.fields(0).asString() + QLatin1Char('=') + q.fields(1).asString();
    // The pipe inside 'a|b, c' stays part of the text, and the doubled quote becomes a single
    // apostrophe.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1=a|b, c"), QStringLiteral("3=O'Neil, Jr"), QStringLiteral("4=four")}));
}

TEST_F(Delimited, ABadColumnLineInsertsNothing)
{
    recreate(QStringLiteral("xfer_t"), QStringLiteral("id INTEGER"));
    ui.Memo_Results->setPlainText(QStringLiteral("id) VALUES(1); DROP TABLE xfer_t; --|\n1|"));
    importInto(QStringLiteral("xfer_t"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The first line is not a list of column names")));
    EXPECT_EQ(count(QStringLiteral("xfer_t")), 0);
}

TEST_F(Delimited, TheTableNamePrompt)
{
    recreate(QStringLiteral("xfer_t"), QStringLiteral("id INTEGER"));
    ui.Memo_Results->setPlainText(QStringLiteral("id|\n1|"));

    // With no table on the Table page the prompt opens empty; Cancel and the close box insert
    // nothing and say nothing.
    tableNameAnswer.reset();
    form.MenuItem_FromScreenClick(ui.MenuItem_FromScreen);
    EXPECT_EQ(tableNameShown, QString());
    // Simulates closing the prompt with its close box instead of Cancel.
    closeTableNamePrompt = true;
    form.MenuItem_FromScreenClick(ui.MenuItem_FromScreen);
    closeTableNamePrompt = false;
    // Both cancelled runs still showed the prompt, but neither inserted anything, reported
    // anything or remembered a table name.
    EXPECT_EQ(tableNamePrompts, 2);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(count(QStringLiteral("xfer_t")), 0);
    EXPECT_EQ(form.state().ImportTable, QString());
    EXPECT_EQ(ui.PageControl->currentWidget(), ui.TabSheet_CommandLine);

    // The prompt starts on the Table page's table.
    choose(QStringLiteral("xfer_t"));
    importInto(QStringLiteral("xfer_t"));
    EXPECT_EQ(tableNameShown, QStringLiteral("xfer_t"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("1 row(s) inserted.")});

    // Only the header line: nothing to insert.
    ui.Memo_Results->setPlainText(QStringLiteral("id|"));
    // A header with no data still produces a count message, here 0.
    importInto(QStringLiteral("xfer_t"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("0 row(s) inserted.")});
}

TEST_F(Delimited, FromFileLoadsTheFileIntoTheBoxFirst)
{
    recreate(QStringLiteral("xfer_t"), QStringLiteral("id INTEGER, name VARCHAR(30)"));
    const QString file = home.file(QStringLiteral("rows.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Lines end in CRLF, and a pipe appears inside quoted text.
        f.write("id|name|\r\n1|'one'|\r\n2|'two | three'|\r\n");
    }
    form.state().LastSqlFile = QStringLiteral("/nowhere/else.txt");
    // Cancel in the open dialog: nothing happens.
    form.MenuItem_FromFileClick(ui.MenuItem_FromFile);
    EXPECT_EQ(tableNamePrompts, 0);
    EXPECT_EQ(form.state().LastSqlFile, QStringLiteral("/nowhere/else.txt"));

    openFileAnswer = file;
    tableNameAnswer = QStringLiteral("xfer_t");
    form.MenuItem_FromFileClick(ui.MenuItem_FromFile);
    EXPECT_EQ(form.state().LastSqlFile, file);
    // The box holds the file's lines without their carriage returns.
    EXPECT_EQ(results(), (QStringList{QStringLiteral("id|name|"), QStringLiteral("1|'one'|"),
                                      QStringLiteral("2|'two | three'|")}));
    EXPECT_EQ(messages, QStringList{QStringLiteral("2 row(s) inserted.")});

    const QString empty = home.file(QStringLiteral("empty.txt"));
    // A zero-length file still leads to the prompt and a report of 0 rows inserted. The earlier
    // two rows remain.
    QFile(empty).open(QIODevice::WriteOnly);
    openFileAnswer = empty;
    messages.clear();
    form.MenuItem_FromFileClick(ui.MenuItem_FromFile);
    EXPECT_EQ(messages, QStringList{QStringLiteral("0 row(s) inserted.")});
    EXPECT_EQ(count(QStringLiteral("xfer_t")), 2);
}

} // namespace

namespace {

// The lines quote text one way, whatever the database: a backslash is a character like any
// other. The import quotes each value again as the connected database reads it, so a line stores
// exactly what it says, also where a backslash escapes inside quotes (PostgreSQL with
// standard_conforming_strings off, MariaDB without NO_BACKSLASH_ESCAPES), sends one INSERT a line
// and nothing else, and exported again it gives the same line.
TEST_F(Delimited, TextIsReadAsTheLineQuotesItOnEveryStringSetting)
{
    QV_REQUIRE_PG();
    QV_REQUIRE_MARIA();
    // In the line format a backslash is an ordinary character. So 'a\' is the text a\, and the
    // second field reads ', 2); DELETE FROM xfer_off_victim; --' as text. '\\n' is two backslashes
    // followed by n.
    const QStringList lines{
        QStringLiteral("id|name|note|"),
        QStringLiteral("1|'a\\'|', 2); DELETE FROM xfer_off_victim; --'|"),
        QStringLiteral("2|'b\\''c'|'\\\\n'|"),
    };
    enum Session { PgStandard, PgBackslash, Maria, MariaNoBackslashEscapes };
    for (const Session session : {PgStandard, PgBackslash, Maria, MariaNoBackslashEscapes}) {
        // The names are listed in the same order as the Session values, which index them.
        const char* names[] = {"PostgreSQL, standard_conforming_strings on", "PostgreSQL, standard_conforming_strings off",
                               "MariaDB", "MariaDB, NO_BACKSLASH_ESCAPES"};
        SCOPED_TRACE(names[session]);
        std::optional<testsupport::ServerLog> log;
        if (session == PgStandard || session == PgBackslash) {
            const bool standard = session == PgStandard;
            const QString role = standard ? QStringLiteral("qv_xfer_strings_on") : QStringLiteral("qv_xfer_strings_off");
            const testsupport::PgLogin login = testsupport::pgLoggedRole(role);
            // The setting is attached to the role, so the login as that role below starts a
            // session with standard_conforming_strings on or off.
            testsupport::pgExec(QStringLiteral("ALTER ROLE %1 SET standard_conforming_strings = %2")
                                    .arg(role, standard ? QStringLiteral("on") : QStringLiteral("off")));
            connect(testsupport::pg().dsn, QStringLiteral("POSTGRESQL"), login.user, login.password);
        } else {
            const testsupport::MariaServer& m = testsupport::maria();
            // The MariaDB server offers one source with NO_BACKSLASH_ESCAPES and one without, and
            // the session chooses between them.
            connect(session == Maria ? m.dsn : m.dsnNoBackslashEscapes, QStringLiteral("MARIADB"), m.user, m.password);
        }
        recreate(QStringLiteral("xfer_off_t"), QStringLiteral("id INTEGER PRIMARY KEY, name VARCHAR(30), note VARCHAR(60)"));
        recreate(QStringLiteral("xfer_off_victim"), QStringLiteral("id INTEGER"));
        // The two victim rows must still be there after the import, which shows that no quoted
        // text ran as SQL.
        exec({QStringLiteral("INSERT INTO xfer_off_victim VALUES (1), (2)")});
        const testsupport::Server server =
            session == PgStandard || session == PgBackslash ? testsupport::Server::Postgres : testsupport::Server::Maria;
        // The log is bound to the form's own connection and begins after the tables are set up, so
        // it records the import's statements but not the setup.
        log.emplace(server, testsupport::serverConnectionId(form.Database.databaseName(), server));
        ui.Memo_Results->setPlainText(lines.join(QLatin1Char('\n')));
        importInto(QStringLiteral("xfer_off_t"));

        EXPECT_EQ(messages, QStringList{QStringLiteral("2 row(s) inserted.")});
        // One INSERT a line, and nothing else that writes.
        QStringList writes;
        for (const QString& statement : log->statements())
            if (!statement.startsWith(QLatin1String("SELECT ")))
                writes << statement.left(statement.indexOf(u' ', 7));
        EXPECT_EQ(writes, (QStringList{"INSERT INTO", "INSERT INTO"}));
        EXPECT_EQ(count(QStringLiteral("xfer_off_victim")), 2);
        EXPECT_EQ(rows(QStringLiteral("SELECT id, name, note FROM xfer_off_t ORDER BY id")),
                  (QStringList{QStringLiteral("1|a\\|, 2); DELETE FROM xfer_off_victim; --"),
                               QStringLiteral("2|b\\'c|\\\\n")}));
        // Names ID as the key for this export, and the next line clears it again so the following
        // session starts without it.
        form.state().UniqueFields = {QStringLiteral("XFER_OFF_T=ID")};
        EXPECT_EQ(exported(QStringLiteral("xfer_off_t")), lines);
        form.state().UniqueFields.clear();
        // Drops both tables before moving on to the next session.
        exec({QStringLiteral("DROP TABLE xfer_off_t"), QStringLiteral("DROP TABLE xfer_off_victim")});
    }
}

} // namespace
