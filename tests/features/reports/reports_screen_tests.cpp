// The Reports page over its providers: each section's figures, notes and empty texts from the summaries it is
// given, the fasting section that shows only after a finished fast, the calorie-target suggestion and its one
// write, the energy chart's bars, the export's file and its refusals, and pictures of the page at a wide and a
// narrow window in both themes (saved under screenshots/reports/ for a person to look at).

#include "data/repositories/profile/profile_repository.h"
#include "data/repositories/nutrition/nutrition_repository.h"
#include "features/reports/body_map_section.h"
#include "features/reports/energy_balance_section.h"
#include "features/reports/recommendations_section.h"
#include "features/reports/reports_screen.h"
#include "platform/ui/chips.h"
#include "platform/ui/fab.h"
#include "state/nutrition/fasting_providers.h"
#include "state/nutrition/nutrition_providers.h"
#include "state/profile/profile_providers.h"
#include "state/progress/progress_providers.h"
#include "state/reports/recommendation_providers.h"
#include "state/services/date_range_providers.h"

#include "support/page_window.h"
#include "support/pdf_text.h"
#include "support/test_folders.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::byName;
using test::byText;
using test::click;
using test::waitUntil;

// Builds a track with one reading a day, at local midnight from 1 December 2026 on, so three
// values fall on the 1st, 2nd and 3rd. An empty list gives a track that is defined but has no
// readings, which the body section treats differently from a track with one.
MeasurementTrack reportTrack(const QString& uuid, const QString& name, const QString& kind, const QString& unit,
                             QList<double> values) {
    MeasurementTrack t{};
    t.definition.uuid = uuid;
    t.definition.name = name;
    t.definition.quantityKind = kind;
    t.definition.canonicalUnit = unit;
    QList<SeriesPoint> points;
    for (qsizetype i = 0; i < values.size(); ++i)
        points.append({QDateTime(QDate(2026, 12, 1).addDays(i), QTime(0, 0), Qt::LocalTime), values[i]});
    t.series = MeasurementSeries(points);
    return t;
}

// Every figure of a busy month, given to the page through its providers.
struct FullReport {
    // A test that needs another situation changes these fields first and then hands the whole
    // struct to feed().
    TrainingSummary training;
    // Names are looked up by the keys used in the training maps. Some keys have no name on
    // purpose, so that the fallback texts are seen too.
    ReportLabels labels;
    NutritionSummary nutrition;
    FastingSummary fasting;
    QList<MeasurementTrack> tracks;
    EnergyBalanceSeries energy;
    QList<GoalStanding> standings;
    AdjustmentResult adjustment;
    QList<Observation> observations;
    QMap<QString, double> regions;

    FullReport() {
        // 14 started against 12 completed is what brings up the note about 2 unfinished sessions.
        training.sessionsStarted = 14;
        training.sessionsCompleted = 12;
        training.workingSets = 186;
        training.repetitions = 1540;
        training.volumeKg = 48250.4;
        training.timeTraining = 11h + 5min;
        training.personalRecords = 3;
        // Ten muscles, m0 at 1000 kg up to m9 at 10000 kg, are two more than the page lists, so
        // the cut after the eighth can be checked.
        for (int i = 0; i < 10; ++i) training.volumeByMuscle.insert(QStringLiteral("m%1").arg(i), 1000.0 * (i + 1));
        // Only m9, m8 and m7 get a name. The muscles below them have to appear under their keys.
        for (int i = 0; i < 3; ++i) labels.muscleNames.insert(QStringLiteral("m%1").arg(9 - i), QStringLiteral("Muscle %1").arg(9 - i));
        training.volumeByExercise.insert(QStringLiteral("squat"), 9000);
        // This key has no entry in the exercise names, so its bar must read "Unnamed exercise".
        training.volumeByExercise.insert(QStringLiteral("gone"), 4000);
        labels.exerciseNames.insert(QStringLiteral("squat"), QStringLiteral("Back squat"));
        // With a single logged day the totals are also the daily means: 1820 against the target of
        // 2000 gives the -180 in the note.
        nutrition.loggedDays = 1;
        nutrition.daysInRange = 30;
        nutrition.totalKcal = 1820;
        nutrition.totalProteinGrams = 130;
        nutrition.totalCarbGrams = 190;
        nutrition.totalFatGrams = 61;
        nutrition.targetKcal = 2000;
        // 3 reached and 1 ended early make 4 finished fasts, which is what lets the fasting
        // section show. Their 64 hours average 16.
        fasting.reached = 3;
        fasting.endedEarly = 1;
        fasting.totalLength = std::chrono::duration_cast<FastDuration>(64h);
        fasting.longest = std::chrono::duration_cast<FastDuration>(18h);
        fasting.fastDays = 4;
        // Three cases for the body section: several readings, exactly one, and none. They should
        // give an ordinary row, a row that says "one reading", and no row.
        tracks = {reportTrack(QStringLiteral("w"), QStringLiteral("Body weight"), QStringLiteral("mass"),
                              QStringLiteral("kg"), {82.4, 81.9, 81.1}),
                  reportTrack(QStringLiteral("waist"), QStringLiteral("Waist"), QStringLiteral("length"),
                              QStringLiteral("cm"), {88}),
                  reportTrack(QStringLiteral("none"), QStringLiteral("Neck"), QStringLiteral("length"),
                              QStringLiteral("cm"), {})};
        energy.granularity = EnergyGranularity::weekly;
        energy.restingKcal = 1730;
        energy.method = QStringLiteral("Mifflin-St Jeor");
        energy.notes = {QStringLiteral("Resting rate by Mifflin-St Jeor.")};
        // The estimate note takes its number of days from this field and does not count the points
        // without intake.
        energy.daysWithoutIntake = 1;
        // The middle period has no intake at all, while the last has a logged intake of 0.0. The
        // two must stay apart: an absent value is left out of the mean, a zero counts in it.
        energy.points = {{2100.0, 2400, 82.4}, {std::nullopt, 2300, std::nullopt}, {0.0, 2500, 81.1}};
        // The weekly rate and the days at that rate are left unset, so the detail line has just
        // two parts: the value against its target and the days past the date.
        GoalStanding goal;
        goal.title = QStringLiteral("Reach 78 kg");
        goal.pace = GoalPace::behind;
        goal.currentValue = 81.1;
        goal.targetValue = 78;
        goal.unit = QStringLiteral("kg");
        goal.fraction = 0.4;
        goal.daysToDate = -3;
        standings = {goal};
        IntakeAdjustment a;
        a.averageIntakeKcal = 2210;
        a.weightSlopeKgPerWeek = -0.2;
        a.maintenanceKcal = 2430;
        a.currentTargetKcal = 2000;
        // 150 kcal above the current target, well past the 25 kcal border, so the button that
        // takes over the target is offered.
        a.suggestedTargetKcal = 2150;
        a.days = 28;
        a.weighIns = 9;
        a.foodDays = 24;
        a.assumptions = {QStringLiteral("7700 kcal per kilogram of body mass.")};
        adjustment.adjustment = a;
        observations = {{ObservationKind::training, QStringLiteral("12 sessions in 30 days"),
                         QStringLiteral("About three a week."), QStringLiteral("Counted from finished sessions."),
                         ObservationWeight::worthSeeing}};
        // Chest is the only region with a load. It is therefore the most worked one, and the other
        // regions are all listed as having nothing recorded.
        regions.insert(QStringLiteral("chest"), 3100);
    }
};

class ReportsScreenTest : public test::PageWindowTest {
protected:
    // Stores the profile through a repository of its own on the same database, then waits until
    // the page's scope sees it, because a test that went on sooner could still find no profile. It
    // returns void because ASSERT_TRUE needs that.
    void makeProfile() {
        CreateProfileRequest request;
        request.displayName = QStringLiteral("Sam Doe");
        await(ProfileRepository(temp_.database(), randomUuids()).createProfile(request));
        ASSERT_TRUE(waitUntil([&] { return scope_->read(primaryProfileUuidProvider).has_value(); }));
    }
    // The page's figures come from `r` instead of the database.
    void feed(const FullReport& r) {
        scope_->override(trainingSummaryProvider.overrideWithValue(r.training));
        scope_->override(reportLabelsProvider.overrideWithValue(r.labels));
        scope_->override(nutritionSummaryProvider.overrideWithValue(r.nutrition));
        scope_->override(measurementTracksProvider.overrideWithValue(r.tracks));
        scope_->override(energyBalanceProvider.overrideWithValue(r.energy));
        scope_->override(goalStandingsProvider.overrideWithValue(r.standings));
        scope_->override(intakeAdjustmentProvider.overrideWithValue(r.adjustment));
        scope_->override(observationsProvider.overrideWithValue(r.observations));
        scope_->override(volumeByRegionProvider.overrideWithValue(r.regions));
        // 1 to 30 December covers 30 days with both ends counted, in step with
        // nutrition.daysInRange.
        const DateRange range(QDate(2026, 12, 1), QDate(2026, 12, 30));
        scope_->override(dateRangeProvider.overrideWithValue(range));
        // The fasting summary is kept per range, so this override answers only for these two
        // dates. They must be the same as those given to dateRangeProvider, or the section would
        // ask for a summary that was not replaced.
        scope_->override(fastingSummaryProvider({range.from(), range.to()}).overrideWithValue(r.fasting));
    }
    // Uses EXPECT_TRUE because a function that returns a value cannot hold a fatal assertion.
    ReportsScreen* open(int width = 900, int height = 900) {
        auto* screen = new ReportsScreen(*scope_);
        EXPECT_TRUE(showBase(screen, width, height));
        return screen;
    }
    // Collects the accessible names of the visible widgets with this object name. A widget counts
    // as visible only while its parents are shown too, so the window must be open. The order is
    // that of the widget tree, and the callers compare it as a list.
    QStringList texts(QWidget* root, const QString& name) {
        QStringList out;
        for (QWidget* w : root->findChildren<QWidget*>(name)) {
            if (w->isVisible()) out << w->accessibleName();
        }
        return out;
    }
};

TEST_F(ReportsScreenTest, EachSectionShowsItsFiguresAndNotes) {
    FullReport r;
    feed(r);
    ReportsScreen* screen = open();
    auto* training = byName(screen, QStringLiteral("reportTraining"));
    // The figures are filled in while events run, so the test waits for the first one before it
    // reads any.
    ASSERT_TRUE(waitUntil([&] { return !training->findChildren<QWidget*>(QStringLiteral("reportFact")).isEmpty(); }));
    EXPECT_EQ(texts(training, QStringLiteral("reportFact")),
              (QStringList{QStringLiteral("Sessions: 12"), QStringLiteral("Working sets: 186"),
                           QStringLiteral("Reps: 1540"), QStringLiteral("Volume: 48250 kg"),
                           QStringLiteral("Time: 11h 5m"), QStringLiteral("Records: 3")}));
    EXPECT_NO_THROW(byText(training, QStringLiteral("2 sessions were started and never finished; those are not "
                                                    "counted above.")));
    // The eight largest muscles, largest first, named where a name is known; then the exercises.
    QStringList bars;
    for (QWidget* w : training->findChildren<QWidget*>()) {
        // The bars are told apart by a comma in the accessible name and a height of exactly 4
        // pixels. If the page draws them at another height, this list comes out empty and the
        // number here has to follow.
        if (w->accessibleName().contains(QStringLiteral(", ")) && w->height() == 4) bars << w->accessibleName();
    }
    // m1 and m0, at 2000 and 1000 kg, are cut off. A muscle without a name shows its key, an
    // exercise without one shows a fixed text.
    EXPECT_EQ(bars, (QStringList{QStringLiteral("Muscle 9, 10000 kg"), QStringLiteral("Muscle 8, 9000 kg"),
                                 QStringLiteral("Muscle 7, 8000 kg"), QStringLiteral("m6, 7000 kg"),
                                 QStringLiteral("m5, 6000 kg"), QStringLiteral("m4, 5000 kg"),
                                 QStringLiteral("m3, 4000 kg"), QStringLiteral("m2, 3000 kg"),
                                 QStringLiteral("Back squat, 9000 kg"), QStringLiteral("Unnamed exercise, 4000 kg")}));

    auto* nutrition = byName(screen, QStringLiteral("reportNutrition"));
    EXPECT_EQ(texts(nutrition, QStringLiteral("reportFact")).first(), QStringLiteral("Days logged: 1 of 30"));
    EXPECT_NO_THROW(byText(nutrition, QStringLiteral("Averaged over the 1 day you actually logged, not over the whole "
                                                     "period.")));
    EXPECT_NO_THROW(byText(nutrition, QStringLiteral("Against a target of 2000 kcal, that is -180 kcal a day on average.")));

    EXPECT_TRUE(byName(screen, QStringLiteral("reportFastingSection"))->isVisible());
    auto* body = byName(screen, QStringLiteral("reportBody"));
    EXPECT_NO_THROW(byName(body, QStringLiteral("reportBodyRow_w")));
    EXPECT_NO_THROW(byText(byName(body, QStringLiteral("reportBodyRow_waist")), QStringLiteral("one reading")));
    // Uses findChild because a missing row is the expected result here, and it answers that with a
    // null pointer.
    EXPECT_EQ(body->findChild<QWidget*>(QStringLiteral("reportBodyRow_none")), nullptr);

    auto* goals = byName(screen, QStringLiteral("reportGoalStandings"));
    // 81.1 of 78 with the date 3 days gone. The parts that have no value leave no empty separators
    // behind.
    EXPECT_EQ(byName<QLabel>(goals, QStringLiteral("reportGoalDetail"))->text(),
              QStringLiteral("81.1 kg of 78 kg \u00b7 3 days past the date"));
    EXPECT_EQ(byName<QLabel>(goals, QStringLiteral("reportGoalPace"))->text(), QStringLiteral("Behind the date"));

    auto* map = byName(screen, QStringLiteral("reportBodyMap"));
    EXPECT_EQ(byName<QLabel>(map, QStringLiteral("bodyMapMostWorked"))->text(), QStringLiteral("Most worked: Chest."));
    EXPECT_EQ(byName<QLabel>(map, QStringLiteral("bodyMapUntouched"))->text(),
              QStringLiteral("Nothing recorded for neck, shoulders, arms, forearms, core, back, glutes, thighs, calves."));
    EXPECT_NO_THROW(byText(byName(screen, QStringLiteral("reportObservations")), QStringLiteral("12 sessions in 30 days")));
}

TEST_F(ReportsScreenTest, FastingShowsOnlyOnceAFastFinished) {
    FullReport r;
    r.fasting = FastingSummary{};
    feed(r);
    ReportsScreen* screen = open();
    // Waiting for another section to fill matters here: checked too early, the fasting section
    // could be hidden merely because nothing had been shown yet.
    ASSERT_TRUE(waitUntil([&] { return !byName(screen, QStringLiteral("reportNutrition"))->findChildren<QWidget*>().isEmpty(); }));
    // The section is still in the widget tree and only hidden, so byName finds it.
    EXPECT_FALSE(byName(screen, QStringLiteral("reportFastingSection"))->isVisible());
}

TEST_F(ReportsScreenTest, TheEnergySectionStatesWhatItHasAndDrawsOnlyLoggedIntake) {
    FullReport r;
    // Clears the logged zero of the last period as well, so no period is left with any intake.
    for (EnergyPoint& p : r.energy.points) p.intakeKcal.reset();
    feed(r);
    ReportsScreen* screen = open();
    auto* energy = byName(screen, QStringLiteral("reportEnergy"));
    ASSERT_TRUE(waitUntil([&] { return energy->findChild<QWidget*>(QStringLiteral("energyTotals")) != nullptr; }));
    // With no intake there is no mean, and without a mean no difference, so both show a dash.
    EXPECT_EQ(byName<QLabel>(energy, QStringLiteral("energyInValue"))->text(), QStringLiteral("\u2014"));
    EXPECT_EQ(byName<QLabel>(energy, QStringLiteral("energyDifferenceValue"))->text(), QStringLiteral("\u2014"));
    // The chart keeps all three periods, because calories out is still known for each of them.
    EXPECT_EQ(byName(energy, QStringLiteral("energyChart"))->accessibleName(),
              QStringLiteral("Calories in and estimated calories out, Weekly over 3 periods"));
    EXPECT_EQ(byName<QLabel>(energy, QStringLiteral("energyEstimateNote"))->text(),
              QStringLiteral("Calories out is an estimate. Calories in is what you logged; 1 day in this range had no "
                             "diary entry and are left out of the intake average rather than counted as zero."));
    // Choosing Daily asks for the series at that granularity.
    auto* chips = byName(energy, QStringLiteral("energyGranularity"));
    click(byText<TvlChip>(chips, QStringLiteral("Daily")));
    // feed() replaces the series but not the chosen granularity, so this reads the value that the
    // click itself has set.
    EXPECT_EQ(scope_->read(energyGranularityProvider), EnergyGranularity::daily);
}

TEST(EnergyBalanceChartTest, BarsScaleToTheLargestValueWithAStubForZero) {
    struct Case {
        double value;
        double scale;
        int height;
    };
    // A full bar is 120 pixels: 1250 of 2500 gives 60. 1 of 2500 would be about 0.05 and is raised
    // to 1, and 3000 of 2500 is held at 120. A scale of 0 gives height 0 for any value, with no
    // division.
    const Case cases[] = {{2500, 2500, 120}, {1250, 2500, 60}, {0, 2500, 1}, {1, 2500, 1}, {3000, 2500, 120}, {5, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(EnergyBalanceChart::barHeight(c.value, c.scale), c.height) << c.value;
    EnergyBalanceSeries s;
    s.points = {{std::nullopt, 2000, std::nullopt}, {2600.0, 2100, std::nullopt}};
    // The scale looks at both kinds of bar. Here the intake of 2600 is larger than either calories
    // out, and the missing intake is passed over.
    EXPECT_EQ(EnergyBalanceChart::scaleOf(s), 2600);
}

TEST_F(ReportsScreenTest, TheSuggestionOffersItsTargetOnlyWhenItChangesSomething) {
    struct Case {
        double suggested;
        bool button;
        const char* headline;
    };
    // The same 25 kcal border as in the headline: 2024 is 24 away and gets no button, 2025 is 25
    // away and gets one. Text and button have to change at the same value.
    const Case cases[] = {
        {2024, false, "Your current target of 2000 kcal already matches what your record points to."},
        {2025, true, "Your record points to 2025 kcal, up 25 from 2000."},
        {1900, true, "Your record points to 1900 kcal, down 100 from 2000."},
    };
    for (const Case& c : cases) {
        FullReport r;
        r.adjustment.adjustment->suggestedTargetKcal = c.suggested;
        // A new scope for each pass, so no override from the pass before remains. It starts out
        // without a database, which is why that is given again before feed().
        scope_ = std::make_unique<ProviderScope>();
        scope_->override(databaseProvider.overrideWithValue(temp_.database()));
        feed(r);
        auto* suggestion = new ReportIntakeSuggestion(*scope_);
        ASSERT_TRUE(showBase(suggestion));
        EXPECT_EQ(byName<QLabel>(suggestion, QStringLiteral("reportSuggestionHeadline"))->text(),
                  QString::fromLatin1(c.headline));
        EXPECT_EQ(suggestion->findChild<QWidget*>(QStringLiteral("reportUseTarget")) != nullptr, c.button) << c.suggested;
        // The widget was built on the current scope, so its window is closed before the next pass
        // replaces that scope.
        closeWindow();
        // Sets up an empty window with a page stack again, since showBase() in the next pass needs
        // a place to put its widget. The zero margins let the stack fill the window.
        window_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        stack_ = new PageStack(window_.get());
        layout->addWidget(stack_);
    }
}

TEST_F(ReportsScreenTest, TheAimChipsResetTheRateAndOfferItsChoices) {
    FullReport r;
    feed(r);
    auto* suggestion = new ReportIntakeSuggestion(*scope_);
    ASSERT_TRUE(showBase(suggestion));
    // The rates belong to an aim, so the row is missing until one that needs a rate is chosen.
    EXPECT_EQ(suggestion->findChild<QWidget*>(QStringLiteral("reportIntakeRates")), nullptr);
    click(byText<TvlChip>(suggestion, QStringLiteral("Lose weight")));
    // Choosing an aim also sets its starting rate, negative for losing. The pairs can be compared
    // exactly because -0.5, 0.25 and 0.5 have exact binary values.
    EXPECT_EQ(scope_->read(intakeGoalProvider), std::pair(IntakeGoal::lose, -0.5));
    ASSERT_TRUE(waitUntil([&] { return suggestion->findChild<QWidget*>(QStringLiteral("reportIntakeRates")) != nullptr; }));
    click(byText<TvlChip>(suggestion, QStringLiteral("Gain weight")));
    // The rate starts anew at 0.25 for gaining and does not carry over the -0.5 from before.
    EXPECT_EQ(scope_->read(intakeGoalProvider), std::pair(IntakeGoal::gain, 0.25));
    // The row already exists from the previous aim, so finding it is not enough. The wait checks
    // for three chips that begin with the lowest gaining rate, and looks the row up afresh each
    // time in case it was rebuilt.
    ASSERT_TRUE(waitUntil([&] {
        auto* rates = suggestion->findChild<QWidget*>(QStringLiteral("reportIntakeRates"));
        return rates && rates->findChildren<TvlChip*>().size() == 3 &&
               rates->findChildren<TvlChip*>().first()->text() == QStringLiteral("0.125 kg/week");
    }));
    // Looked up only after the wait, so the clicks below go to the chips of the current aim.
    auto* rates = byName(suggestion, QStringLiteral("reportIntakeRates"));
    EXPECT_TRUE(byText<TvlChip>(rates, QStringLiteral("0.25 kg/week"))->isChecked());
    click(byText<TvlChip>(rates, QStringLiteral("0.5 kg/week")));
    EXPECT_EQ(scope_->read(intakeGoalProvider), std::pair(IntakeGoal::gain, 0.5));
}

TEST_F(ReportsScreenTest, UsingTheTargetWithoutAGoalSplitsItAndSaysSo) {
    // The goal is stored for a profile, so there has to be one before the button is pressed.
    makeProfile();
    FullReport r;
    feed(r);
    auto* suggestion = new ReportIntakeSuggestion(*scope_);
    ASSERT_TRUE(showBase(suggestion));
    clickShown(byName(suggestion, QStringLiteral("reportUseTarget")));
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    // 2150 is the suggested target from FullReport.
    EXPECT_EQ(*snack(), QStringLiteral("Calorie target set to 2150 kcal. Macros were scaled to match, keeping their "
                                       "proportions."));
    // The repository is not replaced by feed(), so reading the goal back through it shows that the
    // button stored the target and did not just report it.
    const std::optional<MacroGoal> goal = await(scope_->read(nutritionRepositoryProvider)->activeGoal(
        *scope_->read(primaryProfileUuidProvider)));
    ASSERT_TRUE(goal);
    EXPECT_EQ(goal->energyKcal, 2150);
}

TEST_F(ReportsScreenTest, ExportWithoutAProfileSaysSoAndAsksForNoFile) {
    // Neither feed() nor makeProfile() is called, so the page works from a database without a
    // profile or any records.
    ReportsScreen* screen = open();
    click(screen->fab());
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    EXPECT_EQ(*snack(), QStringLiteral("There is no profile to report on."));
    // The refusal has to come before the file dialog: nobody should choose a place for a report
    // that cannot be made.
    EXPECT_TRUE(services_->saveFileRequests().isEmpty());
    // Every section says it has nothing, and the Fasting section is absent.
    EXPECT_NO_THROW(byText(screen, QStringLiteral("No sessions recorded in this period.")));
    EXPECT_NO_THROW(byText(screen, QStringLiteral("Nothing logged in this period.")));
    EXPECT_NO_THROW(byText(screen, QStringLiteral("No measurements recorded in this period.")));
    EXPECT_NO_THROW(byName(screen, QStringLiteral("bodyMapNothing")));
    EXPECT_FALSE(byName(screen, QStringLiteral("reportFastingSection"))->isVisible());
}

TEST_F(ReportsScreenTest, ExportSavesTheDocumentUnderTheDayItWasGathered) {
    makeProfile();
    ReportsScreen* screen = open();
    // Cancelled: nothing written, nothing said.
    click(screen->fab());
    // No answer has been set for the dialog yet, so this first request counts as cancelled.
    ASSERT_TRUE(waitUntil([&] { return services_->saveFileRequests().size() == 1; }));
    const QString suggested = services_->saveFileRequests().first().startPath;
    // The day the figures were gathered, on the program's clock.
    const QDateTime gathered = scope_->read(reportDataProvider).value()->generatedAt;
    EXPECT_EQ(gathered.date(), QDateTime::fromMSecsSinceEpoch(clock_->nowMs(), Qt::LocalTime).date());
    EXPECT_EQ(QFileInfo(suggested).fileName(), reportPdfFileName(gathered));
    EXPECT_FALSE(snack().has_value());

    const QString path = temp_.directory() + QStringLiteral("/report.pdf");
    // The answer must be in place before the second click, because the export asks for the path
    // again.
    services_->answerSaveFile(path);
    click(screen->fab());
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    EXPECT_EQ(*snack(), QStringLiteral("Saved to ") + path);
    // Reads the saved file back as a PDF. The lambda returns the bytes, so it can only use
    // EXPECT_TRUE for the open.
    const QStringList pages = test::pdfPageTexts([&] {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }());
    // Stops here when there are no pages, because first() on an empty list is not allowed.
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages.first().contains(QStringLiteral("Sam Doe")));
}

TEST(ReportPdfFileNameTest, NamesTheLocalDayOfGathering) {
    // One minute before midnight, local time: west of Greenwich the same moment is already 8 March
    // in UTC, so a name taken from the UTC date would be wrong there. Month and day are padded to
    // two digits.
    EXPECT_EQ(reportPdfFileName(QDateTime(QDate(2026, 3, 7), QTime(23, 59), Qt::LocalTime)),
              QStringLiteral("tarvolin-report-2026-03-07.pdf"));
}

// The same fixture under its own suite name, so that a test filter can run the pictures alone or
// leave them out.
class ReportsScreenshots : public ReportsScreenTest {};

TEST_F(ReportsScreenshots, EverySectionWideAndNarrowInBothThemes) {
    FullReport r;
    feed(r);
    ReportsScreen* screen = open();
    // Without this wait the pictures could be taken before the figures are in.
    ASSERT_TRUE(waitUntil([&] { return !byName(screen, QStringLiteral("reportTraining"))->findChildren<QWidget*>(QStringLiteral("reportFact")).isEmpty(); }));
    // The callback gets the name of each shot and adds a second picture to it. grab() draws the
    // whole content widget, including what is scrolled out of view, and "-whole" keeps that file
    // apart from the window picture.
    saveEverySize(test::screenshotDir(QStringLiteral("reports")), QStringLiteral("reports"), [&](const QString& shot) {
        // The whole page, below the fold too.
        byName(screen, QStringLiteral("reportsContent"))
            ->grab()
            .save(test::screenshotDir(QStringLiteral("reports/")) + shot + QStringLiteral("-whole.png"));
    });
}

}  // namespace
}  // namespace tvl
