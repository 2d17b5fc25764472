/*
 * Lets a page take itself off its PageStack, by call, on Escape or from a back arrow, each time
 * only while it is the top page.
 */
#include "features/common/page_navigation.h"

#include "platform/ui/app_bar.h"
#include "platform/ui/page_stack.h"

#include <QKeyEvent>
#include <QPointer>

namespace tvl {

void popPage(QWidget* page) {
    PageStack* stack = PageStack::of(page);
    if (stack && stack->depth() > 0 && stack->top() == page) stack->pop();
}

bool popOnEscape(QWidget* page, QKeyEvent* event) {
    PageStack* stack = PageStack::of(page);
    if (event->key() != Qt::Key_Escape || !stack || stack->depth() == 0 || stack->top() != page) return false;
    stack->pop();
    event->accept();
    return true;
}

void showBackWhenPushed(QWidget* page, AppBar* bar) {
    PageStack* stack = PageStack::of(page);
    if (!stack || stack->base() == page || bar->backButton()) return;
    // The guarded pointer turns null when the page is destroyed, so a late click does nothing.
    QPointer<QWidget> guard(page);
    bar->setBackAction([guard] {
        if (guard) popPage(guard);
    });
}

}  // namespace tvl
