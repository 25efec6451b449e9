/*
 * Edits the database list kept in the DATABASES section of the program's ini file, where each
 * entry is stored under its description as nine fields, each followed by "|". Choosing an entry
 * splits its stored value back into the fields; choosing a type enables only the parameter fields
 * that type uses and clears the others. Saving first checks the three required fields, then the
 * characters the stored form cannot hold, and only then writes. MenuItem_ConfigDBClick runs the
 * dialog modally, then reloads the databases and finds the current one again.
 */
#include "app/DBConfigure.h"

#include "app/DatabaseRegistry.h"
#include "app/DatabaseType.h"
#include "app/MainState.h"
#include "app/Options.h"
#include "app/StartUp.h"
#include "components/Utils.h"
#include "components/DialogBehaviour.h"
#include "platform/ini/IniFile.h"
#include "platform/modal/Modal.h"
#include "platform/registry/Registry.h"

#include "ui_DBConfigure.h"

#include <QKeyEvent>
#include <QStringList>
#include <QSignalBlocker>
#include <QStyle>

#include <array>
#include <utility>

namespace {

const QString kDatabases = QStringLiteral("DATABASES");

// The client heights of the two window sizes.
constexpr int kWidth = 352;
// The smaller height leaves out the parameter rows, which stay hidden from the constructor unless
// all parameters are shown.
constexpr int kFewHeight = 316;
constexpr int kAllHeight = 481;

} // namespace

// Each field gets a trailing "|", so an entry with only type ORACLE, description Prod and data
// source PRD is stored as "ORACLE|Prod|PRD|||||||", nine separators in all.
QString DatabaseValue(const TDataBaseObj& e)
{
    QString value;
    for (const QString* field : {&e.DBType, &e.DBDesc, &e.DataSource, &e.UserName, &e.Password, &e.TNS, &e.Server,
                                 &e.InformixServer, &e.DBPath})
        value += *field + QLatin1Char('|');
    return value;
}

namespace {

// The nine fields with their captions, in stored order.
std::array<std::pair<const QString*, const char*>, 9> captionedFields(const TDataBaseObj& e)
{
    // The order must match DatabaseValue and the cases of MComboBox_SelectChange; the captions
    // name the fields in messages.
    return {{{&e.DBType, "Database Type"},   {&e.DBDesc, "Database Description"}, {&e.DataSource, "Data Source"},
             {&e.UserName, "User Name"},     {&e.Password, "Password"},           {&e.TNS, "TNS Service Name"},
             {&e.Server, "Server"},          {&e.InformixServer, "Informix Server"}, {&e.DBPath, "Database Path"}}};
}

// The message naming the fields an entry cannot be saved without (the first three) that are empty;
// empty when none is.
QString MissingFieldsMessage(const TDataBaseObj& e)
{
    QStringList missing;
    const auto fields = captionedFields(e);
    // Only type, description and data source are required.
    for (auto field = fields.begin(); field != fields.begin() + 3; ++field) {
        if (field->first->isEmpty())
            missing << QStringLiteral("\"%1\"").arg(QString::fromLatin1(field->second));
    }
    if (missing.isEmpty())
        return {};
    // With type and data source empty the text reads "The fields "Database Type" and "Data Source"
    // are empty."; with all three empty, the first two are joined by ", ".
    const QString last = missing.takeLast();
    if (missing.isEmpty())
        return QStringLiteral("The field %1 is empty.\r\nFill it in and save again; nothing was saved.").arg(last);
    return QStringLiteral("The fields %1 and %2 are empty.\r\nFill them in and save again; nothing was saved.")
        .arg(missing.join(QStringLiteral(", ")), last);
}

} // namespace

// Gives the caption of the first field holding "|", CR or LF, since any of them would split the
// stored value or its ini line; empty when none does.
QString UnstorableDatabaseField(const TDataBaseObj& e)
{
    for (const auto& [text, caption] : captionedFields(e)) {
        if (text->contains(QLatin1Char('|')) || text->contains(QLatin1Char('\n')) || text->contains(QLatin1Char('\r')))
            return QString::fromLatin1(caption);
    }
    return QString();
}

TForm_Configure::TForm_Configure(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TForm_Configure>())
{
    ui_->setupUi(this);
    // Only a title bar, with no close button, so the dialog is left through Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kWidth, kAllHeight);
    for (QWidget* w : parameterControls())
        w->hide();
    ui_->SpeedButton_Browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    // No type is chosen when the dialog opens.
    ui_->MComboBox_DBType->setCurrentIndex(-1);

    // A choice of the user, also of the entry already shown, loads the entry afresh.
    connect(ui_->MComboBox_Select, &QComboBox::activated, this, &TForm_Configure::MComboBox_SelectChange);
    connect(ui_->MComboBox_DBType, &QComboBox::activated, this, &TForm_Configure::MComboBox_DBTypeChange);
    connect(ui_->Button_Apply, &QPushButton::clicked, this, &TForm_Configure::Button_OKClick);
    connect(ui_->Button_Delete, &QPushButton::clicked, this, &TForm_Configure::Button_DeleteClick);
    connect(ui_->Button_Cancel, &QPushButton::clicked, this, &TForm_Configure::Button_CancelClick);
    connect(ui_->SpeedButton_Browse, &QToolButton::clicked, this, &TForm_Configure::SpeedButton_BrowseClick);
    // Watched for the Delete key.
    ui_->MComboBox_Select->installEventFilter(this);
    CenterOnScreen(*this);
    ui_->MComboBox_DBType->setFocus();
}

TForm_Configure::~TForm_Configure() = default;

QList<QWidget*> TForm_Configure::parameterControls() const
{
    return {ui_->MLabel_TNS,    ui_->MMaskEdit_TNS,      ui_->MLabel_Server,  ui_->ComboBox_Server,
            ui_->MLabel_DBPath, ui_->MMaskEdit_DBPath,   ui_->SpeedButton_Browse, ui_->MLabel_Informix,
            ui_->MMaskEdit_Informix};
}

void TForm_Configure::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs on every show, so the list is read again from the ini and the fields are reset each
    // time; ShowAllParameters must be set before the dialog is shown.
    FormShow();
}

void TForm_Configure::FormShow()
{
    if (ShowAllParameters) {
        setFixedSize(kWidth, kAllHeight);
        for (QWidget* w : parameterControls())
            w->show();
    } else {
        setFixedSize(kWidth, kFewHeight);
    }

    // The section's keys are the entries' descriptions, sorted here without regard to case.
    QStringList names = platform::IniFile(kQuorvelIni).readSection(kDatabases);
    names.sort(Qt::CaseInsensitive);
    {
        // Keeps the clear, refill and reset from emitting the box's signals.
        const QSignalBlocker quiet(ui_->MComboBox_Select);
        ui_->MComboBox_Select->clear();
        ui_->MComboBox_Select->addItems(names);
        ui_->MComboBox_Select->setCurrentIndex(-1);
    }
    ui_->MComboBox_DBType->setCurrentIndex(-1);
    clearFields();
    // Before a type is chosen every parameter field is open, the browse button is not.
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->MMaskEdit_TNS, ui_->MLabel_TNS, ui_->ComboBox_Server,
                                                     ui_->MLabel_Server, ui_->MMaskEdit_Informix,
                                                     ui_->MLabel_Informix, ui_->MMaskEdit_DBPath, ui_->MLabel_DBPath})
        w->setEnabled(true);
    // Browsing stays off until ACCESS or DBASE is chosen.
    ui_->SpeedButton_Browse->setEnabled(false);
    ui_->MComboBox_DBType->setFocus();
}

void TForm_Configure::clearFields()
{
    for (QLineEdit* edit : {ui_->MMaskEdit_DBDesc, ui_->MMaskEdit_DataSource, ui_->MMaskEdit_UserName,
                            ui_->MMaskEdit_Password, ui_->MMaskEdit_TNS, ui_->MMaskEdit_Informix, ui_->MMaskEdit_DBPath})
        edit->clear();
    ui_->ComboBox_Server->setCurrentText(QString());
}

void TForm_Configure::MComboBox_SelectChange()
{
    const int row = ui_->MComboBox_Select->currentIndex();
    if (row < 0)
        return;
    // A key that is missing reads as empty; splitting that gives one empty piece, which is then
    // removed, so every field stays cleared.
    const QString value = platform::IniFile(kQuorvelIni).readString(kDatabases, ui_->MComboBox_Select->itemText(row),
                                                                    QString());
    ui_->MComboBox_DBType->setCurrentIndex(-1);
    clearFields();

    QStringList pieces = value.split(QLatin1Char('|'));
    // Because each stored field ends with "|", the last piece is the empty text after the final
    // one; a value with fewer pieces fills only the leading fields, and pieces past nine are
    // ignored.
    pieces.removeLast();  // the text after the last "|"
    for (int n = 0; n < pieces.size() && n < 9; ++n) {
        const QString& piece = pieces[n];
        switch (n) {
        case 0:
            // The match ignores case, and an unknown type gives -1, so no type is set. The handler
            // is called by hand because setting the index does not emit activated. It runs first,
            // so the server list and enabled states are settled before the later pieces fill the
            // fields; setText still fills a disabled field.
            ui_->MComboBox_DBType->setCurrentIndex(ui_->MComboBox_DBType->findText(piece, Qt::MatchFixedString));
            MComboBox_DBTypeChange();
            break;
        case 1: ui_->MMaskEdit_DBDesc->setText(piece); break;
        case 2: ui_->MMaskEdit_DataSource->setText(piece); break;
        case 3: ui_->MMaskEdit_UserName->setText(piece); break;
        case 4: ui_->MMaskEdit_Password->setText(piece); break;
        case 5: ui_->MMaskEdit_TNS->setText(piece); break;
        case 6: ui_->ComboBox_Server->setCurrentText(piece); break;
        case 7: ui_->MMaskEdit_Informix->setText(piece); break;
        case 8: ui_->MMaskEdit_DBPath->setText(piece); break;
        }
    }
}

void TForm_Configure::MComboBox_DBTypeChange()
{
    ui_->ComboBox_Server->clear();
    ui_->ComboBox_Server->setCurrentText(QString());
    ui_->SpeedButton_Browse->setEnabled(false);

    // Index -1 counts as no type, whatever text the box holds.
    const QString type = ui_->MComboBox_DBType->currentIndex() < 0 ? QString() : ui_->MComboBox_DBType->currentText();
    const bool none = type.isEmpty();
    const bool access = type == QLatin1String("ACCESS") || type == QLatin1String("DBASE");
    const bool informix = type == QLatin1String("INFORMIX");
    const bool oracle = type == QLatin1String("ORACLE");
    const bool sqlServer = type == QLatin1String("SQL SERVER");

    // Disabling a field also clears it, so fields() never saves a value the chosen type does not
    // use.
    const auto set = [](QWidget* field, QWidget* caption, bool enabled) {
        field->setEnabled(enabled);
        caption->setEnabled(enabled);
        if (enabled)
            return;
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->clear();
        else if (auto* combo = qobject_cast<QComboBox*>(field))
            combo->setCurrentText(QString());
    };
    set(ui_->MMaskEdit_TNS, ui_->MLabel_TNS, none || oracle);
    set(ui_->ComboBox_Server, ui_->MLabel_Server, none || informix || sqlServer);
    set(ui_->MMaskEdit_Informix, ui_->MLabel_Informix, none || informix);
    set(ui_->MMaskEdit_DBPath, ui_->MLabel_DBPath, !oracle);
    ui_->SpeedButton_Browse->setEnabled(access);

    if (sqlServer) {
        // The SQL Server client's recently used servers.
        platform::Registry registry;
        // The servers listed under that machine key become the choices, and the edit text is then
        // blanked so none is preselected.
        registry.setRootKey(platform::RootKey::LocalMachine);
        ui_->ComboBox_Server->addItems(registry.readSection(
            QStringLiteral("\\SOFTWARE\\Microsoft\\MSSQLServer\\Client\\SuperSocketNetLib\\LastConnect")));
        ui_->ComboBox_Server->setCurrentText(QString());
    }
}

TDataBaseObj TForm_Configure::fields() const
{
    TDataBaseObj e;
    // No chosen type gives an empty type, which the required-field check then reports.
    e.DBType = ui_->MComboBox_DBType->currentIndex() < 0 ? QString() : ui_->MComboBox_DBType->currentText();
    e.DBDesc = ui_->MMaskEdit_DBDesc->text();
    e.DataSource = ui_->MMaskEdit_DataSource->text();
    e.UserName = ui_->MMaskEdit_UserName->text();
    e.Password = ui_->MMaskEdit_Password->text();
    e.TNS = ui_->MMaskEdit_TNS->text();
    e.Server = ui_->ComboBox_Server->currentText();
    e.InformixServer = ui_->MMaskEdit_Informix->text();
    e.DBPath = ui_->MMaskEdit_DBPath->text();
    return e;
}

void TForm_Configure::Button_OKClick()
{
    const TDataBaseObj entry = fields();
    if (const QString missing = MissingFieldsMessage(entry); !missing.isEmpty()) {
        AppMessageDlg(missing, mtError, mbOK);
        // Everything typed stays; the first field to fill takes the focus.
        if (entry.DBType.isEmpty())
            ui_->MComboBox_DBType->setFocus();
        else if (entry.DBDesc.isEmpty())
            ui_->MMaskEdit_DBDesc->setFocus();
        else
            ui_->MMaskEdit_DataSource->setFocus();
        return;
    }
    const QString bad = UnstorableDatabaseField(entry);
    if (!bad.isEmpty()) {
        AppMessageDlg(QStringLiteral("The field \"%1\" holds a \"|\" or a line break, which the database list uses "
                                     "to separate its values.\r\nRemove it and save again; nothing was saved.")
                          .arg(bad),
                      mtError, mbOK);
        return;
    }
    try {
        // The description is the key, so saving under an existing description overwrites that
        // entry; the select list is read again only when the dialog is next shown.
        platform::IniFile(kQuorvelIni).writeString(kDatabases, entry.DBDesc, DatabaseValue(entry));
    } catch (const std::exception& error) {
        // A write error is reported and the dialog stays open with the fields as typed.
        AppMessageDlg(QStringLiteral("The database could not be saved.\r\n") + QString::fromUtf8(error.what()), mtError,
                      mbOK);
    }
}

void TForm_Configure::Button_DeleteClick()
{
    QComboBox* select = ui_->MComboBox_Select;
    const int row = select->currentIndex();
    if (row < 0)
        return;
    try {
        // The ini entry is deleted first; the list and fields change only when that succeeded.
        platform::IniFile(kQuorvelIni).deleteKey(QStringLiteral("Databases"), select->itemText(row));
    } catch (const std::exception& error) {
        AppMessageDlg(QStringLiteral("The database could not be deleted.\r\n") + QString::fromUtf8(error.what()),
                      mtError, mbOK);
        return;
    }
    {
        const QSignalBlocker quiet(select);
        select->removeItem(row);
        select->setCurrentIndex(-1);
    }
    ui_->MComboBox_DBType->setCurrentIndex(-1);
    clearFields();
}

void TForm_Configure::Button_CancelClick()
{
    // The only way out of the dialog, since it has no close button.
    done(QDialog::Rejected);
}

void TForm_Configure::SpeedButton_BrowseClick()
{
    // An empty result means the choice was cancelled, and the path stays as it was.
    const QString folder = platform::modal::directory(this, QString(), QString());
    if (!folder.isEmpty())
        ui_->MMaskEdit_DBPath->setText(folder);
}

bool TForm_Configure::eventFilter(QObject* watched, QEvent* event)
{
    // Delete in the select box only drops the selection and deletes no entry; the fields keep
    // their values, and the key event still passes on.
    if (watched == ui_->MComboBox_Select && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
        ui_->MComboBox_Select->setCurrentIndex(-1);
    return QDialog::eventFilter(watched, event);
}

void MenuItem_ConfigDBClick(MainState& state, DatabaseRegistry& registry, QWidget* parent)
{
    {
        // Scoped, so the dialog is destroyed before the list is reloaded.
        TForm_Configure window(parent);
        // Set before the dialog runs, since its show event reads it.
        window.ShowAllParameters = state.AlterRegInfo;
        platform::modal::execWindow(window);
    }
    registry.LoadDatabases();
    platform::Registry fallback;
    // A default registry reader stands in when the state has none.
    platform::Registry& reader = state.RegistryIni ? *state.RegistryIni : fallback;
    // After the reload, the current database is looked up again by the type stored for the current
    // data source.
    registry.FindCurrentDatabase(GetDatabaseType(reader, state.CurrentDataSource));
    // A rebuilt placeholder would lose the login the running connection was made with.
    FillInStartUpLogin(state);
}
