// The recipe list and the recipe editor over a real database: what each recipe's line says, creating a recipe,
// the editor's figures, servings and finished weight, logging a portion and deleting a recipe.

#include "features/nutrition/recipes/recipe_editor_screen.h"
#include "features/nutrition/recipes/recipes_screen.h"

#include "data/nutrition/own_foods.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/chips.h"
#include "platform/ui/fab.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/number_field.h"
#include "state/nutrition/nutrition_providers.h"
#include "state/nutrition/recipe_providers.h"

#include "diet_plan_fixture.h"
#include "support/painted_rows.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::typeText;
using test::waitUntil;

// Runs the recipe pages in a window over a temporary database. Tests write through `recipes_`,
// directly to that database and past the pages, so what a page shows afterwards has to have
// reached it through the providers.
class RecipeScreensTest : public test::DietPlanWindowTest {
protected:
    void SetUp() override {
        // The base has to be set up first: the repository is built from its `data_`.
        DietPlanWindowTest::SetUp();
        makeScope();
        recipes_ = std::make_shared<RecipeRepository>(data_->temp().database());
    }
    RecipesScreen* openList() { return showPage(new RecipesScreen(*scope_)); }
    RecipeEditorScreen* openEditor(const QString& recipe) {
        auto* editor = showPage(new RecipeEditorScreen(*scope_, recipe));
        // A function that returns a value cannot use the ASSERT macros, so a timeout is recorded
        // as a failure and the editor is still returned.
        EXPECT_TRUE(waitUntil([&] { return scope_->read(recipeDetailProvider(recipe)).hasData(); }));
        // The page has rebuilt from the detail once its body shows something other than the progress indicator.
        EXPECT_TRUE(waitUntil([&] {
            // Either outcome ends the wait: the summary for a recipe that was found, or the
            // message for one that is missing.
            return editor->findChild<QWidget*>(QStringLiteral("recipeSummary")) ||
                   byName<QLabel>(editor, QStringLiteral("recipeEditorMessage"))->isVisible();
        }));
        return editor;
    }
    QString recipe(const QString& name) { return await(recipes_->createRecipe(name)); }
    QString textOf(QWidget* root, const QString& name) { return byName<QLabel>(root, name)->text(); }
    QString summaryText(QWidget* editor, const QString& name) {
        // Looked up again on each call, because the page rebuilds its body when the recipe changes
        // and a kept pointer could refer to a deleted widget. The empty string while there is no
        // summary lets callers poll with waitUntil.
        QWidget* summary = editor->findChild<QWidget*>(QStringLiteral("recipeSummary"));
        return summary ? textOf(summary, name) : QString();
    }
    int liveRecipes() {
        // Deleting a recipe sets deleted_at and keeps the row, so a plain count would include
        // deleted ones.
        return static_cast<int>(test::valueOf(data_->temp(), QStringLiteral("SELECT COUNT(*) FROM recipes WHERE deleted_at IS NULL")).toInteger());
    }

    std::shared_ptr<RecipeRepository> recipes_;
};

TEST_F(RecipeScreensTest, EachRowSaysWhatTheRecipeHoldsInItsOrder) {
    auto* page = openList();
    ASSERT_TRUE(waitUntil([&] { return byName<QLabel>(page, QStringLiteral("recipesMessage"))->isVisible(); }));
    EXPECT_TRUE(textOf(page, QStringLiteral("recipesMessage")).startsWith(QStringLiteral("No recipes yet.")));

    const QString oats = data_->food(QStringLiteral("Oats"), 380);
    const QString salt = data_->food(QStringLiteral("Salt"), std::nullopt);
    const QString soup = recipe(QStringLiteral("Soup"));
    // The same food is added three times and counts as three ingredients. Together they are 800 g
    // at 380 kcal per 100 g, 3040 kcal, or 760 for each of the four servings.
    await(recipes_->addIngredient(soup, oats, 400));
    await(recipes_->addIngredient(soup, oats, 200));
    await(recipes_->addIngredient(soup, oats, 200));
    await(recipes_->updateRecipe(soup, 4, std::nullopt));
    const QString apple = recipe(QStringLiteral("apple crumble"));
    // Salt has no energy figure, so this row is expected to leave out the kcal part instead of
    // showing 0.
    await(recipes_->addIngredient(apple, salt, 5));
    await(recipes_->updateRecipe(apple, 2.5, std::nullopt));
    const QString bare = recipe(QStringLiteral("Bare"));
    // A stored servings value below 1 that the repository would not write counts as 1.
    test::execute(data_->temp(), QStringLiteral("UPDATE recipes SET servings = 0, is_favourite = 1 WHERE uuid = ?"),
                  {SqlValue(bare)});
    await(recipes_->updateRecipe(bare, std::nullopt, std::nullopt));  // a write the list hears of
    const struct {
        QString uuid;
        const char* subtitle;
    } cases[] = {
        {soup, "3 ingredients - 4 servings - 760 kcal a serving"},
        {apple, "1 ingredient - 2.5 servings"},
        {bare, "0 ingredients - 1 serving"},
    };
    // The rows are painted: each is found by its recipe in the list's model.
    const QString list = QStringLiteral("recipesList");
    for (const auto& c : cases) {
        EXPECT_TRUE(waitUntil([&] { return test::paintedRowText(page, list, c.uuid) == QLatin1String(c.subtitle); }))
            << c.subtitle;
    }
    // The favourite first, then by name without regard to case.
    const auto y = [&](const QString& uuid) { return test::paintedRowOf(page, list, uuid); };
    // paintedRowOf is negative for a recipe that is not listed; as the order is strict, testing
    // the first row for this covers the other two. By name alone "Bare" would follow "apple
    // crumble", so its place on top comes from being the favourite. A comparison with regard to
    // case would put "apple crumble" after "Soup", since capitals sort before small letters.
    EXPECT_TRUE(waitUntil([&] { return y(bare) >= 0 && y(bare) < y(apple) && y(apple) < y(soup); }))
        << y(bare) << " " << y(apple) << " " << y(soup);

    // A recipe deleted elsewhere leaves the list.
    await(recipes_->deleteRecipe(apple));
    // The page is not told of the deletion; it has to hear of the change through its provider.
    EXPECT_TRUE(waitUntil([&] { return test::paintedRowOf(page, list, apple) < 0; }));
}

TEST_F(RecipeScreensTest, NewRecipeTrimsTheNameAndOpensTheEditorButBlankOrCancelCreatesNothing) {
    auto* page = openList();
    const auto ask = [&](const QString& typed, const char* button) {
        // One full round of the dialog: open it, type, press the named button, wait until it has
        // closed. A failed ASSERT leaves just this lambda, and the test itself carries on.
        click(byName<ExtendedFab>(page, QStringLiteral("newRecipe")));
        ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
        typeText(inTopLayer<QLineEdit>(QStringLiteral("newRecipeField")), typed);
        click(inTopLayer<TvlButton>(QLatin1String(button)));
        ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
    };
    // The two ways of creating nothing: confirming a name made of blanks, and cancelling a good
    // one. Both close the dialog.
    ask(QStringLiteral("   "), "newRecipeConfirm");
    ask(QStringLiteral("Stew"), "newRecipeCancel");
    // Nothing visible marks the end of an action that does nothing, so pending work gets time to
    // run before the checks for no change.
    settle();
    EXPECT_EQ(liveRecipes(), 0);
    // The list page does not count towards the depth, so 0 means that no editor was opened.
    EXPECT_EQ(stack_->depth(), 0);

    // Enter with only blanks typed is no answer: the dialog stays open, and the name typed next is taken.
    click(byName<ExtendedFab>(page, QStringLiteral("newRecipe")));
    ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
    auto* field = inTopLayer<QLineEdit>(QStringLiteral("newRecipeField"));
    typeText(field, QStringLiteral("  "));
    test::pressKey(field, Qt::Key_Return);
    settle();
    // Return differs from the confirm button here: with blanks the button closes the dialog, while
    // Return leaves it open, so the same field can be used again below.
    ASSERT_FALSE(host().modalLayers().isEmpty());
    EXPECT_EQ(liveRecipes(), 0);
    typeText(field, QStringLiteral("Soup"));
    test::pressKey(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 1; }));
    // Closes the editor opened for "Soup", so that the next round starts from the list at depth 0.
    stack_->pop();
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 0; }));

    ask(QStringLiteral("  Chilli  "), "newRecipeConfirm");
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 1; }));
    auto* editor = dynamic_cast<RecipeEditorScreen*>(stack_->top());
    ASSERT_NE(editor, nullptr);
    // The title comes with the recipe's detail, which can arrive after the editor is already on
    // the stack.
    EXPECT_TRUE(waitUntil([&] { return editor->appBar()->title() == QStringLiteral("Chilli"); }));
    // Matching the exact name finds the row only if the blanks were removed before it was stored,
    // not just in the title.
    EXPECT_EQ(test::valueOf(data_->temp(), QStringLiteral("SELECT name FROM recipes WHERE name = 'Chilli'")).toText(),
              QStringLiteral("Chilli"));
}

TEST_F(RecipeScreensTest, ANewRecipeHasNothingToShowOrLog) {
    auto* editor = openEditor(recipe(QStringLiteral("Empty")));
    ASSERT_TRUE(waitUntil([&] { return editor->findChild<QWidget*>(QStringLiteral("recipeSummary")); }));
    // Text takes the place of the energy figure here, so an empty recipe does not claim to hold 0
    // kcal.
    EXPECT_EQ(summaryText(editor, QStringLiteral("servingEnergy")), QStringLiteral("No figures yet"));
    EXPECT_EQ(summaryText(editor, QStringLiteral("weightLine")), QStringLiteral("Ingredients weigh 0 g. 0 g a serving."));
    EXPECT_TRUE(byName<QLabel>(editor, QStringLiteral("noIngredients"))->isVisible());
    // A new recipe starts at one serving, which is the least the button allows.
    EXPECT_FALSE(byName<IconButton>(editor, QStringLiteral("servingsFewer"))->isEnabled());
    QToolButton* log = nullptr;
    // The assignment inside the condition is intended: the button is looked up on each poll, and
    // `log` keeps the one that was found visible.
    ASSERT_TRUE(waitUntil([&] { return (log = editor->findChild<QToolButton*>(QStringLiteral("logPortion"))) && log->isVisible(); }));
    EXPECT_FALSE(log->isEnabled());
    // The macros label is absent, not merely blank, when there are no figures.
    EXPECT_FALSE(editor->findChild<QLabel*>(QStringLiteral("servingMacros")));
}

TEST_F(RecipeScreensTest, ServingsAndTheFinishedWeightChangeWhatAServingIs) {
    const QString beans = data_->food(QStringLiteral("Beans"), 100, 10);
    const QString pot = recipe(QStringLiteral("Pot"));
    await(recipes_->addIngredient(pot, beans, 1850));
    auto* editor = openEditor(pot);
    const auto line = [&] { return summaryText(editor, QStringLiteral("weightLine")); };
    // A new recipe makes one serving, so the serving weighs as much as all the ingredients.
    ASSERT_TRUE(waitUntil([&] { return line() == QStringLiteral("Ingredients weigh 1850 g. 1850 g a serving."); }));
    // 10 g of protein per 100 g over 1850 g makes 185. Carbohydrate and fat were not given for the
    // food and read as 0.
    EXPECT_EQ(summaryText(editor, QStringLiteral("servingMacros")), QStringLiteral("P 185  C 0  F 0"));
    for (int i = 0; i < 3; ++i) {
        // Each click is stored and then read back into a rebuilt summary. Waiting for the count to
        // change before the next click keeps the three steps, from 1 to 4, from running into each
        // other.
        const QString before = summaryText(editor, QStringLiteral("servingsCount"));
        click(byName<IconButton>(editor, QStringLiteral("servingsMore")));
        ASSERT_TRUE(waitUntil([&] { return summaryText(editor, QStringLiteral("servingsCount")) != before; }));
    }
    // 1850 g / 4 = 462.5 g, shown rounded as 463. The energy is the same number because the beans
    // have 100 kcal per 100 g.
    EXPECT_TRUE(waitUntil([&] { return line() == QStringLiteral("Ingredients weigh 1850 g. 463 g a serving."); }));
    EXPECT_EQ(summaryText(editor, QStringLiteral("servingEnergy")), QStringLiteral("463 kcal"));

    // The finished weight: typed in grams, offered rounded next time; Save with 0, an empty Save and Clear remove it,
    // Cancel keeps it.
    const auto weigh = [&](const std::optional<QString>& typed, const char* button) {
        click(byName<TvlButton>(editor, QStringLiteral("finishedWeight")));
        ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
        auto* field = inTopLayer<NumberField>(QStringLiteral("finishedWeightField"));
        // No value leaves the field as the dialog filled it; an empty string clears it and types
        // nothing, which is how an empty Save is made.
        if (typed) {
            field->clear();
            typeText(field, *typed);
        }
        click(inTopLayer<TvlButton>(QLatin1String(button)));
        ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
    };
    const auto stored = [&] {
        // Read from the table, because the page shows the weight rounded and could not tell 1420.6
        // from 1421.
        return test::valueOf(data_->temp(), QStringLiteral("SELECT finished_weight_grams FROM recipes WHERE uuid = ?"),
                             {SqlValue(pot)});
    };
    weigh(QStringLiteral("1420.6"), "finishedWeightSave");
    // With a finished weight the serving is taken from it and no longer from the ingredients:
    // 1420.6 / 4 = 355.15, shown as 355. The line rounds the total to 1421, while the stored value
    // keeps its decimal.
    ASSERT_TRUE(waitUntil([&] { return line() == QStringLiteral("Ingredients 1850 g, finished 1421 g. 355 g a serving."); }));
    EXPECT_DOUBLE_EQ(stored().toReal(), 1420.6);
    EXPECT_EQ(byName<TvlButton>(editor, QStringLiteral("finishedWeight"))->text(), QStringLiteral("Change the finished weight"));
    click(byName<TvlButton>(editor, QStringLiteral("finishedWeight")));
    ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
    // The field offers the rounded figure, not the stored 1420.6.
    EXPECT_EQ(inTopLayer<NumberField>(QStringLiteral("finishedWeightField"))->text(), QStringLiteral("1421"));
    click(inTopLayer<TvlButton>(QStringLiteral("finishedWeightCancel")));
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
    EXPECT_FALSE(stored().isNull());

    const struct {
        std::optional<QString> typed;
        const char* button;
    } removals[] = {{QStringLiteral("0"), "finishedWeightSave"},
                    {QString(), "finishedWeightSave"},
                    {std::nullopt, "finishedWeightClear"}};
    for (const auto& r : removals) {
        SCOPED_TRACE(r.button);
        // Each round stores a weight first, so the null found at the end is this round's removal
        // and not one left over from the round before.
        weigh(QStringLiteral("900"), "finishedWeightSave");
        ASSERT_TRUE(waitUntil([&] { return !stored().isNull(); }));
        weigh(r.typed, r.button);
        EXPECT_TRUE(waitUntil([&] { return stored().isNull(); }));
    }
    // Without a finished weight the serving goes back to the ingredient weight, again 462.5 g
    // shown as 463.
    EXPECT_TRUE(waitUntil([&] { return line() == QStringLiteral("Ingredients weigh 1850 g. 463 g a serving."); }));

    // Back down: "One fewer" stops at one serving.
    for (int i = 0; i < 3; ++i) {
        // The button is fetched anew on each pass, as the summary may have been rebuilt since the
        // last click. Three passes go from 4 servings to 1, and it must be enabled before each of
        // them.
        auto* fewer = byName<IconButton>(editor, QStringLiteral("servingsFewer"));
        ASSERT_TRUE(fewer->isEnabled());
        const QString before = summaryText(editor, QStringLiteral("servingsCount"));
        click(fewer);
        ASSERT_TRUE(waitUntil([&] { return summaryText(editor, QStringLiteral("servingsCount")) != before; }));
    }
    EXPECT_FALSE(byName<IconButton>(editor, QStringLiteral("servingsFewer"))->isEnabled());
}

TEST_F(RecipeScreensTest, IngredientsAreListedWithTheirWeightAndEnergyAndRemovedAtOnce) {
    const QString beans = data_->food(QStringLiteral("Beans"), 100);
    const QString water = data_->food(QStringLiteral("Water"), std::nullopt);
    const QString inner = recipe(QStringLiteral("Stock"));
    const QString pot = recipe(QStringLiteral("Pot"));
    await(recipes_->addIngredient(pot, beans, 250));
    await(recipes_->addIngredient(pot, water, 500));
    // Nested recipes are put in by a test helper, not through the repository calls used for the
    // foods above.
    test::addNestedRecipe(data_->temp(), pot, inner, 100, 2);
    const QString gone = recipe(QStringLiteral("Gone"));
    test::addNestedRecipe(data_->temp(), pot, gone, 50, 3);
    // The same recipe is nested twice and deleted afterwards, so two ingredients point to a
    // deleted recipe. The notice is expected to name "A deleted recipe" once, not once for each.
    test::addNestedRecipe(data_->temp(), pot, gone, 50, 4);
    await(recipes_->deleteRecipe(gone));
    auto* editor = openEditor(pot);
    ASSERT_TRUE(waitUntil([&] { return editor->findChild<QWidget*>(QStringLiteral("uncountedBox")); }));
    EXPECT_EQ(textOf(editor, QStringLiteral("uncountedText")),
              QStringLiteral("Some ingredients could not be counted: A deleted recipe. The figures below leave them out."));
    const auto rowOf = [&](const QString& name) -> QWidget* {
        // Finds a row through its name label and returns the label's parent, so other labels and
        // buttons can be looked up within that row alone. It gives null when no row has the name,
        // and searches afresh on each call because the rows are rebuilt.
        for (QLabel* l : editor->findChildren<QLabel*>(QStringLiteral("ingredientName"))) {
            if (l->text() == name) return l->parentWidget();
        }
        return nullptr;
    };
    ASSERT_NE(rowOf(QStringLiteral("Beans")), nullptr);
    EXPECT_EQ(textOf(rowOf(QStringLiteral("Beans")), QStringLiteral("ingredientWeight")), QStringLiteral("250 g"));
    // 250 g at 100 kcal per 100 g.
    EXPECT_EQ(textOf(rowOf(QStringLiteral("Beans")), QStringLiteral("ingredientEnergy")), QStringLiteral("250 kcal"));
    // A food without an energy figure gets no energy label at all, rather than one that says 0
    // kcal.
    EXPECT_FALSE(rowOf(QStringLiteral("Water"))->findChild<QLabel*>(QStringLiteral("ingredientEnergy")));
    EXPECT_FALSE(rowOf(QStringLiteral("Beans"))->findChild<QLabel*>(QStringLiteral("nestedRecipeMark")));
    ASSERT_NE(rowOf(QStringLiteral("Stock")), nullptr);
    EXPECT_TRUE(rowOf(QStringLiteral("Stock"))->findChild<QLabel*>(QStringLiteral("nestedRecipeMark")));

    // One click is enough and no dialog is answered. The row goes once the change has come back
    // from the database, hence the wait.
    click(byName<IconButton>(rowOf(QStringLiteral("Water")), QStringLiteral("removeIngredient")));
    EXPECT_TRUE(waitUntil([&] { return rowOf(QStringLiteral("Water")) == nullptr; }));
    // Guards against the removal taking more than the chosen ingredient.
    EXPECT_NE(rowOf(QStringLiteral("Beans")), nullptr);
}

TEST_F(RecipeScreensTest, UsCustomaryWeightsReadInOunces) {
    const QString beans = data_->food(QStringLiteral("Beans"), 100);
    const QString pot = recipe(QStringLiteral("Pot"));
    await(recipes_->addIngredient(pot, beans, 462));
    const RecipeDetail detail = *await(recipes_->detail(pot));
    // The line is built by a static function of the detail and the unit system, so no page has to
    // be opened. 462 g at about 28.35 g an ounce is 16.3 oz, and the single serving weighs the
    // same.
    EXPECT_EQ(RecipeEditorScreen::weightLine(detail, UnitSystem::usCustomary),
              QStringLiteral("Ingredients weigh 16.3 oz. 16.3 oz a serving."));
    const struct {
        double n;
        const char* label;
    } labels[] = {{0.5, "0.5 servings"}, {1, "1 serving"}, {1.5, "1.5 servings"}, {2, "2 servings"}};
    // The singular is for exactly 1; 0.5 and 1.5 take the plural, and whole numbers are written
    // without decimals.
    for (const auto& l : labels) EXPECT_EQ(RecipeEditorScreen::servingsLabel(l.n), QLatin1String(l.label));
}

TEST_F(RecipeScreensTest, LoggingAPortionWritesItToTheDiaryDayAndSaysSo) {
    const QString profile = data_->profile();
    // Logging needs the primary profile, and the scope learns of a new one with a delay, so the
    // test waits until it is known.
    ASSERT_TRUE(waitUntil([&] { return scope_->read(primaryProfileUuidProvider) == profile; }));
    const QString beans = data_->food(QStringLiteral("Beans"), 100);
    const QString pot = recipe(QStringLiteral("Lentil soup"));
    await(recipes_->addIngredient(pot, beans, 800));
    await(recipes_->updateRecipe(pot, 2, std::nullopt));
    auto* editor = openEditor(pot);
    auto* log = appBarAction(editor, QStringLiteral("Log a portion to the diary"));
    // The action stays disabled until the editor has a recipe with something to log.
    ASSERT_TRUE(waitUntil([&] { return log->isEnabled(); }));
    click(log);
    ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
    // The sheet starts at one serving: 800 g / 2 = 400 g, which at 100 kcal per 100 g is also 400
    // kcal.
    EXPECT_EQ(inTopLayer<QLabel>(QStringLiteral("portionFigures"))->text(), QStringLiteral("400 kcal, 400 g"));
    // Half a serving is the least; every step is a half.
    auto* less = inTopLayer<IconButton>(QStringLiteral("portionLess"));
    // Down one step from 1 to 0.5, where the button has to switch itself off.
    click(less);
    EXPECT_EQ(inTopLayer<QLabel>(QStringLiteral("portionCount"))->text(), QStringLiteral("0.5"));
    EXPECT_FALSE(less->isEnabled());
    // Two steps up from 0.5 make 1.5 servings: 1.5 x 400 g = 600 g and 600 kcal.
    click(inTopLayer<IconButton>(QStringLiteral("portionMore")));
    click(inTopLayer<IconButton>(QStringLiteral("portionMore")));
    EXPECT_EQ(inTopLayer<QLabel>(QStringLiteral("portionFigures"))->text(), QStringLiteral("600 kcal, 600 g"));
    EXPECT_TRUE(inTopLayer<TvlChip>(QStringLiteral("portionSlot_dinner"))->isChecked());
    // Dinner is already chosen when the sheet opens, so picking lunch shows that the user's choice
    // is what gets stored.
    click(inTopLayer<TvlChip>(QStringLiteral("portionSlot_lunch")));
    click(inTopLayer<TvlButton>(QStringLiteral("portionLog")));
    // The message is awaited before the table is read, so the queries below do not run ahead of
    // the write.
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Logged 1.5 servings of Lentil soup."); }));
    EXPECT_EQ(test::valueOf(data_->temp(), QStringLiteral("SELECT quantity FROM food_log_items WHERE recipe_uuid = ? "
                                                          "AND slot = 'lunch'"),
                            {SqlValue(pot)})
                  .toReal(),
              1.5);
    // The entry stores the weight worked out for the portion next to the number of servings.
    EXPECT_DOUBLE_EQ(test::valueOf(data_->temp(), QStringLiteral("SELECT grams_resolved FROM food_log_items"))
                         .toReal(),
                     600);

    // Cancel logs nothing more.
    click(log);
    ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
    // The sheet opens at one serving again; the 1.5 logged before is not remembered.
    EXPECT_EQ(inTopLayer<QLabel>(QStringLiteral("portionCount"))->text(), QStringLiteral("1"));
    click(inTopLayer<TvlButton>(QStringLiteral("portionCancel")));
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
    // Gives a wrongly started write time to finish, so that the count of 1 would reveal it.
    settle();
    EXPECT_EQ(test::valueOf(data_->temp(), QStringLiteral("SELECT COUNT(*) FROM food_log_items")).toInteger(), 1);
}

TEST_F(RecipeScreensTest, DeletingAsksFirstThenClosesTheEditorAndLeavesTheList) {
    const QString pot = recipe(QStringLiteral("Pot"));
    auto* list = openList();
    ASSERT_TRUE(waitUntil([&] { return test::paintedRowOf(list, QStringLiteral("recipesList"), pot) >= 0; }));
    // The rows are painted and have no widgets of their own, so the click goes to the place where
    // this recipe's row is drawn.
    ASSERT_TRUE(test::clickPaintedRow(list, QStringLiteral("recipesList"), pot));
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 1; }));
    auto* editor = dynamic_cast<RecipeEditorScreen*>(stack_->top());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(waitUntil([&] { return editor->appBar()->title() == QStringLiteral("Pot"); }));

    // The scripted answer is set before the click, so that it is ready when the page asks.
    services_->answerConfirmation(false);
    click(appBarAction(editor, QStringLiteral("Delete this recipe")));
    ASSERT_TRUE(waitUntil([&] { return services_->confirmations().size() == 1; }));
    EXPECT_EQ(services_->confirmations().front().title, QStringLiteral("Delete \"Pot\"?"));
    // After a refusal nothing changes that could be waited for, so pending work is run first and
    // then the recipe and the open editor are checked.
    settle();
    EXPECT_EQ(liveRecipes(), 1);
    EXPECT_EQ(stack_->depth(), 1);

    // The same action again, now accepted: the editor has to close by itself, since the test does
    // not pop it.
    services_->answerConfirmation(true);
    click(appBarAction(editor, QStringLiteral("Delete this recipe")));
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 0; }));
    EXPECT_EQ(liveRecipes(), 0);
    // It was the only recipe, so the list underneath must notice the deletion and show its message
    // for an empty list.
    EXPECT_TRUE(waitUntil([&] { return byName<QLabel>(list, QStringLiteral("recipesMessage"))->isVisible(); }));
}

TEST_F(RecipeScreensTest, TheEditorOfAMissingRecipeSaysSo) {
    // An id that no recipe in this fresh database has. openEditor returns here because the message
    // becomes visible; no summary is built.
    auto* editor = openEditor(QStringLiteral("00000000-0000-4000-8000-000000000000"));
    EXPECT_TRUE(waitUntil([&] {
        return byName<QLabel>(editor, QStringLiteral("recipeEditorMessage"))->text() ==
               QStringLiteral("That recipe no longer exists.");
    }));
    // With no recipe there is nothing to add an ingredient to, so the button is hidden and not
    // just disabled.
    EXPECT_FALSE(byName<ExtendedFab>(editor, QStringLiteral("addIngredient"))->isVisible());
}

}  // namespace
}  // namespace tvl
