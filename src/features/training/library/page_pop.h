#pragma once

// Closing a page of the library that sits on a page stack.

#include "platform/ui/page_stack.h"

#include <QVariant>
#include <QWidget>

namespace tvl {

// Pops `page` with `result` when it is the top page pushed on its stack; a base page or a page under another
// stays. Returns whether it was popped.
inline bool popIfTop(QWidget* page, const QVariant& result = {}) {
    PageStack* stack = PageStack::of(page);
    if (!stack || stack->depth() == 0 || stack->top() != page) return false;
    stack->pop(result);
    return true;
}

}  // namespace tvl
