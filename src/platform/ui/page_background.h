#pragma once

// The plain page under a screen's content, in the palette's background colour, painted again when the theme
// changes. A scrolling screen puts its column on one.

#include <QWidget>

namespace tvl {

class PageBackground : public QWidget {
    Q_OBJECT
public:
    explicit PageBackground(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tvl
