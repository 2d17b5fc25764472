#pragma once

// Identifiers of the attached food library's foods. A library food is offered, and copied into the user's tables,
// under a uuid-shaped text built from its library number, so that a reference to it names the same row before and
// after the copy:
//
//   food              hex(fdc_id, 8)      + "-0000-4000-8000-" + hex(fdc_id, 12)
//   copied serving    hex(rowid, 8)       + "-0002-4000-8000-" + hex(fdc_id, 12)
//   copied nutrient   hex(nutrient_id, 8) + "-0003-4000-8000-" + hex(fdc_id, 12)
//
// Numbers must stay below 2^32 for the text to keep its 36 characters.

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tvl {

class LibraryFoodId {
public:
    LibraryFoodId() = delete;

    // The library food identifiers of a list, each once in first-seen order with its number, and the other
    // uuids in input order with their repeats.
    struct Parts {
        QList<std::pair<QString, qint64>> library;
        QStringList others;
    };

    static QString uuidOf(qint64 fdcId);
    static QString servingUuidOf(qint64 servingRowId, qint64 fdcId);
    static QString nutrientUuidOf(qint64 nutrientId, qint64 fdcId);
    // The library number inside a library food identifier; nothing for any other text (a random uuid, a copied
    // serving or nutrient identifier, a food identifier whose two numbers differ).
    static std::optional<qint64> fdcIdOf(const QString& uuid);
    static Parts partition(const QStringList& uuids);
    // Lower-case hexadecimal of a non-negative n, padded with "0" to `width`; a longer form is kept whole.
    static QString hex(qint64 n, int width);

    // What every library food identifier has from position 8 to 24.
    static inline const QString foodMarker = QStringLiteral("-0000-4000-8000-");
};

}  // namespace tvl
