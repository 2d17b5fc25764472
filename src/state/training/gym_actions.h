#pragma once

// The gym screens' way to the gym repository. Every operation reads the repository at the moment of the call, so a
// new database is picked up without making the actions again. Every result reaches the screens through the gym
// list and the gym's watched detail, so nothing needs refreshing by hand.

#include "data/repositories/training/gym_repository.h"
#include "data/transfer/gym_package.h"
#include "platform/reactive/provider_scope.h"

#include <QFuture>

#include <memory>

namespace tvl {

class GymActions {
public:
    explicit GymActions(ProviderScope& scope) : scope_(&scope) {}

    // A new gym of this name without address or notes; the first live gym becomes the default. Answers its uuid.
    QFuture<QString> create(QString name) const;
    QFuture<void> rename(QString gymUuid, QString name) const;
    QFuture<void> setDefault(QString gymUuid) const;
    // Archiving also takes the default flag away.
    QFuture<void> archive(QString gymUuid, bool archived) const;
    // The gym as a package; GymPackageException "That gym is gone." for a gym that is not there.
    QFuture<GymPayload> exportGym(QString gymUuid) const;
    // Ticks the equipment on: one piece, in one transaction on the database worker, so two quick ticks raise the
    // quantity of one row instead of making two.
    QFuture<void> addEquipment(QString gymUuid, QString equipmentKey) const;
    QFuture<void> removeEquipment(QString gymUuid, QString equipmentRowUuid) const;

    // Adds the package's gym as a new gym and answers what was taken and what was left out.
    QFuture<GymImportResult> importGym(GymPayload payload) const;

private:
    std::shared_ptr<GymRepository> repo() const;

    ProviderScope* scope_;
};

extern const Provider<std::shared_ptr<GymActions>> gymActionsProvider;

}  // namespace tvl
