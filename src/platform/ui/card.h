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

    // Draws the border in the accent colour instead of the hairline colour: the card stands for the chosen or
    // active one of its kind (the active plan, the default gym).
    void setAccentBorder(bool accent);
    bool hasAccentBorder() const { return accentBorder_; }
    // Draws the border in the warning colour: the card stands for something that needs the user's attention (stock
    // at its reorder point). Wins over the accent border.
    void setWarningBorder(bool warning);
    bool hasWarningBorder() const { return warningBorder_; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* layout_ = nullptr;
    ClickTracker* clicks_ = nullptr;
    int padding_ = defaultPadding;
    bool accentBorder_ = false;
    bool warningBorder_ = false;
};

}  // namespace tvl
