// The printed diet plan, read back through pdftotext and rendered to pictures.

#include "features/nutrition/plans/diet_plan_print.h"

#include "diet_plan_fixture.h"
#include "support/pdf_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;

// Each plan is written to a real database, read back as a detail, wrapped with a layout, units and
// a fixed print time, and turned into a PDF whose text is then extracted page by page. The tests
// therefore judge what a reader would find on paper rather than the drawing calls. Expected
// energies follow from the foods' figures per 100 g and the planned weights.
class DietPlanPrintTest : public ::testing::Test {
protected:
    DietPrintData printing(QList<DietPlanDetail> plans, DietPrintLayout layout, UnitSystem units = UnitSystem::metric,
                           std::optional<QString> profile = QStringLiteral("Sam Doe")) {
        DietPrintData d;
        d.plans = std::move(plans);
        d.layout = layout;
        d.units = units;
        // A fixed time, so the tests can expect "5 Mar 2026" whatever day they run.
        d.printedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 30));
        d.profileName = std::move(profile);
        return d;
    }
    // One string per page, so the size of the list is also the page count.
    QStringList pagesOf(const DietPrintData& d) { return test::pdfPageTexts(await(buildDietPlanPdf(d))); }

    // Two days: oats for breakfast and chicken for lunch on the first, rice for dinner on the second.
    QString cutWeek(const QString& name = QStringLiteral("Cut week")) {
        const QString plan = data_.plan(name);
        const QString one = data_.day(plan);
        data_.item(data_.meal(one, MealSlot::breakfast, QStringLiteral("Breakfast")), oats_, 60);
        // Left without a name on purpose, so the printed heading has to come from the slot.
        data_.item(data_.meal(one, MealSlot::lunch), chicken_, 150);
        // The calls run from the inside out: the second day is added, then its meal, then the
        // rice.
        data_.item(data_.meal(data_.day(plan), MealSlot::dinner, QStringLiteral("Dinner")), rice_, 200);
        return plan;
    }
    // `days` days, each with one meal of rice.
    QString daysOfRice(const QString& name, int days) {
        const QString plan = data_.plan(name);
        for (int d = 0; d < days; ++d) data_.item(data_.meal(data_.day(plan), MealSlot::dinner), rice_, 100);
        return plan;
    }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    test::DietPlanData data_{clock_};
    // The foods are written while the fixture is being constructed. Members are initialised in the
    // order they are declared, so data_ has to stay above them.
    QString oats_ = data_.food(QStringLiteral("Oats"), 380, 13);
    QString chicken_ = data_.food(QStringLiteral("Chicken breast"), 165, 31);
    QString rice_ = data_.food(QStringLiteral("Rice"), 130);
    // Has no energy figure, for the rows that must print without one.
    QString salt_ = data_.food(QStringLiteral("Salt"), std::nullopt);
};

TEST(DietPrintTexts, WeightsMacrosAndSlotLabels) {
    // 142.5 g must give 143, which rounding halves to even would turn into 142. An ounce is
    // 28.349523125 g, so 100 g is 3.527 oz and prints as 3.5.
    const struct {
        double grams;
        UnitSystem units;
        const char* text;
    } weights[] = {
        {142.5, UnitSystem::metric, "143 g"}, {100, UnitSystem::usCustomary, "3.5 oz"},
        {0, UnitSystem::usCustomary, "0.0 oz"}, {0, UnitSystem::metric, "0 g"},
        {28.349523125, UnitSystem::usCustomary, "1.0 oz"},
    };
    for (const auto& w : weights) EXPECT_EQ(dietPrintWeight(w.grams, w.units), QLatin1String(w.text)) << w.grams;

    // Halves go up here too: 512.5 prints as 513 and 41.5 as 42.
    EXPECT_EQ(dietMacroLine(512.5, 30.4, 41.5, 20.0), QStringLiteral("513 kcal  P 30  C 42  F 20"));
    // A missing figure takes its label with it instead of printing as zero, and with none left the
    // line is empty.
    EXPECT_EQ(dietMacroLine(std::nullopt, 12.0, std::nullopt, 3.0), QStringLiteral("P 12  F 3"));
    EXPECT_EQ(dietMacroLine(std::nullopt, std::nullopt, std::nullopt, std::nullopt), QString());

    // The last entry, "brunch", is not a known slot and has to fall back to "Other" like the slot
    // of that name.
    const struct {
        const char* slot;
        const char* label;
    } slots[] = {{"breakfast", "Breakfast"},    {"lunch", "Lunch"},        {"dinner", "Dinner"},  {"snack", "Snacks"},
                 {"preWorkout", "Pre-workout"}, {"postWorkout", "Post-workout"}, {"other", "Other"}, {"brunch", "Other"}};
    for (const auto& s : slots) EXPECT_EQ(dietSlotLabel(QLatin1String(s.slot)), QLatin1String(s.label));
}

TEST_F(DietPlanPrintTest, TheFullPlanListsEveryMealAndFood) {
    const QStringList pages = pagesOf(printing({data_.detail(cutWeek())}, DietPrintLayout::reference));
    ASSERT_EQ(pages.size(), 1);
    const QString& page = pages[0];
    // The figures come from the weights: 60 g of oats at 380 is 228 kcal, and 150 g of chicken at
    // 165 is 247.5, printed as 248. The day's total is rounded after adding, 475.5 to 476, and its
    // protein is 7.8 + 46.5, so 54.
    for (const char* expected : {"Cut week", "2 days | 3 meals | Sam Doe", "5 Mar 2026", "Day 1", "Day 2",
                                 "Breakfast", "Lunch", "Dinner", "Oats 60 g 228 kcal", "Chicken breast 150 g 248 kcal",
                                 "Rice 200 g 260 kcal", "476 kcal P 54", "Page 1 of 1 | Tarvolin"}) {
        EXPECT_TRUE(page.contains(QLatin1String(expected))) << expected << "\n" << page.toStdString();
    }
    // A meal without a name prints its slot's label; the tick boxes belong to the checklist only.
    EXPECT_TRUE(page.indexOf(QStringLiteral("Lunch")) > page.indexOf(QStringLiteral("Oats")));
}

TEST_F(DietPlanPrintTest, TheHeaderCountsInTheSingularAndNamesNoOneWithoutAProfile) {
    const QString plan = data_.plan(QStringLiteral("One"));
    data_.item(data_.meal(data_.day(plan), MealSlot::lunch), rice_, 100);
    const QStringList pages =
        pagesOf(printing({data_.detail(plan)}, DietPrintLayout::reference, UnitSystem::metric, std::nullopt));
    ASSERT_EQ(pages.size(), 1);
    // The date follows straight after the meal count, which shows that a missing profile leaves no
    // name and no stray separator behind.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("1 day | 1 meal 5 Mar 2026"))) << pages[0].toStdString();
}

TEST_F(DietPlanPrintTest, OuncesInUsCustomaryUnits) {
    const QString plan = data_.plan(QStringLiteral("Oz"));
    const QString meal = data_.meal(data_.day(plan), MealSlot::lunch);
    data_.item(meal, rice_, 100);
    // A weight above zero that still rounds to 0.0 oz, on a food without energy.
    data_.item(meal, salt_, 0.0001);
    const QString page = pagesOf(printing({data_.detail(plan)}, DietPrintLayout::reference,
                                          UnitSystem::usCustomary))[0];
    // Only the weight changes with the units; the energy is still that of 100 g.
    EXPECT_TRUE(page.contains(QStringLiteral("Rice 3.5 oz 130 kcal"))) << page.toStdString();
    // No energy figure: the energy cell stays empty.
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("Salt 0\\.0 oz\\s*\\n")))) << page.toStdString();
}

TEST_F(DietPlanPrintTest, TheChecklistGivesEachDayWithMealsItsOwnPage) {
    const QString plan = daysOfRice(QStringLiteral("Three"), 3);
    EXPECT_EQ(pagesOf(printing({data_.detail(plan)}, DietPrintLayout::checklist)).size(), 3);
    // Days without meals share the page of the day after them.
    const QString gaps = data_.plan(QStringLiteral("Gaps"));
    // The first and third days stay empty and the second has a meal. Day 1 joins the page of day
    // 2, while day 3 has no day after it and takes a page of its own, which makes two.
    data_.day(gaps);
    data_.item(data_.meal(data_.day(gaps), MealSlot::lunch), rice_, 100);
    data_.day(gaps);
    const QStringList pages = pagesOf(printing({data_.detail(gaps)}, DietPrintLayout::checklist));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("No meals planned.")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Day 2")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Day 3")));
}

TEST_F(DietPlanPrintTest, FootersCountThePagesOfEveryPlan) {
    // Two checklist pages and then one, so the second plan starts on page 3 and its footer must
    // count on from the first plan instead of starting again.
    const QString two = daysOfRice(QStringLiteral("Two pages"), 2);
    const QString one = daysOfRice(QStringLiteral("One page"), 1);
    const QByteArray pdf = await(buildDietPlanPdf(printing({data_.detail(two), data_.detail(one)},
                                                           DietPrintLayout::checklist)));
    const QStringList pages = test::pdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[2].contains(QStringLiteral("One page")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Page 3 of 3")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Page 1 of 3")));
    const QString info = test::pdfInfo(pdf);
    // Several plans in one document get a general title, a single plan gives its own name. The
    // pattern allows for the padding after the label and ends at the line break, so nothing may
    // follow the title.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title: +Diet plans\\n")))) << info.toStdString();
    const QString single = test::pdfInfo(await(buildDietPlanPdf(printing({data_.detail(one)}, DietPrintLayout::reference))));
    EXPECT_TRUE(single.contains(QRegularExpression(QStringLiteral("Title: +One page\\n")))) << single.toStdString();
}

TEST_F(DietPlanPrintTest, PlansWithoutDaysOrMealsSaySo) {
    // Two kinds of emptiness: a plan with no days, and one whose only day has no meals.
    const QString empty = data_.plan(QStringLiteral("Empty"));
    const QString mealless = data_.plan(QStringLiteral("Mealless"));
    data_.day(mealless);
    // The wording differs by layout, and the shopping list does not tell the two cases apart. Each
    // must still print exactly one page.
    const struct {
        DietPrintLayout layout;
        const char* noDays;
        const char* noMeals;
    } cases[] = {
        {DietPrintLayout::reference, "This plan has no days in it yet.", "No meals planned."},
        {DietPrintLayout::checklist, "This plan has no days in it yet.", "No meals planned."},
        {DietPrintLayout::weekGrid, "No days in this plan yet.", "No meals planned yet."},
        {DietPrintLayout::shoppingList, "Nothing planned yet, so there is nothing to buy.",
         "Nothing planned yet, so there is nothing to buy."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dietPrintLayoutTitle(c.layout).toStdString());
        const QStringList none = pagesOf(printing({data_.detail(empty)}, c.layout));
        ASSERT_EQ(none.size(), 1);
        EXPECT_TRUE(none[0].contains(QLatin1String(c.noDays))) << none[0].toStdString();
        const QStringList meals = pagesOf(printing({data_.detail(mealless)}, c.layout));
        ASSERT_EQ(meals.size(), 1);
        EXPECT_TRUE(meals[0].contains(QLatin1String(c.noMeals))) << meals[0].toStdString();
    }
}

TEST_F(DietPlanPrintTest, TheWeekGridListsItemsBySlotOnALandscapePage) {
    const QString plan = data_.plan(QStringLiteral("Grid"));
    const QString one = data_.day(plan);
    // Two meals in the same slot of one day, whose foods both have to appear under Lunch.
    data_.item(data_.meal(one, MealSlot::lunch, QStringLiteral("Early lunch")), oats_, 60);
    data_.item(data_.meal(one, MealSlot::lunch, QStringLiteral("Late lunch")), chicken_, 100);
    data_.item(data_.meal(data_.day(plan), MealSlot::dinner), rice_, 100);
    const QByteArray pdf = await(buildDietPlanPdf(printing({data_.detail(plan)}, DietPrintLayout::weekGrid)));
    const QStringList pages = test::pdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 1);
    // Day 1 adds 228 kcal of oats to 165 of chicken, giving 393, with 7.8 + 31 g of protein,
    // printed as 39. Rice has no protein figure, so the second day's total is energy alone.
    for (const char* expected : {"Day 1", "Day 2", "Lunch", "Dinner", "Oats", "Chicken breast", "Rice", "Total",
                                 "393 kcal P 39", "130 kcal"}) {
        EXPECT_TRUE(pages[0].contains(QLatin1String(expected))) << expected << "\n" << pages[0].toStdString();
    }
    // Meal names stay out of the grid.
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Early lunch")));
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/diet_plan_pages");
    const QStringList files = test::renderPdfPages(pdf, folder, QStringLiteral("grid"), 40);
    ASSERT_EQ(files.size(), 1);
    const QImage page(files.front());
    // The extracted text cannot show which way the page lies, so it is rendered and measured.
    EXPECT_GT(page.width(), page.height());

    // Fourteen days must still fit on a single page of the grid.
    const QStringList fortnight = pagesOf(printing({data_.detail(daysOfRice(QStringLiteral("Fortnight"), 14))},
                                                   DietPrintLayout::weekGrid));
    ASSERT_EQ(fortnight.size(), 1);
    EXPECT_TRUE(fortnight[0].contains(QStringLiteral("Day 14")));
}

TEST_F(DietPlanPrintTest, TheShoppingListAddsUpEachLabel) {
    const QString plan = data_.plan(QStringLiteral("Shop"));
    // The same name as the fixture's rice but a different food with a different energy figure, so
    // adding up by food instead of by label would print two lines.
    const QString otherRice = data_.food(QStringLiteral("Rice"), 350);
    const QString lower = data_.food(QStringLiteral("rice"), 130);
    const QString meal = data_.meal(data_.day(plan), MealSlot::lunch);
    data_.item(meal, rice_, 100);
    data_.item(meal, otherRice, 50);
    data_.item(meal, lower, 20);
    data_.item(meal, oats_, 60);
    data_.item(data_.meal(data_.day(plan), MealSlot::dinner), rice_, 200);
    const QString page = pagesOf(printing({data_.detail(plan)}, DietPrintLayout::shoppingList))[0];
    EXPECT_TRUE(page.contains(QStringLiteral("Totals across the whole plan. Check what you already have before "
                                             "shopping.")));
    // Two foods labelled "Rice" are one line; "rice" is a line of its own, next to it.
    const QRegularExpression lines(QStringLiteral("Oats 60 g\\s+Rice 350 g\\s+rice 20 g\\s"));
    // The line for "Rice" adds 100 and 50 g from the first day to 200 g from the second, 350 g in
    // all. The pattern is case-sensitive and also fixes the order of the three lines, while any
    // white space may stand between them.
    EXPECT_TRUE(page.contains(lines)) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("kcal")));
}

TEST_F(DietPlanPrintTest, PagesRenderToPictures) {
    const DietPlanDetail plan = data_.detail(cutWeek());
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/diet_plan_pages");
    for (DietPrintLayout layout : allDietPrintLayouts()) {
        // The stem carries the layout's number, so the pictures of one layout do not overwrite
        // those of another or the grid picture in the same folder.
        const QString stem = QStringLiteral("layout-%1").arg(static_cast<int>(layout));
        const QStringList files =
            test::renderPdfPages(await(buildDietPlanPdf(printing({plan}, layout))), folder, stem, 80);
        ASSERT_FALSE(files.isEmpty());
        const QImage first(files.front());
        const bool landscape = layout == DietPrintLayout::weekGrid;
        // An A4 page of 210 by 297 mm comes to about 661 by 935 pixels at 80 per inch, with the
        // sides swapped for the grid. Two pixels of leeway cover rounding.
        EXPECT_NEAR(first.width(), landscape ? 935 : 661, 2);
        EXPECT_NEAR(first.height(), landscape ? 661 : 935, 2);
        // Looks at every third pixel in both directions and stops at the first dark one. A page of
        // the right size that was left blank would fail here.
        bool ink = false;
        for (int y = 0; y < first.height() && !ink; y += 3) {
            for (int x = 0; x < first.width() && !ink; x += 3) ink = qGray(first.pixel(x, y)) < 100;
        }
        EXPECT_TRUE(ink);
    }
}

}  // namespace
}  // namespace tvl
