// Tables keyed every way real schemas key them, on SQLite and PostgreSQL: a composite key with text
// parts, rows that differ only in long text or only in their time, a key with a time in it, a
// declared primary key, a declared unique constraint, no key at all, and a key the database
// generates. For each, the page steps through every found record and shows each field and memo as
// its row holds it; an Update and a Remove land on the record shown, read back from the database.
#include "tests/workspace/tablepage/qbe/Fixture.h"

#include "components/Utils.h"
#include "workspace/tablepage/ColumnList.h"
#include "workspace/tablepage/RecordClause.h"
#include "workspace/tablepage/RecordText.h"
#include "workspace/tablepage/RecordWalk.h"

#include <vector>

namespace {

// One schema: its columns on each database, the rows put in, the order the records are walked in,
// how a record is picked out, and the Update and Remove made on it.
struct SchemaCase {
    const char* table;
    const char* sqliteColumns;
    const char* pgColumns;
    QString insert;            // after "INSERT INTO table "
    const char* order;         // ORDER BY of the query and of the rows read back
    const char* keyColumn;     // the key column found, or ""
    const char* uniqueColumn;  // the unique column found, or ""
    QStringList keyParts;      // the columns a stored clause is limited to
    const char* firstKeySqlite;
    const char* firstKeyPg;
    int updateAt;
    const char* updateColumn;
    const char* updateText;
    int removeAt;
};

// Longer than the texts compared whole, alike but for their last character; characters outside
// ASCII and the BMP count as one each in the length the databases compare.
const QString kLongA = QString(300, QLatin1Char('x')) + QStringLiteral("Gr\u00fc\u00dfe \u6f22\u5b57 \U0001F600 A");
const QString kLongB = QString(300, QLatin1Char('x')) + QStringLiteral("Gr\u00fc\u00dfe \u6f22\u5b57 \U0001F600 B");

std::vector<SchemaCase> schemaCases()
{
    return {
        {"sk_registry", "auth_name TEXT NOT NULL, code TEXT NOT NULL, name TEXT, PRIMARY KEY (auth_name, code)",
         "auth_name text, code text, name text, PRIMARY KEY (auth_name, code)",
         QStringLiteral("VALUES ('EPSG', '4326', 'WGS 84'), ('EPSG', '4258', 'ETRS89'), ('ESRI', '4326', 'WGS 84')"),
         "auth_name, code", "", "", {"auth_name", "code"}, "WHERE auth_name='EPSG' AND code='4258'",
         "WHERE auth_name::text='EPSG' AND code::text='4258'", 2, "name", "World", 0},
        {"sk_reg", "auth TEXT, code INTEGER, name TEXT", "auth text, code integer, name text",
         QStringLiteral("VALUES ('NORTH', 4326, 'first'), ('SOUTH', 4326, 'second'), ('NORTH', 4326, '%1'),"
                        " ('NORTH', 4326, '%2')")
             .arg(kLongA, kLongB),
         "name", "", "", {}, "WHERE auth='NORTH' AND code=4326 AND name='first'",
         "WHERE auth::text='NORTH' AND code=4326 AND name::text='first'", 1, "auth", "NORTH", 0},
        {"sk_primary", "code VARCHAR(10) NOT NULL PRIMARY KEY, name VARCHAR(20), note TEXT",
         "code varchar(10) PRIMARY KEY, name varchar(20), note text",
         QStringLiteral("VALUES ('B-2', 'second', 'two'), ('A-1', 'first', 'one'), ('C 3', 'third', NULL)"), "code", "",
         "code", {}, "A-1", "A-1", 1, "name", "changed", 2},
        {"sk_unique", "id INTEGER, code INTEGER NOT NULL UNIQUE, name VARCHAR(20)",
         "id integer, code integer NOT NULL UNIQUE, name varchar(20)",
         QStringLiteral("VALUES (1, 30, 'x'), (1, 10, 'x'), (2, 20, 'y')"), "code", "", "code", {}, "10", "10", 0, "name",
         "z", 1},
        {"sk_none", "a VARCHAR(10), b INTEGER, note TEXT", "a varchar(10), b integer, note text",
         QStringLiteral("VALUES ('x', 1, 'n1'), ('x', 1, 'n2'), ('y', 2, NULL)"), "b, note", "", "", {},
         "WHERE a='x' AND b=1 AND note='n1'", "WHERE a='x' AND b=1 AND note::text='n1'", 1, "note", "n3", 0},
        // The demo's visit log: rows that differ in their time alone, to the fraction of a second.
        {"sk_visits", "visited TIMESTAMP, customer_id INTEGER, page VARCHAR(40), seconds REAL",
         "visited timestamp, customer_id integer, page varchar(40), seconds real",
         QStringLiteral("VALUES ('2024-03-01 09:00:01.5', 2, 'lamps', 35.5), ('2024-03-01 09:00:00', 2, 'lamps', 35.5),"
                        " ('2024-03-01 09:00:01', 2, 'lamps', 35.5), ('2024-03-01 09:00:01.25', 2, 'lamps', 35.5)"),
         "visited", "", "", {},
         "WHERE visited='2024-03-01 09:00:00' AND customer_id=2 AND page='lamps' AND (typeof(seconds)='real' AND "
         "printf('%!.20e', seconds)='3.54999999999999999995e+01')",
         "WHERE CAST(CAST(visited AS timestamp) AS text)='2024-03-01 09:00:00' AND customer_id=2 AND page='lamps' AND "
         "seconds='35.5'",
         2, "page", "tables", 3},
        // A log keyed by its source and its time, to the fraction of a second.
        {"sk_readings", "sensor VARCHAR(10) NOT NULL, at TIMESTAMP NOT NULL, reading REAL, PRIMARY KEY (sensor, at)",
         "sensor varchar(10), at timestamp(3), reading real, PRIMARY KEY (sensor, at)",
         QStringLiteral("VALUES ('s1', '2024-03-01 09:00:00.125', 1.5), ('s1', '2024-03-01 09:00:00.25', 1.5),"
                        " ('s1', '2024-03-01 09:00:00', 1.5), ('s2', '2024-03-01 09:00:00', 1.5)"),
         "sensor, at", "", "", {"sensor", "at"}, "WHERE sensor='s1' AND at='2024-03-01 09:00:00'",
         "WHERE sensor='s1' AND CAST(CAST(at AS timestamp) AS text)='2024-03-01 09:00:00'", 1, "reading", "2.5", 2},
        {"sk_serial", "id INTEGER PRIMARY KEY, name VARCHAR(20), note TEXT",
         "id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name varchar(20), note text",
         QStringLiteral("(name, note) VALUES ('a', 'one'), ('a', 'two'), ('b', NULL)"), "id", "id", "", {}, "1", "1", 1,
         "note", "deux", 0},
    };
}

class SchemaKeys : public QbeOnDatabase {
protected:
    void SetUp() override
    {
        QbeOnDatabase::SetUp();
        confirmRemovals();
    }

    QStringList columns() const
    {
        QStringList names;
        for (const auto& [name, column] : const_cast<TForm_Main&>(form).state().ColumnList)
            names << name;
        return names;
    }
    // The rows of the table in the walk's order, each as its values joined by "|" (NULL empty).
    QStringList stored(const QString& table, const QString& order)
    {
        return rows(QStringLiteral("SELECT ") + columns().join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table
                    + QStringLiteral(" ORDER BY ") + order);
    }
    QStringList stored(const SchemaCase& c) { return stored(QString::fromUtf8(c.table), QString::fromUtf8(c.order)); }
    // What the page shows of the record on it, in the same form.
    QString shown()
    {
        QStringList values;
        for (const QString& column : columns()) {
            if (TBVMaskEdit* e = edit(column))
                values << e->text();
            else if (TBVMemo* m = memo(column))
                values << m->toPlainText();
            else
                values << QStringLiteral("<no control>");
        }
        return values.join(QLatin1Char('|'));
    }
    // Steps through every found record with First and Next, as a user does.
    QStringList walk()
    {
        QStringList seen;
        QTest::mouseClick(ui.BitBtn_First, Qt::LeftButton);
        seen << shown();
        while (ui.BitBtn_Next->isEnabled()) {
            QTest::mouseClick(ui.BitBtn_Next, Qt::LeftButton);
            seen << shown();
        }
        return seen;
    }
    void showRecord(int index)
    {
        QTest::mouseClick(ui.BitBtn_First, Qt::LeftButton);
        for (int i = 0; i < index; ++i)
            QTest::mouseClick(ui.BitBtn_Next, Qt::LeftButton);
        ASSERT_EQ(form.state().RecordIndex, index);
    }
    // A key in the control, so that it is no longer null, then the new text.
    void retype(const QString& column, const QString& text)
    {
        if (TBVMaskEdit* e = edit(column)) {
            QTest::keyClick(e, Qt::Key_X);
            e->setText(text);
        } else if (TBVMemo* m = memo(column)) {
            QTest::keyClick(m, Qt::Key_X);
            m->setPlainText(text);
        } else {
            ADD_FAILURE() << "no control for " << column.toStdString();
        }
    }
    QString message() const { return messages.join(QStringLiteral("\n")); }
};

TEST_P(SchemaKeys, EveryRecordShownAsItsRowAndWrittenAlone)
{
    for (const SchemaCase& c : schemaCases()) {
        const QString table = QString::fromUtf8(c.table);
        SCOPED_TRACE(c.table);
        messages.clear();
        recreate(table, QString::fromUtf8(pg() ? c.pgColumns : c.sqliteColumns));
        exec({QStringLiteral("INSERT INTO ") + table + QLatin1Char(' ') + c.insert});
        choose(table);
        MainState& s = form.state();
        EXPECT_EQ(s.KeyColumn, QString::fromUtf8(c.keyColumn));
        EXPECT_EQ(s.UniqueColumn.toLower(), QString::fromUtf8(c.uniqueColumn));
        EXPECT_EQ(KeyPartColumns(s.ColumnList), c.keyParts);

        s.OrderBy = QString::fromUtf8(c.order);
        s.UseSortOrder = true;
        runQuery();
        QStringList before = stored(c);
        ASSERT_EQ(s.RecordKeys.size(), before.size()) << message().toStdString();
        EXPECT_EQ(s.RecordKeys.first(), QString::fromUtf8(pg() ? c.firstKeyPg : c.firstKeySqlite));
        // A long text is kept in a key by its length and digest where the database computes one.
        if (c.table == QByteArrayView("sk_reg") && pg()) {
            EXPECT_TRUE(s.RecordKeys.last().contains(QLatin1String("(length(name::text)=312 AND encode(sha256(")))
                << s.RecordKeys.last().toStdString();
            EXPECT_LT(s.RecordKeys.last().size(), 200);
        }
        EXPECT_EQ(walk(), before);

        // Update: one field of one record.
        showRecord(c.updateAt);
        QTest::mouseClick(ui.BitBtn_Update, Qt::LeftButton);
        retype(QString::fromUtf8(c.updateColumn), QString::fromUtf8(c.updateText));
        QTest::mouseClick(ui.BitBtn_Execute, Qt::LeftButton);
        EXPECT_TRUE(messages.isEmpty()) << message().toStdString();
        QStringList expected = before;
        QStringList changed = expected[c.updateAt].split(QLatin1Char('|'));
        changed[columns().indexOf(QString::fromUtf8(c.updateColumn))] = QString::fromUtf8(c.updateText);
        expected[c.updateAt] = changed.join(QLatin1Char('|'));
        EXPECT_EQ(stored(c), expected);
        EXPECT_EQ(shown(), expected[c.updateAt]);
        EXPECT_EQ(walk(), expected);

        // Remove: the record shown, and no other.
        showRecord(c.removeAt);
        QTest::mouseClick(ui.BitBtn_Remove, Qt::LeftButton);
        EXPECT_TRUE(messages.isEmpty()) << message().toStdString();
        expected.removeAt(c.removeAt);
        EXPECT_EQ(stored(c), expected);
        EXPECT_EQ(s.RecordKeys.size(), expected.size());
        EXPECT_EQ(walk(), expected);
    }
}

// A row added to a table without keys that holds another row's values but for its long text: the
// page shows its own text, and both rows stay two records.
TEST_P(SchemaKeys, AddedRowThatDiffersOnlyInLongText)
{
    recreate(QStringLiteral("sk_added"), pg() ? QStringLiteral("auth varchar(10), code integer, name text")
                                              : QStringLiteral("auth VARCHAR(10), code INTEGER, name TEXT"));
    exec({QStringLiteral("INSERT INTO sk_added VALUES ('NORTH', 4326, 'first')")});
    choose(QStringLiteral("sk_added"));
    form.state().OrderBy = QStringLiteral("name");
    form.state().UseSortOrder = true;
    runQuery();
    ASSERT_EQ(form.state().RecordKeys.size(), 1);

    QTest::mouseClick(ui.BitBtn_Add, Qt::LeftButton);
    retype(QStringLiteral("auth"), QStringLiteral("NORTH"));
    retype(QStringLiteral("code"), QStringLiteral("4326"));
    retype(QStringLiteral("name"), QStringLiteral("second"));
    QTest::mouseClick(ui.BitBtn_Execute, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty()) << message().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT auth, code, name FROM sk_added ORDER BY name")),
              (QStringList{"NORTH|4326|first", "NORTH|4326|second"}));
    ASSERT_EQ(form.state().RecordKeys.size(), 2);
    EXPECT_EQ(memo(QStringLiteral("name"))->toPlainText(), QStringLiteral("second"));
    EXPECT_EQ(walk(), (QStringList{"NORTH|4326|first", "NORTH|4326|second"}));

    // Its long text changed to the other row's: the two rows are now the same, and the question
    // that asks before a write to rows that cannot be told apart comes back.
    QTest::mouseClick(ui.BitBtn_Update, Qt::LeftButton);
    retype(QStringLiteral("name"), QStringLiteral("first"));
    QTest::mouseClick(ui.BitBtn_Execute, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty()) << message().toStdString();
    messages.clear();
    QTest::mouseClick(ui.BitBtn_Remove, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QLatin1String("2 records of the SK_ADDED table hold these values"))) << message().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Databases, SchemaKeys, ::testing::Values(Db::Sqlite, Db::Pg), DatabaseName);

// Rows of a log without a key that differ in their time alone, on each database and in each kind
// of column it keeps a date and time in.
class ClockKeys : public SchemaKeys {
protected:
    // The database's own text of a column's value.
    QString textOf(const QString& column) const
    {
        return QStringLiteral("CAST(") + column + (maria() ? QStringLiteral(" AS CHAR)") : QStringLiteral(" AS TEXT)"));
    }
    // The database's text of "visited" in each row that Key selects.
    QStringList selected(const QString& table, const QString& key)
    {
        return rows(QStringLiteral("SELECT ") + textOf(QStringLiteral("visited")) + QStringLiteral(" FROM ") + table
                    + QLatin1Char(' ') + key);
    }
};

TEST_P(ClockKeys, RowsThatDifferOnlyInTheirTime)
{
    struct Kind {
        const char* type;
        bool fractions;  // keeps a fraction of a second
    };
    const std::vector<Kind> kinds = pg()      ? std::vector<Kind>{{"timestamp", true}, {"timestamptz", true}, {"timestamp(3)", true}}
                                    : maria() ? std::vector<Kind>{{"DATETIME(6)", true}, {"TIMESTAMP(6) NULL", true},
                                                                  {"DATETIME", false}}
                                              : std::vector<Kind>{{"TIMESTAMP", true}, {"DATETIME", true}};
    const QString table = QStringLiteral("sk_clock");
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.type);
        messages.clear();
        recreate(table, QStringLiteral("visited %1, customer_id INTEGER, page VARCHAR(40), seconds REAL").arg(kind.type));
        QStringList values{"('2024-03-01 09:00:00', 2, 'lamps', 35.5)", "('2024-03-01 09:00:01', 2, 'lamps', 35.5)",
                           "('2024-03-02 17:30:00', NULL, 'home', 4.0)", "('2024-03-02 17:30:00', NULL, 'home', 4.0)"};
        if (kind.fractions)
            values << "('2024-03-01 09:00:01.5', 2, 'lamps', 35.5)" << "('2024-03-01 09:00:01.25', 2, 'lamps', 35.5)";
        exec({QStringLiteral("INSERT INTO sk_clock VALUES ") + values.join(QStringLiteral(", "))});
        choose(table);
        MainState& s = form.state();
        s.OrderBy = QStringLiteral("visited");
        s.UseSortOrder = true;
        runQuery();
        const QStringList texts = rows(QStringLiteral("SELECT ") + textOf(QStringLiteral("visited"))
                                       + QStringLiteral(" FROM sk_clock ORDER BY visited"));
        ASSERT_EQ(s.RecordKeys.size(), texts.size()) << message().toStdString();
        // Each record's key selects its own row alone, to the fraction of a second; the two rows
        // alike in every value are selected together.
        for (int i = 0; i < texts.size(); ++i) {
            const bool twin = texts[i].startsWith(QLatin1String("2024-03-02"));
            const QStringList meant = twin ? QStringList{texts[i], texts[i]} : QStringList{texts[i]};
            EXPECT_EQ(selected(table, s.RecordKeys[i]), meant) << s.RecordKeys[i].toStdString();
        }
        EXPECT_EQ(walk(), stored(table, QStringLiteral("visited")));
        // Read in batches, as export and printing read them, every record is read.
        QStringList walked;
        for (int i = 0; i < texts.size(); ++i) {
            showRecord(i);
            walked << s.AsciiLine;
        }
        TablePageEnv env = form.tablePageEnv();
        RecordTexts lines(ui, s);
        QStringList read;
        const FoundRecordsRead batches = ReadFoundRecords(
            env, lines, [&](platform::engine::DataSet& row) -> std::optional<QStringList> { return QStringList{lines.asciiLine(row)}; },
            [&](int, const QStringList& made) { read << made; });
        EXPECT_TRUE(batches.unread.empty()) << UnreadRecordsMessage(batches.unread, int(texts.size()), "read").toStdString();
        EXPECT_EQ(read, walked);

        // A new time written: the record is found again by it, alone.
        showRecord(0);
        QTest::mouseClick(ui.BitBtn_Update, Qt::LeftButton);
        retype(QStringLiteral("visited"), QStringLiteral("03/01/2024 09:00:02"));
        QTest::mouseClick(ui.BitBtn_Execute, Qt::LeftButton);
        EXPECT_TRUE(messages.isEmpty()) << message().toStdString();
        const QStringList written = rows(QStringLiteral("SELECT ") + textOf(QStringLiteral("visited"))
                                         + QStringLiteral(" FROM sk_clock WHERE visited >= {ts '2024-03-01 09:00:02'}"
                                                          " AND visited < {ts '2024-03-01 09:00:03'}"));
        ASSERT_EQ(written.size(), 1);
        EXPECT_EQ(selected(table, s.RecordKeys[0]), written) << s.RecordKeys[0].toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM sk_clock WHERE visited = {ts '2024-03-01 09:00:00'}")),
                  QStringList{"0"});
        EXPECT_EQ(edit(QStringLiteral("visited"))->text(), QStringLiteral("03/01/2024 09:00:02"));

        // Another field of a record known by its fraction of a second: only its row changes.
        const int at = kind.fractions ? 2 : 1;
        showRecord(at);
        QTest::mouseClick(ui.BitBtn_Update, Qt::LeftButton);
        retype(QStringLiteral("page"), QStringLiteral("tables"));
        QTest::mouseClick(ui.BitBtn_Execute, Qt::LeftButton);
        EXPECT_TRUE(messages.isEmpty()) << message().toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT ") + textOf(QStringLiteral("visited"))
                       + QStringLiteral(" FROM sk_clock WHERE page = 'tables'")),
                  QStringList{texts[at]});

        // A row added that holds another's values but for its time is found again, alone.
        QTest::mouseClick(ui.BitBtn_Add, Qt::LeftButton);
        retype(QStringLiteral("visited"), QStringLiteral("03/01/2024 09:00:03"));
        retype(QStringLiteral("customer_id"), QStringLiteral("2"));
        retype(QStringLiteral("page"), QStringLiteral("lamps"));
        retype(QStringLiteral("seconds"), QStringLiteral("35.5"));
        QTest::mouseClick(ui.BitBtn_Execute, Qt::LeftButton);
        EXPECT_TRUE(messages.isEmpty()) << message().toStdString();
        ASSERT_EQ(s.RecordKeys.size(), texts.size() + 1);
        EXPECT_EQ(selected(table, s.RecordKeys.last()).size(), 1) << s.RecordKeys.last().toStdString();
        EXPECT_EQ(selected(table, s.RecordKeys.last()).value(0).left(19), QStringLiteral("2024-03-01 09:00:03"));
        EXPECT_EQ(edit(QStringLiteral("visited"))->text(), QStringLiteral("03/01/2024 09:00:03"));

        // Rows alike in every value still cannot be told apart: Remove asks, and nothing goes unasked.
        showRecord(int(texts.size()) - 1);
        messages.clear();
        QTest::mouseClick(ui.BitBtn_Remove, Qt::LeftButton);
        ASSERT_EQ(messages.size(), 1) << message().toStdString();
        EXPECT_TRUE(messages[0].contains(QLatin1String("2 records of the SK_CLOCK table hold these values")))
            << message().toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM sk_clock")), QStringList{QString::number(texts.size() + 1)});
    }
}

// A time the database sets itself as it writes a row (a trigger, ON UPDATE CURRENT_TIMESTAMP) is
// not the one shown before the update: the record is found again by the values written.
TEST_P(ClockKeys, TimeTheDatabaseSetsOnUpdate)
{
    const QString table = QStringLiteral("sk_touched");
    if (maria()) {
        recreate(table, QStringLiteral("changed TIMESTAMP(6) NULL DEFAULT NULL ON UPDATE CURRENT_TIMESTAMP(6), page VARCHAR(20)"));
    } else if (pg()) {
        recreate(table, QStringLiteral("changed timestamp, page varchar(20)"));
        exec({QStringLiteral("CREATE OR REPLACE FUNCTION sk_touch() RETURNS trigger AS $$ BEGIN "
                             "NEW.changed := '2030-01-01 00:00:00.5'; RETURN NEW; END $$ LANGUAGE plpgsql"),
              QStringLiteral("CREATE TRIGGER sk_touched_on BEFORE UPDATE ON sk_touched FOR EACH ROW EXECUTE FUNCTION sk_touch()")});
    } else {
        recreate(table, QStringLiteral("changed TIMESTAMP, page VARCHAR(20)"));
        exec({QStringLiteral("CREATE TRIGGER sk_touched_on AFTER UPDATE OF page ON sk_touched BEGIN "
                             "UPDATE sk_touched SET changed = '2030-01-01 00:00:00.5' WHERE rowid = NEW.rowid; END")});
    }
    exec({QStringLiteral("INSERT INTO sk_touched VALUES ('2024-01-01 00:00:00', 'a'), ('2024-01-01 00:00:01', 'a')")});
    choose(table);
    form.state().OrderBy = QStringLiteral("changed");
    form.state().UseSortOrder = true;
    runQuery();
    ASSERT_EQ(form.state().RecordKeys.size(), 2);

    showRecord(0);
    QTest::mouseClick(ui.BitBtn_Update, Qt::LeftButton);
    retype(QStringLiteral("page"), QStringLiteral("b"));
    QTest::mouseClick(ui.BitBtn_Execute, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty()) << message().toStdString();
    const QStringList changed = rows(QStringLiteral("SELECT changed, page FROM sk_touched WHERE page = 'b'"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_NE(changed[0], QStringLiteral("01/01/2024 00:00:00|b"));
    EXPECT_EQ(shown(), changed[0]);
    EXPECT_EQ(rows(QStringLiteral("SELECT page FROM sk_touched ") + form.state().RecordKeys[0]), QStringList{"b"});
}

// PostgreSQL's timestamps with a time zone, in a session whose zone is not UTC, and the values its
// driver writes oddly: infinity, -infinity, years past 9999, BC. Values it writes alike (infinity
// and the last second of 9999) are told apart here by another column.
TEST_P(ClockKeys, ZonesAndInfinitiesOnPostgreSql)
{
    if (!pg())
        GTEST_SKIP() << "PostgreSQL's own values";
    exec({QStringLiteral("SET TimeZone = 'Europe/Berlin'")});
    recreate(QStringLiteral("sk_zoned"), QStringLiteral("at timestamptz, plain timestamp, kind varchar(10)"));
    exec({QStringLiteral(
        "INSERT INTO sk_zoned VALUES ('2024-06-01 12:00:00.5+05:30', '2024-06-01 12:00:00', 'x'),"
        " ('2024-06-01 12:00:00.25+05:30', '2024-06-01 12:00:00', 'x'), ('2024-06-01 12:00:00+05:30', '2024-06-01 12:00:00', 'x'),"
        " ('2024-06-01 12:00:00+05:30', '2024-06-01 12:00:00.000001', 'x'), ('infinity', 'infinity', 'x'),"
        " ('-infinity', '-infinity', 'x'), ('infinity', '9999-12-31 23:59:59', 'y'),"
        " ('9999-12-31 22:59:59+00', '9999-12-31 23:59:59', 'z'), ('9999-12-31 23:30:00+00', '9999-12-31 23:59:59.5', 'x'),"
        " ('1890-01-01 00:00:00+00', '0044-03-15 12:00:00 BC', 'x')")});
    choose(QStringLiteral("sk_zoned"));
    form.state().OrderBy = QStringLiteral("at, plain");
    form.state().UseSortOrder = true;
    runQuery();
    const QString row = QStringLiteral("SELECT CAST(at AS text) || ' ' || CAST(plain AS text) FROM sk_zoned ");
    const QStringList texts = rows(row + QStringLiteral("ORDER BY at, plain"));
    ASSERT_EQ(form.state().RecordKeys.size(), texts.size()) << message().toStdString();
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(rows(row + form.state().RecordKeys[i]), QStringList{texts[i]}) << form.state().RecordKeys[i].toStdString();

    // An update lands on the one row of its fraction of a second.
    ASSERT_TRUE(texts[4].startsWith(QLatin1String("2024-06-01 08:30:00.25+02 "))) << texts[4].toStdString();
    showRecord(4);
    QTest::mouseClick(ui.BitBtn_Update, Qt::LeftButton);
    retype(QStringLiteral("kind"), QStringLiteral("w"));
    QTest::mouseClick(ui.BitBtn_Execute, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty()) << message().toStdString();
    EXPECT_EQ(rows(row + QStringLiteral("WHERE kind = 'w'")), QStringList{texts[4]});
}

INSTANTIATE_TEST_SUITE_P(Databases, ClockKeys, ::testing::Values(Db::Sqlite, Db::Pg, Db::Maria), DatabaseName);

// The clause of a row is limited to the declared key only where each of its columns holds a value.
TEST(RecordClause, KeyPartsOnlyWhenEachHoldsAValue)
{
    const QStringList parts{"auth", "code"};
    EXPECT_EQ(RecordClauseOf({{"auth", "auth='E'"}, {"code", "code='1'"}, {"name", "name='n'"}}, parts),
              QStringLiteral("WHERE auth='E' AND code='1'"));
    EXPECT_EQ(RecordClauseOf({{"auth", "auth='E'"}, {"code", "code IS NULL"}, {"name", "name='n'"}}, parts),
              QStringLiteral("WHERE auth='E' AND code IS NULL AND name='n'"));
    EXPECT_EQ(RecordClauseOf({{"auth", "auth='E'"}, {"code", "(code='' OR code IS NULL)"}, {"name", "name='n'"}}, parts),
              QStringLiteral("WHERE auth='E' AND (code='' OR code IS NULL) AND name='n'"));
    // A key column that takes no part (a picture) leaves the whole row to pick it out.
    EXPECT_EQ(RecordClauseOf({{"auth", "auth='E'"}, {"code", ""}, {"name", "name='n'"}}, parts),
              QStringLiteral("WHERE auth='E' AND name='n'"));
    EXPECT_EQ(RecordClauseOf({{"name", ""}}, {}), QString());
}

} // namespace
