#pragma once

// A small turning ring for work whose end is not known (a search under way). It turns only while it is visible and
// motion is on; otherwise it stands still.

#include <QWidget>

class QPainter;
class QVariantAnimation;

namespace tvl {

// A three-quarter ring inside `box`, its start turned by `turn` (0 to 1) of a full circle.
void paintSpinner(QPainter& painter, const QRectF& box, const QColor& color, double turn, qreal stroke = 2);

class CircularProgress : public QWidget {
    Q_OBJECT
public:
    static constexpr int turnMs = 900;

    explicit CircularProgress(int size = 16, QWidget* parent = nullptr);
    bool isAnimating() const;
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void sync();

    int size_;
    double turn_ = 0;
    QVariantAnimation* loop_;
};

}  // namespace tvl
