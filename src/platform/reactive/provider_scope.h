#pragma once

#include "platform/reactive/provider.h"
#include "platform/when_done.h"

#include <QHash>

#include <algorithm>

namespace tvl {

namespace reactive {
template <class V>
class TypedElement : public Element {
public:
    virtual const V& value() const = 0;
};
}  // namespace reactive

// Holds the live state of every provider read through it. Providers are created on first read and kept until the
// scope ends; a provider recomputes when something it watches changes and notifies its readers only when its new
// value differs. Everything here runs on the thread that owns the scope (the UI thread).
class ProviderScope {
public:
    ProviderScope();
    ~ProviderScope();
    ProviderScope(const ProviderScope&) = delete;
    ProviderScope& operator=(const ProviderScope&) = delete;

    // Replaces a value provider by a fixed value; call before the provider is first read.
    template <class T>
    ProviderScope& override(const typename Provider<T>::Override& o) {
        overrides_[o.provider] = std::make_shared<std::any>(o.value);
        return *this;
    }

    template <class P>
    const typename P::Value& read(const P& provider) {
        return element(provider)->value();
    }
    template <class N>
    N& notifier(const NotifierProvider<N>& provider);

    // Calls `onChange` after every change of the provider's value; returns an id for unlisten.
    template <class P>
    int listen(const P& provider, std::function<void()> onChange) {
        reactive::Element* e = element(provider);
        const int id = ++nextListener_;
        e->listeners.emplace(id, std::move(onChange));
        return id;
    }
    void unlisten(const reactive::ProviderBase& provider, int id);
    // How often the provider was computed in this scope (its first computation included); 0 when never read.
    int computations(const reactive::ProviderBase& provider) const;

    // The object on whose thread asynchronous values are delivered.
    QObject* context() { return &context_; }

    // Internal: the element of a provider, created and computed on first use.
    template <class P>
    auto element(const P& provider) -> reactive::TypedElement<typename P::Value>*;
    void link(reactive::Element* dependent, reactive::Element* dependency);
    void changed(reactive::Element* e);

private:
    // Computes the element again from scratch (dependencies and end actions reset); returns whether it changed.
    bool rebuild(reactive::Element* e);

    QObject context_;
    std::map<const reactive::ProviderBase*, std::unique_ptr<reactive::Element>> elements_;
    std::vector<reactive::Element*> creationOrder_;
    std::map<const reactive::ProviderBase*, std::shared_ptr<std::any>> overrides_;
    int nextListener_ = 0;
};

template <class P>
decltype(auto) Ref::watch(const P& provider) {
    auto* e = scope_.element(provider);
    scope_.link(element_, e);
    return e->value();
}

template <class P>
decltype(auto) Ref::read(const P& provider) {
    return scope_.element(provider)->value();
}

namespace reactive {

template <class T>
class ValueElement final : public TypedElement<T> {
public:
    ValueElement(const Provider<T>& p, std::shared_ptr<std::any> fixed) : p_(p), fixed_(std::move(fixed)) {}
    const T& value() const override { return *value_; }
    bool recompute(Ref& ref) override {
        if (fixed_) {
            if (value_) return false;
            value_ = std::any_cast<T>(*fixed_);
            return true;
        }
        T v = p_.compute()(ref);
        if (value_ && *value_ == v) return false;
        value_ = std::move(v);
        return true;
    }

private:
    const Provider<T>& p_;
    std::shared_ptr<std::any> fixed_;
    std::optional<T> value_;
};

// The shared part of stream and future elements: the current value, and deliveries that are dropped once a newer
// computation started. A delivery during recompute (a stream of one value, an already-finished future) only sets the
// value; recompute itself reports the change.
template <class T>
class AsyncElement : public TypedElement<AsyncValue<T>> {
public:
    const AsyncValue<T>& value() const override { return value_; }

protected:
    // Starts a new computation; returns its generation for the deliveries it makes.
    int begin() {
        before_ = value_;
        value_ = AsyncValue<T>::loading();
        inRecompute_ = true;
        return ++generation_;
    }
    bool end() {
        inRecompute_ = false;
        return !(value_ == before_);
    }
    void deliver(int generation, AsyncValue<T> v) {
        if (generation != generation_ || v == value_) return;
        value_ = std::move(v);
        if (!inRecompute_) this->scope->changed(this);
    }

private:
    AsyncValue<T> value_;
    AsyncValue<T> before_;
    int generation_ = 0;
    bool inRecompute_ = false;
};

template <class T>
class StreamElement final : public AsyncElement<T> {
public:
    explicit StreamElement(const StreamProvider<T>& p) : p_(p) {}
    bool recompute(Ref& ref) override {
        subscription_.reset();
        const int generation = this->begin();
        Stream<T> stream = p_.compute()(ref);
        subscription_ = stream.subscribe(
            this->scope->context(),
            [this, generation](const T& v) { this->deliver(generation, AsyncValue<T>::data(v)); },
            [this, generation](std::exception_ptr e) { this->deliver(generation, AsyncValue<T>::error(e)); });
        return this->end();
    }

private:
    const StreamProvider<T>& p_;
    std::shared_ptr<void> subscription_;
};

template <class T>
class FutureElement final : public AsyncElement<T> {
public:
    explicit FutureElement(const FutureProvider<T>& p) : p_(p) {}
    bool recompute(Ref& ref) override {
        const int generation = this->begin();
        QFuture<T> future = p_.compute()(ref);
        whenDone(
            future, this->scope->context(),
            [this, generation](T result) { this->deliver(generation, AsyncValue<T>::data(std::move(result))); },
            [this, generation](std::exception_ptr e) { this->deliver(generation, AsyncValue<T>::error(e)); });
        return this->end();
    }

private:
    const FutureProvider<T>& p_;
};

}  // namespace reactive

template <class N>
class NotifierElement final : public reactive::TypedElement<typename N::State> {
public:
    using S = typename N::State;
    explicit NotifierElement(const NotifierProvider<N>& p) : notifier_(p.create()()) {
        notifier_->changed_ = [this] { this->scope->changed(this); };
    }
    const S& value() const override { return notifier_->state(); }
    N& notifier() { return *notifier_; }
    bool recompute(Ref& ref) override {
        S next = notifier_->build(ref);
        if (notifier_->state_ && *notifier_->state_ == next) return false;
        notifier_->state_ = std::move(next);
        return true;
    }

private:
    std::unique_ptr<N> notifier_;
};

template <class S>
void Notifier<S>::setState(S value) {
    if (state_ && *state_ == value) return;
    state_ = std::move(value);
    if (changed_) changed_();
}

template <class P>
auto ProviderScope::element(const P& provider) -> reactive::TypedElement<typename P::Value>* {
    using V = typename P::Value;
    auto it = elements_.find(&provider);
    if (it != elements_.end()) return static_cast<reactive::TypedElement<V>*>(it->second.get());
    std::unique_ptr<reactive::TypedElement<V>> made;
    if constexpr (requires { provider.overrideWithValue(std::declval<V>()); }) {
        auto o = overrides_.find(&provider);
        made = std::make_unique<reactive::ValueElement<V>>(provider, o == overrides_.end() ? nullptr : o->second);
    } else if constexpr (requires { provider.create(); }) {
        made = std::make_unique<NotifierElement<typename std::remove_cvref_t<decltype(*provider.create()())>>>(
            provider);
    } else if constexpr (requires { provider.compute()(std::declval<Ref&>()).subscribe; }) {
        made = std::make_unique<reactive::StreamElement<typename V::ValueType>>(provider);
    } else {
        made = std::make_unique<reactive::FutureElement<typename V::ValueType>>(provider);
    }
    reactive::TypedElement<V>* e = made.get();
    e->scope = this;
    e->provider = &provider;
    elements_.emplace(&provider, std::move(made));
    creationOrder_.push_back(e);
    rebuild(e);
    return e;
}

template <class N>
N& ProviderScope::notifier(const NotifierProvider<N>& provider) {
    return static_cast<NotifierElement<N>*>(element(provider))->notifier();
}

}  // namespace tvl
