#include "platform/ui/text_style.h"

#include "platform/ui/theme_host.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tvl {

namespace {

const QString kFollowerName = QStringLiteral("textStyleFollower");

// Kept as the label's child: the roles it follows and the one connection that restyles it.
class TextStyleFollower final : public QObject {
public:
    TextStyleFollower(QLabel& label, TextStyleRole style, ColorRole color, std::optional<ColorRole> disabled)
        : QObject(&label), label_(label) {
        setObjectName(kFollowerName);
        set(style, color, disabled);
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, &TextStyleFollower::restyle);
    }

    void set(TextStyleRole style, ColorRole color, std::optional<ColorRole> disabled) {
        style_ = style;
        color_ = color;
        disabled_ = disabled;
        restyle();
    }

private:
    void restyle() {
        const TvlPalette& p = tvlPalette();
        std::optional<QColor> disabled;
        if (disabled_) disabled = p.**disabled_;
        applyTextStyle(label_, tvlText().*style_, p.*color_, disabled);
    }

    QLabel& label_;
    TextStyleRole style_;
    ColorRole color_;
    std::optional<ColorRole> disabled_;
};

}  // namespace

void applyTextStyle(QLabel& label, const TvlTextStyle& style, const QColor& color,
                    const std::optional<QColor>& disabledColor) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, color);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, color);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledColor.value_or(color));
    label.setPalette(palette);
    const QFont font = ThemeHost::instance().font(style);
    if (label.font() != font) label.setFont(font);
}

void followTextStyle(QLabel& label, TextStyleRole style, ColorRole color, std::optional<ColorRole> disabledColor) {
    // Found by name: the follower has no meta-object of its own for findChild to tell it apart by.
    if (QObject* found = label.findChild<QObject*>(kFollowerName, Qt::FindDirectChildrenOnly)) {
        static_cast<TextStyleFollower*>(found)->set(style, color, disabledColor);
    } else {
        new TextStyleFollower(label, style, color, disabledColor);
    }
}

int textWidth(const QFont& font, const QString& text) {
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 1;
}

StyledLabel::StyledLabel(const QString& text, Style style, Role color, QWidget* parent, const QString& name)
    : TextLabel(parent) {
    if (!name.isEmpty()) setObjectName(name);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
    // Dimmed when disabled, as plain labels are.
    followTextStyle(*this, style, color, &TvlPalette::textSubtle);
}

bool TextLabel::sameMeasure(bool self) const {
    return measuredSelf_ == self && measuredWrap_ == wordWrap() && measuredMargin_ == margin() &&
           measuredIndent_ == indent() && measuredMargins_ == contentsMargins() && measuredFont_ == font() &&
           measuredText_ == text() && measuredAlignment_ == alignment() && measuredMinimumSize_ == minimumSize() &&
           measuredMaximumWidth_ == maximumWidth();
}

void TextLabel::checkMeasure() const {
    const bool self = measuresItself();
    if (sameMeasure(self)) return;
    measuredSelf_ = self;
    measuredText_ = text();
    measuredFont_ = font();
    measuredMargins_ = contentsMargins();
    measuredMargin_ = margin();
    measuredIndent_ = indent();
    measuredWrap_ = wordWrap();
    measuredAlignment_ = alignment();
    measuredMinimumSize_ = minimumSize();
    measuredMaximumWidth_ = maximumWidth();
    heights_.fill({});
    nextHeight_ = 0;
    measuredHint_.reset();
    measuredMinimum_.reset();
}

bool TextLabel::isPlainText() const {
    constexpr Qt::TextInteractionFlags selectable =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    return textFormat() == Qt::PlainText && !(textInteractionFlags() & selectable) && frameWidth() == 0 &&
           !text().isEmpty() && !(buddy() && text().contains(QLatin1Char('&')));
}

bool TextLabel::measuresItself() const {
    const QString& shown = text();
    return isPlainText() && wordWrap() && !buddy() && !shown.contains(QLatin1Char('\t')) &&
           !shown.contains(QLatin1Char('\r')) && !shown.contains(QChar(0x9c));
}

Qt::LayoutDirection TextLabel::textDirection() const {
    return text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

QSize TextLabel::textSize(int lineWidth) const {
    lineWidth = std::max(lineWidth, 0);
    const QString& shown = text();
    if (shapedText_ != shown || shapedFont_ != font()) {
        shapedText_ = shown;
        shapedFont_ = font();
        measureLayout_.reset();
        laidOut_.fill({});
        nextLaidOut_ = 0;
    }
    for (const LaidOut& l : laidOut_) {
        if (lineWidth >= l.from && lineWidth <= l.to) return l.size;
    }
    qreal widest = 0;
    bool broken = false;
    const QSize size = layOutMeasure(lineWidth, &widest, &broken);
    // A glyph may reach past its advance (a negative right bearing): a line is taken to need that much more.
    const qreal overhang = std::max<qreal>(0, -QFontMetricsF(font()).minRightBearing());
    const int fits = static_cast<int>(std::ceil(widest + overhang)) + 2;
    laidOut_[nextLaidOut_] = {std::min(lineWidth, fits), broken ? lineWidth : std::numeric_limits<int>::max(), size};
    nextLaidOut_ = (nextLaidOut_ + 1) % laidOut_.size();
    return size;
}

QSize TextLabel::layOutMeasure(int lineWidth, qreal* widest, bool* broken) const {
    // The layout is shaped once, by its first pass, and kept in that pass: each later width only breaks the shaped
    // text into lines again (beginLayout() would throw the glyphs away and shape the whole text anew). It is only
    // measured, never drawn.
    if (!measureLayout_) {
        QString laidOut = text();
        laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
        measureLayout_ = std::make_unique<QTextLayout>(laidOut, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        option.setTextDirection(textDirection());
        measureLayout_->setTextOption(option);
        measureLayout_->beginLayout();
    } else {
        measureLayout_->clearLayout();
    }
    const QString& laidOut = measureLayout_->text();
    const auto endsHard = [&laidOut](int end) {
        return end >= laidOut.size() || laidOut.at(end) == QChar::LineSeparator ||
               (end > 0 && laidOut.at(end - 1) == QChar::LineSeparator);
    };
    *broken = false;
    // Lines on whole pixels, the font's leading between them, as the label's own measure places them.
    const qreal leading = QFontMetricsF(font()).leading();
    qreal height = -leading;
    *widest = 0;
    for (QTextLine line = measureLayout_->createLine(); line.isValid(); line = measureLayout_->createLine()) {
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        // The line's own height, not rounded up (QTextLine::height() is).
        height += line.ascent() + line.descent();
        *widest = std::max(*widest, line.naturalTextWidth());
        if (!endsHard(line.textStart() + line.textLength())) *broken = true;
    }
    return QRectF(0, 0, *widest, height).toAlignedRect().size();
}

QSize TextLabel::sizeForWidth(int width) const {
    if (minimumWidth() > 0) width = std::max(width, minimumWidth());
    const QMargins box = contentsMargins();
    int hextra = 2 * margin();
    int vextra = hextra;
    const Qt::Alignment align = QStyle::visualAlignment(textDirection(), alignment());
    if (const int m = indent(); m > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight)) hextra += m;
        if (align & (Qt::AlignTop | Qt::AlignBottom)) vextra += m;
    }
    // With no width given, a wrapped label tries a line of about eighty characters, then half and a quarter of it
    // while the text stays short and would leave the wider box half empty.
    const QFontMetrics metrics(font());
    const bool tryWidth = width < 0;
    if (tryWidth) width = std::min(metrics.averageCharWidth() * 80, maximumSize().width());
    width -= hextra + box.left() + box.right();
    QSize laidOut = textSize(width);
    if (tryWidth && laidOut.height() < 4 * metrics.lineSpacing() && laidOut.width() > width / 2)
        laidOut = textSize(width / 2);
    if (tryWidth && laidOut.height() < 2 * metrics.lineSpacing() && laidOut.width() > width / 4)
        laidOut = textSize(width / 4);
    return QSize(laidOut.width() + hextra + box.left() + box.right(),
                 laidOut.height() + vextra + box.top() + box.bottom())
        .expandedTo(minimumSize());
}

int TextLabel::heightForWidth(int width) const {
    checkMeasure();
    for (const Measured& m : heights_) {
        if (m.width == width) return m.height;
    }
    const int height = measuredSelf_ ? sizeForWidth(width).height() : QLabel::heightForWidth(width);
    heights_[nextHeight_] = {width, height};
    nextHeight_ = (nextHeight_ + 1) % heights_.size();
    return height;
}

QSize TextLabel::sizeHint() const {
    ensurePolished();
    checkMeasure();
    if (!measuredSelf_) return QLabel::sizeHint();
    if (!measuredHint_) measuredHint_ = sizeForWidth(-1);
    return *measuredHint_;
}

QSize TextLabel::minimumSizeHint() const {
    ensurePolished();
    checkMeasure();
    if (!measuredSelf_) return QLabel::minimumSizeHint();
    if (!measuredMinimum_) {
        // As QLabel: the height of the text on one line (or of the preferred size where that is lower), and the
        // width of its widest word.
        const QSize hint = sizeHint();
        measuredMinimum_ = QSize(sizeForWidth(0).width(), std::min(sizeForWidth(QWIDGETSIZE_MAX).height(), hint.height()));
    }
    return *measuredMinimum_;
}

const TextLabel::Painted& TextLabel::layOutText(const QRect& box, Qt::Alignment align, Qt::LayoutDirection direction) {
    const QString shown = text();
    const auto madeFor = [&](const Painted& p) {
        return p.layout && p.width == box.width() && p.align == align && p.direction == direction &&
               p.wrap == wordWrap() && p.font == font() && p.text == shown;
    };
    if (madeFor(painted_[0])) return painted_[0];
    // The other one, or the older one's place for a new layout, becomes the one painted last.
    std::swap(painted_[0], painted_[1]);
    Painted& p = painted_[0];
    if (madeFor(p)) return p;
    p.text = shown;
    p.font = font();
    p.width = box.width();
    p.align = align;
    p.direction = direction;
    p.wrap = wordWrap();
    // As the label measures its text: a line feed starts a line, lines sit on whole pixels with the font's leading
    // between them.
    QString laidOut = shown;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    p.layout = std::make_unique<QTextLayout>(laidOut, p.font, this);
    QTextOption option(align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(p.wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    option.setTextDirection(direction);
    p.layout->setTextOption(option);
    p.layout->setCacheEnabled(true);
    const qreal leading = QFontMetricsF(p.font, this).leading();
    qreal height = -leading;
    p.layout->beginLayout();
    for (QTextLine line = p.layout->createLine(); line.isValid(); line = p.layout->createLine()) {
        line.setLineWidth(box.width());
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    p.layout->endLayout();
    p.height = std::max<qreal>(height, 0);
    p.widthUsed = p.layout->boundingRect().width();
    return p;
}

void TextLabel::paintEvent(QPaintEvent* event) {
    if (!isPlainText()) {
        QLabel::paintEvent(event);
        return;
    }
    const Qt::LayoutDirection direction = textDirection();
    const Qt::Alignment align = QStyle::visualAlignment(direction, alignment());
    QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (const int m = indent(); m > 0) {
        if (align & Qt::AlignLeft) box.setLeft(box.left() + m);
        if (align & Qt::AlignRight) box.setRight(box.right() - m);
        if (align & Qt::AlignTop) box.setTop(box.top() + m);
        if (align & Qt::AlignBottom) box.setBottom(box.bottom() - m);
    }
    const Painted& painted = layOutText(box, align, direction);
    // Text larger than its box is rare, and the label places it as it does.
    if (painted.height > box.height() || painted.widthUsed > box.width()) {
        QLabel::paintEvent(event);
        return;
    }
    qreal top = box.top();
    if (align & Qt::AlignBottom) {
        top += box.height() - painted.height;
    } else if (align & Qt::AlignVCenter) {
        top += (box.height() - painted.height) / 2;
    }
    QPainter painter(this);
    painter.setPen(QPen(palette().brush(foregroundRole()), 1));
    painted.layout->draw(&painter, QPointF(box.left(), top));
}

}  // namespace tvl
