#pragma once

// Small layout rules the progress pages share.

#include "platform/ui/app_bar.h"
#include "platform/ui/page_stack.h"

#include <QShortcut>
#include <QWidget>

namespace tvl {

// Puts a floating button at its size in the bottom right corner of `page`, 16 from both edges, above the content.
inline void placeFloatingButton(QWidget* button, const QWidget* page) {
    constexpr int kMargin = 16;
    if (!button) return;
    const QSize hint = button->sizeHint();
    button->setGeometry(page->width() - hint.width() - kMargin, page->height() - hint.height() - kMargin,
                        hint.width(), hint.height());
    button->raise();
}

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
