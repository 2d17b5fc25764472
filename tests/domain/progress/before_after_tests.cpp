/*
 * Tests a before/after comparison in two stages: first the words and pairs worked out from dates
 * and readings, then the PNG drawn from two photo files. The comparison helper builds the value
 * both stages work on. The image fixture writes plain-colour photos to a temporary directory,
 * renders them and probes single pixels and small areas, so layout and colours are checked without
 * a stored reference picture.
 */
#include "domain/progress/before_after.h"

#include "support/local_time.h"
#include "support/temp_database.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::localTime;

// The side titles are fixed and the readings default to none, so span tests pass dates alone.
BeforeAfter comparison(const QDateTime& before, const QDateTime& after, QList<ComparisonReading> beforeReadings = {},
                       QList<ComparisonReading> afterReadings = {}) {
    return BeforeAfter{ComparisonSide{QStringLiteral("Before"), before, std::move(beforeReadings)},
                       ComparisonSide{QStringLiteral("After"), after, std::move(afterReadings)}};
}

// The labels fit whole-number division: days below 14, weeks of 7 days up to 83, months of 30 days
// up to 364, then years of 365 days with the rest in months. So 83 / 7 gives 11 weeks, 84 / 30
// gives 2 months, and 400 leaves 35 days after one year, which is 1 month. A month part of zero is
// left out, as with 730.
TEST(BeforeAfterSpan, WholeDaysAndTheirWords) {
    const QDateTime start = localTime(2025, 1, 10, 12);
    struct Case {
        qint64 days;
        const char* label;
    } const cases[] = {
        {0, "the same day"},       {1, "1 day apart"},         {2, "2 days apart"},
        {13, "13 days apart"},     {14, "2 weeks apart"},      {20, "2 weeks apart"},
        {21, "3 weeks apart"},     {83, "11 weeks apart"},     {84, "2 months apart"},
        {364, "12 months apart"},  {365, "1 year apart"},      {400, "1 year, 1 month apart"},
        {760, "2 years, 1 month apart"}, {730, "2 years apart"}, {425, "1 year, 2 months apart"},
    };
    for (const Case& c : cases) {
        // The product is 64-bit because days is qint64 and comes first; 760 days are
        // 65,664,000,000 ms, far beyond a 32-bit int.
        const BeforeAfter ba = comparison(start, start.addMSecs(c.days * 24 * 3600 * 1000));
        EXPECT_EQ(ba.daysBetween(), c.days);
        EXPECT_EQ(ba.spanLabel(), QString::fromLatin1(c.label)) << c.days;
    }
    // 23 hours apart on consecutive calendar days is no whole day.
    EXPECT_EQ(comparison(localTime(2025, 1, 10, 0, 30), localTime(2025, 1, 10, 23, 30)).spanLabel(),
              QStringLiteral("the same day"));
    EXPECT_EQ(comparison(localTime(2025, 1, 10, 20), localTime(2025, 1, 11, 19)).spanLabel(),
              QStringLiteral("the same day"));
    // An after photo older than the before photo says so.
    const BeforeAfter reversed = comparison(start, start.addDays(-15));
    // The day count keeps its sign, while the label turns it into words and uses the size alone:
    // 15 / 7 gives 2 weeks.
    EXPECT_EQ(reversed.daysBetween(), -15);
    EXPECT_EQ(reversed.spanLabel(), QStringLiteral("after photo taken first, 2 weeks apart"));
}

TEST(BeforeAfterPairs, LabelsOnBothSidesInTheBeforeOrder) {
    const BeforeAfter ba = comparison(
        localTime(2025, 1, 1), localTime(2025, 3, 1),
        {{"Waist", "84.0 cm"}, {"Body weight", "80.0 kg"}, {"Neck", "38.0 cm"}},
        {{"Body weight", "78.0 kg"}, {"Hips", "99.0 cm"}, {"Waist", "83.0 cm"}, {"Waist", "82.5 cm"}});
    // A ReadingPair lists the after value first, then the before value, then the label. Waist
    // occurs twice on the after side and the later reading, 82.5 cm, is the one used. Neck and
    // Hips are dropped because each is on one side only.
    EXPECT_EQ(ba.pairs(), (QList<ReadingPair>{{"82.5 cm", "84.0 cm", "Waist"}, {"78.0 kg", "80.0 kg", "Body weight"}}));
    EXPECT_TRUE(comparison(localTime(2025, 1, 1), localTime(2025, 3, 1)).pairs().isEmpty());
}

// Two small fixture photos: 60 x 90 and 45 x 90, which scale to 600 x 900 and 450 x 900.
class BeforeAfterImageTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test renders from a photo
    // that was not written.
    void SetUp() override {
        ASSERT_TRUE(save(QSize(60, 90), kBeforeColour, beforeFile));
        ASSERT_TRUE(save(QSize(45, 90), kAfterColour, afterFile));
    }
    bool save(QSize size, QColor colour, const QString& path) {
        // PNG is lossless, so the file keeps the exact fill colour and a later difference can only
        // come from rendering.
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image.save(path, "PNG");
    }
    QImage render(const BeforeAfter& ba) {
        // The signature check does not stop the test. Data that cannot be decoded gives a null
        // image, which then fails the size assertion in the calling test. The fixed RGB32 format
        // leaves no transparency to disturb exact colour comparisons.
        const QByteArray png = await(BeforeAfterImage::render(beforeFile, afterFile, ba));
        EXPECT_TRUE(png.startsWith("\x89PNG"));
        return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    }
    // Scaling a plain colour may round a channel by one.
    static bool near(const QColor& p, const QColor& colour) {
        // The three channel differences are added up. Background and panel differ by 10 + 11 + 13
        // = 34, so even these two dark colours are told apart.
        return std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green()) +
                   std::abs(p.blue() - colour.blue()) < 24;
    }
    // True when some pixel of `area` is close to `colour`: how the test finds drawn text.
    static bool holds(const QImage& image, const QRect& area, const QColor& colour) {
        // QRect's bottom and right are the last row and column inside the area, hence the <= in
        // both loops. One matching pixel is enough, since the smoothed edges of letters blend with
        // the background.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                if (near(image.pixelColor(x, y), colour)) return true;
            }
        return false;
    }

    const QColor kBeforeColour{200, 120, 40};
    const QColor kAfterColour{40, 160, 90};
    const QColor kBackground{10, 11, 13};
    const QColor kPanel{20, 22, 26};
    const QColor kAccent{252, 32, 35};
    const QColor kMuted{154, 161, 170};
    const QColor kText{243, 245, 248};
    // Members are initialised in the order they are declared, so the directory has to stand above
    // the two paths built from it. It is deleted with its files when the fixture is destroyed.
    QTemporaryDir dir;
    const QString beforeFile = dir.filePath(QStringLiteral("before.png"));
    const QString afterFile = dir.filePath(QStringLiteral("after.png"));
};

// Across, the picture is a 32 pixel margin, a 600 column, a 24 gap, a 600 column and a 32 margin,
// which makes 1288. The second column therefore starts at 32 + 600 + 24 = 656. The after photo is
// 450 wide and centred, so it is inset by (600 - 450) / 2 = 75.
TEST_F(BeforeAfterImageTest, WithoutReadingsThePhotosSitInTheirColumns) {
    const QImage image = render(comparison(localTime(2025, 3, 5, 9), localTime(2025, 5, 28, 9)));
    // c = 600: 2c + 88 wide, 1128 high.
    ASSERT_EQ(image.size(), QSize(1288, 1128));
    EXPECT_EQ(image.pixelColor(5, 5), kBackground);
    // The before photo fills its column from x = 32; the narrower after photo starts 75 pixels into its column.
    EXPECT_TRUE(near(image.pixelColor(33, 97), kBeforeColour)) << "33, 97";
    EXPECT_TRUE(near(image.pixelColor(630, 994), kBeforeColour)) << "630, 994";
    EXPECT_EQ(image.pixelColor(31, 500), kBackground);
    EXPECT_EQ(image.pixelColor(633, 500), kBackground);
    // The probes at 74 and 76 lie on either side of the after photo's left edge; those at 448 and
    // 451 do the same for its right edge, as the photo is 450 wide.
    EXPECT_EQ(image.pixelColor(656 + 74, 500), kBackground);
    EXPECT_TRUE(near(image.pixelColor(656 + 76, 500), kAfterColour)) << "656 + 76, 500";
    EXPECT_TRUE(near(image.pixelColor(656 + 75 + 448, 994), kAfterColour)) << "656 + 75 + 448, 994";
    EXPECT_EQ(image.pixelColor(656 + 75 + 451, 500), kBackground);
    EXPECT_EQ(image.pixelColor(500, 95), kBackground);
    EXPECT_EQ(image.pixelColor(500, 997), kBackground);

    EXPECT_TRUE(holds(image, QRect(32, 24, 400, 48), kText));           // the title
    EXPECT_TRUE(holds(image, QRect(32, 66, 300, 24), kMuted));          // the span
    EXPECT_TRUE(holds(image, QRect(32, 1012, 150, 24), kAccent));       // BEFORE
    EXPECT_TRUE(holds(image, QRect(656, 1012, 150, 24), kAccent));      // AFTER
    // The BEFORE caption sits at the left of its column and must not reach this far.
    EXPECT_FALSE(holds(image, QRect(300, 1012, 300, 24), kAccent));
    EXPECT_TRUE(holds(image, QRect(32, 1036, 150, 16), kMuted));        // the dates
    EXPECT_TRUE(holds(image, QRect(656, 1036, 150, 16), kMuted));
    EXPECT_TRUE(holds(image, QRect(32, 1096, 100, 16), kMuted));        // the product name
    // Plain background does not count as panel here, because the two colours are further apart
    // than near() allows.
    EXPECT_FALSE(holds(image, QRect(32, 1056, 1200, 30), kPanel));      // no panel
}

TEST_F(BeforeAfterImageTest, ThreeReadingPairsAddAPanel) {
    const QImage image = render(comparison(
        localTime(2025, 3, 5), localTime(2025, 6, 5), {{"Waist", "84.0 cm"}, {"Weight", "80.0 kg"}, {"Hips", "99 cm"}},
        {{"Waist", "82.0 cm"}, {"Weight", "78.5 kg"}, {"Hips", "98 cm"}, {"Neck", "38 cm"}}));
    // d = 30 x 3 + 34 = 124.
    ASSERT_EQ(image.size(), QSize(1288, 1252));
    // These two probes lie above the first row and below the last one, clear of the text. The next
    // one, four pixels lower, is already outside the panel.
    EXPECT_EQ(image.pixelColor(1000, 1060), kPanel);
    EXPECT_EQ(image.pixelColor(1000, 1178), kPanel);
    EXPECT_EQ(image.pixelColor(1000, 1182), kBackground);
    EXPECT_EQ(image.pixelColor(30, 1100), kBackground);
    EXPECT_EQ(image.pixelColor(1258, 1100), kBackground);  // the panel ends at 2c + 56
    // Rows are 30 pixels apart, so a fourth would start at 1156, the area checked below.
    for (int row : {1066, 1096, 1126}) {
        EXPECT_TRUE(holds(image, QRect(48, row, 60, 24), kMuted)) << row;       // label
        EXPECT_TRUE(holds(image, QRect(552, row, 60, 24), kText)) << row;      // before value at c - 48
        EXPECT_TRUE(holds(image, QRect(1176, row, 60, 24), kText)) << row;     // after value at 2c - 24
    }
    EXPECT_FALSE(holds(image, QRect(48, 1156, 60, 20), kMuted));  // no fourth row: Neck is on one side only
    EXPECT_TRUE(holds(image, QRect(32, 1220, 100, 16), kMuted));  // the product name moves down by d
}

TEST_F(BeforeAfterImageTest, FilesThatAreNoPicturesFail) {
    QFile junk(dir.filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    // Closing flushes the buffered bytes, so the renderer finds them on disk.
    junk.close();
    const BeforeAfter ba = comparison(localTime(2025, 3, 5), localTime(2025, 4, 5));
    // The exception is caught by hand because its message is checked too; ADD_FAILURE reports a
    // call that returns normally.
    try {
        await(BeforeAfterImage::render(beforeFile, junk.fileName(), ba));
        ADD_FAILURE() << "rendered";
    } catch (const BeforeAfterFormatError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("One of the photographs could not be read."));
    }
    // Here the before photo is the bad one, while the junk file stood on the after side.
    EXPECT_THROW(await(BeforeAfterImage::render(dir.filePath(QStringLiteral("missing.png")), afterFile, ba)),
                 TvlError);
}

}  // namespace
}  // namespace tvl
