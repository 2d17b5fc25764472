#include "platform/ui/elided_label.h"

#include "support/widget_fixture.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <optional>

namespace tvl {
namespace {

using ElidedLabelTest = test::WidgetTest;

// The label keeps the width its whole text needs between layout passes: each change of the text, of the text size
// or of the room it has must still give the width and the cut of that moment.
TEST_F(ElidedLabelTest, WidthAndCutFollowTheTextTheTextSizeAndTheRoom) {
    ElidedLabel label(QStringLiteral("Squat"), &TvlTextTheme::titleMedium, &TvlPalette::text);
    label.resize(200, 40);
    label.show();
    struct Step {
        const char* what;
        std::function<void()> change;
        bool elided;
    };
    const Step steps[] = {
        {"a short text in a wide box", [] {}, false},
        {"a longer text", [&] { label.setFullText(QStringLiteral("Barbell back squat with a pause at the bottom")); },
         true},
        {"a wider box", [&] { label.resize(600, 40); }, false},
        {"twice the text size", [] { ThemeHost::instance().setTextScaleOverride(2.0); }, true},
        {"the usual text size again", [] { ThemeHost::instance().setTextScaleOverride(std::nullopt); }, false},
        {"a short text in a narrow box",
         [&] {
             label.resize(60, 40);
             label.setFullText(QStringLiteral("Row"));
         },
         false},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(label.sizeHint().width(), textWidth(label.font(), label.fullText())) << step.what;
        EXPECT_EQ(label.isElided(), step.elided) << step.what;
        EXPECT_EQ(label.toolTip(), step.elided ? label.fullText() : QString()) << step.what;
    }
}

// Labels in other styles and text sizes, asked in turn, each ask for the room of three ellipses in their own font.
TEST_F(ElidedLabelTest, TheLeastWidthIsThreeEllipsesInTheLabelsFont) {
    ElidedLabel heading(QStringLiteral("TRAINING"), &TvlTextTheme::labelSmall, &TvlPalette::textMuted);
    ElidedLabel title(QStringLiteral("Squat"), &TvlTextTheme::titleLarge, &TvlPalette::text);
    const auto least = [](const ElidedLabel& label) {
        return 3 * QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("\u2026"));
    };
    for (const std::optional<double> scale : {std::optional<double>(), std::optional<double>(2.0)}) {
        ThemeHost::instance().setTextScaleOverride(scale);
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(heading.minimumSizeHint().width(), least(heading)) << "scale " << scale.value_or(1);
            EXPECT_EQ(title.minimumSizeHint().width(), least(title)) << "scale " << scale.value_or(1);
        }
    }
    ThemeHost::instance().setTextScaleOverride(std::nullopt);
    EXPECT_NE(least(heading), least(title)) << "the two fonts differ";
}

}  // namespace
}  // namespace tvl
