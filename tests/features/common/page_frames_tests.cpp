/*
 * Puts the list page and the record page into a test window and checks which of their views is on
 * show as data, searches and filters change. The tests feed the list page through a model and the
 * record page through async values, then read the result from shownState(), the placeholder or the
 * message. Delays pass by advancing the fixture's clock, while effects that arrive later are
 * waited for. The page stack of the fixture serves to check the way back from a pushed page.
 */
#include "features/common/list_page.h"
#include "features/common/record_page.h"

#include "platform/errors.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/chips.h"
#include "platform/ui/empty_state.h"
#include "platform/ui/fab.h"
#include "platform/ui/list_model.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "support/page_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::byName;
using test::waitUntil;

// Equality covers both fields, so an item with the same id but a new name counts as changed.
struct Item {
    QString id;
    QString name;
    bool operator==(const Item&) const = default;
};
using ItemModel = WatchedListModel<Item>;

// The first function gives the identity of a row, the second its data. Roles other than the
// headline yield an invalid QVariant.
ItemModel* itemModel(QObject* parent) {
    return new ItemModel([](const Item& i) { return i.id; },
                         [](const Item& i, int role) -> QVariant {
                             return role == RowDelegate::headlineRole ? QVariant(i.name) : QVariant();
                         },
                         parent);
}

class PageFramesTest : public test::PageWindowTest {};

// --- the list page --------------------------------------------------------------------------------------------------

TEST_F(PageFramesTest, AListPageShowsItsEmptyStateOnlyWhenNothingAtAllIsListed) {
    auto* page = new ListPage(*scope_, QStringLiteral("items"), QStringLiteral("Items"));
    auto* model = itemModel(page);
    page->setModel(model);
    page->setEmptyText(QStringLiteral("Nothing matches"));
    page->setEmptyState(QStringLiteral("inbox"), QStringLiteral("No items yet"), QStringLiteral("Add one."));
    // Records each call in order, so the test can see both the text that arrived and whether a
    // call arrived at all.
    QStringList searched;
    page->setSearch(QStringLiteral("Search items"), [&](const QString& text) { searched << text; });
    QList<int> filtered;
    page->setFilters({QStringLiteral("All"), QStringLiteral("Mine")}, [&](int i) { filtered << i; });
    ASSERT_TRUE(showBase(page));
    EXPECT_EQ(page->list()->objectName(), QStringLiteral("itemsList"));

    // Loading: the list says so, the empty state waits.
    EXPECT_EQ(page->shownState(), QStringLiteral("list"));
    // No rows have been set yet, which differs from setting an empty list: the first reads as
    // loading, the second as empty.
    EXPECT_EQ(page->list()->placeholderText(), QStringLiteral("Loading\u2026"));
    model->setRows({});
    EXPECT_EQ(page->shownState(), QStringLiteral("empty"));
    EXPECT_TRUE(byName<EmptyState>(page, QStringLiteral("itemsEmpty"))->isVisible());
    model->setRows({{"a", "Apples"}});
    EXPECT_EQ(page->shownState(), QStringLiteral("list"));

    // A search reaches the callback once typing pauses, trimmed; while it narrows, no rows is "nothing matches".
    QTest::keyClicks(byName<QLineEdit>(page, QStringLiteral("itemsSearch")), QStringLiteral(" pea "));
    // Moves the test clock past the typing pause instead of sleeping through it.
    clock_->advance(std::chrono::milliseconds(500));
    ASSERT_TRUE(waitUntil([&] { return !searched.isEmpty(); }));
    EXPECT_EQ(searched.last(), QStringLiteral("pea"));
    // The same empty list that brought up the empty state before now leaves the list on show,
    // because a search is active.
    model->setRows({});
    EXPECT_EQ(page->shownState(), QStringLiteral("list"));
    EXPECT_EQ(page->list()->placeholderText(), QStringLiteral("Nothing matches"));

    // Escape in the field clears the search (and the empty state comes back once the search is gone).
    byName<QLineEdit>(page, QStringLiteral("itemsSearch"))->setFocus();
    QTest::keyClick(byName<QLineEdit>(page, QStringLiteral("itemsSearch")), Qt::Key_Escape);
    EXPECT_TRUE(byName<QLineEdit>(page, QStringLiteral("itemsSearch"))->text().isEmpty());
    // Clearing goes through the same pause as typing, so the clock has to move again before the
    // callback gets the empty text.
    clock_->advance(std::chrono::milliseconds(500));
    ASSERT_TRUE(waitUntil([&] { return searched.last().isEmpty(); }));
    // The rows are still the empty list set during the search. Nothing but the cleared search can
    // have changed the view.
    EXPECT_EQ(page->shownState(), QStringLiteral("empty"));

    // A filter other than the first narrows too.
    test::click(byName<TvlChip>(page, QStringLiteral("itemsFilter1")));
    // Exactly one entry also shows that installing the filters did not report the initial choice.
    EXPECT_EQ(filtered, QList<int>{1});
    EXPECT_EQ(page->shownState(), QStringLiteral("list"));
}

TEST_F(PageFramesTest, AListPageOpensTheChosenRowAndKeepsRoomForItsButton) {
    auto* page = new ListPage(*scope_, QStringLiteral("items"), QStringLiteral("Items"));
    auto* model = itemModel(page);
    page->setModel(model);
    model->setRows({{"a", "Apples"}, {"b", "Pears"}});
    QStringList opened;
    // The page passes a row number, and the model turns it into an id that does not depend on the
    // position.
    page->setOpen([&](int row) { opened << model->at(row).id; });
    ExtendedFab* fab = page->addFab(icon(u"add"), QStringLiteral("New item"), QStringLiteral("newItem"));
    ASSERT_TRUE(showBase(page, 500, 800));
    RowListView* list = page->list();
    // visualRect() is in viewport coordinates, so the click has to go to the viewport and not to
    // the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(1)).center());
    list->setFocus();
    // Moving the current row must not open it by itself, or "a" would be recorded twice. Return on
    // that row does.
    list->setCurrentIndex(model->index(0));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(opened, (QStringList{"b", "a"}));
    EXPECT_EQ(page->fab(), fab);
    // QRect::bottomRight() is the last pixel inside the rectangle, hence the -1: in a page 500
    // wide the last column is 499, and the button ends one margin before it.
    EXPECT_EQ(fab->geometry().bottomRight(), QPoint(page->width() - 1 - ExtendedFab::margin,
                                                    page->height() - 1 - ExtendedFab::margin));
    // Maps the lower edge of the viewport into the page. The strip left below it has to be at
    // least as high as the room the button takes.
    EXPECT_GE(page->height() - list->mapTo(page, QPoint(0, list->viewport()->geometry().bottom())).y(),
              fab->roomTaken())
        << "the last row can scroll clear of the button";
}

TEST_F(PageFramesTest, APushedListPageGoesBackByItsArrowAndEscape) {
    auto* base = new QWidget;
    ASSERT_TRUE(showBase(base));
    auto* page = new ListPage(*scope_, QStringLiteral("items"), QStringLiteral("Items"));
    stack_->push(page);
    // The arrow may appear some time after the push, so its presence is awaited before Escape is
    // pressed.
    ASSERT_TRUE(waitUntil([&] { return page->appBar()->backButton() != nullptr; }));
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Escape);
    // The depth counts pushed pages and leaves out the base, so 0 means the base is on show again.
    EXPECT_EQ(stack_->depth(), 0);
}

// --- the record page ------------------------------------------------------------------------------------------------

struct Gym {
    QString name;
};

// A record page over a value the test hands it.
class GymPage final : public RecordPage {
public:
    GymPage(ProviderScope& scope) : RecordPage(scope, QStringLiteral("gym"), QStringLiteral("Gym")) {
        label_ = new QLabel(this);
        column()->addWidget(label_);
        setEmptyState(QStringLiteral("store"), QStringLiteral("No gyms"), QStringLiteral("Add the gym you train at."));
    }
    // showRecord() returns a record only when there is one. For a load, an error or a missing
    // record it has already set the view itself, and there is nothing left to do here.
    void show(const AsyncValue<std::optional<Gym>>& value) {
        if (const Gym* gym = showRecord(value, QStringLiteral("That gym no longer exists."))) {
            // The label is filled before the switch to the content, so the old name is not shown
            // first.
            label_->setText(gym->name);
            showContent();
        }
    }
    using RecordPage::showEmpty;
    QLabel* label_;

protected:
    // Values come in through show(), so there is nothing to fetch again here.
    void rebuild() override {}
};

TEST_F(PageFramesTest, ARecordPageShowsTheLoadItsErrorTheGoneTextOrTheRecord) {
    auto* page = new GymPage(*scope_);
    ASSERT_TRUE(showBase(page));
    EXPECT_EQ(page->appBar()->objectName(), QStringLiteral("gymAppBar"));
    struct Case {
        const char* name;
        AsyncValue<std::optional<Gym>> value;
        QString state;
        QString message;
    };
    // The order matters. The last case leaves "North" in the label for the check after the loop,
    // and the error and the gone text are taken again by index, 1 and 2.
    const Case cases[] = {
        {"loading", AsyncValue<std::optional<Gym>>::loading(), "loading", {}},
        {"failed", AsyncValue<std::optional<Gym>>::error(std::make_exception_ptr(StateError("The disk is full"))),
         "message", "The disk is full"},
        {"gone", AsyncValue<std::optional<Gym>>::data(std::nullopt), "message", "That gym no longer exists."},
        {"there", AsyncValue<std::optional<Gym>>::data(Gym{"North"}), "content", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->show(c.value);
        EXPECT_EQ(page->shownState(), c.state);
        EXPECT_EQ(page->message(), c.message);
    }
    EXPECT_EQ(page->label_->text(), QStringLiteral("North"));
    // An error can be selected and copied; the gone text is no error.
    page->show(cases[1].value);
    EXPECT_TRUE(byName<QLabel>(page, QStringLiteral("gymMessage"))->textInteractionFlags() &
                Qt::TextSelectableByMouse);
    page->show(cases[2].value);
    EXPECT_FALSE(byName<QLabel>(page, QStringLiteral("gymMessage"))->textInteractionFlags() &
                 Qt::TextSelectableByMouse);
    page->showEmpty();
    EXPECT_EQ(page->shownState(), QStringLiteral("empty"));
    EXPECT_EQ(page->emptyState()->titleLabel()->text(), QStringLiteral("No gyms"));
}

TEST_F(PageFramesTest, APushedRecordPageGoesBackByEscapeAndTheBaseOneStays) {
    auto* base = new GymPage(*scope_);
    ASSERT_TRUE(showBase(base));
    base->setFocus();
    // Escape on the base page has to leave it in place, which the next two checks confirm from the
    // arrow and from the stack.
    QTest::keyClick(base, Qt::Key_Escape);
    EXPECT_EQ(base->appBar()->backButton(), nullptr) << "the page at the bottom has no way back";
    EXPECT_EQ(stack_->base(), base);
    auto* pushed = new GymPage(*scope_);
    stack_->push(pushed);
    ASSERT_TRUE(waitUntil([&] { return pushed->appBar()->backButton() != nullptr; }));
    pushed->setFocus();
    QTest::keyClick(pushed, Qt::Key_Escape);
    EXPECT_EQ(stack_->depth(), 0);
}

}  // namespace
}  // namespace tvl
