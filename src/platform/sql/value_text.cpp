#include "platform/sql/value_text.h"

#include "platform/text/number_format.h"

namespace tvl {

QString setText(const QStringList& items) {
    return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString listText(const QList<double>& items) {
    QStringList parts;
    parts.reserve(items.size());
    for (double d : items) parts << shortestRealText(d);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace tvl
