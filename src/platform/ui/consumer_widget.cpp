#include "platform/ui/consumer_widget.h"

#include <QMetaObject>

namespace tvl {

namespace {
void logBuildFailure(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        qWarning("A widget's rebuild failed: %s", ex.what());
    } catch (...) {
        qWarning("A widget's rebuild failed");
    }
}
}  // namespace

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
            const int pass = currentPass();
            try {
                rebuild();
            } catch (...) {
                // A rebuild cut short says nothing about what it no longer watches: keep every subscription.
                for (Subscription& s : subscriptions_) s.pass = pass;
                logBuildFailure(std::current_exception());
            }
            closePass(pass);
        },
        Qt::QueuedConnection);
}

int ConsumerWidget::currentPass() {
    if (passOpen_) return pass_;
    passOpen_ = true;
    const int pass = ++pass_;
    // A rebuild the widget runs itself has no end we can see; everything it watches is watched before control
    // returns to the event loop.
    QMetaObject::invokeMethod(this, [this, pass] { closePass(pass); }, Qt::QueuedConnection);
    return pass;
}

void ConsumerWidget::closePass(int pass) {
    if (!passOpen_ || pass != pass_) return;
    passOpen_ = false;
    std::vector<Subscription> kept;
    for (const Subscription& s : subscriptions_) {
        if (s.pass == pass) {
            kept.push_back(s);
        } else {
            scope_.unlisten(*s.provider, s.id);
        }
    }
    subscriptions_.swap(kept);
}

}  // namespace tvl
