#pragma once

// Reading the packaged library files: one JSON object of a file with the place it came from, so that a fault names
// the entry and the key for whoever maintains the file. Every fault of shape throws SeedFormatError.

#include "data/database/tables/common.h"
#include "data/seed/exercise_seed_loader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace tvl {

// Document order and the difference between 3 and 3.0 both matter to the formats, so not QJsonDocument.
using SeedJson = nlohmann::ordered_json;

// "The <library> is malformed: <where>: <problem>".
[[noreturn]] void seedMalformed(const QString& library, const QString& where, const QString& problem);

QString seedText(const SeedJson& j);

// The packaged file's bytes (the first `maxBytes` of them where the reader can stop there); any failure of the
// reader is a SeedReadError.
QByteArray readSeedBytes(const ExerciseSeedLoader::AssetReader& reader, const QString& assetPath,
                         qint64 maxBytes = ExerciseSeedLoader::wholeAsset);
// How much of a packaged file is read to find its leading version (seedLeadingVersion) before the rest.
inline constexpr qint64 seedHeadBytes = 4096;
// The bytes as a JSON object; a SeedFormatError names `library` when they are not one.
SeedJson parseSeedDocument(const QByteArray& bytes, const QString& library);
// The text of the document's first member when that member is "libraryVersion", read without decoding the rest;
// none for any other start (another first member, a version that is not a text, bytes that are not JSON).
std::optional<QString> seedLeadingVersion(const QByteArray& bytes);

// One JSON object; a member holding null reads as missing.
class Entry {
public:
    Entry(const SeedJson& json, QString where, QString library);

    const QString& where() const { return where_; }
    const QString& libraryName() const { return library_; }
    const SeedJson& json() const { return *json_; }
    const SeedJson* get(const char* key) const;

    QString requiredText(const char* key) const;
    std::optional<QString> optionalText(const char* key) const;
    // Only a number written without fraction or exponent is an integer; 3.0 is not.
    qint64 optionalInteger(const char* key, qint64 fallback) const;
    std::optional<double> optionalNumber(const char* key) const;
    double requiredNumber(const char* key) const;
    bool optionalBool(const char* key, bool fallback) const;
    QStringList optionalTexts(const char* key) const;
    QList<Entry> optionalObjects(const char* key) const;
    std::optional<Entry> optionalObject(const char* key) const;

    [[noreturn]] void missing(const char* key) const;
    [[noreturn]] void wrongType(const char* key, const char* expected) const;

private:
    const SeedJson* json_;
    QString where_;
    QString library_;
};

// A required top-level list whose every element is an object.
QList<Entry> requiredSection(const Entry& top, const char* key);
// An optional top-level object; empty when missing.
const SeedJson& optionalSection(const Entry& top, const char* key);
// The enum value whose name is exactly `name`, else none.
template <class E>
std::optional<E> enumByName(const std::optional<QString>& name) {
    if (!name) return std::nullopt;
    const int index = EnumNames<E>::names().indexOf(*name);
    if (index < 0) return std::nullopt;
    return static_cast<E>(index);
}

// The "libraryVersion" of a library file; "0" when it has none.
QString seedLibraryVersion(const Entry& top);
// The page cache an install writes through, in KiB: an install writes megabytes of pages once, which a full-size
// cache would keep in memory to no use.
constexpr int seedInstallCacheKib = 256;

// "version <v> already installed".
QString alreadyInstalledReason(const QString& version);

// Repeated texts dropped, first occurrence kept.
QStringList distinct(const QStringList& items);

}  // namespace tvl
