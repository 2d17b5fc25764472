/*
 * Builds message text for strings, string lists and number lists; braces mark a set, brackets a
 * list.
 */
#include "platform/sql/value_text.h"

#include "platform/text/number_format.h"

namespace tvl {

QString cappedText(const QString& text, qsizetype max) {
    if (max < 0 || text.size() <= max) return text;
    qsizetype cut = max;
    // A high surrogate just before the cut would lose its partner, so it goes too: max 40 may keep
    // 39.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut) + QStringLiteral("\u2026 (%1 characters)").arg(text.size());
}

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
