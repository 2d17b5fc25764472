#include "platform/ui/focus_order.h"

#include <QLayout>
#include <QScrollArea>
#include <QSet>
#include <QWidget>

namespace tvl {

namespace {

// The widgets under `layout` that take the focus by Tab, in layout order, a widget before the ones inside it.
void focusOrderCollect(const QLayout& layout, QList<QWidget*>& out) {
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (QWidget* w = item->widget(); w && !w->isWindow()) {
            if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy()) out.append(w);
            if (w->layout()) focusOrderCollect(*w->layout(), out);
        } else if (const QLayout* inner = item->layout()) {
            focusOrderCollect(*inner, out);
        }
    }
}

}  // namespace

void orderTabStopsAsLaidOut(QWidget& root) {
    if (!root.layout()) return;
    QList<QWidget*> stops;
    focusOrderCollect(*root.layout(), stops);
    if (stops.isEmpty()) return;
    // Where the run goes: after the control outside `root` that precedes the first of its stops in the chain now.
    const QSet<QWidget*> mine(stops.cbegin(), stops.cend());
    QWidget* const start = root.window();
    QWidget* first = nullptr;
    QWidget* w = start;
    for (int guard = 0; w && guard < 100000; ++guard) {
        if (mine.contains(w)) {
            first = w;
            break;
        }
        w = w->nextInFocusChain();
        if (w == start) break;
    }
    if (!first) return;
    QWidget* previous = first->previousInFocusChain();
    for (int guard = 0; previous && previous != first && guard < 100000; ++guard) {
        if (!root.isAncestorOf(previous) && previous != &root && previous->focusPolicy() != Qt::NoFocus) break;
        previous = previous->previousInFocusChain();
    }
    if (previous == first) previous = nullptr;
    for (QWidget* stop : std::as_const(stops)) {
        if (previous) QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

QList<QWidget*> tabStops(const QWidget& root) {
    QList<QWidget*> out;
    const QWidget* start = &root;
    QWidget* w = start->nextInFocusChain();
    // The chain is a ring through the whole window; the guard stops a broken ring from looping forever.
    for (int guard = 0; w && w != start && guard < 100000; ++guard, w = w->nextInFocusChain()) {
        if (!root.isAncestorOf(w) || w->focusProxy()) continue;
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->isVisibleTo(&root)) {
            out.append(w);
        }
    }
    return out;
}

bool moveFocusThrough(const QList<QWidget*>& regions, bool next) {
    QList<QWidget*> stops;
    for (const QWidget* region : regions) {
        if (region && region->isVisible()) stops += tabStops(*region);
    }
    if (stops.isEmpty()) return false;
    // The window's focused control, also while another window is the active one.
    QWidget* current = stops.front()->window()->focusWidget();
    int i = static_cast<int>(stops.indexOf(current));
    // A focused child without a stop of its own (a viewport) counts as the stop it belongs to.
    for (QWidget* w = current; i < 0 && w; w = w->parentWidget()) i = static_cast<int>(stops.indexOf(w));
    if (i < 0) return false;
    const int n = static_cast<int>(stops.size());
    QWidget* target = stops.at((i + (next ? 1 : -1) + n) % n);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Focus that arrives from outside a scrolled page brings its control into view, as Tab inside the page does.
    for (QWidget* w = target->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget() && area->widget()->isAncestorOf(target)) {
            area->ensureWidgetVisible(target);
        }
    }
    return true;
}

bool moveFocusToRegion(const QList<QWidget*>& regions, bool next) {
    QList<QWidget*> shown;
    for (QWidget* region : regions) {
        if (region && region->isVisible() && !tabStops(*region).isEmpty()) shown.append(region);
    }
    if (shown.isEmpty()) return false;
    const int n = static_cast<int>(shown.size());
    QWidget* current = shown.front()->window()->focusWidget();
    int at = -1;
    for (int i = 0; i < n && at < 0; ++i) {
        if (current && (shown.at(i) == current || shown.at(i)->isAncestorOf(current))) at = i;
    }
    const int to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : -1) + n) % n;
    QWidget* region = shown.at(to);
    // Back onto the control the focus last left in that region, while it can still take it.
    QWidget* target = region->focusWidget();
    const QList<QWidget*> stops = tabStops(*region);
    if (!target || !stops.contains(target)) target = stops.front();
    target->setFocus(Qt::TabFocusReason);
    return true;
}

}  // namespace tvl
