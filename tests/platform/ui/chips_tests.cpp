/*
 * Puts chips of the filter, choice, input and action kinds through simulated clicks and keys, and
 * checks the checked state, signals and size hints that result. Each case builds its chips with
 * the fixture's add(), which places them in a window that is already showing. Choice chips are
 * also joined in a ChipGroup, which keeps at most one of them checked and reports changes by
 * index.
 */
#include "platform/ui/chips.h"

#include "support/widget_fixture.h"

#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tvl {
namespace {

class ChipTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        // Constructed on the window, the layout becomes the window's own and is deleted with it;
        // row_ only points to it.
        row_ = new QHBoxLayout(window_.get());
        ASSERT_TRUE(showWindow(800, 600));
    }

    // The window owns the chip, so callers must not delete it. A child added to a window already
    // on screen starts hidden, hence the explicit show().
    TvlChip* add(const QString& text, TvlChip::Kind kind) {
        auto* chip = new TvlChip(text, kind, window_.get());
        row_->addWidget(chip);
        chip->show();
        return chip;
    }

    QHBoxLayout* row_ = nullptr;
};

TEST_F(ChipTest, FilterChipTogglesByClickAndSpaceAndMakesRoomForTheCheck) {
    TvlChip* chip = add(QStringLiteral("Breakfast"), TvlChip::Kind::filter);
    const int plainWidth = chip->sizeHint().width();
    EXPECT_TRUE(chip->isCheckable());
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_TRUE(chip->isChecked());
    EXPECT_GT(chip->sizeHint().width(), plainWidth);
    QTest::keyClick(chip, Qt::Key_Space);
    EXPECT_FALSE(chip->isChecked());
    // The extra width belongs to the checked state alone, so unchecking gives back exactly the
    // first width.
    EXPECT_EQ(chip->sizeHint().width(), plainWidth);
}

TEST_F(ChipTest, ChoiceChipsInAGroupAreExclusive) {
    ChipGroup group;
    TvlChip* a = add(QStringLiteral("Day"), TvlChip::Kind::choice);
    TvlChip* b = add(QStringLiteral("Week"), TvlChip::Kind::choice);
    TvlChip* c = add(QStringLiteral("Month"), TvlChip::Kind::choice);
    // A chip's index is its place in the order added: Day 0, Week 1, Month 2.
    for (TvlChip* chip : {a, b, c}) group.addChip(chip);
    QSignalSpy changed(&group, &ChipGroup::changed);
    EXPECT_EQ(group.checkedIndex(), -1);

    QTest::mouseClick(a, Qt::LeftButton);
    QTest::mouseClick(c, Qt::LeftButton);
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(c->isChecked());
    EXPECT_EQ(group.checkedIndex(), 2);
    EXPECT_EQ(group.checkedChip(), c);

    QTest::mouseClick(c, Qt::LeftButton);  // the checked one stays checked
    EXPECT_TRUE(c->isChecked());
    // Three clicks, two signals: going from Day to Month reports once, with the new index 2, and
    // the click on the checked Month reports nothing.
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 2);

    group.setCheckedIndex(1);
    EXPECT_TRUE(b->isChecked());
    EXPECT_FALSE(c->isChecked());
    // Code can clear the group with -1, though a click on the checked chip cannot, and the
    // clearing is signalled too.
    group.setCheckedIndex(-1);
    EXPECT_EQ(group.checkedIndex(), -1);
    EXPECT_FALSE(b->isChecked());
    EXPECT_EQ(changed.last().at(0).toInt(), -1);
}

TEST_F(ChipTest, InputChipCloseMarkAsksForRemovalInsteadOfClicking) {
    TvlChip* chip = add(QStringLiteral("Oats"), TvlChip::Kind::input);
    EXPECT_FALSE(chip->isCheckable());
    QSignalSpy remove(chip, &TvlChip::removeRequested);
    QSignalSpy clicked(chip, &QAbstractButton::clicked);
    // Without a real area inside the chip, the click below would miss the mark and prove nothing.
    ASSERT_FALSE(chip->closeRect().isEmpty());
    ASSERT_TRUE(chip->rect().contains(chip->closeRect().center()));

    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->closeRect().center());
    EXPECT_EQ(remove.size(), 1);
    EXPECT_EQ(clicked.size(), 0);

    // Near the left end, away from the close mark, a press is an ordinary click.
    QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(14, chip->height() / 2));
    EXPECT_EQ(remove.size(), 1);
    EXPECT_EQ(clicked.size(), 1);

    // Each key asks for removal once, which takes the count from 1 to 3.
    QTest::keyClick(chip, Qt::Key_Delete);
    QTest::keyClick(chip, Qt::Key_Backspace);
    EXPECT_EQ(remove.size(), 3);
}

TEST_F(ChipTest, ActionChipClicksOnEnterAndSpaceAndStaysUnchecked) {
    TvlChip* chip = add(QStringLiteral("Add food"), TvlChip::Kind::action);
    chip->setLeadingIcon(icon(u"add"));
    QSignalSpy clicked(chip, &QAbstractButton::clicked);
    QTest::keyClick(chip, Qt::Key_Return);
    QTest::keyClick(chip, Qt::Key_Space);
    EXPECT_EQ(clicked.size(), 2);
    EXPECT_FALSE(chip->isChecked());
    // An action chip has no close mark, so its rectangle is empty.
    EXPECT_TRUE(chip->closeRect().isEmpty());
}

TEST_F(ChipTest, HeightFollowsTheTextScale) {
    TvlChip* chip = add(QStringLiteral("Lunch"), TvlChip::Kind::filter);
    EXPECT_EQ(chip->sizeHint().height(), TvlChip::baseHeight);
    ThemeHost::instance().setTextScaleOverride(1.5);
    const QSize big = chip->sizeHint();
    // The override sits in the shared ThemeHost, so it is cleared once the large size is taken;
    // the last check then measures the same chip at its usual scale.
    ThemeHost::instance().setTextScaleOverride(std::nullopt);
    EXPECT_GE(big.height(), 48);
    EXPECT_GT(big.width(), chip->sizeHint().width());
}

}  // namespace
}  // namespace tvl
