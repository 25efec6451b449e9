#include "workspace/tablepage/UpdateRecord.h"

#include "app/ConnectionStatus.h"
#include "app/MainState.h"
#include "app/Options.h"
#include "components/BVMaskEdit.h"
#include "components/BVMemo.h"
#include "components/BVValid.h"
#include "components/Utils.h"
#include "platform/engine/Engine.h"
#include "workspace/tablepage/BVImage.h"
#include "workspace/tablepage/BlobPictures.h"
#include "workspace/tablepage/ColumnList.h"
#include "workspace/tablepage/LongText.h"
#include "workspace/PageControl.h"
#include "workspace/tablepage/RecordClause.h"
#include "workspace/tablepage/RecordDisplay.h"
#include "workspace/tablepage/RecordStatements.h"
#include "workspace/tablepage/ShownValues.h"
#include "workspace/tablepage/TablePage.h"
#include "workspace/tablepage/ValueChecks.h"

#include "ui_Main.h"

#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>

#include <algorithm>

using namespace platform::engine;

namespace {

bool isNoUpdate(const TBVMaskEdit* edit, const QString& NoUpdateField)
{
    return !NoUpdateField.isEmpty() && edit->FieldName.toUpper() == NoUpdateField;
}

bool hasLiteral(const TBVMaskEdit* edit)
{
    switch (edit->FieldType) {
    case ftDate:
    case ftDateTime:
    case ftSmallint:
    case ftInteger:
    case ftBoolean:
    case ftFloat:
    case ftString:
        return true;
    default:
        return false;
    }
}

// The edits an update writes: those the user changed, of a type with a literal, but the key, the
// columns the database computes and the no-update column. Whatever else the page shows stays as
// stored.
bool writesChange(const TBVMaskEdit* edit, const QString& NoUpdateField)
{
    return edit && edit->FieldType != ftAutoInc && !HoldsGeneratedColumn(edit) && !isNoUpdate(edit, NoUpdateField)
           && hasLiteral(edit) && ChangedByUser(edit);
}

const QString kNothingStored = QStringLiteral("Nothing was stored: the record is as it was before the update.");

// Painted at once, before the statement runs: only the panel that changed.
void setStatus(TablePageEnv& env, const QString& text)
{
    if (env.statusPanel0) {
        env.statusPanel0->setText(text);
        env.statusPanel0->repaint();
    } else {
        env.ui.StatusBar->repaint();
    }
}

// The number of rows a stored clause selects; 1 when it cannot be counted (the DELETE then
// reports what is wrong).
int countRows(Query& query, const QString& Table, const QString& Clause)
{
    query.close();
    query.sql().clear();
    query.sql() << QStringLiteral("SELECT COUNT(*) FROM ") + QuoteTableName(Table) << Clause;
    int n = 1;
    try {
        query.open();
        if (!query.eof() && query.fieldCount() > 0 && !query.fields(0).isNull())
            n = query.fields(0).asInteger();
    } catch (const std::exception&) {
    }
    query.close();
    return n;
}

// A record known only by its values cannot be told apart from other rows holding the same
// values: acting on it acts on all of them. The number of rows the clause selects when it is one
// or the user agrees to Action ("delete", "change") every one of them; 0 when the user declines.
int ConfirmIdenticalRows(Query& query, const QString& Table, const QString& Clause, const QString& Action)
{
    const int matching = countRows(query, Table, Clause);
    if (matching <= 1)
        return 1;
    const QString n = QString::number(matching);
    // Asked with the ordinary pointer, also while Execute shows the busy one.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const QString question = n + QStringLiteral(" records of the ") + Table.toUpper()
                             + QStringLiteral(" table hold these values and cannot be told apart.\r\n"
                                              "Are you sure you want to ")
                             + Action + QStringLiteral(" all ") + n + QStringLiteral(" of them?");
    const bool agreed = AppMessageDlg(question, mtConfirmation, mbYes | mbNo) == mrYes;
    QGuiApplication::restoreOverrideCursor();
    return agreed ? matching : 0;
}

// The rows an UPDATE or DELETE of the record with Key is meant to meet: those the user agreed to
// for a record known by its values, else one. 0 when the user declined.
int RowsMeant(Query& query, const QString& Table, const RecordKey& Key, const QString& Action)
{
    return Key.kind == KeyKind::Clause ? ConfirmIdenticalRows(query, Table, Key.value, Action) : 1;
}

// The clause that finds a record known by its values once the page's values are written. A
// date-time the update did not write may have been set by the database as it wrote the row (ON
// UPDATE CURRENT_TIMESTAMP, a trigger): when the clause finds no row, the row is found without
// those, where that finds it alone.
QString writtenClause(Query& query, const MainState& s, const QString& NoUpdateField, const QList<QWidget*>& Controls)
{
    const QStringList parts = KeyPartColumns(s.ColumnList);
    const QString clause = RebuiltRecordClause(NoUpdateField, Controls, parts);
    const QString written = RebuiltRecordClause(NoUpdateField, Controls, parts, false);
    if (clause.isEmpty() || written.isEmpty() || written == clause || countRows(query, s.CurrentTable, clause) != 0)
        return clause;
    return countRows(query, s.CurrentTable, written) == 1 ? written : clause;
}

// The entry of RecordKeys that finds the record with Key once the page's values are written: the
// unique value as typed, the clause of the values written where the record is known by them, or by
// its clause where its unique value is NULL.
QString writtenEntry(Query& query, const MainState& s, const RecordKey& Key, const QString& NoUpdateField,
                     const QList<QWidget*>& Controls)
{
    const auto clause = [&] {
        const QString written = writtenClause(query, s, NoUpdateField, Controls);
        return written.isEmpty() ? Key.value : written;
    };
    if (PageKeyKind(s) == KeyKind::Unique) {
        auto* unique = qobject_cast<TBVMaskEdit*>(s.UniqueControl);
        if (unique && ChangedByUser(unique))
            return IsNullMarker(unique->Hint) ? NullKeyEntry(clause()) : unique->text();
    }
    if (IsNullKeyEntry(Key.entry))
        return NullKeyEntry(clause());
    return Key.kind == KeyKind::Clause ? clause() : Key.entry;
}

} // namespace

QString NoUpdateFieldOf(const MainState& state, const QString& Table)
{
    return ListValue(state.NoUpdateFields, Table.toUpper()).toUpper().trimmed();
}

QStringList UpdateStatementLines(const QString& Table, const QString& NoUpdateField, const QList<QWidget*>& Controls,
                                 const QString& KeyCondition, const LongValues& Long)
{
    QStringList terms;
    for (QWidget* w : Controls) {
        if (Long.contains(w)) {
            terms << QuoteIfBlank(LongValueColumn(w)) + QStringLiteral(" = ") + Long.term(w);
            continue;
        }
        auto* edit = qobject_cast<TBVMaskEdit*>(w);
        if (!writesChange(edit, NoUpdateField))
            continue;
        const QString name = QuoteIfBlank(edit->FieldName);
        if (IsNullMarker(edit->Hint)) {
            terms << name + QStringLiteral(" = null");
            continue;
        }
        const QString text = edit->text();
        if (edit->FieldType == ftDate || edit->FieldType == ftDateTime) {
            const bool valid = edit->FieldType == ftDate ? IsValidDate(text) : IsValidDateTime(text);
            if (!valid) {
                edit->Hint = QStringLiteral("null");
                terms << name + QStringLiteral(" = null");
                continue;
            }
        }
        terms << name + QStringLiteral(" = ") + EditLiteral(edit);
        edit->Hint = text;
    }
    if (terms.isEmpty())
        return {};
    QStringList lines{QStringLiteral("UPDATE ") + QuoteTableName(Table) + QStringLiteral(" SET ")};
    for (int i = 0; i < terms.size(); ++i)
        lines << terms.at(i) + (i + 1 < terms.size() ? QStringLiteral(",") : QString());
    lines << KeyCondition;
    return lines;
}

QString RebuiltRecordClause(const QString& NoUpdateField, const QList<QWidget*>& Controls, const QStringList& KeyParts,
                            bool UnwrittenDateTimes)
{
    std::vector<ClauseTerm> terms;
    for (QWidget* w : Controls) {
        if (auto* edit = qobject_cast<TBVMaskEdit*>(w)) {
            // A computed value may change with those written: it selects nothing.
            if (edit->FieldType == ftAutoInc || HoldsGeneratedColumn(edit))
                continue;
            QString condition;
            if (writesChange(edit, NoUpdateField))
                condition = MatchCondition(edit, EditLiteral(edit));
            else if (UnwrittenDateTimes || edit->FieldType != ftDateTime)
                condition = StoredCondition(edit);
            terms.push_back({edit->FieldName.toLower(), condition});
        } else if (auto* memo = qobject_cast<TBVMemo*>(w); memo && !HoldsGeneratedColumn(memo)) {
            // The text the update writes, or the one stored.
            const bool written = (NoUpdateField.isEmpty() || memo->FieldName.toUpper() != NoUpdateField)
                                 && ChangedByUser(memo);
            terms.push_back({memo->FieldName.toLower(), written ? WrittenLongTextCondition(memo) : StoredCondition(memo)});
        }
    }
    return RecordClauseOf(terms, KeyParts);
}

bool UpdateShownRecord(TablePageEnv& env)
{
    MainState& s = env.state;
    Ui::TForm_Main& ui = env.ui;
    Query& query = *env.sources.Query;
    if (s.RecordIndex < 0 || s.RecordIndex >= s.RecordKeys.size())
        return false;

    // The record is addressed by its key before editing.
    const RecordKey key = ShownRecordKey(s);
    const QString noUpdate = NoUpdateFieldOf(s, s.CurrentTable);
    const QList<QWidget*> controls = PageControls(ui);

    // A number no column can hold, and a text the drivers would cut at a NUL, are refused before
    // anything is written; the field keeps the focus.
    for (QWidget* w : controls) {
        auto* edit = qobject_cast<TBVMaskEdit*>(w);
        if (writesChange(edit, noUpdate) && !IsNullMarker(edit->Hint)
            && (RefuseNumberOutOfRange(edit) || RefuseNulCharacter(edit)))
            return false;
    }
    for (TBVMemo* memo : MemosToStore(controls, noUpdate, true))
        if (RefuseNulCharacter(memo))
            return false;

    // Declined, nothing is written and the values stay as typed.
    const int meant = RowsMeant(query, s.CurrentTable, key, QStringLiteral("change"));
    if (meant == 0)
        return false;

    // Values, long text and pictures go in one statement under the condition that was counted, so
    // that it writes no row but those: a second statement under the values just written could
    // select another row that holds them.
    const LongValues changedLong(MemosToStore(controls, noUpdate, true), PicturesToStore(controls, true));
    const QStringList lines = UpdateStatementLines(s.CurrentTable, noUpdate, controls, KeyCondition(s, key), changedLong);
    if (lines.isEmpty()) {
        ShowRecord(env);  // nothing changed, nothing sent
        return true;
    }

    QString failure;
    bool noneMet = false;
    try {
        RecordWrite write(env.databaseName);
        query.close();
        query.sql().clear();
        query.sql() << lines;
        failure = RunRecordStatement(query, changedLong, s.CurrentTable, QStringLiteral("U"));
        const int affected = query.rowsAffected();
        query.close();
        if (failure.isEmpty() && affected == 0)
            noneMet = true;
        else if (failure.isEmpty() && affected > meant)
            failure = TooManyRowsFailure(affected, meant, s.CurrentTable, QStringLiteral("U"),
                                         lines.join(QStringLiteral("\r\n")));
        if (failure.isEmpty() && !noneMet)
            failure = write.commit(s.CurrentTable, QStringLiteral("U"));
    } catch (const std::exception& error) {
        // The transaction could not be opened (the link is lost and cannot be made again).
        failure = DmlFailureText(s.CurrentTable, QStringLiteral("U"), QString::fromUtf8(error.what()),
                                 lines.join(QStringLiteral("\r\n")));
    }
    // Nothing stored: the values stay as typed, in update mode, to be tried again or given up
    // with Esc; the page is not read again (a second failure would only say the same again).
    if (noneMet) {
        AppMessageDlg(ChangedByAnotherUser(QStringLiteral("U")), mtError, mbOK);
        return false;
    }
    if (!failure.isEmpty()) {
        ReportNothingStored(failure, kNothingStored);
        return false;
    }

    // Every entry that selected the row written now selects it by what it holds.
    const QString entry = writtenEntry(query, s, key, noUpdate, controls);
    if (key.kind == KeyKind::Clause)
        std::replace(s.RecordKeys.begin(), s.RecordKeys.end(), key.entry, entry);
    else
        s.RecordKeys[s.RecordIndex] = entry;
    // The page shows what is stored, the values the database computes with them.
    ShowRecord(env);
    return true;
}

void BitBtn_RemoveClick(TablePageEnv& env, QObject*)
{
    MainState& s = env.state;
    Ui::TForm_Main& ui = env.ui;
    Query& query = *env.sources.Query;

    if (AppMessageDlg(QStringLiteral("Are you sure you want to delete the current ") + s.CurrentTable.toUpper()
                          + QStringLiteral(" Record?"),
                      mtConfirmation, mbYes | mbNo)
            != mrYes
        || s.RecordIndex < 0 || s.RecordIndex >= s.RecordKeys.size()) {
        SetButtons(s, ui);
        return;
    }
    // The stored key, not an edited text, names the record to delete.
    const RecordKey key = ShownRecordKey(s);

    // A record known only by its values takes every row holding the same values with it.
    const int meant = RowsMeant(query, s.CurrentTable, key, QStringLiteral("delete"));
    if (meant == 0) {
        SetButtons(s, ui);
        return;
    }
    setStatus(env, QStringLiteral("Deleting Record"));

    QString failure;
    bool noneMet = false;
    const QStringList lines{QStringLiteral("DELETE FROM ") + QuoteTableName(s.CurrentTable), KeyCondition(s, key)};
    try {
        RecordWrite write(env.databaseName);
        query.close();
        query.sql().clear();
        query.sql() << lines;
        failure = RunDml(query, s.CurrentTable, QStringLiteral("D"));
        const int affected = query.rowsAffected();
        query.close();
        if (failure.isEmpty() && affected == 0)
            noneMet = true;
        else if (failure.isEmpty() && affected > meant)
            failure = TooManyRowsFailure(affected, meant, s.CurrentTable, QStringLiteral("D"),
                                         lines.join(QStringLiteral("\r\n")));
        else if (failure.isEmpty())
            failure = write.commit(s.CurrentTable, QStringLiteral("D"));
    } catch (const std::exception& error) {
        // The transaction could not be opened (the link is lost and cannot be made again).
        failure = DmlFailureText(s.CurrentTable, QStringLiteral("D"), QString::fromUtf8(error.what()),
                                 lines.join(QStringLiteral("\r\n")));
    }
    if (noneMet) {
        AppMessageDlg(ChangedByAnotherUser(QStringLiteral("D")), mtError, mbOK);
        // The page shows what is stored now, or says that the record is gone; the message said why.
        ShowRecord(env, FetchFailure::Silent);
        SetButtons(s, ui);
        return;
    }
    if (!failure.isEmpty()) {
        // The record is as it was and the page still shows it: it is not read again.
        ReportNothingStored(failure, QStringLiteral("Nothing was deleted."));
        setStatus(env, RecordStatusText(s, GetConnectionText(s, ui.StatusBar)));
        SetButtons(s, ui);
        return;
    }

    // The entry goes only with its record; for values shared by several rows, every entry that
    // selected one of them goes too.
    if (key.kind == KeyKind::Clause) {
        const int before = int(s.RecordKeys.mid(0, s.RecordIndex).count(key.entry));
        s.RecordKeys.removeAll(key.entry);
        s.RecordIndex -= before;
    } else {
        s.RecordKeys.removeAt(s.RecordIndex);
    }

    try {
        if (!s.RecordKeys.isEmpty()) {
            if (s.RecordIndex > s.RecordKeys.size() - 1)
                --s.RecordIndex;
            if (s.RecordIndex > -1)
                ShowRecord(env);
        } else {
            s.RecordIndex = -1;
            ClearTablePage(ui);
            setStatus(env, s.CurrentTable.toUpper() + QStringLiteral("   Record  0 of 0          ")
                               + GetConnectionText(s, ui.StatusBar));
        }
    } catch (...) {
        // What follows a removal is only shown; a failure to show it is no failure of the removal.
    }
    SetButtons(s, ui);
}
