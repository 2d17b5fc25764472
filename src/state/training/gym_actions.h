#pragma once

// The gym screens' way to the gym repository. Every operation reads the repository at the moment of the call, so a
// new database is picked up without making the actions again.

#include "data/repositories/gym_repository.h"
#include "data/transfer/gym_package.h"
#include "platform/reactive/provider_scope.h"

#include <QFuture>

#include <memory>

namespace tvl {

class GymActions {
public:
    explicit GymActions(ProviderScope& scope) : scope_(&scope) {}

    // Adds the package's gym as a new gym and answers what was taken and what was left out. The gym list is a
    // watched query, so nothing needs refreshing by hand.
    QFuture<GymImportResult> importGym(GymPayload payload) const;

private:
    std::shared_ptr<GymRepository> repo() const;

    ProviderScope* scope_;
};

extern const Provider<std::shared_ptr<GymActions>> gymActionsProvider;

}  // namespace tvl
