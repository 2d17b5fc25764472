/*
 * Checks the push button's colours, hover tint, focus ring, clicking, busy state and sizes. Some
 * tests only ask a button for its colours and size hints, while others grab pictures from a shown
 * window and compare pixels or whole images. Pictures are comparable only while nothing moves, so
 * such tests turn Motion off before comparing, and those about animation wait for a change with a
 * time limit. Theme, text scale and motion are shared state, read by the buttons as they paint and
 * measure.
 */
#include "platform/ui/button.h"

#include "core/theme/tvl_theme.h"
#include "platform/ui/motion.h"
#include "platform/ui/theme_host.h"
#include "support/widget_fixture.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>

namespace tvl {
namespace {

using Variant = TvlButton::Variant;
// Listed by hand, so a new variant is tested only once it is added here; nameOf() needs a case for
// it as well.
const Variant kVariants[] = {Variant::filled, Variant::tonal, Variant::outlined, Variant::text, Variant::danger};

const char* nameOf(Variant v) {
    switch (v) {
        case Variant::filled: return "filled";
        case Variant::tonal: return "tonal";
        case Variant::outlined: return "outlined";
        case Variant::text: return "text";
        case Variant::danger: return "danger";
    }
    return "?";
}

// WCAG relative luminance and contrast ratio.
double luminance(const QColor& c) {
    // Turns a stored channel from 0 to 1 into linear light: straight near black, a power curve
    // above. A channel of 0.5 gives about 0.21.
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    // The weights add up to 1, so white gives 1 and black 0. Alpha is ignored, which is why
    // see-through colours are first blended with over().
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // Sorting the two makes the order of the arguments irrelevant. White against black gives 1.05
    // / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// `c` as it shows over the opaque `base`.
QColor over(const QColor& c, const QColor& base) { return blendOver(c, c.alphaF(), base); }
// Equal but for the rounding of the painter's blending.
bool near(const QColor& a, const QColor& b) {
    // Up to two steps of 255 per channel are allowed; alpha is not compared.
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

// Puts buttons in a column inside a real window. Tests add their buttons first and then call
// show(), which closes the column with a stretch.
class ButtonTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        // The window has to paint its own background, as pictures of it are compared with the
        // theme's background behind see-through containers.
        window_->setAutoFillBackground(true);
        column_ = new QVBoxLayout(window_.get());
        other_ = new TvlButton(QStringLiteral("Elsewhere"), Variant::text, window_.get());
        column_->addWidget(other_);
    }
    TvlButton* add(const QString& text, Variant variant) {
        auto* b = new TvlButton(text, variant, window_.get());
        // Left alignment lets the button keep its hinted width instead of being stretched across
        // the column.
        column_->addWidget(b, 0, Qt::AlignLeft);
        return b;
    }
    void show() {
        // Takes the spare height below the buttons. One that is added after this call lands
        // beneath the stretch.
        column_->addStretch(1);
        ASSERT_TRUE(showWindow(400, 500, true));
    }
    // A pixel of the container above the text, clear of the rounded corners and the focus ring, as the window shows
    // it (a bare container lets the window's background through).
    QColor containerPixel(TvlButton* b) const {
        // The button is a direct child of the window, so its geometry is already in the window's
        // coordinates.
        return window_->grab(b->geometry()).toImage().pixelColor(b->width() / 2, 8);
    }

    QVBoxLayout* column_ = nullptr;
    // A neighbour to which the tests move the pointer or the focus to take it off the button under
    // test.
    TvlButton* other_ = nullptr;
};

TEST_F(ButtonTest, EveryVariantKeepsItsTextReadableInEveryTheme) {
    for (bool dark : {true, false}) {
        for (const TvlThemeSpec& spec : TvlThemes::all()) {
            const TvlPalette palette = buildPalette(spec, dark);
            // Applied before the buttons below are made, so they take their colours from the same
            // palette as the background they are blended with.
            ThemeHost::instance().apply(TvlTheme::fromPalette(palette), false);
            for (Variant v : kVariants) {
                TvlButton b(QStringLiteral("Save"), v);
                // The container may be partly or fully transparent, so contrast is measured
                // against what shows once it lies on the background.
                const QColor container = over(b.containerColor(), palette.background);
                EXPECT_GE(contrast(b.contentColor(), container), 3.0)
                    << spec.id().toStdString() << (dark ? " dark " : " light ") << nameOf(v);
                b.setEnabled(false);
                // A second, enabled button of the same variant supplies the colour to compare
                // with, since the first has just been disabled.
                EXPECT_NE(b.contentColor(), TvlButton(QStringLiteral("Save"), v).contentColor())
                    << "a disabled " << nameOf(v) << " button looks enabled";
            }
        }
    }
    // The loops end on the last light theme; this puts the shared host back on the plain dark one.
    applyTheme(true);
}

TEST_F(ButtonTest, PaintsItsContainerAndTheHoverTint) {
    Motion::setEnabled(false);  // the tint at once, so one grab shows it
    QList<TvlButton*> buttons;
    for (Variant v : kVariants) buttons.append(add(QStringLiteral("Save"), v));
    show();
    const QColor background = tvlPalette().background;
    for (TvlButton* b : buttons) {
        SCOPED_TRACE(nameOf(b->variant()));
        const QColor resting = containerPixel(b);
        EXPECT_TRUE(near(resting, over(b->containerColor(), background))) << resting.name().toStdString();
        QTest::mouseMove(b, b->rect().center());
        // Entering is reported through the event loop, so the test waits until the button knows
        // that the pointer is over it.
        ASSERT_TRUE(test::waitUntil([&] { return b->underMouse(); }));
        const QColor hovered = containerPixel(b);
        EXPECT_NE(hovered, resting);
        // containerColor() already includes the hover tint by now, so the same expression as
        // before yields a different expected colour.
        EXPECT_TRUE(near(hovered, over(b->containerColor(), background))) << hovered.name().toStdString();
        QTest::mouseMove(other_, other_->rect().center());
        ASSERT_TRUE(test::waitUntil([&] { return !b->underMouse(); }));
        // Compared exactly, without the tolerance, because both pixels were painted in the same
        // way and the tint must leave no trace.
        EXPECT_EQ(containerPixel(b), resting);
    }
}

TEST_F(ButtonTest, TheHoverTintFadesInWhileMotionIsOn) {
    TvlButton* b = add(QStringLiteral("Save"), Variant::filled);
    show();
    const QColor resting = b->containerColor();
    QTest::mouseMove(b, b->rect().center());
    ASSERT_TRUE(test::waitUntil([&] { return b->underMouse(); }));
    // Read as soon as the pointer has entered, while the fade is still on its way to its final
    // colour.
    EXPECT_NE(b->containerColor(), tvlPalette().accentStrong);  // not there yet
    EXPECT_TRUE(test::waitUntil([&] { return b->containerColor() == tvlPalette().accentStrong; }, 2000));
    EXPECT_NE(resting, b->containerColor());
}

TEST_F(ButtonTest, TheFocusRingShowsForTheKeyboardOnly) {
    Motion::setEnabled(false);  // no hover fade between the pictures compared
    TvlButton* filled = add(QStringLiteral("Save"), Variant::filled);
    TvlButton* text = add(QStringLiteral("Cancel"), Variant::text);
    show();
    for (TvlButton* b : {filled, text}) {
        SCOPED_TRACE(nameOf(b->variant()));
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_TRUE(b->hasFocus());
        EXPECT_FALSE(b->showsFocusRing());
        // The picture of a focused button without a ring, used as the reference for the unfocused
        // state further down.
        const QImage clicked = b->grab().toImage();
        // A key on the focused button brings the ring, as does focus from Tab; focus from a click does not.
        QTest::keyClick(b, Qt::Key_Shift);
        // Shift alone does not press the button, so the ring comes from the use of the keyboard
        // and not from a click.
        EXPECT_TRUE(b->showsFocusRing());
        const QImage ringed = b->grab().toImage();
        EXPECT_NE(ringed, clicked);
        other_->setFocus(Qt::MouseFocusReason);
        EXPECT_FALSE(b->showsFocusRing());
        // A button focused by mouse looks just like one without focus.
        EXPECT_EQ(b->grab().toImage(), clicked);
        b->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(b->showsFocusRing());
        EXPECT_EQ(b->grab().toImage(), ringed);
        // Focus the program moves (a dialog focusing its first button) rings only after the keyboard was used.
        QTest::mouseClick(other_, Qt::LeftButton);
        b->setFocus(Qt::OtherFocusReason);
        // The last input was a mouse click, so focus given by the program brings no ring.
        EXPECT_FALSE(b->showsFocusRing());
        // The key goes to the other button, so it is the use of the keyboard that counts and not
        // which widget received it.
        QTest::keyClick(other_, Qt::Key_Shift);
        // Setting focus on the widget that already has it does nothing, so it is moved away first
        // and the next line is a real change of focus.
        other_->setFocus(Qt::OtherFocusReason);
        b->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(b->showsFocusRing());
    }
}

TEST_F(ButtonTest, ClicksByMouseAndKeysUnlessDisabledOrBusy) {
    struct Case {
        const char* name;
        bool enabled;
        bool busy;
        // A ready button counts four: one click by mouse and one each for Return, Enter and Space.
        int clicks;
    };
    const Case cases[] = {
        {"ready", true, false, 4},
        {"disabled", false, false, 0},
        {"busy", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TvlButton* b = add(QStringLiteral("Save"), Variant::filled);
        // Only the first round shows the window; later buttons join one that is already visible.
        if (!window_->isVisible()) show();
        // A child added to a visible window does not appear at once, and a hidden button could not
        // take the focus set next.
        b->show();
        // Focus is given while the button is still enabled and idle, because a disabled widget
        // cannot receive it.
        b->setFocus(Qt::TabFocusReason);
        b->setEnabled(c.enabled);
        b->setBusy(c.busy);
        QSignalSpy clicked(b, &QAbstractButton::clicked);
        QTest::mouseClick(b, Qt::LeftButton);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) QTest::keyClick(b, key);
        EXPECT_EQ(clicked.size(), c.clicks);
        // A busy button keeps the focus, so the user's place survives the wait.
        if (c.busy) {
            EXPECT_TRUE(b->hasFocus());
            b->setBusy(false);
            QTest::mouseClick(b, Qt::LeftButton);
            // The spy still held nothing from the busy phase, so this single click makes the count
            // 1 and shows that the button works again.
            EXPECT_EQ(clicked.size(), 1);
        }
    }
}

TEST_F(ButtonTest, TheBusySpinnerTurnsOnlyWhileMotionIsOn) {
    TvlButton* b = add(QStringLiteral("Saving"), Variant::filled);
    b->setGlyph(icon(u"check"), TvlButton::GlyphSide::trailing);
    show();
    const QImage idle = b->grab().toImage();
    b->setBusy(true);
    const QImage first = b->grab().toImage();
    EXPECT_NE(first, idle);  // the spinner stands where the check was
    // Compares with the first busy picture, not the idle one, so only a turning spinner can end
    // the wait.
    EXPECT_TRUE(test::waitUntil([&] { return b->grab().toImage() != first; }, 2000));

    Motion::setEnabled(false);
    // Taken after motion is switched off; a spinner that went on turning would differ from it
    // after the events below.
    const QImage still = b->grab().toImage();
    // The spinner turns only by its animation (the endless one: a hover fade of the pointer left over the button by
    // an earlier test may still be running).
    QList<QVariantAnimation*> loops = b->findChildren<QVariantAnimation*>();
    // A loop count of -1 means endless in Qt, so this keeps the spinner's animation and drops
    // fades, which end by themselves.
    loops.removeIf([](const QVariantAnimation* a) { return a->loopCount() != -1; });
    // Without this check the loop below would pass with nothing in it.
    ASSERT_FALSE(loops.isEmpty());
    for (const QVariantAnimation* loop : loops) EXPECT_EQ(loop->state(), QAbstractAnimation::Stopped);
    QCoreApplication::processEvents();
    EXPECT_EQ(b->grab().toImage(), still);
}

TEST_F(ButtonTest, TheSizeHoldsTheTextAndTheGlyphAtEveryTextScale) {
    for (double scale : {1.0, 2.0}) {
        ThemeHost::instance().setTextScaleOverride(scale);
        // Fetched after the scale is set, so the text is measured at the size at which the buttons
        // draw it.
        const QFont font = ThemeHost::instance().font(tvlText().labelLarge);
        for (Variant v : kVariants) {
            SCOPED_TRACE(std::string(nameOf(v)) + " at " + std::to_string(scale));
            TvlButton bare(QStringLiteral("Add a measurement"), v);
            TvlButton glyph(QStringLiteral("Add a measurement"), v);
            glyph.setGlyph(icon(u"add"));
            const int textW = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(bare.text())));
            // At least 12 pixels on either side of the text.
            EXPECT_GE(bare.sizeHint().width(), textW + 2 * 12);
            EXPECT_GE(glyph.sizeHint().width(),
                      bare.sizeHint().width() + ThemeHost::instance().scaled(TvlButton::glyphPx));
            // The standard height is only a minimum: once large text is taller than that, the
            // font's own height sets the bound.
            EXPECT_GE(bare.sizeHint().height(), std::max(TvlButton::standardHeight, QFontMetrics(font).height()));
            bare.setCompact(true);
            EXPECT_GE(bare.sizeHint().height(), std::max(TvlButton::compactHeight, QFontMetrics(font).height()));
            // At normal scale the text fits the fixed heights, so they must be met exactly; at
            // double scale only the lower bounds apply. The bare button was made compact above,
            // hence its different height.
            if (scale == 1.0) {
                EXPECT_EQ(glyph.sizeHint().height(), TvlButton::standardHeight);
                EXPECT_EQ(bare.sizeHint().height(), TvlButton::compactHeight);
            }
        }
    }
    // Busy without a glyph makes room for the spinner.
    ThemeHost::instance().setTextScaleOverride(std::nullopt);
    TvlButton b(QStringLiteral("Save"), Variant::filled);
    const int before = b.sizeHint().width();
    b.setBusy(true);
    // The spinner takes the room of a glyph plus a gap of 8. The sum is exact because the text
    // scale is back to normal.
    EXPECT_EQ(b.sizeHint().width(), before + TvlButton::glyphPx + 8);
}

TEST_F(ButtonTest, APaintedButtonFollowsAThemeChange) {
    TvlButton* b = add(QStringLiteral("Save"), Variant::tonal);
    show();
    const QColor dark = containerPixel(b);
    applyTheme(false);
    // The same button is grabbed again, not a new one, so it must have repainted itself on the
    // change of theme.
    EXPECT_NE(containerPixel(b), dark);
    // Compared without blending over the background, so this relies on the tonal container being
    // opaque.
    EXPECT_TRUE(near(containerPixel(b), b->containerColor()));
    applyTheme(true);
    EXPECT_EQ(containerPixel(b), dark);
}

}  // namespace
}  // namespace tvl
