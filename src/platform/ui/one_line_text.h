#pragma once

// A text on one line, elided at the right where it is wider than its room, for widgets and delegates that paint
// their own texts. Shaping a text is most of what such a text costs (the text font has many contextual features),
// and eliding a text and then drawing it shapes it twice: a text that may fit whole is laid out once here, and that
// layout both tells that it fits and draws it (an elided text is laid out once as well, to be measured and drawn).
// It fits, elides, measures and draws exactly as QFontMetrics::elidedText (right), tvl::textWidth and
// QPainter::drawText(rect, flags, text) do, pixel for pixel; texts with anything that would make the two differ (line
// breaks, tabs and other controls, invisible format characters, right-to-left text, a trailing space) take those
// calls themselves.
//
// Fit with the font the text is drawn in: a painter's font() where a widget measured with the painter's metrics.

#include <QFont>
#include <QString>
#include <Qt>

#include <memory>
#include <optional>

class QPainter;
class QRect;
class QRectF;
class QTextLayout;

namespace tvl {

class OneLineText {
public:
    // `text` as it fits `room` pixels in `font`: whole, or elided at the right.
    static OneLineText fit(const QFont& font, const QString& text, int room);
    // `text` in the room it needs (its width rounded up, and one pixel more), but no more than `maxRoom`; `room` is
    // set to the room it was fitted to.
    static OneLineText fitOwnWidth(const QFont& font, const QString& text, int maxRoom, int* room);
    // `text` whole, never elided: for a caller that has measured that it fits.
    static OneLineText whole(const QFont& font, const QString& text);

    OneLineText();
    ~OneLineText();
    OneLineText(OneLineText&&) noexcept;
    OneLineText& operator=(OneLineText&&) noexcept;

    // The text as drawn: the whole text or its elided form.
    const QString& text() const { return text_; }
    // tvl::textWidth of text() in the font it was fitted in.
    int textWidth() const;
    // QFontMetrics::horizontalAdvance of text() in that font.
    int advance() const;
    // Whether it holds `text` whole, laid out, in a width that fits `room` pixels: what fit(font, text, room) would
    // make again.
    bool holdsWhole(const QString& text, std::optional<int> room) const;

    // Draws the text with the painter's font and pen as painter.drawText(rect, flags, text()) does.
    void draw(QPainter& painter, const QRectF& rect, int flags) const;
    void draw(QPainter& painter, const QRect& rect, int flags) const;

private:
    static OneLineText laidOut(const QFont& font, const QString& text);
    static OneLineText elided(const QFont& font, const QString& text, int room);

    QString text_;
    QFont font_;
    std::unique_ptr<QTextLayout> layout_;  // set where text_ is laid out on one line
    qreal width_ = -1;                     // the laid out text's advance
    qreal inkWidth_ = -1;                  // and its natural width
};

// The one line a widget paints, kept from one paint to the next: a widget is painted whole on every layout of its
// window, and its line is fitted and laid out again only when its text, its font or its room changed. A line kept
// whole answers for any room it fits in, so a widget that measures its text whole (for its size) and then fits it to
// the room it was given lays it out once for both.
class KeptOneLineText {
public:
    // As OneLineText::fit.
    const OneLineText& fit(const QFont& font, const QString& text, int room);
    // As OneLineText::whole.
    const OneLineText& whole(const QFont& font, const QString& text);

private:
    const OneLineText& kept(const QFont& font, const QString& text, std::optional<int> room);

    OneLineText line_;
    QString text_;
    QFont font_;
    std::optional<int> room_;  // none for a text kept whole
    bool valid_ = false;
};

}  // namespace tvl
