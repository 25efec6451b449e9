/*
 * Sets up the Table page tests: QbeWindow shows TForm_Main at a fixed size, points its Database
 * and all six of its data sets at one database name, and records a TDataBaseObj as the current
 * database. For every modal run, the responder first consults answerOther. Otherwise it picks
 * tableToChoose in the Select Table chooser and clicks OK, adds the text of message dialogs and
 * boxes to messages, and answers input boxes from inputAnswer. Tests call SetUp, then connect,
 * then choose, then query, type and execute, and read messages, the page's controls and
 * form.state(). QbeOnDatabase connects to SQLite, PostgreSQL or MariaDB according to its
 * parameter.
 */
#pragma once
// The main window on a test database, with a table chosen as the Select Table command does, and
// every modal run answered: messages are recorded, input boxes answered from inputAnswer.
#include "app/MainState.h"
#include "components/BVMaskEdit.h"
#include "components/BVMemo.h"
#include "components/SaveMsgDlg.h"
#include "components/Utils.h"
#include "platform/modal/Modal.h"
#include "tests/support/EngineRows.h"
#include "tests/support/Support.h"
#include "workspace/MainWindow.h"
#include "workspace/tablepage/SelectTable.h"
#include "workspace/tablepage/TablePage.h"

#include "ui_Main.h"
#include "ui_SelectTable.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <string>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    for (const QString& s : list)
        *os << "\n  \"" << s.toStdString() << '"';
    *os << " }";
}

class QbeWindow : public ::testing::Test {
protected:
    // Members are built in declaration order, so home exists before the window is built and is
    // destroyed after it.
    testsupport::TempHome home;
    QStringList messages;                    // texts of the message dialogs and boxes shown
    std::optional<QString> inputAnswer;      // the input box's answer; nullopt: Cancel
    // MatchFixedString compares without case, so the name can differ in case from the chooser's
    // entry.
    QString tableToChoose;
    // Answers what the fixture does not know (a test's own dialogs); true when it answered.
    std::function<bool(const platform::modal::Request&, platform::modal::Answer&)> answerOther;
    // Every "Are you sure ..." question (Remove) is answered Yes.
    void confirmRemovals()
    {
        // Only SaveMsg dialogs whose text begins "Are you sure" are answered here. Anything else
        // returns false and gets the normal handling below, so these questions are not added to
        // messages.
        answerOther = [](const platform::modal::Request& r, platform::modal::Answer& a) {
            auto* msg = qobject_cast<TForm_SaveMsg*>(r.window);
            if (!msg || !msg->RichEdit->toPlainText().startsWith(QLatin1String("Are you sure")))
                return false;
            a.result = mrYes;
            return true;
        };
    }
    // The order of checks matters: answerOther, then the table chooser, SaveMsg dialogs, message
    // boxes and input boxes. Any other window gets a default Answer.
    platform::modal::ScopedResponder responder{[this](const platform::modal::Request& r) {
        platform::modal::Answer a;
        if (answerOther && answerOther(r, a))
            return a;
        if (auto* chooser = qobject_cast<TForm_SelectTable*>(r.window)) {
            QListWidget* list = chooser->ui()->ListBox_TableName;
            const auto found = list->findItems(tableToChoose, Qt::MatchFixedString);
            if (!found.isEmpty())
                list->setCurrentItem(found.first());
            // OK is clicked even when the name is not in the list; choose then fails on its
            // CurrentTable check.
            QTest::mouseClick(chooser->ui()->BitBtn_OK, Qt::LeftButton);
        } else if (auto* msg = qobject_cast<TForm_SaveMsg*>(r.window)) {
            messages << msg->RichEdit->toPlainText();
            a.result = 1;
        } else if (r.kind == platform::modal::Kind::MessageBox) {
            messages << r.text;
            a.result = QMessageBox::Ok;
        } else if (r.kind == platform::modal::Kind::InputBox) {
            // With nullopt, the result is 0 and the text empty, which the page treats as Cancel.
            a.result = inputAnswer ? 1 : 0;
            a.text = inputAnswer.value_or(QString());
        }
        return a;
    }};
    TForm_Main form;
    Ui::TForm_Main& ui = form.ui();
    // Its address is stored as the current database. TearDown clears that pointer because db is
    // destroyed together with the fixture.
    TDataBaseObj db;

    void SetUp() override
    {
        form.show();
        form.resize(798, 606);
        QApplication::processEvents();
    }
    void TearDown() override { form.state().CurrentDatabase = nullptr; }

    void connect(const QString& dsn, const QString& dbType, const QString& user = {}, const QString& password = {})
    {
        // Disconnects first so the new name, alias and parameters are set while the connection is
        // closed.
        form.Database.setConnected(false);
        form.Database.setDatabaseName(QStringLiteral("qbe_db"));
        form.Database.setAliasName(dsn);
        form.Database.params().clear();
        form.Database.params() << QStringLiteral("user name=") + user << QStringLiteral("password=") + password;
        form.Database.setConnected(true);
        // Every data set the page uses is pointed at the same database name, so page queries and
        // test queries share one connection.
        for (platform::engine::DataSet* set : std::initializer_list<platform::engine::DataSet*>{
                 &form.Table, &form.Table2, &form.Query, &form.Query1, &form.Query2, &form.ADOQuery})
            set->setDatabaseName(form.Database.databaseName());
        db.DBType = dbType;
        db.DataSource = dsn;
        db.UserName = user;
        db.Password = password;
        form.state().CurrentDatabase = &db;
    }
    // With the default type, ACCESS, the page treats the SQLite file as that database type.
    void connectSqlite(const QString& dbType = QStringLiteral("ACCESS")) { connect(testsupport::sqliteDsn(), dbType); }
    void connectPg()
    {
        const auto& pg = testsupport::pg();
        connect(pg.dsn, QStringLiteral("POSTGRESQL"), pg.user, pg.password);
    }
    // The database a parameterised test runs on; false when PostgreSQL is asked for and there is
    // no server.
    bool connectTo(bool pg)
    {
        if (!pg) {
            connectSqlite();
            return true;
        }
        // Returns false rather than skipping, so the caller decides; QbeOnDatabase uses it to
        // skip.
        if (!testsupport::pgAvailable())
            return false;
        connectPg();
        return true;
    }

    void exec(const QStringList& statements)
    {
        for (const QString& sql : statements) {
            platform::engine::Query q;
            q.setDatabaseName(form.Database.databaseName());
            q.sql() << sql;
            q.execSQL();
        }
    }
    void recreate(const QString& name, const QString& columns)
    {
        exec({QStringLiteral("DROP TABLE IF EXISTS ") + name,
              QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (") + columns + QLatin1Char(')')});
    }
    // The rows of a statement, each as its values' texts joined by "|".
    QStringList rows(const QString& sql) { return testsupport::engineRows(form.Database.databaseName(), sql); }

    // Chooses the table through Select Table.
    void choose(const QString& table)
    {
        // The chooser can offer only this table, and lower-case names are allowed so that prefixed
        // lower-case names are kept as typed.
        form.state().TableNames = {table};
        ui.MenuItem_AllowLowerCase->setChecked(true);
        tableToChoose = table;
        form.MenuItem_SelectTableClick(ui.BitBtn_SelectTable);
        QApplication::processEvents();
        // A failing ASSERT here returns from choose only; the test is marked failed but goes on
        // running.
        ASSERT_EQ(form.state().CurrentTable, table);
    }

    // Searches the page's controls for the mask edit with this FieldName; a memo field gives
    // nullptr here.
    TBVMaskEdit* edit(const QString& field)
    {
        for (QWidget* w : PageControls(ui))
            if (auto* e = qobject_cast<TBVMaskEdit*>(w); e && e->FieldName == field)
                return e;
        return nullptr;
    }
    TBVMemo* memo(const QString& field)
    {
        for (QWidget* w : PageControls(ui))
            if (auto* m = qobject_cast<TBVMemo*>(w); m && m->FieldName == field)
                return m;
        return nullptr;
    }
    void type(const QString& field, const QString& text)
    {
        TBVMaskEdit* e = edit(field);
        // A failing ASSERT returns from type only, so a missing control is reported with the
        // field's name.
        ASSERT_NE(e, nullptr) << field.toStdString();
        e->setText(text);
    }
    // Both call the click handlers directly; runQuery clicks the buttons with the mouse instead.
    void query() { form.BitBtn_QueryClick(ui.BitBtn_Query); }
    void execute() { form.BitBtn_ExecuteClick(ui.BitBtn_Execute); }
    // Returns the SQL currently held by the form's Query data set.
    QStringList sent() const { return const_cast<TForm_Main&>(form).Query.sql(); }
    QString status() const { return form.panelText(0); }
};

enum class Db { Sqlite, Pg, Maria };

// The window on SQLite, PostgreSQL or MariaDB, by the test's parameter.
class QbeOnDatabase : public QbeWindow, public ::testing::WithParamInterface<Db> {
protected:
    void SetUp() override
    {
        QbeWindow::SetUp();
        // MariaDB needs its server; otherwise connectTo is used, and only a missing PostgreSQL
        // server skips the test.
        if (maria()) {
            QV_REQUIRE_MARIA();
            const testsupport::MariaServer& m = testsupport::maria();
            connect(m.dsn, QStringLiteral("MARIADB"), m.user, m.password);
        } else if (!connectTo(pg())) {
            GTEST_SKIP() << "no PostgreSQL server";
        }
    }
    bool pg() const { return GetParam() == Db::Pg; }
    bool maria() const { return GetParam() == Db::Maria; }
    // Runs a query: Query, then what fill types, then Execute.
    void runQuery(const std::function<void()>& fill = {})
    {
        QTest::mouseClick(ui.BitBtn_Query, Qt::LeftButton);
        if (fill)
            fill();
        QTest::mouseClick(ui.BitBtn_Execute, Qt::LeftButton);
    }
};

// Gives the instances the suffixes SQLite, PostgreSQL or MariaDB.
inline std::string DatabaseName(const ::testing::TestParamInfo<Db>& info)
{
    return info.param == Db::Pg ? "PostgreSQL" : info.param == Db::Maria ? "MariaDB" : "SQLite";
}

