/*
 * Paints a rounded accent button with an optional icon and a label, and can keep it in a corner of
 * its parent. sizeHint() and paintEvent() use the same distances, so at its hinted width the label
 * has exactly the room it was measured for. Once floatInCorner() has run, an event filter on the
 * page calls placeInCorner() after the changes that could move or cover the button. Colours and
 * fonts are read from the theme at each paint, so a theme change needs a new measurement and a
 * repaint.
 */
#include "platform/ui/fab.h"

#include "platform/ui/focus_visibility.h"
#include "platform/ui/click_tracker.h"
#include "platform/ui/one_line_text.h"
#include "platform/ui/painted_text.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tvl {

namespace {

constexpr int kStart = 16;  // edge to icon
constexpr int kEnd = 20;    // label to edge
constexpr int kFabGap = 12;    // icon to label
constexpr int kFabGlyph = 24;

// Places a floating button again whenever its page changes size, is shown, lays itself out or gains a child (which
// would otherwise be stacked above the button).
class FabCornerKeeper final : public QObject {
public:
    // Owned by the button, so the filter goes when the button does and the callback never outlives
    // it.
    FabCornerKeeper(QWidget* fab, QWidget* page, std::function<void()> place)
        : QObject(fab), place_(std::move(place)) {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::LayoutRequest:
            case QEvent::ChildAdded: place_(); break;
            default: break;
        }
        // The base returns false, so the page still handles the event itself.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> place_;
};

}  // namespace

ExtendedFab::ExtendedFab(TvlIcon glyph, const QString& label, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph) {
    setText(label);
    setAccessibleName(label);
    setObjectName(QStringLiteral("extendedFab"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        // A new theme may change the label's font and so the hinted size. While button and page
        // are visible, Qt answers this with a LayoutRequest to the page, which makes
        // FabCornerKeeper place a floating button again.
        updateGeometry();
        update();
    });
}

void ExtendedFab::setGlyph(TvlIcon glyph) {
    glyph_ = glyph;
    updateGeometry();
    update();
}

QSize ExtendedFab::sizeHint() const {
    const ThemeHost& host = ThemeHost::instance();
    // Grows only for large text: a line height of 20 gives 44 and stays at 56, a line height of 40
    // gives 64.
    const int h = std::max(baseHeight, host.lineHeight(tvlText().labelLarge) + 24);
    // With an icon the label starts at 16 + 24 + 12 = 52, without one at 20. A label 80 wide thus
    // makes the button 152 or 120 wide.
    const int lead = glyph_.isNull() ? kEnd : kStart + kFabGlyph + kFabGap;
    return QSize(lead + textWidth(host.font(tvlText().labelLarge), text()) + kEnd, h);
}

void ExtendedFab::paintEvent(QPaintEvent*) {
    const TvlPalette& p = tvlPalette();
    const ThemeHost& host = ThemeHost::instance();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.38);

    const QRectF r = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.accent);
    painter.drawRoundedRect(r, radius, radius);
    if (isEnabled() && (underMouse() || isDown())) {
        paintStateLayer(painter, r, radius, p.onAccent, isDown() ? 0.12 : 0.08);
    }
    // The ring is drawn inside the edge because a widget cannot paint outside its own rectangle;
    // the radius shrinks by the same 3 to stay parallel to the corner.
    if (showsFocus(*this)) paintFocusRing(painter, r.adjusted(3, 3, -3, -3), radius - 3, p.onAccent);

    int x = kEnd;
    if (!glyph_.isNull()) {
        paintIcon(painter, QRectF(kStart, (height() - kFabGlyph) / 2.0, kFabGlyph, kFabGlyph), glyph_, p.onAccent,
                  kFabGlyph);
        x = kStart + kFabGlyph + kFabGap;
    }
    painter.setFont(host.font(tvlText().labelLarge));
    painter.setPen(p.onAccent);
    const int room = std::max(0, width() - x - kEnd);
    const OneLineText shown = OneLineText::fit(painter.font(), text(), room);
    notePaintedText(*this, text(), shown.text());
    shown.draw(painter, QRect(x, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter);
}

void ExtendedFab::floatInCorner() {
    QWidget* page = parentWidget();
    // A second call would install a second filter. Without a parent the flag stays unset, so a
    // later call can still succeed.
    if (floats_ || !page) return;
    floats_ = true;
    new FabCornerKeeper(this, page, [this] { placeInCorner(); });
    placeInCorner();
}

void ExtendedFab::placeInCorner() {
    const QWidget* page = parentWidget();
    if (!page) return;
    const QSize hint = sizeHint();
    // On a page of 800 by 600, a button of 152 by 56 goes to x = 800 - 152 - 16 = 632 and y = 600
    // - 56 - 16 = 528.
    setGeometry(page->width() - hint.width() - margin, page->height() - hint.height() - margin, hint.width(),
                hint.height());
    raise();
}

void ExtendedFab::keyPressEvent(QKeyEvent* event) {
    if (!clickOnReturn(*this, event)) QAbstractButton::keyPressEvent(event);
}

}  // namespace tvl
