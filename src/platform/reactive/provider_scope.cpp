/*
 * Marks a change outward through the dependents and queues them by height; flush() then takes them
 * from the queue, and refresh() has rebuild() compute an element again where an input really
 * changed. Listeners are called from the same loop once the queue is empty. depth_ counts the
 * computations and flushes under way, so settle() starts a flush from the outermost call and inner
 * calls leave their work queued. Family members left without listeners or dependents wait in
 * unused_, which a single-shot timer sweeps.
 */
#include "platform/reactive/provider_scope.h"

#include <QtGlobal>

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace tvl {

namespace reactive {
Element::~Element() = default;
}  // namespace reactive

using reactive::Element;

namespace {

QString nameOf(const Element* e) { return QString::fromUtf8(e->provider->name()); }

// Runs a callback of outside code (a listener, an end action): its failure is reported and goes no further, so one
// faulty callback neither stops the others nor reaches whoever made the change.
template <class F>
void guarded(const char* what, const Element* e, F&& call) {
    try {
        call();
    } catch (const std::exception& ex) {
        qWarning("%s of %s failed: %s", what, e->provider->name(), ex.what());
    } catch (...) {
        qWarning("%s of %s failed", what, e->provider->name());
    }
}

// Keeps the order of the remaining entries, which creationOrder_ needs; an element that is not in
// the list changes nothing.
void eraseOne(std::vector<Element*>& list, Element* e) {
    list.erase(std::remove(list.begin(), list.end(), e), list.end());
}

bool isUsed(const Element* e) { return !e->listeners.empty() || !e->dependents.empty(); }

}  // namespace

ProviderScope::ProviderScope() {
    clock_.start();
    disposeTimer_.setSingleShot(true);
    QObject::connect(&disposeTimer_, &QTimer::timeout, &context_, [this] { sweep(); });
}

ProviderScope::~ProviderScope() {
    disposeTimer_.stop();
    // End actions run in reverse creation order, so a provider outlives everything built on it.
    for (auto it = creationOrder_.rbegin(); it != creationOrder_.rend(); ++it) runDisposers(*it);
    // A second pass, so that end actions can still use elements that come later in it.
    for (auto it = creationOrder_.rbegin(); it != creationOrder_.rend(); ++it) elements_.erase((*it)->provider);
}

void Ref::onDispose(std::function<void()> action) { element_->disposers.push_back(std::move(action)); }

ProviderScope& ProviderScope::override(const ProviderOverride& o) {
    // An element takes its computation when it is made, so an override set afterwards would have
    // no effect on it.
    if (find(o.provider())) {
        throw StateError(QStringLiteral("%1 was read before it was overridden")
                             .arg(QString::fromUtf8(o.provider().name())));
    }
    overrides_.insert_or_assign(&o.provider(), o);
    return *this;
}

void ProviderScope::setDisposeDelay(std::chrono::milliseconds delay) {
    disposeDelay_ = std::max(delay, std::chrono::milliseconds(0));
    // armDisposal() leaves a running timer alone, so it is stopped first. A member unused for 2000
    // ms when the delay drops from 3000 to 500 gets max(0, 500 - 2000) = 0 and goes on the next
    // turn of the event loop.
    disposeTimer_.stop();
    armDisposal();
}

void ProviderScope::unlisten(const reactive::ProviderBase& provider, int id) {
    Element* e = find(provider);
    if (e && e->listeners.erase(id) > 0) noteUnused(e);
}

int ProviderScope::computations(const reactive::ProviderBase& provider) const {
    const Element* e = find(provider);
    return e ? e->recomputations : 0;
}

Element* ProviderScope::find(const reactive::ProviderBase& provider) const {
    auto it = elements_.find(&provider);
    return it == elements_.end() ? nullptr : it->second.get();
}

const ProviderOverride* ProviderScope::overrideOf(const reactive::ProviderBase& provider) const {
    auto it = overrides_.find(&provider);
    return it == overrides_.end() ? nullptr : &it->second;
}

void ProviderScope::adopt(const reactive::ProviderBase& provider, std::unique_ptr<Element> made) {
    Element* e = made.get();
    e->scope = this;
    // The address is kept and used later for name() and disposesWhenUnused(), so the provider
    // object must outlive its element.
    e->provider = &provider;
    // Registered before it is computed: a computation that reads its own provider then finds the
    // element with computing set and gets a StateError instead of recursing without end.
    elements_.emplace(e->provider, std::move(made));
    creationOrder_.push_back(e);
    rebuild(e);
    noteUnused(e);
    settle();
}

void ProviderScope::enter(Element* e) {
    if (e->computing) throw StateError(nameOf(e) + QStringLiteral(" depends on itself"));
    refresh(e);
    // Restarts the delay without moving the timer. With a delay of 3000, unused since 1000 and
    // read at 2500, the timer fires at 4000, sweep() sees 1500 ms and arms it again for 5500.
    if (unused_.count(e)) e->unusedSince = clock_.elapsed();
    settle();
}

void ProviderScope::link(Element* dependent, Element* dependency) {
    if (!dependent) return;
    if (std::find(dependent->dependencies.begin(), dependent->dependencies.end(), dependency) !=
        dependent->dependencies.end()) {
        return;
    }
    // enter() refuses elements that are being computed. This also finds a loop through a finished
    // one: B already watches A, and A now starts to watch B.
    if (dependent == dependency || dependsOn(dependency, dependent)) {
        throw StateError(nameOf(dependent) + QStringLiteral(" depends on itself"));
    }
    dependent->dependencies.push_back(dependency);
    dependency->dependents.push_back(dependent);
    raise(dependent, dependency->height + 1);
}

bool ProviderScope::dependsOn(Element* from, Element* target) const {
    // Heights grow along every edge, so only elements higher than the target can lead to it.
    std::unordered_set<Element*> seen;
    std::vector<Element*> stack{from};
    while (!stack.empty()) {
        Element* e = stack.back();
        stack.pop_back();
        if (e == target) return true;
        if (e->height <= target->height || !seen.insert(e).second) continue;
        stack.insert(stack.end(), e->dependencies.begin(), e->dependencies.end());
    }
    return false;
}

// Heights are raised and not lowered when a dependency is dropped, which is harmless because an
// edge needs no more than a greater height. The recursion ends because link() refuses cycles
// before it adds the edge.
void ProviderScope::raise(Element* e, int height) {
    if (e->height >= height) return;
    e->height = height;
    for (Element* d : e->dependents) raise(d, height + 1);
}

bool ProviderScope::rebuild(Element* e) {
    std::vector<Element*> before;
    // The old edges go first, so the computation records just what it watches this time.
    before.swap(e->dependencies);
    for (Element* d : before) eraseOne(d->dependents, e);
    runDisposers(e);
    ++e->recomputations;
    // Cleared before the computation, so that a mark set while it runs is kept and leads to
    // another computation.
    e->mark = Element::Mark::clean;
    e->computing = true;
    ++depth_;
    Ref ref(*this, e);
    // recompute() must store errors rather than throw them: an exception here would leave depth_
    // raised and computing set, and settle() would not flush again.
    const bool changed = e->recompute(ref);
    --depth_;
    e->computing = false;
    for (Element* d : before) {
        if (std::find(e->dependencies.begin(), e->dependencies.end(), d) == e->dependencies.end()) noteUnused(d);
    }
    return changed;
}

// Suppose B is A / 2 in integers and C watches B. When A goes from 4 to 5, B is dirty and C is
// check; B computes 2 again and reports no change, so C turns clean without computing.
void ProviderScope::refresh(Element* e) {
    if (e->mark == Element::Mark::clean || e->computing) return;
    // What it watches first: one of them changing turns this element dirty.
    const std::vector<Element*> dependencies = e->dependencies;
    for (Element* d : dependencies) refresh(d);
    if (e->mark == Element::Mark::dirty) {
        if (rebuild(e)) propagate(e);
    } else {
        e->mark = Element::Mark::clean;
    }
}

void ProviderScope::changed(Element* e) {
    propagate(e);
    settle();
}

void ProviderScope::propagate(Element* e) {
    if (!e->notifyPending) {
        e->notifyPending = true;
        toNotify_.push_back(e);
    }
    for (Element* d : e->dependents) markDirty(d);
}

void ProviderScope::markDirty(Element* e) {
    if (e->mark == Element::Mark::dirty) return;
    const bool wasClean = e->mark == Element::Mark::clean;
    e->mark = Element::Mark::dirty;
    enqueue(e);
    // An element that was at check has already passed the mark on to its dependents.
    if (wasClean)
        for (Element* d : e->dependents) markCheck(d);
}

void ProviderScope::markCheck(Element* e) {
    if (e->mark != Element::Mark::clean) return;
    e->mark = Element::Mark::check;
    enqueue(e);
    for (Element* d : e->dependents) markCheck(d);
}

void ProviderScope::enqueue(Element* e) {
    if (e->queued) return;
    e->queued = true;
    // The entry keeps the height of this moment. If raise() lifts the element later, the order is
    // stale, but refresh() still updates its inputs first.
    queue_.push(Queued{e->height, nextOrder_++, e});
}

void ProviderScope::settle() {
    if (depth_ == 0 && (!queue_.empty() || !toNotify_.empty())) flush();
}

void ProviderScope::flush() {
    ++depth_;
    while (!queue_.empty() || !toNotify_.empty()) {
        while (!queue_.empty()) {
            Element* e = queue_.top().element;
            queue_.pop();
            // Cleared before refresh(), so the element can be queued again by changes made from
            // here on.
            e->queued = false;
            refresh(e);
        }
        notifyListeners();
    }
    --depth_;
}

void ProviderScope::notifyListeners() {
    std::vector<Element*> batch;
    batch.swap(toNotify_);
    std::stable_sort(batch.begin(), batch.end(),
                     [](const Element* a, const Element* b) { return a->height < b->height; });
    // Reset for the whole batch before the first listener runs; otherwise a change a listener
    // makes to a provider still in the batch would not be queued for another round.
    for (Element* e : batch) e->notifyPending = false;
    for (Element* e : batch) {
        std::vector<int> ids;
        for (const auto& entry : e->listeners) ids.push_back(entry.first);
        for (int id : ids) {
            // A listener may remove others (or itself) while this runs.
            auto it = e->listeners.find(id);
            if (it == e->listeners.end()) continue;
            // A copy, because the listener may unlisten itself and so destroy the stored function
            // during its own call.
            const std::function<void()> listener = it->second;
            guarded("A listener", e, listener);
        }
    }
}

void ProviderScope::runDisposers(Element* e) {
    std::vector<std::function<void()>> disposers;
    // Taken out first, so an action runs once, and one registered meanwhile lands in the fresh
    // list.
    disposers.swap(e->disposers);
    for (auto& dispose : disposers) guarded("An end action", e, dispose);
}

void ProviderScope::noteUnused(Element* e) {
    if (!e->provider->disposesWhenUnused() || isUsed(e)) return;
    e->unusedSince = clock_.elapsed();
    unused_.insert(e);
    armDisposal();
}

void ProviderScope::armDisposal() {
    // A running timer needs no change: with a fixed delay, a member that became unused later is
    // also due later. During a sweep, sweep() arms the timer itself at its end.
    if (unused_.empty() || disposeTimer_.isActive() || sweeping_) return;
    qint64 due = std::numeric_limits<qint64>::max();
    for (const Element* e : unused_) due = std::min(due, e->unusedSince + qint64(disposeDelay_.count()));
    disposeTimer_.start(std::chrono::milliseconds(std::max<qint64>(0, due - clock_.elapsed())));
}

void ProviderScope::sweep() {
    // Waiting for depth_ to reach 0 also matters because queue_ and toNotify_ hold plain pointers,
    // which must not outlive their elements.
    if (depth_ > 0 || sweeping_) {
        // A computation spun the event loop; try again once it is done.
        disposeTimer_.start(std::max(disposeDelay_, std::chrono::milliseconds(1)));
        return;
    }
    sweeping_ = true;
    // Disposing a member can leave what it watched unused; with no delay those go in the same sweep.
    for (;;) {
        const qint64 now = clock_.elapsed();
        std::vector<Element*> due;
        for (auto it = unused_.begin(); it != unused_.end();) {
            Element* e = *it;
            if (isUsed(e)) {
                it = unused_.erase(it);
                continue;
            }
            if (now - e->unusedSince >= qint64(disposeDelay_.count())) due.push_back(e);
            ++it;
        }
        if (due.empty()) break;
        for (Element* e : due) {
            // Checked again, since the end action of an element disposed just before may have
            // started to listen to this one.
            if (unused_.count(e) && !isUsed(e)) dispose(e);
        }
    }
    sweeping_ = false;
    armDisposal();
}

void ProviderScope::dispose(Element* e) {
    unused_.erase(e);
    runDisposers(e);
    std::vector<Element*> dependencies;
    dependencies.swap(e->dependencies);
    for (Element* d : dependencies) {
        eraseOne(d->dependents, e);
        noteUnused(d);
    }
    eraseOne(creationOrder_, e);
    // Comes last because it destroys the element.
    elements_.erase(e->provider);
}

}  // namespace tvl
