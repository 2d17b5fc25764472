#pragma once

// The extended floating action button: the screen's main action, an icon and a label on the accent colour.
//
// A page places its button once with floatInCorner(): from then on the button keeps to the page's bottom right
// corner by itself, at its own size, `margin` from both edges and above everything else on the page, however the
// page is shown, resized or laid out again. The page keeps roomTaken() free under its content so the button never
// covers the end of it.

#include "platform/ui/icons.h"

#include <QAbstractButton>

namespace tvl {

class ExtendedFab final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ExtendedFab(TvlIcon glyph, const QString& label, QWidget* parent = nullptr);

    void setGlyph(TvlIcon glyph);
    TvlIcon glyph() const { return glyph_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Keeps the button in its parent's bottom right corner from now on (see above). The parent is the page.
    void floatInCorner();
    // The height the button and its margin take up from the bottom of the page.
    int roomTaken() const { return sizeHint().height() + margin; }

    static constexpr int baseHeight = 56;
    static constexpr int radius = 16;
    static constexpr int margin = 16;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeInCorner();

    TvlIcon glyph_;
    bool floats_ = false;
};

}  // namespace tvl
