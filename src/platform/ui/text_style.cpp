#include "platform/ui/text_style.h"

#include "platform/ui/theme_host.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>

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

TextLabel::MeasureKey TextLabel::measureKey() const {
    return {drawsItself(), text(), font(), contentsMargins(), margin(), indent(), wordWrap(), alignment(),
            minimumSize(), maximumWidth(), textInteractionFlags(), textFormat(), frameWidth(), buddy()};
}

void TextLabel::checkMeasure() const {
    MeasureKey now = measureKey();
    if (now == measured_) return;
    measured_ = std::move(now);
    heights_.fill({});
    nextHeight_ = 0;
    measuredHint_.reset();
    measuredMinimum_.reset();
}

bool TextLabel::drawsItself() const {
    constexpr Qt::TextInteractionFlags selectable =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    const QString& shown = text();
    // Text QLabel would take for rich text it leaves to its text control; other text it lays out as plain text.
    const bool plain =
        textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(shown));
    return plain && !(textInteractionFlags() & selectable) && frameWidth() == 0 &&
           !shown.isEmpty() && !(alignment() & Qt::AlignJustify) && !(buddy() && shown.contains(QLatin1Char('&'))) &&
           !shown.contains(QLatin1Char('\t')) && !shown.contains(QLatin1Char('\r')) && !shown.contains(QChar(0x9c));
}

Qt::LayoutDirection TextLabel::textDirection() const {
    return text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

void TextLabel::checkShaped() const {
    const QString& shown = text();
    const Qt::LayoutDirection direction = textDirection();
    if (shapedText_ != shown || shapedFont_ != font() || shapedDirection_ != direction) {
        shapedText_ = shown;
        shapedFont_ = font();
        shapedDirection_ = direction;
        laidOut_.fill({});
        nextLaidOut_ = 0;
        shaped_.reset();
    }
}

QTextLayout& TextLabel::shapedText() const {
    checkShaped();
    if (shaped_) return *shaped_;
    lines_.reset();
    // A line feed starts a line, as in QLabel.
    QString laidOut = shapedText_;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    shaped_ = std::make_unique<QTextLayout>(laidOut, shapedFont_, this);
    // Else drawing the layout throws its glyphs away.
    shaped_->setCacheEnabled(true);
    QTextOption option;
    option.setTextDirection(shapedDirection_);
    shaped_->setTextOption(option);
    // Shaped by the first breaking into lines; never ended, so the glyphs stay for every later one.
    shaped_->beginLayout();
    return *shaped_;
}

TextLabel::Broken TextLabel::breakLines(const Lines& lines) const {
    QTextLayout& layout = shapedText();
    layout.clearLayout();
    QTextOption option(lines.align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(lines.wrap);
    option.setTextDirection(shapedDirection_);
    layout.setTextOption(option);
    lines_ = lines;
    const QString& laidOut = layout.text();
    const auto endsHard = [&laidOut](int end) {
        return end >= laidOut.size() || laidOut.at(end) == QChar::LineSeparator ||
               (end > 0 && laidOut.at(end - 1) == QChar::LineSeparator);
    };
    Broken result;
    const qreal leading = QFontMetricsF(shapedFont_, this).leading();
    qreal height = -leading;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lines.width);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        // QTextLine::height() is the line's height rounded up.
        height += lines.wholeLineHeights ? line.height() : line.ascent() + line.descent();
        result.widest = std::max(result.widest, line.naturalTextWidth());
        if (!endsHard(line.textStart() + line.textLength())) result.broken = true;
    }
    result.height = std::max<qreal>(height, 0);
    return result;
}

QSize TextLabel::textSize(int lineWidth) const {
    // Unwrapped, the text is broken only at line feeds, as on a line as wide as QLabel makes it.
    lineWidth = wordWrap() ? std::max(lineWidth, 0) : 0x01000000;
    checkShaped();
    for (const LaidOut& l : laidOut_) {
        if (lineWidth >= l.from && lineWidth <= l.to) return l.size;
    }
    const Broken lines = breakLines({lineWidth, QTextOption::WordWrap, Qt::AlignLeft, false});
    const QSize size = QRectF(0, 0, lines.widest, lines.height).toAlignedRect().size();
    // A glyph may reach past its advance (a negative right bearing): a line is taken to need that much more.
    const qreal overhang = std::max<qreal>(0, -QFontMetricsF(font()).minRightBearing());
    const int fits = static_cast<int>(std::ceil(lines.widest + overhang)) + 2;
    laidOut_[nextLaidOut_] = {std::min(lineWidth, fits), lines.broken ? lineWidth : std::numeric_limits<int>::max(),
                              size};
    nextLaidOut_ = (nextLaidOut_ + 1) % laidOut_.size();
    // An unwrapped label has its one measure now. Where it will not show when its window does (on a page not shown
    // yet), its glyphs are let go rather than kept for a paint that may never come; a wrapped one keeps them for the
    // other widths it is asked about.
    if (!wordWrap() && !isVisibleTo(window())) {
        shaped_.reset();
        lines_.reset();
    }
    return size;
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
    // while the text stays short and would leave the wider box half empty. Unwrapped, the width does not matter.
    const QFontMetrics metrics(font());
    const bool tryWidth = width < 0 && wordWrap();
    if (tryWidth) {
        width = std::min(metrics.averageCharWidth() * 80, maximumSize().width());
    } else if (width < 0) {
        width = 2000;
    }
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
    const int height = measured_.self ? sizeForWidth(width).height() : QLabel::heightForWidth(width);
    heights_[nextHeight_] = {width, height};
    nextHeight_ = (nextHeight_ + 1) % heights_.size();
    return height;
}

QSize TextLabel::sizeHint() const {
    ensurePolished();
    checkMeasure();
    if (!measured_.self) return QLabel::sizeHint();
    if (!measuredHint_) measuredHint_ = sizeForWidth(-1);
    return *measuredHint_;
}

QSize TextLabel::minimumSizeHint() const {
    ensurePolished();
    checkMeasure();
    if (!measured_.self) return QLabel::minimumSizeHint();
    if (!measuredMinimum_) {
        // As QLabel: the height of the text on one line (or of the preferred size where that is lower), and the
        // width of its widest word.
        const QSize hint = sizeHint();
        measuredMinimum_ =
            QSize(sizeForWidth(0).width(), std::min(sizeForWidth(QWIDGETSIZE_MAX).height(), hint.height()));
    }
    return *measuredMinimum_;
}

void TextLabel::paintEvent(QPaintEvent* event) {
    if (!drawsItself()) {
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
    // The lines of the last paint are kept until a measure breaks them otherwise.
    const Lines lines{box.width(), wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap, align, true};
    const QTextLayout& layout = shapedText();
    if (lines_ != lines) {
        painted_ = breakLines(lines);
        paintedWidth_ = layout.boundingRect().width();
    }
    // Text larger than its box is rare, and the label places it as it does.
    if (painted_.height > box.height() || paintedWidth_ > box.width()) {
        QLabel::paintEvent(event);
        return;
    }
    qreal top = box.top();
    if (align & Qt::AlignBottom) {
        top += box.height() - painted_.height;
    } else if (align & Qt::AlignVCenter) {
        top += (box.height() - painted_.height) / 2;
    }
    QPainter painter(this);
    painter.setPen(QPen(palette().brush(foregroundRole()), 1));
    layout.draw(&painter, QPointF(box.left(), top));
}

}  // namespace tvl
