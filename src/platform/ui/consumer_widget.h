#pragma once

// A widget that shows provider values. watch() subscribes on first use and reads the current value; after any
// watched provider changed, rebuild() runs once (coalesced, on the next turn of the event loop) so the widget can
// bring itself up to date. read() takes a value once without subscribing, for actions.
//
// The subscriptions follow the latest rebuild: a provider that a rebuild no longer watches is unsubscribed once that
// rebuild is over (after a scheduled rebuild at once, after a rebuild the widget runs itself on the next turn of the
// event loop), which lets an unused family member be disposed. A rebuild that throws is logged; the exception does
// not leave the event loop's call.

#include "platform/reactive/provider_scope.h"

#include <QWidget>

#include <algorithm>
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
        const int pass = currentPass();
        auto it = std::find_if(subscriptions_.begin(), subscriptions_.end(),
                               [&provider](const Subscription& s) { return s.provider == &provider; });
        if (it == subscriptions_.end()) {
            subscriptions_.push_back({&provider, scope_.listen(provider, [this] { scheduleRebuild(); }), pass});
        } else {
            it->pass = pass;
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
        int pass;  // the latest watch pass that watched it
    };
    // The watch pass under way, opening one (to be closed on the next turn of the event loop) when none is.
    int currentPass();
    // Drops the subscriptions that pass `pass` did not renew.
    void closePass(int pass);

    ProviderScope& scope_;
    std::vector<Subscription> subscriptions_;
    int pass_ = 0;
    bool passOpen_ = false;
    bool rebuildPending_ = false;
};

}  // namespace tvl
