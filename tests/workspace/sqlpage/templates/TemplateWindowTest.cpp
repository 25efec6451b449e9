// The Select, Update and Insert commands of the SQL page on real databases: the chooser windows,
// the templates they write, F2, and the filled-in INSERT run with Execute.
#include "app/MainState.h"
#include "app/StartUp.h"
#include "components/SaveMsgDlg.h"
#include "components/Utils.h"
#include "platform/engine/Engine.h"
#include "platform/modal/Modal.h"
#include "tests/support/EngineRows.h"
#include "tests/support/Support.h"
#include "workspace/sqlpage/AddFields.h"
#include "workspace/sqlpage/InsertTemplate.h"
#include "workspace/MainWindow.h"
#include "workspace/sqlpage/QueryTemplate.h"
#include "workspace/sqlpage/SqlCommandLine.h"

#include "ui_AddFields.h"
#include "ui_InsertTemplate.h"
#include "ui_Main.h"
#include "ui_QueryTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::modal::Answer;
using platform::modal::Kind;
using platform::modal::Request;

// Selects which database each parameterized test runs against; the instantiation at the end runs
// every Templates test once per value.
enum class Backend { SQLite, PostgreSQL };

// Each test gets a fresh tpl_people table on the chosen backend and a shown main form on the SQL
// page. Tests drive the chooser windows through run, which records every message shown during a
// command.
class Templates : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        const bool pg = GetParam() == Backend::PostgreSQL;
        // Only the PostgreSQL case goes through QV_REQUIRE_PG and uses the server's DSN and
        // credentials; SQLite connects with the support DSN and no user or password.
        if (pg) {
            QV_REQUIRE_PG();
            ConnectDatabase(form.engineComponents(), testsupport::pg().dsn, testsupport::pg().user,
                            testsupport::pg().password);
        } else {
            ConnectDatabase(form.engineComponents(), testsupport::sqliteDsn(), {}, {});
        }
        // Dropping first lets CREATE succeed even if a table is left from an earlier run. The
        // quoted "first name" holds a space, so the expected templates show that such names stay
        // quoted. The key column is SERIAL on PostgreSQL and INTEGER PRIMARY KEY on SQLite.
        exec({"DROP TABLE IF EXISTS tpl_people",
              pg ? "CREATE TABLE tpl_people (id_serial SERIAL PRIMARY KEY, \"first name\" VARCHAR(30), born DATE, n INTEGER)"
                 : "CREATE TABLE tpl_people (id_serial INTEGER PRIMARY KEY, \"first name\" VARCHAR(30), born DATE, n INTEGER)"});
        // Table names are loaded after the table exists, so the chooser windows offer tpl_people;
        // the first test checks this through offered.
        form.LoadTableNames();
        // The form is sized and shown, with the SQL page current and the statement box focused.
        // processEvents lets the show and focus take effect before a test starts.
        form.resize(900, 600);
        form.show();
        ui.PageControl->setCurrentWidget(ui.TabSheet_CommandLine);
        ui.Memo_SQL->setFocus();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The table is dropped only while the connection is still open.
        if (form.Database.connected())
            exec({"DROP TABLE IF EXISTS tpl_people"});
    }

    void exec(const QStringList& statements)
    {
        // Each statement runs on its own Query against the form's database. No result is read, so
        // a failing statement shows up only in a later check.
        for (const QString& sql : statements) {
            platform::engine::Query q;
            q.setDatabaseName(form.Database.databaseName());
            q.sql() << sql;
            q.execSQL();
        }
    }

    // Each row comes back as one string, with its values joined by '|'; for example, "New|1" is
    // first name New with n = 1.
    QStringList rows(const QString& sql) { return testsupport::engineRows(form.Database.databaseName(), sql); }

    // The statement box is split into its lines, so templates are compared line by line.
    QStringList box() const { return ui.Memo_SQL->toPlainText().split(QLatin1Char('\n')); }

    // Runs a command while `work` plays the user in its window; messages are recorded and OK'd.
    void run(const std::function<void()>& command, const std::function<void(QDialog*)>& work)
    {
        // Clearing first makes messages hold only what this command showed.
        messages.clear();
        // The responder handles requests in order. A save-message window has its text recorded and
        // is answered OK. A standard message box is recorded as "caption: text". Any other dialog
        // is handed to work, which acts as the user, and then gets an empty Answer.
        platform::modal::ScopedResponder responder([&](const Request& r) {
            if (auto* msg = qobject_cast<TForm_SaveMsg*>(r.window)) {
                messages << msg->RichEdit->toPlainText();
                return Answer{mrOk};
            }
            // For example, the error box for an empty field list is recorded as "Error: You have
            // not selected any fields to query on!".
            if (r.kind == Kind::MessageBox) {
                messages << r.caption + QStringLiteral(": ") + r.text;
                // The question before an UPDATE is answered Yes.
                return Answer{r.buttons.contains(QStringLiteral("Yes")) ? QMessageBox::Yes : QMessageBox::Ok};
            }
            if (auto* dialog = qobject_cast<QDialog*>(r.window))
                work(dialog);
            return Answer{};
        });
        // The command runs while responder is in scope, so every modal window it opens is answered
        // here rather than by quiet.
        command();
    }

    // In the Build Query window: choose the table, the list and WHERE columns, press OK.
    static void choose(QDialog* window, const QString& table, const QStringList& fields, const QStringList& where,
                       QStringList* offered = nullptr)
    {
        // The ASSERTs are inside a void helper, so a failure only leaves choose early; the calling
        // test goes on and fails on its own later checks.
        auto* select = qobject_cast<TForm_Select*>(window);
        ASSERT_TRUE(select);
        Ui::TForm_Select& u = *select->ui();
        // When offered is given, it collects every table name in the combo box before one is
        // picked.
        if (offered)
            for (int i = 0; i < u.ComboBox_Tables->count(); ++i)
                *offered << u.ComboBox_Tables->itemText(i);
        // findText gives -1 for an unknown name, which leaves no table chosen.
        u.ComboBox_Tables->setCurrentIndex(u.ComboBox_Tables->findText(table));
        // Both lists are handled the same way. Each name must appear exactly once, and it is
        // clicked at the centre of its row as a user would click it.
        for (const auto& [list, names] : {std::pair{u.ListBox_Fields, fields}, std::pair{u.ListBox_WhereFields, where}})
            for (const QString& name : names) {
                const auto found = list->findItems(name, Qt::MatchExactly);
                ASSERT_EQ(found.size(), 1) << name.toStdString();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
            }
        QTest::mouseClick(u.BitBtn_OK, Qt::LeftButton);
    }

    // Member order matters: home and quiet are built before form and destroyed after it.
    testsupport::TempHome home;
    // Gives an empty Answer to any modal request made outside run, such as during construction or
    // SetUp.
    platform::modal::ScopedResponder quiet{[](const Request&) { return Answer{}; }};
    TForm_Main form;
    Ui::TForm_Main& ui = form.ui();
    QStringList messages;
};

TEST_P(Templates, SelectAndUpdateWriteTheirTemplates)
{
    QStringList offered, columns;
    run([&] { form.BitBtn_SelectClick(ui.BitBtn_Select); },
        [&](QDialog* w) {
            auto* u = qobject_cast<TForm_Select*>(w)->ui();
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Build Query"));
            EXPECT_EQ(u->Label_Fields->text(), QStringLiteral("Select Fields"));
            // The chooser opens with no table picked.
            EXPECT_EQ(u->ComboBox_Tables->currentIndex(), -1);
            choose(w, QStringLiteral("tpl_people"), {"first name", "n"}, {"n", "id_serial"}, &offered);
            for (int i = 0; i < u->ListBox_Fields->count(); ++i)
                columns << u->ListBox_Fields->item(i)->text();
        });
    EXPECT_TRUE(offered.contains(QStringLiteral("tpl_people")));
    // The field list follows the table's column order.
    EXPECT_EQ(columns, (QStringList{"id_serial", "first name", "born", "n"}));
    // The output follows list order, not click order. The fields clicked as "first name", n come
    // out as "first name", n. The WHERE columns clicked as n, id_serial come out as id_serial,
    // then n. Each column gets an empty '' to fill in.
    EXPECT_EQ(box(), (QStringList{"SELECT \"first name\", n ", "FROM tpl_people", "WHERE id_serial = ''", "  AND n = ''"}));
    EXPECT_TRUE(messages.isEmpty());
    // After the template is written, status panel 1 shows the caret position of the statement box.
    EXPECT_EQ(form.panelText(1), CaretPositionText(*ui.Memo_SQL));

    // The Update button uses the same click handler as Select; the sender decides the label and
    // the statement written.
    run([&] { form.BitBtn_SelectClick(ui.BitBtn_Update2); },
        [&](QDialog* w) {
            EXPECT_EQ(qobject_cast<TForm_Select*>(w)->ui()->Label_Fields->text(), QStringLiteral("Update Fields"));
            choose(w, QStringLiteral("tpl_people"), {"born", "first name"}, {});
        });
    // No WHERE columns were chosen, so no WHERE line is written. The SET list keeps table order
    // even though born was clicked first.
    EXPECT_EQ(box(), (QStringList{"UPDATE tpl_people", "  SET \"first name\" = '', ", "  born = ''"}));

    // The completed UPDATE and SELECT run as written.
    exec({"INSERT INTO tpl_people (\"first name\", n) VALUES ('Old', 1)"});
    // The two placeholders are filled: "first name" gets 'New' and born gets a {d ...} date
    // escape. n is not in the UPDATE, so it stays 1.
    ui.Memo_SQL->setPlainText(ui.Memo_SQL->toPlainText().replace(QStringLiteral("= '', "), QStringLiteral("= 'New', "))
                                  .replace(QStringLiteral("born = ''"), QStringLiteral("born = {d '2001-02-03'}")));
    // The only expected message is the question before the UPDATE, which run answers Yes.
    run([&] { form.BitBtn_Execute2Click(ui.BitBtn_Execute2); }, [](QDialog*) {});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("The update query will affect 1 records."))) << messages[0].toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT \"first name\", n FROM tpl_people")), QStringList{"New|1"});
}

TEST_P(Templates, ChooserRefusesNoFieldsAndCancelKeepsTheBox)
{
    // "kept" shows whether any command below wrote to the box.
    ui.Memo_SQL->setPlainText(QStringLiteral("kept"));
    bool stayedOpen = false;
    run([&] { form.BitBtn_SelectClick(ui.BitBtn_Select); },
        [&](QDialog* w) {
            auto* u = qobject_cast<TForm_Select*>(w)->ui();
            u->ComboBox_Tables->setCurrentIndex(u->ComboBox_Tables->findText(QStringLiteral("tpl_people")));
            // With a table chosen but no field, OK shows the error and the window stays open.
            QTest::mouseClick(u->BitBtn_OK, Qt::LeftButton);
            stayedOpen = w->isVisible();
            // Focus moves to the field list, unless the window is not the active one, where focus
            // cannot be checked.
            EXPECT_TRUE(u->ListBox_Fields->hasFocus() || !w->isActiveWindow());
            // Escape closes the window as cancelled, so the box keeps its text.
            QTest::keyClick(w, Qt::Key_Escape);
        });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(messages, QStringList{"Error: You have not selected any fields to query on!"});
    EXPECT_EQ(ui.Memo_SQL->toPlainText(), QStringLiteral("kept"));

    // OK without a table closes the window and counts as cancelled.
    run([&] { form.BitBtn_SelectClick(ui.BitBtn_Select); },
        [&](QDialog* w) { QTest::mouseClick(qobject_cast<TForm_Select*>(w)->ui()->BitBtn_OK, Qt::LeftButton); });
    // OK with no table closes the window silently.
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(ui.Memo_SQL->toPlainText(), QStringLiteral("kept"));

    // Sorting, then another table: table order again.
    run([&] { form.BitBtn_SelectClick(ui.BitBtn_Select); },
        [&](QDialog* w) {
            auto* u = qobject_cast<TForm_Select*>(w)->ui();
            u->ComboBox_Tables->setCurrentIndex(u->ComboBox_Tables->findText(QStringLiteral("tpl_people")));
            // Sort puts the WHERE list in name order, so born comes before first name, id_serial
            // and n.
            QTest::mouseClick(u->SpeedButton_Sort, Qt::LeftButton);
            EXPECT_EQ(u->ListBox_WhereFields->item(0)->text(), QStringLiteral("born"));
            u->ComboBox_Tables->setCurrentIndex(-1);
            // Clearing the table and choosing it again reloads its columns, back in table order
            // with id_serial first.
            u->ComboBox_Tables->setCurrentIndex(u->ComboBox_Tables->findText(QStringLiteral("tpl_people")));
            EXPECT_EQ(u->ListBox_WhereFields->item(0)->text(), QStringLiteral("id_serial"));
            // Select marks all four fields and Clear unmarks them; Cancel then leaves the box
            // untouched.
            QTest::mouseClick(u->BitBtn_Select, Qt::LeftButton);
            EXPECT_EQ(u->ListBox_Fields->selectedItems().size(), 4);
            QTest::mouseClick(u->BitBtn_Clear, Qt::LeftButton);
            EXPECT_TRUE(u->ListBox_Fields->selectedItems().isEmpty());
            QTest::mouseClick(u->BitBtn_Cancel, Qt::LeftButton);
        });
    EXPECT_EQ(ui.Memo_SQL->toPlainText(), QStringLiteral("kept"));
}

// The whole road of the INSERT template: choose the table, F2 from a column to its value, type
// the values, Execute; the row is in the table.
TEST_P(Templates, FilledInsertTemplateRuns)
{
    run([&] { form.BitBtn_InsertClick(ui.BitBtn_Insert); },
        [&](QDialog* w) {
            auto* u = qobject_cast<TForm_Insert*>(w)->ui();
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Create Insert Statement"));
            // By default the template is written one column per line.
            EXPECT_TRUE(u->CheckBox_Column->isChecked());
            // The first table in the list is current when the window opens.
            EXPECT_EQ(u->ListBox_Table->currentRow(), 0);
            const auto found = u->ListBox_Table->findItems(QStringLiteral("tpl_people"), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            u->ListBox_Table->setCurrentItem(found.first());
            QTest::mouseClick(u->BitBtn_OK, Qt::LeftButton);
        });
    ASSERT_EQ(box(), (QStringList{"INSERT INTO tpl_people (", "\"first name\",", "born,", "n)", "VALUES(", "' ',",
                                  "{d '9999-12-31'},", "0)"}));

    // Select a column line, F2, and type over the value line the caret lands on.
    const auto fill = [&](int columnLine, const QString& value) {
        // Selects the whole column line, as F2 expects.
        QTextCursor c(ui.Memo_SQL->document()->findBlockByNumber(columnLine));
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        ui.Memo_SQL->setTextCursor(c);
        QTest::keyClick(ui.Memo_SQL, Qt::Key_F2);
        QTextCursor at = ui.Memo_SQL->textCursor();
        EXPECT_FALSE(at.hasSelection());
        EXPECT_EQ(at.blockNumber(), columnLine + 4);
        EXPECT_TRUE(at.atBlockEnd());
        // The value line is selected back to its start, so the typed text replaces the placeholder
        // along with its comma or parenthesis.
        at.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        ui.Memo_SQL->setTextCursor(at);
        QTest::keyClicks(ui.Memo_SQL, value);
    };
    fill(1, QStringLiteral("'Ann Lee',"));
    fill(3, QStringLiteral("42)"));
    // Filling in the order 1, 3, 2 shows that each jump depends only on the selected line.
    fill(2, QStringLiteral("{d '1990-05-17'},"));
    // A clean run shows no message at all, so messages must stay empty.
    run([&] { form.BitBtn_Execute2Click(ui.BitBtn_Execute2); }, [](QDialog*) {});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT \"first name\", n FROM tpl_people")), QStringList{"Ann Lee|42"});
    // The date is checked with the same escape form in which it was typed.
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM tpl_people WHERE born = {d '1990-05-17'}")), QStringList{"1"});

    // The one-line layout; Cancel keeps the box.
    run([&] { form.BitBtn_InsertClick(ui.BitBtn_Insert); },
        [&](QDialog* w) {
            auto* u = qobject_cast<TForm_Insert*>(w)->ui();
            u->ListBox_Table->setCurrentItem(u->ListBox_Table->findItems(QStringLiteral("tpl_people"), Qt::MatchExactly).first());
            // Unchecking the box picks the one-line layout.
            u->CheckBox_Column->setChecked(false);
            QTest::mouseClick(u->BitBtn_OK, Qt::LeftButton);
        });
    // Joining the lines with nothing compares the text with its line breaks removed.
    EXPECT_EQ(box().join(QString()),
              QStringLiteral("INSERT INTO tpl_people (\"first name\", born, n)VALUES(' ',{d '9999-12-31'},0)"));
    // Escape cancels the Insert window, so the previous template stays.
    run([&] { form.BitBtn_InsertClick(ui.BitBtn_Insert); },
        [&](QDialog* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(box().join(QString()),
              QStringLiteral("INSERT INTO tpl_people (\"first name\", born, n)VALUES(' ',{d '9999-12-31'},0)"));
}

// A column the database computes takes no value: the template leaves it out, and runs as written.
TEST_P(Templates, InsertTemplateLeavesOutComputedColumns)
{
    const bool pg = GetParam() == Backend::PostgreSQL;
    // The table is made here rather than in SetUp. The area column is computed from w on both
    // backends, and PostgreSQL's id is an identity column.
    exec({"DROP TABLE IF EXISTS tpl_box",
          pg ? "CREATE TABLE tpl_box (id int GENERATED ALWAYS AS IDENTITY, w numeric(6,2), "
               "area numeric GENERATED ALWAYS AS (w*2) STORED, label varchar(10))"
             : "CREATE TABLE tpl_box (id INTEGER PRIMARY KEY, w REAL, area REAL GENERATED ALWAYS AS (w*2) VIRTUAL, "
               "label VARCHAR(10))"});
    // Table names are loaded again so the Insert window lists tpl_box.
    form.LoadTableNames();
    run([&] { form.BitBtn_InsertClick(ui.BitBtn_Insert); },
        [&](QDialog* w) {
            auto* u = qobject_cast<TForm_Insert*>(w)->ui();
            const auto found = u->ListBox_Table->findItems(QStringLiteral("tpl_box"), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            u->ListBox_Table->setCurrentItem(found.first());
            QTest::mouseClick(u->BitBtn_OK, Qt::LeftButton);
        });
    // PostgreSQL's identity column is computed too; SQLite's INTEGER PRIMARY KEY takes a value.
    const QStringList expected = pg ? QStringList{"INSERT INTO tpl_box (", "w,", "label)", "VALUES(", "0,", "' ')"}
                                    : QStringList{"INSERT INTO tpl_box (", "id,", "w,", "label)", "VALUES(", "0,", "0,", "' ')"};
    EXPECT_EQ(box(), expected);
    run([&] { form.BitBtn_Execute2Click(ui.BitBtn_Execute2); }, [](QDialog*) {});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // With w = 0, the computed area is 0 * 2 = 0, which shows that the database filled it.
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM tpl_box WHERE w = 0 AND area = 0 AND label = ' '")),
              QStringList{"1"});
    // TearDown drops only tpl_people, so tpl_box is dropped here.
    exec({"DROP TABLE tpl_box"});
}

TEST_P(Templates, F2ActsOnlyInAnInsertTemplateOnTheSqlPage)
{
    // Selects a whole line, as a user does before pressing F2.
    const auto select = [&](int line) {
        QTextCursor c(ui.Memo_SQL->document()->findBlockByNumber(line));
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        ui.Memo_SQL->setTextCursor(c);
    };
    ui.Memo_SQL->setPlainText(QStringLiteral("INSERT INTO t (\na,\nb)\nVALUES(\n1,\n2)"));
    select(2);
    QTest::keyClick(ui.Memo_SQL, Qt::Key_F2);
    EXPECT_EQ(ui.Memo_SQL->textCursor().blockNumber(), 5);

    // Edited so that the value lines are gone: the caret stays where it was.
    ui.Memo_SQL->setPlainText(QStringLiteral("INSERT INTO t (\na,\nb)\nVALUES("));
    select(2);
    QTest::keyClick(ui.Memo_SQL, Qt::Key_F2);
    EXPECT_TRUE(ui.Memo_SQL->textCursor().hasSelection());

    // Not an INSERT template, or not the SQL page: nothing moves.
    ui.Memo_SQL->setPlainText(QStringLiteral("SELECT 1\na,\nVALUES(\n1,"));
    select(1);
    QTest::keyClick(ui.Memo_SQL, Qt::Key_F2);
    EXPECT_TRUE(ui.Memo_SQL->textCursor().hasSelection());
    ui.Memo_SQL->setPlainText(QStringLiteral("INSERT INTO t (\na,\nb)\nVALUES(\n1,\n2)"));
    select(1);
    // With the Table page current, calling JumpToInsertValue directly leaves the selection as it
    // was.
    ui.PageControl->setCurrentWidget(ui.TabSheet_Table);
    form.JumpToInsertValue();
    EXPECT_TRUE(ui.Memo_SQL->textCursor().hasSelection());
}

// The name generator gives the test names readable SQLite and PostgreSQL suffixes.
INSTANTIATE_TEST_SUITE_P(Drivers, Templates, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) {
                             return std::string(info.param == Backend::SQLite ? "SQLite" : "PostgreSQL");
                         });

} // namespace

namespace {

// The hidden Add Fields command: type defaults in its window, and the grid's names appended to the
// first line of the statement box on OK only.
TEST(AddFields, TypeDefaultsAndTheAppendedNames)
{
    // This test builds its own form, home and quiet responder, and needs no database.
    testsupport::TempHome home;
    platform::modal::ScopedResponder quiet([](const Request&) { return Answer{}; });
    TForm_Main form;
    Ui::TForm_Main& ui = form.ui();
    // The first line is left open, which makes it plain where OK appends its text.
    ui.Memo_SQL->setPlainText(QStringLiteral("INSERT INTO t (a\nsecond line"));

    bool cancel = true;
    QStringList values;
    // Requests for any window other than TForm_AddFields get an empty Answer.
    platform::modal::ScopedResponder responder([&](const Request& r) {
        auto* window = qobject_cast<TForm_AddFields*>(r.window);
        if (!window)
            return Answer{};
        Ui::TForm_AddFields& u = *window->ui();
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Add fields to table"));
        EXPECT_EQ(window->CallerName, QStringLiteral("Form_Main"));
        EXPECT_FALSE(u.MPanel_Table->isVisible());
        // The field type combo starts empty, so the test adds the types itself.
        EXPECT_EQ(u.MComboBox_FieldType->count(), 0);
        // The window definition offers no types; given some, each sets its default value.
        u.MComboBox_FieldType->addItems({"char", "date", "datetime", "float", "integer", "memo", "other"});
        u.MComboBox_FieldType->setCurrentIndex(-1);
        values.clear();
        // "x" is typed before each type is picked. The resulting list shows which types replace
        // the value (date, datetime, float, integer) and which clear it (char, memo). "other"
        // leaves the "x" in place.
        for (int i = 0; i < u.MComboBox_FieldType->count(); ++i) {
            u.MMaskEdit_FieldValue->setText(QStringLiteral("x"));
            u.MComboBox_FieldType->setCurrentIndex(i);
            values << u.MMaskEdit_FieldValue->text();
        }
        // Checking Null makes the value "null". Picking the date type while Null is checked keeps
        // "null". Unchecking Null brings back the date default 12/31/9999.
        u.CheckBox_Null->click();
        values << u.MMaskEdit_FieldValue->text();
        u.MComboBox_FieldType->setCurrentIndex(1);
        values << u.MMaskEdit_FieldValue->text();
        u.CheckBox_Null->click();
        values << u.MMaskEdit_FieldValue->text();
        // The cancel flag decides whether this call of the window ends with Cancel or with OK.
        QTest::mouseClick(cancel ? u.BitBtn_Cancel : u.BitBtn_OK, Qt::LeftButton);
        return Answer{};
    });
    form.BitBtn_AddFieldsClick(ui.BitBtn_AddFields);
    EXPECT_EQ(values, (QStringList{"", "12/31/9999", "12/31/9999 00:00:00", "0.0", "0", "", "x", "null", "null",
                                   "12/31/9999"}));
    // Cancel leaves the statement box unchanged.
    EXPECT_EQ(ui.Memo_SQL->toPlainText(), QStringLiteral("INSERT INTO t (a\nsecond line"));

    cancel = false;
    form.BitBtn_AddFieldsClick(ui.BitBtn_AddFields);
    // On OK the text is appended only to the end of the first line, here giving "a|"; the second
    // line is untouched.
    EXPECT_EQ(ui.Memo_SQL->toPlainText(), QStringLiteral("INSERT INTO t (a|\nsecond line"));
    // The Add Fields button is hidden on the form, even though the test can still call its click
    // handler.
    EXPECT_TRUE(ui.BitBtn_AddFields->isHidden());
}

} // namespace
