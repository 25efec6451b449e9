#include "workspace/tablepage/ValueTerms.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SqlDialect.h"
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

// A number with a fraction or an exponent: SQLite's driver gives a REAL with 15 digits, which
// selects another value or none.
bool isFractionalNumber(const QString& text)
{
    bool whole = false;
    text.toLongLong(&whole);
    bool number = false;
    text.toDouble(&number);
    return number && !whole;
}

// The stored date and time whose text the driver gave as Stored, compared with the database's own
// text of each value, which holds the fraction of a second the database keeps and the page does not
// show. Empty where no text of the value compares for certain.
QString storedClockTerm(const QString& name, const QString& stored)
{
    switch (CurrentSqlDialect().product) {
    case SqlProduct::PostgreSQL: {
        // psqlODBC gives the server's text of a timestamp, and of a timestamp with time zone the
        // text in the session's zone without its offset: in both the text of the value read as a
        // timestamp. Only infinity comes as the last second of 9999, -infinity as 9999 BC, and
        // any year past 9999 as "0000-00-00 00:00:00".
        const QString local = QStringLiteral("CAST(") + name + QStringLiteral(" AS timestamp)");
        const QString text = QStringLiteral("CAST(") + local + QStringLiteral(" AS text)");
        if (stored == QLatin1String("9999-12-31 23:59:59"))
            return text + QStringLiteral(" IN ('9999-12-31 23:59:59', 'infinity')");
        if (stored == QLatin1String("9999-01-01 00:00:00 BC"))
            return text + QStringLiteral("='-infinity'");
        if (stored == QLatin1String("0000-00-00 00:00:00"))
            return QStringLiteral("(") + local + QStringLiteral(">='10000-01-01' AND ") + local
                   + QStringLiteral("<'infinity')");
        return text + QLatin1Char('=') + quoted(stored);
    }
    case SqlProduct::MySQL:
        // The driver gives the server's own text, fraction digits and zero dates included. Compared
        // by "=", a TIMESTAMP of the hour a clock change repeats would select one of the two rows
        // that show that text, perhaps not its own; by its text it selects both.
        return QStringLiteral("CAST(") + name + QStringLiteral(" AS CHAR)=") + quoted(stored);
    case SqlProduct::SQLite:
        // Kept as the text (or number) it was written as, and given as stored.
        if (isFractionalNumber(stored))
            return {};
        return name + QLatin1Char('=') + quoted(stored);
    default:
        return {};
    }
}

} // namespace

QString StoredValueTerm(const QString& Name, int ColumnType, const Field& value, const Field* exact)
{
    if (exact && !exact->isNull() && IsPrintedReal(*exact))
        return PrintedRealTerm(Name, exact->storedText());
    if (value.isNull())
        return Name + QStringLiteral(" IS NULL");
    if (IsPrintedReal(value))
        return PrintedRealTerm(Name, value.storedText());
    if (ColumnType == ftBlob || ColumnType == ftGraphic)
        return {};
    if (ColumnType == ftDateTime)
        return storedClockTerm(Name, value.storedText());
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
