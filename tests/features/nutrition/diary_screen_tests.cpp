/*
 * Drives the food diary in a real window against a test database and checks what it shows and what
 * it stores. A test creates a profile, opens the diary, writes entries through the app's actions
 * or the screen's own controls, and then waits for labels, rows or table counts to catch up. The
 * waiting matters because the screen follows a write in its own time. The fixture's helpers look
 * widgets up by object name, so those names are part of what is tested. A few tests call the
 * static text functions directly, without opening a window.
 */
#include "data/repositories/nutrition/diet_plan_repository.h"
#include "features/nutrition/diary/diary_entries.h"
#include "features/nutrition/diary_window.h"
#include "platform/ui/card.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/theme_host.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::addFood;
using test::addServing;
using test::await;
using test::byName;
using test::byText;
using test::click;
using test::localTime;
using test::waitUntil;

const QString diaryKcal = nutrient::energyKcal;
const QString diaryProtein = nutrient::protein;
const QString diaryCarb = nutrient::carbohydrate;
const QString diaryFat = nutrient::fat;

// Adds to the window fixture the lookups that the tests share: blocks by slot, visible rows by
// position, and the number of stored entries.
class DiaryScreenTest : public test::DiaryWindowTest {
protected:
    // Empty until a test creates a profile, through start() or by itself; needed where a goal is
    // written straight to the repository.
    QString profile;

    // The menu named `name` that is up now (a closed one may linger hidden until its deletion), or null.
    QWidget* shownMenu(const QString& name) {
        for (QWidget* menu : window_->findChildren<QWidget*>(name)) {
            if (menu->isVisible()) return menu;
        }
        return nullptr;
    }

    // Creates the profile before the window opens. Tests that need another window size, or
    // something set up between the two steps, call createProfile and open themselves.
    void start(UnitSystemValue units = UnitSystemValue::metric) {
        profile = app.createProfile(units);
        ASSERT_TRUE(open());
    }
    // Takes the name without its prefix, so "snack" finds "slot_snack", and waits for the block to
    // appear.
    QWidget* slot(const QString& name) { return awaitIn(window_.get(), QStringLiteral("slot_") + name); }
    // Leaves out hidden blocks. The names come in the order in which findChildren meets the
    // widgets, and the tests compare that order with the one expected on the page.
    QStringList slotNames() {
        QStringList out;
        for (QWidget* w : diary()->findChildren<QWidget*>()) {
            if (w->objectName().startsWith(QStringLiteral("slot_")) && w->isVisible()) out << w->objectName();
        }
        return out;
    }
    // Counts visible rows over the whole day, not within one block: with one entry at breakfast
    // and one at lunch, row(1) is the lunch entry. It polls until that many rows are there and
    // throws if they never come, so callers can use the result without a null check.
    DiaryRow* row(int index = 0) {
        DiaryRow* found = nullptr;
        waitUntil([&] {
            const QList<DiaryRow*> rows = diary()->findChildren<DiaryRow*>();
            QList<DiaryRow*> visible;
            for (DiaryRow* r : rows) {
                if (r->isVisible()) visible << r;
            }
            // Set anew on each poll, so a row seen in an earlier poll but gone since is not
            // returned.
            found = index < visible.size() ? visible[index] : nullptr;
            return found != nullptr;
        });
        if (!found) throw test::WidgetProblem(QStringLiteral("no diary row %1").arg(index));
        return found;
    }
    // Returns once the entry is logged, which may be before the screen shows it; follow it with
    // shows, row or waitUntil before reading a widget.
    void quick(MealSlot slot, std::optional<double> energy, std::optional<double> p = std::nullopt,
               const QString& label = QStringLiteral("Shake")) {
        await(app.actions().logQuickMacros(slot, label, energy, p, std::nullopt, std::nullopt));
    }
    // Counts the table itself with no filter on day, slot or profile, so a test can tell a stored
    // change from one that is only drawn.
    int entries() {
        return static_cast<int>(
            test::valueOf(app.temp(), QStringLiteral("SELECT COUNT(*) FROM food_log_items")).toInteger());
    }
};

// The expected date is written out, so this test and the day bar test rely on the fixture's today
// being 14 March 2026.
TEST_F(DiaryScreenTest, AnEmptyDayShowsTheFourMainMealsAndNoTarget) {
    start();
    ASSERT_TRUE(shows(QStringLiteral("eatenEnergy"), QStringLiteral("0")));
    EXPECT_EQ(slotNames(), (QStringList{QStringLiteral("slot_breakfast"), QStringLiteral("slot_lunch"),
                                        QStringLiteral("slot_dinner"), QStringLiteral("slot_snack")}));
    EXPECT_TRUE(shows(QStringLiteral("energyTarget"), QStringLiteral("kcal")));
    EXPECT_TRUE(shows(QStringLiteral("energyRemaining"), QStringLiteral("Set a target")));
    EXPECT_TRUE(shows(QStringLiteral("macroProteinText"), QStringLiteral("0 g")));
    EXPECT_EQ(byName(slot(QStringLiteral("snack")), QStringLiteral("addFood"))->property("text").toString(),
              QStringLiteral("Add to snacks"));
    // An empty block must have no energy label at all, not one that reads 0.
    EXPECT_EQ(slot(QStringLiteral("breakfast"))->findChildren<QLabel*>(QStringLiteral("slotEnergy")).size(), 0);
    EXPECT_TRUE(shows(QStringLiteral("dayTitle"), QStringLiteral("Today")));
    EXPECT_TRUE(shows(QStringLiteral("dayDate"), QStringLiteral("14 March 2026")));
    EXPECT_FALSE(byName(diary(), QStringLiteral("todayButton"))->isVisible());
    EXPECT_EQ(diary()->findChild<QWidget*>(QStringLiteral("diaryBack")), nullptr);
}

TEST_F(DiaryScreenTest, WorkoutSlotsAppearWithTheirEntriesAndOtherEntriesAreListedToo) {
    start();
    quick(MealSlot::preWorkout, 150);
    ASSERT_TRUE(waitUntil([&] { return slotNames().contains(QStringLiteral("slot_preWorkout")); }));
    EXPECT_EQ(slotNames().indexOf(QStringLiteral("slot_preWorkout")), 4);  // after Snacks
    EXPECT_TRUE(shows(QStringLiteral("slotEnergy"), QStringLiteral("150 kcal"), slot(QStringLiteral("preWorkout"))));
    // The only entry is at lunch or anywhere else no longer relevant here: row() is the
    // pre-workout one, and removing it through the actions asks no question. The block must go
    // with its last entry.
    await(app.actions().remove(row()->item().item.uuid));
    ASSERT_TRUE(waitUntil([&] { return !slotNames().contains(QStringLiteral("slot_preWorkout")); }));

    // An entry in the slot "other" counts in the totals and has a block of its own, where it can be removed.
    quick(MealSlot::other, 90, std::nullopt, QStringLiteral("Leftovers"));
    ASSERT_TRUE(shows(QStringLiteral("eatenEnergy"), QStringLiteral("90")));
    QWidget* other = slot(QStringLiteral("other"));
    EXPECT_TRUE(shows(QStringLiteral("entryName"), QStringLiteral("Leftovers"), other));
    EXPECT_TRUE(shows(QStringLiteral("slotHeading"), QStringLiteral("OTHER"), other));
    click(byName(other, QStringLiteral("fewer")));  // quantity 1: asks first
    ASSERT_TRUE(waitUntil([&] { return app.services().confirmations().size() == 1; }));
    // The request just made was declined, as the test service does until told otherwise. This sets
    // the reply for the next request, so the button has to be clicked a second time.
    app.services().answerConfirmation(true);
    click(byName(slot(QStringLiteral("other")), QStringLiteral("fewer")));
    ASSERT_TRUE(waitUntil([&] { return entries() == 0; }));
    EXPECT_TRUE(waitUntil([&] { return !slotNames().contains(QStringLiteral("slot_other")); }));
}

TEST_F(DiaryScreenTest, TheTotalsCompareEatenWithTheTarget) {
    struct Case {
        double eaten;
        double target;
        const char* text;
        bool over;
    };
    // The flag follows the exact figures while the text is rounded: 2000.4 against 2000 is 0.4 too
    // much, which reads "0 over" with the flag set. Eating exactly the target is not over.
    const Case cases[] = {
        {2000, 2000, "0 left", false},
        {2000.4, 2000, "0 over", true},
        {1500, 2000, "500 left", false},
        {2500, 2000, "500 over", true},
    };
    for (const Case& c : cases) {
        bool over = false;
        EXPECT_EQ(DiaryScreen::remainingText(c.eaten, c.target, &over), QLatin1String(c.text)) << c.eaten;
        EXPECT_EQ(over, c.over) << c.eaten;
    }
    EXPECT_EQ(DiaryScreen::remainingText(100, std::nullopt), QStringLiteral("Set a target"));

    start();
    // Energy gets 2000, protein a real target of 0 and carbs no target. The checks below keep
    // those last two apart: "30 / 0 g" for protein, plain "0 g" for carbs.
    await(app.actions().setGoal(2000, 0, std::nullopt, 50));
    quick(MealSlot::lunch, 2000.4, 30);
    ASSERT_TRUE(shows(QStringLiteral("energyRemaining"), QStringLiteral("0 over")));
    EXPECT_TRUE(byName<QLabel>(diary(), QStringLiteral("energyRemaining"))->property("over").toBool());
    EXPECT_TRUE(shows(QStringLiteral("energyTarget"), QStringLiteral("of 2000 kcal")));
    // A protein target of 0 shows the grams over 0 with an empty bar; no carb target shows grams only.
    EXPECT_TRUE(shows(QStringLiteral("macroProteinText"), QStringLiteral("30 / 0 g")));
    // 30 of 0 has no usable ratio, so the bar's share is expected to be 0 and not an infinite
    // value.
    EXPECT_EQ(byName(diary(), QStringLiteral("macroProteinBar"))->property("share").toDouble(), 0.0);
    EXPECT_EQ(byName(diary(), QStringLiteral("macroProteinBar"))->accessibleName(),
              QStringLiteral("Protein 30 of 0 grams"));
    EXPECT_TRUE(shows(QStringLiteral("macroCarbsText"), QStringLiteral("0 g")));
    EXPECT_EQ(byName(diary(), QStringLiteral("macroCarbsBar"))->accessibleName(),
              QStringLiteral("Carbs 0 grams, no target set"));
    EXPECT_EQ(diary()->findChildren<QLabel*>(QStringLiteral("planNote")).size(), 0);

    // Eating past a target fills its bar; a target from a plan carries the note.
    await(app.repo().setGoal(profile, 2000, 20, 100, 50, std::nullopt, QStringLiteral("dietPlan:abc")));
    ASSERT_TRUE(shows(QStringLiteral("macroProteinText"), QStringLiteral("30 / 20 g")));
    // 30 of 20 would be 1.5; the share stops at 1.0 so the bar cannot run past its end.
    EXPECT_EQ(byName(diary(), QStringLiteral("macroProteinBar"))->property("share").toDouble(), 1.0);
    EXPECT_TRUE(shows(QStringLiteral("planNote"),
                      QStringLiteral("From an average day of your meal plan. Change it and it stays changed.")));
}

// Starts from Saturday 14 March 2026, so one step back is Friday and one step on is Sunday. The
// day itself reads "Today" and not its weekday.
TEST_F(DiaryScreenTest, TheDayBarMovesBetweenDaysAndBackToToday) {
    start();
    click(byName(diary(), QStringLiteral("previousDay")));
    ASSERT_TRUE(shows(QStringLiteral("dayTitle"), QStringLiteral("Friday")));
    EXPECT_TRUE(shows(QStringLiteral("dayDate"), QStringLiteral("13 March 2026")));
    QWidget* today = byName(diary(), QStringLiteral("todayButton"));
    EXPECT_TRUE(today->isVisible());
    // An entry logged now goes into the day shown.
    quick(MealSlot::lunch, 300);
    ASSERT_TRUE(shows(QStringLiteral("eatenEnergy"), QStringLiteral("300")));
    EXPECT_EQ(app.dayWith(1).date.date(), QDate(2026, 3, 13));
    click(today);
    ASSERT_TRUE(shows(QStringLiteral("dayTitle"), QStringLiteral("Today")));
    // Back at 0, which shows that the 300 stayed with Friday and was not carried over to today.
    EXPECT_TRUE(shows(QStringLiteral("eatenEnergy"), QStringLiteral("0")));
    click(byName(diary(), QStringLiteral("nextDay")));
    EXPECT_TRUE(shows(QStringLiteral("dayTitle"), QStringLiteral("Sunday")));
}

TEST_F(DiaryScreenTest, WithoutAProfileTheDiarySaysSo) {
    ASSERT_TRUE(app.noProfile());
    ASSERT_TRUE(open());
    EXPECT_TRUE(shows(QStringLiteral("diaryMessage"), QStringLiteral("No profile yet.")));
    // Without a profile there is nothing to list, yet the day bar must still respond.
    EXPECT_TRUE(byName(diary(), QStringLiteral("previousDay"))->isEnabled());
}

TEST_F(DiaryScreenTest, AnEntryRowDescribesItsAmountAndFigures) {
    // Builds a row's data by hand, setting only the fields the detail text may draw on. A label
    // marks a quick entry, a serving name a portion of food.
    const auto item = [](std::optional<QString> label, std::optional<QString> serving, double quantity, double grams,
                         NutrientMap nutrients) {
        DiaryItem i;
        i.item.adHocLabel = label;
        i.item.quantity = quantity;
        i.servingLabel = serving;
        i.grams = grams;
        i.nutrients = nutrients;
        return i;
    };
    // Weights are rounded for the unit system: 150.4 g reads 150 g, or 150.4 / 28.35 = 5.3 oz. A
    // serving name takes the place of the grams, so 45 g appears as 1.5 slices. Figures are
    // rounded to whole grams, 20.6 to 21, and a nutrient without a value is left out instead of
    // shown as 0. A quick entry shows neither its quantity of 2 nor its grams.
    const struct {
        DiaryItem item;
        UnitSystem units;
        const char* text;
    } cases[] = {
        {item({}, {}, 1, 150.4, {}), UnitSystem::metric, "150 g"},
        {item({}, {}, 1, 150.4, {}), UnitSystem::usCustomary, "5.3 oz"},
        {item({}, QStringLiteral("slice"), 1.5, 45, {{diaryProtein, 4.2}, {diaryCarb, 20.6}, {diaryFat, 2}}),
         UnitSystem::metric, "1.5 \u00D7 slice \u00B7 P 4  C 21  F 2"},
        {item({}, {}, 1, 150, {{diaryProtein, 31}}), UnitSystem::metric, "150 g \u00B7 P 31"},
        {item(QStringLiteral("Bar"), {}, 2, 0, {{diaryKcal, 200}}), UnitSystem::metric, "Quick entry"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DiaryRow::detailText(c.item, c.units), QString::fromUtf8(c.text));
    }
    // The removal question names the entry, a long name cut so the title stays whole.
    EXPECT_EQ(DiaryRow::removalTitle(QStringLiteral("Shake")), QStringLiteral("Remove Shake?"));
    // Of the 120 letters 31 are kept and an ellipsis follows, so the name takes 32 characters
    // before the question mark.
    EXPECT_EQ(DiaryRow::removalTitle(QString(120, QLatin1Char('W'))),
              QStringLiteral("Remove ") + QString(31, QLatin1Char('W')) + QChar(0x2026) + QLatin1Char('?'));
    // The row breaks a narrow line only between the parts, so no figure is left alone on a line.
    const struct {
        const char* detail;
        const char* shown;
    } unbroken[] = {
        {"1.5 \u00D7 slice \u00B7 P 4  C 21  F 1", "1.5\u00A0\u00D7\u00A0slice \u00B7 P\u00A04  C\u00A021  F\u00A01"},
        {"150 g \u00B7 P 31", "150\u00A0g \u00B7 P\u00A031"},
        {"5.3 oz", "5.3\u00A0oz"},
        {"Quick entry", "Quick entry"},
    };
    // Spaces inside a part become non-breaking, as in "C 21" or "1.5 × slice". The ordinary spaces
    // around the dot and between two figures stay, and they are where a line may break. "Quick
    // entry" has no figure to protect and comes back unchanged.
    for (const auto& u : unbroken) {
        EXPECT_EQ(DiaryRow::unbrokenDetail(QString::fromUtf8(u.detail)), QString::fromUtf8(u.shown)) << u.detail;
    }
}

// A name of 120 characters takes at most two lines and is cut there; the controls beside it stay in the window.
TEST_F(DiaryScreenTest, ALongNameIsCutAndLeavesTheRowsControlsInTheWindow) {
    profile = app.createProfile();
    ASSERT_TRUE(open(500, 800));
    // The first name can wrap between words; the second is one unbroken run of wide letters, which
    // would push the row wider if wrapping were the only means of fitting it.
    const QList<QString> names{
        QStringLiteral("Grilled chicken breast with roasted sweet potatoes, steamed broccoli, brown rice and a "
                       "lemon and herb dressing, large"),
        QString(120, QLatin1Char('W')),
    };
    for (const QString& name : names) quick(MealSlot::lunch, 640, std::nullopt, name);
    row(1);  // the day as it is with both entries
    for (int i = 0; i < names.size(); ++i) {
        DiaryRow* entry = row(i);
        auto* label = byName<QLabel>(entry, QStringLiteral("entryName"));
        // Two line spacings, with two pixels allowed for rounding or a margin.
        EXPECT_LE(label->height(), 2 * label->fontMetrics().lineSpacing() + 2) << i;
        EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << i;
        // The label's own text is cut, so the full name must still be available in the tooltip.
        EXPECT_EQ(label->toolTip(), names[i]);
        for (const char* control : {"entryEnergy", "entryMenu", "more"}) {
            QWidget* w = byName(entry, QLatin1String(control));
            // Moved into window coordinates, because a control's own position is relative to its
            // parent. QRect::right() is the last column inside, so a control 40 wide at x = 460
            // gives 499 in a window of 500.
            const QRect inWindow(w->mapTo(window_.get(), QPoint(0, 0)), w->size());
            EXPECT_LE(inWindow.right(), window_->width()) << control << " of row " << i;
        }
    }
}

// At twice the text size in a narrow window a slot's two buttons wrap onto two lines instead of widening the page.
TEST_F(DiaryScreenTest, AtTwiceTheTextSizeTheSlotButtonsWrapInsteadOfWideningThePage) {
    profile = app.createProfile();
    // Set before the window opens, so the page is laid out at the doubled size from the start.
    ThemeHost::instance().setTextScaleOverride(2.0);
    ASSERT_TRUE(open(500, 800));
    quick(MealSlot::breakfast, 410);
    DiaryRow* entry = row();  // the day is built again with the entry, blocks and all
    // The row's parent is taken to be its slot block; the assertion that follows guards this, as
    // the button lookups below would otherwise search the wrong widget.
    QWidget* breakfast = entry->parentWidget();
    ASSERT_EQ(breakfast->objectName(), QStringLiteral("slot_breakfast"));
    // Gives the column just past the widget, x plus width, unlike QRect::right(), so a widget that
    // ends flush with the window gives exactly the window's width.
    const auto right = [this](QWidget* w) { return w->mapTo(window_.get(), QPoint(w->width(), 0)).x(); };
    EXPECT_LE(right(byName(breakfast, QStringLiteral("quickMacros"))), window_->width());
    EXPECT_LE(right(byName(entry, QStringLiteral("entryMenu"))), window_->width());
    // y() is relative to the parent, so this comparison holds as long as both buttons sit in the
    // same one.
    EXPECT_GT(byName(breakfast, QStringLiteral("quickMacros"))->y(), byName(breakfast, QStringLiteral("addFood"))->y());
}

TEST_F(DiaryScreenTest, QuantityStepsRescaleAndAskBeforeGoingBelowOne) {
    start();
    quick(MealSlot::lunch, 300);
    ASSERT_TRUE(shows(QStringLiteral("entryEnergy"), QStringLiteral("300")));
    QWidget* more = byName(row(), QStringLiteral("more"));
    // Focus and the space key stand in for a mouse click, so the test also covers working the row
    // from the keyboard.
    more->setFocus(Qt::TabFocusReason);
    test::pressKey(more, Qt::Key_Space);
    // One entry of 300 stepped to a quantity of 2: the energy is scaled with it, to 600.
    ASSERT_TRUE(shows(QStringLiteral("entryEnergy"), QStringLiteral("600")));
    EXPECT_TRUE(shows(QStringLiteral("entryQuantity"), QStringLiteral("2")));
    // The control that was pressed keeps the focus when the day is rebuilt.
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == byName(row(), QStringLiteral("more")); }));
    click(byName(row(), QStringLiteral("fewer")));
    ASSERT_TRUE(shows(QStringLiteral("entryQuantity"), QStringLiteral("1")));
    // At 1, "One fewer" asks; "Keep it" changes nothing.
    click(byName(row(), QStringLiteral("fewer")));
    ASSERT_TRUE(waitUntil([&] { return app.services().confirmations().size() == 1; }));
    const ConfirmationRequest asked = app.services().confirmations().last();
    EXPECT_EQ(asked.title, QStringLiteral("Remove Shake?"));
    EXPECT_EQ(asked.confirmLabel, QStringLiteral("Remove"));
    EXPECT_EQ(asked.cancelLabel, QStringLiteral("Keep it"));
    // The first request was declined, so the entry must still be in the table before the next
    // click is allowed to remove it.
    EXPECT_EQ(entries(), 1);
    app.services().answerConfirmation(true);
    click(byName(row(), QStringLiteral("fewer")));
    EXPECT_TRUE(waitUntil([&] { return entries() == 0; }));
}

// A change to the day brings the shown rows up to date rather than making the page again: a row scrolled to and
// stepped stays the same row with the keyboard on it, the page stays where it was scrolled, a new entry gets a row
// of its own beside the kept ones and a removed entry takes only its row away.
TEST_F(DiaryScreenTest, AChangeToTheDayKeepsTheRowsTheFocusAndTheScrollPosition) {
    profile = app.createProfile();
    ASSERT_TRUE(open(500, 800));
    for (const MealSlot slot : {MealSlot::breakfast, MealSlot::lunch, MealSlot::dinner, MealSlot::snack}) {
        // Gives each of the four slots three entries of 100, 101 and 102 kcal; the energy sum at
        // the end of the test is built on these.
        for (int i = 0; i < 3; ++i) quick(slot, 100 + i, std::nullopt, QStringLiteral("Entry %1").arg(i));
    }
    // Rows are taken by pointer below, so the test waits until all twelve exist before it picks
    // any.
    ASSERT_TRUE(waitUntil([&] { return diary()->findChildren<DiaryRow*>().size() == 12; }));
    QWidget* snacks = slot(QStringLiteral("snack"));
    QList<DiaryRow*> rows = snacks->findChildren<DiaryRow*>();
    ASSERT_EQ(rows.size(), 3);
    DiaryRow* last = rows.last();
    auto* scroll = byName<QScrollArea>(diary(), QStringLiteral("diaryScroll"));
    // The page is scrolled once its layout has placed the rows below the fold.
    ASSERT_TRUE(waitUntil([&] {
        // Delivers pending layout requests at once. Until the rows have been given their places
        // the page has no scroll range, ensureWidgetVisible has no effect and the bar stays at 0.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        scroll->ensureWidgetVisible(last);
        return scroll->verticalScrollBar()->value() > 0;
    }));
    const int scrolled = scroll->verticalScrollBar()->value();
    QWidget* more = byName(last, QStringLiteral("more"));
    more->setFocus(Qt::TabFocusReason);
    test::pressKey(more, Qt::Key_Space);
    ASSERT_TRUE(shows(QStringLiteral("entryQuantity"), QStringLiteral("2"), last));
    // Compares with the same pointer as before the step, so a new button with the same name in a
    // rebuilt row would fail here.
    EXPECT_EQ(QApplication::focusWidget(), more);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);

    // The id is copied before the removal, since the row it comes from goes away together with its
    // entry.
    const QString firstUuid = rows.first()->item().item.uuid;
    quick(MealSlot::snack, 50, std::nullopt, QStringLiteral("Apple"));
    // The count below starts at 3, rises to 4 and falls back to 3. Waiting for the new row first
    // keeps that wait from passing on the old count.
    ASSERT_TRUE(shows(QStringLiteral("entryName"), QStringLiteral("Apple"), snacks));
    await(app.actions().remove(firstUuid));
    ASSERT_TRUE(waitUntil([&] { return snacks->findChildren<DiaryRow*>().size() == 3; }));
    EXPECT_TRUE(snacks->findChildren<DiaryRow*>().contains(last));
    EXPECT_EQ(QApplication::focusWidget(), more);
    // 100 + 101 + 102 is 303; the last entry at quantity 2 adds 102 more, Apple adds 50 and the
    // removed first entry takes off 100, which leaves 355.
    EXPECT_TRUE(shows(QStringLiteral("slotEnergy"), QStringLiteral("355 kcal"), snacks));
}

// A row added to a block above others is reached by Tab where it stands on the page: from its last control Tab goes
// on to its block's buttons, not to whatever was made last.
TEST_F(DiaryScreenTest, TabReachesAnAddedRowWhereItStands) {
    start();
    // Lunch is logged before breakfast on purpose: the upper row is then made last, and a tab
    // order that followed creation would lead somewhere else.
    quick(MealSlot::lunch, 300, std::nullopt, QStringLiteral("Soup"));
    ASSERT_TRUE(shows(QStringLiteral("entryName"), QStringLiteral("Soup")));
    quick(MealSlot::breakfast, 200, std::nullopt, QStringLiteral("Toast"));
    QWidget* breakfast = slot(QStringLiteral("breakfast"));
    ASSERT_TRUE(shows(QStringLiteral("entryName"), QStringLiteral("Toast"), breakfast));
    DiaryRow* toast = breakfast->findChild<DiaryRow*>();
    // Starts on the row's minus button, so the four Tab presses should pass the rest of the row
    // and then the two buttons of the block.
    QWidget* at = byName(toast, QStringLiteral("fewer"));
    at->setFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < 4; ++i) {
        test::pressKey(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        // If nothing has the focus an empty name is recorded, which then shows up in the
        // comparison below.
        reached << (focused ? focused->objectName() : QString());
    }
    EXPECT_EQ(reached, (QStringList{QStringLiteral("more"), QStringLiteral("entryMenu"), QStringLiteral("addFood"),
                                    QStringLiteral("quickMacros")}));
    // Other blocks have buttons with the same names, so the names alone would not prove that the
    // focus stayed at breakfast.
    EXPECT_TRUE(breakfast->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(DiaryScreenTest, TheRowMenuOffersSavingOnlyForQuickEntries) {
    start();
    // The food has no nutrients at all, so its energy is unknown and must read as a dash, not as
    // 0.
    const QString food = addFood(app.temp(), QStringLiteral("Oats"), {});
    await(app.actions().log(food, MealSlot::breakfast, 1, std::nullopt, 40.0));
    quick(MealSlot::lunch, 250);
    ASSERT_TRUE(waitUntil([&] { return diary()->findChildren<DiaryRow*>().size() == 2; }));
    DiaryRow* oats = row(0);
    EXPECT_TRUE(shows(QStringLiteral("entryEnergy"), QStringLiteral("\u2014"), oats));
    EXPECT_TRUE(shows(QStringLiteral("entryDetail"), QStringLiteral("40\u00A0g"), oats));
    using Items = QList<std::pair<QString, QString>>;
    EXPECT_EQ(oats->menuItems(), (Items{{QStringLiteral("Edit"), QStringLiteral("edit")},
                                        {QStringLiteral("Remove"), QStringLiteral("delete")}}));
    EXPECT_EQ(row(1)->menuItems(), (Items{{QStringLiteral("Edit"), QStringLiteral("edit")},
                                          {QStringLiteral("Save as a recipe"), QStringLiteral("recipe")},
                                          {QStringLiteral("Remove"), QStringLiteral("delete")}}));
    click(byName(row(1), QStringLiteral("entryMenu")));
    QWidget* menu = nullptr;
    // The assignment inside the condition is intended: it keeps the menu for the check below and
    // ends the wait once it is not null.
    ASSERT_TRUE(waitUntil([&] { return (menu = shownMenu(QStringLiteral("entryMenuPopup"))); }));
    EXPECT_EQ(menu->findChildren<ListTile*>().size(), 3);
    closeModalLayers();
    // Runs the command by the id that menuItems() pairs with its caption, without going through
    // the popup, which has been closed just before.
    row(1)->choose(QStringLiteral("recipe"));
    ASSERT_TRUE(waitUntil([&] {
        return snack() == QStringLiteral("Saved as a recipe. The figures are the ones you typed, not a sum of "
                                         "ingredients.");
    }));
    EXPECT_EQ(test::valueOf(app.temp(), QStringLiteral("SELECT COUNT(*) FROM recipes")).toInteger(), 1);
    row(0)->choose(QStringLiteral("delete"));
    EXPECT_TRUE(waitUntil([&] { return entries() == 1; }));
    // Choosing Remove from the menu deletes at once; only stepping below 1 asks first.
    EXPECT_TRUE(app.services().confirmations().isEmpty());
}

TEST_F(DiaryScreenTest, PlannedItemsOfThePlansFirstDayAreListedAndLogged) {
    profile = app.createProfile();
    DietPlanRepository plans{app.temp().database()};
    const QString plan = await(plans.createPlan(QStringLiteral("Lean week"), 7));
    const QString first = await(plans.addDay(plan));
    const QString second = await(plans.addDay(plan));
    const QString oats = addFood(app.temp(), QStringLiteral("Oats"), {{diaryKcal, 370}});
    const QString rice = addFood(app.temp(), QStringLiteral("Rice"), {{diaryKcal, 130}});
    const QString dinner = await(plans.addMeal(first, MealSlot::dinner));
    // The food's 370 kcal are per 100 g, so these 50 g give the 185 kcal expected in the planned
    // box.
    await(plans.addItem(dinner, oats, std::nullopt, 50));
    const QString empty = await(plans.addItem(dinner, rice, std::nullopt, 200));
    // An item naming neither a food nor a recipe, as only other writers make.
    test::execute(app.temp(), QStringLiteral("UPDATE planned_meal_items SET food_uuid = NULL WHERE uuid = ?"),
                  {SqlValue(empty)});
    await(plans.addMeal(first, MealSlot::lunch));  // a meal without items shows no box
    const QString later = await(plans.addMeal(second, MealSlot::breakfast));
    await(plans.addItem(later, rice, std::nullopt, 100));
    // Read after all the changes above, including the direct update, because the screen is given
    // this copy and not the stored plan.
    const std::optional<DietPlanDetail> detail = await(plans.detail(plan));
    ASSERT_TRUE(detail);
    // The plan has two days, so index 9 falls back to the second, the only one with a breakfast.
    EXPECT_EQ(PlannedForSlot::itemsFor(*detail, 9, MealSlot::breakfast).size(), 1);  // the last day, clamped
    // Has to be in place before the window opens, so that the diary starts out with this plan.
    app.scope().override(diaryPlanProvider.overrideWithValue(std::make_shared<const DietPlanDetail>(*detail)));
    ASSERT_TRUE(open());

    QWidget* box = awaitIn(slot(QStringLiteral("dinner")), QStringLiteral("planned"));
    EXPECT_TRUE(shows(QStringLiteral("plannedTitle"), QStringLiteral("PLANNED \u00B7 LEAN WEEK"), box));
    EXPECT_TRUE(shows(QStringLiteral("plannedDetail"), QStringLiteral("50 g \u00B7 185 kcal"), box));
    // Either no planned box or a hidden one will do. isVisibleTo asks whether it would be seen if
    // the slot were, so the state of the window around it does not matter.
    EXPECT_TRUE(slot(QStringLiteral("lunch"))->findChildren<PlannedForSlot*>().isEmpty() ||
                !slot(QStringLiteral("lunch"))->findChild<PlannedForSlot*>()->isVisibleTo(slot(QStringLiteral("lunch"))));
    // The only planned breakfast belongs to the second day, while the diary lists the first.
    EXPECT_EQ(slot(QStringLiteral("breakfast"))->findChild<PlannedForSlot*>()->isVisibleTo(slot(QStringLiteral("breakfast"))),
              false);

    // Two items are listed but one of them has no food behind it, so the message and the table
    // both count one.
    click(byName(box, QStringLiteral("logAll")));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Added 1 item to dinner."); }));
    EXPECT_EQ(entries(), 1);
    // The box is looked up again after each logging, as the day may have been brought up to date
    // in between. Button 0 belongs to the oats and button 1 to the item without a food.
    click(byName(awaitIn(slot(QStringLiteral("dinner")), QStringLiteral("planned")), QStringLiteral("logPlanned0")));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Added Oats."); }));
    EXPECT_EQ(entries(), 2);  // listed and logged again: two entries
    click(byName(awaitIn(slot(QStringLiteral("dinner")), QStringLiteral("planned")), QStringLiteral("logPlanned1")));
    EXPECT_TRUE(waitUntil([&] { return snack() == QStringLiteral("That planned item has nothing behind it to log."); }));
}

TEST_F(DiaryScreenTest, TheMenuOffersOnlyThePagesThatAreThere) {
    // No page is linked at first, so the menu is left with the one entry that does not depend on a
    // link.
    setDiaryLinks({});
    start();
    const auto menuTexts = [&] {
        click(byName(diary(), QStringLiteral("diaryMenu")));
        QWidget* menu = nullptr;
        waitUntil([&] { return (menu = shownMenu(QStringLiteral("diaryMenuPopup"))); });
        QStringList texts;
        // A menu that never came up gives an empty list, so the comparison fails instead of a null
        // pointer being used.
        if (!menu) return texts;
        for (ListTile* entry : menu->findChildren<ListTile*>()) texts << entry->title();
        // Closed again so that the next call opens a new menu; one that lingers hidden is passed
        // over by shownMenu.
        closeModalLayers();
        return texts;
    };
    EXPECT_EQ(menuTexts(), (QStringList{QStringLiteral("What fits")}));
    const auto page = [](ProviderScope&) -> QWidget* { return new QWidget; };
    // The screen is already open, so the new entries show that the menu reads the links when it is
    // opened. The fourth link is left empty and adds nothing.
    setDiaryLinks({page, page, page, {}});
    EXPECT_EQ(menuTexts(), (QStringList{QStringLiteral("Recipes"), QStringLiteral("Diet plans"),
                                        QStringLiteral("Shopping lists"), QStringLiteral("What fits")}));
    click(byName(diary(), QStringLiteral("diaryMenu")));
    QWidget* menu = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (menu = shownMenu(QStringLiteral("diaryMenuPopup"))); }));
    // "What fits" is the last entry, as the list above has just confirmed.
    click(menu->findChildren<ListTile*>().last());
    EXPECT_TRUE(waitUntil([&] { return stack()->depth() == 1 && stack()->top()->objectName() == QStringLiteral("mealSearchScreen"); }));
}

TEST_F(DiaryScreenTest, AFailedWriteIsReportedAndGivesTheControlsBack) {
    start();
    quick(MealSlot::lunch, 300);
    DiaryRow* entry = row();
    QWidget* more = byName(entry, QStringLiteral("more"));
    // Closed only after the row is on screen: the day had to be read first, and now the write
    // behind the click is bound to fail.
    app.db().close();
    click(more);
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    EXPECT_FALSE(snack()->isEmpty());
    // The button held from before the click must be usable again, so that a failed write does not
    // leave the row locked.
    EXPECT_TRUE(more->isEnabled());
}

}  // namespace
}  // namespace tvl
