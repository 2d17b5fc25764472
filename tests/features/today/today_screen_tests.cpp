/*
 * Drives the Today destination in a test window, with real repositories and providers behind it
 * and a clock the tests set by hand. A test usually writes its data through the repositories,
 * builds the screen with open(), waits until the cards have their values, and then compares label
 * texts, visibility and buttons found by object name. Taps go through hooks that note in a shared
 * list what was asked for, so navigation is checked without the real pages. The helpers that write
 * a profile's data need createProfile() first, and the card helpers need open() first. Values
 * arrive asynchronously, so most checks sit behind waitUntil.
 */
#include "features/today/today_cards.h"
#include "features/today/today_screen.h"

#include "data/repositories/health/health_repository.h"
#include "platform/ui/pending_content.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/progress_bar.h"
#include "state/dashboard/dashboard_providers.h"
#include "state/nutrition/nutrition_providers.h"
#include "state/nutrition/water_providers.h"
#include "state/progress/progress_providers.h"
#include "state/settings/settings_providers.h"
#include "state/training/workout_controller.h"
#include "support/app_fixture.h"
#include "support/screen_check.h"
#include "support/local_time.h"
#include "support/test_folders.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPromise>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace tvl::test {
namespace {

using namespace std::chrono_literals;

// Saturday 14 March 2026, 10:30 in the test time zone.
const QDateTime kSaturdayMorning = localTime(2026, 3, 14, 10, 30);

// Shared ground for the tests: app_ supplies the scope, clock and database, the inherited window_
// holds the widgets, and profile_ is the owner of the data the helpers write. Only one destination
// is tracked at a time; a test that needs a second screen replaces window_ first.
class TodayScreenTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Fixes the day before a test writes anything, so dates relative to kSaturdayMorning and
        // the "today" the cards work out agree.
        app_.clock().setNow(kSaturdayMorning);
    }
    // The widgets read from app_'s scope, so they have to go while it still exists. window_ is
    // inherited, and members of a derived class are destroyed before those of its base, so leaving
    // it to the destructors could take app_ away first.
    void TearDown() override {
        window_.reset();
        WindowTest::TearDown();
    }

    ProviderScope& scope() { return app_.scope(); }

    QString createProfile(UnitSystemValue units = UnitSystemValue::metric) {
        CreateProfileRequest request;
        request.displayName = QStringLiteral("Alex");
        request.unitSystem = units;
        profile_ = await(scope().read(profileRepositoryProvider)->createProfile(request));
        // Storing the profile and the provider reporting it are separate steps. Waiting here means
        // a test that opens the screen next finds the profile in place rather than racing it.
        EXPECT_TRUE(waitUntil([&] { return scope().read(primaryProfileUuidProvider) == profile_; }));
        return profile_;
    }

    // Hooks that record what they were asked to open; the pages they make are named after it.
    TodayHooks recordingHooks() {
        TodayHooks hooks;
        hooks.session = [this](ProviderScope&, const QString& uuid) { return page(QStringLiteral("session:") + uuid); };
        hooks.diary = [this](ProviderScope&) { return page(QStringLiteral("diary")); };
        // The water and measurement hooks return no page, so the page stack stays at depth 0 after
        // them; the session and diary hooks return one that is pushed.
        hooks.water = [this](QWidget*, ProviderScope&) { opened_ << QStringLiteral("water"); };
        hooks.logMeasurement = [this](QWidget*, ProviderScope&, const MeasurementDefinition& d,
                                      std::optional<double> initial) {
            // Folds the measurement's name and starting value into one entry, such as
            // "measure:Body weight:78.7", or "none" in the last place when no starting value was
            // passed.
            opened_ << QStringLiteral("measure:") + d.name + QLatin1Char(':') +
                           (initial ? QString::number(*initial) : QStringLiteral("none"));
        };
        return hooks;
    }
    // Records the request and returns a widget without a parent, so whoever called the hook has to
    // take it over. The object name lets a test tell which page is on top of the stack.
    QWidget* page(const QString& name) {
        opened_ << name;
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("page_") + name);
        return w;
    }

    // Builds the destination in the window; shows the window unless `show` is false.
    TodayDestination* open(TodayHooks hooks, int width = 900, int height = 1000, bool show = true) {
        // A widget can hold only one top-level layout, so this works once per window_. Tests that
        // open another screen first reset window_ and make a new one.
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        destination_ = new TodayDestination(scope(), std::move(hooks), window_.get());
        layout->addWidget(destination_);
        if (show) {
            // EXPECT rather than ASSERT, because the fatal form returns without a value and so
            // cannot be used in a function that returns one.
            EXPECT_TRUE(showWindow(width, height, true));
        }
        return destination_;
    }
    TodayDestination* open() { return open(recordingHooks()); }

    // Looks the card up again on each call, so nothing stale is kept when a layout change alters
    // the set of cards. Tests that expect a card to be absent use findChild and compare with
    // nullptr instead.
    TodayCardView* card(const char* key) {
        return byName<TodayCardView>(window_.get(), QStringLiteral("todayCard_") + QLatin1String(key));
    }
    // Reads the label whether or not it is on the screen, so a matching text does not prove that
    // the user sees it; tests check isVisible() where that matters.
    QString text(const char* key, const char* label) { return byName<QLabel>(card(key), QLatin1String(label))->text(); }
    bool filled(const char* key) { return !card(key)->showsSkeleton(); }
    // Asks the cards in the current layout, including those that hide themselves for lack of
    // content. Once it is true, values have arrived, but not necessarily the ones a test has just
    // written.
    bool allFilled() {
        for (TodayCardView* view : destination_->home()->cardViews()) {
            if (view->showsSkeleton()) return false;
        }
        return true;
    }
    // Lists the cards of the layout in order, not the visible ones: the medication and goals cards
    // are included even while they draw nothing.
    QStringList shownKeys() {
        QStringList keys;
        for (TodayCardView* view : destination_->home()->cardViews()) keys << dashboardCardKey(view->card());
        return keys;
    }

    // The default macros are also what the two meals of "today" in aWeekOfData() add up to, which
    // keeps the expected weekly means round.
    void logFood(const QDateTime& day, double kcal, double protein = 100, double carbs = 200, double fat = 70) {
        await(scope().read(nutritionRepositoryProvider)
                  ->logQuickMacros(profile_, day, MealSlot::lunch, QStringLiteral("Lunch"), kcal, protein, carbs, fat));
    }
    // A finished session that started at `start` and lasted 45 minutes; the clock is put back afterwards.
    QString finishedSessionAt(const QDateTime& start) {
        // start() takes no time, so the session is dated by moving the clock itself. The old time
        // is kept here and restored at the end; otherwise the rest of the test would run on the
        // session's day.
        const qint64 now = app_.clock().nowMs();
        app_.clock().setNow(start);
        SessionActions& actions = *scope().read(sessionActionsProvider);
        const WorkoutSession s = *await(actions.start());
        app_.clock().advance(45min);
        await(actions.finish(s.uuid));
        app_.clock().setNowMs(now);
        return s.uuid;
    }
    // Stores the entry first, because the schedule is attached to the uuid that this returns.
    // Times are minutes after midnight, so 480 is 08:00 and 1200 is 20:00. In daysMask, 127 sets
    // all seven days and bit 6 is Sunday. No times at all makes the card say "As needed", and
    // onDashboard = false keeps the entry off the card.
    void addMedication(const QString& name, int daysMask, QList<int> times, std::optional<QString> dose,
                       bool onDashboard = true) {
        HealthRepository& health = *scope().read(healthRepositoryProvider);
        NewHealthEntry entry;
        entry.name = name;
        entry.kind = HealthEntryKind::medication;
        const QString uuid = await(health.addForProfile(profile_, entry));
        MedicationSchedule schedule;
        schedule.dose = std::move(dose);
        schedule.timesOfDay = std::move(times);
        schedule.daysMask = daysMask;
        schedule.onDashboard = onDashboard;
        await(health.setSchedule(uuid, schedule));
    }
    // Finds the definition by its built-in key, since its uuid is not known in advance. If there
    // is none, the test is marked failed but goes on with an empty uuid.
    QString weightDefinition() {
        for (const MeasurementDefinition& d :
             await(scope().read(profileRepositoryProvider)->readMeasurementDefinitions(profile_))) {
            if (d.builtinKey == QStringLiteral("weight")) return d.uuid;
        }
        ADD_FAILURE() << "no weight definition";
        return {};
    }
    // The value is in kilograms whatever unit system the profile uses; conversion happens only for
    // display.
    void recordWeight(const QDateTime& day, double kg) {
        await(scope().read(profileRepositoryProvider)->recordMeasurement(weightDefinition(), profile_, day, kg));
    }
    // A goal with neither start nor target shows only its title in the card, while one with both
    // also shows figures such as "72 / 70 kg". The start date comes from the test clock, so
    // advance the clock between calls when the order of goals matters.
    QString addGoal(const QString& title, std::optional<double> start, std::optional<double> target,
                    std::optional<QString> unit = std::nullopt) {
        NewGoal goal;
        goal.profileUuid = profile_;
        goal.title = title;
        goal.kind = QStringLiteral("custom");
        goal.startDate = QDateTime::fromMSecsSinceEpoch(app_.clock().nowMs());
        goal.startValue = start;
        goal.targetValue = target;
        goal.unit = std::move(unit);
        return await(scope().read(progressRepositoryProvider)->createGoal(goal));
    }
    // The goal rows of the goals card, top to bottom, each as its title and, when shown, " | " and its figures.
    QStringList goalRows() {
        QStringList rows;
        QList<QWidget*> lines;
        for (QWidget* line : card("goals")->findChildren<QWidget*>(QStringLiteral("goalRow"))) {
            // isHidden() tells whether the row itself was hidden, whereas isVisible() would also
            // be false while the window or a parent is not shown.
            if (!line->isHidden()) lines << line;
        }
        // findChildren follows the object tree, not the picture, so the rows are sorted by their y
        // position. That position is relative to the parent and means something only once the card
        // has been laid out.
        std::sort(lines.begin(), lines.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        for (QWidget* line : lines) {
            QString row = byName<ElidedLabel>(line, QStringLiteral("goalTitle"))->fullText();
            // Uses findChild because a goal without figures may have no such label; the row is
            // then the title alone.
            if (auto* figures = line->findChild<QLabel*>(QStringLiteral("goalFigures")))
                row += QStringLiteral(" | ") + figures->text();
            rows << row;
        }
        return rows;
    }
    // Moves the clock to `time` and lets the program notice the new day, as its minute check would.
    void moveClockTo(const QDateTime& time) {
        // Setting the clock announces nothing by itself; the refresh makes currentDayProvider look
        // at it again. Tests that set the clock before opening the screen do without this.
        app_.clock().setNow(time);
        scope().notifier(currentDayProvider).refresh();
    }

    // A week of everything: targets, meals on three days, water, a workout yesterday, a medication, two weights.
    void aWeekOfData() {
        NutritionRepository& food = *scope().read(nutritionRepositoryProvider);
        // The 2000 kcal here is what the weekly card's "+150 kcal vs target" is measured against.
        await(food.setGoal(profile_, 2000, 150, 220, 70));
        const QDateTime today = kSaturdayMorning;
        // Food lands on three different days, 10, 12 and 14 March, so the weekly mean divides by 3
        // and not by 7.
        logFood(today.addDays(-4), 2100);
        logFood(today.addDays(-2), 2200);
        // Two meals on one day add up to 2151.2 kcal, 100 g protein, 200 g carbs and 70 g fat. The
        // macros equal those of the other two days, so their means come out exactly.
        logFood(today, 1200, 60, 120, 40);
        logFood(today, 951.2, 40, 80, 30);
        WaterRepository& water = *scope().read(waterRepositoryProvider);
        await(water.setGoal(profile_, 2000));
        // Together 1260 ml of the 2000 ml goal: shown as 1.3 L, with the bar at 0.63.
        await(water.log(profile_, 1010));
        await(water.log(profile_, 250));
        finishedSessionAt(today.addDays(-1));
        // One medication with fixed times, one taken as needed, and one kept off the dashboard
        // that must not appear, so the card ends up with two entries.
        addMedication(QStringLiteral("Metformin"), 127, {480, 1200}, QStringLiteral("500 mg"));
        addMedication(QStringLiteral("Vitamin D"), 127, {}, std::nullopt);
        addMedication(QStringLiteral("Hidden"), 127, {480}, std::nullopt, false);
        // The change shown is the later weight minus the earlier, 78.7 - 80.0 = -1.3 kg, so both
        // days must lie within the card's range.
        recordWeight(today.addDays(-6), 80.0);
        recordWeight(today, 78.7);
        // One goal with figures and one without; the screenshot test waits for exactly these two
        // rows.
        addGoal(QStringLiteral("Down to 75 kg by spring"), 80.0, 75.0, QStringLiteral("kg"));
        addGoal(QStringLiteral("Run a 10 km race"), std::nullopt, std::nullopt);
    }

    // The weekly figures answer only when the returned call gives them (an empty week).
    std::function<void()> holdWeeklyFigures() {
        // The promise is shared between the provider override and the returned call. QPromise can
        // only be moved, while std::function needs something it can copy, hence the shared
        // pointer. It also keeps the promise alive: destroying it unfinished would cancel the
        // future the card waits on.
        auto weekly = std::make_shared<QPromise<RollingAverage>>();
        weekly->start();
        // Call this before open(), so that the weekly card's first read already gets the held
        // future.
        scope().override(weeklyNutritionProvider.overrideWith([weekly](Ref&) { return weekly->future(); }));
        return [weekly] {
            weekly->addResult(RollingAverage{7, 0, {}, {}, {}, {}, {}, {}});
            weekly->finish();
        };
    }

    AppScope app_;
    QString profile_;
    // Entries pile up for the whole test in the order the hooks were called; clear the list to
    // check one tap on its own.
    QStringList opened_;
    // Owned by window_ through Qt's parent link, so it dangles once window_ is reset and until the
    // next open().
    TodayDestination* destination_ = nullptr;
};

TEST_F(TodayScreenTest, EveryCardPaintsItsSkeletonAtOnceAndFillsWithoutWaitingForTheOthers) {
    createProfile();
    // The weekly figures answer only when the test says so.
    const std::function<void()> answerWeekly = holdWeeklyFigures();
    // Left unshown, and no events are run between building the screen and the checks below, so no
    // value can arrive in between and the skeletons are seen as first built.
    open(recordingHooks(), 900, 1000, false);
    // The first frame: every card of the default layout is there, each with its skeleton.
    EXPECT_EQ(shownKeys(), (QStringList{"training", "food", "weekly", "water", "medication", "weight", "goals"}));
    for (TodayCardView* view : destination_->home()->cardViews()) {
        EXPECT_TRUE(view->showsSkeleton()) << dashboardCardKey(view->card()).toStdString();
    }
    ASSERT_TRUE(showWindow(900, 1000, true));
    // Goals is left out of the wait; what matters is that the other cards fill while the weekly
    // one is still held back.
    ASSERT_TRUE(waitUntil([&] {
        return filled("training") && filled("food") && filled("water") && filled("weight") && filled("medication");
    }));
    EXPECT_FALSE(filled("weekly"));
    EXPECT_TRUE(card("weekly")->isVisible());
    // PendingContent is a single shared instance, so the held weekly card alone keeps it from
    // being empty, and it empties again once the answer comes.
    EXPECT_FALSE(PendingContent::instance().isEmpty()) << "a window not shown yet would wait for the weekly card";

    answerWeekly();
    ASSERT_TRUE(waitUntil([&] { return filled("weekly"); }));
    EXPECT_TRUE(byName<QLabel>(card("weekly"), QStringLiteral("weeklyEmpty"))->isVisible());
    EXPECT_TRUE(PendingContent::instance().isEmpty());
}

// The bars stand in only where a card is on the screen while it waits: a card filled before its screen shows (as at
// a normal start, whose first frame waits for the values) has none, and one still waiting then shows them in that
// frame, laid out, until its value comes.
TEST_F(TodayScreenTest, OnlyACardStillWaitingWhenItsScreenShowsPaintsItsBars) {
    createProfile();
    const std::function<void()> answerWeekly = holdWeeklyFigures();
    open(recordingHooks(), 900, 1000, false);
    // Lets the ready values arrive while the window is still hidden, which is what separates these
    // cards from the weekly one when the window appears.
    ASSERT_TRUE(waitUntil([&] { return filled("training") && filled("food") && filled("water"); }));
    ASSERT_TRUE(showWindow(900, 1000, true));
    // Uses findChild because a missing skeleton is an expected answer here: a card filled before
    // it was shown has no such widget at all.
    const auto bars = [&](const char* key) {
        return card(key)->findChild<QWidget*>(QStringLiteral("todayCardSkeleton"));
    };
    EXPECT_EQ(bars("training"), nullptr);
    QWidget* waiting = bars("weekly");
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(waiting->isVisible());
    EXPECT_GT(waiting->height(), 0);
    EXPECT_FALSE(card("weekly")->findChild<QWidget*>(QStringLiteral("todayCardBody"))->isVisible());

    answerWeekly();
    ASSERT_TRUE(waitUntil([&] { return filled("weekly"); }));
    // The bars are hidden rather than deleted at once, so the pointer taken earlier can still be
    // asked.
    EXPECT_FALSE(waiting->isVisible());
    EXPECT_TRUE(byName<QLabel>(card("weekly"), QStringLiteral("weeklyEmpty"))->isVisible());
}

TEST_F(TodayScreenTest, AnEmptyProfileSaysWhatEachCardIsWaitingFor) {
    createProfile();
    open();
    ASSERT_TRUE(waitUntil([&] { return allFilled(); }));
    EXPECT_EQ(byName<QLabel>(window_.get(), QStringLiteral("todayGreetingText"))->text(),
              QStringLiteral("Good morning, Alex"));
    EXPECT_EQ(byName<QLabel>(window_.get(), QStringLiteral("todayDate"))->text(), QStringLiteral("Saturday 14 March"));

    EXPECT_EQ(text("training", "trainingText"),
              QStringLiteral("Nothing logged yet. Starting a session opens an empty one you add exercises to as you go."));
    EXPECT_EQ(card("training")->actionButton()->text(), QStringLiteral("Start"));
    // With no session running only the Start button acts; the whole card becomes a target once
    // there is one to resume.
    EXPECT_FALSE(card("training")->frame()->isClickable());

    EXPECT_EQ(text("food", "foodEnergy"), QStringLiteral("0"));
    EXPECT_EQ(text("food", "foodTarget"), QStringLiteral("kcal so far"));
    EXPECT_EQ(text("food", "foodItems"), QStringLiteral("nothing logged"));

    EXPECT_TRUE(byName<QLabel>(card("weekly"), QStringLiteral("weeklyEmpty"))->isVisible());
    EXPECT_FALSE(card("weekly")->frame()->isClickable());

    EXPECT_EQ(text("water", "waterDrunk"), QStringLiteral("0 ml"));
    // Without a goal there is nothing to measure a share against, so a text stands where the
    // progress bar would be.
    EXPECT_TRUE(byName<QLabel>(card("water"), QStringLiteral("waterNoGoal"))->isVisible());
    EXPECT_FALSE(byName<LinearProgress>(card("water"), QStringLiteral("waterProgress"))->isVisible());

    // Nothing due: the medication card draws nothing.
    EXPECT_FALSE(card("medication")->isVisible());

    // An elided label may paint a shortened text, so the full one is compared and the result does
    // not depend on the card's width.
    EXPECT_EQ(byName<ElidedLabel>(card("weight"), QStringLiteral("todayCardTitle"))->fullText(),
              QStringLiteral("BODY WEIGHT"));
    EXPECT_EQ(text("weight", "weightNone"), QStringLiteral("Not recorded yet."));
    EXPECT_EQ(card("weight")->actionButton()->text(), QStringLiteral("Record"));
}

TEST_F(TodayScreenTest, AWeekOfDataFillsEveryCard) {
    createProfile();
    aWeekOfData();
    open();
    // Asks for the weight text too, because a missing skeleton says only that some value has
    // arrived, not which one.
    ASSERT_TRUE(waitUntil([&] { return allFilled() && text("weight", "weightValue") == QStringLiteral("78.7 kg"); }));

    EXPECT_EQ(text("training", "trainingText"), QStringLiteral("Last session yesterday."));

    EXPECT_EQ(text("food", "foodEnergy"), QStringLiteral("2151"));
    EXPECT_EQ(text("food", "foodTarget"), QStringLiteral("of 2000 kcal"));
    EXPECT_EQ(text("food", "foodItems"), QStringLiteral("2 items"));

    // (2100 + 2200 + 2151.2) / 3 = 2150.4 a day.
    EXPECT_EQ(text("weekly", "weeklyMean"), QStringLiteral("2150"));
    // The mean is over logged days only. Against the target, 2150.4 - 2000 = 150.4, shown as +150.
    EXPECT_EQ(text("weekly", "weeklyAcross"),
              QStringLiteral("across 3 of the last 7 days \u00b7 +150 kcal vs target"));
    EXPECT_EQ(text("weekly", "weeklyMacros"), QStringLiteral("Protein 100 g \u00b7 Carbs 200 g \u00b7 Fat 70 g"));
    EXPECT_TRUE(card("weekly")->frame()->isClickable());

    // 1010 + 250 = 1260 ml, which is 1.26 L and rounds to 1.3. Small amounts stay in millilitres,
    // as with "0 ml" on an empty profile.
    EXPECT_EQ(text("water", "waterDrunk"), QStringLiteral("1.3 L"));
    EXPECT_EQ(text("water", "waterGoal"), QStringLiteral("of 2 L"));
    auto* bar = byName<LinearProgress>(card("water"), QStringLiteral("waterProgress"));
    EXPECT_TRUE(bar->isVisible());
    // 1260 / 2000 = 0.63, taken from the exact amount and not from the rounded 1.3 L.
    EXPECT_DOUBLE_EQ(*bar->value(), 0.63);

    ASSERT_TRUE(card("medication")->isVisible());
    QStringList medications;
    // The name prefix leaves out the card's other labels, such as its title. The expected list
    // relies on findChildren returning the lines in the order the card made them.
    for (QLabel* l : card("medication")->findChildren<QLabel*>()) {
        if (l->objectName().startsWith(QStringLiteral("medication"))) medications << l->text();
    }
    EXPECT_EQ(medications, (QStringList{"Metformin \u00b7 500 mg", "08:00, 20:00", "Vitamin D", "As needed"}));

    // The expected text starts with the typographic minus sign U+2212, not a hyphen, so a plain
    // "-" would not match.
    EXPECT_EQ(byName<ElidedLabel>(card("weight"), QStringLiteral("weightChange"))->fullText(),
              QStringLiteral("\u22121.3 kg in range"));
    EXPECT_EQ(card("weight")->actionButton()->text(), QStringLiteral("Update"));
}

TEST_F(TodayScreenTest, TheGoalsCardShowsTheFirstThreeOpenGoals) {
    createProfile();
    open();
    // No goals: the card draws nothing.
    ASSERT_TRUE(waitUntil([&] { return allFilled(); }));
    EXPECT_FALSE(card("goals")->isVisible());

    // Newest first: the goal added first is the one left out.
    const struct {
        const char* title;
        std::optional<double> start, target;
        std::optional<QString> unit;
    } goals[] = {{"A fourth open goal", 1, 2, std::nullopt},
                 {"Bench 60.5", 52.5, 60.5, std::nullopt},
                 {"Already there", 10, 20, std::nullopt},
                 {"Drink more water", std::nullopt, std::nullopt, std::nullopt},
                 {"Squat bodyweight", 72.0, 70.0, QStringLiteral("kg")}};
    // Five goals are added, but "Already there" reaches its target of 20 and no longer counts as
    // open. Of the four left, the card keeps the newest three, so "A fourth open goal" drops out.
    for (const auto& g : goals) {
        const QString uuid = addGoal(QLatin1String(g.title), g.start, g.target, g.unit);
        if (QLatin1String(g.title) == QLatin1String("Already there"))
            await(scope().read(progressRepositoryProvider)->updateGoalProgress(uuid, 20));
        // Gives each goal its own time; with equal times, newest first would not settle the order.
        app_.clock().advance(1min);
    }
    // The first figure is the current value, which equals the start value until progress is
    // recorded: 72 of 70 kg, 52.5 of 60.5.
    const QStringList expected{QStringLiteral("Squat bodyweight | 72 / 70 kg"), QStringLiteral("Drink more water"),
                               QStringLiteral("Bench 60.5 | 52.5 / 60.5")};
    EXPECT_TRUE(waitUntil([&] { return card("goals")->isVisible() && goalRows() == expected; }));
    EXPECT_EQ(byName<ElidedLabel>(card("goals"), QStringLiteral("todayCardTitle"))->fullText(),
              QStringLiteral("GOALS IN PROGRESS"));
    EXPECT_EQ(card("goals")->actionButton(), nullptr);
    EXPECT_FALSE(card("goals")->frame()->isClickable());
    EXPECT_EQ(goalRows(), expected);
}

// Amounts are stored in metric and converted for display: 500 ml is about 16.9 fl oz, shown as 17,
// and 80 kg is about 176.37 lb, shown as 176.4.
TEST_F(TodayScreenTest, WaterAndWeightFollowTheUnitSystem) {
    createProfile(UnitSystemValue::usCustomary);
    await(scope().read(waterRepositoryProvider)->log(profile_, 500));
    recordWeight(kSaturdayMorning, 80);
    open();
    EXPECT_TRUE(waitUntil([&] { return text("water", "waterDrunk") == QStringLiteral("17 fl oz"); }));
    EXPECT_TRUE(waitUntil([&] { return text("weight", "weightValue") == QStringLiteral("176.4 lb"); }));
}

TEST_F(TodayScreenTest, StartOpensTheNewSessionAndResumeOpensTheRunningOne) {
    createProfile();
    open();
    ASSERT_TRUE(waitUntil([&] { return filled("training"); }));
    click(card("training")->actionButton());
    ASSERT_TRUE(waitUntil([&] { return destination_->pages()->depth() == 1; }));
    QString uuid;
    ASSERT_TRUE(waitUntil([&] {
        // Two optionals are nested here: the outer is empty until the provider has a value, the
        // inner when no session is running. value_or folds both into "no session".
        const std::optional<WorkoutSession> open =
            scope().read(activeSessionProvider).valueOrNull().value_or(std::nullopt);
        uuid = open ? open->uuid : QString();
        return !uuid.isEmpty();
    }));
    EXPECT_EQ(opened_, QStringList{QStringLiteral("session:") + uuid});
    EXPECT_EQ(destination_->pages()->top()->objectName(), QStringLiteral("page_session:") + uuid);

    // 65 minutes gives the expected "1h 5m". Only the clock moves while the session page covers
    // the cards.
    app_.clock().advance(65min);
    destination_->pages()->pop();
    ASSERT_TRUE(waitUntil([&] { return destination_->home()->isVisible(); }));
    // Coming back redoes the running time.
    EXPECT_TRUE(waitUntil(
        [&] { return text("training", "trainingText") == QStringLiteral("A session has been running for 1h 5m."); }));
    EXPECT_EQ(card("training")->actionButton()->text(), QStringLiteral("Resume"));
    // Now that a session is running, a tap anywhere on the card resumes it, just as the button
    // does.
    click(card("training")->frame());
    ASSERT_TRUE(waitUntil([&] { return destination_->pages()->depth() == 1; }));
    destination_->pages()->pop();
    ASSERT_TRUE(waitUntil([&] { return destination_->home()->isVisible(); }));
    click(card("training")->actionButton());
    ASSERT_TRUE(waitUntil([&] { return destination_->pages()->depth() == 1; }));
    // Three visits to the same uuid, one from Start and two from resuming, so neither resume
    // started another session.
    EXPECT_EQ(opened_, QStringList(3, QStringLiteral("session:") + uuid));
}

TEST_F(TodayScreenTest, AFailedStartSaysWhyAndGivesTheButtonBack) {
    createProfile();
    // The trigger makes the database itself refuse the insert, so the error takes the real way
    // from storage to the snack bar. It has to be in place before Start is clicked.
    await(app_.db().run([](Connection& c) {
        c.customStatement(QStringLiteral("CREATE TRIGGER no_sessions BEFORE INSERT ON workout_sessions BEGIN "
                                         "SELECT RAISE(ABORT, 'the disk is full'); END"));
    }));
    open();
    ASSERT_TRUE(waitUntil([&] { return filled("training"); }));
    TvlButton* start = card("training")->actionButton();
    click(start);
    ASSERT_TRUE(waitUntil([&] { return OverlayHost::of(window_.get()).currentSnackBar() != nullptr; }));
    bool said = false;
    for (QLabel* l : OverlayHost::of(window_.get()).currentSnackBar()->findChildren<QLabel*>()) {
        said = said || l->text().contains(QStringLiteral("the disk is full"));
    }
    EXPECT_TRUE(said);
    // The same button object is checked, so the card must enable it again after the failure. Depth
    // 0 and the empty list below show that the session hook was never called.
    EXPECT_TRUE(waitUntil([&] { return start->isEnabled(); }));
    EXPECT_EQ(destination_->pages()->depth(), 0);
    EXPECT_TRUE(opened_.isEmpty());
}

TEST_F(TodayScreenTest, CardsOpenWhatTheirHooksGiveAndOfferNothingWithoutThem) {
    createProfile();
    aWeekOfData();
    open();
    ASSERT_TRUE(waitUntil([&] { return allFilled() && card("weight")->actionButton(); }));

    const struct {
        const char* key;
        bool byTap;  // a tap on the card rather than its button
        const char* opens;
    } cases[] = {{"food", false, "diary"}, {"food", true, "diary"},   {"weekly", true, "diary"},
                 {"water", false, "water"}, {"water", true, "water"}, {"weight", false, "measure:Body weight:78.7"}};
    // Runs through button and tap separately, since a card may offer only one of them: the weekly
    // card here opens the diary by tap alone. The weight case also checks that the latest weight
    // is passed on as the starting value.
    for (const auto& c : cases) {
        opened_.clear();
        // The cast gives both branches one type; pointers to two different widget classes would
        // not convert to each other in a conditional expression.
        QWidget* target = c.byTap ? static_cast<QWidget*>(card(c.key)->frame()) : card(c.key)->actionButton();
        ASSERT_NE(target, nullptr) << c.key;
        click(target);
        EXPECT_TRUE(waitUntil([&] { return !opened_.isEmpty(); })) << c.key;
        EXPECT_EQ(opened_, QStringList{QLatin1String(c.opens)}) << c.key << c.byTap;
        // Only the diary pushes a page. It has to come off again before the next case, or the home
        // cards would stay covered.
        if (destination_->pages()->depth() > 0) {
            destination_->pages()->pop();
            ASSERT_TRUE(waitUntil([&] { return destination_->home()->isVisible(); }));
        }
    }
}

TEST_F(TodayScreenTest, WithoutHooksTheCardsOfferOnlyWhatTheyCanDo) {
    createProfile();
    aWeekOfData();
    // All hooks are left empty, so a card that depends on one has to drop its button and its tap
    // instead of offering something that does nothing.
    open(TodayHooks{});
    ASSERT_TRUE(waitUntil([&] { return allFilled() && text("weight", "weightValue") == QStringLiteral("78.7 kg"); }));
    for (const char* key : {"food", "weekly", "water", "weight"}) {
        EXPECT_EQ(card(key)->actionButton(), nullptr) << key;
        EXPECT_FALSE(card(key)->frame()->isClickable()) << key;
    }
    // Starting needs no other page: the card then shows the running session.
    EXPECT_EQ(card("training")->actionButton()->text(), QStringLiteral("Start"));
}

TEST_F(TodayScreenTest, TheStoredLayoutChoosesTheCardsTheirOrderAndTheTabOrder) {
    createProfile();
    DashboardRepository& layouts = *scope().read(dashboardRepositoryProvider);
    // The order of the list is the order on the screen, and the flag says whether a card is in it
    // at all. Water is put before training, the reverse of the default.
    await(layouts.saveLayout(profile_, {{DashboardCard::water, true},
                                        {DashboardCard::food, false},
                                        {DashboardCard::training, true},
                                        {DashboardCard::weekly, false},
                                        {DashboardCard::medication, false},
                                        {DashboardCard::weight, false},
                                        {DashboardCard::goals, false}}));
    open();
    ASSERT_TRUE(waitUntil([&] { return shownKeys() == QStringList{"water", "training"} && allFilled(); }));
    // A card switched off is not built at all, unlike the medication card, which exists but hides
    // when nothing is due.
    EXPECT_EQ(window_->findChild<TodayCardView*>(QStringLiteral("todayCard_food")), nullptr);

    // Tab walks the cards from the top: the water card, its Log button, the training card's Start, then Arrange.
    TvlButton* log = card("water")->actionButton();
    // The walk starts at the Log button. The next stop is Start itself, as the training card is no
    // target of its own while no session runs.
    log->setFocus(Qt::TabFocusReason);
    pressKey(log, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), card("training")->actionButton());
    pressKey(card("training")->actionButton(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), byName<TvlButton>(window_.get(), QStringLiteral("todayArrange")));

    // A layout with only the food card on leaves the greeting, the banner, one card and the Arrange button.
    await(layouts.saveLayout(profile_, {{DashboardCard::food, true},
                                        {DashboardCard::water, false},
                                        {DashboardCard::training, false},
                                        {DashboardCard::weekly, false},
                                        {DashboardCard::medication, false},
                                        {DashboardCard::weight, false},
                                        {DashboardCard::goals, false}}));
    EXPECT_TRUE(waitUntil([&] { return shownKeys() == QStringList{"food"}; }));
    EXPECT_EQ(window_->findChild<TodayCardView*>(QStringLiteral("todayCard_water")), nullptr);

    // Back to the default: every card again, in catalogue order.
    await(layouts.reset(profile_));
    EXPECT_TRUE(waitUntil([&] {
        return shownKeys() == QStringList{"training", "food", "weekly", "water", "medication", "weight", "goals"};
    }));
}

// The page's inset follows the window's width; a window that crosses a width sizes the column once, with the new
// inset, not first with the old one and then again.
TEST_F(TodayScreenTest, CrossingAWidthSizesTheColumnOnceWithItsNewInset) {
    createProfile();
    // Tall enough that no width needs a scroll bar, which would narrow the column a second time.
    open(recordingHooks(), 1440, 1600);
    ASSERT_TRUE(waitUntil([&] { return allFilled(); }));
    auto* greeting = byName<QWidget>(window_.get(), QStringLiteral("todayGreeting"));
    auto* log = new ResizeLog(greeting);
    // Each width differs from the one before, starting from 1440, so each step really resizes the
    // window.
    for (const int width : {500, 800, 1440, 700}) {
        SCOPED_TRACE(width);
        log->widths.clear();
        window_->resize(width, 1600);
        // Delivers the posted layout requests here and now, so a second sizing of the column would
        // be logged before the check instead of slipping past it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Demands exactly one entry, equal to the final width; sizing first with the old inset
        // would leave two.
        EXPECT_EQ(log->widths, QList<int>{greeting->width()});
    }
}

TEST_F(TodayScreenTest, TheArrangeButtonOpensTheLayoutSheet) {
    createProfile();
    open();
    click(byName<TvlButton>(window_.get(), QStringLiteral("todayArrange")));
    EXPECT_TRUE(waitUntil([&] { return !OverlayHost::of(window_.get()).modalLayers().isEmpty(); }));
    EXPECT_NE(window_->findChild<QWidget*>(QStringLiteral("dashboardLayoutSheet")), nullptr);
}

TEST_F(TodayScreenTest, TheScreenFollowsTheDayPastMidnight) {
    createProfile();
    const QDateTime saturdayNight = localTime(2026, 3, 14, 23, 50);
    app_.clock().setNow(saturdayNight);
    // Runs from 22:00 to 22:45 on Saturday, after which the clock returns to 23:50. The same
    // session must read as "today" now and "yesterday" after midnight.
    finishedSessionAt(localTime(2026, 3, 14, 22, 0));
    // Bit 6 is Sunday, so the card stays hidden on Saturday and appears once the day changes.
    addMedication(QStringLiteral("Sunday pill"), 1 << 6, {480, 1200}, std::nullopt);
    logFood(saturdayNight, 500);
    open();
    ASSERT_TRUE(waitUntil([&] { return allFilled() && text("food", "foodItems") == QStringLiteral("1 item"); }));
    EXPECT_EQ(text("training", "trainingText"), QStringLiteral("Last session today."));
    EXPECT_FALSE(card("medication")->isVisible());
    EXPECT_EQ(byName<QLabel>(window_.get(), QStringLiteral("todayGreetingText"))->text(),
              QStringLiteral("Good evening, Alex"));

    // Only twenty minutes pass, but the date changes, and with it the greeting goes from evening
    // to morning.
    moveClockTo(localTime(2026, 3, 15, 0, 10));
    EXPECT_TRUE(waitUntil([&] { return text("training", "trainingText") == QStringLiteral("Last session yesterday."); }));
    EXPECT_TRUE(waitUntil([&] { return card("medication")->isVisible(); }));
    // The food card moved on with the diary: Sunday has nothing yet.
    EXPECT_TRUE(waitUntil([&] { return text("food", "foodItems") == QStringLiteral("nothing logged"); }));
    EXPECT_EQ(scope().read(diaryDateProvider).date(), QDate(2026, 3, 15));
    EXPECT_EQ(byName<QLabel>(window_.get(), QStringLiteral("todayGreetingText"))->text(),
              QStringLiteral("Good morning, Alex"));
    EXPECT_EQ(byName<QLabel>(window_.get(), QStringLiteral("todayDate"))->text(), QStringLiteral("Sunday 15 March"));
}

TEST_F(TodayScreenTest, ADiaryDayChosenOnPurposeStaysPastMidnight) {
    createProfile();
    app_.clock().setNow(localTime(2026, 3, 14, 23, 50));
    // Moves the diary from 14 to 11 March, away from the current day, which is what should stop it
    // from following midnight.
    scope().notifier(diaryDateProvider).shift(-3);
    open();
    ASSERT_TRUE(waitUntil([&] { return allFilled(); }));
    moveClockTo(localTime(2026, 3, 15, 0, 10));
    // The new date in the header proves that the day change has reached the screen; checking the
    // diary before that could pass merely because nothing had happened yet.
    EXPECT_TRUE(waitUntil([&] {
        return byName<QLabel>(window_.get(), QStringLiteral("todayDate"))->text() == QStringLiteral("Sunday 15 March");
    }));
    EXPECT_EQ(scope().read(diaryDateProvider).date(), QDate(2026, 3, 11));
}

// A file whose onboarding is done but which holds no profile: the profile never comes, so instead of waiting the
// screen says what is missing and takes the user to the profile step of the onboarding.
TEST_F(TodayScreenTest, WithoutAProfileTheScreenSaysSoAndAFailedProfileSaysWhy) {
    await(scope().read(settingsRepositoryProvider)->completeOnboarding());
    ASSERT_TRUE(waitUntil([&] { return !scope().read(needsOnboardingProvider); }));
    open();
    auto* setUp = byName<TvlButton>(window_.get(), QStringLiteral("todaySetUpProfile"));
    EXPECT_TRUE(waitUntil([&] { return setUp->isVisible(); }));
    EXPECT_FALSE(byName<CircularProgress>(window_.get(), QStringLiteral("todayWaiting"))->isVisible());
    EXPECT_TRUE(byName<QLabel>(window_.get(), QStringLiteral("todayNoProfileText"))->text().startsWith(
        QStringLiteral("This database holds no profile")));
    click(setUp);
    EXPECT_TRUE(waitUntil([&] { return scope().read(needsOnboardingProvider); })) << "the onboarding shows again";
    EXPECT_TRUE(scope().read(profileSetupRequestProvider));
    // The old window already holds a layout and a destination, so the next part starts on a fresh
    // one.
    window_.reset();
    window_ = std::make_unique<QWidget>();

    // A profile still being read holds a window that is not shown yet: the cards would read again once it is there.
    AppScope reading;
    // The stream never calls back, neither with a profile nor with an error, so the screen remains
    // in its reading state for as long as it lives.
    reading.scope().override(primaryProfileProvider.overrideWith([](Ref&) {
        return Stream<std::optional<UserProfile>>{
            [](QObject*, std::function<void(const std::optional<UserProfile>&)>, std::function<void(std::exception_ptr)>) {
                return std::shared_ptr<void>();
            }};
    }));
    auto* screen = new TodayScreen(reading.scope(), {}, window_.get());
    EXPECT_TRUE(waitUntil([&] { return !PendingContent::instance().isEmpty(); }));
    // Deleting a child also takes it out of window_, so the reset below does not free it twice.
    delete screen;
    EXPECT_TRUE(PendingContent::instance().isEmpty()) << "a screen that is gone holds nothing";
    window_.reset();
    window_ = std::make_unique<QWidget>();

    AppScope failing;
    failing.scope().override(primaryProfileProvider.overrideWith([](Ref&) {
        return Stream<std::optional<UserProfile>>{
            [](QObject*, std::function<void(const std::optional<UserProfile>&)>,
               std::function<void(std::exception_ptr)> onError) {
                // Reports the error while the screen is still subscribing, so it has to cope with
                // an answer that comes at once.
                onError(std::make_exception_ptr(std::runtime_error("the file is locked")));
                return std::shared_ptr<void>();
            }};
    }));
    auto* layout = new QVBoxLayout(window_.get());
    layout->addWidget(new TodayScreen(failing.scope(), {}, window_.get()));
    ASSERT_TRUE(showWindow(900, 700));
    auto* error = byName<QLabel>(window_.get(), QStringLiteral("todayProfileError"));
    EXPECT_TRUE(waitUntil([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), QStringLiteral("Your profile could not be read. the file is locked"));
    EXPECT_EQ(window_->findChild<TodayCardView*>(), nullptr);
    window_.reset();  // before the scope it reads goes
}

// Pictures of the screen for a person to look at, in build/screenshots/today/.
TEST_F(TodayScreenTest, Screenshots) {
    QDir().mkpath(test::screenshotDir(QStringLiteral("today")));
    // shoot captures this by reference, so assigning a new condition changes what the following
    // pictures wait for.
    std::function<bool()> ready = [] { return true; };
    const auto shoot = [&](const QString& name) {
        for (const bool dark : {true, false}) {
            applyTheme(dark);
            for (const QSize size : {QSize(1440, 900), QSize(500, 800)}) {
                window_->resize(size);
                // ASSERT inside a lambda leaves only the lambda: a size that never settles ends
                // this set of pictures, while the test carries on with the next state.
                ASSERT_TRUE(waitUntil([&] { return window_->size() == size && ready(); }));
                QCoreApplication::processEvents();
                const QString path = test::screenshotDir(QStringLiteral("today/today-%1-%2x%3-%4.png"))
                                         .arg(name)
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
                test::saveCheckedScreenshot(*window_, path);
            }
        }
    };
    // A file whose onboarding is done but which holds no profile.
    await(scope().read(settingsRepositoryProvider)->completeOnboarding());
    open(recordingHooks(), 1440, 900);
    ready = [&] { return byName<TvlButton>(window_.get(), QStringLiteral("todaySetUpProfile"))->isVisible(); };
    shoot(QStringLiteral("no-profile"));
    window_.reset();
    window_ = std::make_unique<QWidget>();

    createProfile();
    open(recordingHooks(), 1440, 900);
    ready = [&] { return allFilled(); };
    shoot(QStringLiteral("empty"));
    aWeekOfData();
    // The cards were already filled for the empty profile, so ready() holds at once and would let
    // old contents be pictured. These waits name values that only the new data can bring.
    ASSERT_TRUE(waitUntil(
        [&] { return card("medication")->isVisible() && text("weight", "weightValue") == QStringLiteral("78.7 kg"); }));
    ASSERT_TRUE(waitUntil([&] { return goalRows().size() == 2; }));
    shoot(QStringLiteral("week"));
}

}  // namespace
}  // namespace tvl::test
