#include "platform/ui/text_style.h"

#include "platform/ui/theme_host.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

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

StyledLabel::StyledLabel(const QString& text, Style style, Role color, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
    // Dimmed when disabled, as plain labels are.
    followTextStyle(*this, style, color, &TvlPalette::textSubtle);
}

bool StyledLabel::sameMeasure() const {
    return measuredWrap_ == wordWrap() && measuredMargin_ == margin() && measuredIndent_ == indent() &&
           measuredMargins_ == contentsMargins() && measuredFont_ == font() && measuredText_ == text();
}

int StyledLabel::heightForWidth(int width) const {
    if (!sameMeasure()) {
        measuredText_ = text();
        measuredFont_ = font();
        measuredMargins_ = contentsMargins();
        measuredMargin_ = margin();
        measuredIndent_ = indent();
        measuredWrap_ = wordWrap();
        heights_.fill({});
        nextHeight_ = 0;
    }
    for (const Measured& m : heights_) {
        if (m.width == width) return m.height;
    }
    const int height = QLabel::heightForWidth(width);
    heights_[nextHeight_] = {width, height};
    nextHeight_ = (nextHeight_ + 1) % heights_.size();
    return height;
}

void StyledLabel::layOutText(const QRect& box, Qt::Alignment align, Qt::LayoutDirection direction) {
    const QString shown = text();
    if (painted_ && paintedWidth_ == box.width() && paintedAlign_ == align && paintedDirection_ == direction &&
        paintedWrap_ == wordWrap() && paintedFont_ == font() && paintedText_ == shown) {
        return;
    }
    paintedText_ = shown;
    paintedFont_ = font();
    paintedWidth_ = box.width();
    paintedAlign_ = align;
    paintedDirection_ = direction;
    paintedWrap_ = wordWrap();
    // As the label measures its text: a line feed starts a line, lines sit on whole pixels with the font's leading
    // between them.
    QString laidOut = shown;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    painted_ = std::make_unique<QTextLayout>(laidOut, paintedFont_, this);
    QTextOption option(align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(paintedWrap_ ? QTextOption::WordWrap : QTextOption::ManualWrap);
    option.setTextDirection(direction);
    painted_->setTextOption(option);
    painted_->setCacheEnabled(true);
    const qreal leading = QFontMetricsF(paintedFont_, this).leading();
    qreal height = -leading;
    painted_->beginLayout();
    for (QTextLine line = painted_->createLine(); line.isValid(); line = painted_->createLine()) {
        line.setLineWidth(box.width());
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    painted_->endLayout();
    paintedHeight_ = std::max<qreal>(height, 0);
    paintedWidthUsed_ = painted_->boundingRect().width();
}

void StyledLabel::paintEvent(QPaintEvent* event) {
    // Selectable or rich text is drawn by the label's text control, a frame by the frame, and a caption's shortcut
    // mark by the label.
    constexpr Qt::TextInteractionFlags selectable =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    if (textFormat() != Qt::PlainText || (textInteractionFlags() & selectable) || frameWidth() != 0 ||
        text().isEmpty() || (buddy() && text().contains(QLatin1Char('&')))) {
        QLabel::paintEvent(event);
        return;
    }
    const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const Qt::Alignment align = QStyle::visualAlignment(direction, alignment());
    QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (const int m = indent(); m > 0) {
        if (align & Qt::AlignLeft) box.setLeft(box.left() + m);
        if (align & Qt::AlignRight) box.setRight(box.right() - m);
        if (align & Qt::AlignTop) box.setTop(box.top() + m);
        if (align & Qt::AlignBottom) box.setBottom(box.bottom() - m);
    }
    layOutText(box, align, direction);
    // Text larger than its box is rare, and the label places it as it does.
    if (paintedHeight_ > box.height() || paintedWidthUsed_ > box.width()) {
        QLabel::paintEvent(event);
        return;
    }
    qreal top = box.top();
    if (align & Qt::AlignBottom) {
        top += box.height() - paintedHeight_;
    } else if (align & Qt::AlignVCenter) {
        top += (box.height() - paintedHeight_) / 2;
    }
    QPainter painter(this);
    painter.setPen(QPen(palette().brush(foregroundRole()), 1));
    painted_->draw(&painter, QPointF(box.left(), top));
}

}  // namespace tvl
