#pragma once

// The kit's push button, painted from the theme in one of five variants. It is a QPushButton, so dialogs, focus
// chains and tests treat it as one; only the painting and the size are its own.
//
// States: hover fades a state layer in (over Motion::duration), a press darkens it at once, the keyboard focus draws
// a ring (only when the focus came from the keyboard: Tab, a key on the button, or focus the program moved while the
// user was on the keyboard; not from a click), and a disabled button is greyed. A busy
// button shows a spinner in place of its glyph and ignores clicks and keys until it is no longer busy; it keeps the
// focus, so the user does not lose their place. QPushButton's own QIcon is not painted: a glyph is set with
// setGlyph(), so it takes the variant's colours.

#include "platform/ui/icons.h"
#include "platform/ui/one_line_text.h"
#include "platform/ui/text_measure.h"

#include <QPushButton>

class QVariantAnimation;

namespace tvl {

class TvlButton : public QPushButton {
    Q_OBJECT
public:
    // filled: the main action (accent container). tonal: a secondary action that still stands out (tinted
    // container). outlined: a secondary action (border, no container). text: the least emphasis (no container).
    // danger: an action that removes or destroys (danger text on the error container, so it reads apart from a
    // filled button even where the accent is red).
    enum class Variant { filled, tonal, outlined, text, danger };
    Q_ENUM(Variant)
    enum class GlyphSide { leading, trailing };

    static constexpr int standardHeight = 48;
    static constexpr int compactHeight = 36;
    static constexpr int radius = 6;
    static constexpr int glyphPx = 18;  // at the normal text size; the glyph grows with the text
    static constexpr int hoverMs = 100;

    explicit TvlButton(QWidget* parent = nullptr);
    TvlButton(const QString& text, Variant variant, QWidget* parent = nullptr);
    ~TvlButton() override;

    void setVariant(Variant variant);
    Variant variant() const { return variant_; }
    // A glyph of the icon font beside the text, painted in the text's colour; the null icon removes it.
    void setGlyph(TvlIcon glyph, GlyphSide side = GlyphSide::leading);
    TvlIcon glyph() const { return glyph_; }
    GlyphSide glyphSide() const { return side_; }
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // 36 high instead of 48, for dense places (a snack bar's action).
    void setCompact(bool compact);
    bool isCompact() const { return compact_; }

    // What the button paints now, from the theme and its state (for the gallery and tests).
    QColor containerColor() const;
    QColor contentColor() const;
    // Whether the focus ring is drawn now.
    bool showsFocusRing() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    struct Look;
    Look look() const;
    // The text as drawn: mnemonic markers taken out.
    QString shownText() const;
    bool showsGlyph() const { return busy_ || !glyph_.isNull(); }
    int shownGlyphPx() const;
    void syncHover();
    void syncSpinner();
    void paintGlyph(QPainter& painter, const QRectF& box, const QColor& color) const;

    Variant variant_ = Variant::filled;
    TvlIcon glyph_;
    GlyphSide side_ = GlyphSide::leading;
    bool busy_ = false;
    bool compact_ = false;
    double hover_ = 0;  // 0 (not hovered) to 1, animated
    double spin_ = 0;   // the spinner's turn, 0 to 1
    QVariantAnimation* hoverAnimation_;
    QVariantAnimation* spinner_;
    mutable KeptOneLineText label_;  // the text as last measured whole or painted
    TextMeasure labelWidth_;         // its width, asked for on every layout
};

}  // namespace tvl
