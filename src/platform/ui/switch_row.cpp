/*
 * Draws an animated on/off switch and a settings row that wraps one with a title and subtitle. The
 * checked state lives only in the switch's QAbstractButton base; the row forwards to it and passes
 * its toggled() on, so a click on the row, a key and setChecked() all end in the same signal. In
 * the switch, toggled() starts an animation that moves position_ from 0 (off) to 1 (on) or back,
 * and paintEvent() derives colours, thumb size and thumb place from that one number. The row takes
 * focus and draws its own hover, press and focus marks.
 */
#include "platform/ui/switch_row.h"

#include "platform/ui/focus_visibility.h"
#include "platform/ui/click_tracker.h"
#include "platform/ui/motion.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tvl {

namespace {

constexpr int kRingRoom = 2;  // around the track, for the focus ring

// Mixes each channel, alpha included, in a straight line: t = 0 gives `a`, t = 1 gives `b`, and a
// channel going from 0.2 to 0.6 is 0.3 at t = 0.25.
QColor mixSwitchColour(const QColor& a, const QColor& b, double t) {
    auto ch = [t](float x, float y) { return x + (y - x) * static_cast<float>(t); };
    return QColor::fromRgbF(ch(a.redF(), b.redF()), ch(a.greenF(), b.greenF()), ch(a.blueF(), b.blueF()),
                            ch(a.alphaF(), b.alphaF()));
}

}  // namespace

// --- TvlSwitch ----------------------------------------------------------------------------------------------------

TvlSwitch::TvlSwitch(QWidget* parent) : QAbstractButton(parent), animation_(new QVariantAnimation(this)) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setObjectName(QStringLiteral("switch"));
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    // position_ is only the picture: isChecked() already has its new value while the thumb is
    // still moving.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        position_ = v.toDouble();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // A running animation would go on writing position_ and undo the jump made below for a
        // hidden switch.
        animation_->stop();
        // A switch set before it is shown appears in its final state instead of sliding on first
        // sight.
        if (!isVisible()) {
            position_ = on ? 1.0 : 0.0;
            update();
            return;
        }
        // Starts from where the thumb is now, so a toggle halfway through turns it round without a
        // jump.
        Motion::animate(*animation_, position_, on ? 1.0 : 0.0, animationMs);
    });
    // The switch grows with the text beside it.
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        updateGeometry();
        update();
    });
}

QSize TvlSwitch::sizeHint() const {
    const ThemeHost& host = ThemeHost::instance();
    return QSize(host.scaled(trackWidth) + 2 * kRingRoom, host.scaled(trackHeight) + 2 * kRingRoom);
}

void TvlSwitch::paintEvent(QPaintEvent*) {
    const TvlPalette& p = tvlPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.38);

    const double t = position_;
    const double scale = ThemeHost::instance().textScale();
    const double w = trackWidth * scale, h = trackHeight * scale;
    const QRectF track((width() - w) / 2.0, (height() - h) / 2.0, w, h);
    const double r = h / 2.0;
    // The outline shows while off and fades into the accent fill as the switch turns on.
    painter.setPen(QPen(mixSwitchColour(p.border, p.accent, t), 2));
    painter.setBrush(mixSwitchColour(p.surfaceSunken, p.accent, t));
    // Inset by half the 2-px pen, so the outline's outer edge falls on the track's edge; the
    // radius shrinks by the same amount.
    painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), r - 1, r - 1);

    // The thumb grows from 16 when off through 20 at the midpoint to 24 when on; while pressed it
    // is 28 in either state.
    double diameter = (16 + 8 * t) * scale;
    if (isDown()) diameter = 28 * scale;
    // The centre stays half a track height from either end: on a track 50 wide and 30 high it
    // travels from 15 to 35.
    const double cx = track.left() + r + (w - 2 * r) * t;
    const QPointF centre(cx, track.center().y());
    if (underMouse() && isEnabled()) {
        QColor halo = t > 0.5 ? p.accent : p.text;
        halo.setAlphaF(0.10f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(halo);
        painter.drawEllipse(centre, r - 2, r - 2);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(mixSwitchColour(p.textSubtle, p.onAccent, t));
    painter.drawEllipse(centre, diameter / 2.0, diameter / 2.0);

    // The 2-px ring runs 1 px outside the track and so reaches 2 px beyond it, which is the room
    // sizeHint() adds on each side.
    if (showsFocus(*this)) paintFocusRing(painter, track.adjusted(-1, -1, 1, 1), r + 1, p.accent);
}

void TvlSwitch::keyPressEvent(QKeyEvent* event) {
    // Keys the helper does not take go to the base class, which clicks on Space.
    if (!clickOnReturn(*this, event)) QAbstractButton::keyPressEvent(event);
}

// --- SwitchRow ----------------------------------------------------------------------------------------------------

SwitchRow::SwitchRow(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), title_(new TextLabel(title, this)), subtitle_(new TextLabel(subtitle, this)),
      switch_(new TvlSwitch(this)) {
    setObjectName(QStringLiteral("switchRow"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    title_->setObjectName(QStringLiteral("switchRowTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    subtitle_->setObjectName(QStringLiteral("switchRowSubtitle"));
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setWordWrap(true);
    // A hidden label takes neither height nor spacing in the layout, so a row without a subtitle
    // closes up around its title.
    subtitle_->setVisible(!subtitle.isEmpty());
    // The row holds the focus; the switch inside is only its picture and a click target.
    switch_->setFocusPolicy(Qt::NoFocus);
    // The switch has no text of its own, so assistive tools need the title as its name; setTitle()
    // keeps both names in step.
    switch_->setAccessibleName(title);

    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    auto* row = new QHBoxLayout(this);
    // No side inset of its own: the text lines up with the other contents of the card or page it stands in.
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(16);
    // The stretch gives all spare width to the texts, which wrap, and keeps the switch at the
    // right end.
    row->addLayout(texts, 1);
    row->addWidget(switch_, 0, Qt::AlignVCenter);

    connect(switch_, &QAbstractButton::toggled, this, &SwitchRow::toggled);
    followTextStyle(*title_, &TvlTextTheme::bodyLarge, &TvlPalette::text, &TvlPalette::textSubtle);
    followTextStyle(*subtitle_, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, &TvlPalette::textSubtle);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void SwitchRow::setTitle(const QString& title) {
    title_->setText(title);
    setAccessibleName(title);
    switch_->setAccessibleName(title);
}

QString SwitchRow::title() const { return title_->text(); }

void SwitchRow::setSubtitle(const QString& subtitle) {
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
    setAccessibleDescription(subtitle);
}

QString SwitchRow::subtitle() const { return subtitle_->text(); }

bool SwitchRow::isChecked() const { return switch_->isChecked(); }

void SwitchRow::setChecked(bool checked) { switch_->setChecked(checked); }  // no-op (and no signal) if unchanged

void SwitchRow::paintEvent(QPaintEvent*) {
    const TvlPalette& p = tvlPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves 1 px around for the outer half of the ring's stroke, which the widget's edge would
    // otherwise cut off.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Press wins over hover, with twice the tint. Qt paints child widgets after their parent, so
    // the texts and the switch lie on top of it.
    if (isEnabled() && (hovered_ || pressed_)) paintStateLayer(painter, r, 6, p.text, pressed_ ? 0.08 : 0.04);
    if (showsFocus(*this)) paintFocusRing(painter, r, 6, p.accent);
}

void SwitchRow::mousePressEvent(QMouseEvent* event) {
    // Pressing another button while the left one is held resets this, which cancels the click.
    pressed_ = event->button() == Qt::LeftButton;
    update();
    event->accept();
}

void SwitchRow::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that took the press, even outside it, so the position
    // check lets the user drag off the row to cancel.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    update();
    event->accept();
    // Comes after pressed_ is cleared, so slots of toggled() run with the row already released.
    if (click && isEnabled()) switch_->click();
}

void SwitchRow::keyPressEvent(QKeyEvent* event) {
    const int k = event->key();
    // Auto-repeat is left out so that holding the key flips the switch once rather than back and
    // forth.
    if ((k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter) && !event->isAutoRepeat()) {
        switch_->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SwitchRow::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void SwitchRow::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

void SwitchRow::changeEvent(QEvent* event) {
    // Qt also sends this when an ancestor is enabled or disabled, so the cursor follows the row's
    // effective state.
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::changeEvent(event);
}

}  // namespace tvl
