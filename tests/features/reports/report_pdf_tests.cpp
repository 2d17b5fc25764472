/*
 * Checks the PDF report by building it from hand-made figures, extracting the text of its pages
 * and searching that text for the expected wording. The small formatting functions are tested
 * directly first, then a report with no data, then one with every section filled. Both document
 * tests start from the same empty report, and the full one adds its figures to it. The PDF is
 * built asynchronously, so each build is awaited before its bytes are read. The full report is
 * also rendered to images, to check the number and shape of its pages.
 */
#include "features/reports/report_pdf.h"

#include "support/pdf_text.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using namespace std::chrono_literals;

// A valid report with a person, a range and a creation date but no activity. Both ends of the
// range count, so 1 to 7 December is seven days; daysInRange is set by hand and must be kept in
// step with the range.
ReportData emptyReport() {
    ReportData d;
    d.profileName = QStringLiteral("Sam Ortiz");
    d.range = DateRange(QDate(2026, 12, 1), QDate(2026, 12, 7));
    d.generatedAt = QDateTime(QDate(2026, 12, 8), QTime(9, 30), Qt::LocalTime);
    d.nutrition.daysInRange = 7;
    return d;
}

// Places one reading a day at local midnight, starting on 1 December, so {80.0, 79.4556} falls on
// the 1st and 2nd. An empty list gives a track that has a definition but no readings.
MeasurementTrack track(const QString& name, const QString& kind, const QString& unit, QList<double> values) {
    MeasurementTrack t{};
    t.definition.name = name;
    t.definition.quantityKind = kind;
    t.definition.canonicalUnit = unit;
    QList<SeriesPoint> points;
    for (qsizetype i = 0; i < values.size(); ++i) {
        points.append({QDateTime(QDate(2026, 12, 1).addDays(i), QTime(0, 0), Qt::LocalTime), values[i]});
    }
    t.series = MeasurementSeries(points);
    return t;
}

QStringList pagesOf(const ReportData& d) { return test::pdfPageTexts(await(buildReportPdf(d))); }

// Whether the page says `text`, read as a person reads it: across line ends, and with the font's "fi" and "fl"
// ligatures, which the text extraction gives as single characters, as their letters.
bool holds(QString page, const QString& text) {
    // The page is taken by value, so these replacements leave the caller's text alone.
    // simplified() then turns each run of spaces and line ends into one space, which lets a phrase
    // match even where the document wraps it.
    page.replace(QChar(0xFB01), QStringLiteral("fi")).replace(QChar(0xFB02), QStringLiteral("fl"));
    return page.simplified().contains(text);
}

// Durations drop leftover seconds, so 2 h 5 min 59 s reads "2h 5m". Hours keep one decimal unless
// it is zero: 16 h 20 min is 16.33 and reads "16.3 h". 1000 kg is 2204.6 lb, shown as 2205, and
// 2.5 rounds up to 3. In free text the typographic minus, dashes and multiplication sign become
// plain characters, while a letter such as the e with two dots stays.
TEST(ReportPdfTextTest, FiguresAreWordedAsTheDocumentWordsThem) {
    struct Case {
        QString actual;
        QString expected;
    };
    const Case cases[] = {
        {reportDurationText(45min), QStringLiteral("45 min")},
        {reportDurationText(2h + 5min + 59s), QStringLiteral("2h 5m")},
        {reportDurationText(0s), QStringLiteral("0 min")},
        {reportPdfHours(16h + 30min), QStringLiteral("16.5 h")},
        {reportPdfHours(18h), QStringLiteral("18 h")},
        {reportPdfHours(16h + 20min), QStringLiteral("16.3 h")},
        {reportVolumeText(1000, UnitSystem::metric), QStringLiteral("1000 kg")},
        {reportVolumeText(1000, UnitSystem::usCustomary), QStringLiteral("2205 lb")},
        {reportPdfNumber(2.5), QStringLiteral("3")},
        {reportPdfRangeLabel(DateRange(QDate(2026, 3, 5), QDate(2026, 3, 11))),
         QStringLiteral("5 March 2026 to 11 March 2026 (7 days)")},
        {reportPdfRangeLabel(DateRange(std::nullopt, QDate(2026, 3, 11))),
         QStringLiteral("Everything recorded, up to 11 March 2026")},
        {reportPdfText(QStringLiteral("\u22121.2 kg \u2013 3 \u00d7 10 \u2014 Zo\u00eb")), QStringLiteral("-1.2 kg - 3 x 10 - Zo\u00eb")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(ReportPdfTest, AnEmptyReportIsOnePageWithoutAHeader) {
    const QByteArray pdf = await(buildReportPdf(emptyReport()));
    const QStringList pages = test::pdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 1);
    const QString& page = pages[0];
    // Sections without data still say so in a sentence, with the exception of fasting, which is
    // left out altogether as checked below.
    for (const char* expected :
         {"Training and nutrition report", "Sam Ortiz", "1 December 2026 to 7 December 2026 (7 days)",
          "Generated 8 December 2026", "No sessions were recorded in this period.", "Nothing was logged in this period.",
          "No measurements were recorded in this period.", "is not medical advice.", "Page 1 of 1"}) {
        EXPECT_TRUE(holds(page, QLatin1String(expected))) << expected << "\n" << page.toStdString();
    }
    EXPECT_FALSE(holds(page, QStringLiteral("Fasting")));
    // The running header starts on page two, so a single-page report must not contain it.
    EXPECT_FALSE(holds(page, QStringLiteral("Tarvolin report -")));
    const QString info = test::pdfInfo(pdf);
    // The pattern wants the line to end right after "report", so the title in the file's
    // properties must not carry the person's name.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title: +Tarvolin report\\n")))) << info.toStdString();
}

TEST(ReportPdfTest, EveryFigureOfAFullReportAndTheHeaderFromPageTwo) {
    ReportData d = emptyReport();
    d.unitSystem = UnitSystem::usCustomary;
    d.training.sessionsStarted = 4;
    d.training.sessionsCompleted = 3;
    d.training.workingSets = 42;
    d.training.repetitions = 380;
    d.training.volumeKg = 1000;
    d.training.timeTraining = 2h + 5min;
    d.training.personalRecords = 2;
    // Twenty exercises: exercise 20 has the most volume, exercise 1 the least; one has no name.
    for (int i = 1; i <= 20; ++i) {
        const QString uuid = QStringLiteral("ex-%1").arg(i);
        // Volumes run from 100 to 2000, so the fifteen largest are exercises 6 to 20. Number 19 is
        // among them and has no name, which is what brings "Unnamed exercise" into the report.
        d.training.volumeByExercise.insert(uuid, i * 100.0);
        if (i != 19) d.exerciseNames.insert(uuid, QStringLiteral("Exercise %1").arg(i));
    }
    d.training.volumeByMuscle = {{QStringLiteral("pecs"), 800}, {QStringLiteral("obliques"), 50}};
    // Only one muscle gets a display name: "pecs" is printed as Chest, while "obliques" falls back
    // to its identifier.
    d.muscleNames = {{QStringLiteral("pecs"), QStringLiteral("Chest")}};
    // One logged day of seven is 14.3%, shown as 14%. The averages divide by logged days, not by
    // the range, so 2149.5 kcal stays whole and rounds to 2150. No protein target is set, so its
    // line must be missing.
    d.nutrition.loggedDays = 1;
    d.nutrition.totalKcal = 2149.5;
    d.nutrition.totalProteinGrams = 120;
    d.nutrition.targetKcal = 2000;
    // One of two fasts reached its goal, which gives 50%, and 30 hours over two fasts gives the
    // average of 15 h.
    d.fasting.reached = 1;
    d.fasting.endedEarly = 1;
    d.fasting.longest = std::chrono::hours(16) + std::chrono::minutes(30);
    d.fasting.totalLength = std::chrono::hours(30);
    d.fasting.fastDays = 2;
    // In pounds the readings are 176.37 and 175.17, shown as 176.4 and 175.2 with a change of
    // -1.2. Waist has a single reading, so it has no change to show and says "one reading"; 90 cm
    // is 35.4 in.
    d.measurements = {track(QStringLiteral("Weight"), QStringLiteral("mass"), QStringLiteral("kg"), {80.0, 79.4556}),
                      track(QStringLiteral("Waist"), QStringLiteral("length"), QStringLiteral("cm"), {90.0}),
                      track(QStringLiteral("Hips"), QStringLiteral("length"), QStringLiteral("cm"), {})};
    // A long list of muscles pushes the body measurements onto a second page.
    for (int i = 0; i < 12; ++i) d.training.volumeByMuscle.insert(QStringLiteral("m%1").arg(i), 10.0 + i);

    const QStringList pages = pagesOf(d);
    ASSERT_GE(pages.size(), 2);
    // The figures are searched over all pages together, so the test does not depend on where a
    // page break falls.
    const QString all = pages.join(u'\n');
    for (const char* expected :
         {"Sessions started", "Volume", "2205 lb", "Time training", "2h 5m", "Personal records", "Unnamed exercise",
          "Exercise 20", "Exercise 6", "Chest", "obliques", "add up to more than the session total",
          "Averages are over the 1 day that were actually logged", "1 of 7", "14%", "2150 kcal", "120 g",
          "Calorie target", "2000 kcal", "Fasting", "Fasts finished", "50%", "16.5 h", "15 h", "Days with a fast",
          "Weight", "176.4 lb", "175.2 lb", "-1.2 lb", "Waist", "35.4 in", "one reading"}) {
        EXPECT_TRUE(holds(all, QLatin1String(expected))) << expected << "\n" << all.toStdString();
    }
    // The fifteen largest exercises only, the largest first.
    EXPECT_FALSE(holds(all, QStringLiteral("Exercise 5 ")));
    // Compared with 18 because 19 has no name to find. If 18 were missing, indexOf would give -1
    // and the check would fail as well.
    EXPECT_LT(all.indexOf(QStringLiteral("Exercise 20")), all.indexOf(QStringLiteral("Exercise 18")));
    EXPECT_FALSE(holds(all, QStringLiteral("Hips")));  // no reading in the period
    EXPECT_FALSE(holds(all, QStringLiteral("Protein target")));
    EXPECT_FALSE(holds(pages[0], QStringLiteral("Tarvolin report - Sam Ortiz")));
    // Starts at index 1, the second page, hence i + 1 in the expected page number.
    for (qsizetype i = 1; i < pages.size(); ++i) {
        EXPECT_TRUE(holds(pages[i], QStringLiteral("Tarvolin report - Sam Ortiz"))) << i;
        EXPECT_TRUE(holds(pages[i], QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size()))) << i;
    }

    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/report_pages");
    const QStringList files = test::renderPdfPages(await(buildReportPdf(d)), folder, QStringLiteral("report"), 60);
    // One image for each page of text, and the first one must be taller than it is wide.
    ASSERT_EQ(files.size(), pages.size());
    const QImage first(files.front());
    EXPECT_LT(first.width(), first.height());
}

}  // namespace
}  // namespace tvl
