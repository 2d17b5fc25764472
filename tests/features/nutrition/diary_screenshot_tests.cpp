// Pictures of the diary and of every page and sheet it opens, at a wide and a narrow window in both themes, saved
// under the build tree (screenshots/nutrition/) for a person to look at. Each picture is taken once what it is
// named after is on screen.

#include "data/repositories/nutrition/diet_plan_repository.h"
#include "features/nutrition/diary/diary_widgets.h"
#include "features/nutrition/diary/food_picker_screen.h"
#include "platform/ui/row_list_view.h"
#include "platform/ui/number_field.h"
#include "features/nutrition/diary/meal_search_screen.h"
#include "features/nutrition/diary/sheets.h"
#include "features/nutrition/water/water_sheet.h"
#include "features/nutrition/diary_window.h"
#include "platform/ui/theme_host.h"
#include "state/nutrition/water_providers.h"
#include "support/test_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::typeText;
using test::waitUntil;

const QString pictureKcal = nutrient::energyKcal;

// Nothing is compared with a stored picture: a test here fails when a wait or a lookup fails, and
// otherwise it only writes files.
class DiaryScreenshots : public test::DiaryWindowTest {
protected:
    // The window is saved as it stands at the call, so callers wait for the content first. Names
    // carry size and theme so that one pass does not replace the pictures of another.
    void save(const QString& name) { saveScreenshot(test::screenshotDir(QStringLiteral("nutrition")), name); }
};

TEST_F(DiaryScreenshots, EveryScreenAndSheet) {
    const QString profile = app.createProfile();
    // This name and "Oat milk" both answer the search for "oat" below, while the bread alone
    // answers "bread". The waits on the picker's result counts rest on that.
    const QString oats = app.searchableFood(
        QStringLiteral("Oats, rolled, dry"),
        {{pictureKcal, 379}, {nutrient::protein, 13.2}, {nutrient::carbohydrate, 67.7}, {nutrient::fat, 6.5}});
    const QString bread =
        app.searchableFood(QStringLiteral("Bread, whole-wheat, commercially prepared, toasted with a very long name"),
                           {{pictureKcal, 306}, {nutrient::protein, 12.9}});
    // The serving has to exist before the bread is logged, because that call looks up the first
    // serving's uuid. It is also what gives the portion sheet its first serving to show.
    test::addServing(app.temp(), bread, QStringLiteral("slice"), 28, true);
    app.searchableFood(QStringLiteral("Oat milk"), {{pictureKcal, 46}});
    // The oats are logged by weight, 60 g with no serving, and the bread by serving, two slices of
    // 28 g, so both kinds of row are in the picture.
    await(app.actions().log(oats, MealSlot::breakfast, 1, std::nullopt, 60.0));
    await(app.actions().log(bread, MealSlot::breakfast, 2, test::await(app.repo().servingsFor(bread))[0].uuid, std::nullopt));
    await(app.actions().logQuickMacros(MealSlot::lunch, QStringLiteral("Lunch out with colleagues"), 780, 35, 80, 30));
    await(app.actions().logQuickMacros(MealSlot::preWorkout, QStringLiteral("Banana"), 105, {}, 27, {}));
    // A name far longer than a row: it is cut at two lines and leaves the row's controls where they are.
    await(app.actions().logQuickMacros(MealSlot::snack, QStringLiteral("Trail mix with roasted almonds, cashews, "
                                                                      "dried cranberries, dark chocolate chips, "
                                                                      "pumpkin seeds and a pinch of sea salt"),
                                       320, 9, 28, 20));
    await(app.actions().logQuickMacros(MealSlot::other, QStringLiteral("Leftovers"), 240, {}, {}, {}));
    await(app.repo().setGoal(profile, 2200, 150, 250, 70, std::nullopt, QStringLiteral("dietPlan:x")));
    // The two drinks make 250 + 500 = 750 ml against a goal of 2000, which is the "750 ml of 2 L"
    // the water sheet is waited on for.
    WaterRepository& water = *app.scope().read(waterRepositoryProvider);
    await(water.setGoal(profile, 2000));
    await(water.log(profile, 250, QStringLiteral("Glass")));
    await(water.log(profile, 500, QStringLiteral("Bottle")));
    DietPlanRepository plans{app.temp().database()};
    const QString plan = await(plans.createPlan(QStringLiteral("High-protein week"), 7));
    const QString day = await(plans.addDay(plan));
    const QString dinner = await(plans.addMeal(day, MealSlot::dinner));
    await(plans.addItem(dinner, oats, std::nullopt, 80));
    // The plan is put in place before open() builds the diary, so the diary has it from the start.
    app.scope().override(diaryPlanProvider.overrideWithValue(std::make_shared<const DietPlanDetail>(*await(plans.detail(plan)))));
    ASSERT_TRUE(open());
    // Waits for the six entries logged above: two at breakfast and one each at lunch, pre-workout,
    // snack and other. The returned day is not needed here.
    app.dayWith(6);

    struct Size {
        int w, h;
    } sizes[] = {{1440, 900}, {500, 800}};
    // Two themes by two sizes give four passes of nine pictures. A pass leaves its sheets without
    // saving and pops its pages, so the next one starts from the same diary with the same six
    // entries.
    for (const bool dark : {true, false}) {
        applyTheme(dark);
        for (const Size& s : sizes) {
            // Gives for example "1440x900-dark", which ends the name of each picture in this pass.
            const QString tag = QStringLiteral("%1x%2-%3").arg(s.w).arg(s.h).arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            window_->resize(s.w, s.h);
            // awaitIn throws when nothing visible has the name, so a diary that does not come up
            // ends the test before a picture is taken.
            ASSERT_TRUE(awaitIn(window_.get(), QStringLiteral("slot_other")));
            save(QStringLiteral("diary-") + tag);

            auto* picker = new FoodPickerScreen(app.scope(), MealSlot::lunch, false);
            stack()->push(picker);
            picker->showQuery(QStringLiteral("oat"));
            // Two results are the oats and the oat milk. The list must be visible too, as the
            // foods can be known before it is shown.
            ASSERT_TRUE(waitUntil([&] { return picker->shownFoods().size() >= 2 && picker->list()->isVisible(); }));
            save(QStringLiteral("picker-") + tag);
            // Down from the field puts the keyboard's focus, and its ring, on the first result.
            test::pressKey(picker->findChild<QWidget*>(QStringLiteral("foodSearch")), Qt::Key_Down);
            // The window is asked for its focus widget, not the application, because that answer
            // holds even when the window is not the active one.
            ASSERT_TRUE(waitUntil([&] {
                const QWidget* focused = picker->window()->focusWidget();
                return focused == picker->list() && picker->list()->currentIndex().row() == 0 && focused->isVisible();
            }));
            save(QStringLiteral("picker-keyboard-") + tag);
            picker->showQuery(QStringLiteral("bread"));
            // The previous query showed at least two foods, so a count of exactly one cannot be
            // met by the old results. It also makes taking the first food below valid.
            ASSERT_TRUE(waitUntil([&] { return picker->shownFoods().size() == 1; }));
            picker->openQuantity(picker->shownFoods()[0]);
            ASSERT_TRUE(waitUntil([&] { return window_->findChild<QWidget*>(QStringLiteral("serving0")); }));
            save(QStringLiteral("portion-") + tag);
            // The portion sheet is closed before the page under it is popped, so the next step
            // starts from the diary with no layer open.
            closeModalLayers();
            stack()->pop();

            showQuickMacroSheet(window_.get(), app.scope(), MealSlotChoice::snack);
            QWidget* quick = awaitIn(window_.get(), QStringLiteral("quickMacroSheet"));
            // With 20 g of protein and 30 g of carbs the sheet fills in 20 × 4 + 30 × 4 = 200
            // kcal, so the picture includes an estimated energy.
            typeText(byName<FigureField>(quick, QStringLiteral("protein"))->edit(), QStringLiteral("20"));
            typeText(byName<FigureField>(quick, QStringLiteral("carbs"))->edit(), QStringLiteral("30"));
            save(QStringLiteral("quick-entry-") + tag);
            closeModalLayers();

            showMacroGoalSheet(window_.get(), app.scope());
            QWidget* goal = awaitIn(window_.get(), QStringLiteral("macroGoalSheet"));
            // The sheet is visible before the stored goal has reached its fields, so the picture
            // waits for the 2200 set above.
            ASSERT_TRUE(waitUntil([&] { return byName<FigureField>(goal, QStringLiteral("energy"))->text() == QStringLiteral("2200"); }));
            save(QStringLiteral("targets-") + tag);
            closeModalLayers();

            // The day is read again for a current entry. This relies on the count still being six,
            // so no sheet in the loop may save a new one.
            showEditDiaryItemSheet(window_.get(), app.scope(), app.dayWith(6).items[0]);
            awaitIn(window_.get(), QStringLiteral("editDiaryItemSheet"));
            save(QStringLiteral("edit-entry-") + tag);
            closeModalLayers();

            showWaterSheet(window_.get(), app.scope());
            QWidget* w = awaitIn(window_.get(), QStringLiteral("waterSheet"));
            ASSERT_TRUE(shows(QStringLiteral("waterSummary"), QStringLiteral("750 ml of 2 L"), w));
            save(QStringLiteral("water-") + tag);
            closeModalLayers();

            auto* fits = new MealSearchScreen(app.scope());
            stack()->push(fits);
            click(byName(fits, QStringLiteral("findSomething")));
            // Either outcome means the search is over, and the picture is wanted whether or not a
            // food fits what is left of the day.
            ASSERT_TRUE(waitUntil([&] { return fits->findChild<QWidget*>(QStringLiteral("noFit")) || fits->findChild<QWidget*>(QStringLiteral("fitCount")); }));
            save(QStringLiteral("what-fits-") + tag);
            stack()->pop();
        }
    }
}

// The diary at twice the text size in a narrow window, with a long name: the name is cut, the row's controls stay.
TEST_F(DiaryScreenshots, TwiceTheTextSize) {
    app.createProfile();
    await(app.actions().logQuickMacros(MealSlot::breakfast, QStringLiteral("Overnight oats with chia seeds, almond "
                                                                          "milk, blueberries and a spoon of honey"),
                                       410, 12, 60, 14));
    await(app.actions().logQuickMacros(MealSlot::lunch, QStringLiteral("Soup"), 180, 6, {}, {}));
    // Set before open() so that the window is built and laid out at the larger text size.
    ThemeHost::instance().setTextScaleOverride(2.0);
    ASSERT_TRUE(open(500, 800));
    app.dayWith(2);
    for (const bool dark : {true, false}) {
        applyTheme(dark);
        ASSERT_TRUE(awaitIn(window_.get(), QStringLiteral("slot_lunch")));
        // On the second pass the slot is already visible when the theme changes, so the wait above
        // may end at once. This runs the events still queued before the picture is taken.
        QCoreApplication::processEvents();
        save(QStringLiteral("diary-200-500x800-") + (dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
}

}  // namespace
}  // namespace tvl
