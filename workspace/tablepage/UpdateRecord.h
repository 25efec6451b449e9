#pragma once
// Writing the shown record back (update mode's Execute) and removing it (Remove, Ctrl+R).
#include <QList>
#include <QString>
#include <QStringList>

#include "workspace/tablepage/RecordStatements.h"

struct MainState;
class QObject;
class QWidget;
struct TablePageEnv;

// The column of Table that updates never write (NOUPDATEFIELDS), upper case; empty when none.
QString NoUpdateFieldOf(const MainState& state, const QString& Table);

// Writes what the user changed on the page (values, pictures, long text) to the shown record as
// one statement, and shows the record again from the database. Nothing changed: nothing is sent.
// False when nothing was stored: a number no column holds, the user declined to change every row
// that holds the same values as a key-less record, or the statement failed or met no row (reported
// with a sentence that says so); the page then keeps what was typed and is not read again.
bool UpdateShownRecord(TablePageEnv& env);

// Asks, deletes the shown record and shows the one that takes its place. A DELETE that meets no
// row, or more than meant, or fails, deletes nothing and leaves the record in the list; the page
// is read again only when another user changed or removed the record.
void BitBtn_RemoveClick(TablePageEnv& env, QObject* Sender);

// The UPDATE lines for the edits the user changed and the long text and pictures in Long, in
// control order, ending with KeyCondition; empty when no column is to be written. Marks a date
// that does not convert null, and every written edit's marker its text.
QStringList UpdateStatementLines(const QString& Table, const QString& NoUpdateField, const QList<QWidget*>& Controls,
                                 const QString& KeyCondition, const LongValues& Long = {});
// The clause that finds a key-less record again once the changes are written: the stored value of
// each column, long text included, the written value of each changed one; only those of KeyParts
// when each holds a value. Empty when no part is left. Without UnwrittenDateTimes, the date-times
// the update does not write select nothing: the database may set those itself as it writes the
// row (ON UPDATE CURRENT_TIMESTAMP, a trigger).
QString RebuiltRecordClause(const QString& NoUpdateField, const QList<QWidget*>& Controls,
                            const QStringList& KeyParts = {}, bool UnwrittenDateTimes = true);
