/*
 * Tests how a feedback package is decoded from JSON text, encoded back, read from and written to
 * disk, and given a suggested file name. Most decoding cases start from the document built by
 * package(), change what matters to the case, and pass it as text to FeedbackPayload::decode. The
 * fixed time kNow goes into those calls because decoding uses it in place of a time it cannot
 * accept, which keeps the results independent of the clock. Bad input takes two paths: a fault in
 * the package as a whole throws, while a fault in a single item or optional text is skipped or
 * replaced and decoding goes on.
 */
#include "data/transfer/feedback_package.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using Json = nlohmann::ordered_json;

// When the tests read their packages.
const QDateTime kNow = QDateTime(QDate(2026, 3, 14), QTime(9, 30));

// Turns the outcome into one string, so that a table can compare refusals and successes alike.
// Only FeedbackFormatException is caught; another exception type escapes and fails the test
// instead of passing as a refusal.
QString refusal(const QString& text) {
    try {
        FeedbackPayload::decode(text, kNow);
    } catch (const FeedbackFormatException& e) {
        return e.message();
    }
    return QStringLiteral("(read)");
}

QString textOf(const Json& doc) { return QString::fromStdString(doc.dump(2)); }

// Builds a document that decodes without error even with its default empty list, so a refusal in a
// test comes from the change that test made. Both times differ from kNow, so a value that fell
// back to it would show.
Json package(Json items = Json::array()) {
    Json doc = Json::object();
    doc["format"] = "tarvolin.feedback";
    doc["formatVersion"] = 1;
    doc["generatedAt"] = 1741170900000;
    doc["feedbackDate"] = 1741132800000;
    doc["items"] = std::move(items);
    return doc;
}

FeedbackPayload read(const Json& doc) { return FeedbackPayload::decode(textOf(doc), kNow); }

TEST(FeedbackPackage, RefusesWithTheFirstMessageThatApplies) {
    const QString tooLarge =
        QStringLiteral("That file is far larger than a feedback package should be, so it was not opened.");
    const QString notReadable = QStringLiteral("That file is not a feedback package \u2014 it is not readable as one.");
    const QString notObject = QStringLiteral("That file is not a feedback package.");
    const QString notOurs = QStringLiteral("That file is not a Tarvolin feedback package.");
    const QString noVersion = QStringLiteral("That package does not say which version of the format it uses.");
    const QString noItems = QStringLiteral("That package has no feedback in it.");
    const QString tooMany =
        QStringLiteral("That package holds more items than a feedback package can, so it was not opened.");
    // The version is passed as text because one case uses 18446744073709551615, which must appear
    // in full. Held in a signed 64-bit integer it would become -1 and no longer look newer than 1.
    const auto newer = [](const char* version) {
        return QStringLiteral("That package was written by a newer version of Tarvolin (format ") +
               QString::fromLatin1(version) +
               QStringLiteral(
                   ", this build reads 1). Update and try again \u2014 it has not been imported, and "
                   "nothing was changed.");
    };
    // Starts from a fresh package on each call, so one case's change cannot leak into the next.
    const auto with = [](const char* key, Json value) {
        Json doc = package();
        doc[key] = std::move(value);
        return textOf(doc);
    };
    const auto without = [](const char* key) {
        Json doc = package();
        doc.erase(key);
        return textOf(doc);
    };
    // One item more than the 500 allowed. The same list loses an item further down to test the
    // limit itself.
    Json manyItems = Json::array();
    for (int i = 0; i < 501; ++i)
        manyItems.push_back(Json{{"body", "x"}});
    // Larger than the limit and not JSON either: the size is tested first.
    const QString oversized = QString(FeedbackPayload::kMaxCharacters + 1, QLatin1Char('['));

    // Apart from the oversized text, the cases that build on package() break one field each. The
    // 200 nested lists are balanced and so valid JSON: without a depth limit they would parse as a
    // list and give the "not a feedback package" message instead of the unreadable one.
    const struct {
        const char* name;
        QString text;
        QString message;
    } cases[] = {
        {"one character past the limit", oversized, tooLarge},
        {"not JSON", QStringLiteral("{\"format\": "), notReadable},
        {"empty", QString(), notReadable},
        {"nested past the depth limit", QString(200, QLatin1Char('[')) + QString(200, QLatin1Char(']')), notReadable},
        {"a list", QStringLiteral("[1, 2]"), notObject},
        {"a string", QStringLiteral("\"tarvolin.feedback\""), notObject},
        {"another format", with("format", "tarvolin.gym"), notOurs},
        {"no format", without("format"), notOurs},
        {"a format that is not text", with("format", 1), notOurs},
        {"a version that is text", with("formatVersion", "1"), noVersion},
        {"a version that is a real", with("formatVersion", 1.5), noVersion},
        {"no version", without("formatVersion"), noVersion},
        {"version 2", with("formatVersion", 2), newer("2")},
        {"a huge version", with("formatVersion", Json(18446744073709551615ULL)), newer("18446744073709551615")},
        {"no items", without("items"), noItems},
        {"items that are an object", with("items", Json::object()), noItems},
        {"501 items", with("items", manyItems), tooMany},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.text), c.message) << c.name;

    // Exactly the limit passes the size test (and then fails as JSON); version 0 and exactly 500 items are read.
    EXPECT_EQ(refusal(QString(FeedbackPayload::kMaxCharacters, QLatin1Char(' '))), notReadable);
    EXPECT_NO_THROW(FeedbackPayload::decode(with("formatVersion", 0), kNow));
    // Brings the list from 501 items to exactly 500, the largest count that is read.
    manyItems.erase(manyItems.begin());
    EXPECT_EQ(read(package(manyItems)).items.size(), 500);
}

// Covers the lenient side of decoding, where a wrong type or a blank text costs one value or one
// item but never the whole package.
TEST(FeedbackPackage, ReadsItemsAndTextsByTheirRules) {
    const QString longBody(25000, QLatin1Char('b'));
    // 19999 units, then a character outside the BMP whose pair would be split by a cut at 20000.
    const QString straddling =
        QString(19999, QLatin1Char('s')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("tail");
    // Eight entries go in and four come out, in their original order. The first four are dropped:
    // a number, an object without a body, a blank body and a body that is not text. The others
    // stay because their body has text, whatever their kind and label hold.
    Json items = Json::array({
        5,
        Json{{"kind", "note"}},
        Json{{"body", "   "}},
        Json{{"body", 12}},
        Json{{"body", "  Keep going  "}, {"kind", "  "}, {"label", ""}},
        Json{{"body", "Sleep more"}, {"kind", " tip "}, {"label", " Week 2 "}},
        Json{{"body", longBody.toStdString()}, {"kind", 3}, {"label", Json::array()}},
        Json{{"body", straddling.toStdString()}},
    });
    Json doc = package(items);
    doc["title"] = "   ";
    doc["summary"] = "  A good month  ";
    doc["coachName"] = 7;
    doc["clientName"] = "Ana";
    const FeedbackPayload p = read(doc);
    // Stops the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(p.items.size(), 4);
    // Texts are trimmed, a blank kind becomes "comment" and an empty label becomes none.
    EXPECT_EQ(p.items[0], (FeedbackItem{QStringLiteral("comment"), QStringLiteral("Keep going"), std::nullopt}));
    EXPECT_EQ(p.items[1],
              (FeedbackItem{QStringLiteral("tip"), QStringLiteral("Sleep more"), QStringLiteral("Week 2")}));
    // The body is cut from 25000 to 20000 units. A kind or label of the wrong type is treated like
    // a blank one.
    EXPECT_EQ(p.items[2], (FeedbackItem{QStringLiteral("comment"), longBody.left(20000), std::nullopt}));
    // A cut at 20000 would keep the first half of the surrogate pair, which has no UTF-8 form by
    // itself. The whole character goes instead, leaving 19999 units.
    EXPECT_EQ(p.items[3].body, QString(19999, QLatin1Char('s')));
    EXPECT_EQ(p.title, std::nullopt);
    EXPECT_EQ(p.summary, QStringLiteral("A good month"));
    // A number where a text belongs reads as none, the same result as the missing coachBusiness
    // below.
    EXPECT_EQ(p.coachName, std::nullopt);
    EXPECT_EQ(p.coachBusiness, std::nullopt);
    EXPECT_EQ(p.clientName, QStringLiteral("Ana"));

    // Items that are all skipped, and an empty list, read as a package with no items.
    EXPECT_TRUE(read(package(Json::array({5, Json{{"kind", "x"}}, Json{{"body", " "}}}))).items.isEmpty());
    EXPECT_TRUE(read(package()).items.isEmpty());
}

// Both ends of the range, 0 and 4102444800000, are accepted, and one step outside either end gives
// kNow. The JSON type counts too: 1741132800000.0 equals an accepted value but is a real, so it is
// also read as now.
TEST(FeedbackPackage, ReadsTimesWithinTheirRangeAndTheRestAsNow) {
    const struct {
        Json value;
        std::optional<qint64> ms;  // none: read as now
    } cases[] = {
        {0, 0},
        {4102444800000LL, 4102444800000LL},
        {1741132800000LL, 1741132800000LL},
        {-1, std::nullopt},
        {4102444800001LL, std::nullopt},
        {"1741132800000", std::nullopt},
        {1741132800000.0, std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        Json doc = package();
        doc["generatedAt"] = c.value;
        doc["feedbackDate"] = c.value;
        const FeedbackPayload p = read(doc);
        const QDateTime expected = c.ms ? QDateTime::fromMSecsSinceEpoch(*c.ms) : kNow;
        EXPECT_EQ(p.generatedAt, expected) << c.value.dump();
        EXPECT_EQ(p.feedbackDate, expected) << c.value.dump();
        // Comparing two QDateTime values compares the instants and ignores the time spec, so local
        // time needs its own check.
        EXPECT_EQ(p.generatedAt.timeSpec(), Qt::LocalTime) << c.value.dump();
    }
}

TEST(FeedbackPackage, EncodesKeysInOrderAndReadsBackTheSamePayload) {
    FeedbackPayload p;
    // The odd 123 milliseconds would be lost if encoding rounded to whole seconds.
    p.generatedAt = QDateTime::fromMSecsSinceEpoch(1741170900123);
    p.feedbackDate = QDateTime::fromMSecsSinceEpoch(1741132800000);
    p.coachName = QStringLiteral("Mara Quell");
    p.clientName = QStringLiteral("Ana \"A\" B\u00e9");
    p.summary = QStringLiteral("Two lines\nof summary");
    p.items = {{QStringLiteral("comment"), QStringLiteral("Keep going"), std::nullopt},
               {QStringLiteral("tip"), QStringLiteral("Sleep \U0001F634"), QStringLiteral("Week 2")}};
    const QString text = p.encode();
    EXPECT_EQ(text, QStringLiteral(R"({
  "format": "tarvolin.feedback",
  "formatVersion": 1,
  "generatedAt": 1741170900123,
  "feedbackDate": 1741132800000,
  "coachName": "Mara Quell",
  "clientName": "Ana \"A\" B)") +
                        QStringLiteral("\u00e9") + QStringLiteral(R"(",
  "summary": "Two lines\nof summary",
  "items": [
    {
      "kind": "comment",
      "body": "Keep going"
    },
    {
      "kind": "tip",
      "body": "Sleep )") +
                        QStringLiteral("\U0001F634") + QStringLiteral(R"(",
      "label": "Week 2"
    }
  ]
})"));
    EXPECT_EQ(FeedbackPayload::decode(text, kNow), p);

    // Every optional text set, and times at both ends of the range.
    p.coachBusiness = QStringLiteral("Quell Coaching");
    p.title = QStringLiteral("March");
    // An end of the range wrongly treated as outside would decode as kNow and break the equality.
    for (const qint64 ms : {qint64(0), FeedbackPayload::kLatestMs}) {
        p.generatedAt = QDateTime::fromMSecsSinceEpoch(ms);
        p.feedbackDate = QDateTime::fromMSecsSinceEpoch(ms);
        EXPECT_EQ(FeedbackPayload::decode(p.encode(), kNow), p) << ms;
    }
    // A payload read from a file encodes to a text that reads back as itself.
    const QString longTitle = QString(30000, QLatin1Char('t')) + QStringLiteral("  ");
    // Trimming has to happen after the cut as well. The body is 19998 letters, three spaces and a
    // "y", 20002 units in all; cut at 20000 it ends in two spaces. If those stayed, the second
    // decode would trim them and the two payloads would differ.
    Json doc = package(
        Json::array({Json{{"body", (QString(19998, QLatin1Char('x')) + QStringLiteral("   y")).toStdString()}}}));
    doc["title"] = longTitle.toStdString();
    const FeedbackPayload first = read(doc);
    EXPECT_EQ(FeedbackPayload::decode(first.encode(), kNow), first);
    EXPECT_EQ(first.items[0].body, QString(19998, QLatin1Char('x')));
}

TEST(FeedbackPackage, FilesAreRefusedByTheirSizeOnDiskAndReadAsUtf8) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is closed when the lambda ends, so its bytes are on disk before the caller uses the
    // path. EXPECT is used because ASSERT cannot be used in a function that returns a value.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name);
    };
    // The prefix records which exception type arrived. The format handler comes first so that such
    // an exception is labelled "format: " even if it is also a TvlError.
    const auto refusalOf = [](const QString& path) {
        try {
            FeedbackPayload::readFile(path, kNow);
        } catch (const FeedbackFormatException& e) {
            return QStringLiteral("format: ") + e.message();
        } catch (const TvlError& e) {
            return QStringLiteral("other: ") + e.message();
        }
        return QStringLiteral("(read)");
    };

    FeedbackPayload p;
    p.generatedAt = kNow;
    p.feedbackDate = kNow;
    p.items = {{QStringLiteral("comment"), QStringLiteral("Well done"), std::nullopt}};
    const QString written = dir.filePath(QStringLiteral("a.tvlfeedback"));
    p.writeFile(written);
    EXPECT_EQ(FeedbackPayload::readFile(written, kNow), p);
    // A byte-order mark in front is read past.
    EXPECT_EQ(FeedbackPayload::readFile(write(QStringLiteral("bom.json"), "\xEF\xBB\xBF" + p.encode().toUtf8()), kNow),
              p);

    // One byte past the largest file that could hold the text limit is refused before it is read, whatever it holds.
    QFile big(dir.filePath(QStringLiteral("big.tvlfeedback")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Sets the length directly, without building that many bytes in memory.
    ASSERT_TRUE(big.resize(FeedbackPayload::kMaxFileBytes + 1));
    big.close();
    EXPECT_EQ(
        refusalOf(big.fileName()),
        QStringLiteral("format: That file is far larger than a feedback package should be, so it was not opened."));
    // The byte E9 opens a multi-byte sequence in UTF-8, but a quote follows it, so the text is
    // malformed. This is reported as a general error and not as a format refusal.
    EXPECT_EQ(refusalOf(write(QStringLiteral("latin1.json"), "{\"format\": \"caf\xE9\"}")),
              QStringLiteral("other: it is not UTF-8 text"));
    // Only the prefix is compared, leaving the wording of the message open.
    EXPECT_TRUE(refusalOf(dir.filePath(QStringLiteral("missing.json"))).startsWith(QStringLiteral("other: ")));
}

// Spaces become hyphens, runs of them collapse into one, and characters such as accented letters
// and apostrophes are dropped, while underscores stay. " Ana - Béla_O'Neil " becomes
// "-Ana-Bla_ONeil-": the ends are not trimmed, so the hyphen before the date makes a double one. A
// name that is absent or has nothing left gives "feedback", and an 80-letter name is shortened.
// Month and day have two digits, but the year 987 is not padded.
TEST(FeedbackPackage, SuggestsAFileNameFromTheClientAndTheDate) {
    const QDate march5(2025, 3, 5);
    const struct {
        std::optional<QString> name;
        QDate date;
        const char* file;
    } cases[] = {
        {QStringLiteral("Client  A"), march5, "Client-A-2025-03-05.tvlfeedback"},
        {std::nullopt, march5, "feedback-2025-03-05.tvlfeedback"},
        {QStringLiteral("%$#!"), march5, "feedback-2025-03-05.tvlfeedback"},
        {QString(), march5, "feedback-2025-03-05.tvlfeedback"},
        {QString(80, QLatin1Char('a')), march5,
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa-2025-03-05.tvlfeedback"},
        {QStringLiteral(" Ana - B\u00e9la_O'Neil "), march5, "-Ana-Bla_ONeil--2025-03-05.tvlfeedback"},
        {QStringLiteral("Jo--Ann"), QDate(987, 12, 31), "Jo-Ann-987-12-31.tvlfeedback"},
        {QStringLiteral("\u00c9mile"), QDate(2026, 11, 9), "mile-2026-11-09.tvlfeedback"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(feedbackFileName(c.name, c.date), QString::fromUtf8(c.file)) << c.file;
}

}  // namespace
}  // namespace tvl
