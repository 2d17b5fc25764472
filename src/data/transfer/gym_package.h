#pragma once

// The gym package ("tvlgym"): one gym and the equipment it has, carried between copies of the program as a small
// UTF-8 JSON file with two-space indentation and a checksum of its canonical content. Reading refuses anything
// that is not such a package with a message meant for the user, shown unchanged, and takes control characters
// out of every text it reads (tab and line breaks stay in the description, the address and notes).

#include "platform/errors.h"

#include <nlohmann/json_fwd.hpp>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tvl {

// The one failure of reading a gym package (and of exporting a gym that is gone).
class GymPackageException : public TvlError {
public:
    using TvlError::TvlError;
};

// One piece of equipment of a package.
struct GymEquipmentEntry {
    QString equipmentKey;
    std::optional<QString> label;
    qint64 quantity = 1;
    std::optional<double> maxLoadKg;
    QList<double> incrementsKg;
    bool available = true;
    std::optional<QString> notes;

    // Reads an entry object; throws GymPackageException for a missing key, texts that break the text rule and
    // quantities, loads or load steps outside the ranges below.
    static GymEquipmentEntry fromJson(const nlohmann::ordered_json& object);
    // "equipmentKey", "label" (when set), "quantity", "maxLoadKg" (when set), "incrementsKg" (when not empty),
    // "available", "notes" (when set), in that order.
    nlohmann::ordered_json toJson() const;

    bool operator==(const GymEquipmentEntry&) const = default;
};

struct GymPayload {
    static constexpr const char* kFormat = "tarvolin.gym";
    static constexpr int kFormatVersion = 1;
    // Checked on the byte count (or the file's length) before anything is decoded; exactly this many is accepted.
    static constexpr qint64 kMaxBytes = 2097152;
    static constexpr int kMaxEquipment = 500;
    // Items in "amenities" and in "tags", counted before any is read; a gym lists a few dozen at most.
    static constexpr int kMaxSetItems = 500;
    // UTF-16 code units, counted before trimming.
    static constexpr int kMaxTextLength = 4000;
    // Nesting deeper than this is refused before it can exhaust the stack of anything that walks the document.
    static constexpr int kMaxDepth = 64;
    // What an imported entry may say: a count of pieces, the heaviest load and each load step, in kilograms.
    static constexpr qint64 kMaxQuantity = 10000;
    static constexpr double kMaxLoadKg = 5000.0;
    static constexpr double kMaxIncrementKg = 1000.0;

    QString name;
    QDateTime generatedAt;  // UTC
    std::optional<QString> description;
    std::optional<QString> address;
    std::optional<QString> website;
    std::optional<QString> phone;
    QStringList amenities;  // insertion-ordered, no repeats
    QStringList tags;       // insertion-ordered, no repeats
    QList<GymEquipmentEntry> equipment;
    std::optional<QString> notes;

    // The file's bytes: the document with "checksum" added last, two-space indented, UTF-8 without a BOM. Throws
    // ArgumentError without a valid generatedAt.
    QByteArray encode() const;
    // Reads the bytes of a file or throws GymPackageException with the first refusal that applies. A package
    // without a readable "generatedAt" is dated `readAt`.
    static GymPayload decode(const QByteArray& bytes, const QDateTime& readAt);

    // Reads and decodes a package file, refusing it on its length before reading. A file that cannot be opened
    // or read throws TvlError with the system's reason.
    static GymPayload readFile(const QString& path, const QDateTime& readAt);
    // Writes encode() to `path` as a whole or not at all; throws TvlError when the file cannot be written.
    void writeFile(const QString& path) const;

    bool operator==(const GymPayload&) const = default;
};

}  // namespace tvl
