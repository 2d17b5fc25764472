// The diet plan list, the editor, the new plan sheet, the generation sheet and the print sheet, driven as a user
// would through a window over a real database.

#include "features/nutrition/diary/diary_widgets.h"
#include "features/nutrition/plans/diet_plan_editor_screen.h"
#include "features/nutrition/plans/diet_plan_print_sheet.h"
#include "features/nutrition/plans/diet_plans_screen.h"
#include "features/nutrition/plans/generate_plan_sheet.h"
#include "features/nutrition/plans/new_diet_plan_sheet.h"

#include "features/common/pdf_delivery.h"
#include "platform/ui/app_bar.h"
#include "support/food_pack.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/chips.h"
#include "platform/ui/fab.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/number_field.h"
#include "platform/ui/segmented_button.h"
#include "support/pdf_text.h"

#include "diet_plan_fixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::byText;
using test::click;
using test::typeText;
using test::waitUntil;

// Each test seeds rows through data_, shows one page built on scope_, and then drives widgets that
// it finds by object name. Writes and reloads finish later than the click that starts them, so
// most checks sit behind waitUntil, and the database is read back to prove what was stored. Sheets
// opened over a page are looked up with inTopLayer, and pages pushed over the first one are
// counted by stack_.
class DietPlanScreensTest : public test::DietPlanWindowTest {
protected:
    // The base set-up has to run before makeScope, and a scope must exist before a test opens a
    // page, because both open helpers dereference scope_. A test that needs other units drops this
    // scope and makes its own.
    void SetUp() override {
        DietPlanWindowTest::SetUp();
        makeScope();
    }
    // With the default hooks no food picker is supplied, which is itself a case the editor has to
    // handle.
    DietPlansScreen* openList(DietPlanHooks hooks = {}) { return showPage(new DietPlansScreen(*scope_, hooks)); }
    // Returns once the plan's detail has loaded. That does not promise that the rows for its days
    // and meals exist yet, so callers still wait for the widget they need. The check is an EXPECT
    // because the ASSERT macros return without a value and cannot be used in a function that
    // returns one.
    DietPlanEditorScreen* openEditor(const QString& plan, DietPlanHooks hooks = {}) {
        auto* editor = showPage(new DietPlanEditorScreen(*scope_, plan, hooks));
        EXPECT_TRUE(waitUntil([&] { return scope_->read(dietPlanDetailProvider(plan)).hasData(); }));
        return editor;
    }
    // The row has to exist already, since the label found inside it is dereferenced at once.
    // Inside a wait, look for the row with findChild first. Rows are named after their plan, so
    // two plans of the same name in one test could not be told apart.
    QString subtitleOf(QWidget* page, const QString& planName) {
        return byName<QLabel>(byName(page, QStringLiteral("planRow_") + planName), QStringLiteral("planSubtitle"))
            ->text();
    }
    // Counts rows without looking at deleted_at, so a soft-deleted plan still counts. A result of
    // 0 therefore shows that a refused or dismissed sheet did not leave even a marked row behind.
    int planCount() {
        return static_cast<int>(await(data_->temp().db().run([](Connection& c) {
            return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM diet_plans")).toInteger();
        })));
    }
};

// --- the list -------------------------------------------------------------------------------------------------

TEST_F(DietPlanScreensTest, TheListSaysWhatEachPlanHolds) {
    auto* page = openList();
    ASSERT_TRUE(waitUntil([&] { return byName<QLabel>(page, QStringLiteral("plansMessage"))->isVisible(); }));
    EXPECT_TRUE(byName<QLabel>(page, QStringLiteral("plansMessage"))->text().startsWith(QStringLiteral("No diet plans yet.")));

    // Takes the second template by position, so the expected 7 days and 21 meals depend on the
    // order of the template list. No target is passed, and the plan comes out active without a
    // separate step.
    const QString week = await(DietPlanTemplating(data_->temp().database())
                                   .create(QStringLiteral("Week"), dietPlanTemplates()[1], std::nullopt))
                             .planUuid;
    data_->plan(QStringLiteral("Bare"));
    const QString one = data_->plan(QStringLiteral("One"));
    data_->meal(data_->day(one), MealSlot::lunch);
    // The cases cover the wording at its edges: zero and many take the plural, exactly one day and
    // one meal take the singular, and the active mark is added only where it applies.
    const struct {
        const char* plan;
        const char* subtitle;
    } cases[] = {{"Week", "7 days, 21 meals - active"}, {"Bare", "0 days, 0 meals"}, {"One", "1 day, 1 meal"}};
    for (const auto& c : cases) {
        const QString row = QStringLiteral("planRow_") + QLatin1String(c.plan);
        EXPECT_TRUE(waitUntil([&] {
            // The row is looked for before its subtitle is read, because the list fills in after
            // the writes and an early poll may find no row. The failure text below repeats the
            // check for the same reason.
            return page->findChild<QWidget*>(row) && subtitleOf(page, QLatin1String(c.plan)) == QLatin1String(c.subtitle);
        })) << c.plan << ": " << (page->findChild<QWidget*>(row) ? subtitleOf(page, QLatin1String(c.plan)).toStdString() : "");
    }
    // Active first.
    EXPECT_LT(page->findChild<QWidget*>(QStringLiteral("planRow_Week"))->y(),
              page->findChild<QWidget*>(QStringLiteral("planRow_Bare"))->y());

    // A tap opens the editor; a plan activated there reads as active when the list shows again.
    click(byName<TvlCard>(byName(page, QStringLiteral("planRow_Bare")), QStringLiteral("planCard")));
    // The list itself does not count towards the depth, so 1 means exactly one page was pushed
    // over it.
    ASSERT_EQ(stack_->depth(), 1);
    auto* editor = dynamic_cast<DietPlanEditorScreen*>(stack_->top());
    ASSERT_NE(editor, nullptr);
    // The title is filled from the loaded plan, so waiting for it ensures that the action is
    // pressed on an editor that already knows its plan.
    ASSERT_TRUE(waitUntil([&] { return editor->appBar()->title() == QStringLiteral("Bare"); }));
    click(appBarAction(editor, QStringLiteral("Mark this plan active")));
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    EXPECT_EQ(*snack(), QStringLiteral("Plan activated. Your daily target was left alone because you set it yourself."));
    stack_->pop();
    // The list page is the same object as before the editor was pushed, so this proves that it
    // picks up a change made elsewhere without being reopened.
    ASSERT_TRUE(waitUntil([&] {
        return page->findChild<QWidget*>(QStringLiteral("planRow_Bare")) &&
               subtitleOf(page, QStringLiteral("Bare")) == QStringLiteral("0 days, 0 meals - active");
    }));
}

TEST_F(DietPlanScreensTest, ADismissedSheetOpensNoEditor) {
    auto* page = openList();
    // Both sheets lead to an editor when they succeed, so both ways of opening one are checked for
    // a dismissal that wrongly carries on to that step.
    for (const char* opener : {"newPlan", "draft"}) {
        SCOPED_TRACE(opener);
        if (QLatin1String(opener) == QLatin1String("newPlan")) {
            click(byName<ExtendedFab>(page, QStringLiteral("newPlan")));
        } else {
            click(appBarAction(page, QStringLiteral("Draft a plan from your own food")));
        }
        ASSERT_FALSE(host().modalLayers().isEmpty());
        // Escape goes to the last layer in the list, which is the sheet just opened. The loop
        // waits for the layers to empty before the next round, so that the second sheet is not
        // opened over the first.
        test::pressKey(host().modalLayers().last(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
        EXPECT_EQ(stack_->depth(), 0);
    }
    EXPECT_EQ(planCount(), 0);
}

// --- the new plan sheet --------------------------------------------------------------------------------------

TEST_F(DietPlanScreensTest, TemplateTilesFillTheNameUntilTheUserTypesOne) {
    auto* page = openList();
    click(byName<ExtendedFab>(page, QStringLiteral("newPlan")));
    auto* name = inTopLayer<QLineEdit>(QStringLiteral("planName"));
    EXPECT_EQ(name->text(), QString());
    click(inTopLayer<DietTemplateTile>(QStringLiteral("template_mediterranean")));
    EXPECT_EQ(name->text(), QStringLiteral("Mediterranean"));
    // The blank template brings no name of its own and leaves the earlier one standing. That name
    // still counts as filled in by a tile, which is why the DASH tile below may replace it.
    click(inTopLayer<DietTemplateTile>(QStringLiteral("template_blank")));
    EXPECT_EQ(name->text(), QStringLiteral("Mediterranean"));
    click(inTopLayer<DietTemplateTile>(QStringLiteral("template_dash")));
    EXPECT_EQ(name->text(), QStringLiteral("DASH"));
    typeText(name, QStringLiteral("My week"));
    // From here the name belongs to the user: the tile is still selected, and the earlier one
    // loses its mark, but the text stays as typed.
    click(inTopLayer<DietTemplateTile>(QStringLiteral("template_nordic")));
    EXPECT_EQ(name->text(), QStringLiteral("My week"));
    EXPECT_TRUE(inTopLayer<DietTemplateTile>(QStringLiteral("template_nordic"))->isSelected());
    EXPECT_FALSE(inTopLayer<DietTemplateTile>(QStringLiteral("template_dash"))->isSelected());
    // Clearing the name lets the next tile fill it again.
    typeText(name, QString());
    click(inTopLayer<DietTemplateTile>(QStringLiteral("template_vegan")));
    EXPECT_EQ(name->text(), QStringLiteral("Vegan"));
}

TEST_F(DietPlanScreensTest, ATemplateDescriptionShowsItsEmphasisInBoldWithoutTheMarkers) {
    auto* page = openList();
    click(byName<ExtendedFab>(page, QStringLiteral("newPlan")));
    // This template is used because its description holds a phrase between ** markers, so the real
    // text passes through the conversion as well as the made-up cases below.
    auto* tile = inTopLayer<DietTemplateTile>(QStringLiteral("template_kosher_style"));
    auto* description = byName<QLabel>(tile, QStringLiteral("templateDescription"));
    EXPECT_EQ(description->textFormat(), Qt::RichText);
    EXPECT_TRUE(description->text().contains(QStringLiteral("<b>This application certifies nothing.</b>")));
    EXPECT_FALSE(description->text().contains(QStringLiteral("**")));

    // The label renders rich text, so a literal <signs> would be taken for a tag and vanish unless
    // it is escaped. Markers turn into bold only in pairs, and a single one stays in the text as
    // written.
    const struct {
        const char* description;
        const char* markup;
    } cases[] = {
        {"Plain words & <signs>", "Plain words &amp; &lt;signs&gt;"},
        {"One **bold** and **another**.", "One <b>bold</b> and <b>another</b>."},
        {"A lone ** marker", "A lone ** marker"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DietTemplateTile::descriptionMarkup(QString::fromUtf8(c.description)), QString::fromUtf8(c.markup))
            << c.description;
    }
}

TEST_F(DietPlanScreensTest, CreateRefusesAMissingNameAndAnUnreadableTarget) {
    auto* page = openList();
    click(byName<ExtendedFab>(page, QStringLiteral("newPlan")));
    click(inTopLayer<TvlButton>(QStringLiteral("createPlan")));
    // The name is checked during the click itself, so the message is expected without a wait.
    ASSERT_TRUE(snack().has_value());
    EXPECT_EQ(*snack(), QStringLiteral("Give the plan a name first."));
    typeText(inTopLayer<QLineEdit>(QStringLiteral("planName")), QStringLiteral("Plan"));
    auto* target = inTopLayer<NumberField>(QStringLiteral("planTarget"));
    // The field filters while typing, and the range is judged on what is left. Of "12345678" it
    // keeps seven digits, still above 20000. "1e9" loses its letter and becomes 19, and "-5" loses
    // its sign and becomes 5, so both are accepted as ordinary numbers.
    const struct {
        const char* typed;
        const char* shown;    // what the field keeps of it
        const char* message;  // empty: accepted
    } cases[] = {
        {"99999", "99999", "At most 20000"},
        {"12345678", "1234567", "At most 20000"},
        {"1e9", "19", ""},
        {"-5", "5", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        typeText(target, QLatin1String(c.typed));
        EXPECT_EQ(target->text(), QLatin1String(c.shown));
        auto* field = inTopLayer<FigureField>(QStringLiteral("targetField"));
        // The note is examined after read(), and its visibility has to agree with the result:
        // shown with a reason on a refusal, hidden again once a later case is accepted.
        const FigureField::Reading r = field->read();
        EXPECT_EQ(r.ok, *c.message == 0);
        EXPECT_EQ(field->noteLabel()->isVisible(), *c.message != 0);
        if (*c.message) {
            EXPECT_EQ(field->noteLabel()->text(), QLatin1String(c.message));
        }
    }
    // Text pasted past the filter is still refused before it is read as a number.
    target->setText(QStringLiteral("inf"));
    // setText does not go through the typing filter, and "inf" is a word that number parsers
    // commonly accept. Reading it as a number would give a target without limit, so the reading
    // has to refuse it.
    EXPECT_FALSE(inTopLayer<FigureField>(QStringLiteral("targetField"))->read().ok);
    target->setText(QStringLiteral("99999"));
    click(inTopLayer<TvlButton>(QStringLiteral("createPlan")));
    // The plan has a name by now, so the target is the only reason left to refuse. Finding the
    // sheet in the top layer shows that it stayed open, and it must not be left busy, or the user
    // could not correct the figure and try again.
    EXPECT_FALSE(inTopLayer<NewDietPlanSheet>(QStringLiteral("newDietPlanSheet"))->isBusy());
    EXPECT_EQ(planCount(), 0);
}

TEST_F(DietPlanScreensTest, CreatingFromATemplateOpensTheActivePlanAndSaysWhatHappened) {
    auto* page = openList();
    click(byName<ExtendedFab>(page, QStringLiteral("newPlan")));
    // Picking the tile also fills the name, which is why Create can be pressed without typing one.
    // The editor's title below is that same name.
    click(inTopLayer<DietTemplateTile>(QStringLiteral("template_three_meals")));
    click(inTopLayer<TvlButton>(QStringLiteral("createPlan")));
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 1; }));
    auto* editor = dynamic_cast<DietPlanEditorScreen*>(stack_->top());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(waitUntil([&] { return editor->appBar()->title() == QStringLiteral("Three meals a day"); }));
    ASSERT_TRUE(snack().has_value());
    // No profile: the target is left alone, and without a target there is no scaling sentence.
    EXPECT_EQ(*snack(), QStringLiteral("Plan created. Your existing daily target was left alone because you set it "
                                       "yourself."));
    // Read back from the database rather than from the editor, so the active mark and the seven
    // days are known to be stored and not just displayed.
    const DietPlanDetail detail = data_->detail(editor->planUuid());
    EXPECT_TRUE(detail.plan.active);
    EXPECT_EQ(detail.days.size(), 7);
}

// The message is built by a static function from its arguments alone, so a plain TEST is enough,
// with no window or database.
TEST(NewDietPlanSheetTexts, TheCreatedMessage) {
    // Two days against the same target of 2000 kcal. The first is 9.6 kcal short and is reported
    // plainly, rounded from 1990.4 to 1990. The second, 50 kcal short, gains the remark that these
    // portions reach no closer. The limit between them lies somewhere in that gap and is not
    // pinned here.
    ScaledDay close;
    close.achievedKcal = 1990.4;
    close.targetKcal = 2000;
    ScaledDay far = close;
    far.achievedKcal = 1950;
    const struct {
        bool follows;
        std::optional<ScaledDay> scaled;
        QStringList missing;
        const char* text;
    } cases[] = {
        {true, std::nullopt, {},
         "Plan created, and your daily target now follows it. Change it whenever you like — it will not be put back."},
        {true, close, {},
         "Plan created, and your daily target now follows it. The day comes to 1990 kcal. Change it whenever you like "
         "— it will not be put back."},
        {false, far, {},
         "Plan created. The day comes to 1950 kcal, the closest these portions reach. Your existing daily target was "
         "left alone because you set it yourself."},
        {false, std::nullopt, {QStringLiteral("Honey"), QStringLiteral("Olive oil")},
         "Plan created. Not in the food library, so left out: Honey, Olive oil. Your existing daily target was left "
         "alone because you set it yourself."},
    };
    for (const auto& c : cases) {
        // The expected texts contain a long dash, which takes several bytes in UTF-8, so reading
        // them as Latin-1 would never match.
        EXPECT_EQ(NewDietPlanSheet::createdMessage(c.follows, c.scaled, c.missing), QString::fromUtf8(c.text));
    }
}

// --- the editor -----------------------------------------------------------------------------------------------

TEST_F(DietPlanScreensTest, TheEditorShowsDaysMealsAndWeights) {
    const QString plan = data_->plan(QStringLiteral("Edit me"));
    const QString day = data_->day(plan);
    const QString meal = data_->meal(day, MealSlot::preWorkout);
    // The food has 200 kcal per 100 g, so 142.5 g gives 200 x 1.425 = 285 kcal. The weight is
    // shown rounded up to 143 g while the energy comes from the exact amount: 143 g would have
    // given 286.
    data_->item(meal, data_->food(QStringLiteral("A food with a name far too long to fit beside its weight"), 200),
                142.5);
    auto* editor = openEditor(plan);
    ASSERT_TRUE(waitUntil([&] { return editor->findChild<QLabel*>(QStringLiteral("mealTitle")) != nullptr; }));
    EXPECT_EQ(byName<QLabel>(editor, QStringLiteral("dayTitle"))->text(), QStringLiteral("Day 1"));
    // This meal was added without a name, so its title falls back to the key of its slot.
    EXPECT_EQ(byName<QLabel>(editor, QStringLiteral("mealTitle"))->text(), QStringLiteral("preWorkout"));
    EXPECT_EQ(byName<QLabel>(editor, QStringLiteral("itemWeight"))->text(), QStringLiteral("143 g"));
    EXPECT_EQ(byName<QLabel>(editor, QStringLiteral("dayKcal"))->text(), QStringLiteral("285 kcal"));

    // In US customary units 100 g reads 3.5 oz.
    window_ = std::make_unique<QWidget>();
    stack_ = nullptr;
    // The old window is replaced before the scope is dropped, because the editor in it was built
    // on *scope_ and must not outlive it. The first editor pointer is not to be used after this
    // point, so the rest of the test works with its own.
    scope_.reset();
    makeScope(UnitSystem::usCustomary);
    const QString oz = data_->plan(QStringLiteral("Ounces"));
    data_->item(data_->meal(data_->day(oz), MealSlot::lunch), data_->food(QStringLiteral("Rice"), 130), 100);
    auto* second = openEditor(oz);
    ASSERT_TRUE(waitUntil([&] { return second->findChild<QLabel*>(QStringLiteral("itemWeight")) != nullptr; }));
    // An ounce is about 28.35 g, so 100 g comes to 3.527 oz and is shown to one decimal.
    EXPECT_EQ(byName<QLabel>(second, QStringLiteral("itemWeight"))->text(), QStringLiteral("3.5 oz"));
}

// There is no save step: after each tap the database is polled until the change is there. The next
// tap then needs a second wait for the widget, because the row is stored before the editor has
// redrawn itself. Widgets are named after the uuid of their day, meal or item, so each uuid is
// read back from the database first.
TEST_F(DietPlanScreensTest, EditsAreWrittenAtOnce) {
    const QString plan = data_->plan(QStringLiteral("Plan"));
    auto* editor = openEditor(plan);
    ASSERT_TRUE(waitUntil([&] { return editor->findChild<QLabel*>(QStringLiteral("noDays")) != nullptr; }));
    click(editor->fab());
    ASSERT_TRUE(waitUntil([&] { return data_->detail(plan).days.size() == 1; }));
    const QString day = data_->detail(plan).days.front().day.uuid;
    ASSERT_TRUE(waitUntil([&] {
        return editor->findChild<TvlChip*>(QStringLiteral("addMeal_snack_") + day) != nullptr;
    }));
    // Without meals there is nothing to copy into the diary.
    EXPECT_FALSE(byName<IconButton>(editor, QStringLiteral("applyDay_") + day)->isEnabled());
    click(byName<TvlChip>(editor, QStringLiteral("addMeal_snack_") + day));
    ASSERT_TRUE(waitUntil([&] { return data_->detail(plan).mealCount() == 1; }));
    const PlannedMeal snackMeal = data_->detail(plan).days.front().meals.front().meal;
    // The chip gives the meal a readable name as well as its slot, unlike a meal that the fixture
    // adds without a name.
    EXPECT_EQ(snackMeal.name, QStringLiteral("Snacks"));
    EXPECT_EQ(snackMeal.slot, MealSlot::snack);
    ASSERT_TRUE(waitUntil([&] { return byName<IconButton>(editor, QStringLiteral("applyDay_") + day)->isEnabled(); }));

    // Add food goes through the picker the app hands in.
    const QString oats = data_->food(QStringLiteral("Oats"), 380);
    ASSERT_TRUE(waitUntil([&] { return editor->findChild<QWidget*>(QStringLiteral("addFood_") + snackMeal.uuid); }));
    click(byName(editor, QStringLiteral("addFood_") + snackMeal.uuid));
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    EXPECT_EQ(*snack(), QStringLiteral("Foods can be added once the food picker is available."));
    // The hooks are given when an editor is built, so the one without a picker is taken off and a
    // new one opened on the same plan. The plan keeps the day and meal added so far.
    stack_->setBase(nullptr);
    DietPlanHooks hooks;
    MealSlot asked = MealSlot::other;
    // Stands in for the picker and answers at once, calling done before it returns. The slot is
    // captured by reference so the test can check which meal the editor asked for.
    hooks.pickFood = [&asked, oats](QWidget*, MealSlot slot, std::function<void(std::optional<FoodPick>)> done) {
        asked = slot;
        done(FoodPick{oats, 45});
    };
    editor = openEditor(plan, hooks);
    ASSERT_TRUE(waitUntil([&] { return editor->findChild<QWidget*>(QStringLiteral("addFood_") + snackMeal.uuid); }));
    click(byName(editor, QStringLiteral("addFood_") + snackMeal.uuid));
    // Waiting for the size comes first because front() on an empty list is not valid, and the item
    // is read from there just below.
    ASSERT_TRUE(waitUntil([&] { return data_->detail(plan).days.front().meals.front().items.size() == 1; }));
    EXPECT_EQ(asked, MealSlot::snack);
    const PlannedItem item = data_->detail(plan).days.front().meals.front().items.front();
    EXPECT_EQ(item.item.gramsResolved, 45);

    // Removals happen on the first tap.
    ASSERT_TRUE(waitUntil([&] { return editor->findChild<QWidget*>(QStringLiteral("removeItem_") + item.item.uuid); }));
    click(byName(editor, QStringLiteral("removeItem_") + item.item.uuid));
    ASSERT_TRUE(waitUntil([&] { return data_->detail(plan).days.front().meals.front().items.isEmpty(); }));
    // Taken from the inside out, so that each removal is seen by itself: removing the day first
    // would leave nothing to show that removing a meal works.
    click(byName(editor, QStringLiteral("removeMeal_") + snackMeal.uuid));
    ASSERT_TRUE(waitUntil([&] { return data_->detail(plan).mealCount() == 0; }));
    click(byName(editor, QStringLiteral("removeDay_") + day));
    ASSERT_TRUE(waitUntil([&] { return data_->detail(plan).days.isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return editor->findChild<QLabel*>(QStringLiteral("noDays")) != nullptr; }));
}

TEST_F(DietPlanScreensTest, AddingAnEmptyDayToTheDiaryAddsNothingAndSaysSo) {
    data_->profile();
    const QString plan = data_->plan(QStringLiteral("Plan"));
    const QString day = data_->day(plan);
    data_->meal(day, MealSlot::lunch, QStringLiteral("Lunch"));
    auto* editor = openEditor(plan);
    // The day has a meal but no food in it. Having a meal is enough to enable the button, so the
    // empty case has to be caught after the question is answered.
    ASSERT_TRUE(waitUntil([&] { return editor->findChild<IconButton*>(QStringLiteral("applyDay_") + day); }));
    // The answer is set before the click because the question is asked, and recorded, while the
    // click is being handled. The check on confirmations() below relies on this and does not wait.
    services_->answerConfirmation(true);
    click(byName<IconButton>(editor, QStringLiteral("applyDay_") + day));
    ASSERT_EQ(services_->confirmations().size(), 1);
    EXPECT_EQ(services_->confirmations().front().title, QStringLiteral("Add to the diary?"));
    EXPECT_EQ(services_->confirmations().front().message,
              QStringLiteral("Every food on this day will be added to your diary for 14 March 2026. Anything already "
                             "logged that day is kept, so you may need to remove duplicates."));
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    EXPECT_EQ(*snack(), QStringLiteral("Nothing on this day to add."));
}

TEST_F(DietPlanScreensTest, AddingADayToTheDiaryLogsItsFoodsAndTheAdherenceFollows) {
    data_->profile();
    const QString plan = data_->plan(QStringLiteral("Plan"));
    const QString day = data_->day(plan);
    const QString lunch = data_->meal(day, MealSlot::lunch, QStringLiteral("Lunch"));
    data_->item(lunch, data_->food(QStringLiteral("Rice"), 130), 150);
    auto* editor = openEditor(plan);
    // The label may be missing or still hidden on the first polls, so the pointer and visibility
    // are tested before the text. Waiting for 0 of 1 fixes the starting point, without which the
    // later 1 of 1 would not prove a change.
    ASSERT_TRUE(waitUntil([&] {
        auto* text = editor->findChild<QLabel*>(QStringLiteral("adherenceText"));
        return text && text->isVisible() && text->text() == QStringLiteral("0 of 1 logged on 14 Mar");
    }));
    EXPECT_NE(editor->findChild<QLabel*>(QStringLiteral("adherenceOpen")), nullptr);
    services_->answerConfirmation(true);
    click(byName<IconButton>(editor, QStringLiteral("applyDay_") + day));
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    EXPECT_EQ(*snack(), QStringLiteral("Added 1 item to 14 March 2026."));
    // The same editor is still open, so the count has to follow the diary without the page being
    // loaded again.
    ASSERT_TRUE(waitUntil([&] {
        auto* text = editor->findChild<QLabel*>(QStringLiteral("adherenceText"));
        return text && text->text() == QStringLiteral("1 of 1 logged on 14 Mar");
    }));
    EXPECT_NE(editor->findChild<QLabel*>(QStringLiteral("adherenceDone")), nullptr);

    // Declining the question logs nothing more.
    services_->answerConfirmation(false);
    click(byName<IconButton>(editor, QStringLiteral("applyDay_") + day));
    // Counts the logged items in the whole database. The one row is from the accepted question
    // above, and a second would mean that declining still copied the day.
    const int logged = static_cast<int>(await(data_->temp().db().run([](Connection& c) {
        return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM food_log_items")).toInteger();
    })));
    EXPECT_EQ(logged, 1);
}

TEST_F(DietPlanScreensTest, AddRecipeWithoutRecipesSaysSo) {
    const QString plan = data_->plan(QStringLiteral("Plan"));
    const QString meal = data_->meal(data_->day(plan), MealSlot::dinner);
    auto* editor = openEditor(plan);
    // The tap is answered from the loaded list of recipes, so the test waits for it to be known to
    // be empty. After that the message comes during the click and no empty chooser may open.
    ASSERT_TRUE(waitUntil([&] { return scope_->read(planRecipeChoicesProvider).hasData(); }));
    ASSERT_TRUE(waitUntil([&] { return editor->findChild<QWidget*>(QStringLiteral("addRecipe_") + meal); }));
    click(byName(editor, QStringLiteral("addRecipe_") + meal));
    ASSERT_TRUE(snack().has_value());
    EXPECT_EQ(*snack(), QStringLiteral("No recipes yet. Create one first."));
    EXPECT_TRUE(host().modalLayers().isEmpty());
}

TEST_F(DietPlanScreensTest, APlanThatIsGoneSaysSo) {
    const QString plan = data_->plan(QStringLiteral("Short-lived"));
    auto* editor = openEditor(plan);
    // Marks the plan as deleted behind the editor's back, naming diet_plans as the table that
    // changed. The editor is already open and gets no call from the test, so it has to notice by
    // itself.
    await(data_->temp().db().run([plan](Connection& c) {
        c.customStatement(QStringLiteral("UPDATE diet_plans SET deleted_at = 1 WHERE uuid = ?"), {plan},
                          {QStringLiteral("diet_plans")});
    }));
    ASSERT_TRUE(waitUntil([&] {
        QLabel* message = editor->findChild<QLabel*>(QStringLiteral("editorMessage"));
        return message && message->isVisible() && message->text() == QStringLiteral("That plan no longer exists.");
    }));
    // A day added now would belong to a plan that is gone, so the button for it has to disappear
    // along with the content.
    EXPECT_FALSE(editor->fab()->isVisible());
}

// --- the generation sheet ------------------------------------------------------------------------------------

TEST_F(DietPlanScreensTest, TheDraftSheetExplainsEachRefusalInPlace) {
    auto* page = openList();
    click(appBarAction(page, QStringLiteral("Draft a plan from your own food")));
    auto* build = inTopLayer<TvlButton>(QStringLiteral("buildDraft"));
    auto* energy = inTopLayer<NumberField>(QStringLiteral("draftEnergy"));
    auto* message = inTopLayer<QLabel>(QStringLiteral("draftMessage"));
    // Each case gets one step further than the last: no figure, one below the minimum, and the
    // minimum itself. 800 is accepted as a target, so the refusal that follows is about the empty
    // food library and not the energy.
    const struct {
        const char* energy;
        const char* start;
    } cases[] = {
        {"", "Type how many calories a day the plan should come to."},
        {"799", "This will not build a plan below 800 kcal a day."},
        {"800", "There are no recipes or foods of your own with calorie figures on them yet."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.energy);
        typeText(energy, QLatin1String(c.energy));
        click(build);
        // The same label is reused for every refusal, so being visible is not enough: from the
        // second case on it could still show the previous text. The wait therefore looks at how
        // the message starts.
        ASSERT_TRUE(waitUntil([&] { return message->isVisible() && message->text().startsWith(QLatin1String(c.start)); }))
            << message->text().toStdString();
        EXPECT_TRUE(inTopLayer<TvlButton>(QStringLiteral("tryAgain"))->isVisible());
        EXPECT_TRUE(build->isEnabled());
    }
    // "Try again" moves the rotation on for the next build and leaves the message.
    auto* sheet = inTopLayer<GeneratePlanSheet>(QStringLiteral("generatePlanSheet"));
    click(inTopLayer<TvlButton>(QStringLiteral("tryAgain")));
    // The button only changes where the next build will start. It does not build, which is why the
    // old message is still true and stays.
    EXPECT_EQ(sheet->rotation(), 1);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(planCount(), 0);
}

TEST_F(DietPlanScreensTest, TheDraftSheetKeepsTheMealOrderAndNeedsOneMeal) {
    auto* page = openList();
    click(appBarAction(page, QStringLiteral("Draft a plan from your own food")));
    auto* sheet = inTopLayer<GeneratePlanSheet>(QStringLiteral("generatePlanSheet"));
    // The first tap takes breakfast out and the second puts it back at the end, so the order is
    // that of choosing and not of the clock. Lunch and dinner were chosen from the start and keep
    // their places.
    click(inTopLayer<TvlChip>(QStringLiteral("meal_breakfast")));
    click(inTopLayer<TvlChip>(QStringLiteral("meal_breakfast")));
    EXPECT_EQ(sheet->mealKeys(),
              (QStringList{QStringLiteral("lunch"), QStringLiteral("dinner"), QStringLiteral("breakfast")}));
    for (const char* key : {"lunch", "dinner", "breakfast"}) click(inTopLayer<TvlChip>(QStringLiteral("meal_") + QLatin1String(key)));
    EXPECT_FALSE(inTopLayer<TvlButton>(QStringLiteral("buildDraft"))->isEnabled());
    // With no meal chosen the build button is disabled, so this refusal cannot be reached by
    // tapping and the text is asked for directly. Without a reason a general sentence is used, so
    // the user is never shown an empty message.
    const struct {
        std::optional<PlanRefusal> refusal;
        const char* start;
    } messages[] = {{PlanRefusal::noSlots, "Pick at least one meal for the day."},
                    {std::nullopt, "Nothing was built."}};
    for (const auto& m : messages) EXPECT_EQ(GeneratePlanSheet::refusalMessage(m.refusal), QLatin1String(m.start));
    EXPECT_EQ(GeneratePlanSheet::mealLabel(QStringLiteral("snack")), QStringLiteral("Snacks"));
    // A key the sheet does not know is returned as it stands, so the chip still has a label.
    EXPECT_EQ(GeneratePlanSheet::mealLabel(QStringLiteral("elevenses")), QStringLiteral("elevenses"));
}

TEST_F(DietPlanScreensTest, ADraftFromOwnFoodOpensInTheEditor) {
    for (const char* name : {"Porridge", "Stew", "Curry", "Soup"}) data_->food(QLatin1String(name), 150, 8);
    auto* page = openList();
    click(appBarAction(page, QStringLiteral("Draft a plan from your own food")));
    // A name of spaces alone counts as no name, and the plan is stored as "Draft plan" instead of
    // with a blank title.
    typeText(inTopLayer<QLineEdit>(QStringLiteral("draftName")), QStringLiteral("   "));
    typeText(inTopLayer<NumberField>(QStringLiteral("draftEnergy")), QStringLiteral("1800"));
    click(inTopLayer<TvlChip>(QStringLiteral("days_3")));
    click(inTopLayer<TvlButton>(QStringLiteral("buildDraft")));
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 1; }));
    auto* editor = dynamic_cast<DietPlanEditorScreen*>(stack_->top());
    ASSERT_NE(editor, nullptr);
    const DietPlanDetail detail = data_->detail(editor->planUuid());
    EXPECT_EQ(detail.plan.name, QStringLiteral("Draft plan"));
    EXPECT_EQ(detail.days.size(), 3);
    // Unlike a plan made from a template, a draft does not become active by being created.
    EXPECT_FALSE(detail.plan.active);
}

// --- the print sheet -----------------------------------------------------------------------------------------

TEST_F(DietPlanScreensTest, PrintingWithNothingActiveSaysSoAndGivesTheButtonsBack) {
    auto* page = openList();
    click(appBarAction(page, QStringLiteral("Print active plans")));
    auto* sheet = inTopLayer<DietPlanPrintSheet>(QStringLiteral("dietPlanPrintSheet"));
    click(inTopLayer<TvlButton>(QStringLiteral("printPlans")));
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    EXPECT_EQ(*snack(), QStringLiteral("There is nothing in those plans to print yet."));
    // The sheet stays open after the message, so it has to leave its busy state and show its
    // buttons again, or it could only be dismissed.
    EXPECT_FALSE(sheet->isBusy());
    EXPECT_TRUE(inTopLayer<TvlButton>(QStringLiteral("printPlans"))->isVisible());
}

// The layouts are a choice among rows like every other choice: the chosen one is marked as selected, and so drawn
// in the accent colour, and choosing another moves the mark.
TEST_F(DietPlanScreensTest, ThePrintLayoutsAreAChoiceWithTheChosenOneSelected) {
    auto* page = openList();
    click(appBarAction(page, QStringLiteral("Print active plans")));
    inTopLayer<DietPlanPrintSheet>(QStringLiteral("dietPlanPrintSheet"));
    // Looks the rows up again on every call, so the check also holds if choosing a layout rebuilds
    // them. Comparing all four at once catches a second row that stays marked.
    const auto selected = [this] {
        QList<bool> out;
        for (int i = 0; i < 4; ++i) out << inTopLayer<ListTile>(QStringLiteral("layout_%1").arg(i))->isSelected();
        return out;
    };
    EXPECT_EQ(selected(), (QList<bool>{true, false, false, false}));
    click(inTopLayer<ListTile>(QStringLiteral("layout_2")));
    EXPECT_TRUE(waitUntil([&] { return selected() == QList<bool>{false, false, true, false}; }));
}

TEST_F(DietPlanScreensTest, SavingNamesTheFileAfterThePlanOrAfterSeveral) {
    QTemporaryDir dir;
    // The name holds a colon, spaces and a slash, which do not belong in a file name. It is the
    // only inactive plan here, so printing it from its row has to differ from printing the active
    // ones.
    const QString single = data_->plan(QStringLiteral("Cut: Week 1/2"));
    data_->plan(QStringLiteral("Bulk"), true);
    data_->plan(QStringLiteral("Maintain"), true);
    auto* page = openList();
    ASSERT_TRUE(waitUntil([&] {
        QWidget* row = page->findChild<QWidget*>(QStringLiteral("planRow_Cut: Week 1/2"));
        return row && row->findChild<QWidget*>(QStringLiteral("printPlan"))->isVisible() &&
               page->findChild<QWidget*>(QStringLiteral("planRow_Maintain"));
    }));

    // An inactive plan while others are active: its own name.
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    services_->answerSaveFile(path);
    click(byName(byName(page, QStringLiteral("planRow_Cut: Week 1/2")), QStringLiteral("printPlan")));
    auto* what = inTopLayer<SegmentedButton>(QStringLiteral("whatToPrint"));
    // The count in the label arrives once the active plans have loaded. The 2 stands for Bulk and
    // Maintain, and the plan whose row was used is not among them.
    ASSERT_TRUE(waitUntil([&] { return what->label(1) == QStringLiteral("All active (2)"); }));
    click(inTopLayer<TvlButton>(QStringLiteral("savePdf")));
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
    ASSERT_EQ(services_->saveFileRequests().size(), 1);
    // What is checked here is the name suggested to the user: lower case, each run of other
    // characters turned into one hyphen, then the date. The file itself is written to the path
    // given as the answer, so it is read from there.
    EXPECT_TRUE(services_->saveFileRequests().front().startPath.endsWith(QStringLiteral("/cut-week-1-2-2026-03-14.pdf")))
        << services_->saveFileRequests().front().startPath.toStdString();
    EXPECT_TRUE(test::pdfPageTexts(test::readAll(path)).front().contains(QStringLiteral("Cut: Week 1/2")));

    // Every active plan: "diet-plans", one section each.
    services_->answerSaveFile(path);
    click(appBarAction(page, QStringLiteral("Print active plans")));
    click(inTopLayer<TvlButton>(QStringLiteral("savePdf")));
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
    // The requests add up over the whole test, so this save is the second one and is read with
    // last().
    ASSERT_EQ(services_->saveFileRequests().size(), 2);
    EXPECT_TRUE(services_->saveFileRequests().last().startPath.endsWith(QStringLiteral("/diet-plans-2026-03-14.pdf")))
        << services_->saveFileRequests().last().startPath.toStdString();
    // The same path is used again, so the two pages also show that the first file was replaced.
    // The active plans have no days, yet each still gets a page of its own.
    EXPECT_EQ(test::pdfPageTexts(test::readAll(path)).size(), 2);
    Q_UNUSED(single);
}

}  // namespace
}  // namespace tvl
