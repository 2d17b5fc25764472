/*
 * Keeps the whole text in full_ and gives QLabel a version already broken into lines and cut for
 * the current width. linesFor() does the breaking for both heightForWidth() and refit(), so the
 * height asked for matches the lines shown. refit() must run after whatever alters the text, font
 * or width, and it also sets elided_ and the tool tip.
 */
#include "platform/ui/clamped_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextLayout>

#include <algorithm>

namespace tvl {

ClampedLabel::ClampedLabel(const QString& text, int maxLines, TextStyleRole style, ColorRole color, QWidget* parent)
    : QLabel(parent), full_(text), maxLines_(std::max(1, maxLines)) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Ignored makes layouts disregard the hinted width, so a long text cannot push its row wider.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    followTextStyle(*this, style, color, &TvlPalette::textSubtle);
    refit();
}

void ClampedLabel::setFullText(const QString& text) {
    if (full_ == text) return;
    full_ = text;
    updateGeometry();
    // Needed even after updateGeometry(): if the label keeps its size, no resize event comes to
    // refit it.
    refit();
}

QStringList ClampedLabel::linesFor(int width, bool* cut) const {
    if (cut) *cut = false;
    const QString text = QString(full_).replace(QLatin1Char('\n'), QChar::LineSeparator);
    // Without a usable width the text stays whole as one entry, so the result is never empty and
    // the height is at least one line.
    if (width <= 0 || text.isEmpty()) return {text};
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With maxLines_ at 2, the first line breaks normally and the second takes the remainder;
        // with 1, the whole text goes straight to eliding.
        if (lines.size() == maxLines_ - 1) {
            // The last line allowed holds the rest of the text, cut to the width when it does not fit.
            const QString rest = text.mid(line.textStart());
            const QString shown = QFontMetrics(font()).elidedText(rest, Qt::ElideRight, width);
            if (cut) *cut = shown != rest;
            lines << shown;
            break;
        }
        // Trimming also drops the line separator at a forced break, which would otherwise add a
        // break to the one refit() puts in when joining.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int ClampedLabel::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const qsizetype lines = linesFor(width - m.left() - m.right()).size();
    return static_cast<int>(lines) * QFontMetrics(font()).lineSpacing() + m.top() + m.bottom();
}

QSize ClampedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    return {textWidth(font(), full_), metrics.lineSpacing()};
}

QSize ClampedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("\u2026")) * 3, metrics.lineSpacing()};
}

void ClampedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refit();
}

void ClampedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // Another font changes both where lines break and how tall they are.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        refit();
    }
}

void ClampedLabel::refit() {
    bool cut = false;
    const QString shown = linesFor(contentsRect().width(), &cut).join(QLatin1Char('\n'));
    elided_ = cut;
    if (text() != shown) setText(shown);
    setToolTip(cut ? full_ : QString());
}

}  // namespace tvl
