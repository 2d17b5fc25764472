/*
 * Paints a push button from the current theme and keeps its hover fade and busy spinner in step
 * with its state. Setters and events change that state, then ask for a new layout, a repaint or
 * both. look() turns the variant and the enabled state into colours, which containerColor() blends
 * by hover_ and paintEvent() draws. The size hint and the painting count the same padding, glyph
 * and gap, so a change to one has to be made in the other.
 */
#include "platform/ui/button.h"

#include "platform/ui/circular_progress.h"
#include "platform/ui/click_tracker.h"
#include "platform/ui/focus_visibility.h"
#include "platform/ui/motion.h"
#include "platform/ui/one_line_text.h"
#include "platform/ui/painted_text.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace tvl {

namespace {

constexpr int kButtonPadding = 20;      // edge to content, every variant but text
constexpr int kTextPadding = 12;  // the text variant sits closer to its neighbours
constexpr int kMinWidth = 64;
constexpr int kTextMinWidth = 48;
constexpr int kButtonGap = 8;  // glyph to text
constexpr int kSpinMs = 900;
constexpr double kPressedLayer = 0.12;

// Blends each channel in a straight line, alpha included: t = 0 gives a, t = 1 gives b. Between
// alpha 0 and 0.10 of one colour, t = 0.5 gives alpha 0.05.
QColor mixButtonColour(const QColor& a, const QColor& b, double t) {
    auto ch = [t](float x, float y) { return x + (y - x) * static_cast<float>(t); };
    return QColor::fromRgbF(ch(a.redF(), b.redF()), ch(a.greenF(), b.greenF()), ch(a.blueF(), b.blueF()),
                            ch(a.alphaF(), b.alphaF()));
}

bool isActivationKey(int key) { return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

// The colours of one variant in one state. `hovered` is the container under the mouse; transparent containers are
// the content colour at alpha 0, so fading to the hovered tint does not pass through black.
struct TvlButton::Look {
    QColor container;
    QColor hovered;
    QColor content;
    std::optional<QColor> border;
    bool opaque = true;  // the container is filled, so the focus ring goes inside it
};

TvlButton::TvlButton(QWidget* parent) : TvlButton(QString(), Variant::filled, parent) {}

TvlButton::TvlButton(const QString& text, Variant variant, QWidget* parent)
    : QPushButton(text, parent),
      variant_(variant),
      hoverAnimation_(new QVariantAnimation(this)),
      spinner_(Motion::loop(this, kSpinMs, spin_)) {
    watchFocusVisibility();
    // Makes Qt send the hover events that event() passes on to syncHover().
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    connect(hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        hover_ = v.toDouble();
        update();
    });
    connect(&Motion::instance(), &Motion::changed, this, &TvlButton::syncSpinner);
    // A theme change can alter the font and the text scale as well as the colours, so the size is
    // asked for again too.
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        updateGeometry();
        update();
    });
}

TvlButton::~TvlButton() = default;

void TvlButton::setVariant(Variant variant) {
    if (variant_ == variant) return;
    variant_ = variant;
    updateGeometry();
    update();
}

void TvlButton::setGlyph(TvlIcon glyph, GlyphSide side) {
    if (glyph_ == glyph && side_ == side) return;
    glyph_ = glyph;
    side_ = side;
    updateGeometry();
    update();
}

void TvlButton::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    // Lifts a press still in progress: letting go of the mouse then no longer clicks, and the
    // pressed layer goes.
    if (busy_) setDown(false);
    syncHover();
    syncSpinner();
    // A busy button makes room for the spinner even without a glyph, so one with text asks for 18
    // + 8 = 26 pixels more at the normal text size, unless the minimum width hides the difference.
    updateGeometry();
    update();
}

void TvlButton::setCompact(bool compact) {
    if (compact_ == compact) return;
    compact_ = compact;
    updateGeometry();
}

TvlButton::Look TvlButton::look() const {
    const TvlPalette& p = tvlPalette();
    const TvlColorScheme& s = ThemeHost::instance().colorScheme();
    const bool bare = variant_ == Variant::outlined || variant_ == Variant::text;
    // Tested before the variants, so a disabled button is grey whatever its variant. Container and
    // hover colour are the same here, which leaves nothing to fade.
    if (!isEnabled()) {
        const QColor container = bare ? withAlpha(p.textSubtle, 0) : p.border;
        std::optional<QColor> border;
        if (variant_ == Variant::outlined) border = p.border;
        return {container, container, p.textSubtle, border, !bare};
    }
    switch (variant_) {
        case Variant::filled: return {p.accent, p.accentStrong, p.onAccent, std::nullopt, true};
        case Variant::tonal:
            return {s.primaryContainer, blendOver(s.onPrimaryContainer, 0.08, s.primaryContainer), s.onPrimaryContainer,
                    std::nullopt, true};
        case Variant::outlined: return {withAlpha(p.text, 0), withAlpha(p.text, 0.06), p.text, p.borderStrong, false};
        case Variant::text: return {withAlpha(p.accent, 0), withAlpha(p.accent, 0.10), p.accent, std::nullopt, false};
        case Variant::danger:
            return {s.errorContainer, blendOver(s.error, 0.10, s.errorContainer), s.error, std::nullopt, true};
    }
    return {p.accent, p.accentStrong, p.onAccent, std::nullopt, true};
}

QColor TvlButton::containerColor() const {
    const Look l = look();
    return isEnabled() ? mixButtonColour(l.container, l.hovered, hover_) : l.container;
}

QColor TvlButton::contentColor() const { return look().content; }

int TvlButton::shownGlyphPx() const { return ThemeHost::instance().scaled(glyphPx); }

bool TvlButton::showsFocusRing() const { return showsFocus(*this); }

QString TvlButton::shownText() const {
    // "&&" is a literal ampersand; a single "&" marks the mnemonic and is not shown.
    const QString t = text();
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        // Skips the marker and keeps what follows it: "&Open" gives "Open" and "A && B" gives "A &
        // B". A lone "&" at the very end has nothing to mark and is kept.
        if (t[i] == QLatin1Char('&') && i + 1 < t.size()) ++i;
        out += t[i];
    }
    return out;
}

QSize TvlButton::sizeHint() const {
    const ThemeHost& host = ThemeHost::instance();
    const int pad = variant_ == Variant::text ? kTextPadding : kButtonPadding;
    const QString label = shownText();
    int w = 2 * pad;
    // Measured from the kept line the paint then draws (where it fits), so the label is shaped once for both.
    if (!label.isEmpty()) {
        w += labelWidth_.of(host.font(tvlText().labelLarge), label, [this](const QFont& font, const QString& text) {
            return label_.whole(font, text).textWidth();
        });
    }
    // A filled button with an 80 pixel label and an 18 pixel glyph asks for 40 + 80 + 18 + 8 =
    // 146; a 20 pixel label alone gives 60, which the next line raises to 64.
    if (showsGlyph()) w += shownGlyphPx() + (label.isEmpty() ? 0 : kButtonGap);
    w = std::max(w, variant_ == Variant::text ? kTextMinWidth : kMinWidth);
    const int h = std::max(compact_ ? compactHeight : standardHeight, host.lineHeight(tvlText().labelLarge) + 12);
    return {w, h};
}

QSize TvlButton::minimumSizeHint() const { return sizeHint(); }

bool TvlButton::event(QEvent* event) {
    const bool handled = QPushButton::event(event);
    switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
        case QEvent::Enter:
        case QEvent::Leave:
        // One move of the mouse can bring both a hover and an enter event; the second call finds
        // the fade already on its way and returns.
        case QEvent::EnabledChange: syncHover(); break;
        case QEvent::Show:
        case QEvent::Hide: syncSpinner(); break;
        case QEvent::FocusOut: update(); break;
        default: break;
    }
    return handled;
}

void TvlButton::syncHover() {
    const double target = isEnabled() && !busy_ && underMouse() ? 1.0 : 0.0;
    const bool running = hoverAnimation_->state() == QAbstractAnimation::Running;
    // A running fade is judged by where it is heading, a resting one by where it stands. If the
    // mouse leaves at 0.4 during the fade in, the end value 1 differs from the target 0, so a new
    // fade starts from 0.4 without a jump.
    if (running ? hoverAnimation_->endValue().toDouble() == target : hover_ == target) return;
    Motion::animate(*hoverAnimation_, hover_, target, hoverMs);
}

// A hidden button does not keep its animation running, which is why Show and Hide call this as
// well as setBusy().
void TvlButton::syncSpinner() { Motion::keepLooping(*spinner_, busy_ && isVisible()); }

void TvlButton::keyPressEvent(QKeyEvent* event) {
    if (busy_ && isActivationKey(event->key())) {
        // Accepted rather than ignored, because an ignored key goes on to the parent, where Enter
        // could press a dialog's default button.
        event->accept();
        return;
    }
    if (!clickOnReturn(*this, event)) QPushButton::keyPressEvent(event);
}

void TvlButton::keyReleaseEvent(QKeyEvent* event) {
    if (busy_ && isActivationKey(event->key())) {
        event->accept();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

// QAbstractButton asks this before a mouse press or release counts, so false keeps a busy button
// from being pressed or clicked with the mouse.
bool TvlButton::hitButton(const QPoint& pos) const { return !busy_ && QPushButton::hitButton(pos); }

void TvlButton::paintGlyph(QPainter& painter, const QRectF& box, const QColor& color) const {
    if (busy_) {
        // A three-quarter ring turning once per kSpinMs; standing still while motion is off.
        paintSpinner(painter, box, color, spin_);
    } else {
        paintIcon(painter, box, glyph_, color, static_cast<int>(box.width()));
    }
}

void TvlButton::paintEvent(QPaintEvent*) {
    const Look l = look();
    const ThemeHost& host = ThemeHost::instance();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Container, then the state layer, then the outline.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(containerColor());
    painter.drawRoundedRect(r, radius, radius);
    if (isEnabled() && isDown()) paintStateLayer(painter, r, radius, l.content, kPressedLayer);
    if (l.border) {
        // r lies half a pixel inside the widget, so a pen one pixel wide, centred on its edge,
        // fills whole pixels and is not cut off.
        painter.setPen(QPen(*l.border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(r, radius, radius);
    }
    if (showsFocusRing()) {
        // Inside a filled container in the content colour; along the edge of a bare one in the accent.
        if (l.opaque) {
            paintFocusRing(painter, QRectF(rect()).adjusted(3, 3, -3, -3), radius - 2, l.content);
        } else {
            paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), radius, tvlPalette().accent);
        }
    }

    // Content: glyph and text centred together; the text is elided when the button is narrower than it asks.
    const int pad = variant_ == Variant::text ? kTextPadding : kButtonPadding;
    const QFont font = host.font(tvlText().labelLarge);
    painter.setFont(font);
    const QString label = shownText();
    const int glyphPx = shownGlyphPx();
    const int glyphRoom = showsGlyph() ? glyphPx + (label.isEmpty() ? 0 : kButtonGap) : 0;
    // The width left for the text, never negative: a filled button 100 wide with a glyph and a
    // label has 100 - 40 - 26 = 34.
    const int room = std::max(0, width() - 2 * pad - glyphRoom);
    const OneLineText& shown = label_.fit(painter.font(), label, room);
    notePaintedText(*this, label, shown.text());
    // Measured in the button's font, which the painter's is unless the widget's own font adds to it.
    const int shownW = painter.font() == font ? shown.textWidth() : textWidth(font, shown.text());
    const int textW = shown.text().isEmpty() ? 0 : std::min(room, shownW);
    const int contentW = glyphRoom + textW;
    // Centres glyph and text as one block but never starts left of the padding. With 106 pixels of
    // content in a width of 200, x is 47, a leading glyph takes 47 to 65 and the text starts at
    // 73.
    int x = std::max(pad, (width() - contentW) / 2);
    const QRectF glyphBox(0, (height() - glyphPx) / 2.0, glyphPx, glyphPx);
    if (showsGlyph() && side_ == GlyphSide::leading) {
        paintGlyph(painter, glyphBox.translated(x, 0), l.content);
        x += glyphRoom;
    }
    painter.setPen(l.content);
    shown.draw(painter, QRect(x, 0, textW, height()), Qt::AlignLeft | Qt::AlignVCenter);
    if (showsGlyph() && side_ == GlyphSide::trailing) {
        // The mirror of the leading case: x has not moved, so the same content puts the text at 47
        // to 127 and the glyph at 135 to 153.
        paintGlyph(painter, glyphBox.translated(x + textW + (label.isEmpty() ? 0 : kButtonGap), 0), l.content);
    }
}

}  // namespace tvl
