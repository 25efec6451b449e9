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

} // namespace

QString StoredValueTerm(const QString& Name, int ColumnType, const Field& value, const Field* exact)
{
    if (exact && !exact->isNull() && IsPrintedReal(*exact))
        return PrintedRealTerm(Name, exact->storedText());
    if (value.isNull())
        return Name + QStringLiteral(" IS NULL");
    if (IsPrintedReal(value))
        return PrintedRealTerm(Name, value.storedText());
    switch (ColumnType) {
    case ftDateTime:
    case ftBlob:
    case ftGraphic:
        return {};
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
