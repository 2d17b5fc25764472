#pragma once

// A row that is taken out by a swipe: a drag towards the start past 40 % of its width, or Delete (or Backspace) while
// it has the keyboard focus, slides it out and asks for its removal once (removeRequested). Behind the row, while it
// is dragged, the danger colour shows with a delete mark near its end; a shorter drag springs back. The row's
// content goes in front(), which moves with the drag; children that take no clicks leave the drag to the row.
//
// The removal itself is the owner's: it writes, and the row leaves when the list is read again. After a removal that
// failed, restore() brings the row back.

#include <QWidget>

#include <optional>

namespace tvl {

class SwipeRow : public QWidget {
    Q_OBJECT
public:
    // `backdropOpacity`: how strong the danger colour behind the dragged row is.
    explicit SwipeRow(double backdropOpacity, QWidget* parent = nullptr);
    ~SwipeRow() override;

    // Where the row's content goes (give it a layout).
    QWidget* front() const { return front_; }
    // How far the row is dragged towards the start, in pixels.
    int swipeOffset() const { return offset_; }
    // Whether the row has asked for its removal and not been restored since.
    bool removing() const { return removing_; }
    // Brings the row back after a removal that did not happen.
    void restore();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void removeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFront();
    void askRemoval();

    QWidget* front_ = nullptr;
    double backdropOpacity_;
    std::optional<int> pressX_;
    int offset_ = 0;
    bool removing_ = false;
};

}  // namespace tvl
