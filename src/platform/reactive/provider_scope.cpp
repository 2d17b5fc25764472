#include "platform/reactive/provider_scope.h"

namespace tvl {

namespace reactive {
Element::~Element() = default;
}  // namespace reactive

ProviderScope::ProviderScope() = default;

ProviderScope::~ProviderScope() {
    // End actions run in reverse creation order, so a provider outlives everything built on it.
    for (auto it = creationOrder_.rbegin(); it != creationOrder_.rend(); ++it) {
        for (auto& dispose : (*it)->disposers) dispose();
        (*it)->disposers.clear();
    }
    for (auto it = creationOrder_.rbegin(); it != creationOrder_.rend(); ++it) elements_.erase((*it)->provider);
}

void Ref::onDispose(std::function<void()> action) { element_->disposers.push_back(std::move(action)); }

void ProviderScope::unlisten(const reactive::ProviderBase& provider, int id) {
    auto it = elements_.find(&provider);
    if (it != elements_.end()) it->second->listeners.erase(id);
}

int ProviderScope::computations(const reactive::ProviderBase& provider) const {
    auto it = elements_.find(&provider);
    return it == elements_.end() ? 0 : it->second->recomputations;
}

void ProviderScope::link(reactive::Element* dependent, reactive::Element* dependency) {
    if (!dependent || dependent == dependency) return;
    if (std::find(dependent->dependencies.begin(), dependent->dependencies.end(), dependency) ==
        dependent->dependencies.end()) {
        dependent->dependencies.push_back(dependency);
        dependency->dependents.push_back(dependent);
    }
}

bool ProviderScope::rebuild(reactive::Element* e) {
    for (reactive::Element* d : e->dependencies) {
        d->dependents.erase(std::remove(d->dependents.begin(), d->dependents.end(), e), d->dependents.end());
    }
    e->dependencies.clear();
    for (auto& dispose : e->disposers) dispose();
    e->disposers.clear();
    ++e->recomputations;
    Ref ref(*this, e);
    return e->recompute(ref);
}

void ProviderScope::changed(reactive::Element* e) {
    // Dependents first, so that listeners that read them see their new values.
    const std::vector<reactive::Element*> dependents = e->dependents;
    for (reactive::Element* d : dependents) {
        if (rebuild(d)) changed(d);
    }
    const auto listeners = e->listeners;
    for (const auto& [id, listener] : listeners) listener();
}

}  // namespace tvl
