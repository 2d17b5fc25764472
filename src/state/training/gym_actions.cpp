#include "state/training/gym_actions.h"

#include "state/training/training_providers.h"

namespace tvl {

std::shared_ptr<GymRepository> GymActions::repo() const { return scope_->read(gymRepositoryProvider); }

QFuture<GymImportResult> GymActions::importGym(GymPayload payload) const { return repo()->importGym(std::move(payload)); }

const Provider<std::shared_ptr<GymActions>> gymActionsProvider("gymActionsProvider", [](Ref& ref) {
    return std::make_shared<GymActions>(ref.scope());
});

}  // namespace tvl
