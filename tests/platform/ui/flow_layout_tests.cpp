/*
 * Checks how FlowLayout breaks items into rows, how tall the result is for a width, and where each
 * item lands. The boxes report fixed sizes, so the expected numbers can be worked out by hand. The
 * tests ask the layout directly, through heightForWidth() or setGeometry(), so the host's own size
 * plays no part.
 */
#include "platform/ui/flow_layout.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tvl {
namespace {

// A widget of one fixed preferred size.
class Box final : public QWidget {
public:
    Box(QSize size, QWidget* parent, QSize minimum = {}) : QWidget(parent), size_(size), min_(minimum) {}
    QSize sizeHint() const override { return size_; }
    // A default QSize is invalid (-1 by -1), so a box made without a minimum gives its preferred
    // size as its least size too.
    QSize minimumSizeHint() const override { return min_.isValid() ? min_ : size_; }

private:
    QSize size_;
    QSize min_;
};

// The host owns the layout and the boxes as their Qt parent, so the raw pointers are valid only as
// long as it lives. With a count of 0 the test adds its own boxes.
struct FlowFixture {
    FlowFixture(int boxes, QSize box, int hSpacing, int vSpacing) {
        host = std::make_unique<QWidget>();
        layout = new FlowLayout(host.get(), hSpacing, vSpacing);
        for (int i = 0; i < boxes; ++i) {
            auto* b = new Box(box, host.get());
            layout->addWidget(b);
            items.append(b);
        }
    }
    std::unique_ptr<QWidget> host;
    FlowLayout* layout = nullptr;
    QList<QWidget*> items;
};

TEST(FlowLayoutTest, HeightForWidthGrowsAsRowsWrap) {
    FlowFixture f(6, QSize(100, 30), 8, 6);
    EXPECT_TRUE(f.layout->hasHeightForWidth());
    struct Case {
        int width;
        int rows;
    };
    // 6 boxes of 100 with 8 between: 640 wide on one row.
    const Case cases[] = {{800, 1}, {640, 1}, {639, 2}, {316, 2}, {315, 3}, {208, 3}, {207, 6}, {50, 6}};
    int previous = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const int h = f.layout->heightForWidth(c.width);
        // At 316 three boxes fit (3 * 100 + 2 * 8), giving two rows and 2 * 30 + 6 = 66. At 315
        // only two fit, giving three rows and 3 * 30 + 2 * 6 = 102. At 50 each box still gets a
        // row.
        EXPECT_EQ(h, c.rows * 30 + (c.rows - 1) * 6);
        // Holds only while the cases run from the widest to the narrowest.
        EXPECT_GE(h, previous);
        previous = h;
    }
}

TEST(FlowLayoutTest, PlacesItemsRowByRowWithTheSpacing) {
    FlowFixture f(5, QSize(100, 30), 10, 4);
    f.layout->setContentsMargins(5, 7, 5, 7);
    f.layout->setGeometry(QRect(0, 0, 330, 200));
    // 5 + 100 + 10 + 100 + 10 + 100 + 5 = 330: three per row.
    const QList<QPoint> expected = {{5, 7}, {115, 7}, {225, 7}, {5, 41}, {115, 41}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f.items.at(i)->geometry().topLeft(), expected.at(i)) << i;
    EXPECT_EQ(f.layout->heightForWidth(330), 7 + 30 + 4 + 30 + 7);

    f.layout->setHorizontalSpacing(20);
    f.layout->setVerticalSpacing(0);
    // Three boxes would now need 5 + 300 + 2 * 20 + 5 = 350, more than 330.
    EXPECT_EQ(f.layout->heightForWidth(330), 7 + 30 * 3 + 7);  // now two per row
}

TEST(FlowLayoutTest, HiddenItemsTakeNoRoom) {
    FlowFixture f(3, QSize(100, 30), 8, 8);
    f.host->show();
    f.items.at(1)->hide();
    // The two boxes left need 100 + 8 + 100 = 208. Were the hidden one counted, they would wrap.
    EXPECT_EQ(f.layout->heightForWidth(208), 30);
    EXPECT_EQ(f.layout->sizeHint(), QSize(208, 30));
}

TEST(FlowLayoutTest, AnOverwideItemGetsARowOfItsOwnAndShrinksToItsMinimum) {
    FlowFixture f(0, QSize(), 8, 8);
    auto* small = new Box(QSize(60, 20), f.host.get());
    auto* rigid = new Box(QSize(300, 40), f.host.get());
    auto* elastic = new Box(QSize(300, 40), f.host.get(), QSize(120, 40));
    f.layout->addWidget(small);
    f.layout->addWidget(rigid);
    f.layout->addWidget(elastic);
    // The widest least size decides: 300 from the rigid box, not the 120 of the elastic one.
    EXPECT_EQ(f.layout->minimumSize(), QSize(300, 40));
    f.layout->setGeometry(QRect(0, 0, 200, 200));
    EXPECT_EQ(small->geometry(), QRect(0, 0, 60, 20));
    // Each row starts 8 below the one before: 20 + 8 = 28, then 28 + 40 + 8 = 76. The rigid box
    // keeps its 300 and sticks out of the 200 wide area, while the elastic one shrinks to 200,
    // still above its minimum.
    EXPECT_EQ(rigid->geometry(), QRect(0, 28, 300, 40));
    EXPECT_EQ(elastic->geometry(), QRect(0, 76, 200, 40));
}

}  // namespace
}  // namespace tvl
