/*
 * Tests the icon button's name, size, colours and clicks on a lone widget, then its repainting in
 * a window beside a line edit. In the repaint test showsFocus() tells whether a ring is due,
 * PaintWatch counts the paint events on their way to the button, and the line edit takes the focus
 * between cases. Paints come later than the call that asks for them, so the event loop must run
 * before a count means anything.
 */
#include "platform/ui/icon_button.h"

#include "platform/ui/focus_visibility.h"
#include "support/widget_fixture.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using IconButtonTest = test::WidgetTest;

TEST_F(IconButtonTest, TooltipNamesTheButtonForScreenReaders) {
    IconButton button(icon(u"search"), QStringLiteral("Search"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Search"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Search"));
    button.setToolTip(QStringLiteral("Find a food"));
    // The accessible name follows later changes of the tooltip too, not just the text given at
    // construction.
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Find a food"));
    EXPECT_EQ(button.glyph(), icon(u"search"));
}

TEST_F(IconButtonTest, IsAtLeastFortyEightSquareEvenWhenAskedSmaller) {
    IconButton button(icon(u"add"), QStringLiteral("Add"));
    EXPECT_EQ(button.sizeHint(), QSize(48, 48));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    button.resize(20, 20);
    // A size hint does not limit a direct resize(), so the real size is checked besides the hint.
    EXPECT_GE(button.width(), 48);
    EXPECT_GE(button.height(), 48);
}

TEST_F(IconButtonTest, ToneChoosesThePaletteColour) {
    const TvlPalette& p = tvlPalette();
    const std::pair<IconButton::Tone, QColor> cases[] = {
        {IconButton::Tone::muted, p.textMuted},
        {IconButton::Tone::accent, p.accent},
        {IconButton::Tone::text, p.text},
        {IconButton::Tone::danger, p.danger},
    };
    IconButton button(icon(u"favorite"), QStringLiteral("Like"));
    // Checks the tone a new button starts with, so it has to come before the loop sets others.
    EXPECT_EQ(button.tone(), IconButton::Tone::muted);
    for (const auto& [tone, colour] : cases) {
        button.setTone(tone);
        EXPECT_EQ(button.glyphColor(), colour);
    }
    button.setEnabled(false);
    // The loop left the danger tone set. Only an upper bound on the opacity is asked for, so the
    // exact fading can change without breaking this.
    EXPECT_LT(button.glyphColor().alphaF(), 0.5);
}

TEST_F(IconButtonTest, PaintsTheGlyphInItsTone) {
    IconButton button(icon(u"stop"), QStringLiteral("Stop"));  // a filled square, so its centre is solid
    button.setTone(IconButton::Tone::accent);
    button.resize(48, 48);
    // grab() renders the widget without a visible window. The centre is taken from the image's own
    // size, because on a scaled display the image has more pixels than the 48 by 48 widget.
    const QImage image = button.grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2).rgb(), tvlPalette().accent.rgb());
}

TEST_F(IconButtonTest, ClicksByMouseEnterAndSpace) {
    IconButton button(icon(u"add"), QStringLiteral("Add"));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::keyClick(&button, Qt::Key_Return);
    QTest::keyClick(&button, Qt::Key_Enter);
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicked.size(), 4);
    EXPECT_TRUE(button.focusPolicy() & Qt::TabFocus);
}

// Counts the paints of the widgets it watches.
class PaintWatch final : public QObject {
public:
    // Only ever rises, so a test compares it with a value noted just before the step it looks at.
    int paints = 0;

protected:
    // Sees each event before the watched widget does. The base class returns false, which lets the
    // event go on, so the widget paints as it would without the watch.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

using IconButtonFocusTest = test::WindowTest;

// The button looks the same focused as not until it shows its ring: a focus it does not show (a click, the window's
// first control as the window becomes active) must not paint it again, one it shows must.
TEST_F(IconButtonFocusTest, RepaintsForTheFocusOnlyWhenItShowsTheRing) {
    auto* column = new QVBoxLayout(window_.get());
    auto* other = new QLineEdit(window_.get());
    auto* button = new IconButton(icon(u"search"), QStringLiteral("Search"), window_.get());
    column->addWidget(other);
    column->addWidget(button);
    ASSERT_TRUE(showWindow(300, 200, true));
    PaintWatch watch;
    button->installEventFilter(&watch);
    // The user's last input was a click, not a key (which would make the window's returning focus show its ring).
    QTest::mouseClick(other, Qt::LeftButton);
    QCoreApplication::processEvents();

    for (const Qt::FocusReason unseen : {Qt::MouseFocusReason, Qt::ActiveWindowFocusReason}) {
        SCOPED_TRACE(int(unseen));
        other->setFocus(Qt::MouseFocusReason);
        // Losing the focus may itself repaint the button; that has to be over before the count is
        // noted.
        QCoreApplication::processEvents();
        const int before = watch.paints;
        button->setFocus(unseen);
        ASSERT_TRUE(button->hasFocus());
        EXPECT_FALSE(showsFocus(*button));
        // Gives an unwanted repaint the chance to arrive. Without this the counts would be equal
        // even if one had been asked for.
        QCoreApplication::processEvents();
        EXPECT_EQ(watch.paints, before) << "a focus without the ring paints nothing";
    }

    // The loop ended with the focus on the button, so it must leave before it can come back with
    // the Tab reason.
    other->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    const int before = watch.paints;
    button->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(showsFocus(*button));
    // Asks for more paints than before rather than exactly one, as the number of paints the ring
    // takes is left open.
    EXPECT_TRUE(test::waitUntil([&] { return watch.paints > before; })) << "the ring is painted";
}

}  // namespace
}  // namespace tvl
