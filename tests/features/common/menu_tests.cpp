/*
 * Checks which layer a menu opens in and how it goes away. The window's width, the button to open
 * at and the MenuWhenNarrow argument decide between an anchored menu and a bottom sheet, so each
 * test first opens the page at a chosen width. The entries only raise counters, which show what a
 * choice or Escape has run.
 */
#include "features/common/menu.h"

#include "platform/ui/button.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "support/page_window.h"

#include <QApplication>
#include <QListView>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::byName;
using test::waitUntil;

// A page with a button at its top and a list of ten rows under it.
class MenuTest : public test::PageWindowTest {
protected:
    void open(int width) {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        button_ = new TvlButton(QStringLiteral("More"), TvlButton::Variant::text, page);
        column->addWidget(button_, 0, Qt::AlignRight);
        list_ = new QListView(page);
        QStringList rows;
        for (int i = 0; i < 10; ++i) rows << QStringLiteral("Row %1").arg(i);
        list_->setModel(new QStringListModel(rows, list_));
        column->addWidget(list_, 1);
        ASSERT_TRUE(showBase(page, width, 800));
        // The menu's form depends on the window's width, so the new size must have taken effect
        // before a menu is shown.
        ASSERT_TRUE(waitUntil([&] { return window_->width() == width && button_->isVisible(); }));
    }
    // The empty entry in the middle becomes the dividing line, which is why two tiles are counted
    // and not three.
    QList<MenuEntry> entries() {
        return {{QStringLiteral("menuRename"), {}, QStringLiteral("Rename"), [this] { ++renamed_; }},
                MenuEntry{},
                {QStringLiteral("menuDelete"), {}, QStringLiteral("Delete"), [this] { ++deleted_; }}};
    }
    // The layer opened last, or null when none is open, which the tests take to mean that the menu
    // has closed.
    ModalLayer* shown() { return host().modalLayers().isEmpty() ? nullptr : host().modalLayers().last(); }

    TvlButton* button_ = nullptr;
    QListView* list_ = nullptr;
    int renamed_ = 0;
    int deleted_ = 0;
};

TEST_F(MenuTest, OnADesktopTheMenuOpensAtItsButtonAndAChoiceClosesItThenRuns) {
    open(1440);
    ModalLayer* layer = showMenuAt(button_, QStringLiteral("pageMenu"), entries(), button_, MenuWhenNarrow::sheet);
    auto* menu = qobject_cast<AnchoredMenu*>(layer);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->anchor(), button_);
    // Two entries and the line between them; the first entry has the keyboard focus.
    EXPECT_EQ(menu->findChildren<ListTile*>().size(), 2);
    EXPECT_TRUE(byName(menu, QStringLiteral("menuRename"))->hasFocus());
    test::click(byName(menu, QStringLiteral("menuDelete")));
    ASSERT_TRUE(waitUntil([&] { return shown() == nullptr; }));
    // Read after the layer has gone, since the choice runs once the menu is closed.
    EXPECT_EQ(deleted_, 1);
    EXPECT_EQ(renamed_, 0);
}

TEST_F(MenuTest, ANarrowWindowKeepsASheetOnlyWhereTheMenuIsOne) {
    open(500);
    EXPECT_NE(qobject_cast<BottomSheet*>(
                  showMenuAt(button_, QStringLiteral("sheetMenu"), entries(), button_, MenuWhenNarrow::sheet)),
              nullptr);
    // Each menu is closed before the next opens, so the three ways of opening do not affect one
    // another.
    closeModalLayers();
    // Without the sheet argument, the menu stays at its button even in a window 500 wide.
    EXPECT_NE(qobject_cast<AnchoredMenu*>(showMenuAt(button_, QStringLiteral("rowMenu"), entries(), button_)), nullptr);
    closeModalLayers();
    // Without a button to open at, the menu lies along the bottom.
    EXPECT_NE(qobject_cast<BottomSheet*>(showMenuAt(button_, QStringLiteral("loneMenu"), entries(), nullptr,
                                                    MenuWhenNarrow::sheet)),
              nullptr);
}

TEST_F(MenuTest, ARowMenuOpensAtItsRowAndLeavesNothingBehind) {
    open(1440);
    const QRect row = list_->visualRect(list_->model()->index(3, 0));
    auto* menu = qobject_cast<AnchoredMenu*>(showMenuAtRow(list_, 3, QStringLiteral("rowMenu"), entries()));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->anchor(), nullptr);
    // The anchor is a child of the viewport, so its geometry and the row's visualRect share one
    // coordinate system and can be compared directly.
    EXPECT_EQ(menu->anchor()->parentWidget(), list_->viewport());
    EXPECT_EQ(menu->anchor()->geometry(), row);
    // The panel and the row have different parents, so both are mapped to the window before their
    // heights are compared.
    EXPECT_GT(menu->panel()->mapTo(window_.get(), QPoint(0, 0)).y(),
              list_->viewport()->mapTo(window_.get(), row.topLeft()).y());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return shown() == nullptr; }));
    // A helper widget may still exist under the viewport for a while, but none may be left visible
    // over the rows.
    for (const QWidget* child : list_->viewport()->findChildren<QWidget*>()) EXPECT_FALSE(child->isVisible());
    EXPECT_EQ(renamed_ + deleted_, 0);

    // A row scrolled out of sight gives the view itself to open at.
    list_->setFixedHeight(row.height() * 2);
    // The smaller height takes effect only when the layout has run; until then row 9 could still
    // be in view and would get an anchor of its own.
    ASSERT_TRUE(waitUntil([&] { return !list_->visualRect(list_->model()->index(9, 0)).intersects(list_->viewport()->rect()); }));
    menu = qobject_cast<AnchoredMenu*>(showMenuAtRow(list_, 9, QStringLiteral("rowMenu"), entries()));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->anchor(), list_->viewport());
}

}  // namespace
}  // namespace tvl
