/*
 * Turns an evidence grade into its wording and palette colour and paints both as a rounded pill.
 * The grade and its texts are set at construction, while the colour is looked up at paint time, so
 * a theme change needs a new size and a repaint but no new badge. Measuring and painting share one
 * laid-out label, which is rebuilt when the label font differs from the one it was shaped for.
 */
#include "features/common/evidence_badge.h"

#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace tvl {

namespace {

constexpr int kPadX = 8;
constexpr int kPadY = 2;

}  // namespace

// The switch has no default, so a compiler that checks enum switches can point out a grade added
// without texts. A value outside the cases gets two empty strings.
EvidenceBadgeText evidenceBadgeText(EvidenceStrengthValue strength) {
    switch (strength) {
    case EvidenceStrengthValue::established:
        return {QStringLiteral("Established"), QStringLiteral("Multiple systematic reviews or meta-analyses agree")};
    case EvidenceStrengthValue::moderate:
        return {QStringLiteral("Moderate"),
                QStringLiteral("A meta-analysis or several controlled trials, with open questions")};
    case EvidenceStrengthValue::preliminary:
        return {QStringLiteral("Preliminary"), QStringLiteral("Small, few or short studies \u2014 direction only")};
    case EvidenceStrengthValue::expertRecommendation:
        return {QStringLiteral("Expert recommendation"),
                QStringLiteral("A professional body's position or standard practice, not a trial result")};
    case EvidenceStrengthValue::appEstimate:
        return {QStringLiteral("App estimate"), QStringLiteral("Calculated by this app from your own data")};
    case EvidenceStrengthValue::userEntered:
        return {QStringLiteral("You entered this"), QStringLiteral("Recorded by you, not derived from research")};
    }
    return {};
}

// Goes by position and not by name: a grade inserted or moved in one enumeration alone would
// silently take another grade's texts and colour.
EvidenceStrengthValue evidenceStrengthValueOf(EvidenceStrength strength) {
    // Both enumerations list the same grades in the same order.
    return static_cast<EvidenceStrengthValue>(static_cast<int>(strength));
}

EvidenceStrengthBadge::EvidenceStrengthBadge(EvidenceStrengthValue strength, QWidget* parent)
    : QWidget(parent), strength_(strength), text_(evidenceBadgeText(strength)) {
    setObjectName(QStringLiteral("evidenceBadge"));
    setToolTip(text_.description);
    setAccessibleName(text_.label + QStringLiteral(" evidence. ") + text_.description);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The label font comes from the theme host too, so the layout asks for the size again before
    // the repaint. With `this` as context the connection ends with the badge.
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        updateGeometry();
        update();
    });
}

// Grades can share a colour, as moderate and expert recommendation do, so the label is what tells
// them apart.
QColor evidenceColor(EvidenceStrengthValue strength) {
    const TvlPalette& p = tvlPalette();
    switch (strength) {
    case EvidenceStrengthValue::established:
        return p.success;
    case EvidenceStrengthValue::moderate:
    case EvidenceStrengthValue::expertRecommendation:
        return p.info;
    case EvidenceStrengthValue::preliminary:
        return p.warning;
    case EvidenceStrengthValue::appEstimate:
    case EvidenceStrengthValue::userEntered:
        return p.textSubtle;
    }
    return p.textSubtle;
}

QColor EvidenceStrengthBadge::color() const { return evidenceColor(strength_); }

QSize EvidenceStrengthBadge::sizeHint() const {
    // Has to come before shapedWidth_ is read, which is -1 until the label is first shaped.
    shape(ThemeHost::instance().font(tvlText().labelSmall));
    const int line = ThemeHost::instance().lineHeight(tvlText().labelSmall);
    return {shapedWidth_ + 2 * kPadX, line + 2 * kPadY};
}

void EvidenceStrengthBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = color();
    QColor fill = c;
    fill.setAlphaF(0.15f);
    QColor outline = c;
    outline.setAlphaF(0.5f);
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the outline inside the
    // widget. A badge of 76 by 20 gets a box of 75 by 19 with a corner radius of 9.5, which makes
    // the ends half circles.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(outline, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setPen(c);
    const QFont font = ThemeHost::instance().font(tvlText().labelSmall);
    shape(font);
    p.setFont(font);
    // Centred as drawText centres a line: its advance across, the font's height down.
    const QFontMetricsF metrics(font);
    const QPointF at((width() - shaped_.size().width()) / 2, (height() - metrics.height()) / 2);
    p.drawStaticText(at, shaped_);
}

void EvidenceStrengthBadge::shape(const QFont& font) const {
    // The label text does not change after construction, so the font alone decides whether the
    // kept layout still fits.
    if (shapedWidth_ >= 0 && shapedFont_ == font) return;
    shapedFont_ = font;
    shapedWidth_ = textWidth(font, text_.label);
    shaped_ = QStaticText(text_.label);
    shaped_.setTextFormat(Qt::PlainText);
    shaped_.setPerformanceHint(QStaticText::AggressiveCaching);
    // Laid out here for this font, so that paintEvent() can read the right size() before it draws.
    shaped_.prepare(QTransform(), font);
}

void EvidenceStrengthBadge::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

}  // namespace tvl
