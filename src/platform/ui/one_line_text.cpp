#include "platform/ui/one_line_text.h"

#include "platform/ui/text_style.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

// Whether `text` lays out on one line as drawText lays it out, and measures laid out as it measures for eliding:
// no line breaks, tabs or other controls (drawText gives them meanings of their own), no invisible format
// characters (a soft hyphen measures one way and lays out another), nothing that sets or turns the direction
// (measured in a paragraph of its own direction, drawn in a left-to-right one) and no trailing space (left out
// of a laid out line's width).
bool oneLinePlain(const QString& text) {
    for (const QChar ch : text) {
        switch (ch.category()) {
            case QChar::Other_Control:
            case QChar::Other_Format:
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph: return false;
            default: break;
        }
        switch (ch.direction()) {
            case QChar::DirR:
            case QChar::DirAL:
            case QChar::DirAN:
            case QChar::DirRLE:
            case QChar::DirRLO:
            case QChar::DirLRE:
            case QChar::DirLRO:
            case QChar::DirPDF:
            case QChar::DirRLI:
            case QChar::DirLRI:
            case QChar::DirFSI:
            case QChar::DirPDI: return false;
            default: break;
        }
    }
    return text.size() > 1 && !text.back().isSpace();
}

// Whether `text` is too long to be worth laying out whole before it is elided: prose measures about 0.7 of its
// length in the font's average character width, so a text this estimate puts beyond `room` is almost always elided.
// Only the work differs: either way the text fits and draws the same.
bool oneLineSurelyLong(const QFont& font, const QString& text, int room) {
    return text.size() * QFontMetricsF(font).averageCharWidth() * 0.6 > room;
}

}  // namespace

OneLineText::OneLineText() = default;
OneLineText::~OneLineText() = default;
OneLineText::OneLineText(OneLineText&&) noexcept = default;
OneLineText& OneLineText::operator=(OneLineText&&) noexcept = default;

OneLineText OneLineText::laidOut(const QFont& font, const QString& text) {
    OneLineText out;
    out.text_ = text;
    out.font_ = font;
    out.layout_ = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    out.layout_->setTextOption(option);
    out.layout_->setCacheEnabled(true);
    out.layout_->beginLayout();
    QTextLine line = out.layout_->createLine();
    line.setLineWidth(0x01000000);  // unbounded, as drawText lays out a line it does not wrap
    line.setPosition(QPointF(0, 0));
    out.layout_->endLayout();
    // Its advance is its width as QFontMetrics measures it (eliding, textWidth); its natural width reaches out to
    // the ink of a last glyph that overhangs its advance, which is what drawText's clip looks at.
    out.width_ = line.horizontalAdvance();
    out.inkWidth_ = line.naturalTextWidth();
    return out;
}

OneLineText OneLineText::elided(const QFont& font, const QString& text, int room) {
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, room);
    if (oneLinePlain(shown)) return laidOut(font, shown);
    OneLineText out;
    out.text_ = shown;
    out.font_ = font;
    return out;
}

OneLineText OneLineText::fit(const QFont& font, const QString& text, int room) {
    if (oneLinePlain(text) && !oneLineSurelyLong(font, text, room)) {
        OneLineText out = laidOut(font, text);
        if (out.width_ <= room) return out;
    }
    return elided(font, text, room);
}

OneLineText OneLineText::fitOwnWidth(const QFont& font, const QString& text, int maxRoom, int* room) {
    if (oneLinePlain(text) && !oneLineSurelyLong(font, text, maxRoom)) {
        OneLineText out = laidOut(font, text);
        *room = std::min(out.textWidth(), maxRoom);
        if (out.width_ <= *room) return out;
        return elided(font, text, *room);
    }
    *room = std::min(tvl::textWidth(font, text), maxRoom);
    return fit(font, text, *room);
}

OneLineText OneLineText::whole(const QFont& font, const QString& text) {
    if (oneLinePlain(text)) return laidOut(font, text);
    OneLineText out;
    out.text_ = text;
    out.font_ = font;
    return out;
}

int OneLineText::textWidth() const {
    if (layout_) return static_cast<int>(std::ceil(width_)) + 1;
    return tvl::textWidth(font_, text_);
}

int OneLineText::advance() const {
    if (layout_) return static_cast<int>(std::lround(width_));
    return QFontMetrics(font_).horizontalAdvance(text_);
}

bool OneLineText::holdsWhole(const QString& text, std::optional<int> room) const {
    return layout_ && text_ == text && (!room || width_ <= *room);
}

void OneLineText::draw(QPainter& painter, const QRect& rect, int flags) const { draw(painter, QRectF(rect), flags); }

void OneLineText::draw(QPainter& painter, const QRectF& rect, int flags) const {
    const QFont& font = painter.font();
    // The layout draws in its own font: used only where that is the painter's, with no lines of its own to draw,
    // for flags that only align (one line is what a plain text makes in any case).
    const int aligning = Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask | Qt::TextSingleLine;
    if (!layout_ || (flags & ~aligning) != 0 || painter.layoutDirection() != Qt::LeftToRight || font.underline() ||
        font.overline() || font.strikeOut() || !(layout_->font() == font)) {
        painter.drawText(rect, flags, text_);
        return;
    }
    const Qt::Alignment alignment(flags & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask));
    const QTextLine line = layout_->lineAt(0);
    const qreal height = line.ascent() + line.descent();
    const QRectF& box = rect;
    qreal y = 0;
    if (alignment & Qt::AlignBottom) {
        y = box.height() - height;
    } else if (alignment & Qt::AlignVCenter) {
        y = (box.height() - height) / 2;
    }
    qreal boundsX = 0;
    qreal drawX = 0;
    if (alignment & Qt::AlignRight) {
        boundsX = box.width() - inkWidth_;
        drawX = box.width() - width_;
    } else if (alignment & Qt::AlignHCenter) {
        boundsX = (box.width() - inkWidth_) / 2;
        drawX = (box.width() - width_) / 2;
    }
    // Clipped to the rectangle where the text reaches out of it, as drawText clips.
    const bool clip = !box.contains(QRectF(box.x() + boundsX, box.y() + y, inkWidth_, height));
    if (clip) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    line.draw(&painter, QPointF(box.x() + drawX, box.y() + y));
    if (clip) painter.restore();
}

const OneLineText& KeptOneLineText::fit(const QFont& font, const QString& text, int room) {
    return kept(font, text, room);
}

const OneLineText& KeptOneLineText::whole(const QFont& font, const QString& text) {
    return kept(font, text, std::nullopt);
}

const OneLineText& KeptOneLineText::kept(const QFont& font, const QString& text, std::optional<int> room) {
    if (valid_ && text == text_ && font == font_ && (room == room_ || line_.holdsWhole(text, room))) return line_;
    line_ = room ? OneLineText::fit(font, text, *room) : OneLineText::whole(font, text);
    text_ = text;
    font_ = font;
    room_ = room;
    valid_ = true;
    return line_;
}

}  // namespace tvl
