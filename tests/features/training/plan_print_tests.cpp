/*
 * Writes training plans into a test store, prints them as PDF and checks the text, page count,
 * document info and rendered pixels that come back. Most cases take one path: data_ builds a plan,
 * data_.detail() reads it back, printing() wraps it with a fixed date and profile, and
 * buildPlanPdf() makes the bytes that pagesOf() turns into one string per page. The small text
 * helpers for prescriptions, group labels and dates are also tested directly. Expected counts come
 * from the fixed shape of twoWeekPlan(), so a change to that plan changes the numbers in several
 * tests.
 */
#include "features/training/plans/plan_print.h"

#include "plan_fixture.h"
#include "support/pdf_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::planned;

class PlanPrintTest : public ::testing::Test {
protected:
    // One planned exercise with these sets, read back as the print-out gets it.
    PlannedExercise exerciseWith(const QList<PrescriptionRecord>& sets) {
        // Each call makes a new plan, so a table of cases can share one store: the sets of an
        // earlier case belong to another plan and do not show up here.
        const QString plan = data_.plan(QStringLiteral("P"));
        const QString day = data_.day(plan, QStringLiteral("D"));
        data_.planned(day, squat_, sets);
        return data_.detail(plan).days.front().exercises.front();
    }

    PlanPrintData printing(QList<PlanDetail> plans, PlanPrintLayout layout, UnitSystem units = UnitSystem::metric) {
        PlanPrintData d;
        d.plans = std::move(plans);
        d.layout = layout;
        d.units = units;
        // The date is fixed because the layout test looks for "5 Mar 2026" on the pages; the
        // current time would make that check depend on the day of the run.
        d.printedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 30));
        d.profileName = QStringLiteral("Sam Doe");
        return d;
    }

    // Index 0 of the result is page 1, so the tests add one when they compare with printed page
    // numbers.
    QStringList pagesOf(const PlanPrintData& d) { return test::pdfPageTexts(await(buildPlanPdf(d))); }

    // Two weeks: each week Push (a superset and two singles), Pull, Legs, rest days between.
    QString twoWeekPlan(const QString& name) {
        const QString plan = data_.plan(name, true);
        const QString bench = data_.exercise(QStringLiteral("Bench press"));
        const QString row = data_.exercise(QStringLiteral("Cable row"));
        const QString press = data_.exercise(QStringLiteral("Overhead press"));
        const QString curl = data_.exercise(QStringLiteral("Biceps curl"));
        const QString dip = data_.exercise(QStringLiteral("Dip"));
        // This gives 2 x 3 = 6 training days with a rest day after each, 12 days in all. A
        // training day has six exercises and 4 + 2 + 4 x 3 = 18 sets, one of them a warm-up.
        for (int week = 1; week <= 2; ++week) {
            for (const char* dayName : {"Push", "Pull", "Legs"}) {
                const QString day = data_.day(plan, QStringLiteral("%1 week %2").arg(QLatin1String(dayName)).arg(week));
                const QString a = data_.planned(day, bench, {planned(SetKind::warmUp, 8, 8, 40.0),
                                                             planned(SetKind::working, 8, 12, 60.0, 90),
                                                             planned(SetKind::working, 8, 12, 60.0, 90),
                                                             planned(SetKind::working, 8, 12, 60.0, 90)});
                const QString b = data_.planned(day, row, {planned(SetKind::working, 10, 10, 50.0),
                                                           planned(SetKind::working, 10, 10, 50.0)});
                // Grouping takes the ids of planned exercises, so both have to be stored first.
                // The four exercises added below stay single.
                await(data_.plans().group(ExerciseGrouping::superset, {a, b}));
                // Each of these has a rest of its own, so its prescription text names it.
                int rest = 120;
                // The order matters: press gets 120 s, curl 121, dip 122 and squat 123, and the
                // page-break test expects exactly these pairs. The loads differ within an
                // exercise, so its text reads "load varies".
                for (const QString& e : {press, curl, dip, squat_}) {
                    data_.planned(day, e, {planned(SetKind::working, 6, 8, 30.0, rest),
                                           planned(SetKind::working, 6, 8, 32.5, rest),
                                           planned(SetKind::working, 6, 8, 35.0, rest)});
                    ++rest;
                }
                data_.day(plan, QStringLiteral("Rest after %1 %2").arg(QLatin1String(dayName)).arg(week), true);
            }
        }
        return plan;
    }

    // Has to be declared before squat_, whose initialiser already uses it; members are initialised
    // in order of declaration.
    test::PlanData data_;
    QString squat_ = data_.exercise(QStringLiteral("Back squat"));
};

// Warm-ups are counted apart, and the reps, load and rest describe the other sets. Equal values
// are written out and differing ones become "varies": 10, 8 and 6 reps at 60, 65 and 70 kg give "3
// x varies load varies". Loads are stored in kilograms and converted for display, so 60 kg becomes
// 132.277 lb and prints as 132.3. With warm-ups alone the text is empty.
TEST_F(PlanPrintTest, PrescriptionTextSumsUpTheSets) {
    const struct {
        const char* what;
        QList<PrescriptionRecord> sets;
        UnitSystem units;
        const char* text;
    } cases[] = {
        // The texts are the program's own, with two blanks either side of each bar.
        {"one warm-up, one range, one load, a rest",
         {planned(SetKind::warmUp, 10, 10, 30.0), planned(SetKind::working, 8, 12, 60.0, 90),
          planned(SetKind::working, 8, 12, 60.0, 90), planned(SetKind::working, 8, 12, 60.0, 90)},
         UnitSystem::metric,
         "1 warm-up  |  3 x 8-12 at 60 kg  |  90s rest"},
        {"two warm-ups",
         {planned(SetKind::warmUp, 10, 10), planned(SetKind::warmUp, 5, 5), planned(SetKind::working, 5, 5, 100.0)},
         UnitSystem::metric,
         "2 warm-ups  |  1 x 5 at 100 kg"},
        {"reps and loads that vary, no rest",
         {planned(SetKind::working, 10, 10, 60.0), planned(SetKind::working, 8, 8, 65.0),
          planned(SetKind::working, 6, 6, 70.0)},
         UnitSystem::metric,
         "3 x varies load varies"},
        {"a minimum without a maximum", {planned(SetKind::working, 8, std::nullopt)}, UnitSystem::metric, "1 x 8-8"},
        {"no rep counts at all", {planned(SetKind::working, std::nullopt, std::nullopt)}, UnitSystem::metric,
         "1 x varies"},
        {"drop and top sets count as working sets",
         {planned(SetKind::topSet, 5, 5, 100.0), planned(SetKind::dropSet, 5, 5, 100.0)},
         UnitSystem::metric,
         "2 x 5 at 100 kg"},
        {"the rest of the first working set", {planned(SetKind::working, 5, 5, std::nullopt, 60), planned(SetKind::working, 5, 5, std::nullopt, 90)},
         UnitSystem::metric, "2 x 5  |  60s rest"},
        {"pounds in US units", {planned(SetKind::working, 8, 12, 60.0)}, UnitSystem::usCustomary,
         "1 x 8-12 at 132.3 lb"},
        {"only warm-ups", {planned(SetKind::warmUp, 8, 8, 40.0)}, UnitSystem::metric, ""},
    };
    for (const auto& c : cases) {
        // The sets go through the store before they are summed up, so a value lost in saving or
        // loading fails here as well.
        EXPECT_EQ(planPrescriptionText(exerciseWith(c.sets), MeasurementDisplay::forMass(c.units)),
                  QString::fromUtf8(c.text))
            << c.what;
    }
}

TEST_F(PlanPrintTest, GroupsOfTwoOrMoreAreLabelledAndSinglesAreNot) {
    const QString plan = data_.plan(QStringLiteral("P"));
    const QString day = data_.day(plan, QStringLiteral("D"));
    // All three entries use the same exercise, which shows that grouping follows the planned entry
    // and not the exercise behind it.
    const QString a = data_.planned(day, squat_, {planned(SetKind::working, 5, 5)});
    const QString b = data_.planned(day, squat_, {planned(SetKind::working, 5, 5)});
    data_.planned(day, squat_, {planned(SetKind::working, 5, 5)});
    await(data_.plans().group(ExerciseGrouping::superset, {a, b}));
    const QList<QList<PlannedExercise>> groups = data_.detail(plan).days.front().groups();
    // Three entries make two groups: the superset of a and b, then the third as a group of one.
    // The size is asserted because both indexes are read next.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(planGroupLabel(groups[0]), QStringLiteral("Superset (2 exercises, performed back to back)"));
    EXPECT_EQ(planGroupLabel(groups[1]), QString());
}

// The day has no leading zero and the month is a three-letter English name. The two-digit days 31
// and 10 show that the zero of 10 is kept.
TEST(PlanPrintDate, WritesDayMonthAndYear) {
    EXPECT_EQ(planPrintDate(QDate(2026, 3, 5)), QStringLiteral("5 Mar 2026"));
    EXPECT_EQ(planPrintDate(QDate(2025, 12, 31)), QStringLiteral("31 Dec 2025"));
    EXPECT_EQ(planPrintDate(QDate(2024, 1, 10)), QStringLiteral("10 Jan 2024"));
}

TEST_F(PlanPrintTest, TwoWeekPlanWithSupersetsPrintsEveryLayoutWithNumberedPagesAndWholeRows) {
    const PlanDetail plan = data_.detail(twoWeekPlan(QStringLiteral("Two-week block")));
    for (PlanPrintLayout layout : allPlanPrintLayouts()) {
        SCOPED_TRACE(planPrintLayoutLabel(layout).toStdString());
        const QStringList pages = pagesOf(printing({plan}, layout));
        ASSERT_FALSE(pages.isEmpty());
        for (int p = 0; p < pages.size(); ++p) {
            // The total has to be known when a page's footer is written: in a six-page document
            // the first page already reads "Page 1 of 6".
            EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1 of %2 | Tarvolin").arg(p + 1).arg(pages.size())))
                << "page " << p + 1;
            EXPECT_TRUE(pages[p].contains(QStringLiteral("Two-week block"))) << "page " << p + 1;
            // Three training days in each of two weeks; the six rest days are not counted.
            EXPECT_TRUE(pages[p].contains(QStringLiteral("6 training days | Sam Doe"))) << "page " << p + 1;
            EXPECT_TRUE(pages[p].contains(QStringLiteral("5 Mar 2026"))) << "page " << p + 1;
        }
        // The form feed keeps the end of one page from joining the start of the next into a phrase
        // that neither page holds.
        const QString all = pages.join(QLatin1Char('\f'));
        const bool labelled = layout != PlanPrintLayout::multiSession;
        // One superset on each of the six training days. The multi-session layout prints no group
        // label, so it has to give 0.
        EXPECT_EQ(static_cast<int>(all.count(QStringLiteral("Superset (2 exercises, performed back to back)"))),
                  labelled ? 6 : 0);
        EXPECT_EQ(all.contains(QStringLiteral("Rest day.")),
                  layout == PlanPrintLayout::reference || layout == PlanPrintLayout::notes);
        // No exercise is cut off from its sets by a page break: each name is on the page of its prescription.
        const struct {
            const char* name;
            const char* sets;
        } rows[] = {{"Overhead press", "3 x 6-8 load varies | 120s rest"},
                    {"Biceps curl", "3 x 6-8 load varies | 121s rest"},
                    {"Dip", "3 x 6-8 load varies | 122s rest"},
                    {"Back squat", "3 x 6-8 load varies | 123s rest"},
                    {"Bench press", "1 warm-up | 3 x 8-12 at 60 kg | 90s rest"},
                    {"Cable row", "2 x 10 at 50 kg"}};
        // The expected texts have one blank beside the bar where planPrescriptionText() gives two,
        // because they are compared with text extracted from the PDF.
        for (const auto& r : rows) {
            int total = 0;
            for (int p = 0; p < pages.size(); ++p) {
                const auto names = pages[p].count(QLatin1String(r.name));
                // If a name stood at the foot of a page and its sets at the top of the next, the
                // counts would differ on both pages. The different rest times stop one exercise's
                // sets from standing in for another's.
                EXPECT_EQ(names, pages[p].count(QLatin1String(r.sets))) << r.name << " on page " << p + 1;
                total += static_cast<int>(names);
            }
            // Equal counts would also pass if neither text were printed at all, so the total is
            // checked too: 2 weeks x 3 days = 6.
            EXPECT_EQ(total, 6) << r.name;
        }
    }
}

TEST_F(PlanPrintTest, SessionLogGivesOnePagePerTrainingDayWithABoxForEverySet) {
    const PlanDetail plan = data_.detail(twoWeekPlan(QStringLiteral("Block")));
    const QStringList pages = pagesOf(printing({plan}, PlanPrintLayout::singleSession));
    ASSERT_EQ(pages.size(), 6);  // no blank page after the last day
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Date ______________ Body weight ______________ Start ________ End ________")));
        // One caption over the warm-up box, one in the bench press's prescription text.
        EXPECT_EQ(pages[p].count(QStringLiteral("warm-up")), 2) << pages[p].toStdString();
        // Bench press has four sets with its warm-up, cable row two, and the four single exercises
        // three each: 18 boxes on every page.
        EXPECT_EQ(pages[p].count(QStringLiteral("kg | reps")), 4 + 2 + 4 * 3);
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Notes")));
    }
    const QStringList us = pagesOf(printing({plan}, PlanPrintLayout::singleSession, UnitSystem::usCustomary));
    EXPECT_TRUE(us.front().contains(QStringLiteral("lb | reps")));
    EXPECT_FALSE(us.front().contains(QStringLiteral("kg | reps")));
}

TEST_F(PlanPrintTest, TwoPlansShareOneNumberingAndEachStartsOnItsOwnPage) {
    const PlanDetail first = data_.detail(twoWeekPlan(QStringLiteral("First block")));
    const PlanDetail second = data_.detail(twoWeekPlan(QStringLiteral("Second block")));
    const QByteArray pdf = await(buildPlanPdf(printing({first, second}, PlanPrintLayout::singleSession)));
    const QStringList pages = test::pdfPageTexts(pdf);
    // Six training days per plan at one page each. Indexes 0 to 5 belong to the first plan, so the
    // second starts at index 6, which is printed as page 7.
    ASSERT_EQ(pages.size(), 12);
    EXPECT_TRUE(pages[6].contains(QStringLiteral("Second block")));
    EXPECT_FALSE(pages[5].contains(QStringLiteral("Second block")));
    EXPECT_TRUE(pages[6].contains(QStringLiteral("Page 7 of 12")));
    const QString info = test::pdfInfo(pdf);
    // Several plans share a general title, while a single plan gives the document its own name.
    // The pattern allows any number of blanks after the label, and the line break makes sure that
    // nothing follows the title.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title: +Training plans\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator: +Tarvolin\\n")))) << info.toStdString();
    const QString one = test::pdfInfo(await(buildPlanPdf(printing({first}, PlanPrintLayout::reference))));
    EXPECT_TRUE(one.contains(QRegularExpression(QStringLiteral("Title: +First block\\n")))) << one.toStdString();
}

TEST_F(PlanPrintTest, PlansWithoutTrainingDaysSayWhy) {
    const QString restOnly = data_.plan(QStringLiteral("Recovery"));
    data_.day(restOnly, QStringLiteral("Sunday"), true);
    const QString empty = data_.plan(QStringLiteral("Blank"));
    const QString noTraining = QStringLiteral("This plan has no training days - every day in it is a rest day.");
    const QString noDays = QStringLiteral("This plan has no days in it yet.");
    for (PlanPrintLayout layout : allPlanPrintLayouts()) {
        SCOPED_TRACE(planPrintLayoutLabel(layout).toStdString());
        const QStringList rest = pagesOf(printing({data_.detail(restOnly)}, layout));
        ASSERT_EQ(rest.size(), 1);
        // These two layouts list rest days, so the page already has content. The others would have
        // nothing to show and print the reason instead. A plan with no days at all gets its own
        // message in every layout.
        const bool listsDays = layout == PlanPrintLayout::reference || layout == PlanPrintLayout::notes;
        EXPECT_EQ(rest[0].contains(QStringLiteral("Rest day.")), listsDays);
        EXPECT_EQ(rest[0].contains(noTraining), !listsDays);
        const QStringList none = pagesOf(printing({data_.detail(empty)}, layout));
        ASSERT_EQ(none.size(), 1);
        EXPECT_TRUE(none[0].contains(noDays));
    }
}

TEST_F(PlanPrintTest, PagesRenderToPictures) {
    const PlanDetail plan = data_.detail(twoWeekPlan(QStringLiteral("Two-week block")));
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/plan_print_pages");
    // Cleared first so that pictures from an earlier run cannot be mistaken for the new ones. The
    // new ones stay on disk after the test.
    QDir(folder).removeRecursively();
    for (PlanPrintLayout layout : allPlanPrintLayouts()) {
        // The layout's number in the file name keeps one layout from overwriting the pages of
        // another in the shared folder.
        const QString stem = QStringLiteral("layout-%1").arg(static_cast<int>(layout));
        const QStringList files =
            test::renderPdfPages(await(buildPlanPdf(printing({plan}, layout))), folder, stem, 80);
        ASSERT_FALSE(files.isEmpty());
        const QImage first(files.front());
        // A4 at 80 dpi, portrait, with ink on it.
        EXPECT_NEAR(first.width(), 661, 2);
        // A4 is 210 x 297 mm, which at 80 dpi is 661.4 x 935.4 pixels; the tolerance of 2 covers
        // rounding in the renderer.
        EXPECT_NEAR(first.height(), 935, 2);
        bool ink = false;
        // Looks at every third pixel in both directions and stops at the first dark one. If the
        // picture could not be loaded its size is 0, the loops do not run and ink stays false.
        for (int y = 0; y < first.height() && !ink; y += 3) {
            for (int x = 0; x < first.width() && !ink; x += 3) ink = qGray(first.pixel(x, y)) < 100;
        }
        EXPECT_TRUE(ink);
    }
}

}  // namespace
}  // namespace tvl
