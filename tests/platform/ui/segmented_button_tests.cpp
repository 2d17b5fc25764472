/*
 * Checks a row of segments that works as a single choice or, in multi-select mode, as independent
 * toggles. Mouse clicks go to the inner buttons, while keys go to the whole control, which keeps a
 * current segment apart from the selected ones. A spy on changed counts the signals, so a call or
 * click that leaves the selection as it was must not add to the count.
 */
#include "platform/ui/segmented_button.h"

#include "support/widget_fixture.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tvl {
namespace {

class SegmentedButtonTest : public test::WidgetTest {
protected:
    void SetUp() override {
        test::WidgetTest::SetUp();
        button_ = std::make_unique<SegmentedButton>();
        button_->addSegment(QStringLiteral("Day"));
        button_->addSegment(QStringLiteral("Week"), icon(u"calendar_today"));
        button_->addSegment(QStringLiteral("Month"));
        button_->resize(button_->sizeHint());
        button_->show();
        // Clicks and focus need a window on the screen. A fatal failure in SetUp makes GoogleTest
        // skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(button_.get()));
    }

    QAbstractButton* segment(int i) {
        // The inner buttons are found by object name, counted from 0; an index without a segment
        // gives null.
        return button_->findChild<QAbstractButton*>(QStringLiteral("segment_%1").arg(i));
    }

    std::unique_ptr<SegmentedButton> button_;
};

TEST_F(SegmentedButtonTest, SingleSelectKeepsOneAndSignalsOnlyOnChange) {
    QSignalSpy changed(button_.get(), &SegmentedButton::changed);
    EXPECT_EQ(button_->selectedIndex(), -1);
    ASSERT_NE(segment(2), nullptr);
    QTest::mouseClick(segment(1), Qt::LeftButton);
    EXPECT_EQ(button_->selectedIndex(), 1);
    QTest::mouseClick(segment(1), Qt::LeftButton);  // picking it again changes nothing
    EXPECT_EQ(button_->selectedIndex(), 1);
    EXPECT_TRUE(segment(1)->isChecked());
    QTest::mouseClick(segment(2), Qt::LeftButton);
    EXPECT_EQ(button_->selectedIndexes(), QList<int>({2}));
    EXPECT_FALSE(segment(1)->isChecked());
    EXPECT_EQ(changed.size(), 2);

    button_->setSelected(2);
    EXPECT_EQ(changed.size(), 2);
    button_->setSelected(0);
    EXPECT_EQ(button_->selectedIndex(), 0);
    button_->setSelected(7);  // out of range: ignored
    EXPECT_EQ(button_->selectedIndex(), 0);
    button_->setSelected(-1);
    EXPECT_EQ(button_->selectedIndex(), -1);
    // Of the four calls, selecting 2 again and the out-of-range 7 change nothing. Only 0 and -1
    // signal, which takes the count from 2 to 4.
    EXPECT_EQ(changed.size(), 4);
}

TEST_F(SegmentedButtonTest, MultiSelectTogglesEachSegment) {
    button_->setMultiSelect(true);
    QSignalSpy changed(button_.get(), &SegmentedButton::changed);
    QTest::mouseClick(segment(0), Qt::LeftButton);
    QTest::mouseClick(segment(2), Qt::LeftButton);
    EXPECT_EQ(button_->selectedIndexes(), QList<int>({0, 2}));
    QTest::mouseClick(segment(0), Qt::LeftButton);
    EXPECT_EQ(button_->selectedIndexes(), QList<int>({2}));
    button_->setSelected(1, true);
    button_->setSelected(1, true);
    EXPECT_EQ(button_->selectedIndexes(), QList<int>({1, 2}));
    // Three clicks and the first setSelected make four; the repeated call finds segment 1 already
    // selected.
    EXPECT_EQ(changed.size(), 4);

    button_->setMultiSelect(false);  // back to one: the first stays
    EXPECT_EQ(button_->selectedIndexes(), QList<int>({1}));
    // Going from {1, 2} to {1} alters the selection, so the change of mode signals too.
    EXPECT_EQ(changed.size(), 5);
}

TEST_F(SegmentedButtonTest, ArrowsMoveAndSpaceSelects) {
    button_->setFocus();
    QSignalSpy changed(button_.get(), &SegmentedButton::changed);
    QTest::keyClick(button_.get(), Qt::Key_Left);  // already at the first
    EXPECT_EQ(button_->currentIndex(), 0);
    QTest::keyClick(button_.get(), Qt::Key_Right);
    QTest::keyClick(button_.get(), Qt::Key_Right);
    QTest::keyClick(button_.get(), Qt::Key_Right);  // stops at the last
    EXPECT_EQ(button_->currentIndex(), 2);
    EXPECT_EQ(changed.size(), 0);  // moving alone selects nothing
    QTest::keyClick(button_.get(), Qt::Key_Space);
    EXPECT_EQ(button_->selectedIndex(), 2);
    QTest::keyClick(button_.get(), Qt::Key_Left);
    QTest::keyClick(button_.get(), Qt::Key_Return);
    // Left moved from 2 to 1 without selecting; Return then picks the current segment just as
    // Space did.
    EXPECT_EQ(button_->selectedIndex(), 1);
    EXPECT_EQ(changed.size(), 2);
}

TEST_F(SegmentedButtonTest, SegmentsShareTheWidthAndNameThemselves) {
    button_->resize(330, button_->sizeHint().height());
    EXPECT_EQ(segment(0)->width(), 110);
    // Three equal shares of 330 are 110 each. QRect::right() is the last pixel inside, so the
    // third segment ends at 220 + 110 - 1 = 329.
    EXPECT_EQ(segment(2)->geometry().right(), 329);
    EXPECT_EQ(segment(1)->accessibleName(), QStringLiteral("Week"));
    EXPECT_GE(button_->sizeHint().height(), SegmentedButton::baseHeight);
    EXPECT_EQ(button_->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(segment(0)->focusPolicy(), Qt::NoFocus);  // one Tab stop for the whole row
}

}  // namespace
}  // namespace tvl
