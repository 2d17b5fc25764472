/*
 * Turns text and lists into the forms the database stores and searches, and reads lists back.
 * Search text is lower-cased, passed letter by letter through a folding table and written out as
 * words of a-z and 0-9; the full-text query is built from that same result, so both sides of a
 * search agree. The two converters are pairs whose writer and reader must keep to the same
 * separator. Nothing here holds state between calls.
 */
#include "data/database/tables/common.h"

#include "platform/ordered_set.h"
#include "platform/sql/value_text.h"
#include "platform/text/number_format.h"

#include <QUuid>

#include <cmath>

namespace tvl {

namespace {
constexpr QChar kListSeparator(0x1F);

// The folding table, applied after lower-casing.
char32_t foldedLetter(char32_t c) {
    switch (c) {
        case 0x00E0: case 0x00E1: case 0x00E2: case 0x00E3: case 0x00E4: case 0x00E5:
        case 0x0101: case 0x0103: case 0x0105:
            return U'a';
        case 0x00E8: case 0x00E9: case 0x00EA: case 0x00EB: case 0x0113: case 0x0115:
        case 0x0117: case 0x0119: case 0x011B:
            return U'e';
        case 0x00EC: case 0x00ED: case 0x00EE: case 0x00EF: case 0x0129: case 0x012B:
        case 0x012D: case 0x012F: case 0x0131:
            return U'i';
        case 0x00F2: case 0x00F3: case 0x00F4: case 0x00F5: case 0x00F6: case 0x00F8:
        case 0x014D: case 0x014F: case 0x0151:
            return U'o';
        case 0x00F9: case 0x00FA: case 0x00FB: case 0x00FC: case 0x0169: case 0x016B:
        case 0x016D: case 0x016F: case 0x0171: case 0x0173:
            return U'u';
        case 0x00F1:
            return U'n';
        case 0x00E7: case 0x0107: case 0x0109: case 0x010B: case 0x010D:
            return U'c';
        case 0x00DF:
            return U's';
        case 0x00FF: case 0x00FD: case 0x0177:
            return U'y';
        case 0x017E:
            return U'z';
        default:
            // Zero means the table has no entry, and the caller then decides whether to keep the
            // character itself.
            return 0;
    }
}
}  // namespace

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString normaliseForSearch(const QString& text) {
    const QString lower = text.toLower();
    QString out;
    out.reserve(lower.size());
    // A space is owed here and written only before a next kept character, so none can lead, trail
    // or double: "Crème,  Brûlée!" gives "creme brulee".
    bool pendingSpace = false;
    for (char32_t c : lower.toUcs4()) {
        char32_t kept = foldedLetter(c);
        if (!kept && ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9'))) kept = c;
        if (!kept) {
            pendingSpace = true;  // every other code point, a surrogate pair included, is one space
            continue;
        }
        if (pendingSpace && !out.isEmpty()) out += QLatin1Char(' ');
        pendingSpace = false;
        // Only ASCII letters and digits get this far, so one UTF-16 unit holds the value.
        out += QChar(static_cast<char16_t>(kept));
    }
    return out;
}

QString fullTextQuery(const QString& text) {
    const QStringList pieces = normaliseForSearch(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return QStringLiteral("\"\"");
    QStringList quoted;
    for (const QString& p : pieces) quoted << QLatin1Char('"') + p + QLatin1Char('"');
    // The star stands outside the quotes, where FTS5 reads it as a prefix mark: "Crème brû"
    // becomes "creme" AND "bru"*.
    quoted.last() += QLatin1Char('*');
    return quoted.join(QStringLiteral(" AND "));
}

QStringList StringSetConverter::fromSql(const QString& text) {
    if (text.isEmpty()) return {};
    OrderedSetBuilder<QString> out;
    for (const QString& piece : text.split(kListSeparator)) {
        const QString item = piece.trimmed();
        if (!item.isEmpty()) out.add(item);
    }
    return std::move(out).items();
}

// Duplicates are written as they come and dropped by fromSql.
QString StringSetConverter::toSql(const QStringList& items) {
    QStringList kept;
    for (const QString& item : items) {
        const QString t = item.trimmed();
        if (!t.isEmpty()) kept << t;
    }
    return kept.join(kListSeparator);
}

QList<double> DoubleListConverter::fromSql(const QString& text) {
    QList<double> out;
    if (text.isEmpty()) return out;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        bool ok = false;
        const double v = piece.trimmed().toDouble(&ok);
        if (ok && std::isfinite(v)) out << v;
    }
    return out;
}

QString DoubleListConverter::toSql(const QList<double>& values) {
    QStringList parts;
    parts.reserve(values.size());
    for (double v : values) parts << shortestRealText(v);
    return parts.join(QLatin1Char(','));
}

}  // namespace tvl
