#pragma once

// The vertical navigation of wide windows. Compact it is 80 wide and names only the selected destination; extended
// it is 240 wide and names every one, growing up to 340 when large text needs the room and wrapping a label that
// still does not fit onto a second line. A header (a menu button, a primary action) sits above the destinations and a
// trailing widget (settings, the profile) at the bottom edge; when the window is too short for all of it, the whole
// rail scrolls.

#include "platform/ui/nav_destinations.h"

#include <QPointer>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace tvl {

// The entry of destination `index` is named "railItem_<index>"; Up, Down, Home and End move the focus between
// entries. The entries are one Tab stop: the one last focused, else the selected one.
class NavigationRail : public NavDestinations {
    Q_OBJECT
public:
    static constexpr int compactWidth = 80;
    static constexpr int extendedWidth = 240;
    static constexpr int maxExtendedWidth = 360;
    static constexpr int bottomGap = 12;

    explicit NavigationRail(QWidget* parent = nullptr);

    void setExtended(bool extended);
    bool isExtended() const { return extended_; }

    // The header above the destinations and the widget at the bottom edge. The rail takes ownership; a widget set
    // before is deleted, nullptr just removes it.
    void setLeading(QWidget* widget);
    QWidget* leading() const { return leading_; }
    void setTrailing(QWidget* widget);
    QWidget* trailing() const { return trailing_; }

    // Whether destination `index` shows its label: always when extended, only the selected one when compact.
    bool labelShown(int index) const;
    QScrollArea* scrollArea() const { return scroll_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    NavEntry* createEntry(int index) override;
    QString entryToolTip(int index) const override;
    void entriesReplaced() override;
    void entryFocused(NavEntry* entry) override;

private:
    void relayout();
    // The extended rail's width: room for the longest label at the current text size, within the limits.
    int extendedWidthNow() const;
    void fixTabOrder();
    void setSlotWidget(QPointer<QWidget>& current, QWidget* widget, QHBoxLayout* slotLayout, QWidget* slot);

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
