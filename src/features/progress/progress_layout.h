#pragma once

// Small layout rules the progress pages share.

#include "platform/ui/app_bar.h"
#include "platform/ui/page_stack.h"

#include <QShortcut>
#include <QWidget>

namespace tvl {

// When `page` was pushed over another page, gives its app bar the back arrow and Escape the same way back. Call
// from the page's showEvent; a second call changes nothing.
inline void offerBack(QWidget* page, AppBar* bar) {
    PageStack* stack = PageStack::of(page);
    if (!stack || stack->base() == page || bar->backButton()) return;
    const auto back = [page] {
        if (PageStack* s = PageStack::of(page); s && s->top() == page) s->pop();
    };
    bar->setBackAction(back);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, page, back);
}

}  // namespace tvl
