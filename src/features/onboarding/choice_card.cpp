/*
 * Draws a checkable card whose colours glide between a plain and a selected look. Both ways the
 * check state can change, by click or by setChecked(), end in followCheckState(), which animates
 * look_ towards 0 or 1. Each animation step stores look_ and repaints, and paintEvent() derives
 * background, border and icon colour from it. The measurements in heightForWidth() and
 * paintEvent() have to agree, or descriptions would be cut off.
 */
#include "features/onboarding/choice_card.h"

#include "core/theme/tvl_theme.h"
#include "features/onboarding/onboarding_widgets.h"
#include "platform/ui/focus_visibility.h"
#include "platform/ui/motion.h"
#include "platform/ui/state_layer.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace tvl {

namespace {

// Mixes channel by channel: t = 0 gives a, 1 gives b and 0.5 the colour halfway. Alpha is not
// carried over, so the result is opaque.
QColor blend(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

}  // namespace

ChoiceCard::ChoiceCard(const QString& glyph, const QString& title, const QString& description, QWidget* parent)
    : QAbstractButton(parent), glyph_(tvl::icon(glyph)), title_(title), description_(description) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    setAccessibleDescription(description);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(76);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    lookAnimation_ = new QVariantAnimation(this);
    connect(lookAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        look_ = v.toDouble();
        update();
    });
}

// Called by setChecked() whether or not signals are blocked, so a card the screen selects or clears from the model
// changes its look as surely as one the user clicked.
void ChoiceCard::checkStateSet() {
    QAbstractButton::checkStateSet();
    followCheckState();
}

// During a click Qt holds back the checkStateSet() call, so a click needs this second hook to
// start the change of look.
void ChoiceCard::nextCheckState() {
    QAbstractButton::nextCheckState();
    followCheckState();
}

void ChoiceCard::followCheckState() {
    const double target = isChecked() ? 1.0 : 0.0;
    const bool running = lookAnimation_->state() == QAbstractAnimation::Running;
    // Nothing to do when the card already heads for the target or rests on it. Otherwise the
    // animation starts from the present look_, so a card unchecked at 0.6 fades from 0.6 and does
    // not jump to 1 first.
    if (running ? lookAnimation_->endValue().toDouble() == target : look_ == target) return;
    // A card not on screen yet takes its look at once: there is nothing to watch change.
    Motion::animate(*lookAnimation_, look_, target, isVisible() ? 160 : 0);
}

int ChoiceCard::heightForWidth(int w) const {
    const QFontMetrics title(theme().font(theme().text().titleMedium));
    const QFontMetrics body(theme().font(theme().text().bodyMedium));
    // Room for the check mark is always taken off, checked or not, so selecting a card never
    // changes its height. A width of 480 leaves 372 for the text; the floor of 40 keeps very
    // narrow cards measurable.
    const int textWidth = std::max(40, w - 16 - 24 - 14 - 14 - 24 - 16);
    const int h = title.height() + 4 + body.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap,
                                                         description_).height();
    // The 32 are the margins of 16 above and below the text that paintEvent() leaves.
    return std::max(76, h + 32);
}

void ChoiceCard::paintEvent(QPaintEvent*) {
    const TvlPalette& p = theme().palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor bg = blend(p.surface, blendOver(p.accent, 0.10, p.surface), look_);
    const double borderWidth = 1 + look_;
    const QColor border = blend(p.border, p.accent, look_);
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(bg);
    // A pen is centred on its outline, so half its width is taken off each side to keep the stroke
    // inside the widget: 0.5 at rest, 1 when fully selected.
    const qreal inset = borderWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 10, 10);
    const QColor iconColour = blend(p.textMuted, p.accent, look_);
    const QRectF iconRect(16, (height() - 24) / 2.0, 24, 24);
    paintIcon(painter, iconRect, glyph_, iconColour, 24);
    const int left = 16 + 24 + 14;
    // The check mark and the room for it follow isChecked() and appear at once, while the colours
    // are still moving.
    const int right = isChecked() ? 16 + 24 + 14 : 16;
    const QRect textRect(left, 16, width() - left - right, height() - 32);
    const QFont titleFont = theme().font(theme().text().titleMedium);
    const QFontMetrics tm(titleFont);
    painter.setFont(titleFont);
    painter.setPen(p.text);
    painter.drawText(QRect(textRect.left(), textRect.top(), textRect.width(), tm.height()), Qt::AlignLeft,
                     title_);
    painter.setFont(theme().font(theme().text().bodyMedium));
    painter.setPen(p.textMuted);
    painter.drawText(QRect(textRect.left(), textRect.top() + tm.height() + 4, textRect.width(),
                           textRect.height() - tm.height() - 4),
                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, description_);
    if (isChecked()) {
        paintIcon(painter, QRectF(width() - 16 - 24, (height() - 24) / 2.0, 24, 24), tvl::icon(u"check_circle"),
                  p.accent, 24);
    }
    // Inside the border, so that it stays apart from a selected card's accent outline.
    if (showsFocus(*this)) paintFocusRing(painter, QRectF(rect()).adjusted(4, 4, -4, -4), 7, p.accent);
}

void ChoiceCard::keyPressEvent(QKeyEvent* e) {
    // Returning here keeps the key from the base class and from the parent widgets, so one press
    // gives one click and nothing else.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

}  // namespace tvl
