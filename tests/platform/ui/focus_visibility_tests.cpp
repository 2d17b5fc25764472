/*
 * Tests two ways of showing the focus: the ring a control paints itself, for which showsFocus()
 * gives the rule, and FocusRing, which lies over the window and outlines the focused widget. Each
 * test adds its widgets below a shared line edit, shows the window and then moves the focus with
 * an explicit reason, since the reason decides whether a control rings. The outline may follow a
 * change only later, so the tests wait on focusRect() before they compare positions or paint
 * counts.
 */
#include "platform/ui/focus_visibility.h"

#include "platform/ui/card.h"
#include "platform/ui/chips.h"
#include "platform/ui/focus_ring.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/motion.h"
#include "platform/ui/segmented_button.h"
#include "platform/ui/switch_row.h"
#include "support/widget_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace tvl {
namespace {

// Gives each test a column in the window with a line edit at its top, where the focus can be
// parked while another control is without it. The window owns both, so the pointers need no
// clean-up.
class FocusVisibilityTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        // Images are compared for equality below, and a control caught in the middle of an
        // animation would differ for reasons other than its ring.
        Motion::setEnabled(false);
        column_ = new QVBoxLayout(window_.get());
        other_ = new QLineEdit(window_.get());
        other_->setObjectName(QStringLiteral("other"));
        column_->addWidget(other_);
    }

    QVBoxLayout* column_ = nullptr;
    QLineEdit* other_ = nullptr;
};

// Every self-painted control of the kit draws its ring from the same rule: focus from the keyboard shows it, focus
// from a click does not until a key is pressed.
TEST_F(FocusVisibilityTest, EveryKitControlRingsForTheKeyboardOnly) {
    // Functions rather than finished widgets, because the window that becomes their parent exists
    // only inside a running test. A further control needs just one more row.
    const std::pair<const char*, std::function<QWidget*(QWidget*)>> makers[] = {
        {"chip", [](QWidget* p) { return new TvlChip(QStringLiteral("Female"), TvlChip::Kind::choice, p); }},
        {"segmented",
         [](QWidget* p) {
             auto* s = new SegmentedButton(p);
             s->addSegment(QStringLiteral("lb / ft\u00B7in"));
             s->addSegment(QStringLiteral("kg / cm"));
             s->setSelected(0);
             return s;
         }},
        {"switch", [](QWidget* p) { return new TvlSwitch(p); }},
        {"icon button", [](QWidget* p) { return new IconButton(icon(u"settings"), QStringLiteral("Settings"), p); }},
        {"card",
         [](QWidget* p) {
             auto* c = new TvlCard(p);
             c->setClickable(true);
             c->contentLayout()->addWidget(new QLabel(QStringLiteral("Open"), c));
             return c;
         }},
    };
    QList<QWidget*> controls;
    for (const auto& [name, make] : makers) {
        QWidget* w = make(window_.get());
        w->setObjectName(QString::fromLatin1(name));
        column_->addWidget(w);
        controls << w;
    }
    ASSERT_TRUE(showWindow(400, 600, true));
    for (QWidget* w : controls) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(w->hasFocus());
        EXPECT_FALSE(showsFocus(*w));
        // The reference image, with focus but no ring: the Tab image must differ from it, and the
        // image after a second click must equal it.
        const QImage clicked = w->grab().toImage();
        // The focus has to leave first: setFocus() on the widget that already has it does nothing,
        // so the new reason would be lost.
        other_->setFocus(Qt::MouseFocusReason);
        w->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(showsFocus(*w));
        EXPECT_NE(w->grab().toImage(), clicked) << "Tab draws the ring";
        other_->setFocus(Qt::MouseFocusReason);
        EXPECT_FALSE(showsFocus(*w)) << "only the focused control rings";
        w->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(w->grab().toImage(), clicked) << "a click draws none";
        // Shift alone neither presses nor changes a control, so a ring that appears now comes from
        // the key press as such.
        QTest::keyClick(w, Qt::Key_Shift);
        EXPECT_TRUE(showsFocus(*w)) << "a key after the click brings it";
    }
}

TEST_F(FocusVisibilityTest, TheOutlineFollowsAScrolledControlAndLeavesWithIt) {
    auto* scroll = new QScrollArea(window_.get());
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* rows = new QVBoxLayout(page);
    QList<QLineEdit*> fields;
    for (int i = 0; i < 30; ++i) {
        fields << new QLineEdit(page);
        rows->addWidget(fields.back());
    }
    scroll->setWidget(page);
    column_->addWidget(scroll, 1);
    auto* ring = new FocusRing(window_.get());
    ring->setAlwaysShow(true);
    ring->show();
    ASSERT_TRUE(showWindow(400, 400, true));

    // The second field has a whole row above it, so scrolling by half a field's height moves it up
    // but keeps it in view. Scrolling to the end, past the rest of the 30 fields, takes it out.
    QLineEdit* field = fields.at(1);
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return ring->focusRect().has_value(); }));
    // Kept as a copy, to compare with the rectangle after scrolling. The wait above has made sure
    // that there is a value to read.
    const QRect before = *ring->focusRect();
    scroll->verticalScrollBar()->setValue(field->height() / 2);
    ASSERT_TRUE(test::waitUntil([&] { return ring->focusRect() && *ring->focusRect() != before; }))
        << "the outline moves with the scrolled field";
    EXPECT_EQ(ring->focusRect()->top(), field->mapTo(window_.get(), QPoint(0, 0)).y());
    // The viewport rather than the scroll area, whose frame and scroll bar lie outside the part
    // that shows the page.
    const QRect view(scroll->viewport()->mapTo(window_.get(), QPoint(0, 0)), scroll->viewport()->size());
    EXPECT_EQ(ring->clipRect(), view) << "and is cut where the view cuts the field";
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // The field still has the focus here; the outline goes because its widget is out of view.
    EXPECT_TRUE(test::waitUntil([&] { return !ring->focusRect().has_value(); })) << "gone once scrolled away";
}

// The ring lies over the whole window and is see-through, so it must ask only for the outline's old and new places
// to be painted: a focus move that repainted the window would redraw every control under the ring.
TEST_F(FocusVisibilityTest, AFocusMovePaintsOnlyTheOutlinesOldAndNewPlaces) {
    auto* middle = new test::PaintCounter(window_.get());
    // The height and the stretch keep the two fields well apart, so neither outline reaches into
    // the counter.
    middle->setMinimumHeight(120);
    column_->addWidget(middle, 1);
    auto* last = new QLineEdit(window_.get());
    column_->addWidget(last);
    auto* ring = new FocusRing(window_.get());
    ring->setAlwaysShow(true);
    ring->show();
    ASSERT_TRUE(showWindow(400, 400, true));

    // Moves the focus and waits until the outline is exactly the field's own rectangle in window
    // coordinates. The result has to be checked, or a count could be read while the outline is
    // still on its way.
    const auto settleOn = [&](QWidget* field) {
        field->setFocus(Qt::TabFocusReason);
        const QRect box(field->mapTo(window_.get(), QPoint(0, 0)), field->size());
        return test::waitUntil([&] { return ring->focusRect() == box; });
    };
    ASSERT_TRUE(settleOn(other_));
    // Lets the paints of the first showing and the first outline happen now, so that they fall
    // into the starting count.
    QCoreApplication::processEvents();
    const int before = middle->paints;
    ASSERT_TRUE(settleOn(last));
    QCoreApplication::processEvents();
    EXPECT_EQ(middle->paints, before) << "a control away from both outlines is not painted again";
    ASSERT_TRUE(settleOn(other_));
    ring->setAlwaysShow(false);
    QCoreApplication::processEvents();
    // The count is still compared with the one from the start, so this covers the move back to the
    // first field as well.
    EXPECT_EQ(middle->paints, before) << "nor when the outline is switched off";
}

}  // namespace
}  // namespace tvl
