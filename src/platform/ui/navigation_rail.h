#pragma once

// The vertical navigation of wide windows. Compact it is 80 wide and names only the selected destination; extended
// it is 240 wide and names every one. A header (a menu button, a primary action) sits above the destinations and a
// trailing widget (settings, the profile) at the bottom edge; when the window is too short for all of it, the whole
// rail scrolls.

#include "platform/ui/navigation_item.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace tvl {

class NavigationRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int compactWidth = 80;
    static constexpr int extendedWidth = 240;
    static constexpr int bottomGap = 12;

    explicit NavigationRail(QWidget* parent = nullptr);

    // Replaces the destinations. The selection is kept when its index still exists, otherwise nothing is selected.
    void setItems(const QList<NavItem>& items);
    const QList<NavItem>& items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }

    // Selects without emitting selected(); an index out of range selects nothing (-1).
    void setSelectedIndex(int index);
    int selectedIndex() const { return selected_; }

    void setExtended(bool extended);
    bool isExtended() const { return extended_; }

    // The header above the destinations and the widget at the bottom edge. The rail takes ownership; a widget set
    // before is deleted, nullptr just removes it.
    void setLeading(QWidget* widget);
    QWidget* leading() const { return leading_; }
    void setTrailing(QWidget* widget);
    QWidget* trailing() const { return trailing_; }

    // The widget of destination `index` (objectName "railItem_<index>"), or nullptr.
    QWidget* itemWidget(int index) const;
    // Whether destination `index` shows its label: always when extended, only the selected one when compact.
    bool labelShown(int index) const;
    QScrollArea* scrollArea() const { return scroll_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user picked destination `index`, also when it was selected already.
    void selected(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void pick(int index);
    void moveFocus(int from, int delta);
    void relayout();
    void refreshEntries();
    void fixTabOrder();
    void setSlotWidget(QPointer<QWidget>& current, QWidget* widget, QHBoxLayout* slotLayout, QWidget* slot);

    QList<NavItem> items_;
    QList<QWidget*> entries_;
    int selected_ = -1;
    bool extended_ = false;
    QPointer<QWidget> leading_;
    QPointer<QWidget> trailing_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* leadingSlot_ = nullptr;
    QHBoxLayout* leadingLayout_ = nullptr;
    QVBoxLayout* entriesLayout_ = nullptr;
    QWidget* trailingSlot_ = nullptr;
    QHBoxLayout* trailingLayout_ = nullptr;
};

}  // namespace tvl
