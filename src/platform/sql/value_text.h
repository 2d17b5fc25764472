#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cmath>
#include <optional>

namespace tvl {

inline QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
// At most `max` characters of `text` (a character never split in two); a longer text is cut there and ends in
// "… (N characters)". Messages show values this way, so a failure never carries a whole note or row.
QString cappedText(const QString& text, qsizetype max);
inline constexpr qsizetype kMessageValueLength = 40;

// "{a, b}"
QString setText(const QStringList& items);
// "[1.0, 2.5]": each as shortestRealText
QString listText(const QList<double>& items);

// "Value(<text>)" for a present value, "Value(null)" for present null, "Value.absent()" when absent.
template <class V, class F>
QString presenceText(const V& value, F&& text) {
    if (!value.isPresent()) return QStringLiteral("Value.absent()");
    if (value.isNull()) return QStringLiteral("Value(null)");
    return QStringLiteral("Value(") + text(value.value()) + QLatin1Char(')');
}

// Equal under sameValue means equal hashes: every NaN hashes alike, and -0.0 like 0.0.
inline size_t hashValue(double v) {
    if (std::isnan(v)) return 0x7ff8;
    return ::qHash(v == 0 ? 0.0 : v);
}
inline size_t hashValue(const QList<double>& v) {
    size_t seed = 0;
    for (double d : v) seed = seed * 31 + hashValue(d);
    return seed;
}

template <class T>
size_t hashValue(const T& v) {
    using ::qHash;  // Qt's overloads live in the global namespace; ours would hide them
    if constexpr (std::is_enum_v<T>) {
        return qHash(static_cast<int>(v));
    } else {
        return qHash(v);
    }
}
template <class T>
size_t hashValue(const std::optional<T>& v) {
    return v ? hashValue(*v) + 1 : 0;
}

}  // namespace tvl
