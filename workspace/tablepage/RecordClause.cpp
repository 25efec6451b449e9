/*
 * Builds the SQL conditions that pick out a stored row by its values. LongTextTerm compares a long
 * text with "=", or by its length and SHA-256 digest where PostgreSQL or MySQL can compute one.
 * StoredLongTextCondition and WrittenLongTextCondition wrap it for a fetched field or a memo's
 * text, using "IS NULL" for NULL. RecordClauseOf joins the per-column terms into a WHERE clause.
 * It prefers the key columns' terms when each of them selects a value.
 */
#include "workspace/tablepage/RecordClause.h"

#include "components/BVMemo.h"
#include "platform/engine/Engine.h"
#include "workspace/tablepage/ColumnList.h"
#include "workspace/tablepage/LongText.h"
#include "workspace/tablepage/RecordStatements.h"

#include <QCryptographicHash>

#include <algorithm>

using platform::engine::CurrentSqlDialect;
using platform::engine::SqlProduct;
using platform::engine::SqlStringLiteral;

namespace {

// The characters of Text as the databases count them: a character outside the BMP is one.
qsizetype characterCount(const QString& Text)
{
    // Starts from UTF-16 units and drops one for each low surrogate, so a surrogate pair counts
    // once: "a😀" has size 3, one low surrogate, giving 2.
    qsizetype n = Text.size();
    for (const QChar c : Text)
        if (c.isLowSurrogate())
            --n;
    return n;
}

QString latin1(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

} // namespace

bool ComparesLongText()
{
    switch (CurrentSqlDialect().product) {
    case SqlProduct::SQLite:
    case SqlProduct::PostgreSQL:
    case SqlProduct::MySQL:
        return true;
    default:
        return false;
    }
}

QString LongTextTerm(const QString& Name, const QString& Text)
{
    const SqlProduct product = CurrentSqlDialect().product;
    // PostgreSQL compares a long text column as text: an xml column has no "=" of its own.
    const QString column = product == SqlProduct::PostgreSQL ? Name + QStringLiteral("::text") : Name;
    // A 300-character text on SQLite still takes this branch, so it is compared whole.
    if (Text.size() <= kWholeLongText || (product != SqlProduct::PostgreSQL && product != SqlProduct::MySQL))
        return column + QLatin1Char('=') + SqlStringLiteral(Text);
    // The digest of the text's UTF-8, which both databases are asked to take whatever the column's
    // own character set; the length first, which rules out nearly every other row at no cost.
    const QString length = QString::number(characterCount(Text));
    // toHex gives lowercase hex, the form that encode(..., 'hex') and SHA2 return, so the string
    // comparison can match.
    const QString digest = latin1(QCryptographicHash::hash(Text.toUtf8(), QCryptographicHash::Sha256).toHex());
    if (product == SqlProduct::PostgreSQL)
        return QStringLiteral("(length(") + column + QStringLiteral(")=") + length + QStringLiteral(" AND encode(sha256(convert_to(")
               + column + QStringLiteral(", 'UTF8')), 'hex')='") + digest + QStringLiteral("')");
    return QStringLiteral("(CHAR_LENGTH(") + column + QStringLiteral(")=") + length + QStringLiteral(" AND SHA2(CONVERT(")
           + column + QStringLiteral(" USING utf8mb4), 256)='") + digest + QStringLiteral("')");
}

QString StoredLongTextCondition(const QString& Name, const platform::engine::Field& Field)
{
    if (!ComparesLongText())
        return {};
    if (Field.isNull())
        return Name + QStringLiteral(" IS NULL");
    return LongTextTerm(Name, Field.asString());
}

QString WrittenLongTextCondition(const TBVMemo* Memo)
{
    if (!Memo || !ComparesLongText())
        return {};
    const QString name = QuoteIfBlank(Memo->FieldName);
    if (MemoWritesNull(Memo))
        return name + QStringLiteral(" IS NULL");
    const QString text = MemoTextToStore(Memo);
    // The parentheses keep the OR inside a clause joined by AND. The closing ") " ending is what
    // RecordClauseOf recognises as a NULL-admitting term.
    if (text.isEmpty())
        return QLatin1Char('(') + LongTextTerm(name, text) + QStringLiteral(" OR ") + name + QStringLiteral(" IS NULL)");
    return LongTextTerm(name, text);
}

QString RecordClauseOf(const std::vector<ClauseTerm>& Terms, const QStringList& KeyParts, const QString& Separator)
{
    QStringList all, key;
    for (const ClauseTerm& t : Terms) {
        if (t.condition.isEmpty())
            continue;
        all << t.condition;
        // A key term counts only if it selects a value. The two endings cover a plain "IS NULL"
        // and the parenthesised empty-or-NULL form.
        if (KeyParts.contains(t.column, Qt::CaseInsensitive) && !t.condition.endsWith(QLatin1String(" IS NULL"))
            && !t.condition.endsWith(QLatin1String(" IS NULL)")))
            key << t.condition;
    }
    // With KeyParts {id, code} and code NULL, key holds one term against two parts, so every term
    // is used instead.
    const QStringList& chosen = !KeyParts.isEmpty() && key.size() == KeyParts.size() ? key : all;
    return chosen.isEmpty() ? QString() : QStringLiteral("WHERE ") + chosen.join(Separator);
}
