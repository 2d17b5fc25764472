#include "platform/ui/elided_label.h"

#include <QEvent>
#include <QFontMetrics>

namespace tvl {

ElidedLabel::ElidedLabel(const QString& text, TextStyleRole style, ColorRole color, QWidget* parent)
    : QLabel(parent), full_(text) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    followTextStyle(*this, style, color, &TvlPalette::textSubtle);
    refit();
}

void ElidedLabel::setFullText(const QString& text) {
    if (full_ == text) return;
    full_ = text;
    updateGeometry();
    refit();
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    return {fullWidth_.of(font(), full_), metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("\u2026")) * 3, metrics.height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refit();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        refit();
    }
}

void ElidedLabel::refit() {
    const QString shown = fullWidth_.of(font(), full_) <= width()
                              ? full_
                              : QFontMetrics(font()).elidedText(full_, Qt::ElideRight, width());
    if (text() != shown) setText(shown);
    setToolTip(shown == full_ ? QString() : full_);
}

}  // namespace tvl
