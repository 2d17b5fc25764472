#pragma once

// What the bottom navigation bar and the navigation rail have in common: the destinations, the selection, and the
// entry widget each destination is shown as.

#include "platform/ui/navigation_item.h"

#include <QList>
#include <QWidget>

class QBoxLayout;

namespace tvl {

class NavEntry;

class NavDestinations : public QWidget {
    Q_OBJECT
public:
    // Replaces the destinations. The selection is kept when its index still exists, otherwise nothing is selected.
    void setItems(const QList<NavItem>& items);
    const QList<NavItem>& items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }

    // Selects without emitting selected(); an index out of range selects nothing (-1).
    void setSelectedIndex(int index);
    int selectedIndex() const { return selected_; }

    // The entry widget of destination `index`, or nullptr.
    QWidget* itemWidget(int index) const;

Q_SIGNALS:
    // The user picked destination `index`, also when it was selected already.
    void selected(int index);

protected:
    explicit NavDestinations(QWidget* parent);

    // The layout setItems() puts the entries in, each with `stretch`.
    void setEntryLayout(QBoxLayout* layout, int stretch);
    const QList<NavEntry*>& entries() const { return entries_; }
    // Gives every entry its tooltip again and repaints it, after the items, the selection or the mode changed.
    void refreshEntries();
    // Gives every entry its Tab stop and tooltip again, repainting only an entry whose focus may look different:
    // for changes that leave the other entries looking as they did, or whose entries are repainted one by one.
    void retagEntries();

    // A new entry for destination `index`, parented where it is shown.
    virtual NavEntry* createEntry(int index) = 0;
    virtual QString entryToolTip(int index) const = 0;
    // After setItems() replaced the entries.
    virtual void entriesReplaced() {}
    // After the arrow keys moved the focus to `entry`.
    virtual void entryFocused(NavEntry*) {}

    void paintEvent(QPaintEvent* event) override;

private:
    friend class NavEntry;
    void pick(int index);
    void moveFocus(int from, int delta);

    QList<NavItem> items_;
    QList<NavEntry*> entries_;
    int selected_ = -1;
    QBoxLayout* entryLayout_ = nullptr;
    int entryStretch_ = 0;
};

}  // namespace tvl
