#include "platform/ui/enter_filter.h"

#include <QKeyEvent>

namespace tvl {

EnterFilter::EnterFilter(QObject* parent, std::function<void()> onEnter)
    : QObject(parent), onEnter_(std::move(onEnter)) {}

bool EnterFilter::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (onEnter_) onEnter_();
    return true;
}

}  // namespace tvl
