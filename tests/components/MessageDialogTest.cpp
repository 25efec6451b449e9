/*
 * Drives the message dialog behind AppMessageDlg through the modal seam and checks what it shows
 * and returns. runDialog installs a ScopedResponder for one call. When the dialog window is run,
 * the responder passes it to a test callback, which can read or work the window, and the
 * callback's int becomes the answer for that run. Dialogs the window opens itself, such as the
 * save, print and error boxes, go to a second callback. Calls with no matching callback fail the
 * test. The tests cover line splitting, sizing and layout, buttons and keys, focus, the command
 * menu, and copy, save and print.
 */
#include "components/SaveMsgDlg.h"
#include "components/Utils.h"
#include "platform/modal/Modal.h"
#include "tests/support/FileLimits.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using platform::modal::Answer;
using platform::modal::Kind;
using platform::modal::Request;
using platform::modal::ScopedResponder;

namespace {

// Builds the answer a responder gives for one modal run: result is the outcome code and text
// carries a value such as a chosen file path.
Answer reply(int result, const QString& text = {})
{
    Answer a;
    a.result = result;
    a.text = text;
    return a;
}

// All eight button bits together; the layout tests expect this to produce the widest button row.
constexpr quint16 allButtons = mbOK | mbYes | mbNo | mbCancel | mbAbort | mbRetry | mbIgnore | mbAll;

using Work = std::function<int(TForm_SaveMsg&)>;
using Other = std::function<Answer(const Request&)>;

// Runs the message dialog; `work` sees the shown window and may work it, its return value is the
// seam's answer. `other` answers the dialogs that the window itself runs.
quint16 runDialog(const QString& msg, quint8 kind, quint16 buttons, const Work& work, const Other& other = {})
{
    // Set only when the responder met the message window itself, so a dialog that never opened its
    // window fails the EXPECT below.
    bool sawWindow = false;
    // The responder is in force only while this object lives, so it covers exactly the one
    // AppMessageDlg call below.
    ScopedResponder responder([&](const Request& req) -> Answer {
        if (req.kind == Kind::Window) {
            if (auto* form = qobject_cast<TForm_SaveMsg*>(req.window)) {
                sawWindow = true;
                // The callback works the window while it is up; its return value becomes the
                // seam's result for the window. ClosingOtherwiseGivesCancel expects zero or an
                // out-of-range value to come back as mrCancel.
                return reply(work(*form));
            }
        }
        // Any other modal request goes to the second callback when one is given.
        if (other)
            return other(req);
        // Without one, any other modal run is unexpected, and the empty answer lets the call go on
        // without hanging.
        ADD_FAILURE() << "unexpected modal run: " << req.caption.toStdString();
        return {};
    });
    // The result is the button code the dialog returned, mapped from the window's outcome.
    const quint16 result = AppMessageDlg(msg, kind, buttons, 0);
    EXPECT_TRUE(sawWindow);
    return result;
}

QList<TBitBtn*> rowButtons(TForm_SaveMsg& form)
{
    // Only direct children of the button panel are taken, in the order the panel holds them; the
    // order tests rely on this.
    return form.Panel_Buttons->findChildren<TBitBtn*>(QString(), Qt::FindDirectChildrenOnly);
}

// Joins n one-character lines with CRLF and adds no trailing break, so n gives exactly n lines,
// and 0 gives an empty string.
QString repeatLines(int n)
{
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << QStringLiteral("x");
    return lines.join(QStringLiteral("\r\n"));
}

// CR, LF and CRLF each end a line, but LF followed by CR counts as two breaks with an empty line
// between them. A single trailing break adds no empty line, while a second one does, as in "a\n\n"
// giving "a" and "".
TEST(SaveMsgLines, SplitAtEveryKindOfLineBreak)
{
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("one"), {QStringLiteral("one")}},
        {QStringLiteral("a\r\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a\nb\rc"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {QStringLiteral("a\n\rb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("a\r\n"), {QStringLiteral("a")}},
        {QStringLiteral("\r\n"), {QString()}},
        {QStringLiteral("a\n\n"), {QStringLiteral("a"), QString()}},
    };
    // The streamed text names the failing case in the output.
    for (const auto& c : cases)
        EXPECT_EQ(TForm_SaveMsg::SplitLines(c.text), c.lines) << c.text.toStdString();
}

// Heights follow 13 pixels per line plus 66, up to 29 lines: 29 lines give 29*13+66 = 443. From 30
// lines the height stops at 206 and a scroll bar appears. Widths grow by 77 per extra button: six
// buttons give 75+2+5*77+4+20 = 486. With no buttons the width is 241+4+20 = 265.
TEST(MessageDialog, SizesItselfToTheText)
{
    const struct {
        const char* name;
        QString msg;
        quint16 buttons;
        QSize client;
        bool scrolls;
    } cases[] = {
        {"empty message, all buttons", QString(), allButtons, {220, 100}, false},
        {"29 lines", repeatLines(29), mbOK, {220, 29 * 13 + 66}, false},
        {"30 lines scroll", repeatLines(30), mbOK, {220, 206}, true},
        {"200 lines scroll", repeatLines(200), mbOK, {220, 206}, true},
        {"six buttons widen the window", QStringLiteral("Short"),
         mbOK | mbYes | mbNo | mbCancel | mbAbort | mbRetry, {75 + 2 + 5 * 77 + 4 + 20, 93}, false},
        {"eight buttons reach the limit", QStringLiteral("Short"), allButtons, {632, 93}, false},
        {"no button: the design row", QStringLiteral("Short"), 0, {241 + 4 + 20, 93}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSize seen;
        bool scrolls = false;
        int scrolledTo = -1;
        // Reads the size and scroll state while the window is shown, then returns 0 to let the run
        // end.
        runDialog(c.msg, mtError, c.buttons, [&](TForm_SaveMsg& form) {
            seen = form.size();
            scrolls = form.RichEdit->verticalScrollBar()->isVisible() || form.RichEdit->horizontalScrollBar()->isVisible();
            scrolledTo = form.RichEdit->verticalScrollBar()->value();
            return 0;
        });
        EXPECT_EQ(seen, c.client);
        EXPECT_EQ(scrolls, c.scrolls);
        // Even a 200-line message must open scrolled to its top.
        EXPECT_EQ(scrolledTo, 0);
    }
}

// Checked with and without a picture, because the left panel beside the text is 47 wide with a
// picture and 20 without.
TEST(MessageDialog, WidthFollowsTheWidestLine)
{
    const QString narrow = QStringLiteral("A first line");
    const QString wide = QStringLiteral("The second line is the widest line of this message");
    for (quint8 kind : {mtWarning, mtCustom}) {
        SCOPED_TRACE(int(kind));
        int width = 0, expected = 0, left = 0;
        bool scrolls = true;
        runDialog(narrow + QStringLiteral("\r\n") + wide + QStringLiteral("\r\nend"), kind, mbOK,
                  [&](TForm_SaveMsg& form) {
                      width = form.width();
                      left = form.Panel_Left->width();
                      // Expected width is the widest line's pixel advance in the text box font,
                      // plus the left panel and 20 more. The ASSERTs below keep this inside the
                      // range 200 to 632, where the formula applies.
                      expected = QFontMetrics(form.RichEdit->font()).horizontalAdvance(wide) + left + 20;
                      scrolls = form.RichEdit->verticalScrollBar()->isVisible() ||
                                form.RichEdit->horizontalScrollBar()->isVisible();
                      return 0;
                  });
        // Left panel width shows whether the picture column is present for this kind.
        EXPECT_EQ(left, kind == mtCustom ? 20 : 47);
        ASSERT_GE(expected, 200);
        ASSERT_LE(expected, 632);
        EXPECT_EQ(width, expected);
        EXPECT_FALSE(scrolls);  // a text that fits shows no scroll bar
    }
}

// A line wider than the window wraps inside it: a short message is read whole, without scrolling.
TEST(MessageDialog, LongLinesWrapInsteadOfScrolling)
{
    // Each paragraph is wider than the widest window, so the window grows to its 632 limit and the
    // text has to wrap.
    const QString msg = QStringLiteral("The \"UNKNOWN  (QUORVEL_DEMO)\" database cannot be selected because it has not "
                                       "yet been configured as an active database for this application.\r\n\r\n"
                                       "Use the \"Options\\Configure Databases\" menu to save an application "
                                       "configuration for this database.");
    QSize seen;
    bool scrolls = true;
    int lastBottom = 0, viewHeight = 0, lastRight = 0, viewWidth = 0;
    runDialog(msg, mtInformation, mbOK, [&](TForm_SaveMsg& form) {
        seen = form.size();
        QPlainTextEdit* box = form.RichEdit;
        scrolls = box->verticalScrollBar()->isVisible() || box->horizontalScrollBar()->isVisible();
        // The cursor rectangle at the end of the document shows where the last wrapped line ends
        // up. The EXPECTs check that it falls inside the viewport.
        QTextCursor end(box->document());
        end.movePosition(QTextCursor::End);
        const QRect where = box->cursorRect(end);
        lastBottom = where.bottom();
        lastRight = where.right();
        viewHeight = box->viewport()->height();
        viewWidth = box->viewport()->width();
        return 0;
    });
    // Three source lines, counting the empty one, are sized by the usual rule: 3*13+66 = 105.
    // Wrapping is expected to leave that height unchanged.
    EXPECT_EQ(seen, QSize(632, 3 * 13 + 66));
    EXPECT_FALSE(scrolls);
    EXPECT_LE(lastBottom, viewHeight);
    EXPECT_LE(lastRight, viewWidth);
}

// A line wider than the window brings the horizontal scroll bar; it must not cover the last line
// of a short message (a refused statement's last line, or the line an import skipped).
TEST(MessageDialog, WideLinesLeaveEveryLineInView)
{
    // Covers both a two-line and a seven-line message.
    for (int n : {2, 7}) {
        SCOPED_TRACE(n);
        int room = 0, needed = 0, width = 0;
        bool vertical = true;
        // Before the final line of 400 W characters come n-1 short lines, which makes the window
        // reach its 632 width limit.
        runDialog(repeatLines(n - 1) + QStringLiteral("\r\n") + QString(400, u'W'), mtError, mbOK,
                  [&](TForm_SaveMsg& form) {
                      width = form.width();
                      room = form.RichEdit->viewport()->height();
                      // Room for n lines is n times the font's line spacing plus the document
                      // margin at the top and bottom. The viewport must be at least that tall even
                      // with the horizontal bar shown.
                      needed = n * QFontMetrics(form.RichEdit->font()).lineSpacing()
                               + 2 * int(form.RichEdit->document()->documentMargin());
                      vertical = form.RichEdit->verticalScrollBar()->isVisible();
                      return 0;
                  });
        EXPECT_EQ(width, 632);
        EXPECT_GE(room, needed);
        EXPECT_FALSE(vertical);
    }
}

// Passing 0xFFFF sets every bit, but only the eight known buttons appear, in table order.
TEST(MessageDialog, ButtonRowInTableOrderCentred)
{
    QStringList captions;
    QList<int> lefts, tops;
    int panelWidth = 0, panelLeft = 0, windowWidth = 0;
    runDialog(QStringLiteral("All of them"), mtConfirmation, 0xFFFF, [&](TForm_SaveMsg& form) {
        for (TBitBtn* b : rowButtons(form)) {
            captions << b->text();
            lefts << b->x();
            tops << b->y();
        }
        panelWidth = form.Panel_Buttons->width();
        panelLeft = form.Panel_Buttons->x();
        windowWidth = form.width();
        return 0;
    });
    EXPECT_EQ(captions, (QStringList{"OK", "&Yes", "&No", "Cancel", "Abort", "&Retry", "&Ignore", "&All"}));
    // The buttons sit 77 pixels apart from x = 2: the eighth starts at 2+7*77 = 541.
    EXPECT_EQ(lefts, (QList<int>{2, 79, 156, 233, 310, 387, 464, 541}));
    EXPECT_EQ(tops, QList<int>(8, 4));
    // Panel width is the last button's left plus its width of 75 plus a margin of 4: 620.
    EXPECT_EQ(panelWidth, 541 + 75 + 4);
    // The panel is centred in the window, with any odd pixel dropped by integer division.
    EXPECT_EQ(panelLeft, (windowWidth - panelWidth) / 2);

    int count = -1;
    // With only the bits above the low eight set, no button is made.
    runDialog(QStringLiteral("Bits above the eighth"), mtInformation, 0xFF00, [&](TForm_SaveMsg& form) {
        count = static_cast<int>(rowButtons(form).size());
        return 0;
    });
    EXPECT_EQ(count, 0);
}

// Yes and No are always present, so each case also checks that the clicked button is found by its
// caption among several.
TEST(MessageDialog, EachButtonReturnsItsResult)
{
    const struct {
        quint16 bit;
        const char* caption;
        quint16 result;
    } cases[] = {
        {mbOK, "OK", mrOk},         {mbYes, "&Yes", mrYes},          {mbNo, "&No", mrNo},
        {mbCancel, "Cancel", mrCancel}, {mbAbort, "Abort", mrAbort}, {mbRetry, "&Retry", mrRetry},
        {mbIgnore, "&Ignore", mrIgnore}, {mbAll, "&All", mrAll},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        bool pressed = false;
        // A real mouse click on the button must close the window and give that button's code as
        // the result.
        const quint16 result = runDialog(QStringLiteral("Press it"), mtConfirmation, mbYes | mbNo | c.bit,
                                         [&](TForm_SaveMsg& form) {
                                             for (TBitBtn* b : rowButtons(form)) {
                                                 if (b->text() == QLatin1String(c.caption)) {
                                                     QTest::mouseClick(b, Qt::LeftButton);
                                                     pressed = true;
                                                     break;
                                                 }
                                             }
                                             return 0;
                                         });
        EXPECT_TRUE(pressed);
        EXPECT_EQ(result, c.result);
    }
}

// The known kinds give a fixed caption and a picture. mtCustom and the unknown kind 200 both fall
// back to the application display name, with no picture.
TEST(MessageDialog, CaptionAndPictureByKind)
{
    // Sets the display name that the two kinds without a caption of their own are expected to
    // show.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvel"));
    const struct {
        quint8 kind;
        const char* caption;
        bool picture;
    } cases[] = {
        {mtWarning, "Warning", true},   {mtError, "Error", true},      {mtInformation, "Information", true},
        {mtConfirmation, "Confirm", true}, {mtCustom, "Quorvel", false}, {200, "Quorvel", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        QString caption;
        bool hasPicture = false, imageShown = false;
        int left = 0;
        runDialog(QStringLiteral("Kind"), c.kind, mbOK, [&](TForm_SaveMsg& form) {
            caption = form.windowTitle();
            hasPicture = !form.Image->pixmap().isNull();
            imageShown = form.Panel_Image->isVisible();
            left = form.Panel_Left->width();
            return 0;
        });
        EXPECT_EQ(caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(hasPicture, c.picture);
        EXPECT_EQ(imageShown, c.picture);
        // The picture column decides the left panel width: 47 with a picture, 20 without.
        EXPECT_EQ(left, c.picture ? 47 : 20);
    }
}

// Return or Enter presses the default button, which is the first one. Escape presses Cancel if
// there is one, or No if there is no Cancel, and otherwise does nothing.
TEST(MessageDialog, EnterPressesTheDefaultEscTheCancelButton)
{
    const struct {
        quint16 buttons;
        Qt::Key key;
        quint16 result;  // mrNone: the key leaves the window open
    } cases[] = {
        {mbOK | mbCancel, Qt::Key_Return, mrOk},
        {mbOK | mbCancel, Qt::Key_Escape, mrCancel},
        {mbYes | mbNo, Qt::Key_Enter, mrYes},
        {mbYes | mbNo, Qt::Key_Escape, mrNo},
        {mbYes | mbNo | mbCancel, Qt::Key_Escape, mrCancel},
        {mbYes | mbNo | mbCancel, Qt::Key_Return, mrYes},
        {mbOK, Qt::Key_Escape, mrNone},
        {mbAbort | mbRetry | mbIgnore, Qt::Key_Escape, mrNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::number(c.buttons).toStdString() + " key " + QString::number(c.key).toStdString());
        bool stillOpen = false;
        const quint16 result = runDialog(QStringLiteral("Keys"), mtConfirmation, c.buttons, [&](TForm_SaveMsg& form) {
            QWidget* focused = form.focusWidget();
            // The first button in the row must hold focus when the window opens, so the key goes
            // to it.
            EXPECT_EQ(focused, rowButtons(form).value(0));
            // If no widget has focus, the key goes to the window, so the case still runs.
            QTest::keyClick(focused ? focused : &form, c.key);
            // A window that handled the key by closing is seen either as hidden or through
            // ClosedItself.
            stillOpen = form.isVisible() && !form.ClosedItself();
            return 0;
        });
        // When the key does nothing, the window stays open and the callback's 0 ends the run,
        // which comes back as mrCancel.
        if (c.result == mrNone) {
            EXPECT_TRUE(stillOpen);
            EXPECT_EQ(result, mrCancel);
        } else {
            EXPECT_FALSE(stillOpen);
            EXPECT_EQ(result, c.result);
        }
    }
}

// Every way of ending the run other than a button gives mrCancel: the close box, the Close
// command, and a callback answer of 0 or out of range. A valid answer such as mrYes passes through
// unchanged.
TEST(MessageDialog, ClosingOtherwiseGivesCancel)
{
    const struct {
        const char* name;
        quint16 buttons;
        std::function<int(TForm_SaveMsg&)> close;
        quint16 result;
    } cases[] = {
        {"close box, Yes and No", mbYes | mbNo, [](TForm_SaveMsg& f) { f.close(); return 0; }, mrCancel},
        {"close box, no buttons", 0, [](TForm_SaveMsg& f) { f.close(); return 0; }, mrCancel},
        {"Close command", mbOK,
         [](TForm_SaveMsg& f) {
             // The last action in the command menu is Close; CommandsInTheTextBoxMenu checks that
             // order.
             f.SystemMenu()->actions().last()->trigger();
             return 0;
         },
         mrCancel},
        // A responder that answers for the window without working it.
        {"answered Yes", mbYes | mbNo, [](TForm_SaveMsg&) { return int(mrYes); }, mrYes},
        {"answered nothing", mbYes | mbNo, [](TForm_SaveMsg&) { return 0; }, mrCancel},
        {"answered out of range", mbOK, [](TForm_SaveMsg&) { return 99; }, mrCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runDialog(QStringLiteral("Close me"), mtWarning, c.buttons, c.close), c.result);
    }
}

// The text box refuses focus, even when asked for it directly. When there are buttons, focus stays
// on the first one.
TEST(MessageDialog, TextBoxNeverKeepsTheFocus)
{
    for (quint16 buttons : {quint16(mbOK | mbCancel), quint16(0)}) {
        SCOPED_TRACE(buttons);
        bool textBoxFocused = true, firstButtonFocused = false;
        Qt::FocusPolicy policy = Qt::StrongFocus;
        runDialog(QStringLiteral("Focus"), mtInformation, buttons, [&](TForm_SaveMsg& form) {
            policy = form.RichEdit->focusPolicy();
            form.RichEdit->setFocus();
            textBoxFocused = form.focusWidget() == form.RichEdit;
            // With no buttons, value(0) gives a null pointer, so the non-null check stops a null
            // focus widget from counting as a match.
            firstButtonFocused = form.focusWidget() != nullptr && form.focusWidget() == rowButtons(form).value(0);
            return 0;
        });
        EXPECT_EQ(policy, Qt::NoFocus);
        EXPECT_FALSE(textBoxFocused);
        EXPECT_EQ(firstButtonFocused, buttons != 0);
    }
}

// The text box's custom context menu is expected to be the window's command menu: Copy, Save,
// Print, a separator, then Close.
TEST(MessageDialog, CommandsInTheTextBoxMenu)
{
    QStringList items;
    runDialog(QStringLiteral("Menu"), mtError, mbOK, [&](TForm_SaveMsg& form) {
        EXPECT_EQ(form.RichEdit->contextMenuPolicy(), Qt::CustomContextMenu);
        for (QAction* a : form.SystemMenu()->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return 0;
    });
    // Separators are recorded as "-" so the list also checks where they sit.
    EXPECT_EQ(items, (QStringList{"&Copy", "&Save", "&Print", "-", "&Close"}));
}

TEST(MessageDialog, CopyTakesTheWholeText)
{
    // Through the menu item, and through the command id with its low bits set.
    for (bool byId : {false, true}) {
        // A known earlier clipboard value shows that the copy really replaced it.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        bool selectionLeft = true;
        runDialog(QStringLiteral("first line\r\nsecond line"), mtError, mbOK, [&](TForm_SaveMsg& form) {
            // The hook is expected to ignore the low four bits of a command id, so CopyId with
            // those bits set still copies.
            if (byId)
                form.SysCommandHook(TForm_SaveMsg::CopyId | 0x000F);
            else
                form.SystemMenu()->actions().first()->trigger();
            selectionLeft = form.RichEdit->textCursor().hasSelection();
            return 0;
        });
        // The whole text is copied with the CRLF breaks turned into single LF breaks. No selection
        // may be left behind in the box.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("first line\nsecond line")) << byId;
        EXPECT_FALSE(selectionLeft);
    }
}

// The chosen name has no extension, so the test expects ".txt" to be added. Each line is written
// with a CRLF ending, the last one included.
TEST(MessageDialog, SaveWritesTheLinesAsText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // This base name is given to the save dialog as its answer.
    const QString chosen = dir.filePath(QStringLiteral("message"));
    Request asked;
    runDialog(QStringLiteral("first\nsecond"), mtError, mbOK,
              [&](TForm_SaveMsg& form) {
                  form.SysCommandHook(TForm_SaveMsg::SaveId);
                  return 0;
              },
              [&](const Request& req) {
                  asked = req;
                  // A result of 1 accepts the save dialog, and the text carries the path.
                  return reply(1, chosen);
              });
    EXPECT_EQ(asked.kind, Kind::SaveFile);
    EXPECT_EQ(asked.filter, QStringLiteral("Text Files|*.txt"));
    QFile file(chosen + QStringLiteral(".txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The LF in the message becomes CRLF, and a final CRLF follows the last line.
    EXPECT_EQ(file.readAll(), QByteArray("first\r\nsecond\r\n"));
}

// A cancelled save dialog writes nothing. A path in a folder that does not exist brings an error
// box naming that path, and the window stays open.
TEST(MessageDialog, SaveCancelledOrFailingKeepsTheWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Cancelled: nothing written.
    runDialog(QStringLiteral("text"), mtError, mbOK,
              [&](TForm_SaveMsg& form) {
                  form.MenuItem_SaveClick();
                  return 0;
              },
              [&](const Request&) { return reply(0, dir.filePath(QStringLiteral("never.txt"))); });
    // The save dialog answered with result 0, so no file may appear even though a path was given.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("never.txt"))));

    // A folder that is not there: the failure is reported and the window stays.
    const QString bad = dir.filePath(QStringLiteral("missing/out.txt"));
    // The first request is the save dialog; the next, a message box, is the error report.
    QString reported;
    bool open = false;
    runDialog(QStringLiteral("text"), mtError, mbOK,
              [&](TForm_SaveMsg& form) {
                  form.MenuItem_SaveClick();
                  open = form.isVisible();
                  return 0;
              },
              [&](const Request& req) {
                  if (req.kind == Kind::MessageBox) {
                      reported = req.text;
                      // Confirms the error box so the save command can return to the open window.
                      return reply(QMessageBox::Ok);
                  }
                  return reply(1, bad);
              });
    // The report must include the failing path.
    EXPECT_TRUE(reported.contains(bad)) << reported.toStdString();
    EXPECT_TRUE(open);
}

// On a full disk a short message, which stays in the write buffer until the end, must not replace
// the old file with an empty one.
TEST(MessageDialog, SaveOnAFullDiskKeepsTheOldFile)
{
    // The write must fail before the old file is touched, and no extra file may be left in the
    // folder.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Mounts a 64k file system on the temporary directory; where one cannot be made, error is set
    // and the test is skipped.
    const testsupport::SmallFileSystem disk(dir.path(), "size=64k");
    if (!disk.error.isEmpty())
        GTEST_SKIP() << "no small file system to fill: " << disk.error.toStdString();
    const QString old = dir.filePath(QStringLiteral("old.txt"));
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the old message\r\n");
    }
    // Fills the rest of the disk, so the new text fits in the write buffer and fails only when the
    // file is flushed.
    ASSERT_TRUE(disk.fill(dir.filePath(QStringLiteral("filler"))));
    QString reported;
    runDialog(QStringLiteral("text"), mtError, mbOK,
              [&](TForm_SaveMsg& form) {
                  form.MenuItem_SaveClick();
                  return 0;
              },
              [&](const Request& req) {
                  if (req.kind == Kind::MessageBox) {
                      reported = req.text;
                      return reply(QMessageBox::Ok);
                  }
                  return reply(1, old);
              });
    // The report names the file and the system's out-of-space message.
    EXPECT_EQ(reported.toStdString(), QStringLiteral("Cannot create file \"%1\". No space left on device").arg(old).toStdString());
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the old message\r\n"));
    // Only the filler and the untouched old file remain, so no leftover file from the save may
    // stay in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"filler", "old.txt"}));
}

// The PDF writer keeps the job's title as a UTF-16 string in the document's information.
QByteArray pdfTitle(const QString& title)
{
    // Starts with the two marker bytes, then appends each UTF-16 unit high byte first, to match
    // how the title is stored in the PDF.
    QByteArray bytes("\xFE\xFF", 2);
    for (QChar ch : title) {
        bytes += char(ch.unicode() >> 8);
        bytes += char(ch.unicode() & 0xFF);
    }
    return bytes;
}

// The print dialog's printer is sent to a PDF file, so the test can check that a document was
// written and find the job title in it.
TEST(MessageDialog, PrintMakesOneTitledJob)
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvel"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("message.pdf"));
    runDialog(QStringLiteral("Something failed\r\nat line 2"), mtError, mbOK,
              [&](TForm_SaveMsg& form) {
                  form.SysCommandHook(TForm_SaveMsg::PrintId);
                  return 0;
              },
              [&](const Request& req) {
                  EXPECT_EQ(req.kind, Kind::Print);
                  // The request carries the printer the dialog would set up, so the responder can
                  // point its output at a file.
                  req.printer->setOutputFormat(QPrinter::PdfFormat);
                  req.printer->setOutputFileName(pdf);
                  return reply(1);
              });
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // For an error message the expected title is the display name, " : ", then "Error Log".
    EXPECT_TRUE(bytes.contains(pdfTitle(QStringLiteral("Quorvel : Error Log"))));
}

// A cancelled print dialog writes no file. An output path in a folder that does not exist brings
// an error box naming it, and the window stays open.
TEST(MessageDialog, PrintCancelledOrFailing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("never.pdf"));
    runDialog(QStringLiteral("text"), mtError, mbOK,
              [&](TForm_SaveMsg& form) {
                  form.MenuItem_PrintClick();
                  return 0;
              },
              [&](const Request& req) {
                  req.printer->setOutputFormat(QPrinter::PdfFormat);
                  req.printer->setOutputFileName(pdf);
                  // Result 0 cancels the print dialog after the output was set up, so any file
                  // that appears would show printing went ahead.
                  return reply(0);
              });
    EXPECT_FALSE(QFile::exists(pdf));

    const QString bad = dir.filePath(QStringLiteral("missing/out.pdf"));
    QString reported;
    bool open = false;
    runDialog(QStringLiteral("text"), mtError, mbOK,
              [&](TForm_SaveMsg& form) {
                  form.MenuItem_PrintClick();
                  open = form.isVisible();
                  return 0;
              },
              [&](const Request& req) {
                  if (req.kind == Kind::MessageBox) {
                      reported = req.text;
                      return reply(QMessageBox::Ok);
                  }
                  // Accepting with an output path the writer cannot create should lead to the
                  // message box handled above.
                  req.printer->setOutputFormat(QPrinter::PdfFormat);
                  req.printer->setOutputFileName(bad);
                  return reply(1);
              });
    // The report must name the failing path.
    EXPECT_TRUE(reported.contains(bad)) << reported.toStdString();
    EXPECT_TRUE(open);
}

// QPointer becomes null when its object is deleted, so this checks that the window and its command
// menu are both destroyed before AppMessageDlg returns.
TEST(MessageDialog, TheWindowAndItsCommandsGoWithTheCall)
{
    QPointer<TForm_SaveMsg> window;
    QPointer<QMenu> menu;
    runDialog(QStringLiteral("Gone after"), mtInformation, mbOK, [&](TForm_SaveMsg& form) {
        window = &form;
        menu = form.SystemMenu();
        return 0;
    });
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(menu.isNull());
}

} // namespace
