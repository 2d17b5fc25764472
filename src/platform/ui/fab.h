#pragma once

// The extended floating action button: the screen's main action, an icon and a label on the accent colour.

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

    static constexpr int baseHeight = 56;
    static constexpr int radius = 16;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TvlIcon glyph_;
};

}  // namespace tvl
