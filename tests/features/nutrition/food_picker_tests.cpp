/*
 * Drives the food picker from the search field to the portion sheet and checks what ends up in the
 * diary or goes back to the caller. FoodPickerTest holds the shared steps: a test stores its
 * foods, calls openPicker(), searches, clicks a row and then works in the sheet that opens. The
 * search runs after a pause and the sheet fills in from the event loop, so most steps wait for a
 * condition instead of checking at once. Two further fixtures run the same path with different
 * units and with a food library.
 */
#include "data/food_library/library_food_id.h"
#include "data/nutrition/library_fixture.h"
#include "features/nutrition/diary/food_picker_screen.h"
#include "features/nutrition/diary/diary_widgets.h"
#include "features/nutrition/diary_window.h"
#include "platform/ui/chips.h"
#include "platform/ui/number_field.h"
#include "platform/ui/row_list_view.h"
#include "support/painted_rows.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::addFood;
using test::addServing;
using test::await;
using test::byName;
using test::click;
using test::pressKey;
using test::typeText;
using test::waitUntil;

const QString pickerKcal = nutrient::energyKcal;
const QString pickerProtein = nutrient::protein;
const QString pickerCarb = nutrient::carbohydrate;
const QString pickerFat = nutrient::fat;

TEST(FoodPickerTexts, ThousandsAndRowSubtitles) {
    const struct {
        qint64 value;
        const char* text;
    } numbers[] = {{0, "0"}, {999, "999"}, {1234, "1,234"}, {1000000, "1,000,000"}, {1234567, "1,234,567"}};
    for (const auto& n : numbers) EXPECT_EQ(FoodPickerScreen::thousands(n.value), QLatin1String(n.text));

    // The four figures are energy, protein, carbohydrate and fat, in that order; an empty one
    // means it was not recorded.
    const auto food = [](std::optional<double> e, std::optional<double> p, std::optional<double> c,
                         std::optional<double> f) { return FoodSummary{QString(), QString(), {}, e, p, c, f}; };
    // Figures are rounded to whole numbers, so 3.6 shows as 4 and 2.5 as 3. A recorded zero is
    // shown (C 0) while an unrecorded figure is left out, and a food with none at all gets a
    // sentence instead.
    const struct {
        FoodSummary food;
        const char* text;
    } rows[] = {
        {food(165, 31, 0, 3.6), "165 kcal  P 31  C 0  F 4  \u00B7 per 100 g"},
        {food(std::nullopt, 2.5, std::nullopt, std::nullopt), "P 3  \u00B7 per 100 g"},
        {food(std::nullopt, std::nullopt, std::nullopt, std::nullopt), "No nutrition data recorded"},
    };
    for (const auto& r : rows) EXPECT_EQ(FoodPickerScreen::rowSubtitle(r.food), QString::fromUtf8(r.text));
}

class FoodPickerTest : public test::DiaryWindowTest {
protected:
    // Without a path the tests have only the foods they store themselves; LibraryPickerTest passes
    // the path of its library.
    explicit FoodPickerTest(std::optional<QString> libraryPath = std::nullopt)
        : DiaryWindowTest(std::move(libraryPath)) {}

    // Set by openPicker(). The search and list helpers read it, so they may not be called earlier.
    FoodPickerScreen* picker = nullptr;

    // The profile comes before the window, since its units decide whether weights are in grams or
    // ounces. A failed assertion in here only leaves this helper, not the test that called it.
    void openPicker(bool pickOnly = false, UnitSystemValue units = UnitSystemValue::metric) {
        app.createProfile(units);
        ASSERT_TRUE(open());
        picker = new FoodPickerScreen(app.scope(), MealSlot::lunch, pickOnly);
        // Keeps what the picker hands back when it closes, so a test can tell a pick from a
        // dismissal.
        stack()->push(picker, [this](QVariant result) { results.append(result); });
        ASSERT_TRUE(waitUntil([&] { return picker->isVisible(); }));
    }
    QLineEdit* field() { return byName<QLineEdit>(picker, QStringLiteral("foodSearch")); }
    // Types the text and waits until the list has caught up. Both conditions count: for blanks the
    // trimmed query may already be equal to the old one, and only the end of the pending search
    // shows that the typing was dealt with.
    void search(const QString& text) {
        typeText(field(), text);
        ASSERT_TRUE(waitUntil([&] { return picker->query() == text.trimmed() && !picker->isSearchPending(); }));
    }
    RowListView* list() { return byName<RowListView>(picker, QStringLiteral("foodList")); }
    QStringList shownNames() {
        QStringList names;
        // A hidden list counts as showing nothing, even if its model still holds rows.
        if (!list()->isVisible()) return names;
        for (int i = 0; i < list()->model()->rowCount(); ++i) {
            names << list()->model()->index(i, 0).data(RowDelegate::headlineRole).toString();
        }
        return names;
    }
    // Clicks the row of the food listed at `index`.
    void clickFood(int index) {
        ASSERT_LT(index, picker->shownFoods().size());
        // The rows are painted, not widgets of their own, so a row is found by its food's uuid and
        // clicked at its place in the list.
        ASSERT_TRUE(test::clickPaintedRow(picker, QStringLiteral("foodList"), picker->shownFoods()[index].uuid));
    }
    // Whether the keyboard is on the row at `index`.
    bool focusOnRow(int index) {
        // The focus sits on the list as a whole, and its current index tells which row is meant.
        return QApplication::focusWidget() == list() && list()->currentIndex().row() == index;
    }
    bool showsNames(const QStringList& names) {
        // Waits for exactly these names in this order; a further row makes it fail too.
        return waitUntil([&] { return shownNames() == names; });
    }
    // Looked up anew at each call, so a test that closes the sheet and opens another gets the one
    // now open.
    QWidget* sheet() { return awaitIn(window_.get(), QStringLiteral("quantitySheet")); }
    FigureField* amount() { return byName<FigureField>(sheet(), QStringLiteral("amount")); }
    TvlButton* add() { return byName<TvlButton>(sheet(), QStringLiteral("addPortion")); }
    QString cell(const QString& name) {
        return byName<QLabel>(sheet(), QStringLiteral("preview_") + name)->text();
    }
    // The tests read the first item straight away, so one portion has to be logged before this is
    // called.
    DiaryDay loggedDay() { return app.dayWith(1); }

    QList<QVariant> results;
};

TEST_F(FoodPickerTest, TheListFollowsTheQueryAfterAPauseAndClearingDropsAPendingQuery) {
    app.searchableFood(QStringLiteral("Oat flakes"), {{pickerKcal, 370}});
    app.searchableFood(QStringLiteral("Rice"), {{pickerKcal, 130}});
    openPicker();
    EXPECT_TRUE(byName(picker, QStringLiteral("recentHeading"))->isVisible());
    ASSERT_TRUE(waitUntil([&] { return picker->findChild<QWidget*>(QStringLiteral("foodEmpty")); }));
    EXPECT_TRUE(shows(QStringLiteral("emptyTitle"), QStringLiteral("Nothing logged yet")));

    search(QStringLiteral("o"));  // one letter already searches
    EXPECT_TRUE(showsNames({QStringLiteral("Oat flakes")}));
    EXPECT_FALSE(byName(picker, QStringLiteral("recentHeading"))->isVisible());
    search(QStringLiteral("rice"));
    EXPECT_TRUE(showsNames({QStringLiteral("Rice")}));
    search(QStringLiteral("chicken"));
    EXPECT_TRUE(shows(QStringLiteral("emptyTitle"), QStringLiteral("Nothing matches \"chicken\"")));
    EXPECT_TRUE(shows(QStringLiteral("emptyLine"),
                      QStringLiteral("Try a simpler word \u2014 \"chicken\" rather than \"chicken breast grilled\".")));

    // Typing and clearing before the pause ends drops the typed text: the recent foods come back at once.
    typeText(field(), QStringLiteral("oat"));
    ASSERT_TRUE(picker->isSearchPending());
    click(byName(picker, QStringLiteral("clearSearch")));
    // Checked without waiting: clearing has to cancel the pending search and restore the page at
    // once.
    EXPECT_FALSE(picker->isSearchPending());
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_EQ(picker->query(), QString());
    EXPECT_TRUE(byName(picker, QStringLiteral("recentHeading"))->isVisible());

    // A field of blanks shows the recent foods.
    search(QStringLiteral("   "));
    EXPECT_EQ(picker->query(), QString());
    EXPECT_TRUE(byName(picker, QStringLiteral("recentHeading"))->isVisible());
}

TEST_F(FoodPickerTest, TheHintCountsTheFoodsThatCanBeFound) {
    app.searchableFood(QStringLiteral("Oat flakes"), {{pickerKcal, 370}});
    openPicker();
    // The hint is waited for, as the count may come in after the page is shown.
    EXPECT_TRUE(waitUntil([&] { return field()->placeholderText() == QStringLiteral("Search 1 foods"); }));
}

TEST_F(FoodPickerTest, DownAndUpMoveBetweenTheFieldAndTheRowsAndEnterPicksARow) {
    app.searchableFood(QStringLiteral("Oat flakes"), {{pickerKcal, 370}});
    app.searchableFood(QStringLiteral("Oat bran"), {{pickerKcal, 246}});
    openPicker();
    search(QStringLiteral("oat"));
    // Oat bran comes first although it was stored second, which makes Oat flakes row 1, the one
    // picked at the end.
    ASSERT_TRUE(showsNames({QStringLiteral("Oat bran"), QStringLiteral("Oat flakes")}));
    // Only the field and the rows are stops of the page's own: no scrolling area but the row list takes the focus.
    for (QAbstractScrollArea* area : picker->findChildren<QAbstractScrollArea*>()) {
        if (area != list()) {
            EXPECT_EQ(area->focusPolicy(), Qt::NoFocus) << area->objectName().toStdString();
        }
    }

    pressKey(field(), Qt::Key_Down);
    EXPECT_TRUE(focusOnRow(0));
    // Keys go to whatever has the focus, as they would for a user, and not to a widget the test
    // has chosen.
    pressKey(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_TRUE(focusOnRow(1));
    pressKey(QApplication::focusWidget(), Qt::Key_Down);  // the last row keeps the focus
    EXPECT_TRUE(focusOnRow(1));
    // Two steps up from row 1: the first reaches row 0 and the second leaves the list for the
    // field.
    pressKey(QApplication::focusWidget(), Qt::Key_Up);
    pressKey(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), field());

    pressKey(field(), Qt::Key_Down);
    pressKey(QApplication::focusWidget(), Qt::Key_Down);
    pressKey(QApplication::focusWidget(), Qt::Key_Return);
    // The caption shows that the sheet has its content; only then is the title compared, which
    // proves that Enter took the current row and not the first.
    ASSERT_TRUE(waitUntil([&] { return amount()->caption() == QStringLiteral("Grams"); }));
    EXPECT_EQ(byName<QLabel>(sheet(), QStringLiteral("sheetTitle"))->text(), QStringLiteral("Oat flakes"));
}

TEST_F(FoodPickerTest, EscapeClosesThePickerFromTheFieldAndFromARow) {
    app.searchableFood(QStringLiteral("Oat flakes"), {{pickerKcal, 370}});
    openPicker();
    for (const bool fromRow : {false, true}) {
        SCOPED_TRACE(fromRow ? "from a row" : "from the field");
        // The first round closed the picker that openPicker() made, so the second needs a new one.
        // It is pushed without a callback, as no result is expected.
        if (fromRow) {
            picker = new FoodPickerScreen(app.scope(), MealSlot::lunch, false);
            stack()->push(picker);
            ASSERT_TRUE(waitUntil([&] { return picker->isVisible(); }));
        }
        search(QStringLiteral("oat"));
        ASSERT_TRUE(showsNames({QStringLiteral("Oat flakes")}));
        if (fromRow) {
            pressKey(field(), Qt::Key_Down);
            ASSERT_TRUE(focusOnRow(0));
        }
        pressKey(QApplication::focusWidget(), Qt::Key_Escape);
        // The diary underneath is not counted, so a depth of 0 means the picker is gone.
        EXPECT_TRUE(waitUntil([&] { return stack()->depth() == 0; }));
    }
}

// A food without servings opens in weight mode at "100" in the user's unit; Enter logs what is typed.
class WeightPickTest : public FoodPickerTest, public ::testing::WithParamInterface<std::tuple<UnitSystemValue, const char*, double, const char*>> {};

TEST_P(WeightPickTest, AFoodWithoutServingsIsLoggedByWeightInTheUsersUnit) {
    const auto [units, typed, grams, caption] = GetParam();
    app.searchableFood(QStringLiteral("Chicken"), {{pickerKcal, 165}, {pickerProtein, 31}});
    openPicker(false, units);
    search(QStringLiteral("chicken"));
    ASSERT_TRUE(showsNames({QStringLiteral("Chicken")}));
    clickFood(0);
    // The caption is copied into the lambda by name because C++17 does not let a lambda capture a
    // structured binding directly.
    EXPECT_TRUE(waitUntil([&, caption = caption] { return amount()->caption() == QLatin1String(caption); }));
    EXPECT_EQ(amount()->text(), QStringLiteral("100"));
    // With weight as the only way to measure, there is nothing to choose between and no chip is
    // shown.
    EXPECT_TRUE(sheet()->findChildren<TvlChip*>().isEmpty());
    if (*typed) typeText(amount()->edit(), QLatin1String(typed));
    // The energy is per 100 g, so 3.5 oz, about 99.2 g, comes to about 163.7 kcal before rounding.
    EXPECT_EQ(cell(QStringLiteral("kcal")), roundedText(165 * grams / 100));
    pressKey(amount()->edit(), Qt::Key_Return);
    const DiaryDay day = loggedDay();
    EXPECT_DOUBLE_EQ(day.items[0].grams, grams);
    EXPECT_EQ(day.items[0].item.slot, MealSlot::lunch);
    EXPECT_TRUE(waitUntil([&] { return stack()->depth() == 0; }));  // back to the diary
}

// The same 100 means 100 g in one case and 100 oz, about 2,835 g, in the next, which shows that
// the unit is applied when the portion is stored and not just in the caption.
INSTANTIATE_TEST_SUITE_P(
    Units, WeightPickTest,
    ::testing::Values(std::make_tuple(UnitSystemValue::metric, "", 100.0, "Grams"),
                      std::make_tuple(UnitSystemValue::usCustomary, "", 100 * 28.349523125, "Ounces"),
                      std::make_tuple(UnitSystemValue::usCustomary, "3.5", 3.5 * 28.349523125, "Ounces")));

// A library with one food of two servings, written once for the tests that need it.
const test::LibraryFixture& oatsLibrary() {
    // Built at the first call and kept until the program ends, so the path handed to the fixture
    // stays valid for the whole of each test.
    static const test::LibraryFixture library{
        {{101, QStringLiteral("Oat flakes"), 370, 13, 60, 7,
          {{QStringLiteral("1 cup"), 81, false, 2}, {QStringLiteral("1 tbsp"), 5, true, 1}}}}};
    return library;
}

class LibraryPickerTest : public FoodPickerTest {
protected:
    LibraryPickerTest() : FoodPickerTest(oatsLibrary().path()) {}
};

TEST_F(LibraryPickerTest, ALibraryServingTakesTwoClicksAndEnterAndIsCopiedWithTheFood) {
    openPicker();
    search(QStringLiteral("oat"));
    ASSERT_TRUE(showsNames({QStringLiteral("Oat flakes")}));
    clickFood(0);
    // Three chips: the food's two servings and the weight.
    ASSERT_TRUE(waitUntil([&] { return sheet()->findChildren<TvlChip*>().size() == 3; }));
    // The default serving is chosen; the weight chip comes last.
    EXPECT_TRUE(byName<TvlChip>(sheet(), QStringLiteral("serving0"))->isChecked());
    EXPECT_EQ(byName<TvlChip>(sheet(), QStringLiteral("weightChip"))->text(), QStringLiteral("Grams"));
    EXPECT_TRUE(shows(QStringLiteral("servingLine"), QStringLiteral("1 \u00D7 1 tbsp = 5 g")));
    // The cup stands first in the library but second here, as the default tablespoon has the first
    // chip.
    click(byName(sheet(), QStringLiteral("serving1")));
    EXPECT_TRUE(shows(QStringLiteral("servingLine"), QStringLiteral("1 \u00D7 1 cup = 81 g")));
    // Choosing a chip has to leave the keyboard in the amount field, or Enter would not log the
    // portion without another click.
    EXPECT_EQ(QApplication::focusWidget(), amount()->edit());
    pressKey(amount()->edit(), Qt::Key_Return);
    const DiaryDay day = loggedDay();
    EXPECT_DOUBLE_EQ(day.items[0].grams, 81);
    EXPECT_EQ(day.items[0].servingLabel, QStringLiteral("1 cup"));
    // Logging a library food stores a copy of it in the user's own foods, under the uuid made from
    // its library number.
    EXPECT_EQ(test::valueOf(app.temp(), QStringLiteral("SELECT COUNT(*) FROM foods WHERE uuid = ?"),
                            {SqlValue(LibraryFoodId::uuidOf(101))})
                  .toInteger(),
              1);
    // Both servings are copied, not just the one that was picked.
    EXPECT_EQ(test::valueOf(app.temp(), QStringLiteral("SELECT COUNT(*) FROM servings WHERE food_uuid = ?"),
                            {SqlValue(LibraryFoodId::uuidOf(101))})
                  .toInteger(),
              2);
}

TEST_F(FoodPickerTest, TheAmountDecidesWhetherAddIsPossible) {
    const QString bread = app.searchableFood(QStringLiteral("Bread"), {{pickerKcal, 250}});
    addServing(app.temp(), bread, QStringLiteral("slice"), 30, true);
    openPicker(false, UnitSystemValue::usCustomary);
    search(QStringLiteral("bread"));
    ASSERT_TRUE(showsNames({QStringLiteral("Bread")}));
    clickFood(0);
    // A slice of 30 g is about 1.06 oz, shown as 1.1.
    ASSERT_TRUE(shows(QStringLiteral("servingLine"), QStringLiteral("1 \u00D7 slice = 1.1 oz")));
    EXPECT_EQ(byName<TvlChip>(sheet(), QStringLiteral("weightChip"))->text(), QStringLiteral("Ounces"));
    // One slice has 75 kcal (30 g at 250 per 100 g), so 1.5 slices give 112.5, shown as 113, and
    // 100 slices give 7500. Zero, an empty field and a lone point are no amount and switch the
    // button off.
    const struct {
        const char* typed;
        bool enabled;
        const char* kcal;
    } cases[] = {
        {"1.5", true, "113"}, {"0", false, "0"}, {"", false, "0"}, {".", false, "0"},
        {"100", true, "7500"},  // the most servings one entry takes
        {"99999", false, "0"},  // more: refused with the reason beside the field
        {"999999999", false, "0"},
    };
    for (const auto& c : cases) {
        typeText(amount()->edit(), QLatin1String(c.typed));
        EXPECT_EQ(add()->isEnabled(), c.enabled) << c.typed;
        // The energy is compared only where the portion can be added.
        if (c.enabled) {
            EXPECT_EQ(cell(QStringLiteral("kcal")), QLatin1String(c.kcal));
        }
    }
    // The note belongs to the last amount typed, which is still in the field.
    EXPECT_EQ(amount()->note(),
              QStringLiteral("At most 100 servings in one entry; more is surely a slip of the keyboard."));
    // Switching to the weight and back keeps both texts and the serving.
    typeText(amount()->edit(), QStringLiteral("2"));
    click(byName(sheet(), QStringLiteral("weightChip")));
    EXPECT_EQ(amount()->text(), QStringLiteral("100"));
    EXPECT_EQ(amount()->caption(), QStringLiteral("Ounces"));
    // By weight the most is 10 kg, here in whole ounces.
    typeText(amount()->edit(), QStringLiteral("353"));
    EXPECT_FALSE(add()->isEnabled());
    EXPECT_EQ(amount()->note(), QStringLiteral("At most 352 oz in one entry; more is surely a slip of the keyboard."));
    typeText(amount()->edit(), QStringLiteral("352"));
    EXPECT_TRUE(add()->isEnabled());
    click(byName(sheet(), QStringLiteral("serving0")));
    EXPECT_EQ(amount()->text(), QStringLiteral("2"));
    EXPECT_TRUE(byName<TvlChip>(sheet(), QStringLiteral("serving0"))->isChecked());
}

TEST_F(FoodPickerTest, PickModeHandsTheFoodAndGramsBackWithoutStoringAnything) {
    // Stored without any nutrients, to see how missing figures are shown: the preview has a dash
    // for them, not a zero that would look like a measured value.
    const QString tofu = app.searchableFood(QStringLiteral("Tofu"), {});
    openPicker(true);
    search(QStringLiteral("tofu"));
    ASSERT_TRUE(showsNames({QStringLiteral("Tofu")}));
    EXPECT_EQ(test::paintedRowText(picker, QStringLiteral("foodList"), tofu), QStringLiteral("No nutrition data recorded"));
    clickFood(0);
    EXPECT_TRUE(waitUntil([&] { return cell(QStringLiteral("protein")) == QStringLiteral("\u2014 g"); }));
    EXPECT_EQ(cell(QStringLiteral("kcal")), QStringLiteral("\u2014"));
    // Dismissing the sheet leaves the picker open.
    pressKey(amount()->edit(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
    EXPECT_EQ(stack()->depth(), 1);
    EXPECT_TRUE(results.isEmpty());
    clickFood(0);
    ASSERT_TRUE(waitUntil([&] { return amount()->caption() == QStringLiteral("Grams"); }));
    typeText(amount()->edit(), QStringLiteral("80"));
    click(add());
    ASSERT_TRUE(waitUntil([&] { return results.size() == 1; }));
    // The picker returns its result in a QVariant, which is unpacked here.
    const FoodPick pick = results[0].value<FoodPick>();
    EXPECT_EQ(pick.foodUuid, tofu);
    EXPECT_EQ(pick.grams, 80.0);
    // The caller decides what to do with the pick, so nothing may have been added to the diary.
    EXPECT_EQ(test::valueOf(app.temp(), QStringLiteral("SELECT COUNT(*) FROM food_log_items")).toInteger(), 0);
}

TEST_F(FoodPickerTest, AFailedLogKeepsTheSheetOpenAndSaysWhy) {
    app.searchableFood(QStringLiteral("Rice"), {{pickerKcal, 130}});
    openPicker();
    search(QStringLiteral("rice"));
    ASSERT_TRUE(showsNames({QStringLiteral("Rice")}));
    clickFood(0);
    // The button is kept so that the checks after the failure look at the same sheet, and not at
    // one looked up again.
    TvlButton* button = add();
    ASSERT_TRUE(waitUntil([&] { return button->isEnabled(); }));
    // Closed only after the button is ready, so that the sheet has loaded its food and it is the
    // logging itself that fails.
    app.db().close();
    click(button);
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    // The button has to come back on, so the user can try again with the amount still in the open
    // sheet.
    EXPECT_TRUE(waitUntil([&] { return button->isEnabled(); }));
    EXPECT_FALSE(host().modalLayers().isEmpty());
}

}  // namespace
}  // namespace tvl
