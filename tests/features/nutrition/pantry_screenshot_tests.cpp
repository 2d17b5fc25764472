// Pictures of the recipe, shopping-list and stock pages and their sheets, at a wide and a narrow window in both
// themes, saved under the build tree (screenshots/nutrition/) for a person to look at. The checks make sure each
// picture shows what its name says.

#include "features/nutrition/inventory/inventory_screen.h"
#include "features/nutrition/recipes/recipe_editor_screen.h"
#include "features/nutrition/recipes/recipes_screen.h"
#include "features/nutrition/shopping/grocery_screen.h"

#include "data/repositories/nutrition/grocery_repository.h"
#include "data/repositories/nutrition/inventory_repository.h"
#include "data/repositories/nutrition/recipe_repository.h"
#include "platform/ui/fab.h"
#include "state/nutrition/water_providers.h"

#include "diet_plan_fixture.h"
#include "support/painted_rows.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::waitUntil;

// Adds nothing to its base; the separate class gives these pictures their own suite name.
class PantryScreenshots : public test::NutritionScreenshotTest {};

// The data is written once, before the loops, and every round shows the same rows. Inside the
// loops sheets are opened and closed without confirming anything, so no round is meant to change
// what the next one shows.
TEST_F(PantryScreenshots, RecipesShoppingListsAndStock) {
    const QString profile = data_->profile();
    const QString lentils = data_->food(QStringLiteral("Lentils, red, dry"), 358, 24);
    // No energy figure and an overlong name, so the pictures also cover a missing value and text
    // that has to fit the narrow window.
    const QString stock = data_->food(QStringLiteral("Vegetable stock, low salt, from a carton with a very long name"),
                                      std::nullopt);
    const RecipeRepository recipes(data_->temp().database());
    const QString soup = await(recipes.createRecipe(QStringLiteral("Lentil soup")));
    await(recipes.addIngredient(soup, lentils, 300));
    await(recipes.addIngredient(soup, stock, 1200));
    // Four servings of a finished weight of 1420 g, below the 1500 g of ingredients, so the editor
    // has both weights to show, with 355 g a serving.
    await(recipes.updateRecipe(soup, 4, 1420));
    await(recipes.createRecipe(QStringLiteral("A recipe with a name long enough to need more than one line here")));
    const GroceryRepository groceries(data_->temp().database());
    const QString shop = await(groceries.createList(QStringLiteral("Weekly shop"), profile));
    for (const char* label : {"Milk", "Eggs", "Bread", "Tomatoes, chopped, in tins"}) {
        await(groceries.addItem(QLatin1String(label), shop));
    }
    // This item's id is kept because ticking it needs one. It is the fifth item, and the only one
    // ticked.
    const QString done = await(groceries.addItem(QStringLiteral("Coffee"), shop));
    await(groceries.setChecked(done, true));
    const InventoryRepository inventory(data_->temp().database());
    // The three stock items fill in different numbers of the optional arguments, so the page is
    // pictured with full and with sparse rows.
    await(inventory.addItem(QStringLiteral("Creatine monohydrate"), 12, QStringLiteral("servings"),
                            QStringLiteral("0.40"), 14.0, QStringLiteral("Kitchen shelf")));
    await(inventory.addItem(QStringLiteral("Lifting straps"), 1, QStringLiteral("pairs")));
    await(inventory.addItem(QStringLiteral("Chalk"), 3, QStringLiteral("blocks"), QStringLiteral("2.50")));

    const struct {
        int w, h;
    } sizes[] = {{1440, 900}, {500, 800}};
    for (const bool dark : {true, false}) {
        // The theme is set before the window and its pages are made, so everything in the round is
        // built under it.
        applyTheme(dark);
        for (const auto& s : sizes) {
            // Part of each picture's name, such as "recipes-1440x900-dark", which keeps the four
            // rounds from overwriting one another.
            const QString tag =
                QStringLiteral("%1x%2-%3").arg(s.w).arg(s.h).arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            fresh(s.w, s.h);
            // The pages are handed to the stack and not deleted here. No pointer to a page is used
            // after that page has been popped.
            auto* list = new RecipesScreen(*scope_);
            stack_->setBase(list);
            // Pages fill in after they are shown, so each picture waits for something that exists
            // once the data has arrived; here, the soup's painted row.
            ASSERT_TRUE(waitUntil(
                [&] { return !test::paintedRowText(list, QStringLiteral("recipesList"), soup).isEmpty(); }));
            save(QStringLiteral("recipes-") + tag);
            click(byName<ExtendedFab>(list, QStringLiteral("newRecipe")));
            ASSERT_TRUE(waitUntil([&] { return sheetUp(); }));
            save(QStringLiteral("new-recipe-") + tag);
            closeSheet();

            list->openRecipe(soup);
            // openRecipe() returns no page, so the editor is taken from the top of the stack. The
            // cast gives null if another page is there, and the assertion stops the test before it
            // is used.
            auto* editor = dynamic_cast<RecipeEditorScreen*>(stack_->top());
            ASSERT_NE(editor, nullptr);
            ASSERT_TRUE(waitUntil([&] { return editor->findChild<QWidget*>(QStringLiteral("recipeSummary")); }));
            save(QStringLiteral("recipe-editor-") + tag);
            click(byName<TvlButton>(editor, QStringLiteral("finishedWeight")));
            ASSERT_TRUE(waitUntil([&] { return sheetUp(); }));
            save(QStringLiteral("recipe-finished-weight-") + tag);
            closeSheet();
            click(appBarAction(editor, QStringLiteral("Log a portion to the diary")));
            ASSERT_TRUE(waitUntil([&] { return sheetUp(); }));
            save(QStringLiteral("recipe-portion-") + tag);
            closeSheet();
            // Back to the recipe list, which stays at the base while the shopping and stock pages
            // are pushed over it.
            stack_->pop();

            auto* lists = new GroceryScreen(*scope_);
            stack_->push(lists);
            ASSERT_TRUE(waitUntil([&] {
                return !test::paintedRowText(lists, QStringLiteral("groceryLists"), shop).isEmpty();
            }));
            save(QStringLiteral("shopping-lists-") + tag);
            click(byName<ExtendedFab>(lists, QStringLiteral("newList")));
            ASSERT_TRUE(waitUntil([&] { return sheetUp(); }));
            save(QStringLiteral("new-shopping-list-") + tag);
            closeSheet();
            lists->openList(shop);
            auto* listPage = dynamic_cast<GroceryListScreen*>(stack_->top());
            ASSERT_NE(listPage, nullptr);
            // Four open items and the ticked one: the page must show ticked items too before the
            // picture is taken.
            ASSERT_TRUE(waitUntil([&] { return listPage->findChildren<QCheckBox*>(QStringLiteral("itemTick")).size() == 5; }));
            save(QStringLiteral("shopping-list-") + tag);
            // Two pages were pushed, the overview of lists and the opened list, so two pops are
            // needed.
            stack_->pop();
            stack_->pop();

            auto* stockPage = new InventoryScreen(*scope_);
            stack_->push(stockPage);
            // Waiting for the value card means the picture includes the stock's worth as well as
            // the items.
            ASSERT_TRUE(waitUntil([&] { return stockPage->findChild<QWidget*>(QStringLiteral("valueCard")); }));
            save(QStringLiteral("inventory-") + tag);
            click(byName<ExtendedFab>(stockPage, QStringLiteral("addInventoryItem")));
            ASSERT_TRUE(waitUntil([&] { return sheetUp(); }));
            save(QStringLiteral("inventory-add-") + tag);
            closeSheet();
            stack_->pop();
        }
    }
}

}  // namespace
}  // namespace tvl
