/*
 * Measures and draws list rows from what a model returns for the delegate's roles. paint and
 * fitted both get their texts from fitRowLines, so they agree for the same width. fitRowLines
 * takes room off for the glyph, the leading text and the trailing text in that order and leaves
 * the rest to the headline and supporting line. paint moves its left edge by the same glyph and
 * leading amounts, so a change to one needs the same change in the other.
 */
#include "platform/ui/row_delegate.h"

#include "platform/ui/icons.h"
#include "platform/ui/one_line_text.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

constexpr int kRowGap = 16;                // headline to trailing text
constexpr int kLineGap = 2;             // headline to supporting line
constexpr double kTrailingShare = 0.4;  // of the row's text width, at the most

struct Fonts {
    QFont headline, supporting, trailing, leading;
};

Fonts fonts() {
    const ThemeHost& host = ThemeHost::instance();
    return {host.font(tvlText().bodyLarge), host.font(tvlText().bodySmall), host.font(tvlText().bodyMedium),
            host.font(tvlText().titleSmall)};
}

// The widest digit of `font`: every digit of a leading text takes a cell this wide.
qreal rowDigitCell(const QFontMetricsF& metrics) {
    qreal widest = 0;
    for (char d = '0'; d <= '9'; ++d) widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(d)));
    return widest;
}

// The width of `text` with its digits in equal cells.
qreal rowLeadingWidth(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    const qreal cell = rowDigitCell(metrics);
    qreal width = 0;
    for (const QChar ch : text) width += ch.isDigit() ? cell : metrics.horizontalAdvance(ch);
    return width;
}

// Steps through the same boxes that rowLeadingWidth adds up, so the text ends where the measured
// width says. A digit narrower than its cell is centred in it: with a cell of 10, a digit 6 wide
// starts 2 to the right.
void paintRowLeading(QPainter& painter, const QFont& font, const QString& text, QPointF baselineStart) {
    const QFontMetricsF metrics(font);
    const qreal cell = rowDigitCell(metrics);
    qreal x = baselineStart.x();
    for (const QChar ch : text) {
        const qreal advance = metrics.horizontalAdvance(ch);
        const qreal box = ch.isDigit() ? cell : advance;
        painter.drawText(QPointF(x + (box - advance) / 2, baselineStart.y()), QString(ch));
        x += box;
    }
}

}  // namespace

RowDelegate::RowDelegate(QObject* parent) : QAbstractItemDelegate(parent) {
    // Every row's height follows the text scale.
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] { Q_EMIT sizeHintChanged(QModelIndex()); });
}

namespace {

// A row's texts as they fit its width, each ready to draw.
struct RowLines {
    OneLineText headline, supporting, trailing;
    QString leading;
};

RowLines fitRowLines(const QModelIndex& index, int width) {
    const Fonts f = fonts();
    const QString trailing = index.data(RowDelegate::trailingRole).toString();
    int inner = std::max(0, width - 2 * RowDelegate::horizontalPadding);
    int trailingW = 0;
    RowLines out;
    // A name that yields no icon takes no room, and paint makes the same test.
    if (!icon(index.data(RowDelegate::glyphRole).toString()).isNull()) {
        inner = std::max(0, inner - ThemeHost::instance().scaled(RowDelegate::glyphSize) - kRowGap);
    }
    out.leading = index.data(RowDelegate::leadingRole).toString();
    if (!out.leading.isEmpty()) {
        inner = std::max(0, inner - static_cast<int>(std::ceil(rowLeadingWidth(f.leading, out.leading))) - kRowGap);
    }
    if (!trailing.isEmpty()) {
        // The share is taken of what the glyph and leading text left over. A row 400 wide without
        // either has 368 inside its padding, so the trailing text gets at most 147.
        out.trailing = OneLineText::fitOwnWidth(f.trailing, trailing, static_cast<int>(inner * kTrailingShare),
                                                &trailingW);
    }
    // trailingW stays 0 without a trailing text, and then no gap is kept either. With 368 inside
    // and a trailing text 60 wide, the headline and supporting line each get 368 - 60 - 16 = 292.
    const int room = std::max(0, inner - (trailingW > 0 ? trailingW + kRowGap : 0));
    out.headline = OneLineText::fit(f.headline, index.data(RowDelegate::headlineRole).toString(), room);
    out.supporting = OneLineText::fit(f.supporting, index.data(RowDelegate::supportingRole).toString(), room);
    return out;
}

}  // namespace

RowDelegate::Texts RowDelegate::fitted(const QModelIndex& index, int width) {
    const RowLines lines = fitRowLines(index, width);
    return {lines.headline.text(), lines.supporting.text(), lines.trailing.text(), lines.leading};
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const ThemeHost& host = ThemeHost::instance();
    // With line heights of 24 and 16, a headline alone needs 24 + 24 = 48 and is raised to the
    // minimum, 56 at normal text size; a supporting line makes it 48 + 2 + 16 = 66.
    int h = 2 * verticalPadding + host.lineHeight(tvlText().bodyLarge);
    if (!index.data(supportingRole).toString().isEmpty()) h += kLineGap + host.lineHeight(tvlText().bodySmall);
    // No width of its own: a list view stretches its rows to the viewport, and the texts are elided to that, so a
    // long headline never makes the list scroll sideways.
    return {2 * horizontalPadding, std::max(h, host.scaled(minHeight))};
}

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const TvlPalette& p = tvlPalette();
    const ThemeHost& host = ThemeHost::instance();
    const bool enabled = option.state & QStyle::State_Enabled;
    const QRectF box = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The tints are layered: selection first, hover over it, the focus ring last. A disabled row
    // gets no hover tint but still shows selection and focus.
    if (option.state & QStyle::State_Selected) {
        paintStateLayer(*painter, box, radius, p.accent, p.isDark ? 0.22 : 0.14);
    }
    if (enabled && (option.state & QStyle::State_MouseOver)) paintStateLayer(*painter, box, radius, p.text, 0.05);
    if (option.state & QStyle::State_HasFocus) paintFocusRing(*painter, box.adjusted(1, 1, -1, -1), radius, p.accent);

    const Fonts f = fonts();
    const RowLines t = fitRowLines(index, option.rect.width());
    QRect inner = option.rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    if (const TvlIcon glyph = icon(index.data(glyphRole).toString()); !glyph.isNull()) {
        const int size = host.scaled(glyphSize);
        const QVariant colour = index.data(glyphColorRole);
        // The disabled colour wins over the model's own, and the muted one is used only when the
        // model gives no colour.
        const QColor tint = !enabled ? p.textSubtle : colour.canConvert<QColor>() ? colour.value<QColor>() : p.textMuted;
        paintIcon(*painter, QRectF(inner.left(), inner.top() + (inner.height() - size) / 2.0, size, size), glyph, tint,
                  size);
        inner.setLeft(inner.left() + size + kRowGap);
    }
    if (!t.leading.isEmpty()) {
        const int leadW = static_cast<int>(std::ceil(rowLeadingWidth(f.leading, t.leading)));
        painter->setFont(f.leading);
        painter->setPen(enabled ? p.text : p.textSubtle);
        const QFontMetricsF metrics(f.leading);
        // Centres the font's height in the row and goes down by the ascent, as the text is drawn
        // from its baseline: with 32 inside, a height of 20 and an ascent of 15, the baseline lies
        // 6 + 15 = 21 below the top.
        const qreal baseline = inner.top() + (inner.height() - metrics.height()) / 2 + metrics.ascent();
        paintRowLeading(*painter, f.leading, t.leading, QPointF(inner.left(), baseline));
        inner.setLeft(inner.left() + leadW + kRowGap);
    }
    const int headH = host.lineHeight(tvlText().bodyLarge);
    // Includes the gap above the supporting line, which is why the gap is taken off again where
    // that line is drawn.
    const int subH = t.supporting.text().isEmpty() ? 0 : kLineGap + host.lineHeight(tvlText().bodySmall);
    // Centres the headline and supporting line as one block; when they are taller than the room,
    // the block starts at the top edge instead of above it.
    const int top = inner.top() + std::max(0, (inner.height() - headH - subH) / 2);
    const QColor main = enabled ? p.text : p.textSubtle;
    const QColor muted = enabled ? p.textMuted : p.textSubtle;
    // An absent role converts to 0, which is Tone::muted.
    const bool danger = index.data(supportingToneRole).toInt() == static_cast<int>(Tone::danger);
    const QColor supporting = enabled && danger ? p.danger : muted;

    QFont headline = f.headline;
    const bool struck = index.data(struckRole).toBool();
    headline.setStrikeOut(struck);
    painter->setFont(headline);
    painter->setPen(struck ? muted : main);
    // The box runs on under the trailing text, but the headline was already fitted to the room
    // beside it, so the two do not meet. The same holds for the supporting line.
    t.headline.draw(*painter, QRect(inner.left(), top, inner.width(), headH), Qt::AlignLeft | Qt::AlignVCenter);
    if (!t.supporting.text().isEmpty()) {
        painter->setFont(f.supporting);
        painter->setPen(supporting);
        t.supporting.draw(*painter, QRect(inner.left(), top + headH + kLineGap, inner.width(), subH - kLineGap),
                          Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (!t.trailing.text().isEmpty()) {
        painter->setFont(f.trailing);
        const QVariant colour = index.data(trailingColorRole);
        painter->setPen(enabled && colour.canConvert<QColor>() ? colour.value<QColor>() : muted);
        // Uses the whole inner height, so the trailing text is centred on the row and not on the
        // headline.
        t.trailing.draw(*painter, inner, Qt::AlignRight | Qt::AlignVCenter);
    }
    painter->restore();
}

}  // namespace tvl
