#pragma once

// The navigation of narrow windows: destinations side by side along the bottom edge, each an icon over its label,
// the selected one marked by a pill behind its icon.

#include "platform/ui/navigation_item.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;

namespace tvl {

class BottomNavigationBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int pillWidth = 64;
    static constexpr int pillHeight = 32;

    explicit BottomNavigationBar(QWidget* parent = nullptr);

    // Replaces the destinations. The selection is kept when its index still exists, otherwise nothing is selected.
    void setItems(const QList<NavItem>& items);
    const QList<NavItem>& items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }

    // Selects without emitting selected(); an index out of range selects nothing (-1).
    void setSelectedIndex(int index);
    int selectedIndex() const { return selected_; }

    // The widget of destination `index` (objectName "bottomItem_<index>"), or nullptr.
    QWidget* itemWidget(int index) const;

    // 68 at the normal text size; the label line grows with the text scale.
    static int barHeight();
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
    void refreshEntries();

    QList<NavItem> items_;
    QList<QWidget*> entries_;
    int selected_ = -1;
    QHBoxLayout* row_ = nullptr;
};

}  // namespace tvl
