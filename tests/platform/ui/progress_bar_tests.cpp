/*
 * Checks a bar that holds either a known fraction from 0 to 1 or no value at all, in which case a
 * sweep runs. The tests drive it through setValue, show and hide, then read back the state, the
 * painted pixels and the accessible texts.
 */
#include "platform/ui/progress_bar.h"

#include "support/widget_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tvl {
namespace {

using LinearProgressTest = test::WidgetTest;

TEST_F(LinearProgressTest, ValueClampsToTheUnitRange) {
    // NaN has its own case because it compares false with every number, so a plain pair of
    // comparisons can let it through. It must come out as 0, a known value, and not as the
    // indeterminate state.
    const std::pair<double, double> cases[] = {
        {-0.5, 0.0},
        {0.0, 0.0},
        {0.3, 0.3},
        {1.0, 1.0},
        {1.7, 1.0},
        {std::numeric_limits<double>::infinity(), 1.0},
        {-std::numeric_limits<double>::infinity(), 0.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
    };
    LinearProgress bar;
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        bar.setValue(in);
        ASSERT_TRUE(bar.value().has_value());
        EXPECT_DOUBLE_EQ(*bar.value(), out);
        EXPECT_FALSE(bar.isIndeterminate());
    }
    bar.setValue(std::nullopt);
    EXPECT_TRUE(bar.isIndeterminate());
    EXPECT_FALSE(bar.value().has_value());
}

TEST_F(LinearProgressTest, SweepRunsOnlyWhileIndeterminateAndVisible) {
    LinearProgress bar;
    EXPECT_TRUE(bar.isIndeterminate()) << "a new bar knows no value yet";
    EXPECT_FALSE(bar.isAnimating()) << "hidden, nothing runs";
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_TRUE(bar.isAnimating());
    bar.setValue(0.5);
    EXPECT_FALSE(bar.isAnimating());
    bar.setValue(std::nullopt);
    EXPECT_TRUE(bar.isAnimating());
    // Hiding stops the sweep but leaves the value unset, so showing the bar again is enough to
    // restart it.
    bar.hide();
    EXPECT_FALSE(bar.isAnimating());
    bar.show();
    EXPECT_TRUE(bar.isAnimating());
}

TEST_F(LinearProgressTest, FillsItsShareOfTheTrack) {
    LinearProgress bar;
    EXPECT_EQ(bar.sizeHint(), QSize(160, 3));
    bar.setFixedSize(200, 4);
    bar.setValue(0.25);
    const QImage image = bar.grab().toImage();
    const TvlPalette& p = tvlPalette();
    // A quarter of 200 pixels ends the fill at x = 50, so x = 25 is accent while 75 and 150 show
    // the bare track.
    EXPECT_EQ(image.pixelColor(25, 2).rgb(), p.accent.rgb());
    EXPECT_EQ(image.pixelColor(75, 2).rgb(), p.surfaceSunken.rgb());
    EXPECT_EQ(image.pixelColor(150, 2).rgb(), p.surfaceSunken.rgb());
}

TEST_F(LinearProgressTest, AccessibleNameIsTheCallers) {
    LinearProgress bar;
    bar.setAccessibleName(QStringLiteral("Importing foods"));
    bar.setValue(0.42);
    EXPECT_EQ(bar.accessibleName(), QStringLiteral("Importing foods"));
    EXPECT_EQ(bar.accessibleDescription(), QStringLiteral("42%"));
}

}  // namespace
}  // namespace tvl
