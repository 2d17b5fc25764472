/*
 * Tests how profile packages are read, written, saved and named. The decode tests start from a
 * small JSON document, alter it, turn it into bytes and compare either the refusal message or the
 * payload that comes back. The encode tests go the other way, from a filled payload to bytes and
 * back through the decoder. The last tests cover size limits on disk, file names and the category
 * table. Inputs are built afresh where they are used and the one shared value is constant, so no
 * test depends on another having run.
 */
#include "data/transfer/package_checksum.h"
#include "data/transfer/profile_package.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tvl {
namespace {

using PkgJson = nlohmann::ordered_json;

// Passed to decode as the moment of reading. It differs from the generatedAt values in document()
// and fullPayload(), so a test can tell a date taken from the package from one filled in by the
// reader.
const QDateTime kPackageReadAt(QDate(2026, 1, 10), QTime(8, 0), Qt::UTC);

// The natural key and label are derived from the uuid, so "a" gives "k-a" and "L a".
PkgJson packageRecordJson(const std::string& uuid) {
    return PkgJson{{"uuid", uuid}, {"naturalKey", "k-" + uuid}, {"label", "L " + uuid}, {"fields", PkgJson::object()}};
}

// A small valid document without a checksum.
PkgJson document() {
    PkgJson doc = PkgJson::object();
    doc["format"] = "tarvolin.profile";
    doc["formatVersion"] = 1;
    doc["generatedAt"] = "2025-03-05T10:15:00.000Z";
    doc["profile"] = PkgJson{{"displayName", "Test User"}};
    doc["categories"] = PkgJson::array({"goals"});
    doc["records"] = PkgJson{{"goals", PkgJson::array({packageRecordJson("a")})}};
    return doc;
}

// The length is passed explicitly, so the bytes do not depend on a terminating null. By default
// dump throws on text that is not UTF-8, which is why the cases with bad bytes write them by hand.
QByteArray packageBytesOf(const PkgJson& doc) {
    const std::string s = doc.dump(2);
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Takes the document by value, so the caller's copy stays without a checksum. The right side of
// the assignment is evaluated first, so checksumOf sees the document before the key is added to
// it.
QByteArray withChecksum(PkgJson doc) {
    doc["checksum"] = checksumOf(doc).toStdString();
    return packageBytesOf(doc);
}

// Turns the outcome of a decode into text, so refused and accepted packages fit the same table.
// Only ProfilePackageException is caught; another kind of exception escapes and fails the test.
QString profileRefusal(const QByteArray& bytes) {
    try {
        ProfilePayload::decode(bytes, kPackageReadAt);
    } catch (const ProfilePackageException& e) {
        return e.message();
    }
    return QStringLiteral("(read)");
}

// The document's bytes with each quoted placeholder in it replaced by raw JSON text. The large sections and texts are
// written out so: building them as JSON values first would take longer than reading them does.
QByteArray packageBytesWithRaw(const PkgJson& doc, const std::vector<std::pair<std::string, std::string>>& raw) {
    std::string s = doc.dump();
    for (const auto& [placeholder, text] : raw) {
        const std::string quoted = "\"" + placeholder + "\"";
        // The quotes go with the placeholder, so the raw text must bring its own if it is a
        // string. A placeholder that is not in the document makes find return npos, and replace
        // then throws std::out_of_range.
        s.replace(s.find(quoted), quoted.size(), text);
    }
    return QByteArray(s.data(), qsizetype(s.size()));
}

// A records list of `records` minimal records, as JSON text.
std::string rawSection(int records) {
    // The records all share one uuid, so the case that expects 200000 of them to be read also
    // expects decode to accept repeated uuids.
    const std::string record = R"({"uuid":"u","fields":{}})";
    std::string list = "[";
    // Room for each record and a comma, plus the two brackets. A record is 24 characters, so
    // 100000 of them reserve 2500002 bytes, one more than needed because the first has no comma.
    // Two such sections stay far below the 60 MB limit, so the record count is what gets tested.
    list.reserve(size_t(records) * (record.size() + 1) + 2);
    for (int i = 0; i < records; ++i) {
        if (i > 0) list += ',';
        list += record;
    }
    return list + "]";
}

// Spreads the records over two sections so that the limit is tested on their sum: 100000 and
// 100001 are refused together although neither passes 200000 alone. The result has no checksum,
// which decode accepts.
QByteArray documentWithSections(int goals, int medical) {
    PkgJson doc = document();
    doc["records"] = PkgJson{{"goals", "@goals@"}, {"medical", "@medical@"}};
    return packageBytesWithRaw(doc, {{"@goals@", rawSection(goals)}, {"@medical@", rawSection(medical)}});
}

// The bytes come from a function, not a stored value, so the inputs of tens of megabytes are built
// one at a time when their case runs and released before the next.
struct RefusalCase {
    const char* name;
    std::function<QByteArray()> bytes;
    QString message;  // "(read)" when the package is read
};

// Where an input breaks more than one rule, the expected message shows which check comes first.
// Altered documents mostly go through withChecksum, so that they pass the checksum test and reach
// the check they are meant for.
TEST(ProfilePackageDecode, RefusesInTheOrderOfItsChecks) {
    const QString notText = QStringLiteral("That file is not a profile package \u2014 it is not readable as text.");
    const QString noVersion = QStringLiteral("That package does not say which version of the format it uses.");
    const QString read = QStringLiteral("(read)");
    // The nesting cases differ in how far they get: kMaxDepth brackets parse and are refused later
    // for not being an object, while kMaxDepth + 2 are refused as unreadable text.
    const RefusalCase cases[] = {
        // Refused by the next check, the text one, with a bad byte at its end: that costs a pass over the bytes,
        // not parsing 60 MB.
        {"exactly the size limit passes the size test",
         [] { return QByteArray(ProfilePayload::kMaxBytes - 1, ' ') + '\xff'; }, notText},
        {"a byte past the size limit", [] { return QByteArray(ProfilePayload::kMaxBytes + 1, ' '); },
         QStringLiteral("That file is 60.0 MB, past the 60 MB this build will read.")},
        {"bytes that are not UTF-8", [] { return QByteArray("{\"format\": \"\xff\"}"); }, notText},
        {"text that is not JSON", [] { return QByteArray("{\"format\": "); }, notText},
        {"nesting up to the cap is parsed",
         [] { return QByteArray(ProfilePayload::kMaxDepth, '[') + QByteArray(ProfilePayload::kMaxDepth, ']'); },
         QStringLiteral("That file is not a profile package.")},
        {"nesting past the cap",
         [] { return QByteArray(ProfilePayload::kMaxDepth + 2, '[') + QByteArray(ProfilePayload::kMaxDepth + 2, ']'); },
         notText},
        {"JSON that is not an object", [] { return QByteArray("[1, 2]"); },
         QStringLiteral("That file is not a profile package.")},
        {"a wrong checksum is refused before the format is looked at",
         [] {
             // Both the format and the checksum are wrong here. The checksum message is expected,
             // which fixes that check ahead of the format check.
             PkgJson doc = document();
             doc["format"] = "something.else";
             doc["checksum"] = std::string(64, '0');
             return packageBytesOf(doc);
         },
         QStringLiteral("That package does not match its own checksum, so it has been changed or damaged since it "
                        "was made. Nothing was read from it. Ask for another copy.")},
        {"a right checksum in capitals", [] {
             PkgJson doc = document();
             // The digest is compared without regard to letter case, so a package with an
             // upper-case checksum must still be read.
             doc["checksum"] = checksumOf(doc).toUpper().toStdString();
             return packageBytesOf(doc);
         }, read},
        {"no checksum at all", [] { return packageBytesOf(document()); }, read},
        {"another format",
         [] {
             PkgJson doc = document();
             doc["format"] = "tarvolin.gym";
             return withChecksum(doc);
         },
         QStringLiteral("That file does not say it is a Tarvolin profile package, so it was not opened.")},
        {"a version written with a decimal point",
         [] {
             PkgJson doc = document();
             // The JSON library keeps 1.0 as a real and writes it with its decimal point. It
             // equals 1 in value but is still refused, because the version must be written as an
             // integer.
             doc["formatVersion"] = 1.0;
             return withChecksum(doc);
         },
         noVersion},
        {"a version as text",
         [] {
             PkgJson doc = document();
             doc["formatVersion"] = "1";
             return withChecksum(doc);
         },
         noVersion},
        {"version 0 is read",
         [] {
             PkgJson doc = document();
             // Only versions above the supported one are refused as newer; 0 lies below it and is
             // read like 1.
             doc["formatVersion"] = 0;
             return withChecksum(doc);
         },
         read},
        {"a newer version",
         [] {
             PkgJson doc = document();
             doc["formatVersion"] = 2;
             return withChecksum(doc);
         },
         QStringLiteral("That package was written by a newer version of Tarvolin (format 2, this build reads 1). "
                        "Update the application to open it.")},
        {"nobody in it",
         [] {
             PkgJson doc = document();
             doc.erase("profile");
             return withChecksum(doc);
         },
         QStringLiteral("That package has nobody in it.")},
        {"no records section",
         [] {
             PkgJson doc = document();
             // The key is present but holds a list. Anything read as sections must be an object,
             // so this gets the message for a missing section.
             doc["records"] = PkgJson::array();
             return withChecksum(doc);
         },
         QStringLiteral("That package has no records section.")},
        {"a section that is not a list",
         [] {
             PkgJson doc = document();
             doc["records"]["food-log"] = PkgJson::object();
             return withChecksum(doc);
         },
         QStringLiteral("The food diary section of that package is not a list of records.")},
        {"a record that is not an object",
         [] {
             PkgJson doc = document();
             // The section itself is a proper list, so the refusal comes from looking at its
             // element. The message carries the category's label in lower case.
             doc["records"]["foods"] = PkgJson::array({1});
             return withChecksum(doc);
         },
         QStringLiteral("One of the your own foods records is not in the expected shape.")},
        {"two sections of 100000 records are read", [] { return documentWithSections(100000, 100000); }, read},
        {"one record more than 200000", [] { return documentWithSections(100000, 100001); },
         QStringLiteral("That package holds more than 200000 records, past what this build will read.")},
        {"a record without fields",
         [] {
             PkgJson doc = document();
             doc["records"]["goals"][0].erase("fields");
             return withChecksum(doc);
         },
         QStringLiteral("One of the records in that package has no data in it.")},
        {"a record without a uuid",
         [] {
             PkgJson doc = document();
             doc["records"]["goals"][0].erase("uuid");
             return withChecksum(doc);
         },
         QStringLiteral("That package has no record uuid.")},
        {"a label that is not text",
         [] {
             PkgJson doc = document();
             doc["records"]["goals"][0]["label"] = 5;
             return withChecksum(doc);
         },
         QStringLiteral("The label in that package is not text.")},
        {"a blank name",
         [] {
             PkgJson doc = document();
             // Spaces alone count as an empty name, so the check has to look at the trimmed text.
             doc["profile"]["displayName"] = "   ";
             return withChecksum(doc);
         },
         QStringLiteral("That package has an empty name.")},
        {"notes of 8001 characters, most of them blank",
         [] {
             PkgJson doc = document();
             // One letter and 8000 spaces make 8001 characters. Trimmed first, the notes would
             // shrink to a single letter and pass, so the length must be measured on the text as
             // it stands.
             doc["profile"]["notes"] = "x" + std::string(8000, ' ');
             return withChecksum(doc);
         },
         QStringLiteral("The notes in that package is longer than this build will read.")},
        {"a text of 8001 characters deep inside a record's fields",
         [] {
             PkgJson doc = document();
             // The long text sits inside an object in a list in the fields, so the length check
             // has to walk down through both. The message names the nearest key, "notes", not the
             // outer "exercises".
             doc["records"]["goals"][0]["fields"] =
                 PkgJson{{"exercises", PkgJson::array({PkgJson{{"notes", std::string(8001, 'n')}}})}};
             return withChecksum(doc);
         },
         QStringLiteral("The notes in that package is longer than this build will read.")},
        {"a text of 10 MB",
         [] {
             PkgJson doc = document();
             doc["records"]["goals"][0]["fields"] = PkgJson{{"title", "@title@"}};
             // The two extra characters become the quotes on the next line, leaving 10485760
             // letters between them.
             std::string title(10 * 1048576 + 2, 't');  // the text and its quotes
             title.front() = title.back() = '"';
             return packageBytesWithRaw(doc, {{"@title@", title}});
         },
         QStringLiteral("The title in that package is longer than this build will read.")},
        {"8000 characters of four-byte letters count as 16000 code units",
         [] {
             PkgJson doc = document();
             std::string emoji;
             // Each letter takes four bytes in UTF-8 and two UTF-16 code units, so 4001 of them
             // make 8002 units. A limit counted in letters would see only 4001 and let the notes
             // through.
             for (int i = 0; i < 4001; ++i) emoji += "\xF0\x9F\x98\x80";
             doc["profile"]["notes"] = emoji;
             return withChecksum(doc);
         },
         QStringLiteral("The notes in that package is longer than this build will read.")},
    };
    // Both sides are converted to std::string so that a mismatch prints as readable text.
    // EXPECT_EQ lets the remaining cases run, and the name tells which one failed.
    for (const RefusalCase& c : cases) EXPECT_EQ(profileRefusal(c.bytes()).toStdString(), c.message.toStdString()) << c.name;
}

// Covers input that is read with a default or left out instead of being refused: unknown section
// keys, blank labels, missing keys and numbers out of range.
TEST(ProfilePackageDecode, ReadsSectionsRecordsAndNumbersByTheirRules) {
    PkgJson doc = document();
    doc["records"] = PkgJson{
        {"foodLog", PkgJson::array()},
        {"FOODS", PkgJson::array()},
        {"food-log", PkgJson::array({PkgJson{{"uuid", "d1"}, {"label", "  "}, {"recordedAt", 1.7e12}, {"fields", {}}}})},
        {"goals", PkgJson::array({PkgJson{{"uuid", "g1"}, {"recordedAt", 1e300}, {"fields", PkgJson::object()}}})},
        {"profile", PkgJson::array()},
    };
    // Set outright as an object, since bare braces in a JSON initializer list leave the type in
    // doubt and a record needs its fields.
    doc["records"]["food-log"][0]["fields"] = PkgJson::object();
    // Far beyond what a 64-bit integer can hold. Such a date is dropped and the package is still
    // read, as with the recordedAt of the goals record.
    doc["profile"]["birthDate"] = 1e300;
    doc["profile"]["heightCm"] = 180;
    // A number where a date text belongs; decode then uses the reading time it was given.
    doc["generatedAt"] = 12;
    const QByteArray bytes = withChecksum(doc);
    const ProfilePayload p = ProfilePayload::decode(bytes, kPackageReadAt);

    // An assertion that stops the test, because the lines below index into the list. Five sections
    // were written, but "foodLog" and "FOODS" are not known keys, so three remain.
    ASSERT_EQ(p.records.size(), 3);
    // The sections keep the order of the document. By the order of the category table, profile
    // would come first and the food diary last.
    EXPECT_EQ(p.records[0].first, ImportCategory::foodLog);
    EXPECT_EQ(p.records[1].first, ImportCategory::goals);
    EXPECT_EQ(p.records[2].first, ImportCategory::profile);
    const PackageRecord& entry = p.section(ImportCategory::foodLog)->first();
    // The record has no naturalKey, so its uuid stands in for it.
    EXPECT_EQ(entry.naturalKey, QStringLiteral("d1"));
    EXPECT_EQ(entry.label, QStringLiteral("Untitled"));
    // Written as the real 1.7e12, which is whole and in range, so it converts exactly.
    EXPECT_EQ(entry.recordedAt, qint64(1700000000000));
    EXPECT_EQ(p.section(ImportCategory::goals)->first().recordedAt, std::nullopt);
    EXPECT_EQ(p.profile.birthDate, std::nullopt);
    EXPECT_EQ(p.profile.heightCm, 180.0);
    EXPECT_EQ(p.generatedAt, kPackageReadAt);
    // Unknown keys are reported as spelled and in document order, so a caller can tell what decode
    // skipped. Key matching is exact, including case and hyphen.
    EXPECT_EQ(ProfilePayload::unreadCategories(bytes), (QStringList{"foodLog", "FOODS"}));
    // Bytes that do not parse, or whose records are not an object, give an empty list and no
    // exception.
    EXPECT_TRUE(ProfilePayload::unreadCategories("not json").isEmpty());
    EXPECT_TRUE(ProfilePayload::unreadCategories("{\"records\": []}").isEmpty());
}

// Its values are picked to be easy to lose on the way through JSON: quotes, a tab, an accent, a
// letter outside the basic plane, a fractional height and milliseconds.
ProfilePayload fullPayload() {
    ProfilePayload p;
    p.profile.displayName = QStringLiteral("Jos\u00e9 \"Q\" O'Neil");
    p.profile.sex = QStringLiteral("male");
    p.profile.birthDate = 631152000000;
    p.profile.heightCm = 180.5;
    p.profile.unitSystem = QStringLiteral("metric");
    p.profile.notes = QStringLiteral("tab\there \U0001F600");
    p.generatedAt = QDateTime(QDate(2025, 3, 5), QTime(10, 15, 0, 250), Qt::UTC);
    PackageRecord r;
    r.uuid = QStringLiteral("0f7c1a52-3f7e-4c5b-9a63-0a8c7d6e5f41");
    r.naturalKey = QStringLiteral("weight|1");
    r.label = QStringLiteral("Body weight 72 kg");
    r.recordedAt = 1;
    // Holds a real with a whole value, an integer, a boolean and a null, whose types must survive
    // the round trip. The inner "checksum" key is ordinary data and must not be taken for the
    // package's own.
    r.fields = PkgJson{{"value", 72.0}, {"count", 3}, {"checksum", "inner"}, {"list", PkgJson::array({true, nullptr})}};
    p.setSection(ImportCategory::measurements, {r});
    // Present but empty, which is different from absent: the round trip must keep the section, yet
    // it carries no health information.
    p.setSection(ImportCategory::medical, {});
    return p;
}

TEST(ProfilePackageEncode, WritesWhatItReadsBackAndKeepsRealsReal) {
    const ProfilePayload p = fullPayload();
    const QByteArray bytes = p.encode();
    // Written as 72, the value would come back as an integer and its type would be lost.
    EXPECT_TRUE(bytes.contains("\"value\": 72.0"));
    EXPECT_TRUE(bytes.contains("\"generatedAt\": \"2025-03-05T10:15:00.250Z\""));
    EXPECT_TRUE(bytes.endsWith('}'));
    // These three bytes are the UTF-8 byte order mark, which the output must not start with.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // Compares the whole payload. The reading time differs from generatedAt, so a date that fell
    // back to it would show up here.
    EXPECT_EQ(ProfilePayload::decode(bytes, kPackageReadAt), p);
    EXPECT_FALSE(p.carriesHealthInformation());

    ProfilePayload empty;
    empty.profile.displayName = QStringLiteral("Nobody");
    empty.generatedAt = kPackageReadAt;
    const QByteArray none = empty.encode();
    EXPECT_TRUE(none.contains("\"categories\": []"));
    // With no sections it must still be an object, since decode refuses a list in this place.
    EXPECT_TRUE(none.contains("\"records\": {}"));
}

// Encode applies the reader's limits before anything is handed out, so a package that could not be
// opened again is never produced.
TEST(ProfilePackageEncode, RefusesWhatTheReaderWouldRefuse) {
    struct Case {
        const char* name;
        std::function<void(ProfilePayload&)> change;
    };
    const Case cases[] = {
        {"no name", [](ProfilePayload& p) { p.profile.displayName = QStringLiteral(" "); }},
        {"long notes", [](ProfilePayload& p) { p.profile.notes = QString(8001, QLatin1Char('n')); }},
        {"a long text in a record",
         [](ProfilePayload& p) {
             // Works on a copy of the section's list and puts it back with setSection, which
             // replaces the old one.
             QList<PackageRecord> list = *p.section(ImportCategory::measurements);
             list[0].fields["notes"] = std::string(8001, 'n');
             p.setSection(ImportCategory::measurements, list);
         }},
        {"too many records",
         [](ProfilePayload& p) {
             // This list alone is exactly at the limit. The measurement already in fullPayload()
             // makes the total one too many.
             p.setSection(ImportCategory::goals, QList<PackageRecord>(ProfilePayload::kMaxRecords, PackageRecord{
                                                                          QStringLiteral("u"), {}, {}, {}, {}}));
         }},
        {"nesting too deep",
         [](ProfilePayload& p) {
             PkgJson deep = PkgJson::array();
             // Starts from one array and wraps it kMaxDepth times, giving kMaxDepth + 1 levels
             // before the levels of the document around it are counted.
             for (int i = 0; i < ProfilePayload::kMaxDepth; ++i) deep = PkgJson::array({deep});
             QList<PackageRecord> list = *p.section(ImportCategory::measurements);
             list[0].fields["deep"] = deep;
             p.setSection(ImportCategory::measurements, list);
         }},
    };
    for (const Case& c : cases) {
        // A fresh payload for each case, so one change cannot cause the next case to throw.
        ProfilePayload p = fullPayload();
        c.change(p);
        EXPECT_THROW(p.encode(), ProfilePackageException) << c.name;
    }
}

TEST(ProfilePackageFiles, RefusesBySizeOnDiskAndWritesWholeFiles) {
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.tvlprofile"));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Sets the size without writing content, which is enough because the refusal depends on the
    // file's length.
    ASSERT_TRUE(f.resize(ProfilePayload::kMaxBytes + 1));
    f.close();
    try {
        ProfilePayload::readFileBytes(big);
        FAIL() << "a file past the limit was read";
    } catch (const ProfilePackageException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("That file is 60.0 MB, past the 60 MB this build will read."));
    }
    const QString path = dir.filePath(QStringLiteral("p.tvlprofile"));
    const QByteArray bytes = fullPayload().encode();
    ProfilePayload::writeFile(path, bytes);
    EXPECT_EQ(ProfilePayload::readFileBytes(path), bytes);
    // The parent folder does not exist. writeFile must report that with an exception and not
    // create the folder.
    EXPECT_THROW(ProfilePayload::writeFile(dir.filePath(QStringLiteral("missing/p.tvlprofile")), bytes), TvlError);
    // Just the oversized file and the package remain, so neither the good write nor the failed one
    // left an extra file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// Runs of spaces become one hyphen, and outer spaces, symbols and accented letters are dropped,
// while underscores and hyphens stay. When nothing is left, "profile" is used, so the name never
// starts with the date.
TEST(ProfilePackageFileName, KeepsAsciiLettersAndJoinsWordsWithHyphens) {
    const QDate day(2025, 3, 5);
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Test  User"), QStringLiteral("test-user-2025-03-05.tvlprofile")},
        {QString(), QStringLiteral("profile-2025-03-05.tvlprofile")},
        {QStringLiteral("!!! ###"), QStringLiteral("profile-2025-03-05.tvlprofile")},
        {QStringLiteral("Jos\u00e9"), QStringLiteral("jos-2025-03-05.tvlprofile")},
        {QStringLiteral("  Ann_Lee-Smith  "), QStringLiteral("ann_lee-smith-2025-03-05.tvlprofile")},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(profilePackageFileName(name, day), expected) << name.toStdString();
    // The year is padded to four digits: 987 becomes 0987.
    EXPECT_EQ(profilePackageFileName(QStringLiteral("A"), QDate(987, 1, 2)), QStringLiteral("a-0987-01-02.tvlprofile"));
}

// Pins the exact keys, labels and order. The keys are what packages store, so changing one would
// make existing sections unknown to the reader.
TEST(ImportCategories, KeysLabelsAndHealthFlagsInTheirOrder) {
    QStringList keys;
    QStringList labels;
    for (ImportCategory c : kImportCategories) {
        keys << categoryKey(c);
        labels << categoryLabel(c);
        // Each key must lead back to its own category, which also rules out two categories sharing
        // a key.
        EXPECT_EQ(categoryFromKey(categoryKey(c)), c);
        EXPECT_EQ(categoryCarriesHealthInformation(c), c == ImportCategory::medical);
    }
    EXPECT_EQ(keys, (QStringList{"profile", "measurements", "medical", "goals", "workouts", "foods", "recipes",
                                 "food-log"}));
    EXPECT_EQ(labels, (QStringList{"Profile", "Measurements", "Medical file", "Goals", "Workouts", "Your own foods",
                                   "Recipes", "Food diary"}));
    EXPECT_EQ(categoryFromKey(QStringLiteral("foodLog")), std::nullopt);
}

}  // namespace
}  // namespace tvl
