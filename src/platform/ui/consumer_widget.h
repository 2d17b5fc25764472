#pragma once

// A widget that shows provider values. watch() subscribes on first use and reads the current value; after any
// watched provider changed, rebuild() runs once (coalesced, on the next turn of the event loop) so the widget can
// bring itself up to date. read() takes a value once without subscribing, for actions.

#include "platform/reactive/provider_scope.h"

#include <QWidget>

#include <vector>

namespace tvl {

class ConsumerWidget : public QWidget {
public:
    explicit ConsumerWidget(ProviderScope& scope, QWidget* parent = nullptr);
    ~ConsumerWidget() override;

    ProviderScope& scope() const { return scope_; }

protected:
    template <class P>
    const typename P::Value& watch(const P& provider) {
        if (std::find(watched_.begin(), watched_.end(), &provider) == watched_.end()) {
            subscriptions_.push_back({&provider, scope_.listen(provider, [this] { scheduleRebuild(); })});
            watched_.push_back(&provider);
        }
        return scope_.read(provider);
    }
    template <class P>
    const typename P::Value& read(const P& provider) {
        return scope_.read(provider);
    }
    template <class N>
    N& notifier(const NotifierProvider<N>& provider) {
        return scope_.notifier(provider);
    }

    // Brings the widget up to date with the values it watches.
    virtual void rebuild() = 0;
    // Asks for one rebuild on the next turn of the event loop; several requests before it runs give one.
    void scheduleRebuild();

private:
    struct Subscription {
        const reactive::ProviderBase* provider;
        int id;
    };
    ProviderScope& scope_;
    std::vector<const reactive::ProviderBase*> watched_;
    std::vector<Subscription> subscriptions_;
    bool rebuildPending_ = false;
};

}  // namespace tvl
