#pragma once

// A round, borderless button showing one icon glyph, for app bars, rails and row actions. The tool tip doubles as
// the accessible name, so every icon-only control can be told apart by a screen reader.

#include "platform/ui/icons.h"

#include <QToolButton>

namespace tvl {

class IconButton : public QToolButton {
    Q_OBJECT
public:
    enum class Tone { muted, accent, text, danger };

    static constexpr int iconPx = 24;
    static constexpr int minSidePx = 48;
    // At the current text size: the glyph grows with the text, the button keeps 12 around it and at least 48.
    static int glyphPx();
    static int sidePx();

    explicit IconButton(QWidget* parent = nullptr);
    IconButton(TvlIcon glyph, const QString& tooltip, QWidget* parent = nullptr);

    void setGlyph(TvlIcon glyph);
    TvlIcon glyph() const { return glyph_; }
    void setTone(Tone tone);
    Tone tone() const { return tone_; }
    // The colour the glyph is painted in now (the tone's palette colour, faded when disabled).
    QColor glyphColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void init();

    TvlIcon glyph_;
    Tone tone_ = Tone::muted;
};

}  // namespace tvl
