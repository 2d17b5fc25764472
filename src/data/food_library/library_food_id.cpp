/*
 * Builds the uuid-shaped keys of copied library rows and recognises the food form among other
 * uuids. The three builders share one layout and differ in the middle group, which keeps foods,
 * servings and nutrients with equal numbers apart. Only the food form is read back, and partition
 * relies on that to split a list.
 */
#include "data/food_library/library_food_id.h"

#include <QSet>

namespace tvl {

namespace {

QString derived(qint64 first, const char* group, qint64 fdcId) {
    return LibraryFoodId::hex(first, 8) + QLatin1String(group) + LibraryFoodId::hex(fdcId, 12);
}

// Each digit shifts the value by one hexadecimal place: "3e8" gives 3, then 62, then 1000. Callers
// pass at most 12 digits, 48 bits, so the value cannot overflow.
std::optional<qint64> hexNumber(QStringView digits) {
    qint64 value = 0;
    for (const QChar c : digits) {
        const int d = QStringView(QStringLiteral("0123456789abcdef")).indexOf(c.toLower());
        if (d < 0 || c.unicode() > 0x7f) return std::nullopt;
        value = value * 16 + d;
    }
    return value;
}

}  // namespace

QString LibraryFoodId::hex(qint64 n, int width) {
    return QString::number(n, 16).rightJustified(width, QLatin1Char('0'));
}

QString LibraryFoodId::uuidOf(qint64 fdcId) { return derived(fdcId, "-0000-4000-8000-", fdcId); }

QString LibraryFoodId::servingUuidOf(qint64 servingRowId, qint64 fdcId) {
    return derived(servingRowId, "-0002-4000-8000-", fdcId);
}

QString LibraryFoodId::nutrientUuidOf(qint64 nutrientId, qint64 fdcId) {
    return derived(nutrientId, "-0003-4000-8000-", fdcId);
}

std::optional<qint64> LibraryFoodId::fdcIdOf(const QString& uuid) {
    if (uuid.size() != 36 || QStringView(uuid).mid(8, 16) != foodMarker) return std::nullopt;
    const std::optional<qint64> head = hexNumber(QStringView(uuid).left(8));
    const std::optional<qint64> tail = hexNumber(QStringView(uuid).right(12));
    // uuidOf writes the same number at both ends, so two different numbers mean the text did not
    // come from it.
    if (!head || !tail || *head != *tail) return std::nullopt;
    return head;
}

LibraryFoodId::Parts LibraryFoodId::partition(const QStringList& uuids) {
    Parts parts;
    QSet<QString> seen;
    for (const QString& uuid : uuids) {
        if (const std::optional<qint64> number = fdcIdOf(uuid)) {
            if (!seen.contains(uuid)) {
                seen.insert(uuid);
                parts.library.append({uuid, *number});
            }
        } else {
            parts.others.append(uuid);
        }
    }
    return parts;
}

}  // namespace tvl
