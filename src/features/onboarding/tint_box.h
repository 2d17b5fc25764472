#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace tvl {

// A tinted, outlined box painted from the palette. The colours are asked for at every paint, so they follow theme
// changes.
class TintBox : public QWidget {
public:
    TintBox(std::function<QColor()> fill, std::function<QColor()> border, int borderWidth, int radius,
            QWidget* parent);
    void setLook(std::function<QColor()> fill, std::function<QColor()> border, int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QColor()> fill_;
    std::function<QColor()> border_;
    int width_;
    int radius_;
};

}  // namespace tvl
