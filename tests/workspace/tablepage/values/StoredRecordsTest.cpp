// Tables of the shapes real databases have, each record found, shown, updated and removed on the
// Table page, and every value compared with the row as the database reads it back on its own.
//
// To add a case, add a row to kSchemas: the table's name, the databases it runs on, its column
// list and its rows as SQL text, and the text column an Update types into. The test creates the
// table, queries every record, and checks that each record shows one row of the table (every
// field, memos included) and each row is shown by one record; then, record by record, that an
// Update of that column changes it in that row alone and the page shows the row as stored; then
// that Remove takes that row alone. The record lines that export and printing write are checked
// against the page's own.
#include "tests/workspace/tablepage/qbe/Fixture.h"

#include "components/Utils.h"
#include "workspace/tablepage/RecordText.h"
#include "workspace/tablepage/RecordWalk.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

namespace {

struct SchemaCase {
    const char* table;
    bool sqlite, pg;     // the databases it runs on
    const char* columns;  // CREATE TABLE's column list
    const char* rows;     // INSERT's VALUES list
    const char* change;   // the text column an Update types into
    const char* lineHolds = nullptr;  // what one record's line (export, print) must hold, if anything
};

const SchemaCase kSchemas[] = {
    // SQLite keeps any value in any column: a text in an integer column, a text in a float
    // column, an integer past 64 bits (a REAL), with a key and without one; a memo beside them.
    {"sv_probe", true, false,
     "id INTEGER PRIMARY KEY, i INTEGER, d DOUBLE, code INTEGER_OR_TEXT, name VARCHAR(20), memo TEXT",
     "(1, 3.7, 'x', 'ABC', 'one', 'm1'), (2, 'abc', 2.5, 7, 'two', NULL), (3, 99999999999999999999, 1, 8, 'three', ''), "
     "(4, 'Gr\u00f6\u00dfe \u00fcber f\u00fcnfzig Bytes, damit der Rest nachgelesen wird \U0001F600', -0.0, 'z', 'four', 'm4')",
     "name", "'abc'|2.5|7|'two'|"},
    // Rows told apart by one value of another kind than its column's alone.
    {"sv_probe_nokey", true, false, "i INTEGER, d DOUBLE, code INTEGER_OR_TEXT, name VARCHAR(20), memo TEXT",
     "('abc', 2.5, 7, 'same', 'm'), (3.7, 2.5, 7, 'same', 'm'), (99999999999999999999, 2.5, 7, 'same', 'm'), "
     "(0.30000000000000004, 2.5, 7, 'same', 'm'), (1, 'x', 'ABC', 'same', 'm'), (1, 2.5, '', 'same', 'm')",
     "name"},
    // A declared unique column holding values of other kinds than its own picks out the records.
    {"sv_unique", true, false, "code INTEGER_OR_TEXT UNIQUE, name VARCHAR(20)",
     "('abc', 'a'), (3.7, 'b'), (99999999999999999999, 'c'), (7, 'd'), ('', 'e')", "name"},
    // Keys at both ends of the 64-bit range, read in one batch.
    {"sv_ends", true, false, "id integer primary key autoincrement, name varchar(20)",
     "(-9223372036854775808, 'low'), (9223372036854775807, 'high'), (0, 'zero'), (-1, 'minus')", "name"},
    {"sv_ends_pg", false, true, "id bigserial primary key, name varchar(20)",
     "(-9223372036854775808, 'low'), (9223372036854775807, 'high'), (0, 'zero'), (-1, 'minus')", "name"},
    // Types without an equality, or whose equality is not sameness, with a key and without one.
    {"sv_doc", false, true, "id int PRIMARY KEY, body json, price money, tag xml, spot point, note varchar(20)",
     "(1, '{\"a\":  1}', 1234.56, '<a>x</a>', '(1.5,2)', 'one'), (2, '[1, 2]', -0.5, '<b/>', '(0,0)', 'two'), "
     "(3, NULL, NULL, NULL, NULL, 'three')",
     "note"},
    {"sv_doc2", false, true, "body json, price money, note varchar(20)",
     "('{\"a\":1}', 12.5, 'same'), ('{\"a\": 1}', 12.5, 'same'), ('{\"a\":1}', 12.51, 'same'), (NULL, 0, 'four')",
     "note"},
    // Rows told apart by a numeric's scale alone, an interval's, a box's that has the same area,
    // a jsonb's, an array's.
    {"sv_wide", false, true,
     "amount numeric(30,10), free numeric, tags text[], counts int[], data jsonb, shape box, span interval, "
     "note varchar(20)",
     "(12345678901234567890.1234567891, 1.5, '{a,\"b c\"}', '{1,2}', '{\"b\": [1, 2], \"a\": null}', "
     "'((0,0),(2,2))', '1 day', 'same'), "
     "(12345678901234567890.1234567891, 1.50, '{a,\"b c\"}', '{1,2}', '{\"b\": [1, 2], \"a\": null}', "
     "'((0,0),(2,2))', '1 day', 'same'), "
     "(12345678901234567890.1234567891, 1.5, '{a,\"b c\"}', '{1,2}', '{\"b\": [1, 2], \"a\": null}', "
     "'((0,0),(2,2))', '24 hours', 'same'), "
     "(12345678901234567890.1234567891, 1.5, '{a,\"b c\"}', '{1,2}', '{\"b\": [1, 2], \"a\": null}', "
     "'((0,0),(1,4))', '1 day', 'same'), "
     "(12345678901234567890.1234567891, 1.5, '{a,\"b c\"}', '{1,2}', '[]', '((0,0),(2,2))', '1 day', 'same'), "
     "(12345678901234567890.1234567891, 1.5, '{a,\"b c\"}', '{2,1}', '{\"b\": [1, 2], \"a\": null}', "
     "'((0,0),(2,2))', '1 day', 'same'), "
     "(-0.0000000001, NULL, '{}', '{1,NULL}', NULL, NULL, NULL, NULL)",
     "note"},
};

class StoredRecords : public QbeOnDatabase {
protected:
    void SetUp() override
    {
        QbeOnDatabase::SetUp();
        confirmRemovals();
    }

    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // What a user does: the field's text selected and typed over, key by key.
    void typeOver(const QString& field, const QString& text)
    {
        TBVMaskEdit* e = edit(field);
        ASSERT_NE(e, nullptr) << field.toStdString();
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }

    // The columns of the page's table, in order.
    QStringList columns()
    {
        QStringList names;
        for (const auto& entry : form.state().ColumnList)
            names << entry.first;
        return names;
    }

    // Every row of the table, each column read back as the database writes it: SQLite's REALs
    // with 17 digits, PostgreSQL's values through their type's own output. NULL as "<null>".
    QStringList storedRows(const QString& table)
    {
        QStringList items;
        for (const QString& c : columns())
            items << (pg() ? QStringLiteral("CASE WHEN %1 IS NULL THEN NULL ELSE format('%s', %1) END").arg(c)
                           : QStringLiteral("CASE WHEN typeof(%1)='real' THEN printf('%!.17g', %1) "
                                            "ELSE CAST(%1 AS TEXT) END").arg(c));
        return testsupport::engineRows(form.Database.databaseName(),
                                       QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table,
                                       QStringLiteral("<null>"));
    }

    // What the page shows, column by column: each data control's text, "<null>" when marked null.
    QStringList shownRow()
    {
        QStringList values;
        for (const QString& c : columns()) {
            if (TBVMaskEdit* e = edit(c))
                values << (e->Hint.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 ? QStringLiteral("<null>") : e->text());
            else if (TBVMemo* m = memo(c))
                values << (m->Hint.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 ? QStringLiteral("<null>")
                                                                                            : m->toPlainText());
            else
                values << QStringLiteral("<no control>");
        }
        return values;
    }

    // Whether a shown text is the stored value: the same text, or the page's own way of writing
    // it (a date month first, a boolean as True or False); one of SQLite's REALs in as many digits
    // as SQLite writes it with (a REAL in an integer column as isql shows it).
    bool sameValue(const QString& shown, const QString& stored) const
    {
        if (shown == stored)
            return true;
        if (stored == QLatin1String("<null>") || shown == QLatin1String("<null>"))
            return false;
        static const QRegularExpression date(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
        if (const auto m = date.match(stored); m.hasMatch())
            return shown == m.captured(2) + QLatin1Char('/') + m.captured(3) + QLatin1Char('/') + m.captured(1);
        if (shown == QLatin1String("True") || shown == QLatin1String("False"))
            return stored == (shown == QLatin1String("True") ? (pg() ? "t" : "1") : (pg() ? "f" : "0"));
        bool a = false, b = false;
        const double x = shown.toDouble(&a), y = stored.toDouble(&b);
        return !pg() && a && b && (x == y || QString::number(x, 'g', 15) == QString::number(y, 'g', 15));
    }
    bool sameRow(const QStringList& shown, const QString& stored) const
    {
        const QStringList values = stored.split(QLatin1Char('|'));
        if (values.size() != shown.size())
            return false;
        for (qsizetype i = 0; i < shown.size(); ++i)
            if (!sameValue(shown[i], values[i]))
                return false;
        return true;
    }
    // The row of rows the page shows; -1 when none.
    int shownIn(const QStringList& rows)
    {
        const QStringList shown = shownRow();
        for (int r = 0; r < rows.size(); ++r)
            if (sameRow(shown, rows[r]))
                return r;
        return -1;
    }
    // Shows record index as First and Next do.
    void showRecord(int index)
    {
        click(ui.BitBtn_First);
        for (int i = 0; i < index; ++i)
            click(ui.BitBtn_Next);
    }

    static QStringList sorted(QStringList rows)
    {
        rows.sort();
        return rows;
    }

    void run(const SchemaCase& c)
    {
        const QString table = QLatin1String(c.table);
        recreate(table, QLatin1String(c.columns));
        exec({QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES ") + QLatin1String(c.rows)});
        choose(table);
        runQuery();
        ASSERT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral("\n")).toStdString();
        QStringList stored = storedRows(table);
        const int count = int(stored.size());
        ASSERT_EQ(form.state().RecordKeys.size(), count);

        // Each record shows a row of its own, every field and memo as stored.
        std::vector<bool> seen(std::size_t(count), false);
        QStringList walked;
        for (int k = 0; k < count; ++k) {
            showRecord(k);
            walked << form.state().AsciiLine;
            const int r = shownIn(stored);
            EXPECT_GE(r, 0) << "record " << k + 1 << " shows " << shownRow().join(QLatin1Char('|')).toStdString()
                            << ", stored:\n" << stored.join(QLatin1Char('\n')).toStdString();
            if (r < 0)
                continue;
            EXPECT_FALSE(seen[std::size_t(r)]) << "row shown twice: " << stored[r].toStdString();
            seen[std::size_t(r)] = true;
        }
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral("\n")).toStdString();

        // The found records read in batches (export, print) give each record's line as shown.
        TablePageEnv env = form.tablePageEnv();
        RecordTexts texts(ui, form.state());
        QStringList lines;
        const FoundRecordsRead read = ReadFoundRecords(
            env, texts, [&](platform::engine::DataSet& row) -> std::optional<QStringList> { return QStringList{texts.asciiLine(row)}; },
            [&](int, const QStringList& made) { lines << made; });
        EXPECT_TRUE(read.unread.empty()) << UnreadRecordsMessage(read.unread, count, QStringLiteral("read")).toStdString();
        EXPECT_EQ(lines, walked);
        if (c.lineHolds) {
            EXPECT_TRUE(walked.join(QLatin1Char('\n')).contains(QLatin1String(c.lineHolds))) << walked.join(QLatin1Char('\n')).toStdString();
        }

        // An Update of another column writes that column of that row alone, and the page shows
        // the row as it is stored then.
        const int change = int(columns().indexOf(QLatin1String(c.change)));
        ASSERT_GE(change, 0);
        for (int k = 0; k < count; ++k) {
            SCOPED_TRACE("update of record " + std::to_string(k + 1));
            showRecord(k);
            const int r = shownIn(stored);
            ASSERT_GE(r, 0);
            const QString typed = QStringLiteral("changed%1").arg(k);
            click(ui.BitBtn_Update);
            typeOver(QLatin1String(c.change), typed);
            click(ui.BitBtn_Execute);
            QStringList values = stored[r].split(QLatin1Char('|'));
            values[change] = typed;
            QStringList expected = stored;
            expected[r] = values.join(QLatin1Char('|'));
            const QStringList after = storedRows(table);
            EXPECT_EQ(sorted(after), sorted(expected));
            EXPECT_TRUE(sameRow(shownRow(), expected[r])) << shownRow().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral("\n")).toStdString();
            messages.clear();
            stored = after;
        }

        // Remove takes the record shown alone.
        showRecord(count - 1);
        const int r = shownIn(stored);
        ASSERT_GE(r, 0);
        click(ui.BitBtn_Remove);
        QStringList expected = stored;
        expected.removeAt(r);
        EXPECT_EQ(sorted(storedRows(table)), sorted(expected));
        EXPECT_EQ(form.state().RecordKeys.size(), count - 1);
        if (count > 1) {
            EXPECT_GE(shownIn(expected), 0) << shownRow().join(QLatin1Char('|')).toStdString();
        }
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral("\n")).toStdString();
    }
};

TEST_P(StoredRecords, EachRecordShowsItsRowAndWritesItAlone)
{
    for (const SchemaCase& c : kSchemas) {
        if (!(pg() ? c.pg : c.sqlite))
            continue;
        SCOPED_TRACE(c.table);
        messages.clear();
        run(c);
    }
}

// The SQL page lists what isql lists of the same rows: values of another kind than their column's
// as stored, not cut or NULL.
TEST_P(StoredRecords, SqlPageListsWhatIsqlLists)
{
    if (pg())
        GTEST_SKIP() << "the values SQLite keeps outside their column's type";
    const SchemaCase& probe = kSchemas[0];
    recreate(QLatin1String(probe.table), QLatin1String(probe.columns));
    exec({QStringLiteral("INSERT INTO %1 VALUES %2").arg(QLatin1String(probe.table), QLatin1String(probe.rows))});
    const QString select = QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QLatin1String(probe.table));

    QProcess isql;
    isql.start(QStringLiteral("isql"), {testsupport::sqliteDsn(), QStringLiteral("-b"), QStringLiteral("-d|")});
    ASSERT_TRUE(isql.waitForStarted()) << "isql (unixODBC) is not there";
    isql.write((select + QLatin1Char('\n')).toUtf8());
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(60000));
    const QStringList isqlLines = QString::fromUtf8(isql.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    ui.PageControl->setCurrentWidget(ui.TabSheet_CommandLine);
    ui.Memo_SQL->setPlainText(select);
    click(ui.BitBtn_Execute2);
    const QStringList listed = ui.Memo_Results->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(listed.size(), isqlLines.size()) << ui.Memo_Results->toPlainText().toStdString();
    for (qsizetype i = 0; i < listed.size(); ++i) {
        QStringList ours = listed[i].split(QLatin1Char('|'));
        ASSERT_EQ(ours.takeLast(), QString());  // each value is closed by "|"
        const QStringList theirs = isqlLines[i].split(QLatin1Char('|'));
        ASSERT_EQ(ours.size(), theirs.size()) << listed[i].toStdString();
        for (qsizetype v = 0; v < ours.size(); ++v)
            EXPECT_TRUE(sameValue(ours[v], theirs[v])) << ours[v].toStdString() << " listed, isql " << theirs[v].toStdString();
    }
    EXPECT_TRUE(listed.join(QLatin1Char('\n')).contains(QLatin1String("|abc|")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral("\n")).toStdString();
}

// Values typed in another spelling than the server writes them are found again, on a table
// without a key, by the text the server makes of them: the record written is the record shown.
TEST_P(StoredRecords, TypedValuesAreFoundAgainAsTheServerWritesThem)
{
    if (!pg())
        GTEST_SKIP() << "PostgreSQL's types compared by their text";
    recreate(QStringLiteral("sv_typed"), QStringLiteral("data jsonb, body json, price money, spot point, note varchar(20)"));
    exec({QStringLiteral("INSERT INTO sv_typed VALUES ('{\"a\": 1}', '{}', 1, '(0,0)', 'one'), "
                         "('{\"a\": 1}', '{}', 1, '(0,0)', 'two')")});
    choose(QStringLiteral("sv_typed"));
    runQuery();
    ASSERT_EQ(form.state().RecordKeys.size(), 2);
    click(ui.BitBtn_First);
    const QString first = edit(QStringLiteral("note"))->text();
    const QString other = first == QLatin1String("one") ? QStringLiteral("two") : QStringLiteral("one");
    const auto typeValues = [&] {
        typeOver(QStringLiteral("data"), QStringLiteral("{\"b\":[1,2],  \"a\":2}"));
        typeOver(QStringLiteral("body"), QStringLiteral("{ \"x\" : 1 }"));
        typeOver(QStringLiteral("price"), QStringLiteral("7.5"));
        typeOver(QStringLiteral("spot"), QStringLiteral("( 3 , 4.50 )"));
    };
    click(ui.BitBtn_Update);
    typeValues();
    click(ui.BitBtn_Execute);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral("\n")).toStdString();
    const QString stored = QStringLiteral("{\"a\": 2, \"b\": [1, 2]}|{ \"x\" : 1 }|$7.50|(3,4.5)|") + first;
    EXPECT_EQ(sorted(storedRows(QStringLiteral("sv_typed"))),
              sorted({stored, QStringLiteral("{\"a\": 1}|{}|$1.00|(0,0)|") + other}));
    EXPECT_TRUE(sameRow(shownRow(), stored)) << shownRow().join(QLatin1Char('|')).toStdString();
    // The record is found again by what is stored now, from the other record and back.
    click(ui.BitBtn_Last);
    click(ui.BitBtn_First);
    EXPECT_TRUE(sameRow(shownRow(), stored)) << shownRow().join(QLatin1Char('|')).toStdString();

    // Added with such values, the record is shown as stored.
    click(ui.BitBtn_Add);
    typeValues();
    typeOver(QStringLiteral("note"), QStringLiteral("three"));
    click(ui.BitBtn_Execute);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(sameRow(shownRow(), QStringLiteral("{\"a\": 2, \"b\": [1, 2]}|{ \"x\" : 1 }|$7.50|(3,4.5)|three")))
        << shownRow().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(storedRows(QStringLiteral("sv_typed")).size(), 3);
}

} // namespace

// A text the drivers would cut at a NUL is refused in an Update and an Add as in a criterion, and
// a criterion no double can hold as in an Update: nothing is sent.
TEST_P(StoredRecords, ValuesNoStatementCanCarryAreRefused)
{
    recreate(QStringLiteral("sv_refuse"), pg() ? QStringLiteral("name varchar(20), x double precision, note text")
                                               : QStringLiteral("name varchar(20), x double, note text"));
    exec({QStringLiteral("INSERT INTO sv_refuse VALUES ('one', 1.5, 'n')")});
    const QString table = QStringLiteral("SELECT name, x, note FROM sv_refuse");
    const QStringList before = rows(table);
    choose(QStringLiteral("sv_refuse"));
    runQuery();
    ASSERT_EQ(form.state().RecordKeys.size(), 1);
    const QString nul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");

    click(ui.BitBtn_Update);
    edit(QStringLiteral("name"))->setText(nul);
    click(ui.BitBtn_Execute);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QLatin1String("The value \"a\\0b\" typed into name cannot be stored: it holds a NUL "
                                                     "character.")));
    EXPECT_TRUE(messages[0].endsWith(QLatin1String("Nothing was sent to the database."))) << messages[0].toStdString();
    EXPECT_EQ(rows(table), before);
    // The value stays typed, in update mode, to be mended.
    EXPECT_TRUE(form.state().InUpdateMode);
    EXPECT_EQ(edit(QStringLiteral("name"))->text(), nul);
    click(ui.BitBtn_Cancel);
    messages.clear();

    click(ui.BitBtn_Update);
    memo(QStringLiteral("note"))->setPlainText(nul);
    click(ui.BitBtn_Execute);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QLatin1String("typed into note cannot be stored: it holds a NUL character."))) << messages[0].toStdString();
    EXPECT_EQ(rows(table), before);
    click(ui.BitBtn_Cancel);
    messages.clear();

    click(ui.BitBtn_Add);
    edit(QStringLiteral("name"))->setText(nul);
    click(ui.BitBtn_Execute);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QLatin1String("it holds a NUL character."))) << messages[0].toStdString();
    click(ui.BitBtn_Cancel);
    EXPECT_EQ(rows(table), before);
    messages.clear();

    // The query stays to be mended, with its criterion as typed.
    click(ui.BitBtn_Query);
    edit(QStringLiteral("x"))->setText(QStringLiteral("1E400"));
    click(ui.BitBtn_Execute);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QLatin1String("\"1E400\" typed into x cannot be run: Floating Point Number out of range!")))
        << messages[0].toStdString();
    EXPECT_TRUE(form.state().InQueryMode);
    EXPECT_EQ(edit(QStringLiteral("x"))->text(), QStringLiteral("1E400"));
    EXPECT_EQ(form.state().RecordKeys.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Databases, StoredRecords, ::testing::Values(Db::Sqlite, Db::Pg), DatabaseName);
