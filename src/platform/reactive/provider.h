#pragma once

#include "platform/reactive/async_value.h"

#include <QFuture>
#include <QObject>
#include <QPointer>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tvl {

class ProviderScope;
class Ref;

namespace reactive {

// A descriptor's identity and how to make its element. Descriptors are global objects; the scope keeps one
// element per descriptor for its whole life.
class ProviderBase {
public:
    explicit ProviderBase(const char* name) : name_(name) {}
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;
    const char* name() const { return name_; }

private:
    const char* name_;
};

// One provider's live state inside a scope.
class Element {
public:
    virtual ~Element();
    // Computes the value again from what the provider watches; returns whether the value changed.
    virtual bool recompute(Ref& ref) = 0;

    ProviderScope* scope = nullptr;
    const ProviderBase* provider = nullptr;
    std::vector<Element*> dependencies;
    std::vector<Element*> dependents;
    std::map<int, std::function<void()>> listeners;
    std::vector<std::function<void()>> disposers;
    int recomputations = 0;
    bool overridden = false;
};

}  // namespace reactive

// What a provider's computation uses: watch (recompute when it changes) or read (once), and end actions.
class Ref {
public:
    Ref(ProviderScope& scope, reactive::Element* element) : scope_(scope), element_(element) {}

    template <class P>
    decltype(auto) watch(const P& provider);
    template <class P>
    decltype(auto) read(const P& provider);
    // Runs when the element is recomputed or the scope ends.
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

    struct Override {
        const Provider* provider;
        T value;
    };
    Override overrideWithValue(T value) const { return Override{this, std::move(value)}; }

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

private:
    Compute compute_;
};

// An asynchronous value fed by a future: loading until it completes, then its result or error.
template <class T>
class FutureProvider : public reactive::ProviderBase {
public:
    using Value = AsyncValue<T>;
    using Compute = std::function<QFuture<T>(Ref&)>;
    FutureProvider(const char* name, Compute compute) : ProviderBase(name), compute_(std::move(compute)) {}
    const Compute& compute() const { return compute_; }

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
    const S& state() const { return *state_; }

protected:
    void setState(S value);

private:
    template <class N>
    friend class NotifierElement;
    std::optional<S> state_;
    std::function<void()> changed_;
};

// A provider holding a notifier; watching it gives the state, notifierOf() gives the notifier for actions.
template <class N>
class NotifierProvider : public reactive::ProviderBase {
public:
    using Value = typename N::State;
    using Create = std::function<std::unique_ptr<N>()>;
    NotifierProvider(const char* name, Create create = [] { return std::make_unique<N>(); })
        : ProviderBase(name), create_(std::move(create)) {}
    const Create& create() const { return create_; }

private:
    Create create_;
};

// Providers with a key: one provider per key, created on first use and kept.
template <class K, class P>
class ProviderFamily {
public:
    using Make = std::function<std::unique_ptr<P>(const K&)>;
    ProviderFamily(Make make) : make_(std::move(make)) {}
    const P& operator()(const K& key) const {
        auto it = members_.find(key);
        if (it == members_.end()) it = members_.emplace(key, make_(key)).first;
        return *it->second;
    }

private:
    Make make_;
    mutable std::map<K, std::unique_ptr<P>> members_;
};

}  // namespace tvl
