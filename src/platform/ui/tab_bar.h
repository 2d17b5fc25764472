#pragma once

// A row of tabs with the selected one underlined in the accent colour, aligned to the start. When the labels do
// not fit it scrolls sideways (wheel, or by moving the keyboard along), keeping the selected tab in view. Left and
// Right move between tabs, Home and End go to the ends; the tab under the keyboard is selected at once.

#include <QScrollArea>
#include <QStringList>

namespace tvl {

class TvlTabBar final : public QScrollArea {
    Q_OBJECT
public:
    explicit TvlTabBar(const QStringList& labels, QWidget* parent = nullptr);

    int count() const { return static_cast<int>(labels_.size()); }
    QString label(int index) const { return labels_.value(index); }
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    // Where a tab lies in the bar's own coordinates (before scrolling).
    QRect tabRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    class Strip;
    QStringList labels_;
    Strip* strip_;
    int current_ = 0;
};

}  // namespace tvl
