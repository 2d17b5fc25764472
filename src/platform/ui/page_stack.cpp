/*
 * Keeps a base widget and a list of pages pushed over it in one QStackedLayout, and shows whatever
 * top() returns. pop() and the destroyed signal, through forget(), both shrink the list, then show
 * the new top and announce the depth. Only pop() gives the focus back and runs the page's handler.
 */
#include "platform/ui/page_stack.h"

#include "platform/log_failure.h"

#include <QApplication>
#include <QStackedLayout>

#include <exception>

namespace tvl {

namespace {

// The page itself when it takes focus, else its first focusable visible child.
QWidget* focusTarget(QWidget* page) {
    if (page->focusPolicy() & Qt::TabFocus) return page;
    // The focus chain is a ring through the whole window, so the walk ends on coming back to the
    // page and skips widgets outside it.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page)) {
            return w;
        }
    }
    return nullptr;
}

}  // namespace

PageStack::PageStack(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageStack"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
}

PageStack::~PageStack() {
    // The pages die with the QWidget part of the stack, after this destructor; they must not call back into it.
    for (const Entry& e : pages_) {
        if (e.page) disconnect(e.page, &QObject::destroyed, this, &PageStack::forget);
    }
}

void PageStack::setBase(QWidget* page) {
    if (base_ == page) return;
    if (base_) {
        stack_->removeWidget(base_);
        base_->hide();
        base_->deleteLater();
    }
    base_ = page;
    if (!page) return;
    stack_->insertWidget(0, page);
    // With pages pushed, the new base goes in underneath and stays hidden until they are gone.
    if (pages_.isEmpty()) stack_->setCurrentWidget(page);
}

void PageStack::push(QWidget* page, ResultHandler onResult) {
    if (!page || page == base_) return;
    for (const Entry& e : pages_) {
        if (e.page == page) return;
    }
    // Read before the switch below, because hiding the old page takes the focus off it. Focus
    // outside the stack is not recorded, so pop() leaves it alone.
    QWidget* focus = QApplication::focusWidget();
    pages_.append(Entry{page, std::move(onResult), isAncestorOf(focus) ? focus : nullptr});
    stack_->addWidget(page);
    stack_->setCurrentWidget(page);
    // A page deleted by someone else leaves the stack without a result.
    connect(page, &QObject::destroyed, this, &PageStack::forget);
    if (QWidget* target = focusTarget(page)) target->setFocus(Qt::OtherFocusReason);
    Q_EMIT depthChanged(depth());
}

void PageStack::pop(QVariant result) {
    if (pages_.isEmpty()) return;
    // Taken out first, so top() and depth() no longer count it. The handler lives in this local
    // copy and runs last, so it may push or pop again.
    Entry entry = pages_.takeLast();
    if (entry.page) {
        disconnect(entry.page, &QObject::destroyed, this, &PageStack::forget);
        stack_->removeWidget(entry.page);
        entry.page->hide();
        entry.page->deleteLater();
    }
    if (QWidget* shown = top()) stack_->setCurrentWidget(shown);
    if (entry.focusBefore) entry.focusBefore->setFocus(Qt::OtherFocusReason);
    Q_EMIT depthChanged(depth());
    if (!entry.onResult) return;
    try {
        entry.onResult(std::move(result));
    } catch (const std::exception& e) {
        logFailure("Page result handler", e);
    } catch (...) {
        logFailure("Page result handler");
    }
}

QWidget* PageStack::top() const {
    for (auto it = pages_.crbegin(); it != pages_.crend(); ++it) {
        if (it->page) return it->page;
    }
    return base_;
}

PageStack* PageStack::of(const QWidget* widget) {
    // The search starts at the parent: given a PageStack, it finds the one around it, not itself.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* stack = qobject_cast<PageStack*>(w)) return stack;
    }
    return nullptr;
}

void PageStack::forget(QObject* page) {
    const qsizetype before = pages_.size();
    // The page may lie below the top: with A and B pushed, deleting A takes the depth from 2 to 1
    // and B stays shown.
    pages_.removeIf([page](const Entry& e) { return e.page.isNull() || e.page == page; });
    if (pages_.size() == before) return;
    if (QWidget* shown = top()) stack_->setCurrentWidget(shown);
    Q_EMIT depthChanged(depth());
}

}  // namespace tvl
