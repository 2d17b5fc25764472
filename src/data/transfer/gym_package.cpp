/*
 * Writes a gym and its equipment as a JSON package with a checksum, and reads one back within
 * fixed limits. Writing builds the document in a set member order, computes the checksum from it
 * last and adds that as the final member. Reading runs in stages, each relying on the one before:
 * byte size, UTF-8 and syntax, checksum, format name, version, then the fields; the first stage to
 * fail decides the message. Missing optional values get a default or stay unset, while a number or
 * text past its limit refuses the whole package.
 */
#include "data/transfer/gym_package.h"

#include "data/transfer/imported_text.h"
#include "data/transfer/package_checksum.h"
#include "platform/text/number_format.h"
#include "platform/ordered_set.h"
#include "platform/utf8_text.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

using GymJson = nlohmann::ordered_json;

// Carries the nesting refusal out of the parser callback. It is unrelated to the JSON library's
// exceptions, so their handlers do not catch it and it gets its own message.
struct TooDeep {};

QString sizeMessage(qint64 bytes) {
    return QStringLiteral("That file is ") + formatFixed(static_cast<double>(bytes) / 1048576.0, 1) +
           QStringLiteral(" MB. A gym package is a small text file, so this is not one.");
}

// Null here means the key is missing; a JSON null comes back as a value, so a reader that treats
// both alike must test for both.
const GymJson* jsonMember(const GymJson& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

QString jsonText(const GymJson& value) { return textFromUtf8(value.get_ref<const std::string&>()); }

// The text rule: missing or null gives nothing (or a refusal when required); anything but text, or more than the
// limit before trimming, is refused; the text without control characters and trimmed, with an empty result
// counting as nothing.
std::optional<QString> readText(const GymJson* value, const QString& name, bool required,
                                TextLines lines = TextLines::one) {
    if (!value || value->is_null()) {
        if (required) throw GymPackageException(QStringLiteral("That package has no ") + name + QLatin1Char('.'));
        return std::nullopt;
    }
    // A wrong type is refused even for an optional text, unlike in the number readers, which
    // ignore it.
    if (!value->is_string())
        throw GymPackageException(QStringLiteral("The ") + name + QStringLiteral(" in that package is not text."));
    const QString raw = jsonText(*value);
    if (raw.size() > GymPayload::kMaxTextLength)
        throw GymPackageException(QStringLiteral("The ") + name +
                                  QStringLiteral(" in that package is longer than this build will read."));
    // Control characters go before trimming, so a blank that stood in front of one at the end is
    // trimmed too.
    const QString trimmed = withoutControlCharacters(raw, lines).trimmed();
    if (trimmed.isEmpty()) {
        if (required) throw GymPackageException(QStringLiteral("That package has an empty ") + name + QLatin1Char('.'));
        return std::nullopt;
    }
    return trimmed;
}

// The dereference relies on readText throwing, when required is true, in each case that would
// otherwise return nothing.
QString requiredText(const GymJson* value, const QString& name) { return *readText(value, name, true); }

// The text-set rule, with the item count checked before any item is read and control characters taken out of
// every item (see withoutControlCharacters).
QStringList readTextSet(const GymJson* value, const QString& name) {
    if (!value || !value->is_array()) return {};
    if (value->size() > static_cast<size_t>(GymPayload::kMaxSetItems))
        throw GymPackageException(QStringLiteral("That package lists ") + QString::number(value->size()) +
                                  QLatin1Char(' ') + name + QStringLiteral(", past the ") +
                                  QString::number(GymPayload::kMaxSetItems) +
                                  QStringLiteral(" this build will read."));
    OrderedSetBuilder<QString> out;
    for (const GymJson& item : *value) {
        if (!item.is_string()) continue;
        const QString trimmed = withoutControlCharacters(jsonText(item), TextLines::one).trimmed();
        if (!trimmed.isEmpty()) out.add(trimmed);
    }
    return std::move(out).items();
}

// Anything but an array gives an empty list, and entries that are not numbers are left out: [2.5,
// "x", 5] reads as 2.5 and 5. Order and repeats are kept.
QList<double> readNumberList(const GymJson* value) {
    QList<double> out;
    if (!value || !value->is_array()) return out;
    for (const GymJson& item : *value)
        if (item.is_number()) out << item.get<double>();
    return out;
}

QString numberText(double v) { return shortestRoundTrip(v); }

// The integer rule, range-checked: integers as they are, other numbers truncated toward zero, anything else
// nothing. The range is checked on the number as read, so a value beyond 64 bits is never converted.
std::optional<qint64> readQuantity(const GymJson* value) {
    if (!value || !value->is_number()) return std::nullopt;
    double number = 0;
    QString shown;
    // Unsigned has to be tested first: is_number_integer is true for unsigned values too, and one
    // past the signed range would then be read as negative.
    if (value->is_number_unsigned()) {
        number = static_cast<double>(value->get<quint64>());
        shown = QString::number(value->get<quint64>());
    } else if (value->is_number_integer()) {
        number = static_cast<double>(value->get<qint64>());
        shown = QString::number(value->get<qint64>());
    } else {
        // 2.9 counts as 2, while 0.5 becomes 0 and is refused below.
        number = std::trunc(value->get<double>());
        shown = numberText(number);
    }
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(number >= 1 && number <= static_cast<double>(GymPayload::kMaxQuantity)))
        throw GymPackageException(QStringLiteral("One of the equipment entries has a quantity of ") + shown +
                                  QStringLiteral(", outside the 1 to ") + QString::number(GymPayload::kMaxQuantity) +
                                  QStringLiteral(" this build will read."));
    return static_cast<qint64>(number);
}

// Zero is allowed and fractions are kept, unlike in a quantity. A value that is not a number means
// no stated maximum.
std::optional<double> readMaxLoad(const GymJson* value) {
    if (!value || !value->is_number()) return std::nullopt;
    const double load = value->get<double>();
    if (!(load >= 0 && load <= GymPayload::kMaxLoadKg))
        throw GymPackageException(QStringLiteral("One of the equipment entries has a maximum load of ") +
                                  numberText(load) + QStringLiteral(" kg, outside the 0 to ") +
                                  numberText(GymPayload::kMaxLoadKg) + QStringLiteral(" kg this build will read."));
    return load;
}

QList<double> readIncrements(const GymJson* value) {
    const QList<double> steps = readNumberList(value);
    // One bad step refuses the whole package: [2.5, 0] throws, since a step must be above zero.
    // Entries that are not numbers were already dropped by readNumberList.
    for (double step : steps)
        if (!(step > 0 && step <= GymPayload::kMaxIncrementKg))
            throw GymPackageException(QStringLiteral("One of the equipment entries has a load step of ") +
                                      numberText(step) + QStringLiteral(" kg, outside what this build will read."));
    return steps;
}

// Has no refusal of its own: a time that cannot be used is replaced by readAt. The result is in
// UTC either way.
QDateTime readGeneratedAt(const GymJson* value, const QDateTime& readAt) {
    if (value && value->is_string()) {
        const QString raw = jsonText(*value).trimmed();
        QDateTime when = QDateTime::fromString(raw, Qt::ISODateWithMs);
        if (!when.isValid()) {
            // A day without a time stands for its start in local time, so on a machine two hours
            // ahead of UTC it becomes 22:00 of the day before.
            const QDate day = QDate::fromString(raw, Qt::ISODate);
            if (day.isValid()) when = day.startOfDay();
        }
        // Only a time the format can write again: its text has four-digit years, and a time near either end read
        // with a time-zone offset can lie beyond them in UTC.
        const QDateTime utc = when.toUTC();
        if (when.isValid() && utc.date().year() >= 1 && utc.date().year() <= 9999) return utc;
    }
    // Missing, null, unparsable, outside the years 1 to 9999 in UTC, or neither text nor null: the package is still
    // read, dated when it was read.
    return readAt.toUTC();
}

GymJson parse(const QByteArray& bytes) {
    // nlohmann checks UTF-8 inside strings only; the decoder catches a bad byte anywhere.
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString is what makes the decoder run, so this variable is needed although
    // its text is not; without it hasError would have nothing to report.
    const QString decoded = decoder.decode(bytes);
    Q_UNUSED(decoded);
    if (decoder.hasError())
        throw GymPackageException(QStringLiteral("That file is not a gym package — it is not readable as text."));
    try {
        return GymJson::parse(bytes.constBegin(), bytes.constEnd(), [](int depth, GymJson::parse_event_t, GymJson&) {
            if (depth > GymPayload::kMaxDepth) throw TooDeep{};
            return true;
        });
    } catch (const nlohmann::json::out_of_range&) {
        // Text that reads well enough, with a number past what a double holds (1e999999).
        throw GymPackageException(QStringLiteral("That file is not a gym package — a number in it is out of range."));
    } catch (const nlohmann::json::exception&) {
    } catch (const TooDeep&) {
        throw GymPackageException(QStringLiteral("That file is not a gym package — it is nested too deeply."));
    }
    // Syntax errors arrive here through the empty handler above. The out_of_range handler has to
    // stand before that one, because its type derives from the general exception and would
    // otherwise end in this message.
    throw GymPackageException(QStringLiteral("That file is not a gym package — it is not readable as text."));
}

QStringList sortedByCodeUnits(QStringList items) {
    std::sort(items.begin(), items.end());  // QString's operator< compares UTF-16 code units
    return items;
}

std::string utf8(const QString& s) { return s.toStdString(); }

}  // namespace

// Expects an object; decode checks that for each entry before calling. Members are read in this
// order, so when several are bad the first one here decides the message.
GymEquipmentEntry GymEquipmentEntry::fromJson(const GymJson& object) {
    GymEquipmentEntry entry;
    entry.equipmentKey = requiredText(jsonMember(object, "equipmentKey"), QStringLiteral("equipmentKey"));
    entry.label = readText(jsonMember(object, "label"), QStringLiteral("label"), false);
    entry.quantity = readQuantity(jsonMember(object, "quantity")).value_or(1);
    entry.maxLoadKg = readMaxLoad(jsonMember(object, "maxLoadKg"));
    entry.incrementsKg = readIncrements(jsonMember(object, "incrementsKg"));
    // Only an explicit false makes an entry unavailable; a missing value, null, 0 or a text counts
    // as available.
    const GymJson* available = jsonMember(object, "available");
    entry.available = available && available->is_boolean() ? available->get<bool>() : true;
    entry.notes = readText(jsonMember(object, "notes"), QStringLiteral("notes"), false, TextLines::several);
    return entry;
}

// Unset members and an empty list of steps are left out, and fromJson reads their absence as the
// same state.
GymJson GymEquipmentEntry::toJson() const {
    GymJson out = GymJson::object();
    out["equipmentKey"] = utf8(equipmentKey);
    if (label) out["label"] = utf8(*label);
    out["quantity"] = quantity;
    if (maxLoadKg) out["maxLoadKg"] = *maxLoadKg;
    if (!incrementsKg.isEmpty()) {
        GymJson steps = GymJson::array();
        for (double step : incrementsKg) steps.push_back(step);
        out["incrementsKg"] = std::move(steps);
    }
    out["available"] = available;
    if (notes) out["notes"] = utf8(*notes);
    return out;
}

// The ordered JSON type writes members as they were added, so the order of these statements is the
// order in the file. The checksum has to stay last, since it is computed from the members before
// it.
QByteArray GymPayload::encode() const {
    GymJson doc = GymJson::object();
    doc["format"] = kFormat;
    doc["formatVersion"] = kFormatVersion;
    // An invalid time would be written as an empty text, which readGeneratedAt would replace with
    // the time of reading, so it is refused here.
    if (!generatedAt.isValid()) throw ArgumentError(QStringLiteral("A gym package needs the time it was made"));
    doc["generatedAt"] = utf8(generatedAt.toUTC().toString(Qt::ISODateWithMs));
    GymJson gym = GymJson::object();
    gym["name"] = utf8(name);
    if (description) gym["description"] = utf8(*description);
    if (address) gym["address"] = utf8(*address);
    if (website) gym["website"] = utf8(*website);
    if (phone) gym["phone"] = utf8(*phone);
    for (const auto& [key, items] : {std::pair{"amenities", &amenities}, std::pair{"tags", &tags}}) {
        if (items->isEmpty()) continue;
        GymJson list = GymJson::array();
        // Sorting a copy makes payloads with the same items in a different order write the same
        // list, and leaves the payload's own order alone.
        for (const QString& item : sortedByCodeUnits(*items)) list.push_back(utf8(item));
        gym[key] = std::move(list);
    }
    if (notes) gym["notes"] = utf8(*notes);
    doc["gym"] = std::move(gym);
    GymJson entries = GymJson::array();
    for (const GymEquipmentEntry& entry : equipment) entries.push_back(entry.toJson());
    doc["equipment"] = std::move(entries);
    // The right side is evaluated before the left one adds the member, so checksumOf sees the
    // document without a checksum in it.
    doc["checksum"] = utf8(checksumOf(doc));
    const std::string out = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

GymPayload GymPayload::decode(const QByteArray& bytes, const QDateTime& readAt) {
    if (bytes.size() > kMaxBytes) throw GymPackageException(sizeMessage(bytes.size()));
    const GymJson doc = parse(bytes);
    if (!doc.is_object()) throw GymPackageException(QStringLiteral("That file is not a gym package."));
    // Runs before any field is looked at, so a damaged package is reported as damaged and not as,
    // say, lacking a name. Only a mismatch refuses; any other result lets reading go on.
    if (verifyChecksum(doc) == ChecksumResult::mismatch)
        throw GymPackageException(QStringLiteral(
            "That gym package does not match its own checksum, so it has been changed or damaged since it was made. "
            "It was not opened. Ask for another copy."));

    const GymJson* format = jsonMember(doc, "format");
    if (!format || !format->is_string() || format->get_ref<const std::string&>() != kFormat)
        throw GymPackageException(
            QStringLiteral("That file does not say it is a Tarvolin gym package, so it was not opened."));
    const GymJson* version = jsonMember(doc, "formatVersion");
    if (!version || !version->is_number_integer())
        throw GymPackageException(QStringLiteral("That package does not say which version of the format it uses."));
    // Compared in the signedness it was parsed with, so 18446744073709551615 counts as newer; read
    // as signed it would be -1 and pass.
    const bool newer = version->is_number_unsigned() ? version->get<quint64>() > quint64{kFormatVersion}
                                                     : version->get<qint64>() > kFormatVersion;
    if (newer)
        throw GymPackageException(QStringLiteral("That package was written by a newer version of Tarvolin (format ") +
                                  QString::fromStdString(version->dump()) + QStringLiteral(", this build reads ") +
                                  QString::number(kFormatVersion) +
                                  QStringLiteral("). Update the application to open it."));
    const GymJson* gym = jsonMember(doc, "gym");
    if (!gym || !gym->is_object()) throw GymPackageException(QStringLiteral("That package has no gym in it."));

    GymPayload payload;
    payload.name = requiredText(jsonMember(*gym, "name"), QStringLiteral("name"));

    const GymJson* equipment = jsonMember(doc, "equipment");
    // Equipment that is missing or not an array leaves the list empty instead of refusing the
    // package.
    if (equipment && equipment->is_array()) {
        if (equipment->size() > static_cast<size_t>(kMaxEquipment))
            throw GymPackageException(QStringLiteral("That package lists ") + QString::number(equipment->size()) +
                                      QStringLiteral(" pieces of equipment, past the ") +
                                      QString::number(kMaxEquipment) + QStringLiteral(" this build will read."));
        // A separate pass, so a misshapen entry anywhere in the list is reported before the
        // contents of an earlier one can raise their own refusal.
        for (const GymJson& item : *equipment)
            if (!item.is_object())
                throw GymPackageException(QStringLiteral("One of the equipment entries is not in the expected shape."));
        for (const GymJson& item : *equipment) payload.equipment << GymEquipmentEntry::fromJson(item);
    }

    payload.generatedAt = readGeneratedAt(jsonMember(doc, "generatedAt"), readAt);
    payload.description =
        readText(jsonMember(*gym, "description"), QStringLiteral("description"), false, TextLines::several);
    payload.address = readText(jsonMember(*gym, "address"), QStringLiteral("address"), false, TextLines::several);
    payload.website = readText(jsonMember(*gym, "website"), QStringLiteral("website"), false);
    payload.phone = readText(jsonMember(*gym, "phone"), QStringLiteral("phone"), false);
    payload.amenities = readTextSet(jsonMember(*gym, "amenities"), QStringLiteral("amenities"));
    payload.tags = readTextSet(jsonMember(*gym, "tags"), QStringLiteral("tags"));
    payload.notes = readText(jsonMember(*gym, "notes"), QStringLiteral("notes"), false, TextLines::several);
    return payload;
}

GymPayload GymPayload::readFile(const QString& path, const QDateTime& readAt) {
    const QFileInfo info(path);
    // Refuses by the size on disk, so a huge file is not read at all; decode repeats the check on
    // the bytes it is given.
    if (info.exists() && info.size() > kMaxBytes) throw GymPackageException(sizeMessage(info.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw TvlError(file.errorString());
    // At most one byte past the limit, in case the file grew after its length was read.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (file.error() != QFileDevice::NoError) throw TvlError(file.errorString());
    return decode(bytes, readAt);
}

// encode runs before the file is touched, so an invalid time throws with the old file still in
// place. QSaveFile replaces the target only on commit, so a failed open or a short write leaves
// the target unchanged.
void GymPayload::writeFile(const QString& path) const {
    const QByteArray bytes = encode();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw TvlError(file.errorString());
}

}  // namespace tvl
