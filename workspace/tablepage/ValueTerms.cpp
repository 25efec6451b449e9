#include "workspace/tablepage/ValueTerms.h"

#include "platform/engine/Engine.h"
#include "workspace/tablepage/ExactReals.h"
#include "workspace/tablepage/ShownValues.h"
#include "workspace/tablepage/ValueChecks.h"

#include <QRegularExpression>

using namespace platform::engine;

namespace {

QString quoted(const QString& text) { return SqlLiteral(ftString, text); }

bool isIntegerType(int type) { return type == ftSmallint || type == ftInteger || type == ftAutoInc; }

// The column's text, as the database writes its values: only PostgreSQL's columns compare so.
QString columnText(const QString& name) { return QStringLiteral("CAST(") + name + QStringLiteral(" AS text)"); }

} // namespace

QString StoredValueTerm(const QString& Name, int ColumnType, const Field& value, const Field* exact)
{
    if (exact && !exact->isNull() && IsPrintedReal(*exact))
        return PrintedRealTerm(Name, exact->storedText());
    if (value.isNull())
        return Name + QStringLiteral(" IS NULL");
    if (IsPrintedReal(value))
        return PrintedRealTerm(Name, value.storedText());
    if (ColumnType == ftDateTime || ColumnType == ftBlob || ColumnType == ftGraphic)
        return {};
    if (value.match() != ValueMatch::Equality)
        return columnText(Name) + QLatin1Char('=') + quoted(value.storedText());
    // A value of another kind than the column's (SQLite keeps any) is the text it is stored as,
    // which the database reads in the column's way as it read it when it stored it.
    if (value.heldAsText())
        return Name + QLatin1Char('=') + quoted(value.storedText());
    switch (ColumnType) {
    case ftDate: {
        static const QRegularExpression plainDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        const QString stored = value.storedText();
        return Name + QLatin1Char('=')
               + (plainDate.match(stored).hasMatch() ? QStringLiteral("{d '") + stored + QStringLiteral("'}")
                                                     : quoted(stored));
    }
    case ftFloat:
        // A number quoted: the database reads it in the column's own type, exactly (PostgreSQL's
        // real, double and numeric alike).
        return Name + QLatin1Char('=') + quoted(FloatFieldText(value));
    case ftBoolean:
        // Quoted: PostgreSQL has no boolean = integer, while '1' converts on every database.
        return Name + QStringLiteral("='") + BooleanToBit(value.asString()) + QLatin1Char('\'');
    default:
        if (isIntegerType(ColumnType) && isIntegerType(value.dataType()))
            return Name + QLatin1Char('=') + value.asString();
        return Name + QLatin1Char('=') + quoted(value.storedText());
    }
}

QString TypedValueTerm(const QString& Name, int ColumnType, ValueMatch Match, const QString& Literal)
{
    if (Literal == QLatin1String("null"))
        return Name + QStringLiteral(" IS NULL");
    if (Literal == QLatin1String("''"))
        return QLatin1Char('(') + Name + QStringLiteral("='' OR ") + Name + QStringLiteral(" IS NULL)");
    // Read in the column's own type first, the typed text becomes the text the database writes
    // of it: '{"a":1}' a jsonb's '{"a": 1}', '( 1 , 2 )' a point's '(1,2)'.
    if (Match == ValueMatch::Text)
        return columnText(Name) + QStringLiteral("=CAST(COALESCE(") + Literal + QStringLiteral(", ") + Name
               + QStringLiteral(") AS text)");
    // A number compared bare is read as a double, which a single-precision column never equals
    // (PostgreSQL's real 6.8); quoted, the database reads it in the column's own type.
    if (ColumnType == ftFloat && !Literal.startsWith(QLatin1Char('\'')))
        return Name + QStringLiteral("='") + Literal + QLatin1Char('\'');
    return Name + QLatin1Char('=') + Literal;
}
