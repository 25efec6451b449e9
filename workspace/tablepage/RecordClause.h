#pragma once
// What a stored clause compares to pick out a record of a table without a serial or unique column:
// the columns of the key the database declares when the row holds a value in each of them, else
// every column that can be compared, long text included; and how a long text is compared.
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;
class TBVMemo;
namespace platform::engine { class Field; }

// Texts up to this many characters are compared whole. A longer one is compared by its length and
// SHA-256 digest where the database computes one (PostgreSQL, MySQL), so that a found record's
// clause stays short however long its texts; SQLite computes none and compares it whole.
constexpr int kWholeLongText = 256;

// True when the connected database compares long text with "=" (SQLite, PostgreSQL, MySQL); on
// any other a long text takes no part in a clause.
bool ComparesLongText();

// The condition that selects the long text Text in the column Name (as a statement writes it).
QString LongTextTerm(const QString& Name, const QString& Text);
// The condition that selects the stored long text of Field in the column Name: "IS NULL" for
// NULL; empty where long text is not compared.
QString StoredLongTextCondition(const QString& Name, const platform::engine::Field& Field);
// The condition that selects the text Memo writes (MemoTextToStore, or NULL): an empty text also
// as NULL, as some databases store it so. Empty where long text is not compared.
QString WrittenLongTextCondition(const TBVMemo* Memo);

// One column's condition in a clause being built, by its lower-case column name.
struct ClauseTerm {
    QString column;
    QString condition;
};

// The stored clause made of Terms: the terms of KeyParts alone when each of them has one that
// selects a value (no "IS NULL"), else every term. "WHERE " + the terms joined by Separator;
// empty when there is no term.
QString RecordClauseOf(const std::vector<ClauseTerm>& Terms, const QStringList& KeyParts,
                       const QString& Separator = QStringLiteral(" AND "));
