#pragma once

// ProviderScope holds the live state (an element) of every provider read through it.
//
// Thread: everything here (reads, listens, overrides, computations, change delivery, disposal) runs on the thread
// that made the scope, the UI thread. Streams and futures deliver their values on that thread.
//
// Lifetime: an element is created and computed on the first read, watch or listen. Ordinary providers are kept until
// the scope ends. A family member is disposed once nothing listens to it (listen(), a ConsumerWidget's watch) and no
// element watches it, after disposeDelay(); one that is read, watched or listened to again within that time stays.
// Disposal runs its end actions (Ref::onDispose), ends its stream subscription and drops pending future results; a
// later read creates it afresh. A future provider that computes again, or is disposed, cancels the future it was
// still waiting for, so work not yet started for a value nobody wants (a queued database job) is skipped. A reference returned by read() or watch() is valid until the provider computes again
// or is disposed, so hold a family member's value (or notifier) only while something listens to it. When the scope
// ends, end actions run in reverse creation order.
//
// Changes: when a value changes, everything that watches it, directly or not, is marked first; the marked elements
// are then brought up to date from low to high height (everything an element watches comes first, and reading a
// marked element brings it up to date at once). So each computes at most once per change, only with fresh inputs,
// and not at all when what it watches kept its value (operator==). Listeners run after the whole graph settled,
// once for each provider whose value changed; changes they make join the same pass. Everything runs synchronously
// inside the call that made the change (a notifier's method, a delivered stream value).
//
// Errors: a computation that throws stores its error as the element's value; no element is ever left half-built.
// Reading a value or notifier provider that failed rethrows the stored error (and a provider watching it fails in
// turn); a stream or future provider holds AsyncValue::error. A failed element computes again when something it
// watched before it failed changes. A provider that watches itself, directly or through others, fails with
// StateError. An exception thrown by a listener or an end action is logged and goes no further.

#include "platform/errors.h"
#include "platform/reactive/provider.h"
#include "platform/futures.h"

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <queue>
#include <set>

namespace tvl {

namespace reactive {
template <class V>
class TypedElement : public Element {
public:
    // The current value; for a value or notifier provider that failed, throws its error.
    virtual const V& value() const = 0;
};
}  // namespace reactive

class ProviderScope {
public:
    // How long an unused family member is kept: long enough that a screen rebuilt or reopened at once finds it.
    static constexpr std::chrono::milliseconds defaultDisposeDelay{3000};

    ProviderScope();
    ~ProviderScope();
    ProviderScope(const ProviderScope&) = delete;
    ProviderScope& operator=(const ProviderScope&) = delete;

    // Replaces a provider's computation in this scope: scope.override(p.overrideWithValue(v)). Throws StateError
    // when the provider was already read in this scope.
    ProviderScope& override(const ProviderOverride& o);
    // How long an unused family member is kept before it is disposed; zero disposes it on the next turn of the event
    // loop (tests).
    void setDisposeDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds disposeDelay() const { return disposeDelay_; }

    // The provider's current value (created on first use). A value or notifier provider that failed rethrows.
    template <class P>
    const typename P::Value& read(const P& provider) {
        return element(provider)->value();
    }
    template <class N>
    N& notifier(const NotifierProvider<N>& provider);

    // Calls `onChange` after every change of the provider's value; returns an id for unlisten. A listener keeps a
    // family member alive.
    template <class P>
    int listen(const P& provider, std::function<void()> onChange) {
        reactive::Element* e = element(provider);
        const int id = ++nextListener_;
        e->listeners.emplace(id, std::move(onChange));
        return id;
    }
    void unlisten(const reactive::ProviderBase& provider, int id);
    // How often the provider was computed in this scope (its first computation included); 0 when it was never read
    // or was disposed.
    int computations(const reactive::ProviderBase& provider) const;

    // The object on whose thread asynchronous values are delivered.
    QObject* context() { return &context_; }

    // Internal: the element of a provider, created and computed on first use and brought up to date when a change
    // is on its way to it.
    template <class P>
    auto element(const P& provider) -> reactive::TypedElement<typename P::Value>*;
    // Internal: `dependent` watches `dependency` (throws StateError when that would close a cycle).
    void link(reactive::Element* dependent, reactive::Element* dependency);
    // Internal: the element's value changed outside a computation (a delivery, a notifier's method).
    void changed(reactive::Element* e);

private:
    struct Queued {
        int height;
        quint64 order;
        reactive::Element* element;
        bool operator>(const Queued& o) const { return height != o.height ? height > o.height : order > o.order; }
    };

    reactive::Element* find(const reactive::ProviderBase& provider) const;
    const ProviderOverride* overrideOf(const reactive::ProviderBase& provider) const;
    // Registers and computes a new element.
    void adopt(const reactive::ProviderBase& provider, std::unique_ptr<reactive::Element> made);
    // An existing element is about to be read: refuses a cycle, brings it up to date, keeps it from disposal.
    void enter(reactive::Element* e);
    // Computes the element again from scratch (dependencies and end actions reset); returns whether it changed.
    bool rebuild(reactive::Element* e);
    // Brings a marked element up to date: first what it watches, then itself if something it watches changed.
    void refresh(reactive::Element* e);
    void propagate(reactive::Element* e);
    void markDirty(reactive::Element* e);
    void markCheck(reactive::Element* e);
    void enqueue(reactive::Element* e);
    // Runs the queued changes and the listeners when no computation is under way.
    void settle();
    void flush();
    void notifyListeners();
    void runDisposers(reactive::Element* e);
    bool dependsOn(reactive::Element* from, reactive::Element* target) const;
    void raise(reactive::Element* e, int height);
    // Disposal of unused family members.
    void noteUnused(reactive::Element* e);
    void armDisposal();
    void sweep();
    void dispose(reactive::Element* e);

    QObject context_;
    QTimer disposeTimer_;
    QElapsedTimer clock_;
    std::chrono::milliseconds disposeDelay_ = defaultDisposeDelay;
    std::map<const reactive::ProviderBase*, std::unique_ptr<reactive::Element>> elements_;
    std::vector<reactive::Element*> creationOrder_;
    std::map<const reactive::ProviderBase*, ProviderOverride> overrides_;
    std::priority_queue<Queued, std::vector<Queued>, std::greater<>> queue_;
    std::vector<reactive::Element*> toNotify_;
    std::set<reactive::Element*> unused_;
    int nextListener_ = 0;
    quint64 nextOrder_ = 0;
    int depth_ = 0;  // computations and flushes under way
    bool sweeping_ = false;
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
    using Compute = typename Provider<T>::Compute;
    ValueElement(const Provider<T>& p, const Override* o)
        : compute_(o ? o->template computation<Compute>() : p.compute()) {}
    const T& value() const override {
        if (error_) std::rethrow_exception(error_);
        if (!value_) throw StateError(QString::fromUtf8(this->provider->name()) + QStringLiteral(" has no value yet"));
        return *value_;
    }
    bool recompute(Ref& ref) override {
        try {
            T v = compute_(ref);
            if (!error_ && value_ && *value_ == v) return false;
            value_.emplace(std::move(v));
            error_ = nullptr;
        } catch (...) {
            value_.reset();
            error_ = std::current_exception();
        }
        return true;
    }

private:
    Compute compute_;
    std::optional<T> value_;
    std::exception_ptr error_;
};

// The shared part of stream and future elements: the current value, and deliveries that are dropped once a newer
// computation started or the element is gone. A delivery during recompute (a stream of one value, a finished
// future) only sets the value; recompute itself reports the change.
template <class T>
class AsyncElement : public TypedElement<AsyncValue<T>> {
public:
    const AsyncValue<T>& value() const override { return value_; }

protected:
    // Starts a new computation; returns its generation for the deliveries it makes.
    int begin() {
        before_ = std::move(value_);
        value_ = AsyncValue<T>::loading();
        inRecompute_ = true;
        return ++generation_;
    }
    bool end() {
        inRecompute_ = false;
        const bool changed = !(value_ == before_);
        before_ = AsyncValue<T>::loading();
        return changed;
    }
    void fail(std::exception_ptr e) { value_ = AsyncValue<T>::error(e); }
    void deliver(int generation, AsyncValue<T> v) {
        if (generation != generation_ || v == value_) return;
        value_ = std::move(v);
        if (!inRecompute_) this->scope->changed(this);
    }
    // The context of stream and future callbacks; destroyed with the element, which drops what is still pending.
    QObject* deliveries() { return &deliveries_; }

private:
    QObject deliveries_;
    AsyncValue<T> value_;
    AsyncValue<T> before_;
    int generation_ = 0;
    bool inRecompute_ = false;
};

template <class T>
class StreamElement final : public AsyncElement<T> {
public:
    using Compute = typename StreamProvider<T>::Compute;
    StreamElement(const StreamProvider<T>& p, const Override* o)
        : compute_(o ? o->template computation<Compute>() : p.compute()) {}
    bool recompute(Ref& ref) override {
        subscription_.reset();
        const int generation = this->begin();
        try {
            Stream<T> stream = compute_(ref);
            subscription_ = stream.subscribe(
                this->deliveries(),
                [this, generation](const T& v) { this->deliver(generation, AsyncValue<T>::data(v)); },
                [this, generation](std::exception_ptr e) { this->deliver(generation, AsyncValue<T>::error(e)); });
        } catch (...) {
            this->fail(std::current_exception());
        }
        return this->end();
    }

private:
    Compute compute_;
    std::shared_ptr<void> subscription_;
};

template <class T>
class FutureElement final : public AsyncElement<T> {
public:
    using Compute = typename FutureProvider<T>::Compute;
    FutureElement(const FutureProvider<T>& p, const Override* o)
        : compute_(o ? o->template computation<Compute>() : p.compute()) {}
    bool recompute(Ref& ref) override {
        const int generation = this->begin();
        // The computation this one replaces is no longer wanted: work not yet started (a database job still queued)
        // need not run.
        pending_.cancel();
        pending_ = QFuture<T>();
        try {
            QFuture<T> future = compute_(ref);
            if (!future.isFinished()) pending_ = future;
            if (future.isFinished() && future.resultCount() > 0) {
                this->deliver(generation, AsyncValue<T>::data(future.result()));
            } else {
                whenDone(
                    future, this->deliveries(),
                    [this, generation](T result) { this->deliver(generation, AsyncValue<T>::data(std::move(result))); },
                    [this, generation](std::exception_ptr e) { this->deliver(generation, AsyncValue<T>::error(e)); });
            }
        } catch (...) {
            this->fail(std::current_exception());
        }
        return this->end();
    }

    ~FutureElement() override { pending_.cancel(); }

private:
    Compute compute_;
    QFuture<T> pending_;
};

}  // namespace reactive

template <class N>
class NotifierElement final : public reactive::TypedElement<typename N::State> {
public:
    using S = typename N::State;
    using Create = typename NotifierProvider<N>::Create;
    NotifierElement(const NotifierProvider<N>& p, const reactive::Override* o) {
        try {
            notifier_ = o ? o->template computation<Create>()() : p.create()();
            if (!notifier_) throw StateError(QStringLiteral("%1 made no notifier").arg(QString::fromUtf8(p.name())));
            // A state set while build() runs is replaced by what build() returns.
            notifier_->changed_ = [this] {
                if (!this->computing) this->scope->changed(this);
            };
        } catch (...) {
            notifier_.reset();
            createError_ = std::current_exception();
        }
    }
    const S& value() const override {
        if (!notifier_) std::rethrow_exception(createError_);
        return notifier_->state();
    }
    // Throws the error of making the notifier, when that failed.
    N& notifier() {
        if (!notifier_) std::rethrow_exception(createError_);
        return *notifier_;
    }
    bool recompute(Ref& ref) override {
        if (!notifier_) return false;
        try {
            S next = notifier_->build(ref);
            if (!notifier_->error_ && notifier_->state_ && *notifier_->state_ == next) return false;
            notifier_->state_.emplace(std::move(next));
            notifier_->error_ = nullptr;
        } catch (...) {
            notifier_->error_ = std::current_exception();
        }
        return true;
    }

private:
    std::unique_ptr<N> notifier_;
    std::exception_ptr createError_;
};

namespace reactive {
// The element kind of each provider kind.
template <class T>
std::unique_ptr<Element> makeElement(const Provider<T>& p, const Override* o) {
    return std::make_unique<ValueElement<T>>(p, o);
}
template <class T>
std::unique_ptr<Element> makeElement(const StreamProvider<T>& p, const Override* o) {
    return std::make_unique<StreamElement<T>>(p, o);
}
template <class T>
std::unique_ptr<Element> makeElement(const FutureProvider<T>& p, const Override* o) {
    return std::make_unique<FutureElement<T>>(p, o);
}
template <class N>
std::unique_ptr<Element> makeElement(const NotifierProvider<N>& p, const Override* o) {
    return std::make_unique<NotifierElement<N>>(p, o);
}
}  // namespace reactive

template <class P>
auto ProviderScope::element(const P& provider) -> reactive::TypedElement<typename P::Value>* {
    using Typed = reactive::TypedElement<typename P::Value>;
    if (reactive::Element* e = find(provider)) {
        enter(e);
        return static_cast<Typed*>(e);
    }
    std::unique_ptr<reactive::Element> made = reactive::makeElement(provider, overrideOf(provider));
    auto* e = static_cast<Typed*>(made.get());
    adopt(provider, std::move(made));
    return e;
}

template <class N>
N& ProviderScope::notifier(const NotifierProvider<N>& provider) {
    return static_cast<NotifierElement<N>*>(element(provider))->notifier();
}

}  // namespace tvl
