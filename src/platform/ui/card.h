#pragma once

// The raised surface that groups related content: a rounded panel with a hairline border. Content goes into
// contentLayout(). A clickable card acts as one button: hover and press tint it, Enter, Space or a click emit
// clicked().

#include <QFrame>

class QVBoxLayout;

namespace tvl {

class ClickTracker;

class TvlCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int radius = 10;
    // One inset for every card, so cards side by side or one under another line their content up.
    static constexpr int defaultPadding = 12;

    explicit TvlCard(QWidget* parent = nullptr);

    QVBoxLayout* contentLayout() const { return layout_; }
    // The space between the border and the content on every side.
    void setPadding(int px);
    int padding() const { return padding_; }

    void setClickable(bool clickable);
    bool isClickable() const;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* layout_ = nullptr;
    ClickTracker* clicks_ = nullptr;
    int padding_ = defaultPadding;
};

}  // namespace tvl
