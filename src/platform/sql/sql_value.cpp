/*
 * Converts a value to an integer, real or text whatever type it holds; NULL becomes 0, 0.0 or a
 * null QString.
 */
#include "platform/sql/sql_value.h"

#include "platform/sql/value_text.h"
#include "platform/text/number_format.h"

namespace tvl {

qint64 SqlValue::toInteger() const {
    if (isInteger()) return integer();
    if (isReal()) {
        const double d = real();
        // Both comparisons are false for NaN, so the negated test catches it too.
        if (!(d > -9.2e18 && d < 9.2e18)) return 0;  // out of range or NaN: no undefined conversion
        // The cast drops the fraction: -2.7 gives -2.
        return static_cast<qint64>(d);
    }
    if (isText()) return text().trimmed().toLongLong();
    return 0;
}

double SqlValue::toReal() const {
    if (isReal()) return real();
    if (isInteger()) return static_cast<double>(integer());
    if (isText()) return text().trimmed().toDouble();
    return 0.0;
}

QString SqlValue::toText() const {
    if (isText()) return text();
    if (isInteger()) return QString::number(integer());
    if (isReal()) return shortestRealText(real());
    return QString();
}

// Quotes inside the text are not doubled, so the result is not an SQL literal.
QString SqlValue::debugText() const {
    if (isNull()) return QStringLiteral("NULL");
    if (isText()) return QLatin1Char('\'') + text() + QLatin1Char('\'');
    return toText();
}

}  // namespace tvl
