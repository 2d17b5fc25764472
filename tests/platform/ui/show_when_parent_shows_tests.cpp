#include "platform/ui/show_when_parent_shows.h"

#include "support/widget_fixture.h"

#include <QBoxLayout>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using ShowWithWindowTest = test::WindowTest;

// A hidden part of a window on the screen, shown while the window paints all of itself (as a resized window does):
// the part is painted in that paint and not once more after it. A part shown on its own is still painted.
TEST_F(ShowWithWindowTest, APartShownWithTheWindowsPaintIsPaintedOnce) {
    auto* column = new QVBoxLayout(window_.get());
    auto* part = new QWidget(window_.get());
    auto* row = new QHBoxLayout(part);
    auto* first = new test::PaintCounter(part);
    auto* second = new test::PaintCounter(part);
    for (test::PaintCounter* w : {first, second}) {
        w->setMinimumSize(40, 30);
        row->addWidget(w);
    }
    column->addWidget(part);
    column->addWidget(new QWidget(window_.get()), 1);
    part->hide();
    ASSERT_TRUE(showWindow(300, 200));

    setShownWithWindow(part, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window_->repaint();
    EXPECT_EQ(first->paints, 1);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(first->paints, 1) << "the paint that came with the window's was the only one";
    EXPECT_EQ(second->paints, 1);

    setShownWithWindow(part, false);
    EXPECT_FALSE(part->isVisible());
    setShownWithWindow(part, true);
    EXPECT_TRUE(test::waitUntil([&] { return first->paints == 2 && second->paints == 2; }))
        << "shown without a paint of the window, the part still asks for its own";
}

}  // namespace
}  // namespace tvl
