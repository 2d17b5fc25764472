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
    // Every elided label in one font asks for the same: the last font's answer stands for all of them. Never
    // destroyed, so it holds no font past the application's end.
    static const TextMeasure* const ellipsis = new TextMeasure(
        [](const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); });
    const QFontMetrics metrics(font());
    return {ellipsis->of(font(), QStringLiteral("\u2026")) * 3, metrics.height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    placed_ = true;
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
    // A label not placed yet has no room of its own to fit the text to (a new widget's size is a default): it holds
    // the whole text until its first resize, which every label gets before it is painted. One that never shows is
    // never measured at all.
    const QString shown = !placed_ || fullWidth_.of(font(), full_) <= width()
                              ? full_
                              : QFontMetrics(font()).elidedText(full_, Qt::ElideRight, width());
    if (text() != shown) setText(shown);
    setToolTip(shown == full_ ? QString() : full_);
}

}  // namespace tvl
