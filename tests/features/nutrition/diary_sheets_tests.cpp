/*
 * Drives the diary's sheets and the meal search page through their real widgets and checks both
 * what they show and what they store. A test opens the window through start(), brings up one
 * sheet, types into its named fields, saves, and then reads the result back from the day or the
 * database. Writes come back asynchronously, so a value that depends on one is waited for rather
 * than read at once. The expected numbers are chosen so that rounding, unit conversion and the
 * difference between zero and blank show up in the result.
 */
#include "features/nutrition/diary/diary_entries.h"
#include "features/nutrition/diary/diary_widgets.h"
#include "features/nutrition/diary/meal_search_screen.h"
#include "features/nutrition/diary/sheets.h"
#include "features/nutrition/water/water_sheet.h"
#include "features/nutrition/diary_window.h"
#include "platform/ui/chips.h"
#include "platform/ui/number_field.h"
#include "state/nutrition/water_providers.h"

#include <QApplication>
#include <QLineEdit>
#include <QSlider>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::addFood;
using test::await;
using test::byName;
using test::click;
using test::pressKey;
using test::typeText;
using test::waitUntil;

const QString sheetKcal = nutrient::energyKcal;

// The helpers find fields by object name inside a given sheet, so the same name in another sheet
// or in the diary does not get in the way.
class SheetTest : public test::DiaryWindowTest {
protected:
    // Empty until start() has run; needed by tests that call a repository directly with a profile.
    QString profile;
    // The profile comes first, as the diary is built for it. Waiting for the day's data means a
    // sheet opened next does not meet a diary that is still loading.
    void start(UnitSystemValue units = UnitSystemValue::metric) {
        profile = app.createProfile(units);
        ASSERT_TRUE(open());
        ASSERT_TRUE(waitUntil([&] { return app.scope().read(diaryDayProvider).hasData(); }));
    }
    // Returns a visible widget or throws, so the result can be used without a null check.
    QWidget* sheet(const QString& name) { return awaitIn(window_.get(), name); }
    FigureField* field(QWidget* sheet, const QString& name) { return byName<FigureField>(sheet, name); }
    void type(QWidget* sheet, const QString& name, const QString& text) { typeText(field(sheet, name)->edit(), text); }
    QString text(QWidget* sheet, const QString& name) { return field(sheet, name)->text(); }
    // A sheet closes some time after its button is pressed, so this waits for the layers to go.
    // Tests use it as the sign that a save went through.
    bool sheetsClosed() { return waitUntil([&] { return host().modalLayers().isEmpty(); }); }
    // Reads the day afresh at each call, which is why it can stand inside a waitUntil to follow a
    // change. It expects exactly one entry in the day.
    DiaryItem onlyItem() { return app.dayWith(1).items[0]; }
};

// --- edit sheet ----------------------------------------------------------------------------------------------------

TEST_F(SheetTest, AWeightEditOpensInTheUsersUnitAndStoresGrams) {
    start(UnitSystemValue::usCustomary);
    const QString food = addFood(app.temp(), QStringLiteral("Rice"), {{sheetKcal, 130}});
    // 150.4 g is 5.305 oz, which the field shows as 5.3, so the shown figure and the stored weight
    // differ slightly.
    await(app.actions().log(food, MealSlot::lunch, 1, std::nullopt, 150.4));
    showEditDiaryItemSheet(window_.get(), app.scope(), onlyItem());
    QWidget* s = sheet(QStringLiteral("editDiaryItemSheet"));
    EXPECT_EQ(text(s, QStringLiteral("weight")), QStringLiteral("5.3"));
    EXPECT_EQ(byName(s, QStringLiteral("weightUnit"))->property("text").toString(), QStringLiteral("oz"));
    TvlButton* save = byName<TvlButton>(s, QStringLiteral("save"));
    // Zero, nothing and a lone decimal point are not weights, and the save button is off for all
    // three.
    for (const char* refused : {"0", "", "."}) {
        type(s, QStringLiteral("weight"), QLatin1String(refused));
        EXPECT_FALSE(save->isEnabled()) << refused;
    }
    type(s, QStringLiteral("weight"), QStringLiteral("5.3"));
    // Return in the field saves just as the button would.
    pressKey(field(s, QStringLiteral("weight"))->edit(), Qt::Key_Return);
    ASSERT_TRUE(sheetsClosed());
    // The typed 5.3 oz is stored as about 150.25 g, not the earlier 150.4. The tight tolerance
    // tells the two apart and shows that the grams are not rounded.
    EXPECT_TRUE(waitUntil([&] { return std::abs(app.dayWith(1).items[0].grams - 5.3 * 28.349523125) < 1e-9; }));
}

TEST_F(SheetTest, AQuickEntryEditNeedsOneFigureAndKeepsALabelLeftBlank) {
    start();
    await(app.actions().logQuickMacros(MealSlot::snack, QStringLiteral("Bar"), 120, 12.5, std::nullopt, std::nullopt));
    // Doubling the quantity makes the entry's totals differ from its stored figures: 120 kcal and
    // 12.5 g become 240 and 25. The sheet must open on the totals.
    await(app.actions().setQuantity(onlyItem().item.uuid, 2));
    ASSERT_TRUE(waitUntil([&] { return onlyItem().item.quantity == 2; }));
    showEditDiaryItemSheet(window_.get(), app.scope(), onlyItem());
    QWidget* s = sheet(QStringLiteral("editDiaryItemSheet"));
    EXPECT_EQ(text(s, QStringLiteral("energy")), QStringLiteral("240"));
    EXPECT_EQ(text(s, QStringLiteral("protein")), QStringLiteral("25"));
    EXPECT_EQ(text(s, QStringLiteral("carbs")), QString());
    TvlButton* save = byName<TvlButton>(s, QStringLiteral("save"));
    // With protein and energy emptied no figure is left, since fat and carbs were not given, and
    // saving is off. A typed 0 is a figure and turns it back on.
    type(s, QStringLiteral("protein"), QString());
    type(s, QStringLiteral("energy"), QString());
    EXPECT_FALSE(save->isEnabled());
    type(s, QStringLiteral("energy"), QStringLiteral("0"));
    EXPECT_TRUE(save->isEnabled());
    type(s, QStringLiteral("energy"), QStringLiteral("240"));
    // Spaces alone count as a blank label, and the entry keeps the name it had.
    typeText(byName<QLineEdit>(s, QStringLiteral("labelField")), QStringLiteral("   "));
    click(save);
    ASSERT_TRUE(sheetsClosed());
    // The sheet edits totals, so saving puts the quantity back to 1. Were it still 2, the 240 kcal
    // would count as 480.
    ASSERT_TRUE(waitUntil([&] { return onlyItem().item.quantity == 1; }));
    EXPECT_EQ(onlyItem().name, QStringLiteral("Bar"));
    EXPECT_EQ(onlyItem().energyKcal(), 240.0);
    // An emptied macro is stored as unknown, not as 0 g.
    EXPECT_EQ(onlyItem().proteinG(), std::nullopt);
}

// --- quick entry ---------------------------------------------------------------------------------------------------

TEST_F(SheetTest, QuickEntryFillsTheEnergyFromTheMacrosUntilItIsTyped) {
    start();
    showQuickMacroSheet(window_.get(), app.scope(), MealSlotChoice::breakfast);
    QWidget* s = sheet(QStringLiteral("quickMacroSheet"));
    EXPECT_EQ(byName<QLabel>(s, QStringLiteral("sheetTitle"))->text(), QStringLiteral("Quick add to breakfast"));
    EXPECT_EQ(QApplication::focusWidget(), byName(s, QStringLiteral("labelField")));
    TvlButton* add = byName<TvlButton>(s, QStringLiteral("add"));
    EXPECT_FALSE(add->isEnabled());
    // A name without any figure is not enough to add an entry.
    typeText(byName<QLineEdit>(s, QStringLiteral("labelField")), QStringLiteral("Lunch out"));
    EXPECT_FALSE(add->isEnabled());
    QLabel* note = byName<QLabel>(s, QStringLiteral("estimateNote"));
    const QString estimated = QStringLiteral("Estimated from the macros at 4 kcal per gram of protein and carbohydrate "
                                             "and 9 per gram of fat. Approximate \u2014 overwrite it if you know better.");
    // The steps build on each other, as fields keep what was typed before. 3.125 g of protein is
    // 12.5 kcal and rounds up to 13; 20 g replaces it and gives 80; 30 g of carbs adds 120 for
    // 200; 10 g of fat adds 90 for 290.
    const struct {
        const char* field;
        const char* typed;
        const char* energy;
    } steps[] = {{"protein", "3.125", "13"}, {"protein", "20", "80"}, {"carbs", "30", "200"}, {"fat", "10", "290"}};
    for (const auto& step : steps) {
        type(s, QLatin1String(step.field), QLatin1String(step.typed));
        EXPECT_EQ(text(s, QStringLiteral("energy")), QLatin1String(step.energy)) << step.field << step.typed;
        EXPECT_EQ(note->text(), estimated);
    }
    // Once the energy is typed by hand a later macro no longer overwrites it. The note gives the
    // macros' own sum of 290 so the user can see the difference.
    type(s, QStringLiteral("energy"), QStringLiteral("250"));
    type(s, QStringLiteral("fat"), QStringLiteral("10"));
    EXPECT_EQ(text(s, QStringLiteral("energy")), QStringLiteral("250"));
    EXPECT_EQ(note->text(), QStringLiteral("Those macros come to 290 kcal. Yours is kept."));
    // Clearing the energy also counts as the user's choice: the next macro does not fill it again.
    // The entry can still be added, because the macros are figures, and its energy is stored as
    // unknown.
    type(s, QStringLiteral("energy"), QString());
    type(s, QStringLiteral("protein"), QStringLiteral("25"));
    EXPECT_EQ(text(s, QStringLiteral("energy")), QString());
    EXPECT_EQ(note->text(), estimated);
    EXPECT_TRUE(add->isEnabled());
    click(add);
    ASSERT_TRUE(sheetsClosed());
    const DiaryItem item = onlyItem();
    EXPECT_EQ(item.item.slot, MealSlot::breakfast);
    EXPECT_EQ(item.name, QStringLiteral("Lunch out"));
    EXPECT_EQ(item.energyKcal(), std::nullopt);
    EXPECT_EQ(item.proteinG(), 25.0);
}

TEST_F(SheetTest, AZeroAloneIsAFigure) {
    start();
    showQuickMacroSheet(window_.get(), app.scope(), MealSlotChoice::snack);
    QWidget* s = sheet(QStringLiteral("quickMacroSheet"));
    // A macro of 0 would give an estimate of 0 kcal. The energy stays blank and the note hidden
    // instead, yet the entry can be added and keeps its 0 g of protein.
    type(s, QStringLiteral("protein"), QStringLiteral("0"));
    EXPECT_EQ(text(s, QStringLiteral("energy")), QString());
    EXPECT_FALSE(byName(s, QStringLiteral("estimateNote"))->isVisible());
    click(byName(s, QStringLiteral("add")));
    ASSERT_TRUE(sheetsClosed());
    EXPECT_EQ(onlyItem().proteinG(), 0.0);
    // An entry added without a label gets this default name.
    EXPECT_EQ(onlyItem().name, QStringLiteral("Quick entry"));
}

// Every sheet that writes: a failed write leaves it open, says why in the snack bar and gives its buttons back.
TEST_F(SheetTest, AFailedWriteInAnySheetIsReportedAndTheSheetStaysUsable) {
    start();
    await(app.actions().logQuickMacros(MealSlot::snack, QStringLiteral("Bar"), 120, {}, {}, {}));
    const DiaryItem item = onlyItem();
    // One row per sheet: its object name, how to open it, a field whose figure makes it valid, and
    // the button that writes. A new sheet that writes belongs here too.
    const struct {
        const char* sheet;
        std::function<void()> open;
        const char* field;
        const char* button;
    } cases[] = {
        {"quickMacroSheet", [&] { showQuickMacroSheet(window_.get(), app.scope(), MealSlotChoice::lunch); }, "energy",
         "add"},
        {"editDiaryItemSheet", [&] { showEditDiaryItemSheet(window_.get(), app.scope(), item); }, "energy", "save"},
        {"macroGoalSheet", [&] { showMacroGoalSheet(window_.get(), app.scope()); }, "energy", "save"},
        {"waterSheet", [&] { showWaterSheet(window_.get(), app.scope()); }, "waterGoal", "saveGoal"},
    };
    // Must come before the database is closed, as nothing can be loaded after that. The entry to
    // edit is fetched earlier for the same reason.
    app.scope().read(waterTodayProvider);
    app.db().close();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        c.open();
        QWidget* s = sheet(QLatin1String(c.sheet));
        // The water goal's field is reached through this button, so it has to be pressed before
        // the field can be typed in.
        if (QLatin1String(c.sheet) == QLatin1String("waterSheet")) click(byName(s, QStringLiteral("changeGoal")));
        // 500 is a valid figure in all four sheets, so the button is enabled and the closed
        // database is what makes the write fail.
        type(s, QLatin1String(c.field), QStringLiteral("500"));
        TvlButton* button = byName<TvlButton>(s, QLatin1String(c.button));
        ASSERT_TRUE(button->isEnabled());
        click(button);
        ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
        EXPECT_TRUE(waitUntil([&] { return button->isEnabled(); }));
        // The sheet is still the one open layer, so what was typed is not lost with the failure.
        EXPECT_EQ(host().modalLayers().size(), 1);
        // Closed by hand since the failed save leaves it open; the next case counts on finding no
        // other layer.
        qobject_cast<ModalLayer*>(topLayer())->close();
        ASSERT_TRUE(sheetsClosed());
    }
}

// --- targets -------------------------------------------------------------------------------------------------------

TEST_F(SheetTest, TheTargetSheetKeepsEnergyAndMacrosInStepOnLeavingAField) {
    start();
    // These macros come to 150 × 4 + 200 × 4 + 67 × 9 = 2003 kcal. The 3 kcal beside the goal of
    // 2000 come from whole grams and are not reported as a mismatch, while 1900 below is.
    await(app.actions().setGoal(2000, 150, 200, 67));
    ASSERT_TRUE(waitUntil([&] { return app.dayWith(0).goal.has_value(); }));
    showMacroGoalSheet(window_.get(), app.scope());
    QWidget* s = sheet(QStringLiteral("macroGoalSheet"));
    ASSERT_TRUE(waitUntil([&] { return text(s, QStringLiteral("energy")) == QStringLiteral("2000"); }));
    EXPECT_EQ(text(s, QStringLiteral("fat")), QStringLiteral("67"));
    QLabel* note = byName<QLabel>(s, QStringLiteral("targetNote"));
    EXPECT_EQ(note->text(), QStringLiteral("These macros come to 2003 kcal, using 4 kcal per gram of protein and carbs "
                                           "and 9 per gram of fat."));
    // Typed without leaving the field: only the note changes.
    type(s, QStringLiteral("energy"), QStringLiteral("1900"));
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("Those macros come to 2003 kcal, which does not match the 1900")));
    type(s, QStringLiteral("energy"), QStringLiteral("2500"));
    // Moving the focus away is what makes the sheet adjust the other side. The macros are scaled
    // by 2500 / 2003, their own sum: 150 becomes 187.2, 200 becomes 249.6 and 67 becomes 83.6.
    // Scaling by 2500 / 2000 would give 187.5 g of protein.
    byName(s, QStringLiteral("save"))->setFocus();
    EXPECT_EQ(text(s, QStringLiteral("protein")), QStringLiteral("187"));
    EXPECT_EQ(text(s, QStringLiteral("carbs")), QStringLiteral("250"));
    EXPECT_EQ(text(s, QStringLiteral("fat")), QStringLiteral("84"));
    field(s, QStringLiteral("protein"))->edit()->setFocus();
    typeText(field(s, QStringLiteral("protein"))->edit(), QStringLiteral("160"));
    type(s, QStringLiteral("carbs"), QStringLiteral("200"));
    type(s, QStringLiteral("fat"), QStringLiteral("67"));
    // Now the macros were edited last, so the energy follows them: 160 × 4 + 200 × 4 + 67 × 9 =
    // 2043.
    byName(s, QStringLiteral("save"))->setFocus();
    EXPECT_EQ(text(s, QStringLiteral("energy")), QStringLiteral("2043"));
    click(byName(s, QStringLiteral("save")));
    ASSERT_TRUE(sheetsClosed());
    // The goal is read back through the day, which may lag behind the closed sheet, so its
    // presence is checked before its energy.
    ASSERT_TRUE(waitUntil([&] { return app.dayWith(0).goal && app.dayWith(0).goal->energyKcal == 2043; }));
    EXPECT_EQ(app.dayWith(0).goal->proteinGrams, 160.0);
}

TEST_F(SheetTest, EnergyAloneSplitsIntoTheDefaultShares) {
    start();
    showMacroGoalSheet(window_.get(), app.scope());
    QWidget* s = sheet(QStringLiteral("macroGoalSheet"));
    field(s, QStringLiteral("energy"))->edit()->setFocus();
    typeText(field(s, QStringLiteral("energy"))->edit(), QStringLiteral("2000"));
    // With no macros to scale, 2000 kcal is split 30, 40 and 30 percent: 600 / 4 = 150 g of
    // protein, 800 / 4 = 200 g of carbs and 600 / 9 = 66.7, shown as 67 g of fat.
    byName(s, QStringLiteral("save"))->setFocus();
    EXPECT_EQ(text(s, QStringLiteral("protein")), QStringLiteral("150"));
    EXPECT_EQ(text(s, QStringLiteral("carbs")), QStringLiteral("200"));
    EXPECT_EQ(text(s, QStringLiteral("fat")), QStringLiteral("67"));
    // Only one macro: the energy follows it and no note is shown.
    for (const char* name : {"energy", "carbs", "fat"}) type(s, QLatin1String(name), QString());
    field(s, QStringLiteral("protein"))->edit()->setFocus();
    typeText(field(s, QStringLiteral("protein"))->edit(), QStringLiteral("150"));
    byName(s, QStringLiteral("save"))->setFocus();
    // 150 g of protein at 4 kcal per gram.
    EXPECT_EQ(text(s, QStringLiteral("energy")), QStringLiteral("600"));
    EXPECT_FALSE(byName(s, QStringLiteral("targetNotePanel"))->isVisible());
}

// --- water ---------------------------------------------------------------------------------------------------------

TEST(WaterTexts, AmountsReadInTheUsersUnits) {
    // The unit is chosen before rounding: 999.6 is under a litre and reads "1000 ml". Exact litres
    // have no decimal, so 2000 is "2 L" but 1999 rounds to "2.0 L". Fluid ounces are whole: 250 ml
    // is 8.45 and reads 8, 2000 ml is 67.6 and reads 68.
    const struct {
        double ml;
        bool metric;
        const char* text;
    } cases[] = {{250, true, "250 ml"}, {999.6, true, "1000 ml"}, {1000, true, "1 L"},      {1500, true, "1.5 L"},
                 {1730, true, "1.7 L"}, {1999, true, "2.0 L"},    {2000, true, "2 L"},      {250, false, "8 fl oz"},
                 {236.5882365, false, "8 fl oz"}, {2000, false, "68 fl oz"}};
    for (const auto& c : cases) EXPECT_EQ(waterAmountText(c.ml, c.metric), QLatin1String(c.text)) << c.ml;
}

TEST_F(SheetTest, WaterIsLoggedFromPresetsAndTypedAmountsAgainstAGoal) {
    start();
    showWaterSheet(window_.get(), app.scope());
    QWidget* s = sheet(QStringLiteral("waterSheet"));
    EXPECT_TRUE(shows(QStringLiteral("waterSummary"), QStringLiteral("Nothing logged yet today."), s));
    // A preset logs its drink at once, without the add button. In metric the first one is a glass
    // of 250 ml.
    click(byName(s, QStringLiteral("preset0")));
    ASSERT_TRUE(shows(QStringLiteral("waterSummary"), QStringLiteral("250 ml"), s));
    EXPECT_TRUE(shows(QStringLiteral("drinkContainer"), QStringLiteral("Glass"), s));
    click(byName(s, QStringLiteral("changeGoal")));
    type(s, QStringLiteral("waterGoal"), QStringLiteral("2000"));
    click(byName(s, QStringLiteral("saveGoal")));
    EXPECT_TRUE(shows(QStringLiteral("goalText"), QStringLiteral("Daily goal 2 L"), s));
    EXPECT_TRUE(shows(QStringLiteral("waterSummary"), QStringLiteral("250 ml of 2 L"), s));
    EXPECT_EQ(byName<TvlButton>(s, QStringLiteral("changeGoal"))->text(), QStringLiteral("Change"));
    for (const char* refused : {"0", "."}) {
        type(s, QStringLiteral("waterAmount"), QLatin1String(refused));
        click(byName(s, QStringLiteral("waterAdd")));
    }
    type(s, QStringLiteral("waterAmount"), QStringLiteral("1480"));
    click(byName(s, QStringLiteral("waterAdd")));
    // 250 + 1480 = 1730 ml, shown as 1.7 L. The amount field is emptied after a successful add,
    // ready for the next drink.
    ASSERT_TRUE(shows(QStringLiteral("waterSummary"), QStringLiteral("1.7 L of 2 L"), s));
    EXPECT_EQ(text(s, QStringLiteral("waterAmount")), QString());
    for (QWidget* remove : s->findChildren<QWidget*>(QStringLiteral("removeDrink"))) click(remove);
    // With no drinks left the sheet goes back to this sentence even though a goal is set.
    EXPECT_TRUE(shows(QStringLiteral("waterSummary"), QStringLiteral("Nothing logged yet today."), s));
}

TEST_F(SheetTest, InUsCustomaryWaterIsEnteredInFluidOunces) {
    start(UnitSystemValue::usCustomary);
    WaterRepository& water = *app.scope().read(waterRepositoryProvider);
    // The goal is stored in millilitres whatever the user's units; 2000 ml is shown as 68 fl oz.
    await(water.setGoal(profile, 2000));
    showWaterSheet(window_.get(), app.scope());
    QWidget* s = sheet(QStringLiteral("waterSheet"));
    EXPECT_EQ(byName<TvlChip>(s, QStringLiteral("preset0"))->text(), QStringLiteral("Glass \u00B7 8 fl oz"));
    click(byName(s, QStringLiteral("preset0")));
    ASSERT_TRUE(shows(QStringLiteral("drinkAmount"), QStringLiteral("8 fl oz"), s));
    // More than one drink can be is refused with the reason, in the unit shown.
    type(s, QStringLiteral("waterAmount"), QStringLiteral("10000"));
    click(byName(s, QStringLiteral("waterAdd")));
    EXPECT_EQ(byName<FigureField>(s, QStringLiteral("waterAmount"))->note(),
              QStringLiteral("At most 169 fl oz in one entry; more is surely a slip of the keyboard."));
    type(s, QStringLiteral("waterAmount"), QStringLiteral("20"));
    click(byName(s, QStringLiteral("waterAdd")));
    ASSERT_TRUE(shows(QStringLiteral("waterSummary"), QStringLiteral("28 fl oz of 68 fl oz"), s));
    const double stored =
        test::valueOf(app.temp(), QStringLiteral("SELECT SUM(millilitres) FROM water_entries")).toReal();
    // The preset stores exactly 8 fl oz, 236.5882365 ml, and not the metric glass of 250. The
    // refused 10000 is absent from the sum.
    EXPECT_DOUBLE_EQ(stored, 236.5882365 + 20 * 29.5735295625);
    click(byName(s, QStringLiteral("changeGoal")));
    EXPECT_EQ(text(s, QStringLiteral("waterGoal")), QStringLiteral("68"));
    // Saving the untouched field stores the 68 fl oz it shows, about 2011 ml, in place of 2000.
    // Both read as 68 on the sheet, so the database is asked, and exactly one active goal may hold
    // that value.
    click(byName(s, QStringLiteral("saveGoal")));
    ASSERT_TRUE(waitUntil([&] {
        return test::valueOf(app.temp(), QStringLiteral("SELECT COUNT(*) FROM water_goals WHERE active = 1 AND "
                                                        "millilitres = ?"),
                             {SqlValue(68 * 29.5735295625)})
                   .toInteger() == 1;
    }));
}

// --- meal search ---------------------------------------------------------------------------------------------------

TEST_F(SheetTest, WhatFitsStartsFromWhatIsLeftOfTheDay) {
    start();
    await(app.actions().setGoal(2000, 150, std::nullopt, std::nullopt));
    // Leaves 2000 - 1400 = 600 kcal. Protein is 10 g over its target and carbs have none, so both
    // of those fields start blank rather than negative or zero.
    await(app.actions().logQuickMacros(MealSlot::lunch, QString(), 1400, 160, {}, {}));
    ASSERT_TRUE(waitUntil([&] { return app.dayWith(1).goal.has_value(); }));
    auto* screen = new MealSearchScreen(app.scope());
    stack()->push(screen);
    EXPECT_EQ(text(screen, QStringLiteral("fitKcal")), QStringLiteral("600"));
    EXPECT_EQ(text(screen, QStringLiteral("fitProtein")), QString());
    EXPECT_EQ(text(screen, QStringLiteral("fitCarbs")), QString());
    EXPECT_TRUE(shows(QStringLiteral("within"), QStringLiteral("Within 20%"), screen));
    // The slider counts steps, not percent: position 3 reads as 15%.
    byName<QSlider>(screen, QStringLiteral("tolerance"))->setValue(3);
    EXPECT_TRUE(shows(QStringLiteral("within"), QStringLiteral("Within 15%"), screen));
    // 620 kcal lies within 15% of 600, a range of 510 to 690, so 100 g of this food is the one
    // match.
    addFood(app.temp(), QStringLiteral("Pasta"), {{sheetKcal, 620}});
    click(byName(screen, QStringLiteral("findSomething")));
    ASSERT_TRUE(shows(QStringLiteral("fitCount"), QStringLiteral("1 that fit"), screen));
    EXPECT_TRUE(shows(QStringLiteral("matchPortion"), QStringLiteral("100 g"), screen));
    EXPECT_EQ(byName<TvlButton>(screen, QStringLiteral("findSomething"))->text(), QStringLiteral("Find something"));

    // For a recipe just the count of exactly 1 takes the singular, so 0.5 is "servings". For a
    // plain food one serving stands for 100 g and is shown as a weight.
    const struct {
        bool recipe;
        double servings;
        const char* text;
    } portions[] = {{true, 2.5, "2.5 servings"}, {true, 1, "1 serving"}, {true, 0.5, "0.5 servings"}, {false, 1, "100 g"}};
    for (const auto& p : portions) {
        MealMatch m;
        m.isRecipe = p.recipe;
        m.servings = p.servings;
        EXPECT_EQ(MealSearchScreen::portionText(m), QLatin1String(p.text));
    }
}

}  // namespace
}  // namespace tvl
