// The shopping-list pages over a real database: the lists and what is left on each, starting a list empty or from a
// diet plan, one list's items by category with their ticks, and its menu.

#include "features/nutrition/shopping/grocery_screen.h"

#include "data/nutrition/own_foods.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/chips.h"
#include "platform/ui/fab.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/section_label.h"
#include "state/nutrition/grocery_providers.h"

#include "diet_plan_fixture.h"
#include "support/painted_rows.h"

#include <QCheckBox>
#include <QPointer>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::typeText;
using test::waitUntil;

// Drives the shopping-list pages through their own widgets, then checks both what is on screen and
// what the tables hold. SetUp puts the window, the provider scope and a separate repository,
// lists_, over one database. A test either works through the page's buttons and sheets or prepares
// rows with lists_ before the page opens. Writes and page loads finish later than the click that
// starts them, so a check on their result waits for it first. The helpers at the top open the
// pages, fill the new-list sheet and read the painted rows by list uuid.
class GroceryScreensTest : public test::DietPlanWindowTest {
protected:
    // The base set-up runs first because data_ is used straight after it. lists_ is given the same
    // database as the fixture's data, so rows it writes are rows the page can load.
    void SetUp() override {
        DietPlanWindowTest::SetUp();
        makeScope();
        lists_ = std::make_shared<GroceryRepository>(data_->temp().database());
    }
    GroceryScreen* openLists() { return showPage(new GroceryScreen(*scope_)); }
    // Waits until the provider reports the new profile, not just until the row is written. A test
    // that pressed Create sooner could still get the answer meant for a missing profile. The wait
    // is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    QString withProfile() {
        const QString uuid = data_->profile();
        EXPECT_TRUE(waitUntil([&] { return scope_->read(primaryProfileUuidProvider) == uuid; }));
        return uuid;
    }
    qint64 count(const QString& sql) { return test::valueOf(data_->temp(), sql).toInteger(); }
    // Opens the new-list sheet, fills it and presses Create.
    void newList(const QString& name, int planIndex = 0, std::optional<int> days = std::nullopt) {
        click(byName<ExtendedFab>(stack_, QStringLiteral("newList")));
        // A failed ASSERT leaves this helper only, and the calling test carries on. Callers
        // therefore check the outcome themselves, through the message shown or through
        // openedList().
        ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
        typeText(inTopLayer<QLineEdit>(QStringLiteral("newListName")), name);
        // Index 0 leaves the sheet's own first choice alone, which makes an empty list. The slider
        // is touched just when a day count is passed, so otherwise its starting value stands.
        if (planIndex > 0) inTopLayer<QComboBox>(QStringLiteral("buildFrom"))->setCurrentIndex(planIndex);
        if (days) inTopLayer<QSlider>(QStringLiteral("daysSlider"))->setValue(*days);
        click(inTopLayer<TvlButton>(QStringLiteral("newListCreate")));
    }
    // Depth 0 is the lists page itself, so depth 1 means exactly one page was pushed over it.
    // Gives null when no page came or when the top page is of another type, so each caller must
    // check for null before using it.
    GroceryListScreen* openedList() {
        EXPECT_TRUE(waitUntil([&] { return stack_->depth() == 1; }));
        return stack_->depth() == 1 ? dynamic_cast<GroceryListScreen*>(stack_->top()) : nullptr;
    }
    // The lists' rows are painted: each is found by its list in the page's model.
    QString status(QWidget* page, const QString& listUuid) {
        return test::paintedRowText(page, QStringLiteral("groceryLists"), listUuid);
    }
    // The row lookup gives a negative index when the model has no row for the list, so this tells
    // a list that is filtered out or gone from one that is merely blank.
    bool shown(QWidget* page, const QString& listUuid) {
        return test::paintedRowOf(page, QStringLiteral("groceryLists"), listUuid) >= 0;
    }
    // Reads the text at the row's trailing edge, which is where a put-away list is marked. For a
    // list still in use it is empty.
    QString tagOf(QWidget* page, const QString& listUuid) {
        return test::paintedRowText(page, QStringLiteral("groceryLists"), listUuid, RowDelegate::trailingRole);
    }

    std::shared_ptr<GroceryRepository> lists_;
};

TEST_F(GroceryScreensTest, WithoutAProfileNothingIsWrittenAndTheUserIsTold) {
    auto* page = openLists();
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QLabel*>(QStringLiteral("emptyTitle")); }));
    // The name is a good one, so the missing profile is the one reason left for Create to be
    // refused.
    newList(QStringLiteral("Weekly shop"));
    EXPECT_TRUE(waitUntil([&] { return snack() == QStringLiteral("There is no profile to keep the list for yet."); }));
    // Read after the message has appeared, when the refusal is already decided. Checked any
    // earlier, a count of zero could just mean the write had not landed yet.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM grocery_lists")), 0);
    EXPECT_EQ(stack_->depth(), 0);
}

TEST_F(GroceryScreensTest, AnEmptyListIsMadeByNameAndFilledTickedAndEmptiedByHand) {
    withProfile();
    auto* page = openLists();
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QLabel*>(QStringLiteral("emptyTitle")); }));
    // No plans: the sheet says so, and a blank name creates nothing.
    click(byName<ExtendedFab>(page, QStringLiteral("newList")));
    ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
    EXPECT_TRUE(inTopLayer<QLabel>(QStringLiteral("noPlansNote"))->isVisible());
    // The name field has not been touched. The sheet staying open is the sign of refusal here.
    click(inTopLayer<TvlButton>(QStringLiteral("newListCreate")));
    EXPECT_FALSE(host().modalLayers().isEmpty());
    // This sheet has to be gone before newList() runs: its wait for a modal layer would be met at
    // once by the old one, and the fields could be taken from the wrong sheet.
    click(inTopLayer<TvlButton>(QStringLiteral("newListCancel")));
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));

    newList(QStringLiteral("Weekly shop"));
    GroceryListScreen* list = openedList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitUntil([&] { return list->appBar()->title() == QStringLiteral("Weekly shop"); }));
    EXPECT_EQ(byName<QLabel>(list, QStringLiteral("groceryListMessage"))->text(), QStringLiteral("Nothing on this list yet."));

    const auto add = [&](const QString& typed, const char* button) {
        // The button is off while the previous item is being written.
        auto* fab = byName<ExtendedFab>(list, QStringLiteral("addItem"));
        ASSERT_TRUE(waitUntil([&] { return fab->isEnabled(); }));
        click(fab);
        ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
        typeText(inTopLayer<QLineEdit>(QStringLiteral("addItemField")), typed);
        click(inTopLayer<TvlButton>(QLatin1String(button)));
        // Confirm and Cancel both close the sheet, so this wait serves either button but does not
        // prove that anything was written. The checks on the table and the rows do that.
        ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
        settle();
    };
    // Three spaces confirmed and a good name cancelled must both leave the table empty. Unlike the
    // new-list sheet, which stays open on a blank name, this one closes.
    add(QStringLiteral("   "), "addItemConfirm");
    add(QStringLiteral("Milk"), "addItemCancel");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM grocery_list_items")), 0);
    // The spaces round the name must be gone before it is stored: the query below compares with
    // exactly 'Milk' and would count 0 for "  Milk ".
    add(QStringLiteral("  Milk "), "addItemConfirm");
    add(QStringLiteral("Eggs"), "addItemConfirm");
    ASSERT_TRUE(waitUntil([&] { return list->findChildren<QCheckBox*>(QStringLiteral("itemTick")).size() == 2; }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM grocery_list_items WHERE label = 'Milk'")), 1);
    // Neither has a category: both are listed under "OTHER".
    ASSERT_EQ(list->findChildren<SectionLabel*>(QStringLiteral("categoryHeading")).size(), 1);
    EXPECT_EQ(list->findChildren<SectionLabel*>(QStringLiteral("categoryHeading")).front()->text(), QStringLiteral("OTHER"));

    // The box of `label` as the user sees it: the rows are made again when a write lands, so the one clicked is
    // one already shown.
    const auto shownBox = [&](const QString& label) {
        // The pointer turns null by itself if the box is destroyed, so a row rebuilt during the
        // wait gives null and not a dangling address. An empty label accepts whichever visible box
        // the search meets last.
        QPointer<QCheckBox> found;
        waitUntil([&] {
            for (QCheckBox* box : list->findChildren<QCheckBox*>(QStringLiteral("itemTick")))
                if (box->isVisible() && (label.isEmpty() || box->accessibleName() == label)) found = box;
            return !found.isNull();
        });
        return found.data();
    };
    const auto tick = [&](const QString& label) {
        QCheckBox* box = shownBox(label);
        if (!box) {
            // Records the failure and leaves the lambda, so a missing row is reported by name and
            // the click does not run on a null box.
            ADD_FAILURE() << "no item " << label.toStdString();
            return;
        }
        click(box);
    };
    tick(QStringLiteral("Milk"));
    EXPECT_TRUE(waitUntil([&] { return count(QStringLiteral("SELECT COUNT(*) FROM grocery_list_items WHERE checked = 1")) == 1; }));
    // The test has made a single list, so the query needs no condition to find it.
    const QString listUuid = test::valueOf(data_->temp(), QStringLiteral("SELECT uuid FROM grocery_lists")).toText();
    // Back on the lists page, the card follows.
    ASSERT_TRUE(waitUntil([&] { return status(page, listUuid) == QStringLiteral("1 of 2 left"); }))
        << status(page, listUuid).toStdString();
    // Milk is already ticked. With one of two items open the card read "1 of 2 left"; with none
    // open the wording changes to "All 2 done" and does not count down to zero.
    tick(QStringLiteral("Eggs"));
    EXPECT_TRUE(waitUntil([&] { return status(page, listUuid) == QStringLiteral("All 2 done"); }));

    // "Untick everything" stays on the list with every box cleared.
    list->runMenuEntry(QStringLiteral("reset"));
    // The boxes are looked up again on each try because the rows are remade when the write lands.
    // The size is tested first, which keeps the two index reads in range while the rows are being
    // replaced.
    EXPECT_TRUE(waitUntil([&] {
        const QList<QCheckBox*> boxes = list->findChildren<QCheckBox*>(QStringLiteral("itemTick"));
        return boxes.size() == 2 && !boxes[0]->isChecked() && !boxes[1]->isChecked();
    }));
    EXPECT_EQ(stack_->top(), list);

    // Removing asks nothing.
    QCheckBox* first = shownBox(QString());
    ASSERT_NE(first, nullptr);
    // An item's box and its remove button share a parent, so searching from there hits the button
    // of that same row. Which item goes does not matter, as just the number left is checked.
    click(byName<IconButton>(first->parentWidget(), QStringLiteral("removeItem")));
    EXPECT_TRUE(waitUntil([&] { return list->findChildren<QCheckBox*>(QStringLiteral("itemTick")).size() == 1; }));
}

TEST_F(GroceryScreensTest, AListBuiltFromAPlanIsNamedAfterItAndAPlanWithoutDaysIsRefused) {
    withProfile();
    const QString cut = data_->plan(QStringLiteral("Cut"));
    const QString oats = data_->food(QStringLiteral("Oats"), 380);
    // One day, one meal and one food: the built list must therefore show exactly one item, however
    // many days are shopped for. The second plan gets no day at all, which is what its refusal
    // rests on.
    data_->item(data_->meal(data_->day(cut), MealSlot::breakfast), oats, 80);
    data_->plan(QStringLiteral("Empty"));
    auto* page = openLists();
    // The plans have to be loaded before the sheet opens, so that its box can offer them by name.
    ASSERT_TRUE(waitUntil([&] { return scope_->read(dietPlansProvider).hasData(); }));

    // The days slider shows only while a plan is chosen and stays within 1 to 28.
    click(byName<ExtendedFab>(page, QStringLiteral("newList")));
    ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
    auto* from = inTopLayer<QComboBox>(QStringLiteral("buildFrom"));
    auto* slider = inTopLayer<QSlider>(QStringLiteral("daysSlider"));
    EXPECT_FALSE(slider->isVisible());
    from->setCurrentIndex(from->findText(QStringLiteral("Cut")));
    EXPECT_TRUE(slider->isVisible());
    EXPECT_EQ(inTopLayer<QLabel>(QStringLiteral("daysCaption"))->text(), QStringLiteral("Shopping for 7 days"));
    slider->setValue(1);
    EXPECT_EQ(inTopLayer<QLabel>(QStringLiteral("daysCaption"))->text(), QStringLiteral("Shopping for 1 day"));
    // A slider pulls a value beyond its range back to the nearest end, so asking for 40 gives 28.
    // It is then set to 14, the number that must turn up in the new list's title.
    slider->setValue(40);
    EXPECT_EQ(slider->value(), 28);
    slider->setValue(14);
    click(inTopLayer<TvlButton>(QStringLiteral("newListCreate")));
    GroceryListScreen* list = openedList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(waitUntil([&] { return list->appBar()->title() == QStringLiteral("Cut \u2014 14 days"); }));
    EXPECT_TRUE(waitUntil([&] { return list->findChildren<QCheckBox*>(QStringLiteral("itemTick")).size() == 1; }));
    list->runMenuEntry(QStringLiteral("delete"));
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 0; }));

    click(byName<ExtendedFab>(page, QStringLiteral("newList")));
    ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
    // The first sheet has closed, so the old pointer must not be used again. Both the sheet and
    // its plan box are looked up afresh.
    from = inTopLayer<QComboBox>(QStringLiteral("buildFrom"));
    from->setCurrentIndex(from->findText(QStringLiteral("Empty")));
    click(inTopLayer<TvlButton>(QStringLiteral("newListCreate")));
    EXPECT_TRUE(waitUntil([&] { return snack() == GroceryRepository::noDaysMessage; }));
    EXPECT_EQ(stack_->depth(), 0);
    // Deleted lists are told apart by deleted_at, so the query leaves out the "Cut" list removed
    // above. Zero then means that the refused plan left no half-made list behind.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM grocery_lists WHERE deleted_at IS NULL")), 0);
}

TEST_F(GroceryScreensTest, TheListMenuOpensAtItsButtonAndRunsTheEntryChosen) {
    const QString profile = withProfile();
    // The list and its item are written, and awaited, before the page is made, so its first load
    // can already include them.
    const QString shop = await(lists_->createList(QStringLiteral("Shop"), profile));
    await(lists_->addItem(QStringLiteral("Milk"), shop));
    auto* page = openLists();
    ASSERT_TRUE(waitUntil([&] { return status(page, shop) == QStringLiteral("1 of 1 left"); }));
    page->openList(shop);
    GroceryListScreen* list = openedList();
    ASSERT_NE(list, nullptr);
    auto* button = byName<QToolButton>(list, QStringLiteral("listMenu"));
    ASSERT_TRUE(waitUntil([&] { return button->isVisible(); }));
    click(button);
    ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
    // The last layer is the topmost one. The cast gives null if anything but an anchored menu was
    // opened, which the next check catches before the menu is used.
    auto* menu = qobject_cast<AnchoredMenu*>(host().modalLayers().last());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->anchor(), button);
    // Emptied first, so that the text compared below can have come from this copy alone.
    QGuiApplication::clipboard()->clear();
    click(inTopLayer(QStringLiteral("listMenuCopy")));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("List copied."); }));
    EXPECT_TRUE(host().modalLayers().isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Shop\n\nOther:\n  [ ] Milk\n"));
}

TEST_F(GroceryScreensTest, TheMenuCopiesPutsAwayAndDeletes) {
    const QString profile = withProfile();
    const QString shop = await(lists_->createList(QStringLiteral("Shop"), profile));
    await(lists_->addItem(QStringLiteral("Milk"), shop));
    const QString apples = await(lists_->addItem(QStringLiteral("Apples"), shop));
    // The category and the shown quantity are set straight in the table, because the item was
    // added by its name alone. Milk is left without either, which gives one item of each kind for
    // the headings and the copied text.
    test::execute(data_->temp(), QStringLiteral("UPDATE grocery_list_items SET category = 'Fruit', display_quantity = "
                                                "'1 kg' WHERE uuid = ?"),
                  {SqlValue(apples)});
    const QString spare = await(lists_->createList(QStringLiteral("Spare"), profile));
    auto* page = openLists();
    ASSERT_TRUE(waitUntil([&] { return status(page, shop) == QStringLiteral("2 of 2 left"); }));
    // Each card loads its own list: the second may still be on its way.
    EXPECT_TRUE(waitUntil([&] { return status(page, spare) == QStringLiteral("Nothing on it yet"); }));
    page->openList(shop);
    GroceryListScreen* list = openedList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitUntil([&] { return list->findChildren<SectionLabel*>(QStringLiteral("categoryHeading")).size() == 2; }));
    // Named categories first, "Other" last.
    QList<SectionLabel*> headings = list->findChildren<SectionLabel*>(QStringLiteral("categoryHeading"));
    // Child widgets come back in the order of the object tree, which need not be their order on
    // screen. Sorting by y makes front() the top heading and back() the bottom one.
    std::sort(headings.begin(), headings.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    EXPECT_EQ(headings.front()->text(), QStringLiteral("FRUIT"));
    EXPECT_EQ(headings.back()->text(), QStringLiteral("OTHER"));

    QGuiApplication::clipboard()->clear();
    list->runMenuEntry(QStringLiteral("copy"));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("List copied."); }));
    // An item with a quantity has it after two spaces, as in "Apples  1 kg", and Milk has nothing
    // after its name. The text uses "Fruit" and "Other" where the page's headings are in capitals.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Shop\n\nFruit:\n  [ ] Apples  1 kg\n\nOther:\n  [ ] Milk\n"));

    list->runMenuEntry(QStringLiteral("archive"));
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 0; }));
    EXPECT_TRUE(waitUntil([&] { return !shown(page, shop); }));
    // The chip adds the put-away lists to those in use and does not swap one set for the other, so
    // both rows must be there and just one of them tagged. A second press hides the put-away one
    // again.
    click(byName<TvlChip>(page, QStringLiteral("showPutAway")));
    ASSERT_TRUE(waitUntil([&] { return shown(page, shop); }));
    EXPECT_EQ(tagOf(page, shop), QStringLiteral("Put away"));
    ASSERT_TRUE(shown(page, spare));
    EXPECT_EQ(tagOf(page, spare), QString());
    click(byName<TvlChip>(page, QStringLiteral("showPutAway")));
    EXPECT_TRUE(waitUntil([&] { return !shown(page, shop); }));

    // A list that has gone copies nothing and does not claim it did.
    page->openList(spare);
    list = openedList();
    ASSERT_NE(list, nullptr);
    // Deleted through the repository while its page is open, so the page still stands and its menu
    // entry can be run on a list that no longer exists.
    await(lists_->deleteList(spare));
    // A known text is put on the clipboard because an empty one could not show whether a failed
    // copy had wiped it.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    list->runMenuEntry(QStringLiteral("copy"));
    EXPECT_TRUE(waitUntil([&] { return snack() == QStringLiteral("That list is gone."); }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_TRUE(waitUntil([&] {
        return byName<QLabel>(list, QStringLiteral("groceryListMessage"))->text() == QStringLiteral("That list is gone.");
    }));
}

TEST_F(GroceryScreensTest, EveryWriteRaisesTheRevisionAndAFailedOneDoesNot) {
    const QString profile = withProfile();
    // Created through the repository before the revision is read, so the figure kept in `before`
    // is the starting point for the writes made through the actions.
    const QString shop = await(lists_->createList(QStringLiteral("Shop"), profile));
    const GroceryActions actions = scope_->read(groceryActionsProvider);
    const int before = scope_->read(groceryRevisionProvider);
    await(actions.addItem(QStringLiteral("Milk"), shop));
    EXPECT_EQ(scope_->read(groceryRevisionProvider), before + 1);
    // A blank name makes the write fail, and await passes that on as an exception. The revision
    // must still be before + 1 afterwards, as it must be after the list is merely read as text.
    EXPECT_THROW(await(actions.addItem(QStringLiteral("  "), shop)), std::exception);
    EXPECT_EQ(scope_->read(groceryRevisionProvider), before + 1);
    (void)await(actions.asText(shop));
    EXPECT_EQ(scope_->read(groceryRevisionProvider), before + 1);
    await(actions.deleteList(shop));
    // Having data with no value inside means the list was looked up and not found. Testing for the
    // missing value alone would not tell that from a load still under way.
    EXPECT_TRUE(waitUntil([&] {
        const auto& v = scope_->read(groceryListProvider(shop));
        return v.hasData() && !v.value().has_value();
    }));
}

}  // namespace
}  // namespace tvl
