/*
 * Builds the bracketed connection text of the current database and copies it into the status bar's
 * tool tip. It also keeps the session's table names in a list sorted without regard to case, each
 * name once, and tells the user when a connection was lost and made again, or given up. Table
 * names pass from the engine session through LoadTableNames to LoadTableNamesFrom, which strips
 * owners and adds each name through AddTableName by binary search, so HasTableName relies on that
 * order. The reconnect note is a QObject owned by the status bar and deletes itself once the bar
 * shows any other message.
 */
#include "app/ConnectionStatus.h"

#include "app/CatalogueSpellings.h"
#include "components/Utils.h"

#include "platform/engine/Engine.h"

#include <QEvent>
#include <QStatusBar>

#include <algorithm>

namespace {
// Ends each bracketed part and spaces it from the next, so the common part reads "[ORACLE]
// [DATA SOURCE = X]     ".
const QString Close = QStringLiteral("]     ");

// Binary search, valid only on a list already sorted by this same case-insensitive order; gives
// the first name not less than name, so "emp" in {"DEPT", "EMP"} lands on "EMP".
QStringList::const_iterator lowerBound(const QStringList& names, const QString& name)
{
    return std::lower_bound(names.cbegin(), names.cend(), name, [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}
} // namespace

QString GetConnectionText(const MainState& state, QStatusBar* statusBar)
{
    QString text;
    // With no current database the text stays empty, and that empty text is still set as the tip
    // when it differs.
    if (const TDataBaseObj* db = state.CurrentDatabase) {
        const QString common = QStringLiteral("[") + db->DBType + Close + QStringLiteral("[DATA SOURCE = ")
                               + db->DataSource + Close;
        // Without AlterRegInfo only the type and data source show; with it, the type picks the
        // extra parts, and ACCESS ends its last part with "] " rather than Close.
        if (!state.AlterRegInfo)
            text = common;
        else if (db->DBType == QLatin1String("ORACLE"))
            text = common + QStringLiteral("[TNS = ") + db->TNS + Close;
        else if (db->DBType == QLatin1String("SQL SERVER"))
            text = common + QStringLiteral("[SERVER = ") + db->Server + Close + QStringLiteral("[DATABASE = ")
                   + db->DBPath + Close;
        else if (db->DBType == QLatin1String("DBASE"))
            text = common + QStringLiteral("[DATABASE = ") + db->DBPath + Close;
        else if (db->DBType == QLatin1String("ACCESS"))
            text = common + QStringLiteral("[DATABASE = ") + db->DBPath + QStringLiteral("] ");
        else if (db->DBType == QLatin1String("INFORMIX"))
            text = common + QStringLiteral("[HOST = ") + db->Server + Close + QStringLiteral("[SERVER = ")
                   + db->InformixServer + Close + QStringLiteral("[PATH = ") + db->DBPath + Close;
    }
    // Every record shown asks for the text: a tip set anew tells the bar's watchers each time.
    if (statusBar && statusBar->toolTip() != text)
        statusBar->setToolTip(text);
    return text;
}

void LoadTableNames(MainState& state, const QString& databaseName)
{
    // Cleared before the engine call, so an engine error leaves an empty list rather than the
    // previous connection's names.
    state.TableNames.clear();
    QStringList engineNames;
    platform::engine::Session::instance().getTableNames(databaseName, QStringLiteral("*.*"), false, false,
                                                        engineNames);
    LoadTableNamesFrom(state, engineNames);
}

void LoadTableNamesFrom(MainState& state, const QStringList& engineNames)
{
    state.TableNames.clear();
    // Oracle without synonyms keeps the owner: the same table name may stand under several owners.
    const bool keepOwner = state.CurrentDatabase && state.CurrentDatabase->DBType == QLatin1String("ORACLE")
                           && !state.UseSynonyms;
    for (const QString& name : engineNames) {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        // Only the first dot splits, so "SCOTT.EMP" becomes "EMP" and "a.b.c" becomes "b.c"; names
        // that match once stripped, such as "A.EMP" and "B.emp", keep only the first one added.
        AddTableName(state.TableNames, keepOwner || dot < 0 ? name : name.mid(dot + 1));
    }
    RememberTableSpellings(state.TableNames);
}

void AddTableName(QStringList& names, const QString& name)
{
    const auto it = lowerBound(names, name);
    // A name equal ignoring case is already present; the spelling stored first stays.
    if (it != names.cend() && QString::compare(*it, name, Qt::CaseInsensitive) == 0)
        return;
    // Inserting at the lower bound keeps the list sorted; the iterator is turned into an index for
    // the insert.
    names.insert(it - names.cbegin(), name);
}

bool HasTableName(const QStringList& names, const QString& name)
{
    const auto it = lowerBound(names, name);
    return it != names.cend() && QString::compare(*it, name, Qt::CaseInsensitive) == 0;
}

namespace {

// Keeps the note in the status bar for its time: the tip of any button under the mouse would
// replace it at once (leaving the button that ran the command is enough).
class ReconnectNote : public QObject {
public:
    // With the bar as parent, the note is destroyed with the bar if it has not deleted itself
    // earlier.
    ReconnectNote(QStatusBar* bar, const QString& text) : QObject(bar), text_(text)
    {
        if (QWidget* window = bar->window())
            window->installEventFilter(this);
        // The bar signals an empty text when the timeout clears the note and the new text when
        // another message replaces it; either way the note goes, and its filter goes with it.
        QObject::connect(bar, &QStatusBar::messageChanged, this, [this](const QString& shown) {
            if (shown != text_)
                deleteLater();
        });
        // Long enough to be read after the command that noticed it has written its own status.
        constexpr int kShownMs = 15000;
        bar->showMessage(text, kShownMs);
    }

protected:
    // Swallows each status-tip event that reaches the window while the note lives; every other
    // event passes on.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::StatusTip; }

private:
    QString text_;
};

} // namespace

void ShowReconnected(QStatusBar* statusBar, const QString& dataSource)
{
    // A null bar shows nothing; the note needs no pointer kept, as the bar owns it.
    if (statusBar)
        new ReconnectNote(statusBar, QStringLiteral("The connection to ") + dataSource
                                         + QStringLiteral(" was lost and has been made again."));
}

void ShowConnectionGivenUp(const QString& dataSource, const QString& failure)
{
    const QString crLf = QStringLiteral("\r\n");
    QString text = QStringLiteral("The connection to ") + dataSource
                   + QStringLiteral(" did not answer in time: a statement on it could not be stopped, or the driver "
                                    "kept the connection busy after an error. The program gave that connection up");
    // An empty failure text means the new connection was made.
    if (failure.isEmpty())
        text += QStringLiteral(" and made a new one to the same data source.");
    else
        text += QStringLiteral(", and a new one to the same data source could not be made:") + crLf + crLf + failure
                + crLf + crLf + QStringLiteral("The next command tries again.");
    AppMessageDlg(text, mtWarning, mbOK);
}
