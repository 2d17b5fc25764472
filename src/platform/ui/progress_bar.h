#pragma once

// A thin progress bar. With a fraction it fills that share of its track; without one it is indeterminate and a
// segment sweeps along the track. The sweep runs only while the bar is visible, so a hidden page costs nothing, and
// only while motion is on; without it the segment stands still in the middle.

#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace tvl {

class LinearProgress : public QWidget {
    Q_OBJECT
public:
    static constexpr int sweepMs = 1500;

    explicit LinearProgress(QWidget* parent = nullptr);

    // The share done, clamped to 0..1 (NaN counts as 0); none makes the bar indeterminate.
    void setValue(std::optional<double> fraction);
    std::optional<double> value() const { return value_; }
    bool isIndeterminate() const { return !value_.has_value(); }
    // Whether the sweep is running now (indeterminate, visible and motion on).
    bool isAnimating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncAnimation();

    std::optional<double> value_;
    QVariantAnimation* sweep_ = nullptr;
    double phase_ = 0;
};

}  // namespace tvl
