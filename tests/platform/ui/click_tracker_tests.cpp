#include "platform/ui/click_tracker.h"

#include "support/widget_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace tvl {
namespace {

// A plain widget made a button by a tracker, inside a parent that records the mouse presses passed on to it.
class ClickTrackerTest : public test::WindowTest {
protected:
    class Parent final : public QWidget {
    public:
        int presses = 0;

    protected:
        void mousePressEvent(QMouseEvent*) override { ++presses; }
    };

    void SetUp() override {
        test::WindowTest::SetUp();
        parent_ = new Parent;
        parent_->setParent(window_.get());
        parent_->setGeometry(0, 0, 300, 200);
        button_ = new QWidget(parent_);
        button_->setGeometry(50, 50, 100, 40);
        button_->setFocusPolicy(Qt::TabFocus);
        tracker_ = new ClickTracker(button_, [this] { ++clicks_; });
        ASSERT_TRUE(showWindow(300, 200, true));
        button_->setFocus(Qt::TabFocusReason);
    }

    Parent* parent_ = nullptr;
    QWidget* button_ = nullptr;
    ClickTracker* tracker_ = nullptr;
    int clicks_ = 0;
};

TEST_F(ClickTrackerTest, ADoubleClickIsTwoClicks) {
    // What the window system sends: press, release, then a double click in place of the second press, release.
    QTest::mouseClick(button_, Qt::LeftButton);
    QTest::mouseDClick(button_, Qt::LeftButton);
    EXPECT_TRUE(tracker_->isPressed());
    QTest::mouseRelease(button_, Qt::LeftButton);
    EXPECT_EQ(clicks_, 2);
    EXPECT_FALSE(tracker_->isPressed());
}

TEST_F(ClickTrackerTest, PressStateLastsUntilTheRelease) {
    QTest::mousePress(button_, Qt::LeftButton);
    EXPECT_TRUE(tracker_->isPressed());
    QTest::mouseRelease(button_, Qt::LeftButton);
    EXPECT_FALSE(tracker_->isPressed());
    EXPECT_EQ(clicks_, 1);
}

TEST_F(ClickTrackerTest, OtherButtonsReachTheParent) {
    QTest::mouseClick(button_, Qt::RightButton);
    EXPECT_EQ(clicks_, 0);
    EXPECT_EQ(parent_->presses, 1);
    QTest::mouseClick(button_, Qt::LeftButton);
    EXPECT_EQ(parent_->presses, 1) << "the left press is the button's own";
}

TEST_F(ClickTrackerTest, AHeldKeyClicksOnce) {
    QTest::keyClick(button_, Qt::Key_Space);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(button_, &repeat);
    EXPECT_EQ(clicks_, 1);
    EXPECT_TRUE(repeat.isAccepted()) << "the repeat is swallowed, not passed on";
}

TEST_F(ClickTrackerTest, NeitherADisabledNorAnInactiveWidgetClicks) {
    const struct {
        const char* name;
        bool enabled;
        bool active;
    } cases[] = {{"disabled", false, true}, {"inactive", true, false}};
    for (const auto& c : cases) {
        button_->setEnabled(c.enabled);
        tracker_->setActive(c.active);
        button_->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(button_, Qt::LeftButton);
        QTest::keyClick(button_, Qt::Key_Return);
        EXPECT_EQ(clicks_, 0) << c.name;
        EXPECT_FALSE(tracker_->isPressed()) << c.name;
    }
    button_->setEnabled(true);
    tracker_->setActive(true);
    QTest::mouseClick(button_, Qt::LeftButton);
    EXPECT_EQ(clicks_, 1);
}

// The focus shows only as a ring: moving the focus repaints a control when its ring comes or goes, and not when the
// focus arrives without one (a click, the window handing out its focus as it is activated).
class ClickTrackerFocus : public test::WidgetTest {};

TEST_F(ClickTrackerFocus, AChangeOfFocusRepaintsOnlyWhereTheRingComesOrGoes) {
    QWidget window;
    window.resize(300, 100);
    auto* first = new test::PaintCounter(&window);
    auto* second = new test::PaintCounter(&window);
    for (test::PaintCounter* w : {first, second}) {
        w->setFocusPolicy(Qt::StrongFocus);
        new ClickTracker(w, [] {});
    }
    first->setGeometry(0, 0, 100, 40);
    second->setGeometry(150, 0, 100, 40);
    // Whether the focus the window hands out as it is activated shows its ring follows the user's last press: make
    // it a click, whatever the cases before this one pressed.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(290, 90), QPointF(290, 90), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &click);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QCoreApplication::processEvents();

    struct Step {
        const char* what;
        test::PaintCounter* target;
        Qt::FocusReason reason;
        bool firstRepaints, secondRepaints;
    };
    const Step steps[] = {
        {"a click gives the focus with no ring", first, Qt::MouseFocusReason, false, false},
        {"Tab shows the ring", second, Qt::TabFocusReason, false, true},
        {"leaving by Tab takes it away, the next control shows it", first, Qt::TabFocusReason, true, true},
        {"a click away takes the ring away and shows none", second, Qt::MouseFocusReason, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        QCoreApplication::processEvents();
        first->paints = 0;
        second->paints = 0;
        step.target->setFocus(step.reason);
        QCoreApplication::processEvents();
        EXPECT_EQ(first->paints > 0, step.firstRepaints);
        EXPECT_EQ(second->paints > 0, step.secondRepaints);
    }
}

}  // namespace
}  // namespace tvl
