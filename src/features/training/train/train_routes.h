#pragma once

// Where the Train page leads that is not its own: the plans page and an exercise's detail. By default the real
// pages; tests override trainRoutesProvider to record where the page went.

#include "platform/reactive/provider_scope.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace tvl {

struct TrainRoutes {
    // Makes the plans page to push over the Train page; without it the plans card does nothing.
    std::function<QWidget*(ProviderScope& scope)> plans;
    // Opens an exercise's detail from a library page (`from`, inside a page stack); without it library rows
    // open nothing.
    std::function<void(QWidget* from, ProviderScope& scope, const QString& exerciseUuid, const QString& name)> exercise;
};

// Held by pointer: the routes are functions, which have no equality for the provider to compare.
extern const Provider<std::shared_ptr<const TrainRoutes>> trainRoutesProvider;

// The exercise library in browsing mode with the routes' exercise detail and the add-to-plan sheet wired in.
QWidget* makeBrowsingLibrary(ProviderScope& scope);

}  // namespace tvl
