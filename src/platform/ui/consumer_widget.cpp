#include "platform/ui/consumer_widget.h"

#include <QMetaObject>

namespace tvl {

ConsumerWidget::ConsumerWidget(ProviderScope& scope, QWidget* parent) : QWidget(parent), scope_(scope) {}

ConsumerWidget::~ConsumerWidget() {
    for (const Subscription& s : subscriptions_) scope_.unlisten(*s.provider, s.id);
}

void ConsumerWidget::scheduleRebuild() {
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            rebuildPending_ = false;
            rebuild();
        },
        Qt::QueuedConnection);
}

}  // namespace tvl
