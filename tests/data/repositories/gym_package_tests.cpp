/*
 * Checks the checksum of a JSON document and the gym package format built on it. The checksum
 * tests compare canonical texts and their SHA-256 digests. The package tests mostly build a
 * document with package, turn it into bytes with bytesOf and pass it to GymPayload::decode, then
 * look at the fields read or, through packageFailure, at the message of the refusal. A document
 * altered after its checksum was set is refused for the mismatch, so tests that alter one usually
 * build it without a checksum.
 */
#include "data/transfer/gym_package.h"
#include "data/transfer/package_checksum.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace tvl {
namespace {

using GymJson = nlohmann::ordered_json;

// GymJson keeps members in the order they were written, so a test can see both that the canonical
// text sorts them and that the writer's own order survives.
GymJson parsed(const char* text) { return GymJson::parse(text); }

// When the tests read their packages.
const QDateTime kReadAt(QDate(2026, 1, 10), QTime(8, 0), Qt::UTC);

// Runs the call and returns the message of its refusal. If nothing is thrown, the returned marker
// matches no expected message, so the comparison fails and says why. An exception of another type
// is not caught and fails the test by itself.
QString packageFailure(const std::function<void()>& fails) {
    try {
        fails();
    } catch (const GymPackageException& e) {
        return e.message();
    }
    return QStringLiteral("(no GymPackageException)");
}

// Writes the document with two blanks of indentation. The size is passed along, so the length does
// not depend on a terminating zero.
QByteArray bytesOf(const GymJson& doc) {
    const std::string text = doc.dump(2);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A document as a writer leaves it: the members in order and, unless told otherwise, its checksum.
GymJson package(GymJson gym, GymJson equipment = GymJson::array(), bool withChecksum = true) {
    GymJson doc = GymJson::object();
    doc["format"] = "tarvolin.gym";
    doc["formatVersion"] = 1;
    doc["generatedAt"] = "2025-03-05T10:15:00.000Z";
    doc["gym"] = std::move(gym);
    doc["equipment"] = std::move(equipment);
    // This has to come last, because the checksum covers the members present at this moment. A
    // test that changes a member afterwards passes false, or it would see the checksum message
    // instead of the one it is after.
    if (withChecksum) doc["checksum"] = checksumOf(doc).toStdString();
    return doc;
}

// A brace list made of pairs that start with a string becomes a JSON object, here one with the
// single member "name".
GymJson namedGym(const char* name = "Iron Temple") { return GymJson{{"name", name}}; }

// --- checksum --------------------------------------------------------------------------------------------------

TEST(PackageChecksum, CanonicalTextSortsKeysAndDropsOnlyTheTopLevelChecksum) {
    // One input covers several rules: "a" moves ahead of "b", 1.0 is written as 1, blanks between
    // tokens go, and the checksum member is left out. The items of the array keep their order.
    const GymJson doc = parsed(R"({"b": 1.0, "a": [true, null, "x\"y"], "checksum": "whatever"})");
    const QString canonical = QStringLiteral(R"({"a":[true,null,"x\"y"],"b":1})");
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(checksumOf(doc), digest);
    // With its checksum left out, this document is the empty object, so the digest is that of the
    // two characters "{}".
    EXPECT_EQ(checksumOf(parsed(R"({"checksum": "x"})")),
              QString::fromLatin1(QCryptographicHash::hash("{}", QCryptographicHash::Sha256).toHex()));

    // A member called checksum further down is ordinary content: it stays in the canonical text,
    // and removing it changes the digest.
    const GymJson nested = parsed(R"({"records": {"checksum": "kept", "z": 0}})");
    EXPECT_EQ(canonicalJson(nested), QStringLiteral(R"({"records":{"checksum":"kept","z":0}})"));
    EXPECT_NE(checksumOf(nested), checksumOf(parsed(R"({"records": {"z": 0}})")));
}

TEST(PackageChecksum, CanonicalValues) {
    // Capitals sort before small letters, and "ab" before "abc". Whole reals lose their fraction
    // and -0.0 its sign. Exponents begin at 1e21 and below 0.000001, as JavaScript writes numbers.
    // The two long integers are the ends of the unsigned and signed 64-bit ranges and keep each
    // digit, which a double could not do. In strings, control characters below U+0020 are escaped,
    // while DEL, "/", "é" and the emoji stay as they are.
    const std::pair<const char*, QString> cases[] = {
        {R"({"Zeta": 1, "alpha": 2, "abc": 3, "ab": 4})", QStringLiteral(R"({"Zeta":1,"ab":4,"abc":3,"alpha":2})")},
        {"[72.0, -0.0, 72.25, 0.5, 1.5e-7, 0.000001, 1e21, 123456789012345680000.0, -3]",
         QStringLiteral("[72,0,72.25,0.5,1.5e-7,0.000001,1e+21,123456789012345680000,-3]")},
        {"[0.1, 100, 18446744073709551615, -9223372036854775808]",
         QStringLiteral("[0.1,100,18446744073709551615,-9223372036854775808]")},
        {"[{}, [], false]", QStringLiteral("[{},[],false]")},
        {R"(["tab\there", "quote\"", "back\\slash", "é", "🏋", "a/b", "\u007f", "\u0001", "\b\f\n\r"])",
         QStringLiteral(
             "[\"tab\\there\",\"quote\\\"\",\"back\\\\slash\",\"é\",\"🏋\",\"a/b\",\"\u007f\",\"\\u0001\","
             "\"\\b\\f\\n\\r\"]")},
    };
    for (const auto& [json, canonical] : cases) EXPECT_EQ(canonicalJson(parsed(json)), canonical) << json;
    // Keys are compared as UTF-16, where U+FF5E sorts after the surrogates of U+1F3CB (UTF-8 would say the opposite).
    EXPECT_EQ(canonicalJson(parsed(R"({"～": 1, "🏋": 2})")), QStringLiteral(R"({"🏋":2,"～":1})"));
}

TEST(PackageChecksum, VerifyTellsAbsentFromMismatch) {
    // The same document goes through the states in turn: no checksum, null, a number, then the
    // right text. Null counts as absent, but a value of the wrong type counts as a mismatch.
    GymJson doc = parsed(R"({"format": "tarvolin.gym", "list": [1, 2, 3], "text": "Bench"})");
    EXPECT_EQ(verifyChecksum(doc), ChecksumResult::absent);
    doc["checksum"] = nullptr;
    EXPECT_EQ(verifyChecksum(doc), ChecksumResult::absent);
    doc["checksum"] = 12;
    EXPECT_EQ(verifyChecksum(doc), ChecksumResult::mismatch);
    // doc still holds the 12 at this point. That does no harm, because checksumOf leaves the
    // top-level checksum out of what it hashes.
    doc["checksum"] = checksumOf(doc).toStdString();
    EXPECT_EQ(verifyChecksum(doc), ChecksumResult::matches);

    GymJson upper = doc;
    // Hexadecimal digits may be in either case, but the text is not trimmed: the leading blank in
    // the next case makes it a mismatch.
    upper["checksum"] = checksumOf(doc).toUpper().toStdString();
    EXPECT_EQ(verifyChecksum(upper), ChecksumResult::matches);
    GymJson padded = doc;
    padded["checksum"] = (QLatin1Char(' ') + checksumOf(doc)).toStdString();
    EXPECT_EQ(verifyChecksum(padded), ChecksumResult::mismatch);

    // Re-indented, reordered, or 72 for 72.0: still the same content.
    GymJson reordered = GymJson::parse(R"({"text": "Bench", "list": [1.0, 2, 3.0], "format": "tarvolin.gym"})");
    // The checksum is taken over from doc, not computed again, so a match proves that both
    // documents have the same canonical text.
    reordered["checksum"] = doc["checksum"];
    EXPECT_EQ(verifyChecksum(GymJson::parse(reordered.dump(7))), ChecksumResult::matches);

    // The plus sign turns each lambda into a function pointer, which gives the list a single
    // element type. The changes are a different letter, an added unknown member and a removed list
    // item.
    for (auto change : {+[](GymJson& d) { d["text"] = "Bendh"; }, +[](GymJson& d) { d["extra"] = 1; },
                        +[](GymJson& d) { d["list"].erase(0); }}) {
        // Each change starts from a fresh copy, so one mismatch can't hide another.
        GymJson changed = doc;
        change(changed);
        EXPECT_EQ(verifyChecksum(changed), ChecksumResult::mismatch);
    }
}

// --- reading ---------------------------------------------------------------------------------------------------

TEST(GymPackage, ARoundTripKeepsEverythingAndWritesTheDocumentInOrder) {
    // The gym's own fields are all filled. The first piece of equipment is nearly complete and the
    // second nearly empty, so that written and omitted members both occur.
    GymPayload payload;
    payload.name = QStringLiteral("Iron Temple");
    payload.generatedAt = QDateTime(QDate(2025, 3, 5), QTime(10, 15, 30, 250), Qt::UTC);
    payload.description = QStringLiteral("Basement gym — two racks");
    payload.address = QStringLiteral("1 Main St");
    payload.website = QStringLiteral("https://example.org/gym");
    payload.phone = QStringLiteral("+1 555 0100");
    payload.amenities = {QStringLiteral("sauna"), QStringLiteral("Showers"), QStringLiteral("lockers")};
    payload.tags = {QStringLiteral("home")};
    payload.notes = QStringLiteral("Key under the mat");
    payload.equipment = {
        GymEquipmentEntry{QStringLiteral("barbell"), QStringLiteral("Olympic bar"), 2, 200.0, {1.25, 2.5}, true, {}},
        GymEquipmentEntry{QStringLiteral("dumbbell"), {}, 1, {}, {}, false, QStringLiteral("Fixed pairs")},
    };
    // A payload without a valid time can't be written: encode throws instead of making up a date.
    GymPayload undated = payload;
    undated.generatedAt = QDateTime();
    EXPECT_THROW(undated.encode(), ArgumentError);
    const QByteArray bytes = payload.encode();
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.endsWith('\n'));
    EXPECT_TRUE(bytes.contains("\n  \"formatVersion\": 1,\n")) << bytes.constData();
    // The file says 200.0 where the canonical text would say 200. The checksum is taken from the
    // canonical text, so the two spellings don't conflict.
    EXPECT_TRUE(bytes.contains("\"maxLoadKg\": 200.0")) << bytes.constData();

    const GymJson doc = GymJson::parse(bytes.constData());
    // Walking over the parsed document gives the members in file order, which puts the checksum at
    // the end.
    QStringList order;
    for (auto it = doc.begin(); it != doc.end(); ++it) order << QString::fromStdString(it.key());
    EXPECT_EQ(order,
              QString::fromLatin1("format formatVersion generatedAt gym equipment checksum").split(QLatin1Char(' ')));
    EXPECT_EQ(doc["generatedAt"], "2025-03-05T10:15:30.250Z");
    // Sets are written sorted, with capitals before small letters, so "Showers" comes first
    // although the payload lists "sauna" first.
    EXPECT_EQ(doc["gym"]["amenities"], GymJson({"Showers", "lockers", "sauna"}));
    // The dumbbell has no label, load or steps, and those members are left out entirely. Quantity
    // and availability are written regardless.
    const GymJson& second = doc["equipment"][1];
    QStringList entryKeys;
    for (auto it = second.begin(); it != second.end(); ++it) entryKeys << QString::fromStdString(it.key());
    EXPECT_EQ(entryKeys, QString::fromLatin1("equipmentKey quantity available notes").split(QLatin1Char(' ')));
    EXPECT_EQ(verifyChecksum(doc), ChecksumResult::matches);

    GymPayload back = GymPayload::decode(bytes, kReadAt);
    EXPECT_EQ(back.amenities,
              (QStringList{QStringLiteral("Showers"), QStringLiteral("lockers"), QStringLiteral("sauna")}));
    // The original order of the amenities is lost in writing. Putting it back here lets the next
    // line compare the other fields with one equality.
    back.amenities = payload.amenities;
    EXPECT_EQ(back, payload);
}

TEST(GymPackage, TheSizeLimitIsCheckedBeforeAnythingIsParsed) {
    // Blanks after the document are valid JSON, so padding brings the file to the exact limit
    // without changing its content.
    QByteArray exact = bytesOf(package(namedGym()));
    exact.append(QByteArray(int(GymPayload::kMaxBytes) - exact.size(), ' '));
    ASSERT_EQ(exact.size(), GymPayload::kMaxBytes);
    EXPECT_EQ(GymPayload::decode(exact, kReadAt).name, QStringLiteral("Iron Temple"));
    // A single byte more is refused. Rounded to a tenth, the size still reads 2.0 MB.
    EXPECT_EQ(packageFailure([&] { GymPayload::decode(exact + ' ', kReadAt); }),
              QStringLiteral("That file is 2.0 MB. A gym package is a small text file, so this is not one."));
    // These bytes could never parse as JSON. Getting the size message shows that the length is
    // checked before the content.
    EXPECT_EQ(packageFailure([] { GymPayload::decode(QByteArray(3 * 1048576, '{'), kReadAt); }),
              QStringLiteral("That file is 3.0 MB. A gym package is a small text file, so this is not one."));

    // A file on disk is refused on its length; a sparse 3 MB file is never read.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("big.tvlgym"));
    {
        // The inner block closes the file before it is read. resize sets the length without
        // writing any content.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(3 * 1048576));
    }
    EXPECT_EQ(packageFailure([&] { GymPayload::readFile(path, kReadAt); }),
              QStringLiteral("That file is 3.0 MB. A gym package is a small text file, so this is not one."));
    // A file that can't be found raises the general TvlError, and the test asks for no particular
    // message.
    EXPECT_THROW(GymPayload::readFile(QDir(dir.path()).filePath(QStringLiteral("missing.tvlgym")), kReadAt), TvlError);
}

TEST(GymPackage, RefusalsInTheOrderTheyAreChecked) {
    const QString notText = QStringLiteral("That file is not a gym package — it is not readable as text.");
    const QString tooDeep = QStringLiteral("That file is not a gym package — it is nested too deeply.");
    // The documents changed below carry no checksum, so that the format, version and gym checks
    // are reached. A package without a checksum is accepted as far as that goes.
    GymJson wrongFormat = package(namedGym(), GymJson::array(), false);
    wrongFormat["format"] = "tarvolin.profile";
    GymJson textVersion = package(namedGym(), GymJson::array(), false);
    textVersion["formatVersion"] = "1";
    // The version has to be an integer: both the text "1" and the real 1.0 count as not giving a
    // version.
    GymJson realVersion = package(namedGym(), GymJson::array(), false);
    realVersion["formatVersion"] = 1.0;
    GymJson newer = package(namedGym(), GymJson::array(), false);
    newer["formatVersion"] = 2;
    GymJson noGym = package(namedGym(), GymJson::array(), false);
    noGym.erase("gym");
    // The checksum is the one of the untouched document, so a single changed character in the name
    // is enough for a mismatch.
    GymJson tampered = package(namedGym());
    tampered["gym"]["name"] = "Iron Temp1e";
    GymJson tamperedFormat = tampered;
    tamperedFormat["format"] = "nope";  // the checksum is looked at before the format

    GymJson deep = GymJson::array();
    // at points to the innermost array so far, and each round puts an empty array into it and
    // moves on to that. The pointers hold because no array gets a second item.
    GymJson* at = &deep;
    for (int i = 0; i < 200; ++i) at = &at->emplace_back(GymJson::array());
    GymJson deepDoc = package(namedGym(), GymJson::array(), false);
    deepDoc["extra"] = deep;

    // In the first case the byte C3 announces a second byte that 28 can't be, and FF never occurs
    // in UTF-8. The number 1e999999 is well formed but too large for a double, hence its own
    // message. "[1, 2]" is valid JSON but not an object. A blank name, a name that is not text and
    // a missing name each get a different message.
    const std::pair<QByteArray, QString> cases[] = {
        {QByteArray("{\"format\": \"tarvolin.gym\", \"x\": \"\xC3\x28\"}"), notText},
        {QByteArray("{\"format\": \"tarvolin.gym\"} \xFF"), notText},
        {QByteArray("{\"format\": "), notText},
        {bytesOf(deepDoc), tooDeep},
        {QByteArray(100000, '[') + QByteArray(100000, ']'), tooDeep},
        {QByteArray("{\"format\": \"tarvolin.gym\", \"gym\": {\"name\": \"G\"}, \"x\": 1e999999}"),
         QStringLiteral("That file is not a gym package — a number in it is out of range.")},
        {QByteArray("[1, 2]"), QStringLiteral("That file is not a gym package.")},
        {bytesOf(tampered),
         QStringLiteral("That gym package does not match its own checksum, so it has been changed or damaged since it "
                        "was made. It was not opened. Ask for another copy.")},
        {bytesOf(tamperedFormat),
         QStringLiteral("That gym package does not match its own checksum, so it has been changed or damaged since it "
                        "was made. It was not opened. Ask for another copy.")},
        {bytesOf(wrongFormat),
         QStringLiteral("That file does not say it is a Tarvolin gym package, so it was not opened.")},
        {bytesOf(textVersion), QStringLiteral("That package does not say which version of the format it uses.")},
        {bytesOf(realVersion), QStringLiteral("That package does not say which version of the format it uses.")},
        {bytesOf(newer), QStringLiteral("That package was written by a newer version of Tarvolin (format 2, this build "
                                        "reads 1). Update the application to open it.")},
        {bytesOf(noGym), QStringLiteral("That package has no gym in it.")},
        {bytesOf(package(GymJson{{"name", "   "}})), QStringLiteral("That package has an empty name.")},
        {bytesOf(package(GymJson{{"name", 7}})), QStringLiteral("The name in that package is not text.")},
        {bytesOf(package(GymJson::object())), QStringLiteral("That package has no name.")},
        {bytesOf(package(namedGym(), GymJson::array({GymJson{{"equipmentKey", "bench"}}, 3}))),
         QStringLiteral("One of the equipment entries is not in the expected shape.")},
        {bytesOf(package(namedGym(), GymJson::array({GymJson{{"label", "Rack"}}}))),
         QStringLiteral("That package has no equipmentKey.")},
        {bytesOf(package(GymJson{{"name", "Gym"}, {"phone", GymJson::array()}})),
         QStringLiteral("The phone in that package is not text.")},
    };
    // The lambda takes bytes under a name of its own because a structured binding can't be
    // captured directly before C++20. The messages are compared as standard strings, and at most
    // 120 bytes of the input are shown on failure.
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(packageFailure([&, bytes = bytes] { GymPayload::decode(bytes, kReadAt); }).toStdString(),
                  expected.toStdString())
            << bytes.left(120).constData();

    // An older version number is read. Of the integers tried here, the one above this build's
    // version is refused.
    GymJson old = package(namedGym(), GymJson::array(), false);
    old["formatVersion"] = 0;
    EXPECT_EQ(GymPayload::decode(bytesOf(old), kReadAt).name, QStringLiteral("Iron Temple"));
}

TEST(GymPackage, EquipmentCountAndTextLengthLimits) {
    // Identical entries are no duplicates to be merged: five hundred benches are read as five
    // hundred pieces.
    GymJson entries = GymJson::array();
    for (int i = 0; i < 500; ++i) entries.push_back(GymJson{{"equipmentKey", "bench"}});
    EXPECT_EQ(GymPayload::decode(bytesOf(package(namedGym(), entries)), kReadAt).equipment.size(), 500);
    entries.push_back(GymJson{{"equipmentKey", "bench"}});
    EXPECT_EQ(packageFailure([&] { GymPayload::decode(bytesOf(package(namedGym(), entries)), kReadAt); }),
              QStringLiteral("That package lists 501 pieces of equipment, past the 500 this build will read."));

    // The limit is inclusive: 4000 characters pass and 4001 are refused.
    const std::string name4000(4000, 'n');
    EXPECT_EQ(GymPayload::decode(bytesOf(package(GymJson{{"name", name4000}})), kReadAt).name.size(), 4000);
    EXPECT_EQ(packageFailure([] {
                  GymPayload::decode(bytesOf(package(GymJson{{"name", std::string(4001, 'n')}})), kReadAt);
              }),
              QStringLiteral("The name in that package is longer than this build will read."));
    // Counted before trimming: mostly blanks still counts.
    EXPECT_EQ(packageFailure([] {
                  GymPayload::decode(
                      bytesOf(package(GymJson{{"name", "Gym"}, {"notes", "x" + std::string(4000, ' ')}})), kReadAt);
              }),
              QStringLiteral("The notes in that package is longer than this build will read."));
    // Four thousand UTF-16 units of a letter outside the BMP are 2000 letters, 8000 bytes of UTF-8.
    std::string emoji;
    for (int i = 0; i < 2000; ++i) emoji += "🏋";
    EXPECT_EQ(GymPayload::decode(bytesOf(package(GymJson{{"name", emoji}})), kReadAt).name.size(), 4000);

    // The equipment here is an object instead of a list. It is read as no equipment, just like a
    // package that lacks the member, and does not cause a refusal.
    const GymPayload none = GymPayload::decode(bytesOf(package(namedGym(), GymJson{{"not", "a list"}})), kReadAt);
    EXPECT_TRUE(none.equipment.isEmpty());
    GymJson without = package(namedGym(), GymJson::array(), false);
    without.erase("equipment");
    EXPECT_TRUE(GymPayload::decode(bytesOf(without), kReadAt).equipment.isEmpty());
}

TEST(GymPackage, SetsHoldAtMostFiveHundredItemsCountedBeforeReading) {
    // Both sets follow the same rule, and the trace names the one that failed.
    for (const char* set : {"amenities", "tags"}) {
        SCOPED_TRACE(set);
        GymJson items = GymJson::array();
        // The items differ from one another, so none is merged and the number read equals the
        // number listed.
        for (int i = 0; i < GymPayload::kMaxSetItems; ++i) items.push_back("item " + std::to_string(i));
        const GymPayload read = GymPayload::decode(bytesOf(package(GymJson{{"name", "Gym"}, {set, items}})), kReadAt);
        EXPECT_EQ((std::string(set) == "tags" ? read.tags : read.amenities).size(), 500);
        // Repeats and items that are not text count too: the limit is on what the file lists.
        items.push_back("item 0");
        // Merging would bring the repeated "item 0" back to 500 items, yet the package is refused
        // with a count of 501. The count is therefore taken from the raw list.
        EXPECT_EQ(packageFailure([&] {
                      GymPayload::decode(bytesOf(package(GymJson{{"name", "Gym"}, {set, items}})), kReadAt);
                  }),
                  QStringLiteral("That package lists 501 ") + QLatin1String(set) +
                      QStringLiteral(", past the 500 this build will read."));
    }
}

// A control character has no place in a gym's texts, and U+001F would split a set item in two once stored. One
// rule for every text: line breaks and tabs stay where a text may have several lines, become spaces elsewhere,
// and every other control character (C0, DEL, C1) goes.
TEST(GymPackage, ControlCharactersAreTakenOutOfEveryText) {
    const GymJson gym = GymJson::parse(R"({
        "name": "Iron\u0007 Temple\u001b[31m\r\n",
        "description": "Open\tlate\r\nClosed\u0000 Sundays\u0085",
        "address": "1 Main St\nSpringfield",
        "website": "w\u009b.example",
        "phone": "555\t0100",
        "amenities": ["leg\u001fday", "sauna", "sau\u0000na", "\u001f", "pool\n"],
        "tags": ["a\u007fb", "c\u001ed"],
        "notes": "one\ntwo\u001f"})");
    const GymJson entries =
        GymJson::parse(R"([{"equipmentKey": "ra\u0001ck", "label": "Left\nrack", "notes": "a\nb\u0002"}])");
    const GymPayload p = GymPayload::decode(bytesOf(package(gym, entries)), kReadAt);
    // The bell and the escape character go, but "[31m" is ordinary text and stays. The line break
    // at the end becomes blanks, which trimming removes.
    EXPECT_EQ(p.name, QStringLiteral("Iron Temple[31m"));
    // The tab and the line break stay because a description may have several lines. U+0000 and
    // U+0085 are removed.
    EXPECT_EQ(p.description, QStringLiteral("Open\tlate\r\nClosed Sundays"));
    EXPECT_EQ(p.address, QStringLiteral("1 Main St\nSpringfield"));
    EXPECT_EQ(p.website, QStringLiteral("w.example"));
    // A phone number has one line, so its tab becomes a blank instead of vanishing and joining the
    // digits.
    EXPECT_EQ(p.phone, QStringLiteral("555 0100"));
    // Cleaning comes before empty and repeated items are dropped: the third item turns into a
    // second "sauna", the fourth into nothing, and both disappear.
    EXPECT_EQ(p.amenities, (QStringList{QStringLiteral("legday"), QStringLiteral("sauna"), QStringLiteral("pool")}));
    EXPECT_EQ(p.tags, (QStringList{QStringLiteral("ab"), QStringLiteral("cd")}));
    EXPECT_EQ(p.notes, QStringLiteral("one\ntwo"));
    ASSERT_EQ(p.equipment.size(), 1);
    // The key is cleaned like the other texts. In the entry, the label has one line and its line
    // break becomes a blank, while the notes keep theirs.
    EXPECT_EQ(p.equipment[0].equipmentKey, QStringLiteral("rack"));
    EXPECT_EQ(p.equipment[0].label, QStringLiteral("Left rack"));
    EXPECT_EQ(p.equipment[0].notes, QStringLiteral("a\nb"));

    // A required text of nothing but control characters is empty.
    EXPECT_EQ(packageFailure([] { GymPayload::decode(bytesOf(package(GymJson{{"name", "\x01\x1f"}})), kReadAt); }),
              QStringLiteral("That package has an empty name."));
}

// U+FEFF is no control character and no white space: it stays in a text like any other, wherever it stands, and
// the checksum covers it.
TEST(GymPackage, AZeroWidthNoBreakSpaceIsKeptAtTheStartOfATextToo) {
    const QString feff(QChar(0xFEFF));
    // The list is built with GymJson::array, so it can't be mistaken for the name and value pairs
    // of an object.
    const GymJson gym = GymJson{{"name", (feff + QStringLiteral("Iron")).toStdString()},
                          {"amenities", GymJson::array({(feff + QStringLiteral("b")).toStdString(),
                                                     (QStringLiteral("\u007f") + feff + QStringLiteral("b")).toStdString(),
                                                     "b"})}};
    const GymPayload p = GymPayload::decode(bytesOf(package(gym)), kReadAt);
    EXPECT_EQ(p.name, feff + QStringLiteral("Iron"));
    // The second item is the first once its DEL is gone.
    EXPECT_EQ(p.amenities, (QStringList{feff + QStringLiteral("b"), QStringLiteral("b")}));
    // The text survives a second trip through the writer and the reader, so the character is not
    // lost on the way out either.
    const GymPayload again = GymPayload::decode(p.encode(), kReadAt);
    EXPECT_EQ(again.name, p.name);
    EXPECT_EQ(again.amenities, (QStringList{QStringLiteral("b"), feff + QStringLiteral("b")}));  // written sorted
    EXPECT_NE(checksumOf(package(gym, GymJson::array(), false)),
              checksumOf(package(namedGym("Iron"), GymJson::array(), false)));
    EXPECT_EQ(canonicalJson(GymJson((feff + QStringLiteral("x")).toStdString())),
              QLatin1Char('"') + feff + QStringLiteral("x\""));
}

TEST(GymPackage, EntriesAndSetsAreReadLeniently) {
    // Texts are trimmed, and a blank optional one counts as not given. " sauna" and "sauna "
    // become the same item and are kept once, in the place of the first, while the number and the
    // empty text are skipped. A set that is not a list is empty.
    const GymJson gym = GymJson::parse(R"({"name": " Iron  ", "description": "  ", "website": " w ",
        "amenities": [" sauna", "sauna ", 4, "", "Pool"], "tags": "not a list"})");
    // A value of the wrong type falls back and does not refuse the package: "yes" becomes
    // available, "three" a quantity of 1, "heavy" no load, and the "x" among the steps is skipped.
    // The quantity 2.7 is cut to 2, not rounded.
    const GymJson entries = GymJson::parse(R"([
        {"equipmentKey": " rack ", "quantity": 2.7, "available": "yes", "incrementsKg": [1.25, "x", 5]},
        {"equipmentKey": "bench", "quantity": "three", "available": false, "label": "", "maxLoadKg": 300},
        {"equipmentKey": "bar", "incrementsKg": [], "maxLoadKg": "heavy"}
    ])");
    const GymPayload p = GymPayload::decode(bytesOf(package(gym, entries)), kReadAt);
    EXPECT_EQ(p.name, QStringLiteral("Iron"));
    EXPECT_EQ(p.description, std::nullopt);
    EXPECT_EQ(p.website, QStringLiteral("w"));
    EXPECT_EQ(p.amenities, (QStringList{QStringLiteral("sauna"), QStringLiteral("Pool")}));
    EXPECT_TRUE(p.tags.isEmpty());
    ASSERT_EQ(p.equipment.size(), 3);
    EXPECT_EQ(p.equipment[0], (GymEquipmentEntry{QStringLiteral("rack"), {}, 2, {}, {1.25, 5.0}, true, {}}));
    EXPECT_EQ(p.equipment[1], (GymEquipmentEntry{QStringLiteral("bench"), {}, 1, 300.0, {}, false, {}}));
    EXPECT_EQ(p.equipment[2], (GymEquipmentEntry{QStringLiteral("bar"), {}, 1, {}, {}, true, {}}));
    // An empty list of steps is left out when written, so it reads back the same as one that was
    // never given.
    EXPECT_FALSE(p.equipment[2].toJson().contains("incrementsKg"));
    // The time comes from the document that package builds. kReadAt steps in when the document
    // gives no usable time.
    EXPECT_EQ(p.generatedAt, QDateTime(QDate(2025, 3, 5), QTime(10, 15), Qt::UTC));
}

TEST(GymPackage, GeneratedAtFallsBackToTheTimeOfReading) {
    // The last three are times that lie outside the years 1 to 9999 once in UTC, which no package could say again.
    for (const GymJson& value : {GymJson(nullptr), GymJson("yesterday"), GymJson(42), GymJson::object(),
                              GymJson("9999-12-31T23:59:59.999-14:00"), GymJson("9999-12-31T23:59:59.9999999Z"),
                              GymJson("0001-01-01T10:00:00+14:00")}) {
        // For example, 23:59:59.999 at -14:00 is 13:59:59.999 on the first day of the year 10000
        // in UTC, and 10:00 at +14:00 on the first day of year 1 lies in the day before it. Null,
        // a number, an object and a text that is no date fall back in the same way.
        GymJson doc = package(namedGym(), GymJson::array(), false);
        doc["generatedAt"] = value;
        EXPECT_EQ(GymPayload::decode(bytesOf(doc), kReadAt).generatedAt, kReadAt) << value.dump();
    }
    GymJson missing = package(namedGym(), GymJson::array(), false);
    missing.erase("generatedAt");
    EXPECT_EQ(GymPayload::decode(bytesOf(missing), kReadAt).generatedAt, kReadAt);
    GymJson dated = package(namedGym(), GymJson::array(), false);
    dated["generatedAt"] = "2024-12-01";
    // A date without a time or zone is taken as local. The check converts to local time because,
    // east of Greenwich, local midnight on 1 December is still 30 November in UTC.
    EXPECT_EQ(GymPayload::decode(bytesOf(dated), kReadAt).generatedAt.toLocalTime().date(), QDate(2024, 12, 1));
}

TEST(GymPackage, QuantitiesLoadsAndStepsOutsideTheirRangesAreRefused) {
    // A number of the right type but outside its range refuses the whole package, unlike a value
    // of the wrong type, which falls back. The messages quote the value as given, so the largest
    // unsigned 64-bit integer appears with all its digits. One bad step among good ones is enough
    // for a refusal.
    const std::pair<const char*, QString> cases[] = {
        {R"({"equipmentKey": "rack", "quantity": 0})",
         QStringLiteral(
             "One of the equipment entries has a quantity of 0, outside the 1 to 10000 this build will read.")},
        {R"({"equipmentKey": "rack", "quantity": -3})",
         QStringLiteral(
             "One of the equipment entries has a quantity of -3, outside the 1 to 10000 this build will read.")},
        {R"({"equipmentKey": "rack", "quantity": 1e300})",
         QStringLiteral("One of the equipment entries has a quantity of 1e+300, outside the 1 to 10000 this build will "
                        "read.")},
        {R"({"equipmentKey": "rack", "quantity": 18446744073709551615})",
         QStringLiteral("One of the equipment entries has a quantity of 18446744073709551615, outside the 1 to 10000 "
                        "this build will read.")},
        {R"({"equipmentKey": "rack", "maxLoadKg": -1})",
         QStringLiteral("One of the equipment entries has a maximum load of -1 kg, outside the 0 to 5000 kg this build "
                        "will read.")},
        {R"({"equipmentKey": "rack", "maxLoadKg": 1e308})",
         QStringLiteral("One of the equipment entries has a maximum load of 1e+308 kg, outside the 0 to 5000 kg this "
                        "build will read.")},
        {R"({"equipmentKey": "rack", "incrementsKg": [2.5, 0]})",
         QStringLiteral("One of the equipment entries has a load step of 0 kg, outside what this build will read.")},
    };
    for (const auto& [entry, expected] : cases)
        EXPECT_EQ(packageFailure([&, entry = entry] {
                      GymPayload::decode(bytesOf(package(namedGym(), GymJson::array({GymJson::parse(entry)}))),
                                         kReadAt);
                  }).toStdString(),
                  expected.toStdString());
    // The upper ends 10000 and 5000 belong to their ranges, and a step of 1000 is accepted. A load
    // of 0 is allowed, although a step of 0 is not.
    const GymJson edge =
        GymJson::parse(R"([{"equipmentKey": "rack", "quantity": 10000, "maxLoadKg": 5000, "incrementsKg": [1000]},
                                      {"equipmentKey": "bar", "quantity": 1.9, "maxLoadKg": 0}])");
    const GymPayload p = GymPayload::decode(bytesOf(package(namedGym(), edge)), kReadAt);
    EXPECT_EQ(p.equipment[0].quantity, 10000);
    EXPECT_EQ(p.equipment[1].quantity, 1);
    // Zero is read as a load that was given, not as a missing one.
    EXPECT_EQ(p.equipment[1].maxLoadKg, 0.0);
}

// Sends a payload through a real file. It has no amenities or tags, so the sorting of sets can't
// disturb the plain comparison. Its time differs from kReadAt, so equality also shows that the
// time was read from the file.
TEST(GymPackage, WriteFileAndReadFileRoundTrip) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("home.tvlgym"));
    GymPayload payload;
    payload.name = QStringLiteral("Home");
    payload.generatedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    payload.equipment = {GymEquipmentEntry{QStringLiteral("kettlebell"), {}, 3, 24.0, {}, true, {}}};
    payload.writeFile(path);
    EXPECT_EQ(GymPayload::readFile(path, kReadAt), payload);
}

}  // namespace
}  // namespace tvl
