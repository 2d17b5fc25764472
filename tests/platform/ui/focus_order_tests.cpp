#include "platform/ui/focus_order.h"

#include "support/widget_fixture.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tvl {
namespace {

// Two regions made in the opposite order of reading: a tall scrolled page first, then the bar beside it.
class FocusOrderTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        auto* row = new QHBoxLayout(window_.get());
        page_ = new QScrollArea(window_.get());
        page_->setFocusPolicy(Qt::NoFocus);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        for (int i = 0; i < 30; ++i) {
            auto* b = new QPushButton(QStringLiteral("Row %1").arg(i), content);
            b->setMinimumHeight(60);
            column->addWidget(b);
            pageButtons_.append(b);
        }
        page_->setWidget(content);
        page_->setWidgetResizable(true);
        bar_ = new QWidget(window_.get());
        auto* barColumn = new QVBoxLayout(bar_);
        for (int i = 0; i < 2; ++i) {
            auto* b = new QPushButton(QStringLiteral("Bar %1").arg(i), bar_);
            barColumn->addWidget(b);
            barButtons_.append(b);
        }
        row->addWidget(bar_);
        row->addWidget(page_);
        ASSERT_TRUE(showWindow(400, 300, true));
    }

    QScrollArea* page_ = nullptr;
    QWidget* bar_ = nullptr;
    QList<QPushButton*> pageButtons_;
    QList<QPushButton*> barButtons_;
};

TEST_F(FocusOrderTest, MovesThroughRegionsInTheirGivenOrderAndWraps) {
    const QList<QWidget*> regions{bar_, page_};
    const std::tuple<QWidget*, bool, QWidget*> cases[] = {
        {barButtons_[0], true, barButtons_[1]},
        {barButtons_[1], true, pageButtons_.first()},
        {pageButtons_.first(), false, barButtons_[1]},
        {pageButtons_.last(), true, barButtons_[0]},
        {barButtons_[0], false, pageButtons_.last()},
    };
    for (const auto& [from, next, to] : cases) {
        SCOPED_TRACE(from->objectName().toStdString() + (next ? " Tab" : " Shift+Tab"));
        from->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(moveFocusThrough(regions, next));
        EXPECT_EQ(window_->focusWidget(), to);
        // Wherever the focus lands, the page shows it.
        if (page_->isAncestorOf(to)) {
            EXPECT_FALSE(to->visibleRegion().isEmpty());
        }
    }
}

TEST_F(FocusOrderTest, FocusOutsideEveryRegionIsLeftToQt) {
    page_->verticalScrollBar()->setValue(0);
    barButtons_[0]->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(moveFocusThrough({page_}, true));
    EXPECT_EQ(window_->focusWidget(), barButtons_[0]);
}

// F6 goes from region to region, back onto the control last focused in each; from outside every region it goes to
// the first (or, backwards, the last).
TEST_F(FocusOrderTest, RegionKeysJumpBetweenRegionsAndReturnWhereTheFocusWas) {
    const QList<QWidget*> regions{bar_, page_};
    pageButtons_.at(4)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(moveFocusToRegion(regions, true));
    EXPECT_EQ(QApplication::focusWidget(), barButtons_.at(0)) << "the bar's first control";
    barButtons_.at(1)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(moveFocusToRegion(regions, true));
    EXPECT_EQ(QApplication::focusWidget(), pageButtons_.at(4)) << "back where the focus was in the page";
    ASSERT_TRUE(moveFocusToRegion(regions, false));
    EXPECT_EQ(QApplication::focusWidget(), barButtons_.at(1)) << "backwards, and where it was in the bar";
    pageButtons_.at(4)->setFocus(Qt::TabFocusReason);
    bar_->hide();
    ASSERT_TRUE(moveFocusToRegion(regions, true));
    EXPECT_EQ(QApplication::focusWidget(), pageButtons_.at(4)) << "a hidden region is passed over";
    EXPECT_FALSE(moveFocusToRegion({}, true));
}

// Buttons made later in the middle of the bar's column (a new row of a kept list) are reached by Tab where they are
// laid out once the bar's stops are ordered; the run stays between the controls around it.
TEST_F(FocusOrderTest, StopsMadeLaterAmongOthersAreOrderedAsLaidOut) {
    auto* column = static_cast<QVBoxLayout*>(bar_->layout());
    auto* middle = new QPushButton(QStringLiteral("Bar new"), bar_);
    column->insertWidget(1, middle);
    auto* inner = new QWidget(bar_);
    auto* innerRow = new QHBoxLayout(inner);
    auto* nested = new QPushButton(QStringLiteral("Nested"), inner);
    innerRow->addWidget(nested);
    column->insertWidget(0, inner);
    ASSERT_EQ(barButtons_[1]->nextInFocusChain(), middle);  // made later: at the chain's end

    orderTabStopsAsLaidOut(*bar_);
    QList<QWidget*> reached;
    for (QWidget* w = pageButtons_.last()->nextInFocusChain(); reached.size() < 4; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) reached.append(w);
    }
    EXPECT_EQ(reached, (QList<QWidget*>{nested, barButtons_[0], middle, barButtons_[1]}));
}

}  // namespace
}  // namespace tvl
