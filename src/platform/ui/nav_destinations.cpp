#include "platform/ui/nav_destinations.h"

#include "platform/ui/focus_visibility.h"
#include "platform/ui/nav_entry.h"
#include "platform/ui/theme_host.h"

#include <QBoxLayout>
#include <QPainter>

#include <algorithm>

namespace tvl {

NavDestinations::NavDestinations(QWidget* parent) : QWidget(parent) {
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        for (NavEntry* e : entries_) e->updateGeometry();
        updateGeometry();
        update();
    });
}

void NavDestinations::setEntryLayout(QBoxLayout* layout, int stretch) {
    entryLayout_ = layout;
    entryStretch_ = stretch;
}

void NavDestinations::setItems(const QList<NavItem>& items) {
    // The same destinations again (the shell refreshes on every move): the entries stay, and so does the focus on
    // the one the user just pressed Enter on. They look as they did, so none is painted again.
    if (items == items_ && entries_.size() == items.size()) {
        retagEntries();
        return;
    }
    int focused = -1;
    for (int i = 0; i < entries_.size(); ++i) {
        if (entries_.at(i)->hasFocus()) focused = i;
    }
    for (NavEntry* e : entries_) {
        // Deleted later: the old entries may be inside their own event handler (a pick that swaps the items).
        entryLayout_->removeWidget(e);
        e->hide();
        e->setObjectName(QString());
        e->deleteLater();
    }
    entries_.clear();
    items_ = items;
    for (int i = 0; i < count(); ++i) {
        NavEntry* entry = createEntry(i);
        entry->setAccessibleName(items_.at(i).label);
        entryLayout_->addWidget(entry, entryStretch_);
        entries_.append(entry);
    }
    entriesReplaced();
    if (selected_ >= count()) selected_ = -1;
    refreshEntries();
    updateGeometry();
    // Other destinations (the workspace or the mode changed): the focus goes to the entry in the same place rather
    // than out of the bar.
    if (focused >= 0 && !entries_.isEmpty()) {
        NavEntry* entry = entries_.at(std::min(focused, static_cast<int>(entries_.size()) - 1));
        entry->setFocusPolicy(Qt::TabFocus);
        entry->setFocus(Qt::OtherFocusReason);
        refreshEntries();
    }
}

void NavDestinations::setSelectedIndex(int index) {
    const int next = index >= 0 && index < count() ? index : -1;
    if (next == selected_) return;
    const int previous = selected_;
    selected_ = next;
    // Only the entries that were and are selected change their look: the others are not painted again, which a
    // move to another destination would otherwise do for the whole bar in the same frame as the new screen.
    retagEntries();
    for (const int i : {previous, next}) {
        if (i >= 0 && i < entries_.size()) entries_.at(i)->update();
    }
}

QWidget* NavDestinations::itemWidget(int index) const {
    return index >= 0 && index < entries_.size() ? entries_.at(index) : nullptr;
}

void NavDestinations::refreshEntries() {
    retagEntries();
    for (NavEntry* entry : entries_) entry->update();
}

void NavDestinations::retagEntries() {
    // The entries are one Tab stop, the arrow keys move within them: the stop is the entry with the focus, else the
    // selected one, else the first.
    int stop = -1;
    for (int i = 0; i < entries_.size() && stop < 0; ++i) {
        if (entries_.at(i)->hasFocus()) stop = i;
    }
    if (stop < 0) stop = std::max(selected_, 0);
    for (int i = 0; i < entries_.size(); ++i) {
        NavEntry* entry = entries_.at(i);
        const Qt::FocusPolicy policy = i == stop ? Qt::TabFocus : Qt::NoFocus;
        // An entry whose focus changes or that shows (or showed) the focus ring paints again all the same.
        if (entry->focusPolicy() != policy || entry->hasFocus() || showedFocusLast(*entry)) entry->update();
        entry->setFocusPolicy(policy);
        entry->setToolTip(entryToolTip(i));
    }
}

void NavDestinations::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), tvlPalette().surface);
}

void NavDestinations::pick(int index) {
    if (index < 0 || index >= count()) return;
    setSelectedIndex(index);
    Q_EMIT selected(index);
}

void NavDestinations::moveFocus(int from, int delta) {
    const int to = std::clamp(from + delta, 0, count() - 1);
    if (to == from || to < 0) return;
    NavEntry* entry = entries_.at(to);
    entry->setFocusPolicy(Qt::TabFocus);
    entry->setFocus(Qt::TabFocusReason);
    refreshEntries();
    entryFocused(entry);
}

}  // namespace tvl
