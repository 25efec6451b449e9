/*
 * Builds the parts that the Table page's INSERT, UPDATE and DELETE statements share, and runs
 * those statements. The page's key comes from MainState: the key column, else a unique column that
 * HasUniqueColumn confirms, else a stored clause. ShownRecordKey turns the RecordKeys entry at
 * RecordIndex into a condition through KeyCondition and KeyLiteral. LongValues names the memo and
 * picture parameters in term() and binds them in bind(), so the statement text must be written
 * with term() before RunRecordStatement binds and runs it. RecordWrite keeps one transaction open
 * from construction until commit, or rolls it back on destruction.
 */
#include "workspace/tablepage/RecordStatements.h"

#include "app/MainState.h"
#include "components/BVMaskEdit.h"
#include "components/BVMemo.h"
#include "components/BVValid.h"
#include "components/Utils.h"
#include "platform/engine/Engine.h"
#include "workspace/tablepage/BVImage.h"
#include "workspace/tablepage/BlobPictures.h"
#include "workspace/tablepage/ColumnList.h"
#include "workspace/tablepage/LongText.h"
#include "workspace/tablepage/RecordDisplay.h"
#include "workspace/tablepage/ValueChecks.h"
#include "workspace/tablepage/ValueTerms.h"

#include <algorithm>

using namespace platform::engine;

namespace {

// Looks up a column's field type in the page's column list, whose names are compared in lower
// case. Gives ftUnknown when the column is absent or its entry holds no object.
int columnType(const MainState& state, const QString& column)
{
    const QString lower = column.toLower();
    for (const auto& [name, object] : state.ColumnList)
        if (name == lower && object)
            return object->ColumnType;
    return ftUnknown;
}

} // namespace

// Without a lower-cased copy: export reads it for every field of every record.
bool IsNullMarker(const QString& marker) { return marker.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0; }

// A non-empty KeyColumn wins even when a unique column is also configured. A configured unique
// column counts only while HasUniqueColumn agrees; otherwise the page falls back to a clause.
KeyKind PageKeyKind(const MainState& state)
{
    if (!state.KeyColumn.isEmpty())
        return KeyKind::Serial;
    if (!state.UniqueColumn.isEmpty() && HasUniqueColumn(state))
        return KeyKind::Unique;
    return KeyKind::Clause;
}

QString PageKeyColumn(const MainState& state)
{
    switch (PageKeyKind(state)) {
    case KeyKind::Serial:
        return state.KeyColumn;
    case KeyKind::Unique:
        if (auto* edit = qobject_cast<TBVMaskEdit*>(state.UniqueControl))
            return edit->FieldName;
        return state.UniqueColumn;
    case KeyKind::Clause:
        break;
    }
    return {};
}

RecordKey ShownRecordKey(const MainState& state)
{
    RecordKey key;
    key.kind = PageKeyKind(state);
    key.name = PageKeyColumn(state);
    // When RecordIndex is out of range, for example -1 with no record shown, entry and value stay
    // empty.
    if (state.RecordIndex >= 0 && state.RecordIndex < state.RecordKeys.size())
        key.entry = key.value = state.RecordKeys.at(state.RecordIndex);
    // An entry that is a NUL followed by "WHERE a = 1" becomes a Clause key with no name, whose
    // value is "WHERE a = 1".
    if (IsNullKeyEntry(key.entry)) {
        key.kind = KeyKind::Clause;
        key.name.clear();
        key.value = NullKeyClause(key.entry);
    }
    return key;
}

QString KeyLiteral(const MainState& state, const QString& keyName, const QString& value)
{
    // On ORACLE the row identifier is quoted as text. Elsewhere it is typed as ftAutoInc, so
    // KeyValueLiteral writes it bare when it is a number.
    if (keyName == QLatin1String("rowid")) {
        const bool oracle = state.CurrentDatabase && state.CurrentDatabase->DBType == QLatin1String("ORACLE");
        return oracle ? SqlLiteral(ftString, value) : KeyValueLiteral(ftAutoInc, value);
    }
    int type = columnType(state, keyName);
    // A serial column the list does not know is taken for a number, as the record display does.
    if (type == ftUnknown && keyName.compare(state.KeyColumn, Qt::CaseInsensitive) == 0)
        type = ftAutoInc;
    return KeyValueLiteral(type, value);
}

QString KeyCondition(const MainState& state, const RecordKey& key)
{
    // The stored clause already starts with its own "WHERE ", so it is returned as it is.
    if (key.kind == KeyKind::Clause)
        return key.value;
    return QStringLiteral("WHERE ") + QuoteIfBlank(key.name) + QStringLiteral(" = ")
           + KeyLiteral(state, key.name, key.value);
}

QString EditLiteral(const TBVMaskEdit* edit)
{
    // The null marker is checked first, ignoring case, so a marked edit writes null whatever text
    // it still shows.
    if (IsNullMarker(edit->Hint))
        return QStringLiteral("null");
    const QString text = edit->text();
    switch (edit->FieldType) {
    case ftBoolean:
        return QLatin1Char('\'') + BooleanToBit(text) + QLatin1Char('\'');
    case ftDate:
        return SqlLiteral(ftDate, text);
    case ftDateTime:
        return SqlLiteral(ftDateTime, DateTimeTextOrDefault(text));
    case ftFloat: {
        const QString number = SqlLiteral(ftFloat, text);
        const auto value = StrToFloat(number);
        // For example, text "-0" gives the number "-0", which converts to 0, so the edit writes
        // the quoted '-0'.
        if (number.startsWith(QLatin1Char('-')) && value && *value == 0)
            return QLatin1Char('\'') + number + QLatin1Char('\'');
        return number;
    }
    case ftSmallint:
    case ftInteger:
    case ftString:
        return SqlLiteral(edit->FieldType, text);
    default:
        // For these other types, empty text is written as null rather than as an empty string.
        return text.isEmpty() ? QStringLiteral("null") : SqlLiteral(ftString, text);
    }
}

QString MatchCondition(const TBVMaskEdit* edit, const QString& Literal)
{
    return TypedValueTerm(QuoteIfBlank(edit->FieldName), edit->FieldType, edit->Match, Literal);
}

namespace {

QString failurePhrase(const QString& Kind)
{
    // Kind is compared in upper case, so "d" and "D" both read as a delete. An unknown kind is put
    // into the message as it was given.
    const QString kind = Kind.toUpper();
    if (kind == QLatin1String("A"))
        return QStringLiteral("when writing to");
    if (kind == QLatin1String("D"))
        return QStringLiteral("when deleting from");
    if (kind == QLatin1String("U"))
        return QStringLiteral("when updating");
    return Kind;
}

} // namespace

QString DmlFailureText(const QString& Table, const QString& Kind, const QString& Message, const QString& Sql)
{
    // For example, table T and kind "D" give "An error occured when deleting from the T table.",
    // then "\r", the database's message, a blank line and the statement's lines joined by "\r\n".
    return QStringLiteral("An error occured ") + failurePhrase(Kind) + QStringLiteral(" the ") + Table
           + QStringLiteral(" table.") + QStringLiteral("\r") + Message + QStringLiteral("\r\n\r\n") + Sql;
}

QString RunRecordStatement(Query& Query, const LongValues& Long, const QString& Table, const QString& Kind, bool Opens)
{
    // Binding sits inside the try, so any std::exception thrown while binding is returned as
    // failure text, just like one thrown by the statement.
    try {
        Long.bind(Query);
        if (Opens)
            Query.open();
        else
            Query.execSQL();
        return {};
    } catch (const std::exception& error) {
        return DmlFailureText(Table, Kind, QString::fromUtf8(error.what()), Query.sql().join(QStringLiteral("\r\n")));
    }
}

QString RunDml(Query& Query, const QString& Table, const QString& Kind)
{
    // The empty LongValues binds nothing, and Opens keeps its default of false, so the statement
    // is executed rather than opened.
    return RunRecordStatement(Query, {}, Table, Kind);
}

bool ExecuteDml(Query& Query, const QString& Table, const QString& Kind)
{
    const QString failure = RunDml(Query, Table, Kind);
    if (!failure.isEmpty())
        AppMessageDlg(failure, mtError, mbOK);
    return failure.isEmpty();
}

namespace {

QString memoParameter(qsizetype index)
{
    // Index 0 gives "MemoText", index 1 "MemoText2" and index 2 "MemoText3": the first name has no
    // number, and the numbering goes on from 2.
    return index == 0 ? QStringLiteral("MemoText") : QStringLiteral("MemoText") + QString::number(index + 1);
}

QString pictureParameter(qsizetype index)
{
    return index == 0 ? QStringLiteral("IMAGE") : QStringLiteral("IMAGE") + QString::number(index + 1);
}

} // namespace

LongValues::LongValues(QList<TBVMemo*> Memos, QList<TBVImage*> Pictures)
    : memos_(std::move(Memos)), pictures_(std::move(Pictures))
{
}

bool LongValues::contains(const QWidget* Control) const
{
    return std::find(memos_.begin(), memos_.end(), Control) != memos_.end()
           || std::find(pictures_.begin(), pictures_.end(), Control) != pictures_.end();
}

QString LongValues::term(const QWidget* Control) const
{
    // term and bind use the same index and the same null test, so a parameter is bound exactly
    // where term wrote it into the statement. A control in neither list gives an empty term.
    for (qsizetype i = 0; i < memos_.size(); ++i)
        if (memos_.at(i) == Control)
            return MemoWritesNull(memos_.at(i)) ? QStringLiteral("null") : QLatin1Char(':') + memoParameter(i);
    for (qsizetype i = 0; i < pictures_.size(); ++i)
        if (pictures_.at(i) == Control)
            return PictureWritesNull(pictures_.at(i)) ? QStringLiteral("null") : QLatin1Char(':') + pictureParameter(i);
    return {};
}

void LongValues::bind(Query& Query) const
{
    // A memo that writes null gets no binding, matching the bare "null" that term() put into the
    // statement text.
    for (qsizetype i = 0; i < memos_.size(); ++i)
        if (!MemoWritesNull(memos_.at(i)))
            Query.paramByName(memoParameter(i)).setMemo(MemoTextToStore(memos_.at(i)));
    for (qsizetype i = 0; i < pictures_.size(); ++i)
        if (!PictureWritesNull(pictures_.at(i)))
            BindPicture(Query.paramByName(pictureParameter(i)), pictures_.at(i));
}

QString LongValueColumn(const QWidget* Control)
{
    // Any control that is not a memo reaches ImageColumnName through a cast, which gives a null
    // pointer for a widget that is not a TBVImage.
    if (auto* memo = qobject_cast<const TBVMemo*>(Control))
        return memo->FieldName;
    return ImageColumnName(qobject_cast<const TBVImage*>(Control));
}

RecordWrite::RecordWrite(const QString& DatabaseName)
{
    Database* database = Session::instance().findDatabase(DatabaseName);
    if (!database)
        throw EngineError(QStringLiteral("The database '%1' is not connected.").arg(DatabaseName));
    // database_ is set only after the transaction has started, so commit and rollback act only on
    // a transaction that really opened.
    database->startTransaction();
    database_ = database;
}

RecordWrite::~RecordWrite()
{
    rollback();
}

QString RecordWrite::commit(const QString& Table, const QString& Kind)
{
    Database* database = database_;
    // The pointer is cleared before committing, so the destructor's rollback does nothing after a
    // commit, whether the commit succeeded or failed. A second commit, or a commit after a
    // rollback, returns empty.
    database_ = nullptr;
    if (!database)
        return {};
    try {
        database->commit();
        return {};
    } catch (const std::exception& error) {
        return DmlFailureText(Table, Kind, QString::fromUtf8(error.what()), QStringLiteral("COMMIT"));
    }
}

void RecordWrite::rollback()
{
    if (database_)
        database_->rollback();
    // Clearing the pointer makes rollback run at most once per transaction.
    database_ = nullptr;
}

QString ChangedByAnotherUser(const QString& Kind)
{
    // Only "D", in either case, gets the "nothing was deleted" text. Every other kind gets
    // "nothing was stored".
    return Kind.toUpper() == QLatin1String("D")
               ? QStringLiteral("The record was changed or removed by another user; nothing was deleted.")
               : QStringLiteral("The record was changed or removed by another user; nothing was stored.");
}

QString TooManyRowsFailure(int Affected, int Meant, const QString& Table, const QString& Kind, const QString& Sql)
{
    // For example, Affected 3, Meant 1 and Kind "U" give "The statement would have changed 3
    // records, not the 1 meant.", wrapped in DmlFailureText.
    const QString verb = Kind.toUpper() == QLatin1String("D") ? QStringLiteral("deleted") : QStringLiteral("changed");
    // More than Meant, which is at least one: always more than one record.
    return DmlFailureText(Table, Kind,
                          QStringLiteral("The statement would have ") + verb + QLatin1Char(' ') + QString::number(Affected)
                              + QStringLiteral(" records, not the ") + QString::number(Meant) + QStringLiteral(" meant."),
                          Sql);
}

void ReportNothingStored(const QString& Failure, const QString& NothingStored)
{
    // The failure comes first, then a blank line, then NothingStored, all shown in one error
    // dialog with an OK button.
    AppMessageDlg(Failure + QStringLiteral("\r\n\r\n") + NothingStored, mtError, mbOK);
}
