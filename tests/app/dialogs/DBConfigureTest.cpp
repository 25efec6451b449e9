// The database configuration window: the DATABASES value it writes and the registry reads back,
// the fields each type uses, Save, Delete and Close against the INI file, the Database menu rebuilt
// afterwards, and a saved entry used by the start-up connection.
#include "app/Application.h"
#include "app/DBConfigure.h"
#include "app/DatabaseRegistry.h"
#include "app/Options.h"
#include "components/SaveMsgDlg.h"
#include "components/Utils.h"
#include "platform/ini/IniFile.h"
#include "platform/modal/Modal.h"
#include "platform/registry/Registry.h"
#include "tests/support/Support.h"
#include "workspace/MainWindow.h"

#include "ui_DBConfigure.h"
#include "ui_Main.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using platform::modal::Answer;
using platform::modal::Kind;
using platform::modal::Request;

// iniBytes opens the path IniFile resolves for this name, so byte snapshots compare the very file
// the window writes.
const QString kIni = QStringLiteral("Quorvel.ini");

// Returns the whole file's bytes, or an empty array if it cannot be opened. Comparing raw bytes
// shows any write, even one that stores the same values.
QByteArray iniBytes()
{
    QFile f(platform::IniFile(kIni).fileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fills the nine fields in this order; a shorter list leaves the rest empty. Example:
// entry({"ORACLE", "X", "d"}) sets the type, the description and the data source.
TDataBaseObj entry(std::initializer_list<const char*> nine)
{
    TDataBaseObj e;
    QString* fields[] = {&e.DBType, &e.DBDesc, &e.DataSource, &e.UserName, &e.Password,
                         &e.TNS,    &e.Server, &e.InformixServer, &e.DBPath};
    int i = 0;
    for (const char* text : nine)
        *fields[i++] = QString::fromUtf8(text);
    return e;
}

// This uses the same order as entry, so a whole record compares as one list.
QStringList fieldsOf(const TDataBaseObj& e)
{
    return {e.DBType, e.DBDesc, e.DataSource, e.UserName, e.Password, e.TNS, e.Server, e.InformixServer, e.DBPath};
}

// Each field is followed by a bar, so nine fields give nine bars and a trailing one. The cases
// cover spaces, non-ASCII text and the characters = ; # [ that mean something in INI syntax.
TEST(DatabaseValue, EveryFieldSurvivesTheRegistryReader)
{
    const TDataBaseObj cases[] = {
        entry({"ORACLE", "SALES", "sales_dsn", "scott", "tiger", "ORCL", "", "", ""}),
        entry({"INFORMIX", "STOCK", "stock", "u", "p w", "", "host1", "ol_srv", "/db/stock"}),
        entry({"ACCESS", "DEFAULT", "default", "DEFAULT", "", "", "", "", "C:\\data\\x.mdb"}),
        entry({"SQL SERVER", "A", "b", "", "", "", "", "", ""}),
        entry({"DBASE", "ÆØÅ ünï", "dsn", "ü", "€=;#[", "", "", "", "/tmp/d b"}),
    };
    for (const TDataBaseObj& e : cases) {
        const QString value = DatabaseValue(e);
        EXPECT_EQ(value.count(QLatin1Char('|')), 9);
        EXPECT_TRUE(value.endsWith(QLatin1Char('|')));
        EXPECT_EQ(fieldsOf(*ParseDatabaseValue(value)), fieldsOf(e)) << value.toStdString();
    }
    // Three given fields and six empty ones: ORACLE|, X| and d|, then six bars.
    EXPECT_EQ(DatabaseValue(entry({"ORACLE", "X", "d"})), QStringLiteral("ORACLE|X|d|||||||"));
}

// Each of the nine fields in turn gets a bar, a line feed, a trailing carriage return or a lone
// bar; the caption of exactly that field must come back.
TEST(DatabaseValue, FieldsTheValueCannotCarryAreNamed)
{
    const char* captions[] = {"Database Type", "Database Description", "Data Source", "User Name", "Password",
                              "TNS Service Name", "Server", "Informix Server", "Database Path"};
    for (int i = 0; i < 9; ++i) {
        for (const char* bad : {"a|b", "a\nb", "a\r", "|"}) {
            TDataBaseObj e = entry({"ORACLE", "D", "s", "u", "p", "t", "s", "i", "d"});
            QStringList f = fieldsOf(e);
            QString* fields[] = {&e.DBType, &e.DBDesc, &e.DataSource, &e.UserName, &e.Password,
                                 &e.TNS,    &e.Server, &e.InformixServer, &e.DBPath};
            *fields[i] = QString::fromUtf8(bad);
            EXPECT_EQ(UnstorableDatabaseField(e), QString::fromUtf8(captions[i])) << i << bad;
        }
    }
    // INI punctuation other than bars and line breaks is storable, so the result is empty.
    EXPECT_TRUE(UnstorableDatabaseField(entry({"ORACLE", "D", "s", "u", "p=;#[]", "", "", "", ""})).isEmpty());
}

// The window, worked by hand: modal runs it starts are answered and recorded.
class ConfigureWindow : public ::testing::Test {
protected:
    // home is a fixture member, so it exists before SetUp runs. Three entries are seeded: SALES
    // with a lower-case type, ARCHIVE with a tenth piece, and ODD with an unknown type and only
    // three pieces.
    void SetUp() override
    {
        platform::IniFile ini(kIni);
        ini.writeString(QStringLiteral("DATABASES"), QStringLiteral("SALES"),
                        QStringLiteral("oracle|SALES|sales_dsn|scott|tiger|ORCL||||"));
        ini.writeString(QStringLiteral("DATABASES"), QStringLiteral("ARCHIVE"),
                        QStringLiteral("INFORMIX|ARCHIVE|arch|u1|p1||host1|ol_srv|/db/arch|extra|"));
        ini.writeString(QStringLiteral("DATABASES"), QStringLiteral("ODD"), QStringLiteral("MYSQL|ODD|odd_dsn|"));
    }

    // ShowAllParameters is set before show. The tests expect a height of 316 with the extra fields
    // hidden for false, and 481 with them shown for true.
    void open(bool all = false)
    {
        window = std::make_unique<TForm_Configure>();
        window->ShowAllParameters = all;
        window->show();
        QApplication::processEvents();
    }

    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the test
    // emits it to run the window's handler. The ASSERT returns only from this helper.
    void pickEntry(const QString& name)
    {
        QComboBox* select = u().MComboBox_Select;
        const int row = select->findText(name);
        ASSERT_GE(row, 0) << name.toStdString();
        select->setCurrentIndex(row);
        emit select->activated(row);
    }

    // A type that is not listed gives row -1, which clears the choice; SaveNamesWhatIsMissing uses
    // this for an empty type.
    void pickType(const QString& type)
    {
        QComboBox* combo = u().MComboBox_DBType;
        const int row = combo->findText(type);
        combo->setCurrentIndex(row);
        emit combo->activated(row);
    }

    // Nine values in entry's order; with no type chosen, the type is an empty string rather than
    // whatever the combo shows.
    QStringList shown() const
    {
        return {u().MComboBox_DBType->currentIndex() < 0 ? QString() : u().MComboBox_DBType->currentText(),
                u().MMaskEdit_DBDesc->text(),   u().MMaskEdit_DataSource->text(), u().MMaskEdit_UserName->text(),
                u().MMaskEdit_Password->text(), u().MMaskEdit_TNS->text(),        u().ComboBox_Server->currentText(),
                u().MMaskEdit_Informix->text(), u().MMaskEdit_DBPath->text()};
    }

    // Enabled states of TNS, server, Informix server, path and the browse button.
    std::vector<bool> enabled() const
    {
        return {u().MMaskEdit_TNS->isEnabled(), u().ComboBox_Server->isEnabled(), u().MMaskEdit_Informix->isEnabled(),
                u().MMaskEdit_DBPath->isEnabled(), u().SpeedButton_Browse->isEnabled()};
    }

    Ui::TForm_Configure& u() const { return *window->ui(); }

    testsupport::TempHome home;
    QStringList messages;
    // Every modal run is answered with mrOk. A save-message window is recorded by its text,
    // anything else as caption: text. Members are destroyed in reverse order, so window goes while
    // this responder still exists.
    platform::modal::ScopedResponder responder{[this](const Request& r) {
        if (auto* msg = qobject_cast<TForm_SaveMsg*>(r.window))
            messages << msg->RichEdit->toPlainText();
        else
            messages << r.caption + QStringLiteral(": ") + r.text;
        return Answer{mrOk};
    }};
    std::unique_ptr<TForm_Configure> window;
};

TEST_F(ConfigureWindow, ShowsTheEntriesAndLoadsOne)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Configure Database"));
    EXPECT_EQ(window->height(), 316);
    QStringList listed;
    for (int i = 0; i < u().MComboBox_Select->count(); ++i)
        listed << u().MComboBox_Select->itemText(i);
    // The entries were written as SALES, ARCHIVE, ODD but are listed in alphabetical order.
    EXPECT_EQ(listed, (QStringList{"ARCHIVE", "ODD", "SALES"}));
    EXPECT_EQ(u().MComboBox_Select->currentIndex(), -1);
    // QStringList(9) is nine empty strings: nothing is loaded until an entry is chosen.
    EXPECT_EQ(shown(), QStringList(9));
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true, false}));
    for (QWidget* w : std::initializer_list<QWidget*>{u().MMaskEdit_TNS, u().ComboBox_Server, u().MMaskEdit_DBPath,
                                                     u().SpeedButton_Browse, u().MMaskEdit_Informix})
        EXPECT_FALSE(w->isVisible());

    // Type matched ignoring case; the ninth piece is the path; the tenth is dropped.
    pickEntry(QStringLiteral("ARCHIVE"));
    // The tenth piece, extra, appears nowhere.
    EXPECT_EQ(shown(), (QStringList{"INFORMIX", "ARCHIVE", "arch", "u1", "p1", "", "host1", "ol_srv", "/db/arch"}));
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, true, true, false}));
    pickEntry(QStringLiteral("SALES"));
    // The lower-case oracle selects ORACLE.
    EXPECT_EQ(shown(), (QStringList{"ORACLE", "SALES", "sales_dsn", "scott", "tiger", "ORCL", "", "", ""}));
    u().MMaskEdit_UserName->setText(QStringLiteral("changed"));
    pickEntry(QStringLiteral("SALES"));  // chosen again: loaded afresh
    EXPECT_EQ(u().MMaskEdit_UserName->text(), QStringLiteral("scott"));
    EXPECT_EQ(u().MMaskEdit_Password->echoMode(), QLineEdit::Password);

    // An unknown type leaves no type chosen and every field open; Save then does nothing.
    pickEntry(QStringLiteral("ODD"));
    EXPECT_EQ(shown(), (QStringList{"", "ODD", "odd_dsn", "", "", "", "", "", ""}));
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true, false}));
    // The unknown type leaves Save with no type, and the file stays byte for byte the same.
    const QByteArray before = iniBytes();
    QTest::mouseClick(u().Button_Apply, Qt::LeftButton);
    EXPECT_EQ(iniBytes(), before);

    // Delete key on the list clears its selection, the fields stay.
    pickEntry(QStringLiteral("SALES"));
    QTest::keyClick(u().MComboBox_Select, Qt::Key_Delete);
    EXPECT_EQ(u().MComboBox_Select->currentIndex(), -1);
    EXPECT_EQ(shown().at(1), QStringLiteral("SALES"));
}

// Seeds two recent-server values under the SQL Server client key in the local-machine registry for
// the SQL SERVER type to offer.
TEST_F(ConfigureWindow, EachTypeOpensTheFieldsItUses)
{
    platform::Registry seeder;
    seeder.setRootKey(platform::RootKey::LocalMachine);
    const QString lastConnect = QStringLiteral("\\SOFTWARE\\Microsoft\\MSSQLServer\\Client\\SuperSocketNetLib\\LastConnect");
    seeder.writeString(lastConnect, QStringLiteral("SQLHOST1"), QStringLiteral("DBMSSOCN,SQLHOST1"));
    seeder.writeString(lastConnect, QStringLiteral("SQLHOST2"), QStringLiteral("DBMSSOCN,SQLHOST2"));

    open(true);
    EXPECT_EQ(window->height(), 481);
    EXPECT_TRUE(u().MMaskEdit_Informix->isVisible());
    EXPECT_TRUE(u().SpeedButton_Browse->isVisible());

    const struct {
        const char* type;
        std::vector<bool> enabled;  // TNS, server, Informix, path, browse
    } cases[] = {
        {"ACCESS", {false, false, false, true, true}},   {"DBASE", {false, false, false, true, true}},
        {"INFORMIX", {false, true, true, true, false}},  {"ORACLE", {true, false, false, false, false}},
        {"SQL SERVER", {false, true, false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Every case first fills TNS, Informix server, path and server with kept, so the checks
        // can see which fields the type change empties.
        for (QLineEdit* e : {static_cast<QLineEdit*>(u().MMaskEdit_TNS), static_cast<QLineEdit*>(u().MMaskEdit_Informix),
                             static_cast<QLineEdit*>(u().MMaskEdit_DBPath)})
            e->setText(QStringLiteral("kept"));
        u().ComboBox_Server->setCurrentText(QStringLiteral("kept"));
        pickType(QString::fromUtf8(c.type));
        EXPECT_EQ(enabled(), c.enabled);
        EXPECT_EQ(u().MLabel_TNS->isEnabled(), c.enabled[0]);
        EXPECT_EQ(u().MLabel_Server->isEnabled(), c.enabled[1]);
        EXPECT_EQ(u().MLabel_Informix->isEnabled(), c.enabled[2]);
        EXPECT_EQ(u().MLabel_DBPath->isEnabled(), c.enabled[3]);
        // Disabled fields are emptied; the server is emptied by every change.
        EXPECT_EQ(u().MMaskEdit_TNS->text().isEmpty(), !c.enabled[0]);
        EXPECT_TRUE(u().ComboBox_Server->currentText().isEmpty());
        EXPECT_EQ(u().MMaskEdit_Informix->text().isEmpty(), !c.enabled[2]);
        EXPECT_EQ(u().MMaskEdit_DBPath->text().isEmpty(), !c.enabled[3]);
    }
    // SQL SERVER offered the machine's recent servers.
    QStringList servers;
    for (int i = 0; i < u().ComboBox_Server->count(); ++i)
        servers << u().ComboBox_Server->itemText(i);
    // SQL SERVER was the last type chosen in the loop; its list keeps both seeded servers even
    // though the server text was emptied.
    EXPECT_EQ(servers, (QStringList{"SQLHOST1", "SQLHOST2"}));

    // Browse puts the chosen folder into the path.
    platform::modal::ScopedResponder chooser([](const Request& r) {
        EXPECT_EQ(r.kind, Kind::Directory);
        return Answer{1, QStringLiteral("/srv/data")};
    });
    // DBASE is chosen because, per the table above, it enables Browse.
    pickType(QStringLiteral("DBASE"));
    QTest::mouseClick(u().SpeedButton_Browse, Qt::LeftButton);
    EXPECT_EQ(u().MMaskEdit_DBPath->text(), QStringLiteral("/srv/data"));
}

TEST_F(ConfigureWindow, SaveDeleteAndClose)
{
    open();
    // A loaded entry, changed and saved, hidden fields included.
    pickEntry(QStringLiteral("ARCHIVE"));
    u().MMaskEdit_UserName->setText(QStringLiteral("u2"));
    QTest::mouseClick(u().Button_Apply, Qt::LeftButton);
    platform::IniFile ini(kIni);
    // The window shows no extra fields, yet the loaded TNS, server, Informix server and path are
    // written back. The tenth piece is not, and the value ends with its trailing bar.
    EXPECT_EQ(ini.readString("DATABASES", "ARCHIVE", ""), QStringLiteral("INFORMIX|ARCHIVE|arch|u2|p1||host1|ol_srv|/db/arch|"));

    // A new description adds an entry (typed in lower case, stored upper case); the old one stays.
    u().MMaskEdit_DBDesc->clear();
    // Choosing ACCESS after typing empties the server and the Informix server but keeps the path.
    // That gives ACCESS|ARCHIVE 2|arch|u2|p1||||/db/arch| under the upper-cased key.
    QTest::keyClicks(u().MMaskEdit_DBDesc, QStringLiteral("archive 2"));
    pickType(QStringLiteral("ACCESS"));
    QTest::mouseClick(u().Button_Apply, Qt::LeftButton);
    EXPECT_EQ(ini.readString("DATABASES", "ARCHIVE 2", ""), QStringLiteral("ACCESS|ARCHIVE 2|arch|u2|p1||||/db/arch|"));
    EXPECT_FALSE(ini.readString("DATABASES", "ARCHIVE", "").isEmpty());
    EXPECT_EQ(u().MComboBox_Select->findText(QStringLiteral("ARCHIVE 2")), -1) << "listed only when opened again";

    // A "|" or a line break is refused with the field named; nothing is written.
    QByteArray before = iniBytes();
    u().MMaskEdit_Password->setText(QStringLiteral("pa|ss"));
    QTest::mouseClick(u().Button_Apply, Qt::LeftButton);
    EXPECT_EQ(iniBytes(), before);
    ASSERT_EQ(messages.size(), 1);
    // The message names the field in double quotes.
    EXPECT_TRUE(messages[0].contains(QStringLiteral("\"Password\""))) << messages[0].toStdString();
    u().MMaskEdit_Password->setText(QStringLiteral("p1"));
    u().MMaskEdit_DBPath->setText(QStringLiteral("line\nbreak"));
    QTest::mouseClick(u().Button_Apply, Qt::LeftButton);
    EXPECT_EQ(iniBytes(), before);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].contains(QStringLiteral("\"Database Path\""))) << messages[1].toStdString();

    // Delete: the key goes, the row goes, the fields empty, the enabled states stay.
    pickEntry(QStringLiteral("SALES"));
    // Delete must leave these enabled states untouched.
    const auto states = enabled();
    QTest::mouseClick(u().Button_Delete, Qt::LeftButton);
    EXPECT_FALSE(ini.valueExists("DATABASES", "SALES"));
    EXPECT_EQ(u().MComboBox_Select->findText(QStringLiteral("SALES")), -1);
    EXPECT_EQ(shown(), QStringList(9));
    EXPECT_EQ(enabled(), states);
    // With nothing selected Delete does nothing.
    before = iniBytes();
    QTest::mouseClick(u().Button_Delete, Qt::LeftButton);
    EXPECT_EQ(iniBytes(), before);

    // Close only closes.
    QTest::mouseClick(u().Button_Cancel, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(iniBytes(), before);
}

// Save without a type, a description or a data source names what is missing, writes nothing, keeps
// everything typed and puts the focus on the first field to fill.
TEST_F(ConfigureWindow, SaveNamesWhatIsMissing)
{
    // The Case fields hold the type, the description, the source, the exact message and the
    // objectName that must have focus. The message lists missing fields in field order, with is
    // for one field and are for several.
    struct Case {
        const char *type, *desc, *source;
        QString message;
        const char* focus;
    } cases[] = {
        {"", "MY DB", "my_dsn", "The field \"Database Type\" is empty.\nFill it in and save again; nothing was saved.",
         "MComboBox_DBType"},
        {"ACCESS", "", "my_dsn", "The field \"Database Description\" is empty.\nFill it in and save again; nothing was saved.",
         "MMaskEdit_DBDesc"},
        {"ACCESS", "MY DB", "", "The field \"Data Source\" is empty.\nFill it in and save again; nothing was saved.",
         "MMaskEdit_DataSource"},
        {"", "MY DB", "", "The fields \"Database Type\" and \"Data Source\" are empty.\nFill them in and save again; "
                          "nothing was saved.",
         "MComboBox_DBType"},
        {"", "", "", "The fields \"Database Type\", \"Database Description\" and \"Data Source\" are empty.\nFill them "
                     "in and save again; nothing was saved.",
         "MComboBox_DBType"},
    };
    open();
    const QByteArray before = iniBytes();
    for (const Case& c : cases) {
        // An empty type is not listed, so no type is chosen.
        pickType(QString::fromLatin1(c.type));
        u().MMaskEdit_DBDesc->setText(QString::fromLatin1(c.desc));
        u().MMaskEdit_DataSource->setText(QString::fromLatin1(c.source));
        u().MMaskEdit_UserName->setText(QStringLiteral("typed user"));
        u().MMaskEdit_Password->setText(QStringLiteral("typed secret"));
        const QStringList typed = shown();
        messages.clear();
        // The window is activated before each Save because the focus check afterwards reads
        // focusWidget.
        window->activateWindow();
        QTest::mouseClick(u().Button_Apply, Qt::LeftButton);
        ASSERT_EQ(messages.size(), 1) << c.focus;
        EXPECT_EQ(messages[0].toStdString(), c.message.toStdString());
        // Everything typed, user and password included, survives the refusal.
        EXPECT_EQ(shown(), typed) << c.focus;
        EXPECT_EQ(iniBytes(), before) << c.focus;
        EXPECT_EQ(window->focusWidget()->objectName(), QString::fromLatin1(c.focus));
    }

    // Filled in, the same entry is saved.
    pickType(QStringLiteral("ACCESS"));
    u().MMaskEdit_DBDesc->setText(QStringLiteral("MY DB"));
    u().MMaskEdit_DataSource->setText(QStringLiteral("my_dsn"));
    messages.clear();
    QTest::mouseClick(u().Button_Apply, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // Once filled in, the entry is saved with the user and password typed during the refused
    // attempts.
    EXPECT_EQ(platform::IniFile(kIni).readString("DATABASES", "MY DB", ""),
              QStringLiteral("ACCESS|MY DB|my_dsn|typed user|typed secret|||||"));
}

// A new file, and an existing one that others could read, are private once they hold a password.
TEST(ConfigureFile, PasswordOnlyInThePrivateConfigurationFile)
{
    // Two runs: a file created by the save, and an existing file first made readable by all with
    // 0644.
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing 0644 file" : "new file");
        testsupport::TempHome home;
        const QString file = home.file(kIni);
        if (existing) {
            QFile seed(file);
            ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
            seed.write("[OPTIONS]\nTOOLBAR=1\n");
            seed.close();
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
        }
        // Answers every modal run with a default Answer, so no message stops the test.
        platform::modal::ScopedResponder quiet([](const Request&) { return Answer{}; });
        TForm_Configure window;
        window.show();
        window.ui()->MComboBox_DBType->setCurrentIndex(3);
        emit window.ui()->MComboBox_DBType->activated(3);
        window.ui()->MMaskEdit_DBDesc->setText(QStringLiteral("X"));
        window.ui()->MMaskEdit_DataSource->setText(QStringLiteral("x"));
        window.ui()->MMaskEdit_Password->setText(QStringLiteral("s3cret-Pw"));
        QTest::mouseClick(window.ui()->Button_Apply, Qt::LeftButton);

        EXPECT_TRUE(iniBytes().contains("s3cret-Pw"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        // Only the owner may read or write the file once a password is in it.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        QStringList holding;
        // Every file under the temporary home, hidden ones included and in subfolders, is
        // searched. Only the INI may hold the password, so no copy or temporary file may keep it.
        for (QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains("s3cret-Pw"))
                holding << QFileInfo(f).fileName();
        }
        EXPECT_EQ(holding, QStringList{"Quorvel.ini"});
    }
}

// The menu command: the Database menu and the current database come back from the file at once,
// and a placeholder current database keeps the login of the running connection.
TEST(ConfigureCommand, RebuildsTheDatabaseMenu)
{
    testsupport::TempHome home;
    platform::IniFile(kIni).writeString("DATABASES", "OLD", "ORACLE|OLD|old|u|p|||||");
    MainState state;
    state.CurrentDataSource = QStringLiteral("qv_sqlite");
    state.LoginUserName = QStringLiteral("someone");
    state.LoginPassword = QStringLiteral("pw");
    QMenu menu;
    DatabaseRegistry registry(state, menu, {});
    registry.LoadDatabases();
    // The description UNKNOWN : x names no entry in the file, which leads to the placeholder
    // checked below.
    registry.FindCurrentDatabase(QStringLiteral("UNKNOWN : x"));

    bool allShown = false;
    state.AlterRegInfo = true;
    // Drives the window while it runs modally: it adds NEW ONE, selects and deletes OLD, then
    // closes.
    platform::modal::ScopedResponder responder([&](const Request& r) {
        auto* window = qobject_cast<TForm_Configure*>(r.window);
        if (!window)
            return Answer{};
        allShown = window->ShowAllParameters;
        Ui::TForm_Configure& u = *window->ui();
        u.MComboBox_DBType->setCurrentIndex(0);
        emit u.MComboBox_DBType->activated(0);
        u.MMaskEdit_DBDesc->setText(QStringLiteral("NEW ONE"));
        u.MMaskEdit_DataSource->setText(QStringLiteral("new"));
        QTest::mouseClick(u.Button_Apply, Qt::LeftButton);
        u.MComboBox_Select->setCurrentIndex(u.MComboBox_Select->findText(QStringLiteral("OLD")));
        QTest::mouseClick(u.Button_Delete, Qt::LeftButton);
        QTest::mouseClick(u.Button_Cancel, Qt::LeftButton);
        return Answer{};
    });
    MenuItem_ConfigDBClick(state, registry, nullptr);

    // The menu command opens the window with every field shown.
    EXPECT_TRUE(allShown);
    QStringList items;
    for (QAction* a : menu.actions())
        items << DatabaseRegistry::ItemName(a);
    const QString placeholder = QStringLiteral("UNKNOWN  (QV_SQLITE)");
    // The rebuilt menu has the new entry, then the placeholder, built from the upper-cased data
    // source, last; OLD is gone.
    EXPECT_EQ(items, (QStringList{"NEW ONE", placeholder}));
    ASSERT_NE(state.CurrentDatabase, nullptr);
    EXPECT_EQ(state.CurrentDatabase->DBDesc, placeholder);
    EXPECT_TRUE(menu.actions().last()->isChecked());
    // The placeholder carries the login and data source of the running state, not of any saved
    // entry.
    EXPECT_EQ(state.CurrentDatabase->UserName, QStringLiteral("someone"));
    EXPECT_EQ(state.CurrentDatabase->Password, QStringLiteral("pw"));
    EXPECT_EQ(state.CurrentDatabase->DataSource, QStringLiteral("qv_sqlite"));
}

// An entry saved in the window supplies the login with which the start-up connects.
TEST(ConfigureCommand, SavedEntryConnectsAtStartUp)
{
    QV_REQUIRE_PG();
    testsupport::TempHome home;
    const auto& pg = testsupport::pg();
    {
        // The first part saves PG through the main form's menu command. The inner scope ends that
        // form and this responder before the start-up part runs.
        platform::modal::ScopedResponder responder([&](const Request& r) {
            if (auto* window = qobject_cast<TForm_Configure*>(r.window)) {
                Ui::TForm_Configure& u = *window->ui();
                const int sqlServer = u.MComboBox_DBType->findText(QStringLiteral("SQL SERVER"));
                u.MComboBox_DBType->setCurrentIndex(sqlServer);
                emit u.MComboBox_DBType->activated(sqlServer);
                u.MMaskEdit_DBDesc->setText(QStringLiteral("PG"));
                u.MMaskEdit_DataSource->setText(pg.dsn);
                u.MMaskEdit_UserName->setText(pg.user);
                u.MMaskEdit_Password->setText(pg.password);
                QTest::mouseClick(u.Button_Apply, Qt::LeftButton);
                QTest::mouseClick(u.Button_Cancel, Qt::LeftButton);
            }
            return Answer{};
        });
        TForm_Main form;
        form.MenuItem_ConfigDBClick(form.ui().MenuItem_ConfigDB);
        QStringList items;
        for (QAction* a : form.ui().MenuItem_Database->actions())
            items << DatabaseRegistry::ItemName(a);
        EXPECT_TRUE(items.contains(QStringLiteral("PG")));
    }

    app::ResetTerminate();
    bool loginAsked = false;
    QStringList messages;
    // If the data-source window appears, it picks the upper-cased DSN and presses OK; if the
    // window is still open afterwards, the login was asked and Button1 closes it. Save-message
    // texts are recorded.
    platform::modal::ScopedResponder responder([&](const Request& r) {
        const QString cls = r.window ? QString::fromLatin1(r.window->metaObject()->className()) : QString();
        if (cls == QLatin1String("TForm_DataSource")) {
            auto* list = r.window->findChild<QListWidget*>(QStringLiteral("ListBox_DataSource"));
            list->setCurrentItem(list->findItems(pg.dsn.toUpper(), Qt::MatchExactly).value(0));
            QTest::mouseClick(r.window->findChild<QPushButton*>(QStringLiteral("Button_OK")), Qt::LeftButton);
            if (r.window->isVisible()) {
                loginAsked = true;
                QTest::mouseClick(r.window->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
            }
        } else if (auto* msg = qobject_cast<TForm_SaveMsg*>(r.window)) {
            messages << msg->RichEdit->toPlainText();
            return Answer{mrOk};
        }
        return Answer{};
    });
    TForm_Main form;
    form.FormShow();
    EXPECT_FALSE(loginAsked);
    EXPECT_EQ(messages, QStringList());
    EXPECT_TRUE(form.Database.connected());
    // The connection's parameters are exactly the user name and password saved in the entry.
    EXPECT_EQ(form.Database.params(), (QStringList{"user name=" + pg.user, "password=" + pg.password}));
    app::ResetTerminate();
}

} // namespace
