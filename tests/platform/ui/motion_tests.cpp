#include "platform/ui/motion.h"

#include "core/theme/tvl_theme.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/switch_row.h"
#include "platform/ui/theme_host.h"
#include "support/widget_fixture.h"

#include <QGraphicsEffect>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace tvl {
namespace {

class MotionTest : public test::WindowTest {
public:
    void SetUp() override {
        test::WindowTest::SetUp();
        column_ = new QVBoxLayout(window_.get());
        switch_ = new TvlSwitch(window_.get());
        progress_ = new LinearProgress(window_.get());
        column_->addWidget(switch_);
        column_->addWidget(progress_);
        column_->addStretch(1);
        ASSERT_TRUE(showWindow(600, 500, true));
    }
    void TearDown() override {
        applyTheme(true);
        test::WindowTest::TearDown();
    }
    OverlayHost& host() { return OverlayHost::of(window_.get()); }
    QWidget* window() const { return window_.get(); }
    static TvlPalette graphite(bool dark) {
        return TvlTheme::fromPalette(buildPalette(TvlThemes::byId(std::nullopt), dark)).palette();
    }
    static void blendTo(const TvlPalette& palette) { ThemeHost::instance().apply(TvlTheme::fromPalette(palette), true); }
    // The other brightness, blended in as the program does it.
    static void switchThemeAnimated() { blendTo(graphite(!tvlPalette().isDark)); }
    // The blend just started, held still so that the test moves its clock: a busy machine can otherwise deliver
    // the first frame after the whole blend's time, which then ends in one step.
    static QVariantAnimation* heldBlend() {
        auto* blend = ThemeHost::instance().findChild<QVariantAnimation*>();
        if (blend) blend->pause();
        return blend;
    }
    // The palette shown after moving the held blend to each of `times` (ms) in turn.
    static QList<TvlPalette> stepTo(QVariantAnimation& blend, std::initializer_list<int> times) {
        QList<TvlPalette> shown;
        for (int ms : times) {
            blend.setCurrentTime(ms);
            shown.append(tvlPalette());
        }
        return shown;
    }
    // Starts a blend to the other brightness and holds it half way.
    static void blendPartWay() {
        Motion::setEnabled(true);
        blendTo(graphite(!tvlPalette().isDark));
        QVariantAnimation* blend = heldBlend();
        ASSERT_NE(blend, nullptr);
        stepTo(*blend, {ThemeHost::animationMs / 2});
        ASSERT_TRUE(ThemeHost::instance().blending());
    }
    // The blend held from `from` to `to`, moved through its time: every step lies between the two and moves towards
    // `to` (the red of the background tells), and the end of its time ends it on `to` exactly.
    static void expectBlendsTowards(const TvlPalette& from, const TvlPalette& to) {
        QVariantAnimation* blend = heldBlend();
        ASSERT_NE(blend, nullptr);
        const int whole = ThemeHost::animationMs;
        const QList<TvlPalette> steps = stepTo(*blend, {whole / 4, whole / 2, whole * 3 / 4});
        const double direction = to.background.redF() - from.background.redF();
        ASSERT_NE(direction, 0.0);
        double last = from.background.redF();
        for (qsizetype i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            const double red = steps[i].background.redF();
            EXPECT_GT((red - last) * direction, 0.0);
            EXPECT_GT((to.background.redF() - red) * direction, 0.0);
            last = red;
        }
        EXPECT_TRUE(ThemeHost::instance().blending());
        stepTo(*blend, {whole});
        EXPECT_FALSE(ThemeHost::instance().blending());
        EXPECT_EQ(tvlPalette(), to);
    }

    QVBoxLayout* column_ = nullptr;
    TvlSwitch* switch_ = nullptr;
    LinearProgress* progress_ = nullptr;
};

// Each transition of the kit: `start` begins it, `atEnd` tells whether it already shows its final state.
struct Transition {
    const char* name;
    std::function<void(MotionTest&)> start;
    std::function<bool(MotionTest&)> atEnd;
};

const Transition kTransitions[] = {
    {"switch thumb", [](MotionTest& t) { t.switch_->toggle(); },
     [](MotionTest& t) { return t.switch_->thumbPosition() == (t.switch_->isChecked() ? 1.0 : 0.0); }},
    {"bottom sheet", [](MotionTest& t) { t.host().showBottomSheet(new QLabel(QStringLiteral("Sheet"))); },
     [](MotionTest& t) {
         auto* sheet = static_cast<BottomSheet*>(t.host().modalLayers().last());
         return sheet->slide() == 1.0 && sheet->scrimOpacity() == 0.5;
     }},
    {"dialog scrim", [](MotionTest& t) { t.host().showDialog(new QLabel(QStringLiteral("Dialog"))); },
     [](MotionTest& t) { return t.host().modalLayers().last()->scrimOpacity() == 0.5; }},
    {"snack bar", [](MotionTest& t) { t.host().showSnackBar(QStringLiteral("Saved")); },
     [](MotionTest& t) { return t.host().currentSnackBar()->graphicsEffect() == nullptr; }},
    {"theme blend", [](MotionTest&) { MotionTest::switchThemeAnimated(); },
     [](MotionTest&) { return !ThemeHost::instance().blending(); }},
};

TEST_F(MotionTest, WithMotionOffEveryTransitionEndsAtOnce) {
    for (bool on : {false, true}) {
        Motion::setEnabled(on);
        for (const Transition& t : kTransitions) {
            SCOPED_TRACE(std::string(t.name) + (on ? " with motion" : " without motion"));
            t.start(*this);
            // With motion the transition is under way, and it ends on its own.
            EXPECT_EQ(t.atEnd(*this), !on);
            EXPECT_TRUE(test::waitUntil([&] { return t.atEnd(*this); }, 3000));
        }
        for (ModalLayer* layer : host().modalLayers()) layer->close();
    }
}

TEST_F(MotionTest, TheThemeBlendsFromThePaletteShownToTheNewOne) {
    Motion::setEnabled(true);
    progress_->setValue(0.5);  // a still window: nothing but the theme changes what it shows
    ASSERT_TRUE(test::waitUntil([&] { return window()->grab().toImage() == window()->grab().toImage(); }));
    const QImage before = window()->grab().toImage();
    const TvlPalette from = tvlPalette();
    const TvlPalette to = graphite(!from.isDark);
    blendTo(to);
    // Nothing changes before the first step; asking again for the theme the blend heads for changes nothing.
    EXPECT_TRUE(ThemeHost::instance().blending());
    EXPECT_EQ(tvlPalette(), from);
    blendTo(to);
    EXPECT_EQ(tvlPalette(), from);
    ASSERT_NO_FATAL_FAILURE(expectBlendsTowards(from, to));
    EXPECT_EQ(ThemeHost::instance().theme(), TvlTheme::fromPalette(to));
    EXPECT_NE(window()->grab().toImage(), before);
}

TEST_F(MotionTest, ABlendTurnedBackGoesBackFromWhereItStands) {
    const TvlPalette from = tvlPalette();
    ASSERT_NO_FATAL_FAILURE(blendPartWay());
    const TvlPalette midway = tvlPalette();
    ASSERT_NE(midway.background, from.background);
    blendTo(from);
    EXPECT_EQ(tvlPalette(), midway);  // no jump to either end
    ASSERT_NO_FATAL_FAILURE(expectBlendsTowards(midway, from));
}

TEST_F(MotionTest, ABlendEndsAtOnceWhenMotionGoesOffOrAThemeIsAppliedWithoutIt) {
    struct Case {
        const char* name;
        // Ends the blend under way from `from` to the other brightness; returns the palette it must end on.
        std::function<TvlPalette(const TvlPalette& from)> end;
    };
    const Case cases[] = {
        {"motion turned off", [](const TvlPalette& from) {
             Motion::setEnabled(false);
             return graphite(!from.isDark);
         }},
        {"the same theme applied at once", [](const TvlPalette& from) {
             ThemeHost::instance().apply(TvlTheme::fromPalette(graphite(!from.isDark)), false);
             return graphite(!from.isDark);
         }},
        {"another theme applied at once", [](const TvlPalette& from) {
             const TvlPalette ocean = TvlTheme::fromPalette(
                 buildPalette(TvlThemes::byId(QStringLiteral("ocean")), from.isDark)).palette();
             ThemeHost::instance().apply(TvlTheme::fromPalette(ocean), false);
             return ocean;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TvlPalette from = tvlPalette();
        ASSERT_NO_FATAL_FAILURE(blendPartWay());
        ASSERT_NE(tvlPalette().background, from.background);
        const TvlPalette end = c.end(from);
        EXPECT_FALSE(ThemeHost::instance().blending());
        EXPECT_EQ(tvlPalette(), end);
        // And it stays there: the blend's clock has stopped, and a step of it delivered late changes nothing.
        QVariantAnimation* blend = ThemeHost::instance().findChild<QVariantAnimation*>();
        ASSERT_NE(blend, nullptr);
        EXPECT_EQ(blend->state(), QAbstractAnimation::Stopped);
        EXPECT_EQ(stepTo(*blend, {ThemeHost::animationMs * 3 / 4}).constFirst(), end);
        Motion::setEnabled(true);
    }
}

TEST_F(MotionTest, LoopsStopWhileMotionIsOffAndRunAgainAfter) {
    progress_->setValue(std::nullopt);
    ASSERT_TRUE(progress_->isAnimating());
    QSignalSpy changed(&Motion::instance(), &Motion::changed);
    Motion::setEnabled(false);
    Motion::setEnabled(false);  // no change, no signal
    EXPECT_EQ(changed.size(), 1);
    EXPECT_FALSE(progress_->isAnimating());
    // The still segment stays visible in the middle of the track.
    progress_->resize(200, 4);
    const QImage still = progress_->grab().toImage();
    EXPECT_EQ(still.pixelColor(100, 2), tvlPalette().accent);
    Motion::setEnabled(true);
    EXPECT_TRUE(progress_->isAnimating());
}

TEST(MotionDuration, IsZeroWhileOff) {
    Motion::setEnabled(false);
    EXPECT_EQ(Motion::duration(200), 0);
    Motion::setEnabled(true);
    EXPECT_EQ(Motion::duration(200), 200);
}

}  // namespace
}  // namespace tvl
