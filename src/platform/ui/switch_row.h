#pragma once

// An on/off switch, and a settings row that pairs one with a title and an optional explanation.

#include <QAbstractButton>
#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace tvl {

class TvlSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit TvlSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Where the thumb is, 0 (off) to 1 (on); moves over animationMs after a change.
    double thumbPosition() const { return position_; }

    static constexpr int trackWidth = 52;
    static constexpr int trackHeight = 32;
    static constexpr int animationMs = 120;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QVariantAnimation* animation_;
    double position_ = 0.0;
};

class SwitchRow final : public QWidget {
    Q_OBJECT
public:
    explicit SwitchRow(const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // An empty subtitle hides the second line.
    void setSubtitle(const QString& subtitle);
    QString subtitle() const;

    bool isChecked() const;
    // Emits toggled() only when the state changes.
    void setChecked(bool checked);
    TvlSwitch* switchButton() const { return switch_; }

Q_SIGNALS:
    void toggled(bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QLabel* title_;
    QLabel* subtitle_;
    TvlSwitch* switch_;
    bool pressed_ = false;
    bool hovered_ = false;
};

}  // namespace tvl
