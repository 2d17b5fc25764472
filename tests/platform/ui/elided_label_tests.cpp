#include "platform/ui/elided_label.h"

#include "support/widget_fixture.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tvl
