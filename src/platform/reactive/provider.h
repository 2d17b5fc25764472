#pragma once

// Provider descriptors: global objects naming a value and how to compute it. The live state of a provider is an
// element kept by a ProviderScope (provider_scope.h, which also states the contracts).

#include "platform/reactive/async_value.h"

#include <QFuture>
#include <QObject>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tvl {

class ProviderScope;
class Ref;
template <class K, class P>
class ProviderFamily;

namespace reactive {

// A descriptor's identity. Descriptors are global objects (family members live as long as their family) and are
// never copied; a scope keys its elements by their address.
class ProviderBase {
public:
    explicit ProviderBase(const char* name) : name_(name) {}
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;
    const char* name() const { return name_; }
    // Family members are disposed once nothing listens to them and nothing depends on them; other providers stay
    // for the life of the scope.
    bool disposesWhenUnused() const { return familyMember_; }

private:
    template <class K, class P>
    friend class tvl::ProviderFamily;
    const char* name_;
    bool familyMember_ = false;
};

// One provider's live state inside a scope. Owned and driven by the scope; the fields are the scope's bookkeeping.
class Element {
public:
    virtual ~Element();
    // Computes the value again from what the provider watches; returns whether the value changed. Never throws: a
    // failure of the computation becomes the element's value (an error).
    virtual bool recompute(Ref& ref) = 0;

    // Where a change stands while it propagates: `check` means something this element watches (directly or not)
    // may have changed, `dirty` that something it watches directly did.
    enum class Mark { clean, check, dirty };

    ProviderScope* scope = nullptr;
    const ProviderBase* provider = nullptr;
    std::vector<Element*> dependencies;
    std::vector<Element*> dependents;
    std::map<int, std::function<void()>> listeners;
    std::vector<std::function<void()>> disposers;
    int recomputations = 0;
    // Greater than the height of everything it watches; changes propagate from low to high.
    int height = 0;
    Mark mark = Mark::clean;
    bool computing = false;
    bool queued = false;
    bool notifyPending = false;
    // For a family member without listeners or dependents: when it became unused (the scope's clock, ms).
    qint64 unusedSince = -1;
};

// A replacement for one provider's computation in one scope; made by the provider's overrideWith... methods and
// handed to ProviderScope::override. `computation` points to the provider kind's Compute (or Create) function.
class Override {
public:
    template <class F>
    static Override make(const ProviderBase& provider, F computation) {
        Override o;
        o.provider_ = &provider;
        o.computation_ = std::make_shared<const F>(std::move(computation));
        return o;
    }
    const ProviderBase& provider() const { return *provider_; }
    template <class F>
    const F& computation() const {
        return *static_cast<const F*>(computation_.get());
    }

private:
    Override() = default;
    const ProviderBase* provider_ = nullptr;
    std::shared_ptr<const void> computation_;
};

}  // namespace reactive

using ProviderOverride = reactive::Override;

// What a provider's computation uses: watch (recompute when it changes) or read (once), and end actions.
class Ref {
public:
    Ref(ProviderScope& scope, reactive::Element* element) : scope_(scope), element_(element) {}

    // The provider's current value; this computation runs again when it changes. A value or notifier provider
    // that failed rethrows its error here, and this computation fails with it until the failed one recovers.
    template <class P>
    decltype(auto) watch(const P& provider);
    template <class P>
    decltype(auto) read(const P& provider);
    // Runs before the element is computed again, when it is disposed, or when the scope ends.
    void onDispose(std::function<void()> action);
    ProviderScope& scope() { return scope_; }
    reactive::Element* element() { return element_; }

private:
    ProviderScope& scope_;
    reactive::Element* element_;
};

// A value provider: computes one value synchronously from what it watches.
template <class T>
class Provider : public reactive::ProviderBase {
public:
    using Value = T;
    using Compute = std::function<T(Ref&)>;
    Provider(const char* name, Compute compute) : ProviderBase(name), compute_(std::move(compute)) {}
    const Compute& compute() const { return compute_; }

    ProviderOverride overrideWithValue(T value) const {
        return overrideWith([value = std::move(value)](Ref&) { return value; });
    }
    ProviderOverride overrideWith(Compute compute) const { return ProviderOverride::make(*this, std::move(compute)); }

private:
    Compute compute_;
};

// A source of values over time: subscribing calls onData/onError on the UI thread; the returned handle ends it.
template <class T>
struct Stream {
    using Value = T;
    using Subscribe = std::function<std::shared_ptr<void>(QObject* context, std::function<void(const T&)> onData,
                                                          std::function<void(std::exception_ptr)> onError)>;
    Subscribe subscribe;

    // A stream of one value, delivered at once.
    static Stream just(T value) {
        return Stream{[value](QObject*, std::function<void(const T&)> onData, std::function<void(std::exception_ptr)>) {
            onData(value);
            return std::shared_ptr<void>();
        }};
    }
    // Adapts anything with listen(context, onData, onError) returning a movable subscription (a watched query).
    template <class W>
    static Stream from(W source) {
        return Stream{[source](QObject* context, std::function<void(const T&)> onData,
                               std::function<void(std::exception_ptr)> onError) {
            using Sub = decltype(source.listen(context, onData, onError));
            return std::static_pointer_cast<void>(std::make_shared<Sub>(source.listen(context, onData, onError)));
        }};
    }
};

// An asynchronous value fed by a stream: loading until the first event, then the latest data or error.
template <class T>
class StreamProvider : public reactive::ProviderBase {
public:
    using Value = AsyncValue<T>;
    using Compute = std::function<Stream<T>(Ref&)>;
    StreamProvider(const char* name, Compute compute) : ProviderBase(name), compute_(std::move(compute)) {}
    const Compute& compute() const { return compute_; }

    // Data at once, and nothing after.
    ProviderOverride overrideWithValue(T value) const {
        return overrideWith([value = std::move(value)](Ref&) { return Stream<T>::just(value); });
    }
    ProviderOverride overrideWith(Compute compute) const { return ProviderOverride::make(*this, std::move(compute)); }

private:
    Compute compute_;
};

// An asynchronous value fed by a future: loading until it completes, then its result or error. A future that has
// already completed with a result gives its data at once.
template <class T>
class FutureProvider : public reactive::ProviderBase {
public:
    using Value = AsyncValue<T>;
    using Compute = std::function<QFuture<T>(Ref&)>;
    FutureProvider(const char* name, Compute compute) : ProviderBase(name), compute_(std::move(compute)) {}
    const Compute& compute() const { return compute_; }

    // Data at once. The copy is handed over as a temporary: given a const list, makeReadyFuture would make a future
    // of the list's items instead of one of the list.
    ProviderOverride overrideWithValue(T value) const {
        return overrideWith([value = std::move(value)](Ref&) { return QtFuture::makeReadyFuture(T(value)); });
    }
    ProviderOverride overrideWith(Compute compute) const { return ProviderOverride::make(*this, std::move(compute)); }

private:
    Compute compute_;
};

// The base of a notifier: build() gives the starting state (and may watch); methods replace the state.
template <class S>
class Notifier {
public:
    using State = S;
    virtual ~Notifier() = default;
    virtual S build(Ref& ref) = 0;
    // The state. Throws the error of the latest build() when it failed (until a method sets a state), and a
    // StateError before the first build() returned.
    const S& state() const;

protected:
    // Replaces the state; readers are told when it differs from the current one.
    void setState(S value);

private:
    template <class N>
    friend class NotifierElement;
    std::optional<S> state_;
    std::exception_ptr error_;
    std::function<void()> changed_;
};

// A provider holding a notifier; watching it gives the state, ProviderScope::notifier() the notifier for actions.
template <class N>
class NotifierProvider : public reactive::ProviderBase {
public:
    using Value = typename N::State;
    using Create = std::function<std::unique_ptr<N>()>;
    NotifierProvider(const char* name, Create create = [] { return std::make_unique<N>(); })
        : ProviderBase(name), create_(std::move(create)) {}
    const Create& create() const { return create_; }

    // Another notifier of the same type (a subclass, or one built with test seams).
    ProviderOverride overrideWith(Create create) const { return ProviderOverride::make(*this, std::move(create)); }

private:
    Create create_;
};

// Providers with a key: one descriptor per key, made on first use and kept with the family. Their elements are
// disposed in a scope once nothing listens to them and nothing depends on them (after the scope's grace period).
template <class K, class P>
class ProviderFamily {
public:
    using Make = std::function<std::unique_ptr<P>(const K&)>;
    explicit ProviderFamily(Make make) : make_(std::move(make)) {}
    const P& operator()(const K& key) const {
        auto it = members_.find(key);
        if (it == members_.end()) {
            std::unique_ptr<P> member = make_(key);
            static_cast<reactive::ProviderBase&>(*member).familyMember_ = true;
            it = members_.emplace(key, std::move(member)).first;
        }
        return *it->second;
    }

private:
    Make make_;
    mutable std::map<K, std::unique_ptr<P>> members_;
};

template <class S>
const S& Notifier<S>::state() const {
    if (error_) std::rethrow_exception(error_);
    if (!state_) throw StateError(QStringLiteral("The notifier has no state before its first build"));
    return *state_;
}

template <class S>
void Notifier<S>::setState(S value) {
    if (!error_ && state_ && *state_ == value) return;
    state_ = std::move(value);
    error_ = nullptr;
    if (changed_) changed_();
}

}  // namespace tvl
