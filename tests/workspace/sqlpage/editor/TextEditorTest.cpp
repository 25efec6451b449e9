/*
 * Exercises the SQL page's text editing through the editor fixture: turning source-code SQL back
 * into plain SQL, setting and storing box fonts, the shared popup menu acting on whichever box
 * opened it, opening and saving files with LastSqlFile, saves that fail midway, the File menu's
 * Save, the start-up login fill-in, the SQL viewer and printing. Every modal dialog is answered by
 * a ScopedResponder callback, so tests choose the answer and check what each dialog was asked.
 * FileAnswers records file-dialog requests for later checks. The fixture's ui, env, state and
 * query are shared by the helpers under test, and each test gets its own temporary home.
 */
#include "Fixture.h"

#include "app/DatabaseRegistry.h"
#include "app/Options.h"
#include "app/StartUp.h"
#include "components/SaveMsgDlg.h"
#include "platform/ini/IniFile.h"
#include "platform/modal/Modal.h"
#include "platform/registry/Registry.h"
#include "tests/support/FileLimits.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPrinter>

using platform::modal::Answer;
using platform::modal::Kind;
using platform::modal::Request;
using platform::modal::ScopedResponder;

namespace {

// Gives "<missing>" when the file cannot be opened, so a missing file never compares equal to an
// expected empty file.
QByteArray fileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The ASSERT_TRUE here returns from this helper only, not from the calling test.
void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Answers file dialogs with a path and records what each asked.
struct FileAnswers {
    QString path;
    std::vector<Request> asked;
    // An empty path answers with result 0, a cancel; any other path answers 1 with the path as
    // text. Every request is recorded, file dialog or not.
    Answer operator()(const Request& r)
    {
        asked.push_back(r);
        Answer a;
        a.result = path.isEmpty() ? 0 : 1;
        a.text = path;
        return a;
    }
};

} // namespace

// The temporary home gives each test fresh paths for the ini file and saved files, so files start
// absent.
class TextEditor : public EditorFixture {
protected:
    testsupport::TempHome home;
};

// For example, "  Sql.Add('select a,' +" loses its wrapper, quotes and trailing plus, becomes
// upper case and has its space runs collapsed, giving "SELECT A, ". Doubled quotes around x are
// dropped, and an empty line stays empty.
TEST_F(TextEditor, FormatTurnsSourceLinesBackIntoSql)
{
    struct Case {
        QStringList in, out;
    } cases[] = {
        {{"SQL.ADD('SELECT * ');", "SQL.ADD('FROM T');"}, {"SELECT * ", "FROM T"}},
        {{"  Sql.Add('select a,' +", "   sql.add('  b   from t');  "}, {"SELECT A, ", " B FROM T"}},
        {{"SQL.ADD('WHERE NAME = ''x''');"}, {"WHERE NAME = X"}},
        {{"plain   text"}, {"PLAIN TEXT"}},
        {{""}, {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSqlSource(c.in), c.out) << c.in.join('|').toStdString();

    // The format button rewrites Memo_SQL in place and then hides itself.
    ui.Memo_SQL->setPlainText(QStringLiteral("SQL.ADD('SELECT * ');\nSQL.ADD('FROM T');"));
    BitBtn_CodeFormatClick(env);
    EXPECT_EQ(ui.Memo_SQL->toPlainText(), QStringLiteral("SELECT * \nFROM T"));
    EXPECT_TRUE(ui.BitBtn_CodeFormat->isHidden());
}

TEST_F(TextEditor, SetFontWritesOnlyTheOwnerBoxSectionAndReadsBack)
{
    QFont chosen(QStringLiteral("DejaVu Sans Mono"));
    chosen.setPointSize(13);
    chosen.setBold(true);
    chosen.setUnderline(true);
    // The text colour is set before the font is chosen so that it is stored with it: 0x12, 0x34,
    // 0x56 is written as 0x563412, red in the lowest byte.
    QPalette palette = ui.Memo_Results->palette();
    palette.setColor(QPalette::Text, QColor(0x12, 0x34, 0x56));
    ui.Memo_Results->setPalette(palette);

    // Opening the popup on Memo_Results makes it the box that the popup items act on.
    openPopupOn(ui.Memo_Results);
    {
        // Cancelled: nothing written, the font unchanged.
        ScopedResponder r([](const Request& req) { EXPECT_EQ(req.kind, Kind::Font); return Answer{}; });
        MenuItem_SetFontClick(env, ui.MenuItem_SetFont);
    }
    // A cancelled font dialog must not create the ini file in the temporary home.
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Quorvel.ini"))));
    {
        ScopedResponder r([&](const Request& req) {
            EXPECT_EQ(req.font, ui.Memo_Results->font()) << "starts with the box's font";
            Answer a;
            a.result = 1;
            a.font = chosen;
            return a;
        });
        MenuItem_SetFontClick(env, ui.MenuItem_SetFont);
    }
    EXPECT_EQ(ui.Memo_Results->font().family(), chosen.family());

    // Only the owner box's section is written; Memo_SQL gets no section from the popup.
    const platform::IniFile ini(kQuorvelIni);
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("Memo_SQL")));
    EXPECT_EQ(ini.readSectionValues(QStringLiteral("Memo_Results")),
              QStringList({"FONTNAME=DejaVu Sans Mono", "FONTSTYLE=10", "FONTSIZE=13",
                           QStringLiteral("FONTCOLOR=%1").arg(0x563412)}));

    // A font sized in pixels comes back at the same size.
    QFont pixels(QStringLiteral("DejaVu Serif"));
    pixels.setPixelSize(17);
    // Writes a pixel-sized font directly, to check that LoadOptions keeps pixel sizes rather than
    // turning them into points.
    WriteFontSection(QStringLiteral("Memo_SQL"), pixels, Qt::black);

    QPlainTextEdit sqlBox, resultsBox;
    OptionControls controls;
    controls.Memo_SQL = &sqlBox;
    controls.Memo_Results = &resultsBox;
    // Fresh boxes show that fonts, styles and colour come from the ini file alone, not from the
    // widgets set above.
    LoadOptions(state, controls);
    EXPECT_EQ(resultsBox.font().family(), chosen.family());
    EXPECT_EQ(resultsBox.font().pointSize(), 13);
    EXPECT_TRUE(resultsBox.font().bold());
    EXPECT_TRUE(resultsBox.font().underline());
    EXPECT_FALSE(resultsBox.font().italic());
    EXPECT_EQ(resultsBox.palette().color(QPalette::Text), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(sqlBox.font().pixelSize(), 17);
}

TEST_F(TextEditor, PopupItemsWorkOnTheOwnerBoxOnly)
{
    ui.Memo_SQL->setPlainText(QStringLiteral("sql text"));
    ui.Memo_Results->setPlainText(QStringLiteral("results"));

    // No owner yet, or a sender that is not an item of the popup: nothing happens.
    MenuItem_ClearClick(env, ui.MenuItem_Clear);
    openPopupOn(ui.Memo_Results);
    MenuItem_ClearClick(env, ui.MenuItem_Open);
    MenuItem_ClearClick(env, nullptr);
    EXPECT_EQ(ui.Memo_Results->toPlainText(), QStringLiteral("results"));

    // Select All marks text only in the owner box; Memo_SQL keeps no selection.
    MenuItem_SelectAllClick(env, ui.MenuItem_SelectAll);
    EXPECT_EQ(ui.Memo_Results->textCursor().selectedText(), QStringLiteral("results"));
    EXPECT_FALSE(ui.Memo_SQL->textCursor().hasSelection());
    // Copy from the results box and a paste over a full selection in Memo_SQL replace its text
    // through the clipboard.
    MenuItem_CopyClick(env, ui.MenuItem_Copy);
    openPopupOn(ui.Memo_SQL);
    MenuItem_SelectAllClick(env, ui.MenuItem_SelectAll);
    MenuItem_PasteClick(env, ui.MenuItem_Paste);
    EXPECT_EQ(ui.Memo_SQL->toPlainText(), QStringLiteral("results"));
    openPopupOn(ui.Memo_Results);
    // Clear empties only the owner box, leaving the text pasted into Memo_SQL.
    MenuItem_ClearClick(env, ui.MenuItem_Clear);
    EXPECT_TRUE(ui.Memo_Results->toPlainText().isEmpty());
    EXPECT_EQ(ui.Memo_SQL->toPlainText(), QStringLiteral("results"));

    const QStringList expected = {"Open", "Save", "", "Clear", "Select All", "", "Copy", "Cut", "Paste", "",
                                  "Find", "Replace", "", "Set Font...", "", "Print..."};
    QStringList items;
    for (QAction* a : ui.PopupMenu_RE->actions())
        items << (a->isSeparator() ? QString() : a->text().remove(QLatin1Char('&')));
    EXPECT_EQ(items, expected);
}

TEST_F(TextEditor, PopupOpenAndSaveKeepLastSqlFile)
{
    const QString saved = home.file(QStringLiteral("out.sql"));
    ui.Memo_Results->setPlainText(QStringLiteral("SELECT 1\n\nFROM t"));
    openPopupOn(ui.Memo_Results);
    // Brace initialisation sets path, so the save dialog answers with this file.
    FileAnswers answers{saved};
    {
        // std::ref makes the responder call this very object, so its recorded requests can be read
        // after the scope ends.
        ScopedResponder r(std::ref(answers));
        SubMenuItem_SaveClick(env, ui.SubMenuItem_Save);
    }
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].kind, Kind::SaveFile);
    EXPECT_EQ(answers.asked[0].defaultSuffix, QStringLiteral("txt"));
    EXPECT_EQ(answers.asked[0].filter, kSaveFilter);
    // Saving adds a final newline, so three lines "SELECT 1", "", "FROM t" become 17 bytes ending
    // in "\n".
    EXPECT_EQ(fileBytes(saved), QByteArray("SELECT 1\n\nFROM t\n"));
    EXPECT_EQ(state.LastSqlFile, saved);

    // A file written elsewhere, with CR LF line ends.
    const QString other = home.file(QStringLiteral("in.txt"));
    // The CR LF line ends must be loaded as plain line breaks, with no empty line after the final
    // CR LF.
    writeFile(other, "SELECT a\r\nFROM b\r\n");
    openPopupOn(ui.Memo_SQL);
    FileAnswers open{other};
    {
        ScopedResponder r(std::ref(open));
        SubMenuItem_OpenClick(env, ui.SubMenuItem_Open);
    }
    ASSERT_EQ(open.asked.size(), 1u);
    EXPECT_EQ(open.asked[0].kind, Kind::OpenFile);
    // The open dialog is started on the file last saved from the popup.
    EXPECT_EQ(open.asked[0].value, saved) << "starts on the last file";
    EXPECT_EQ(ui.Memo_SQL->toPlainText(), QStringLiteral("SELECT a\nFROM b"));
    EXPECT_EQ(state.LastSqlFile, other);

    // File menu Open loads Memo_SQL and leaves LastSqlFile alone.
    FileAnswers menuOpen{saved};
    {
        ScopedResponder r(std::ref(menuOpen));
        // The File menu Open loads Memo_SQL even though the popup's owner box is unchanged, and it
        // does not update LastSqlFile.
        MenuItem_OpenClick(env);
    }
    EXPECT_EQ(ui.Memo_SQL->toPlainText(), QStringLiteral("SELECT 1\n\nFROM t"));
    EXPECT_EQ(state.LastSqlFile, other);

    // A file that cannot be read is reported and the box keeps its text.
    std::vector<Request> seen;
    {
        ScopedResponder r([&](const Request& req) {
            seen.push_back(req);
            Answer a;
            a.result = 1;
            a.text = home.file(QStringLiteral("missing.txt"));
            return a;
        });
        MenuItem_OpenClick(env);
    }
    // Two requests are expected: the open dialog, answered with a path that does not exist, then
    // the message box naming it.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].kind, Kind::MessageBox);
    EXPECT_TRUE(seen[1].text.contains(QStringLiteral("missing.txt"))) << seen[1].text.toStdString();
    EXPECT_EQ(ui.Memo_SQL->toPlainText(), QStringLiteral("SELECT 1\n\nFROM t"));
}

// A save that fails midway, on a full disk or past the file-size limit, keeps the file it would
// have replaced byte for byte, leaves no new file behind, and says why.
class FailedSave : public TextEditor {
protected:
    // Saves the results box to target through the popup; gives the message shown, if any.
    QString saveResultsTo(const QString& target, const QString& text)
    {
        ui.Memo_Results->setPlainText(text);
        openPopupOn(ui.Memo_Results);
        QString message;
        // Answers every dialog with OK and gives target to the save dialog; the text of any other
        // request is taken as the message shown.
        ScopedResponder r([&](const Request& req) {
            Answer a;
            a.result = 1;
            if (req.kind == Kind::SaveFile)
                a.text = target;
            else
                message = req.text;
            return a;
        });
        SubMenuItem_SaveClick(env, ui.SubMenuItem_Save);
        return message;
    }

    // Each text saved over folder's old.sql and as a new file fails with reason and harms nothing.
    void expectFailedSavesHarmless(const QString& folder, const QStringList& texts, const QString& reason)
    {
        // Records the old file's bytes and the folder listing, hidden files included, so that a
        // leftover temporary file would be caught.
        const QString old = folder + QStringLiteral("/old.sql");
        const QByteArray oldBytes = fileBytes(old);
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        for (const QString& text : texts) {
            // Each text is tried both over the existing old.sql and as a new file, and after each
            // try both the old bytes and the listing must be unchanged.
            for (const QString& target : {old, folder + QStringLiteral("/new.sql")}) {
                EXPECT_EQ(saveResultsTo(target, text).toStdString(),
                          QStringLiteral("Cannot create file \"%1\". %2").arg(target, reason).toStdString())
                    << text.size() << " characters";
                EXPECT_EQ(fileBytes(old), oldBytes) << text.size() << " characters";
                EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before) << text.size() << " characters";
            }
        }
    }

    // 3000 copies of a 45-character line make 135000 characters, well past both the 64k file
    // system and the 4096-byte limit.
    const QString longText = QStringLiteral("SELECT 'a long line of the results box' AS v\n").repeated(3000);
};

TEST_F(FailedSave, OnAFullDiskKeepsTheOldFile)
{
    const QString folder = testsupport::runFolder() + QStringLiteral("/editor-full-disk");
    // Needs a small file system mounted at folder; where none can be made, the test is skipped
    // rather than failed.
    const testsupport::SmallFileSystem disk(folder, "size=64k");
    if (!disk.error.isEmpty())
        GTEST_SKIP() << "no small file system to fill: " << disk.error.toStdString();
    // CR LF ends and a two-byte non-ASCII sequence make the byte-for-byte check notice any
    // rewriting of the old file.
    writeFile(folder + QStringLiteral("/old.sql"), QByteArray("SELECT kept\r\nFROM old -- \xC3\xA9\n").repeated(200));
    ASSERT_TRUE(disk.fill(folder + QStringLiteral("/filler")));
    // A short text stays within the write buffer, where a failure shows only when it is flushed.
    expectFailedSavesHarmless(folder, {QStringLiteral("SELECT 1"), longText}, QStringLiteral("No space left on device"));

    // With room again the save goes through.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/filler")));
    // After the filler is removed, the save succeeds with no message and the old contents are
    // fully replaced.
    EXPECT_TRUE(saveResultsTo(folder + QStringLiteral("/old.sql"), QStringLiteral("SELECT 2")).isEmpty());
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/old.sql")), QByteArray("SELECT 2\n"));
}

TEST_F(FailedSave, PastTheFileSizeLimitKeepsTheOldFile)
{
    const QString folder = home.file(QStringLiteral("limited"));
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/old.sql"), QByteArray("SELECT kept FROM old\n").repeated(100));
    // The old file, 100 lines of 21 bytes or 2100 bytes, is written before the limit is set; the
    // limit then lasts for the rest of the test.
    const testsupport::ScopedFileSizeLimit limit(4096);
    ASSERT_TRUE(limit.ok());
    expectFailedSavesHarmless(folder, {longText}, QStringLiteral("File too large"));
}

TEST_F(TextEditor, FileSaveActsOnTheSqlPageOnlyAndCancelEmptiesLastSqlFile)
{
    const QString target = home.file(QStringLiteral("q.txt"));
    ui.Memo_SQL->setPlainText(QStringLiteral("DELETE FROM t"));
    state.LastSqlFile = QStringLiteral("/somewhere/last.txt");

    // On the Table page, Save must do nothing: any dialog fails the test and LastSqlFile keeps its
    // value.
    showTablePage();
    {
        ScopedResponder r([](const Request&) {
            ADD_FAILURE() << "no dialog on the Table page";
            return Answer{};
        });
        MenuItem_SaveClick(env);
    }
    EXPECT_EQ(state.LastSqlFile, QStringLiteral("/somewhere/last.txt"));

    showSqlPage();
    // An empty path cancels the dialog, and the cancel clears LastSqlFile.
    FileAnswers cancel{QString()};
    {
        ScopedResponder r(std::ref(cancel));
        MenuItem_SaveClick(env);
    }
    ASSERT_EQ(cancel.asked.size(), 1u);
    // The save dialog starts on LastSqlFile even when that folder does not exist.
    EXPECT_EQ(cancel.asked[0].value, QStringLiteral("/somewhere/last.txt"));
    EXPECT_TRUE(state.LastSqlFile.isEmpty());

    FileAnswers ok{target};
    {
        ScopedResponder r(std::ref(ok));
        MenuItem_SaveClick(env);
    }
    EXPECT_EQ(state.LastSqlFile, target);
    EXPECT_EQ(fileBytes(target), QByteArray("DELETE FROM t\n"));
}

TEST_F(TextEditor, FileSaveKeepsTheStartUpLoginInTheCurrentDatabase)
{
    // Registers one database entry in the ini file before LoadDatabases reads it.
    platform::IniFile(kQuorvelIni)
        .writeString(QStringLiteral("DATABASES"), QStringLiteral("Blank"), QStringLiteral("SQLITE|Blank||||||||"));
    DatabaseRegistry registry(state, *ui.MenuItem_Database, [](QAction*) {});
    // A registry rooted at a backslash is given to state so the registry code has one to use
    // during the test.
    state.RegistryIni = std::make_unique<platform::Registry>(QStringLiteral("\\"));
    env.registry = &registry;
    state.CurrentDataSource = testsupport::sqliteDsn();
    state.LoginUserName = QStringLiteral("scott");
    state.LoginPassword = QStringLiteral("tiger");

    // As start-up leaves it: the placeholder of the data source, filled in.
    registry.LoadDatabases();
    // Looking up a type that matches no entry leaves a placeholder for the current data source as
    // the current database, which FillInStartUpLogin then completes.
    registry.FindCurrentDatabase(QStringLiteral("no such type"));
    FillInStartUpLogin(state);
    ASSERT_NE(state.CurrentDatabase, nullptr);
    ASSERT_EQ(state.CurrentDatabase->DataSource, state.CurrentDataSource);

    showSqlPage();
    FileAnswers ok{home.file(QStringLiteral("s.txt"))};
    {
        ScopedResponder r(std::ref(ok));
        MenuItem_SaveClick(env);
    }
    // After the save, the current database is still the same registered object, found again by its
    // description, with the start-up login kept.
    ASSERT_NE(state.CurrentDatabase, nullptr);
    EXPECT_EQ(state.CurrentDatabase->DataSource, state.CurrentDataSource);
    EXPECT_EQ(state.CurrentDatabase->UserName, QStringLiteral("scott"));
    EXPECT_EQ(state.CurrentDatabase->Password, QStringLiteral("tiger"));
    EXPECT_EQ(registry.FindDatabaseObj(state.CurrentDatabase->DBDesc), state.CurrentDatabase);
}

TEST_F(TextEditor, FillInTakesOnlyEmptyFields)
{
    TDataBaseObj configured;
    configured.DataSource = QStringLiteral("stored_dsn");
    configured.UserName = QStringLiteral("stored_user");
    state.CurrentDatabase = &configured;
    state.CurrentDataSource = QStringLiteral("chosen");
    state.LoginUserName = QStringLiteral("typed");
    state.LoginPassword = QStringLiteral("pw");
    // Only the empty password is taken from the login; the stored data source and user name stay.
    FillInStartUpLogin(state);
    EXPECT_EQ(configured.DataSource, QStringLiteral("stored_dsn"));
    EXPECT_EQ(configured.UserName, QStringLiteral("stored_user"));
    EXPECT_EQ(configured.Password, QStringLiteral("pw"));
    state.CurrentDatabase = nullptr;
    // With no current database the call must simply return.
    FillInStartUpLogin(state);  // no current database: nothing to do
}

TEST_F(TextEditor, SqlViewerShowsTheQueryText)
{
    query.sql() << QStringLiteral("SELECT Count(*) FROM t") << QStringLiteral("WHERE a = 'x'");
    QString shown;
    {
        ScopedResponder r([&](const Request& req) {
            // The viewer form is read while it is shown modally, before the answer closes it.
            if (auto* form = qobject_cast<TForm_SaveMsg*>(req.window))
                shown = form->RichEdit->toPlainText();
            Answer a;
            a.result = 1;
            return a;
        });
        MenuItem_SQLViewerClick(env);
    }
    // The query's SQL lines appear joined by line breaks.
    EXPECT_EQ(shown, QStringLiteral("SELECT Count(*) FROM t\nWHERE a = 'x'"));
}

TEST_F(TextEditor, PrintGoesToTheChosenPrinterOnlyOnOk)
{
    ui.Memo_Results->setPlainText(QStringLiteral("1|alpha|\n2|beta|"));
    openPopupOn(ui.Memo_Results);
    const QString pdf = home.file(QStringLiteral("box.pdf"));
    // A cancelled dialog must write no PDF; only the accepted one prints.
    for (bool ok : {false, true}) {
        ScopedResponder r([&](const Request& req) {
            EXPECT_EQ(req.kind, Kind::Print);
            // The printer is sent to a PDF file in the temporary home so the output can be checked
            // without a real printer.
            if (req.printer) {
                req.printer->setOutputFormat(QPrinter::PdfFormat);
                req.printer->setOutputFileName(pdf);
            }
            Answer a;
            a.result = ok ? 1 : 0;
            return a;
        });
        SubMenuItem_PrintClick(env, ui.SubMenuItem_Print);
        EXPECT_EQ(QFile::exists(pdf), ok);
    }
    // The file left by the accepted print starts with the PDF header.
    EXPECT_TRUE(fileBytes(pdf).startsWith("%PDF"));
}
