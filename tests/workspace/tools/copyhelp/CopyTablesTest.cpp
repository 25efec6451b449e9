/*
 * Tests the table-copy tool in two layers: the helpers that turn field values into SQL literals
 * and INSERT text, and the copy window driven end to end against SQLite data sources, and also
 * PostgreSQL and MariaDB when those servers are available. The fixture writes an ini file that
 * lists named databases and connects the main form to the source. It also installs a modal
 * responder that intercepts each window the program shows: a copy window goes to the `work`
 * callback, and any other dialog is answered and its text kept in `messages`. Each test triggers
 * the menu command and lets `work` choose From and To, load and pick tables, and press OK. It then
 * checks the target's rows through `rowsOf`, the collected messages, and that the main connection
 * is back on the source. A derived fixture adds targets that run out of space partway through a
 * copy.
 */
#include "app/DatabaseRegistry.h"
#include "app/FileSizeLimit.h"
#include "components/BVComboBox.h"
#include "components/SaveMsgDlg.h"
#include "platform/engine/Engine.h"
#include "platform/ini/IniFile.h"
#include "platform/modal/Modal.h"
#include "tests/support/FileLimits.h"
#include "tests/support/Support.h"
#include "workspace/tools/GlobalCopy.h"
#include "workspace/MainWindow.h"

#include "ui_Main.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <functional>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>

using namespace platform::engine;

// Lets gtest print QString and QStringList values as quoted text in failure output, because these
// overloads are found for Qt string arguments.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    // Each string goes on its own indented line, so a failed row-list comparison reads as one row
    // per line.
    for (const QString& s : list)
        *os << "\n  \"" << s.toStdString() << '"';
    *os << " }";
}

namespace {

// ---- statements -----------------------------------------------------------------------------

TEST(CopyStatements, LiteralsByFieldType)
{
    // One case holds a field-type constant, the raw text of a value, and the literal the copy must
    // emit for it.
    struct Case {
        int type;
        const char* value;
        const char* literal;
    };
    // The cases pin the rules. Text is wrapped in single quotes with inner quotes doubled, even
    // across newlines. Numbers pass through unchanged. Booleans become '1' or '0'. A
    // month/day/year date is reordered into the ODBC escape, so "03/14/2019" becomes {d
    // '2019-03-14'}, and a date-time adds the time in {ts ...}.
    const Case cases[] = {
        {ftString, "abc", "'abc'"},
        {ftString, "it's", "'it''s'"},
        {ftString, "", "''"},
        {ftMemo, "line one\nit's two", "'line one\nit''s two'"},
        {ftSmallint, "7", "7"},
        {ftInteger, "-42", "-42"},
        {ftAutoInc, "1001", "1001"},
        {ftFloat, "2.5", "2.5"},
        {ftBoolean, "True", "'1'"},
        {ftBoolean, "False", "'0'"},
        {ftDate, "03/14/2019", "{d '2019-03-14'}"},
        {ftDateTime, "03/14/2019 09:30:05", "{ts '2019-03-14 09:30:05'}"},
        {ftUnknown, "10:30:00", "'10:30:00'"},  // a time arrives as text
    };
    // Streaming c.value tags each failure with the input that produced it.
    for (const Case& c : cases)
        EXPECT_EQ(CopyLiteral(c.type, QString::fromUtf8(c.value)), QString::fromUtf8(c.literal)) << c.value;
    // Blob and graphic fields count as binary and are copied as bytes. Memo is text and goes
    // through the quoting shown above.
    EXPECT_TRUE(IsBinaryFieldType(ftBlob));
    EXPECT_TRUE(IsBinaryFieldType(ftGraphic));
    EXPECT_FALSE(IsBinaryFieldType(ftMemo));
}

TEST(CopyStatements, SerialFirstColumnAndInsertText)
{
    // The accepted and rejected names show that a match needs an underscore directly before
    // "serial", in any letter case and anywhere in the name. A bare "serial", "orderserial" and
    // "serial_no" are not matched.
    for (const char* name : {"order_SERIAL_no", "_serial", "X_Serial"})
        EXPECT_TRUE(IsSerialFirstField(QString::fromUtf8(name))) << name;
    for (const char* name : {"serial", "id", "orderserial", "serial_no"})
        EXPECT_FALSE(IsSerialFirstField(QString::fromUtf8(name))) << name;

    // Columns and values are joined by commas with no spaces. Values are expected to be literals
    // already, so "null" and "1" appear exactly as passed.
    EXPECT_EQ(CopyInsertStatement(QStringLiteral("items"), {"a", "b"}, {"1", "null"}),
              QStringLiteral("INSERT INTO items(a,b) VALUES(1,null)"));
    // A table or column name that contains a space is wrapped in double quotes; a plain name such
    // as qty stays bare.
    EXPECT_EQ(CopyInsertStatement(QStringLiteral("order items"), {"unit price", "qty"}, {"2.5", "'x'"}),
              QStringLiteral("INSERT INTO \"order items\"(\"unit price\",qty) VALUES(2.5,'x')"));
}

// ---- real databases -------------------------------------------------------------------------

void execSql(const QString& dataSource, const QStringList& statements, const QStringList& login = {})
{
    // A Database object of its own, named copy_seed, is opened on the data source. Each Query is
    // tied to it by that same name, so the two setDatabaseName calls must agree.
    Database db;
    db.setDatabaseName(QStringLiteral("copy_seed"));
    db.setAliasName(dataSource);
    // The login strings ("user name=...", "password=...") replace the connection parameters. The
    // SQLite callers pass none.
    db.params() = login;
    // Each statement runs in order on one connection, so a DROP can be followed by a CREATE of the
    // same name.
    db.setConnected(true);
    for (const QString& sql : statements) {
        Query q;
        q.setDatabaseName(QStringLiteral("copy_seed"));
        q.sql() << sql;
        q.execSQL();
    }
}

// Every row of a table as text, ordered by the given column; binary values in hex.
QStringList rowsOf(const QString& dataSource, const QString& select, const QStringList& login = {})
{
    // A separate database name, copy_check, is used for reading, apart from the one execSql opens.
    Database db;
    db.setDatabaseName(QStringLiteral("copy_check"));
    db.setAliasName(dataSource);
    db.params() = login;
    db.setConnected(true);
    Query q;
    q.setDatabaseName(QStringLiteral("copy_check"));
    q.sql() << select;
    q.open();
    QStringList rows;
    while (!q.eof()) {
        QStringList values;
        for (int i = 0; i < q.fieldCount(); ++i) {
            const Field& f = q.fields(i);
            // Nulls print as "null", binary values as lowercase hex, and booleans as 1 or 0, so
            // every driver yields the same text. For example, the source blob X'00FF10' reads back
            // as "00ff10".
            values << (f.isNull() ? QStringLiteral("null")
                       : IsBinaryFieldType(f.dataType()) ? QString::fromLatin1(f.asBytes().toHex())
                       : f.dataType() == ftBoolean ? (f.asBoolean() ? QStringLiteral("1") : QStringLiteral("0"))
                                                   : f.asString());
        }
        // Columns are joined with '|', so the person row (10, 'Ann', 1) reads "10|Ann|1".
        rows << values.join(u'|');
        q.next();
    }
    return rows;
}

void makeSqliteSources()
{
    // The static flag registers the two SQLite data sources once per process, although SetUp calls
    // this for every test.
    static bool made = false;
    if (made)
        return;
    made = true;
    for (const char* name : {"qv_cp_src", "qv_cp_dst"}) {
        // The database files live in the run folder as qv_cp_src.db and qv_cp_dst.db, and each is
        // registered under its own name as a data source.
        const QString file = testsupport::runFolder() + u'/' + QString::fromLatin1(name) + QStringLiteral(".db");
        testsupport::addDataSource(QString::fromLatin1(name), QStringLiteral("SQLite3"), {QStringLiteral("Database=") + file});
    }
}

// The source fixture. cpt_items has a first column whose name contains "_SERIAL", a quoted column
// name with a space, every field type, one row that is all nulls, and one with a zero-length blob.
// cpt_people has explicit ids 10 to 12, one of them without a name. cpt_empty has no rows. The
// leading DROPs let every SetUp start from the same state.
const QStringList kSourceTables{
    QStringLiteral("DROP TABLE IF EXISTS cpt_items"),
    QStringLiteral("DROP TABLE IF EXISTS cpt_people"),
    QStringLiteral("DROP TABLE IF EXISTS cpt_empty"),
    QStringLiteral("CREATE TABLE cpt_items (order_SERIAL_no INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(40),"
                   " qty INTEGER, \"unit price\" DOUBLE, born DATE, stamp TIMESTAMP, flag BOOLEAN, note TEXT, pic BLOB)"),
    QStringLiteral("INSERT INTO cpt_items (name, qty, \"unit price\", born, stamp, flag, note, pic) VALUES"
                   " ('it''s', 3, 2.5, '2019-03-14', '2020-01-02 03:04:05', 1, 'long ''note''', X'00FF10')"),
    QStringLiteral("INSERT INTO cpt_items (name, qty, \"unit price\", born, stamp, flag, note, pic) VALUES"
                   " (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"),
    QStringLiteral("INSERT INTO cpt_items (name, qty, \"unit price\", born, stamp, flag, note, pic) VALUES"
                   " ('plain', -1, 0.125, '1999-12-31', '1999-12-31 23:59:59', 0, 'x', X'')"),
    QStringLiteral("CREATE TABLE cpt_people (id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(20), x_serial INTEGER)"),
    QStringLiteral("INSERT INTO cpt_people (id, name, x_serial) VALUES (10, 'Ann', 1)"),
    QStringLiteral("INSERT INTO cpt_people (id, name, x_serial) VALUES (11, NULL, 2)"),
    QStringLiteral("INSERT INTO cpt_people (id, name, x_serial) VALUES (12, 'Cy', 3)"),
    QStringLiteral("CREATE TABLE cpt_empty (id INTEGER, v VARCHAR(5))"),
};

// The target refuses people without a name: one rejected row.
QStringList sqliteTargetTables()
{
    // The target fixture. cpt_items holds an "old row" that the copy must replace. cpt_people
    // declares name NOT NULL, so source row 11 is refused. cpt_empty holds a row that the copy
    // must delete, even though the source table is empty.
    return {
        QStringLiteral("DROP TABLE IF EXISTS cpt_items"),
        QStringLiteral("DROP TABLE IF EXISTS cpt_people"),
        QStringLiteral("DROP TABLE IF EXISTS cpt_empty"),
        QStringLiteral("CREATE TABLE cpt_items (order_SERIAL_no INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(40),"
                       " qty INTEGER, \"unit price\" DOUBLE, born DATE, stamp TIMESTAMP, flag BOOLEAN, note TEXT, pic BLOB)"),
        QStringLiteral("INSERT INTO cpt_items (name) VALUES ('old row')"),
        QStringLiteral("CREATE TABLE cpt_people (id INTEGER PRIMARY KEY, name VARCHAR(20) NOT NULL, x_serial INTEGER)"),
        QStringLiteral("CREATE TABLE cpt_empty (id INTEGER, v VARCHAR(5))"),
        QStringLiteral("INSERT INTO cpt_empty VALUES (1, 'gone')"),
    };
}

// Leaves out the serial column, because the target numbers it itself. Ordering by name puts the
// all-null row first in SQLite.
const char* kItemsColumns = "SELECT name, qty, \"unit price\", born, stamp, flag, note, pic FROM cpt_items ORDER BY name";
// Ordering by id makes the expected people lists fixed, for example {"10|Ann|1", "12|Cy|3"}.
const char* kPeopleColumns = "SELECT id, name, x_serial FROM cpt_people ORDER BY id";

// Members are built in declaration order, so the home folder and the responder exist before the
// form is made, and the responder outlives the form when they are destroyed.
class CopyTables : public ::testing::Test {
protected:
    // Temporary home folder; SetUp writes Quorvel.ini into it.
    testsupport::TempHome home;
    // Text of every message the program showed, in the order shown.
    QStringList messages;
    // Works the copy window once it shows.
    std::function<void(TForm_Copy&)> work;
    // Last copy window shown. Tests set it back to nullptr before another copy, so the check in
    // copy() proves that the window opened again.
    TForm_Copy* seen = nullptr;
    // Answers every modal request while it is shown. For a copy window it runs `work`, so the
    // test's clicks happen while the window is up. A save-message dialog has its rich-edit text
    // recorded and gets result 1. Any other dialog has its text recorded and is answered with Ok.
    platform::modal::ScopedResponder responder{[this](const platform::modal::Request& r) {
        platform::modal::Answer a;
        if (auto* copy = qobject_cast<TForm_Copy*>(r.window)) {
            seen = copy;
            if (work)
                work(*copy);
        } else if (auto* msg = qobject_cast<TForm_SaveMsg*>(r.window)) {
            messages << msg->RichEdit->toPlainText();
            a.result = 1;
        } else {
            messages << r.text;
            a.result = QMessageBox::Ok;
        }
        return a;
    }};
    // The main window. Its menu command opens the copy window, and its Database member is the
    // connection that the copy must hand back to the source.
    TForm_Main form;
    // Stays empty unless a PostgreSQL server is available. It is then passed both to the main
    // connection and to rowsOf for reads on qv_pg.
    QStringList pgLogin;

    void SetUp() override
    {
        // Both SQLite files are rebuilt before each test, so a copy in one test never leaks into
        // the next.
        makeSqliteSources();
        execSql(QStringLiteral("qv_cp_src"), kSourceTables);
        execSql(QStringLiteral("qv_cp_dst"), sqliteTargetTables());

        // Each DATABASES entry is name=type|name|data source followed by empty fields. "Untyped"
        // uses a different type on the target file, and "Nowhere" names a data source that was
        // never registered. Later tests depend on both.
        QFile ini(home.file(QStringLiteral("Quorvel.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[DATABASES]\n"
                  "Source=ACCESS|Source|qv_cp_src|||||||\n"
                  "Target=ACCESS|Target|qv_cp_dst|||||||\n"
                  "Postgres=ACCESS|Postgres|qv_pg|||||||\n"
                  "Untyped=SQLITE|Untyped|qv_cp_dst|||||||\n"
                  "Nowhere=ACCESS|Nowhere|qv_cp_no_such_source|||||||\n");
        ini.close();
        // Rereads the ini, so the From and To combo boxes offer these names.
        form.registry().LoadDatabases();

        // Connected to the source as start-up leaves it.
        if (testsupport::pgAvailable())
            pgLogin = QStringList{QStringLiteral("user name=") + testsupport::pg().user,
                                  QStringLiteral("password=") + testsupport::pg().password};
        // Connects the main form to the source the same way start-up does. expectBackOnSource
        // later checks this alias and the matching CurrentDatabase.
        form.state().CurrentDataSource = QStringLiteral("qv_cp_src");
        form.Database.setDatabaseName(QStringLiteral("qv_cp_src"));
        form.Database.setAliasName(QStringLiteral("qv_cp_src"));
        form.Database.params() = pgLogin;
        form.Database.setConnected(true);
        // The copy's "back on the source" checks compare against this registry entry, so it must
        // be found.
        form.state().CurrentDatabase = form.registry().FindDatabaseObj(QStringLiteral("Source"));
        ASSERT_NE(form.state().CurrentDatabase, nullptr);
    }
    // Drops the pointer into the registry at the end of each test.
    void TearDown() override { form.state().CurrentDatabase = nullptr; }

    // findText gives -1 for an unknown name, which leaves the combo box with no current item.
    static void choose(TBVComboBox* combo, const QString& name) { combo->setCurrentIndex(combo->findText(name)); }
    // ASSERT_EQ inside this void helper only returns from pick. The caller's own assertion on OK
    // then reports the failure.
    static void pick(TForm_Copy& copy, const QStringList& tables)
    {
        for (const QString& t : tables) {
            const auto found = copy.ListBox_TableName->findItems(t, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << t.toStdString();
            // setSelected alone sends no itemClicked, so the signal is emitted by hand, as a mouse
            // click would.
            found.first()->setSelected(true);
            emit copy.ListBox_TableName->itemClicked(found.first());
        }
    }
    // Opens the window by its command and copies the tables from one database to the other.
    void copy(const QString& from, const QString& to, const QStringList& tables,
              std::function<void(TForm_Copy&)> after = {})
    {
        // The steps mirror a user: choose both databases, load the From database's tables, pick
        // them, and press OK, which must be enabled. The optional `after` runs while the window is
        // still up, so it can read the status line or press Cancel.
        work = [=](TForm_Copy& c) {
            choose(c.BVComboBox_From, from);
            choose(c.BVComboBox_To, to);
            c.BitBtn_LoadTables->click();
            pick(c, tables);
            ASSERT_TRUE(c.BitBtn_OK->isEnabled());
            c.BitBtn_OK->click();
            if (after)
                after(c);
        };
        // Runs the command. The responder drives `work` before this call returns.
        form.ui().MenuItem_LoadSelectedTables->trigger();
        // A non-null `seen` proves that the copy window was actually shown.
        ASSERT_NE(seen, nullptr);
    }
    // The connection is back on the source, as when the window opened.
    void expectBackOnSource()
    {
        EXPECT_TRUE(form.Database.connected());
        EXPECT_EQ(form.Database.aliasName(), QStringLiteral("qv_cp_src"));
        // Both LoadTablesThenCancel and this check read the qv_cp_src alias. During a copy its DSN
        // can point at the other database, and it must point at qv_cp_src again once the window
        // closes.
        const QStringList alias = Session::instance().aliasParams(QStringLiteral("qv_cp_src"));
        EXPECT_TRUE(alias.contains(QStringLiteral("ODBC DSN=qv_cp_src"), Qt::CaseInsensitive)) << alias.join(u';').toStdString();
        EXPECT_EQ(form.state().CurrentDatabase, form.registry().FindDatabaseObj(QStringLiteral("Source")));
    }
};

TEST_F(CopyTables, SqliteToSqliteReplacesTheRows)
{
    // Read before the copy, so the target can be compared with what the source held.
    const QStringList sourceItems = rowsOf(QStringLiteral("qv_cp_src"), QString::fromUtf8(kItemsColumns));
    QString lastStatus;
    // The status line is read after OK, so it holds the last message of the whole run.
    copy(QStringLiteral("Source"), QStringLiteral("Target"), {"cpt_items", "cpt_people", "cpt_empty"},
         [&](TForm_Copy& c) { lastStatus = c.Panel_Status->text(); });

    // Tables are copied in list order: cpt_people came last, with two of its three rows.
    EXPECT_EQ(lastStatus, QStringLiteral("2 rows added"));
    // Quotes, nulls, the zero-length blob, dates, booleans and the quoted column all arrive
    // unchanged.
    EXPECT_EQ(rowsOf(QStringLiteral("qv_cp_dst"), QString::fromUtf8(kItemsColumns)), sourceItems);
    // The serial first column was left to the target: numbered from 1 again.
    EXPECT_EQ(rowsOf(QStringLiteral("qv_cp_dst"), QStringLiteral("SELECT order_SERIAL_no FROM cpt_items ORDER BY 1")),
              (QStringList{"2", "3", "4"}));
    // An id column elsewhere keeps its values; the nameless person is refused and reported.
    EXPECT_EQ(rowsOf(QStringLiteral("qv_cp_dst"), QString::fromUtf8(kPeopleColumns)),
              (QStringList{"10|Ann|1", "12|Cy|3"}));
    // The empty source table still emptied its target, which held one row.
    EXPECT_EQ(rowsOf(QStringLiteral("qv_cp_dst"), QStringLiteral("SELECT * FROM cpt_empty")), QStringList());
    // The single message is the refused person. It quotes the failing INSERT with lowercase null
    // and no spaces.
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("INSERT INTO cpt_people(id,name,x_serial) VALUES(11,null,2)")))
        << messages[0].toStdString();
    expectBackOnSource();

    // A source table with no rows still empties its target; the status line says no more.
    execSql(QStringLiteral("qv_cp_dst"), {QStringLiteral("INSERT INTO cpt_empty VALUES (1, 'again')")});
    copy(QStringLiteral("Source"), QStringLiteral("Target"), {"cpt_empty"},
         [&](TForm_Copy& c) { lastStatus = c.Panel_Status->text(); });
    // With no rows to insert, no "rows added" line follows the per-table progress text.
    EXPECT_EQ(lastStatus, QStringLiteral("Inserting records into the cpt_empty table..."));
    EXPECT_EQ(rowsOf(QStringLiteral("qv_cp_dst"), QStringLiteral("SELECT * FROM cpt_empty")), QStringList());
}

TEST_F(CopyTables, SameDatabaseCanNeverBeCopied)
{
    // Load Tables stays disabled until a From database is chosen. Matching From and To keep OK
    // disabled even with a table picked.
    work = [&](TForm_Copy& c) {
        EXPECT_EQ(c.windowTitle(), QStringLiteral("Copy Tables"));
        EXPECT_FALSE(c.BitBtn_LoadTables->isEnabled());
        choose(c.BVComboBox_From, QStringLiteral("Source"));
        EXPECT_TRUE(c.BitBtn_LoadTables->isEnabled());
        choose(c.BVComboBox_To, QStringLiteral("Source"));
        EXPECT_FALSE(c.BitBtn_OK->isEnabled());
        c.BitBtn_LoadTables->click();
        pick(c, {"cpt_items"});
        EXPECT_FALSE(c.BitBtn_OK->isEnabled());
        // click() on a disabled button does nothing, so the target must keep its old row
        // afterwards.
        c.BitBtn_OK->click();  // disabled: nothing happens
        choose(c.BVComboBox_To, QStringLiteral("Target"));
        EXPECT_TRUE(c.BitBtn_OK->isEnabled());
        // A new From database empties the table list.
        choose(c.BVComboBox_From, QStringLiteral("Target"));
        // Changing From clears the loaded tables, so a list from one database cannot be copied as
        // if it came from another.
        EXPECT_EQ(c.ListBox_TableName->count(), 0);
        c.BitBtn_Cancel->click();
    };
    form.ui().MenuItem_LoadSelectedTables->trigger();
    // Nothing was copied: the target still holds only its fixture row.
    EXPECT_EQ(rowsOf(QStringLiteral("qv_cp_dst"), QStringLiteral("SELECT name FROM cpt_items")), QStringList{"old row"});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_FALSE(form.ui().MenuItem_LoadSelectedTables->isVisible());
}

TEST_F(CopyTables, LoadTablesThenCancelPointsTheConnectionBack)
{
    work = [&](TForm_Copy& c) {
        // Loading the tables of Target connects the window to that database.
        choose(c.BVComboBox_From, QStringLiteral("Target"));
        c.BitBtn_LoadTables->click();
        EXPECT_EQ(c.ConnectedDatabase, form.registry().FindDatabaseObj(QStringLiteral("Target")));
        // While the window is connected to the target, the source's alias carries the target's
        // DSN.
        EXPECT_TRUE(Session::instance()
                        .aliasParams(QStringLiteral("qv_cp_src"))
                        .contains(QStringLiteral("ODBC DSN=qv_cp_dst"), Qt::CaseInsensitive));
        c.BitBtn_Cancel->click();
    };
    form.ui().MenuItem_LoadSelectedTables->trigger();
    expectBackOnSource();
    // The source's three rows are still there after the alias was moved and moved back.
    EXPECT_EQ(rowsOf(QStringLiteral("qv_cp_src"), QStringLiteral("SELECT count(*) FROM cpt_items")), QStringList{"3"});
}

TEST_F(CopyTables, TargetThatCannotBeReachedLeavesTheSourceUntouched)
{
    // Every column, in serial order, so any change at all on either side shows.
    const QString everything = QStringLiteral("SELECT * FROM cpt_items ORDER BY order_SERIAL_no");
    const QStringList before = rowsOf(QStringLiteral("qv_cp_src"), everything);
    const QStringList targetBefore = rowsOf(QStringLiteral("qv_cp_dst"), everything);
    ASSERT_EQ(before.size(), 3);

    // An unknown type adds no alias, so the connection would stay on the source: skipped.
    copy(QStringLiteral("Source"), QStringLiteral("Untyped"), {"cpt_items"});
    EXPECT_EQ(rowsOf(QStringLiteral("qv_cp_src"), everything), before);
    EXPECT_EQ(rowsOf(QStringLiteral("qv_cp_dst"), everything), targetBefore);
    // The run must report the skipped table by name.
    EXPECT_TRUE(messages.join(u'\n').contains(QStringLiteral("The cpt_items table was not copied")))
        << messages.join(u'\n').toStdString();
    expectBackOnSource();

    // A data source that refuses the connection: the error is shown and the window stays open.
    messages.clear();
    bool stayedOpen = false;
    // A data source that does not exist makes the connection fail. The error is shown while the
    // window stays up, and the `after` hook closes it.
    copy(QStringLiteral("Source"), QStringLiteral("Nowhere"), {"cpt_items"}, [&](TForm_Copy& c) {
        stayedOpen = c.isVisible();
        c.BitBtn_Cancel->click();
    });
    EXPECT_TRUE(stayedOpen);
    // The connection error reached the user as at least one message.
    EXPECT_FALSE(messages.isEmpty());
    EXPECT_EQ(rowsOf(QStringLiteral("qv_cp_src"), everything), before);
    expectBackOnSource();
}

TEST_F(CopyTables, FailedDeleteSkipsTheInserts)
{
    // A view cannot be emptied: its rows would otherwise be doubled.
    execSql(QStringLiteral("qv_cp_dst"), {QStringLiteral("DROP TABLE cpt_empty"),
                                          QStringLiteral("CREATE TABLE cpt_base (id INTEGER, v VARCHAR(5))"),
                                          QStringLiteral("INSERT INTO cpt_base VALUES (1, 'kept')"),
                                          QStringLiteral("CREATE VIEW cpt_empty AS SELECT * FROM cpt_base")});
    // Gives the source table a row, so the skipped inserts would have added something.
    execSql(QStringLiteral("qv_cp_src"), {QStringLiteral("INSERT INTO cpt_empty VALUES (2, 'new')")});
    // SQLite refuses a DELETE on a view that has no trigger. That failure must stop the inserts
    // for this table, leaving one message and the base table unchanged.
    copy(QStringLiteral("Source"), QStringLiteral("Target"), {"cpt_empty"});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("qv_cp_dst"), QStringLiteral("SELECT * FROM cpt_base")), QStringList{"1|kept"});
    // SetUp's "DROP TABLE IF EXISTS cpt_empty" would fail on a view, so the view and its base
    // table are removed here.
    execSql(QStringLiteral("qv_cp_dst"), {QStringLiteral("DROP VIEW cpt_empty"), QStringLiteral("DROP TABLE cpt_base")});
}

TEST_F(CopyTables, SqliteToPostgres)
{
    // Skips the test when no PostgreSQL server is available.
    QV_REQUIRE_PG();
    // PostgreSQL folds the column name to order_serial_no, which still matches the serial rule
    // case-insensitively, so SERIAL numbers it itself. BYTEA takes the blob.
    testsupport::pgExec(QStringLiteral(
        "DROP TABLE IF EXISTS cpt_items; DROP TABLE IF EXISTS cpt_people;"
        "CREATE TABLE cpt_items (order_serial_no SERIAL PRIMARY KEY, name VARCHAR(40), qty INTEGER,"
        " \"unit price\" DOUBLE PRECISION, born DATE, stamp TIMESTAMP, flag BOOLEAN, note TEXT, pic BYTEA);"
        "INSERT INTO cpt_items (name) VALUES ('old row');"
        "CREATE TABLE cpt_people (id INTEGER PRIMARY KEY, name VARCHAR(20) NOT NULL, x_serial INTEGER);"));
    const QStringList sourceItems = rowsOf(QStringLiteral("qv_cp_src"), QString::fromUtf8(kItemsColumns));
    copy(QStringLiteral("Source"), QStringLiteral("Postgres"), {"cpt_items", "cpt_people"});

    // PostgreSQL sorts nulls last; compare as sets of rows.
    QStringList copied = rowsOf(QStringLiteral("qv_pg"), QString::fromUtf8(kItemsColumns), pgLogin);
    QStringList expected = sourceItems;
    copied.sort();
    expected.sort();
    EXPECT_EQ(copied, expected);
    EXPECT_EQ(rowsOf(QStringLiteral("qv_pg"), QString::fromUtf8(kPeopleColumns), pgLogin),
              (QStringList{"10|Ann|1", "12|Cy|3"}));
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    // Row 11 is refused again, this time by PostgreSQL's NOT NULL.
    EXPECT_TRUE(messages[0].contains(QStringLiteral("VALUES(11,null,2)")));
    expectBackOnSource();
}

// The target's columns that the database computes take no value: they are left out, with their
// values (a picture among them, so the pictures after it are numbered again), and the target
// computes them.
TEST_F(CopyTables, ColumnsTheTargetComputesAreLeftOut)
{
    // The source holds values for area and snap that the target must not receive, such as 99 and
    // FFFF.
    execSql(QStringLiteral("qv_cp_src"),
            {QStringLiteral("DROP TABLE IF EXISTS cpt_shapes"),
             QStringLiteral("CREATE TABLE cpt_shapes (w REAL, h REAL, pic BLOB, area REAL, snap BLOB, tag BLOB)"),
             QStringLiteral("INSERT INTO cpt_shapes VALUES (2, 3, X'0102', 99, X'FFFF', X'0A0B')"),
             QStringLiteral("INSERT INTO cpt_shapes VALUES (4, 0.5, NULL, NULL, NULL, X'0C')")});
    const QString computed = QStringLiteral("SELECT w, h, area, pic, snap, tag FROM cpt_shapes ORDER BY w");
    // Row one: area is 2*3 = 6 rather than 99, and snap copies pic (0102) rather than FFFF. tag
    // keeps 0a0b, which shows that the binary values after the skipped snap stay matched to their
    // columns. Row two: 4*0.5 = 2, and a null pic gives a null snap.
    const QStringList expected{"2|3|6|0102|0102|0a0b", "4|0.5|2|null|null|0c"};

    execSql(QStringLiteral("qv_cp_dst"),
            {QStringLiteral("DROP TABLE IF EXISTS cpt_shapes"),
             QStringLiteral("CREATE TABLE cpt_shapes (w REAL, h REAL, pic BLOB, area REAL GENERATED ALWAYS AS (w*h) STORED, "
                            "snap BLOB GENERATED ALWAYS AS (pic) VIRTUAL, tag BLOB)")});
    copy(QStringLiteral("Source"), QStringLiteral("Target"), {"cpt_shapes"});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("qv_cp_dst"), computed), expected);

    if (!testsupport::pgAvailable())
        return;
    testsupport::pgExec(QStringLiteral(
        "DROP TABLE IF EXISTS cpt_shapes;"
        "CREATE TABLE cpt_shapes (id int GENERATED ALWAYS AS IDENTITY, w double precision, h double precision, pic bytea,"
        " area double precision GENERATED ALWAYS AS (w*h) STORED, snap bytea GENERATED ALWAYS AS (pic) STORED, tag bytea);"));
    // Reset, so the next copy must show its own window.
    seen = nullptr;
    copy(QStringLiteral("Source"), QStringLiteral("Postgres"), {"cpt_shapes"});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("qv_pg"), computed, pgLogin), expected);
    EXPECT_EQ(rowsOf(QStringLiteral("qv_pg"), QStringLiteral("SELECT id FROM cpt_shapes ORDER BY id"), pgLogin),
              (QStringList{"1", "2"}));
    expectBackOnSource();
}

// Text is quoted as the target reads it, whichever database the rows came from: PostgreSQL's
// E'' form for a backslash is no literal to SQLite, and SQLite's plain one would let a backslash
// end the literal on a PostgreSQL session without standard strings, or on MariaDB unless it runs
// with NO_BACKSLASH_ESCAPES.
TEST_F(CopyTables, TextIsQuotedForTheTarget)
{
    QV_REQUIRE_PG();
    // A backslash before a quote, a backslash inside text, and a trailing backslash after a quote.
    // In byte order the backslash sorts before the letters, which fixes this order for SQLite's
    // ORDER BY.
    const QStringList expected{"\\'; DELETE FROM cpt_slash; --", "a\\b", "it's\\"};
    QString inserts;
    // v is taken by value, so doubling its quotes for the PostgreSQL INSERTs leaves `expected`
    // unchanged.
    for (QString v : expected)
        inserts += QStringLiteral("INSERT INTO cpt_slash VALUES ('%1');").arg(v.replace(u'\'', QStringLiteral("''")));
    testsupport::pgExec(QStringLiteral("DROP TABLE IF EXISTS cpt_slash; CREATE TABLE cpt_slash (name VARCHAR(40));")
                        + inserts);
    execSql(QStringLiteral("qv_cp_dst"), {QStringLiteral("DROP TABLE IF EXISTS cpt_slash"),
                                          QStringLiteral("CREATE TABLE cpt_slash (name VARCHAR(40))")});
    const char* select = "SELECT name FROM cpt_slash ORDER BY name";
    // PostgreSQL to SQLite first, then the other way after the PostgreSQL table is emptied.
    copy(QStringLiteral("Postgres"), QStringLiteral("Target"), {"cpt_slash"});
    EXPECT_EQ(rowsOf(QStringLiteral("qv_cp_dst"), QString::fromUtf8(select)), expected);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    testsupport::pgExec(QStringLiteral("DELETE FROM cpt_slash"));
    seen = nullptr;
    copy(QStringLiteral("Target"), QStringLiteral("Postgres"), {"cpt_slash"});
    EXPECT_EQ(rowsOf(QStringLiteral("qv_pg"), QString::fromUtf8(select), pgLogin), expected);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    // MariaDB with and without backslash escapes, each way.
    QV_REQUIRE_MARIA();
    const testsupport::MariaServer& m = testsupport::maria();
    const QStringList mariaLogin{QStringLiteral("user name=") + m.user, QStringLiteral("password=") + m.password};
    // The same round trip runs once on a MariaDB DSN with backslash escapes and once on one
    // without.
    for (const QString& dsn : {m.dsn, m.dsnNoBackslashEscapes}) {
        SCOPED_TRACE(dsn.toStdString());
        // Adds the Maria entry to the ini file. After the reload, CurrentDatabase is looked up
        // again, so the back-on-source checks compare with the reloaded entry.
        platform::IniFile(QStringLiteral("Quorvel.ini"))
            .writeString(QStringLiteral("DATABASES"), QStringLiteral("Maria"),
                         QStringLiteral("ACCESS|Maria|") + dsn + u'|' + m.user + u'|' + m.password
                             + QStringLiteral("|||||"));
        form.registry().LoadDatabases();
        form.state().CurrentDatabase = form.registry().FindDatabaseObj(QStringLiteral("Source"));
        execSql(dsn, {QStringLiteral("DROP TABLE IF EXISTS cpt_slash"), QStringLiteral("CREATE TABLE cpt_slash (name VARCHAR(40))")},
                mariaLogin);
        seen = nullptr;
        copy(QStringLiteral("Target"), QStringLiteral("Maria"), {"cpt_slash"});
        // MariaDB sorts letters before a backslash.
        QStringList copied = rowsOf(dsn, QString::fromUtf8(select), mariaLogin);
        copied.sort();
        EXPECT_EQ(copied, expected);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

        // Empties the SQLite table so the copy back from MariaDB starts clean.
        execSql(QStringLiteral("qv_cp_dst"), {QStringLiteral("DELETE FROM cpt_slash")});
        seen = nullptr;
        copy(QStringLiteral("Maria"), QStringLiteral("Target"), {"cpt_slash"});
        EXPECT_EQ(rowsOf(QStringLiteral("qv_cp_dst"), QString::fromUtf8(select)), expected);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        expectBackOnSource();
    }
}

// Rows the target refuses are counted and reported once for the table, with the first messages.
TEST_F(CopyTables, RefusedRowsAreReportedOncePerTable)
{
    // Ids 20 to 25 add six nameless people, so with row 11 there are 7 refused rows and 2 kept.
    QStringList nameless;
    for (int id = 20; id < 26; ++id)
        nameless << QStringLiteral("INSERT INTO cpt_people (id, name, x_serial) VALUES (%1, NULL, %1)").arg(id);
    execSql(QStringLiteral("qv_cp_src"), nameless);
    copy(QStringLiteral("Source"), QStringLiteral("Target"), {"cpt_items", "cpt_people"});

    EXPECT_EQ(rowsOf(QStringLiteral("qv_cp_dst"), QString::fromUtf8(kPeopleColumns)), (QStringList{"10|Ann|1", "12|Cy|3"}));
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    const QString& report = messages[0];
    // The count and the remainder come from the table: 7 refused, 2 held.
    EXPECT_TRUE(report.startsWith(QStringLiteral("The cpt_people table refused 7 rows of the copy; it now holds the other 2.")))
        << report.toStdString();
    // The report lists the first three refused rows in source order (11, 20, 21). Row 22 is not
    // listed, and the rest are summed up as 7 - 3 = 4 more.
    EXPECT_TRUE(report.contains(QStringLiteral("VALUES(11,null,2)")));
    EXPECT_TRUE(report.contains(QStringLiteral("VALUES(21,null,21)")));
    EXPECT_FALSE(report.contains(QStringLiteral("VALUES(22,null,22)")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("... and 4 more."))) << report.toStdString();
    expectBackOnSource();
}

// The target's backend ends itself at the 600th row of a table (a trigger calls
// pg_terminate_backend), as a server that goes away in the middle of a copy: that table keeps its
// old rows, the copy ends with one message, and the tables before it stay copied.
TEST_F(CopyTables, LostConnectionKeepsTheTargetsOldRows)
{
    QV_REQUIRE_PG();
    // cpt_many gets 1000 rows through a recursive CTE, so the trigger at id 600 fires partway
    // through the table.
    execSql(QStringLiteral("qv_cp_src"),
            {QStringLiteral("DROP TABLE IF EXISTS cpt_a_first"), QStringLiteral("DROP TABLE IF EXISTS cpt_many"),
             QStringLiteral("CREATE TABLE cpt_a_first (id INTEGER, v VARCHAR(10))"),
             QStringLiteral("INSERT INTO cpt_a_first VALUES (1, 'new')"),
             QStringLiteral("CREATE TABLE cpt_many (id INTEGER, v VARCHAR(10))"),
             QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000) "
                            "INSERT INTO cpt_many SELECT x, 'new' FROM n")});
    // The target's old rows have ids that are not in the source (9, 9001 to 9005, 99), so any row
    // left over from the copy shows.
    testsupport::pgExec(QStringLiteral(
        "DROP TABLE IF EXISTS cpt_a_first; DROP TABLE IF EXISTS cpt_many; DROP TABLE IF EXISTS cpt_people;"
        "CREATE TABLE cpt_a_first (id INTEGER, v VARCHAR(10)); INSERT INTO cpt_a_first VALUES (9, 'old');"
        "CREATE TABLE cpt_many (id INTEGER, v VARCHAR(10));"
        "INSERT INTO cpt_many SELECT g, 'old' FROM generate_series(9001, 9005) g;"
        "CREATE TABLE cpt_people (id INTEGER PRIMARY KEY, name VARCHAR(20) NOT NULL, x_serial INTEGER);"
        "INSERT INTO cpt_people VALUES (99, 'old', 0);"
        "CREATE OR REPLACE FUNCTION cpt_cut() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN"
        "  IF NEW.id = 600 THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; RETURN NEW; END$$;"
        "CREATE TRIGGER cpt_cut AFTER INSERT ON cpt_many FOR EACH ROW EXECUTE FUNCTION cpt_cut();"));
    bool stayedOpen = false;
    // cpt_a_first is copied before the connection is lost, cpt_many loses it, and cpt_people is
    // never reached.
    copy(QStringLiteral("Source"), QStringLiteral("Postgres"), {"cpt_a_first", "cpt_many", "cpt_people"},
         [&](TForm_Copy& c) {
             stayedOpen = c.isVisible();
             c.BitBtn_Cancel->click();
         });

    EXPECT_EQ(rowsOf(QStringLiteral("qv_pg"), QStringLiteral("SELECT id, v FROM cpt_a_first"), pgLogin), QStringList{"1|new"});
    // All five old rows and none of the 599 new ones: the interrupted table is left exactly as it
    // was.
    EXPECT_EQ(rowsOf(QStringLiteral("qv_pg"), QStringLiteral("SELECT id, v FROM cpt_many ORDER BY id"), pgLogin),
              (QStringList{"9001|old", "9002|old", "9003|old", "9004|old", "9005|old"}));
    EXPECT_EQ(rowsOf(QStringLiteral("qv_pg"), QString::fromUtf8(kPeopleColumns), pgLogin), QStringList{"99|old|0"});
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    // One message names the table where the connection was lost, then lists the copied tables and
    // those that kept their old rows.
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The connection to the database was lost while copying the cpt_many "
                                                      "table:")))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("Tables copied: cpt_a_first\nTables that kept their old rows: "
                                                    "cpt_many, cpt_people")))
        << messages[0].toStdString();
    EXPECT_TRUE(stayedOpen);
    expectBackOnSource();
    // The trigger function and tables are removed on both servers, so other tests' fixtures are
    // not affected.
    testsupport::pgExec(QStringLiteral("DROP TABLE cpt_a_first; DROP TABLE cpt_many; DROP FUNCTION cpt_cut();"));
    execSql(QStringLiteral("qv_cp_src"), {QStringLiteral("DROP TABLE cpt_a_first"), QStringLiteral("DROP TABLE cpt_many")});
}

// Started on a database without a login, the copy reaches a target by the login configured for it.
TEST_F(CopyTables, TargetIsReachedWithItsOwnLogin)
{
    QV_REQUIRE_PG();
    testsupport::pgExec(QStringLiteral(
        "DROP TABLE IF EXISTS cpt_people;"
        "CREATE TABLE cpt_people (id INTEGER PRIMARY KEY, name VARCHAR(20) NOT NULL, x_serial INTEGER);"));
    const testsupport::PgServer& pg = testsupport::pg();
    // The "Pg login" entry carries its own user and password in the ini file.
    platform::IniFile(QStringLiteral("Quorvel.ini"))
        .writeString(QStringLiteral("DATABASES"), QStringLiteral("Pg login"),
                     QStringLiteral("ACCESS|Pg login|qv_pg|") + pg.user + QLatin1Char('|') + pg.password
                         + QStringLiteral("|||||"));
    form.registry().LoadDatabases();
    form.state().CurrentDatabase = form.registry().FindDatabaseObj(QStringLiteral("Source"));
    // Reconnects the main form to the source with no login parameters at all, so the target can
    // only be reached with the login in its ini entry.
    form.Database.setConnected(false);
    form.Database.params().clear();
    form.Database.setConnected(true);

    copy(QStringLiteral("Source"), QStringLiteral("Pg login"), {"cpt_people"});

    EXPECT_EQ(rowsOf(QStringLiteral("qv_pg"), QString::fromUtf8(kPeopleColumns), pgLogin),
              (QStringList{"10|Ann|1", "12|Cy|3"}));
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("VALUES(11,null,2)"))) << messages[0].toStdString();
    expectBackOnSource();
    // Back on the starting database with the login it had.
    EXPECT_EQ(form.Database.params(), QStringList());

    // A refused login is reported; closing the window still goes back to the starting database.
    platform::IniFile(QStringLiteral("Quorvel.ini"))
        .writeString(QStringLiteral("DATABASES"), QStringLiteral("Pg login"),
                     QStringLiteral("ACCESS|Pg login|qv_pg|") + pg.user + QStringLiteral("|wrong|||||"));
    form.registry().LoadDatabases();
    form.state().CurrentDatabase = form.registry().FindDatabaseObj(QStringLiteral("Source"));
    messages.clear();
    copy(QStringLiteral("Source"), QStringLiteral("Pg login"), {"cpt_people"},
         [](TForm_Copy& c) { c.BitBtn_Cancel->click(); });
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    // PostgreSQL's own refusal text is passed on in the message.
    EXPECT_TRUE(messages[0].contains(QStringLiteral("password authentication failed"))) << messages[0].toStdString();
    expectBackOnSource();
}

// A target that can take no more rows (its disk full, or a file-size limit reached) in the middle
// of the second of three tables: that table and the one after it keep their old rows exactly, the
// first stays copied, and one message says why the copy stopped.
class CopyOntoLimitedTarget : public CopyTables {
protected:
    // The target's tables with their old rows; cpt_big is made with the given options.
    static QStringList targetTables(const QString& bigOptions = {})
    {
        // cpt_big's old rows include a doubled quote, a non-ASCII letter and a NULL, so the exact
        // comparison after a failure would notice any change to them. bigOptions is appended to
        // the CREATE, for example a tablespace clause.
        return {QStringLiteral("DROP TABLE IF EXISTS cpt_a_first"), QStringLiteral("DROP TABLE IF EXISTS cpt_big"),
                QStringLiteral("DROP TABLE IF EXISTS cpt_c_last"),
                QStringLiteral("CREATE TABLE cpt_a_first (id INTEGER, v VARCHAR(10))"),
                QStringLiteral("INSERT INTO cpt_a_first VALUES (9, 'old')"),
                QStringLiteral("CREATE TABLE cpt_big (id INTEGER, v VARCHAR(200))") + bigOptions,
                QStringLiteral("INSERT INTO cpt_big VALUES (-1, 'old ''one'''), (-2, 'zwei \u00fc'), (-3, NULL)"),
                QStringLiteral("CREATE TABLE cpt_c_last (id INTEGER, v VARCHAR(10))"),
                QStringLiteral("INSERT INTO cpt_c_last VALUES (9, 'old')")};
    }

    // Copies the three tables onto the configured database dsn, which holds targetTables(), once
    // limit() has run.
    void copyOnto(const QString& dsn, const QStringList& login, const std::function<void()>& limit,
                  const QString& head, const QString& driverText)
    {
        // The source's cpt_big has 20000 rows, each with a 100-digit zero-padded number, which is
        // about 2,000,000 bytes and far more than the 256 KiB targets can take.
        execSql(QStringLiteral("qv_cp_src"),
                {QStringLiteral("DROP TABLE IF EXISTS cpt_a_first"), QStringLiteral("DROP TABLE IF EXISTS cpt_big"),
                 QStringLiteral("DROP TABLE IF EXISTS cpt_c_last"),
                 QStringLiteral("CREATE TABLE cpt_a_first (id INTEGER, v VARCHAR(10))"),
                 QStringLiteral("INSERT INTO cpt_a_first VALUES (1, 'new')"),
                 QStringLiteral("CREATE TABLE cpt_big (id INTEGER, v VARCHAR(200))"),
                 QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 20000) "
                                "INSERT INTO cpt_big SELECT x, printf('%0100d', x) FROM n"),
                 QStringLiteral("CREATE TABLE cpt_c_last (id INTEGER, v VARCHAR(10))"),
                 QStringLiteral("INSERT INTO cpt_c_last VALUES (1, 'new')")});
        const QString bigRows = QStringLiteral("SELECT id, v FROM cpt_big ORDER BY id");
        // Read before the copy, so the failed copy can be checked against the exact old rows.
        const QStringList oldBig = rowsOf(dsn, bigRows, login);
        ASSERT_EQ(oldBig.size(), 3);
        // The Limited entry points at the given DSN with no login fields.
        platform::IniFile(QStringLiteral("Quorvel.ini"))
            .writeString(QStringLiteral("DATABASES"), QStringLiteral("Limited"),
                         QStringLiteral("ACCESS|Limited|") + dsn + QStringLiteral("|||||||"));
        form.registry().LoadDatabases();
        form.state().CurrentDatabase = form.registry().FindDatabaseObj(QStringLiteral("Source"));

        // The limit is applied only after the fixture writes, so that setup does not run into it.
        limit();
        bool stayedOpen = false;
        copy(QStringLiteral("Source"), QStringLiteral("Limited"), {"cpt_a_first", "cpt_big", "cpt_c_last"},
             [&](TForm_Copy& c) {
                 stayedOpen = c.isVisible();
                 c.BitBtn_Cancel->click();
             });

        const QStringList big = rowsOf(dsn, bigRows, login);
        // EXPECT_TRUE with a size is used instead of EXPECT_EQ, so a failure does not print up to
        // 20000 rows.
        EXPECT_TRUE(big == oldBig) << "the table holds " << big.size() << " rows, and held 3";
        EXPECT_EQ(rowsOf(dsn, QStringLiteral("SELECT id, v FROM cpt_c_last"), login), QStringList{"9|old"});
        EXPECT_EQ(rowsOf(dsn, QStringLiteral("SELECT id, v FROM cpt_a_first"), login), QStringList{"1|new"});
        // The joined messages are cut to 2000 characters for the same reason.
        ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').left(2000).toStdString();
        const QString& message = messages[0];
        // The message starts with the tool's own headline, then a newline, and contains the
        // driver's error text.
        EXPECT_TRUE(message.startsWith(head + QStringLiteral("\n"))) << message.toStdString();
        EXPECT_TRUE(message.contains(driverText)) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("Tables copied: cpt_a_first\nTables that kept their old rows: "
                                                    "cpt_big, cpt_c_last")))
            << message.toStdString();
        EXPECT_TRUE(stayedOpen);
        expectBackOnSource();
    }
};

using testsupport::SmallFileSystem;

TEST_F(CopyOntoLimitedTarget, FullDiskIsReportedAsSuch)
{
    const QString folder = testsupport::runFolder() + QStringLiteral("/full-disk");
    // 256k is small enough for cpt_big to fill. The test is skipped where no such file system can
    // be mounted.
    const SmallFileSystem disk(folder, "size=256k");
    if (!disk.error.isEmpty())
        GTEST_SKIP() << "no small file system to fill: " << disk.error.toStdString();
    // Puts the target database file on the small file system.
    testsupport::addDataSource(QStringLiteral("qv_cp_full"), QStringLiteral("SQLite3"),
                               {QStringLiteral("Database=") + folder + QStringLiteral("/target.db")});
    execSql(QStringLiteral("qv_cp_full"), targetTables());
    // No extra limit is needed here, because the file system itself runs out.
    copyOnto(QStringLiteral("qv_cp_full"), {}, [] {},
             QStringLiteral("The disk of the target database is full: the copy stopped at the cpt_big table:"),
             QStringLiteral("database or disk is full"));
}

// The server's disk fills: the target table lies in a tablespace on a small file system.
TEST_F(CopyOntoLimitedTarget, FullServerDiskIsReportedAsSuch)
{
    QV_REQUIRE_PG();
    // The tablespace folder must belong to the server's account, so that account must exist.
    const passwd* postgres = ::getpwnam("postgres");
    if (!postgres)
        GTEST_SKIP() << "no postgres user to own a tablespace";
    char name[] = "/tmp/qv-cp-space-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    ::chmod(name, 0755);
    // removeFolder is declared before disk, so disk is destroyed first and the folder is removed
    // after it, even on early returns.
    struct RemoveFolder {
        QByteArray path;
        ~RemoveFolder() { ::rmdir(path.constData()); }
    } removeFolder{name};
    // The file system belongs to the postgres user and group with mode 0700, as a tablespace
    // location needs.
    const SmallFileSystem disk(QString::fromLatin1(name),
                               QStringLiteral("size=256k,mode=0700,uid=%1,gid=%2")
                                   .arg(postgres->pw_uid)
                                   .arg(postgres->pw_gid)
                                   .toLatin1());
    if (!disk.error.isEmpty())
        GTEST_SKIP() << "no small file system to fill: " << disk.error.toStdString();
    // Any leftover table and tablespace from an earlier run are removed first.
    testsupport::pgExec(QStringLiteral("DROP TABLE IF EXISTS cpt_big; DROP TABLESPACE IF EXISTS cpt_small_space"));
    testsupport::pgExec(QStringLiteral("CREATE TABLESPACE cpt_small_space LOCATION '%1'").arg(QString::fromLatin1(name)));
    // Creates the fixture tables in the small tablespace through one ';'-joined statement string.
    testsupport::pgExec(targetTables(QStringLiteral(" TABLESPACE cpt_small_space")).join(u';'));
    copyOnto(QStringLiteral("qv_pg"), pgLogin, [] {},
             QStringLiteral("The disk of the target database is full: the copy stopped at the cpt_big table:"),
             QStringLiteral("No space left on device"));
    // Drops the table before its tablespace, because a tablespace in use cannot be dropped.
    testsupport::pgExec(QStringLiteral("DROP TABLE cpt_big; DROP TABLESPACE cpt_small_space"));
}

// The program ignores SIGXFSZ, so a write past the limit fails (EFBIG) instead of killing it.
TEST_F(CopyOntoLimitedTarget, FileSizeLimitIsReportedAsAFailedWrite)
{
    // Ignoring the signal must happen before the limit is set.
    app::IgnoreFileSizeLimitSignal();
    testsupport::addDataSource(QStringLiteral("qv_cp_fsize"), QStringLiteral("SQLite3"),
                               {QStringLiteral("Database=") + testsupport::runFolder() + QStringLiteral("/fsize.db")});
    execSql(QStringLiteral("qv_cp_fsize"), targetTables());
    // The current limits are saved, and Restore's destructor puts them back even if an ASSERT
    // returns early.
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct Restore {
        rlimit limits;
        ~Restore() { ::setrlimit(RLIMIT_FSIZE, &limits); }
    } restore{before};
    copyOnto(QStringLiteral("qv_cp_fsize"), {},
             [&] {
                 // Only the soft limit drops to 256 KiB, so setrlimit can raise it again when
                 // Restore runs.
                 rlimit small = before;
                 small.rlim_cur = 256 * 1024;
                 ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
             },
             QStringLiteral("The target database could not write to its disk: the copy stopped at the cpt_big table:"),
             QStringLiteral("disk I/O error"));
}

} // namespace
