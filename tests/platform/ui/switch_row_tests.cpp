/*
 * Drives SwitchRow and the TvlSwitch inside it with simulated clicks and keys and with direct
 * setter calls, then compares signals, checked state, sizes and thumb position with what should
 * follow. The fixture puts two rows in one shown window for each test; a switch with no row around
 * it is also tried on its own. The last test changes the text scale held by the shared ThemeHost
 * and puts it back.
 */
#include "platform/ui/switch_row.h"

#include "platform/ui/labels.h"
#include "platform/ui/theme_host.h"
#include "support/widget_fixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace tvl {
namespace {

class SwitchRowTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        auto* column = new QVBoxLayout(window_.get());
        row_ = new SwitchRow(QStringLiteral("Show calories"), QStringLiteral("On the day view"), window_.get());
        other_ = new SwitchRow(QStringLiteral("Second"), {}, window_.get());
        column->addWidget(row_);
        column->addWidget(other_);
        column->addStretch(1);
        // isVisible() is false for a child of a hidden window, so the subtitle checks need the
        // window shown. A failure here is fatal and gtest then skips the test body.
        ASSERT_TRUE(showWindow(500, 300));
    }

    // Both rows are children of window_, which deletes them, so nothing here frees these pointers.
    SwitchRow* row_ = nullptr;
    SwitchRow* other_ = nullptr;
};

TEST_F(SwitchRowTest, SignalsOnlyRealChanges) {
    struct Case {
        const char* name;
        std::function<void(SwitchRow*)> act;
        bool startChecked;
        // The values toggled must carry, in order; an empty list means the action must emit
        // nothing.
        QList<bool> signals;
    };
    const QPoint onTitle(20, 20);
    const Case cases[] = {
        {"click on the row", [&](SwitchRow* r) { QTest::mouseClick(r, Qt::LeftButton, {}, onTitle); }, false, {true}},
        {"click on the title label",
         [](SwitchRow* r) { QTest::mouseClick(r->findChild<QLabel*>(QStringLiteral("switchRowTitle")), Qt::LeftButton); },
         false, {true}},
        {"click on the switch itself toggles once",
         [](SwitchRow* r) { QTest::mouseClick(r->switchButton(), Qt::LeftButton); }, true, {false}},
        {"space on the row", [](SwitchRow* r) { QTest::keyClick(r, Qt::Key_Space); }, false, {true}},
        {"setChecked to the same value", [](SwitchRow* r) { r->setChecked(true); }, true, {}},
        {"setChecked to a new value", [](SwitchRow* r) { r->setChecked(false); }, true, {false}},
        {"disabled row ignores clicks",
         [&](SwitchRow* r) {
             // Disabling the row disables its child switch too, so a click on either and a key
             // press must all be ignored.
             r->setEnabled(false);
             QTest::mouseClick(r, Qt::LeftButton, {}, onTitle);
             QTest::mouseClick(r->switchButton(), Qt::LeftButton);
             QTest::keyClick(r, Qt::Key_Space);
         },
         false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one row, so each first undoes what an earlier one left, such as the
        // disabled state.
        row_->setEnabled(true);
        row_->setChecked(c.startChecked);
        // The spy starts after the starting state is set, so a signal from that setChecked is not
        // counted.
        QSignalSpy toggled(row_, &SwitchRow::toggled);
        c.act(row_);
        QList<bool> seen;
        for (const QList<QVariant>& args : toggled) seen.append(args.at(0).toBool());
        EXPECT_EQ(seen, c.signals);
        // With no signal the row keeps its starting state; otherwise it ends at the last value
        // sent. A switch click from true sends {false} and must leave the row unchecked.
        EXPECT_EQ(row_->isChecked(), c.signals.isEmpty() ? c.startChecked : c.signals.last());
    }
}

TEST_F(SwitchRowTest, TwoRowsBoundBothWaysDoNotLoop) {
    // The click turns row_ on, which turns other_ on, which calls row_->setChecked(true). That is
    // no change, so no signal follows and the chain ends at one each.
    QObject::connect(row_, &SwitchRow::toggled, other_, &SwitchRow::setChecked);
    QObject::connect(other_, &SwitchRow::toggled, row_, &SwitchRow::setChecked);
    QSignalSpy a(row_, &SwitchRow::toggled);
    QSignalSpy b(other_, &SwitchRow::toggled);
    QTest::mouseClick(row_, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(a.size(), 1);
    EXPECT_EQ(b.size(), 1);
    EXPECT_TRUE(other_->isChecked());
}

TEST_F(SwitchRowTest, SubtitleShowsOnlyWhenGivenAndWraps) {
    auto* sub = row_->findChild<QLabel*>(QStringLiteral("switchRowSubtitle"));
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isVisible());
    EXPECT_TRUE(sub->wordWrap());
    EXPECT_EQ(sub->textFormat(), Qt::PlainText);
    EXPECT_FALSE(other_->findChild<QLabel*>(QStringLiteral("switchRowSubtitle"))->isVisible());
    const int oneLine = row_->heightForWidth(500);
    row_->setSubtitle(QStringLiteral("A much longer explanation of what the switch does that has to wrap onto "
                                     "another line when the row is narrow"));
    EXPECT_GT(row_->heightForWidth(300), oneLine);
    row_->setSubtitle({});
    EXPECT_FALSE(sub->isVisible());
}

TEST_F(SwitchRowTest, SwitchThumbMovesAfterAChange) {
    TvlSwitch* sw = row_->switchButton();
    EXPECT_EQ(sw->sizeHint().height(), TvlSwitch::trackHeight + 4);
    row_->setChecked(false);
    // Waits for the thumb to rest at 0.0, so that the check right after the next change starts
    // from a known end.
    QTRY_COMPARE_WITH_TIMEOUT(sw->thumbPosition(), 0.0, 1000);
    row_->setChecked(true);
    EXPECT_LT(sw->thumbPosition(), 1.0);  // animated, not a jump
    QTRY_COMPARE_WITH_TIMEOUT(sw->thumbPosition(), 1.0, 1000);
}

TEST_F(SwitchRowTest, StandaloneSwitchTogglesWithSpaceAndEnter) {
    TvlSwitch sw;
    QSignalSpy toggled(&sw, &QAbstractButton::toggled);
    QTest::keyClick(&sw, Qt::Key_Space);
    QTest::keyClick(&sw, Qt::Key_Return);
    // Space turns the switch on and Return turns it off again. If one key did nothing, there would
    // be one signal and a checked switch.
    EXPECT_EQ(toggled.size(), 2);
    EXPECT_FALSE(sw.isChecked());
}

TEST_F(SwitchRowTest, TheSwitchAndGlyphsGrowWithTheText) {
    TvlSwitch* toggle = row_->findChild<TvlSwitch*>();
    ASSERT_NE(toggle, nullptr);
    QLabel* glyph = glyphLabel(QStringLiteral("shield"), &TvlPalette::accent, 20, window_.get());
    const QSize normal = toggle->sizeHint();
    EXPECT_EQ(glyph->size(), QSize(20, 20));
    // At 1.5 the 20 pixel glyph becomes 30. The switch is only held to more than 1.4 times its
    // size, which leaves room for rounding.
    ThemeHost::instance().setTextScaleOverride(1.5);
    EXPECT_GT(toggle->sizeHint().width(), normal.width() * 1.4);
    EXPECT_GT(toggle->sizeHint().height(), normal.height() * 1.4);
    EXPECT_EQ(glyph->size(), QSize(30, 30));
    EXPECT_EQ(glyph->pixmap().deviceIndependentSize().toSize(), QSize(30, 30));
    ThemeHost::instance().setTextScaleOverride(std::nullopt);
    EXPECT_EQ(toggle->sizeHint(), normal);
    EXPECT_EQ(glyph->size(), QSize(20, 20));
}

}  // namespace
}  // namespace tvl
