#pragma once

// The profile package ("tvlprofile"): one person's records, chosen by category, carried between copies of the
// program as one UTF-8 JSON file with two-space indentation and a checksum of its canonical content. Reading
// refuses anything that is not such a package with a message meant for the user, shown unchanged; the limits it
// enforces (the file's size, the nesting of its JSON, the number of records, the length of every text) are the
// ones the writer checks before it writes, so a package this program wrote is always one it can read back.
//
// Thread: any; everything here is pure apart from readFile and writeFile.

#include "platform/errors.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

namespace tvl {

// The record categories of a package, in the order they are built, listed and applied.
enum class ImportCategory { profile, measurements, medical, goals, workouts, foods, recipes, foodLog };

inline constexpr std::array<ImportCategory, 8> kImportCategories = {
    ImportCategory::profile, ImportCategory::measurements, ImportCategory::medical, ImportCategory::goals,
    ImportCategory::workouts, ImportCategory::foods, ImportCategory::recipes, ImportCategory::foodLog};

// "food-log" for the food diary, the value's name otherwise.
QString categoryKey(ImportCategory category);
// "Profile", "Measurements", "Medical file", "Goals", "Workouts", "Your own foods", "Recipes", "Food diary".
QString categoryLabel(ImportCategory category);
// Only the medical file.
bool categoryCarriesHealthInformation(ImportCategory category);
// The category whose key is exactly `key` (case-sensitive), or none.
std::optional<ImportCategory> categoryFromKey(const QString& key);

// The one failure of reading a package (and of writing one past the limits), with a message for the user.
class ProfilePackageException : public TvlError {
public:
    using TvlError::TvlError;
};

// The person in the package.
struct PackageProfile {
    QString displayName;
    std::optional<QString> sex;
    std::optional<qint64> birthDate;
    std::optional<double> heightCm;
    std::optional<QString> unitSystem;
    std::optional<QString> energyUnit;
    std::optional<QString> activityLevel;
    std::optional<QString> notes;

    bool operator==(const PackageProfile&) const = default;
};

// One record of a category. `fields` is kept exactly as read (an object); the import's writers read it.
struct PackageRecord {
    QString uuid;
    QString naturalKey;
    QString label;
    std::optional<qint64> recordedAt;
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();

    bool operator==(const PackageRecord&) const = default;
};

using PackageSection = std::pair<ImportCategory, QList<PackageRecord>>;

struct ProfilePayload {
    static constexpr const char* kFormat = "tarvolin.profile";
    static constexpr int kFormatVersion = 1;
    // Checked on the byte count (or the file's length) before anything is decoded; exactly this many is accepted.
    static constexpr qint64 kMaxBytes = 62914560;
    static constexpr int kMaxRecords = 200000;
    // UTF-16 code units, counted before trimming; held by every text of the file, inside records' fields too.
    static constexpr int kMaxTextLength = 8000;
    // Nesting deeper than this is refused while parsing, before it can exhaust the stack of anything that walks
    // the document. A package this program writes nests nine deep at most.
    static constexpr int kMaxDepth = 64;

    PackageProfile profile;
    QDateTime generatedAt;  // UTC
    std::optional<QString> generatedBy;
    // In insertion order: fixed category order when built, file order when read; one section per category.
    QList<PackageSection> records;

    // The records of `category`, or none when the payload has no section for it.
    const QList<PackageRecord>* section(ImportCategory category) const;
    // Replaces the section of `category` (or adds it at the end).
    void setSection(ImportCategory category, QList<PackageRecord> list);
    qsizetype countIn(ImportCategory category) const;
    qsizetype totalRecords() const;
    bool carriesHealthInformation() const;

    // The file's bytes: the document with "checksum" added last, two-space indented, UTF-8 without a BOM. Throws
    // ProfilePackageException when the payload breaks a limit the reader enforces, so nothing unreadable is
    // written; its message is a clause ("one of its texts is longer than 8000 characters, which a package cannot
    // carry") that the caller puts into its own sentence.
    QByteArray encode() const;
    // Reads the bytes of a file or throws ProfilePackageException with the first refusal that applies. A package
    // without a readable "generatedAt" is dated `readAt`.
    static ProfilePayload decode(const QByteArray& bytes, const QDateTime& readAt);
    // The keys of the file's record sections that name no category, in file order; empty for anything that is
    // not a JSON object with a "records" object. Never throws.
    static QStringList unreadCategories(const QByteArray& bytes);

    // Reads a package file's bytes, refusing the file on its length on disk before reading it. A file that cannot
    // be opened or read throws TvlError with the system's reason.
    static QByteArray readFileBytes(const QString& path);
    // Writes `bytes` to `path` through a temporary file renamed into place, so the file is whole or not there.
    // Throws TvlError when it cannot be written.
    static void writeFile(const QString& path, const QByteArray& bytes);

    bool operator==(const ProfilePayload&) const = default;
};

// The suggested file name: "test-user-2025-03-05.tvlprofile" for "Test  User" on 5 March 2025.
QString profilePackageFileName(const QString& name, const QDate& date);

}  // namespace tvl
