#pragma once

// The grey bar that stands where text will be while its value is still on its way, so a screen can paint its
// shape at once and fill each part as it arrives. It takes no focus and says nothing to assistive technology
// beyond "Loading".

#include <QWidget>

namespace tvl {

class SkeletonBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int radius = 4;

    // A bar `height` tall covering `widthShare` (0..1) of the width it is given.
    explicit SkeletonBar(int height, double widthShare = 1.0, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int height_;
    double widthShare_;
};

}  // namespace tvl
