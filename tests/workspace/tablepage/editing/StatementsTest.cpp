// The texts of the statements that add, update and delete records, built from a real page.
#include "tests/workspace/tablepage/editing/EditFixture.h"

#include "workspace/tablepage/AddRecord.h"
#include "workspace/tablepage/BlobPictures.h"
#include "workspace/tablepage/LongText.h"
#include "workspace/tablepage/RecordStatements.h"
#include "workspace/tablepage/TablePage.h"
#include "workspace/tablepage/UpdateRecord.h"

namespace {

// Each test in this fixture starts from EditFixture's setup with the AllowLowerCase menu item
// checked, so every statement text below is the one built with that item on.
class Statements : public EditFixture {
protected:
    void SetUp() override
    {
        // The base setup runs first, and the menu item is checked on top of whatever state it
        // leaves.
        EditFixture::SetUp();
        ui.MenuItem_AllowLowerCase->setChecked(true);
    }
    // The control list is taken afresh on each call, so a statement sees the page as build, add,
    // update or typing last left it.
    QList<QWidget*> page() { return PageControls(ui); }
};

// Dates on this page read month/day/year, so "13/01/2001" has month 13 and does not convert. The
// insert therefore writes the fallback 9999-12-31, and the page then shows the stored record.
TEST_F(Statements, AddWorkedExample)
{
    recreate(QStringLiteral("ORDERS"),
             QStringLiteral("id integer primary key autoincrement, name varchar(20), price double, due date"));
    build(QStringLiteral("ORDERS"));
    // This is an ASSERT, so the key-dependent checks below never run against a wrong key column.
    ASSERT_EQ(state.KeyColumn, QStringLiteral("id"));

    // In add mode the autoincrement key shows 0. It is left out of the insert, and after execute
    // the field shows the key the database gave, 1.
    add();
    EXPECT_EQ(edit("id")->text(), QStringLiteral("0"));
    type("name", "abc");
    type("price", "12.5");
    type("due", "13/01/2001");
    execute();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // The date that does not convert went in as its fallback; the page shows the stored record.
    EXPECT_EQ(edit("due")->text(), QStringLiteral("12/31/9999"));
    EXPECT_EQ(state.RecordKeys, QStringList{QStringLiteral("1")});
    EXPECT_EQ(edit("id")->text(), QStringLiteral("1"));
    // The status panel begins with the table name and the record's position among the loaded keys.
    EXPECT_TRUE(panel0.text().startsWith(QStringLiteral("ORDERS  Record  1 of 1          ")));
    EXPECT_EQ(rows("SELECT name, price, due FROM ORDERS"), QStringList{"abc|12.5|12/31/9999"});

    // Each column name and each value gets a line of its own, ending in a comma except the last.
    // ") VALUES(" and ")" close the two lists, and the key column is never written.
    const QStringList insert{"INSERT INTO \"ORDERS\"(", "name,", "price,", "due) VALUES(", "'abc',", "12.5,",
                             "{d '9999-12-31'})"};
    EXPECT_EQ(InsertStatementLines(state.CurrentTable, state.KeyColumn, page()), insert);
    // The new key is what the database says it inserted; only where it says nothing is it
    // searched for by the values written.
    EXPECT_EQ(InsertStatementLines(state.CurrentTable, state.KeyColumn, page(), true).last(),
              QStringLiteral("{d '9999-12-31'}) RETURNING id"));
    EXPECT_TRUE(LocateStatementLines(state.CurrentTable, state.KeyColumn, page(), AddedKeyWay::Returning).isEmpty());
    // The LastRowId way reads the key back through the row that was inserted last.
    EXPECT_EQ(LocateStatementLines(state.CurrentTable, state.KeyColumn, page(), AddedKeyWay::LastRowId),
              QStringList{"SELECT id FROM \"ORDERS\" WHERE rowid = last_insert_rowid()"});
    // The Search way matches every written value: the first condition is appended bare and each
    // later one with " AND ". The double is compared as quoted text.
    const QStringList search{"SELECT id FROM \"ORDERS\" WHERE ", "name='abc'", " AND price='12.5'",
                             " AND due={d '9999-12-31'}"};
    EXPECT_EQ(LocateStatementLines(state.CurrentTable, state.KeyColumn, page(), AddedKeyWay::Search), search);
}

// One value of each kind as written and as found again.
TEST_F(Statements, LiteralsOfEachFieldType)
{
    // The cases share one page and run in order. Each one types into, or marks null, a field and
    // checks the literal and the search condition built from it.
    recreate(QStringLiteral("kinds"), QStringLiteral("id integer primary key autoincrement, s varchar(20), "
                                                     "i integer, sm smallint, f double, b boolean, d date, "
                                                     "t timestamp"));
    build(QStringLiteral("kinds"));
    add();
    // literal is what EditLiteral gives for the field; condition is what MatchCondition builds
    // from that same literal.
    const struct {
        const char* column;
        const char* text;  // nullptr: marked null
        const char* literal;
        const char* condition;
    } cases[] = {
        {"s", "O'Brien", "'O''Brien'", "s='O''Brien'"},
        {"s", "", "''", "(s='' OR s IS NULL)"},
        {"s", nullptr, "null", "s IS NULL"},
        {"i", "42", "42", "i=42"},
        {"i", "4x", "-1", "i=-1"},
        {"sm", nullptr, "null", "sm IS NULL"},
        {"f", "", "0.00", "f='0.00'"},
        {"f", "12.5", "12.5", "f='12.5'"},
        {"b", "False", "'0'", "b='0'"},
        {"b", "True", "'1'", "b='1'"},
        {"d", "01/13/2001", "{d '2001-01-13'}", "d={d '2001-01-13'}"},
        {"d", "13/01/2001", "{d '9999-12-31'}", "d={d '9999-12-31'}"},
        {"t", "01/13/2001 10:20:30", "{ts '2001-01-13 10:20:30'}", "t={ts '2001-01-13 10:20:30'}"},
    };
    // A quote is doubled ('O''Brien'), and an empty text also matches null. "4x" gives -1, an
    // empty double 0.00, booleans '0' and '1', and an unconvertible date the 9999-12-31 fallback.
    for (const auto& c : cases) {
        // The trace names the column and the typed text on any failure, with <null> for a field
        // marked null.
        SCOPED_TRACE(std::string(c.column) + " " + (c.text ? c.text : "<null>"));
        if (c.text)
            type(c.column, c.text);
        else
            markNull(c.column);
        // The literal is computed once and passed to MatchCondition, so the condition and the
        // written value come from the same text.
        const QString literal = EditLiteral(edit(c.column));
        EXPECT_EQ(literal, QLatin1String(c.literal));
        EXPECT_EQ(MatchCondition(edit(c.column), literal), QLatin1String(c.condition));
    }
}

TEST_F(Statements, DefaultsWithDefaultNullsOffAndOn)
{
    // The key column comes last: ") VALUES(" and ")" still close the lists after the last one written.
    recreate(QStringLiteral("defaults"), QStringLiteral("s varchar(9), n integer, f double, b boolean, d date, "
                                                        "t timestamp, id integer primary key autoincrement"));
    build(QStringLiteral("defaults"));
    // With DefaultNulls off, untouched fields take their type's default: '' for text, 0 for
    // numbers, '0' for booleans and the 9999-12-31 fallback for dates and timestamps.
    ui.MenuItem_DefaultNulls->setChecked(false);
    add();
    EXPECT_EQ(InsertStatementLines(state.CurrentTable, state.KeyColumn, page()),
              (QStringList{"INSERT INTO defaults(", "s,", "n,", "f,", "b,", "d,", "t) VALUES(", "'',", "0,", "0,",
                           "'0',", "{d '9999-12-31'},", "{ts '9999-12-31 00:00:00'})"}));
    // Cancel ends add mode, so the next add() starts a fresh record.
    BitBtn_CancelClick(*env, ui.BitBtn_Cancel);

    // With DefaultNulls on, every non-key field gets the Hint "null" and a red label, and each one
    // is inserted as null.
    ui.MenuItem_DefaultNulls->setChecked(true);
    add();
    for (const char* column : {"s", "n", "f", "b", "d", "t"}) {
        EXPECT_EQ(edit(column)->Hint, QStringLiteral("null")) << column;
        EXPECT_EQ(control<QLineEdit>(QStringLiteral("Label_") + column)->palette().color(QPalette::Text),
                  QColor(Qt::red));
    }
    EXPECT_NE(edit("id")->Hint, QStringLiteral("null"));
    EXPECT_EQ(InsertStatementLines(state.CurrentTable, state.KeyColumn, page()),
              (QStringList{"INSERT INTO defaults(", "s,", "n,", "f,", "b,", "d,", "t) VALUES(", "null,", "null,",
                           "null,", "null,", "null,", "null)"}));
    execute();
    EXPECT_EQ(rows("SELECT s, n, f, b, d, t FROM defaults"), QStringList{"<null>|<null>|<null>|<null>|<null>|<null>"});
    // The first autoincrement key is 1, and it is the only key loaded.
    EXPECT_EQ(state.RecordKeys, QStringList{"1"});
}

TEST_F(Statements, UpdateWorkedExamples)
{
    recreate(QStringLiteral("ORDERS"), QStringLiteral("id integer primary key, name varchar(20), price double"));
    exec({QStringLiteral("INSERT INTO ORDERS VALUES (42, 'old', 3.5)")});
    // A "TABLE=COLUMN" entry marks id as serial. A Serial key then yields the unquoted condition
    // "WHERE id = 42".
    state.SerialFields = QStringList{QStringLiteral("ORDERS=ID")};
    build(QStringLiteral("ORDERS"));
    // The key text is loaded by hand and record 0 is shown before update mode begins.
    state.RecordKeys = QStringList{QStringLiteral("42")};
    show(0);
    update();
    type("name", "abc");
    markNull("price");
    const RecordKey key{KeyKind::Serial, QStringLiteral("id"), QStringLiteral("42")};
    // SET lists only the changed non-key columns, with a comma on every line but the last, and the
    // key condition comes last.
    EXPECT_EQ(UpdateStatementLines(state.CurrentTable, QString(), page(), KeyCondition(state, key)),
              (QStringList{"UPDATE \"ORDERS\" SET ", "name = 'abc',", "price = null", "WHERE id = 42"}));
    // The no-update column left out, last or not.
    EXPECT_EQ(UpdateStatementLines(state.CurrentTable, QStringLiteral("PRICE"), page(), KeyCondition(state, key)),
              (QStringList{"UPDATE \"ORDERS\" SET ", "name = 'abc'", "WHERE id = 42"}));
    // The no-update entry also uses the "TABLE=COLUMN" form. The lookup with "orders" finds
    // "NAME", so the table is matched without regard to case, just as "PRICE" left out price.
    state.NoUpdateFields = QStringList{QStringLiteral("ORDERS=NAME")};
    EXPECT_EQ(NoUpdateFieldOf(state, QStringLiteral("orders")), QStringLiteral("NAME"));
    EXPECT_EQ(UpdateStatementLines(state.CurrentTable, NoUpdateFieldOf(state, state.CurrentTable), page(),
                                   KeyCondition(state, key)),
              (QStringList{"UPDATE \"ORDERS\" SET ", "price = null", "WHERE id = 42"}));
    // Nothing to write: no statement at all.
    EXPECT_TRUE(UpdateStatementLines(state.CurrentTable, QStringLiteral("NAME"),
                                     {edit("id"), edit("name")}, KeyCondition(state, key)).isEmpty());

    // Execute reads the NoUpdateFields set above, so name keeps 'old' while price becomes null.
    execute();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(rows("SELECT name, price FROM ORDERS"), QStringList{"old|<null>"}) << "NAME is never updated";
}

TEST_F(Statements, UpdateDateThatDoesNotConvertAndRebuiltClause)
{
    recreate(QStringLiteral("log"), QStringLiteral("s varchar(9), d date, t timestamp, n integer"));
    exec({QStringLiteral("INSERT INTO log VALUES ('a', '2001-02-03', '2001-02-03 04:05:06', 7)")});
    build(QStringLiteral("log"));
    // A KeyKind::Clause key is the record's WHERE text, used word for word as its condition.
    state.RecordKeys = QStringList{QStringLiteral("WHERE s='a'")};
    show(0);
    update();
    // "13/45/2001" does not convert. In an update it is written as null, and the field's Hint
    // turns to "null".
    type("d", "13/45/2001");
    type("t", "02/03/2002 04:05:06");
    markNull("n");
    const RecordKey key{KeyKind::Clause, QString(), state.RecordKeys.at(0)};
    EXPECT_EQ(UpdateStatementLines(state.CurrentTable, QString(), page(), KeyCondition(state, key)),
              (QStringList{"UPDATE log SET ", "d = null,", "t = {ts '2002-02-03 04:05:06'},", "n = null",
                           "WHERE s='a'"}));
    EXPECT_EQ(edit("d")->Hint, QStringLiteral("null"));
    // The rebuilt clause joins each field's match condition with AND, so null fields appear as IS
    // NULL.
    const QString rebuilt = QStringLiteral("WHERE s='a' AND d IS NULL AND t={ts '2002-02-03 04:05:06'} AND n IS NULL");
    EXPECT_EQ(RebuiltRecordClause(QString(), page()), rebuilt);

    execute();
    // After the write, the record's key is replaced by the rebuilt clause, so the next show finds
    // the changed row.
    EXPECT_EQ(state.RecordKeys, QStringList{rebuilt});
    EXPECT_EQ(edit("t")->text(), QStringLiteral("02/03/2002 04:05:06")) << "shown again by the rebuilt clause";
}

// A click on Execute leaves the field being typed in, as any click on a button does: a date that
// does not convert is reported there, and nothing is written over the stored one.
TEST_F(Statements, ClickingExecuteChecksTheFieldItLeaves)
{
    recreate(QStringLiteral("log"), QStringLiteral("s varchar(9), d date"));
    exec({QStringLiteral("INSERT INTO log VALUES ('a', '2001-02-03')")});
    build(QStringLiteral("log"));
    state.RecordKeys = QStringList{QStringLiteral("WHERE s='a'")};
    show(0);
    // The button runs the fixture's execute, so a real mouse click both moves the focus and starts
    // the write.
    QObject::connect(ui.BitBtn_Execute, &QPushButton::clicked, [this] { execute(); });
    // Focus only moves in an active window. The ASSERT stops the test before any focus check if
    // activation fails.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    update();
    edit("d")->setFocus();
    type("d", "13/45/2001");
    QTest::mouseClick(ui.BitBtn_Execute, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"Invalid Date"});
    EXPECT_TRUE(state.InUpdateMode) << "the record is not written";
    // Focus comes back to the field that was refused.
    EXPECT_EQ(QApplication::focusWidget(), edit("d"));
    EXPECT_EQ(rows("SELECT d FROM log"), QStringList{"02/03/2001"});

    // Corrected, the same click writes it.
    messages.clear();
    type("d", "03/04/2002");
    QTest::mouseClick(ui.BitBtn_Execute, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_FALSE(state.InUpdateMode);
    EXPECT_EQ(rows("SELECT d FROM log"), QStringList{"03/04/2002"});
}

TEST_F(Statements, KeyConditionsAndMemoStatementsByDatabaseType)
{
    state.KeyColumn = QStringLiteral("rowid");
    const RecordKey oracleRow{KeyKind::Serial, QStringLiteral("rowid"), QStringLiteral("AAAA1xAAEAAAABhAAA")};
    const RecordKey informixRow{KeyKind::Serial, QStringLiteral("rowid"), QStringLiteral("257")};
    // DBType decides the form of a rowid value: ORACLE quotes it as text, while INFORMIX writes it
    // as a number.
    dbObj.DBType = QStringLiteral("ORACLE");
    EXPECT_EQ(KeyCondition(state, oracleRow), QStringLiteral("WHERE rowid = 'AAAA1xAAEAAAABhAAA'"));
    EXPECT_EQ(MemoUpdateStatement("t", "notes", "rowid", "AAAA1xAAEAAAABhAAA", {}, "ORACLE"),
              QStringLiteral("UPDATE t SET notes = :MemoText WHERE rowid = 'AAAA1xAAEAAAABhAAA'"));
    dbObj.DBType = QStringLiteral("INFORMIX");
    EXPECT_EQ(KeyCondition(state, informixRow), QStringLiteral("WHERE rowid = 257"));
    EXPECT_EQ(MemoUpdateStatement("t", "notes", "rowid", "257", {}, "INFORMIX"),
              QStringLiteral("UPDATE t SET notes = :MemoText WHERE rowid = 257"));

    // The arguments are the table, the column, the key column, the key value, a clause and the DB
    // type. The long text itself is bound as :MemoText.
    EXPECT_EQ(MemoUpdateStatement("t", "notes", "id", "42", {}, "SQLITE"),
              QStringLiteral("UPDATE t SET notes = :MemoText WHERE id = 42"));
    // Names containing a space are double-quoted, an already quoted column is kept as it is, and
    // the key value 'k' is used as given.
    EXPECT_EQ(MemoUpdateStatement("t", "\"my notes\"", "my key", "'k'", {}, "SQLITE"),
              QStringLiteral("UPDATE t SET \"my notes\" = :MemoText WHERE \"my key\" = 'k'"));
    // With no key column the clause is used word for word, line breaks included.
    EXPECT_EQ(MemoUpdateStatement("t", "notes", {}, {}, "WHERE a=1\r\n AND b='x'", "SQLITE"),
              QStringLiteral("UPDATE t SET notes = :MemoText WHERE a=1\r\n AND b='x'"));

    // The final flag chooses between setting the picture to null and binding it as :IMAGE.
    EXPECT_EQ(ImageUpdateStatementLines("pic", "t", "id", "42", true),
              (QStringList{"UPDATE t SET pic = null", "WHERE id = 42"}));
    EXPECT_EQ(ImageUpdateStatementLines("pic", "t", {}, "WHERE a=1", false),
              (QStringList{"UPDATE t SET pic = :IMAGE", "WHERE a=1"}));
}

// Only the last suffix counts, with case ignored, so "archive.jpg.zip" gives 0. Dots in folder
// names and backslash paths do not change the result.
TEST(PictureFiles, TypeComesFromTheFilesOwnSuffix)
{
    const struct {
        const char* name;
        int type;
    } cases[] = {
        {"photo.Jpeg", 2}, {"photo.JPG", 2}, {"x.gif", 3}, {"/home/a/x.bmp", 1},
        {"/home/a/my.pics/photo.bmp", 1},  // a dot in a folder hides nothing
        {"C:\\my.pics\\photo.gif", 3}, {"photo.tif", 0}, {"photo", 0}, {"/home/a/my.pics/photo", 0},
        {"archive.jpg.zip", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(PictureFileType(QString::fromLatin1(c.name))), c.type) << c.name;

    // The column name is the object name after "Image_"; a bare "Image" gives an empty name.
    TBVImage image;
    image.setObjectName(QStringLiteral("Image_photo_large"));
    EXPECT_EQ(ImageColumnName(&image), QStringLiteral("photo_large"));
    image.setObjectName(QStringLiteral("Image"));
    EXPECT_EQ(ImageColumnName(&image), QString());
}

} // namespace
