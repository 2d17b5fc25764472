/*
 * Passes the gym screens' operations on to the gym repository and hands back its futures
 * unchanged. Each call goes through repo(), which looks the repository up afresh, so the object
 * itself holds nothing but a pointer to the scope.
 */
#include "state/training/gym_actions.h"

#include "state/training/training_providers.h"

namespace tvl {

// A read, not a watch: it takes the current repository without subscribing to it.
std::shared_ptr<GymRepository> GymActions::repo() const { return scope_->read(gymRepositoryProvider); }

QFuture<QString> GymActions::create(QString name) const { return repo()->createGym(std::move(name)); }

QFuture<void> GymActions::rename(QString gymUuid, QString name) const {
    return repo()->renameGym(std::move(gymUuid), std::move(name));
}

QFuture<void> GymActions::setDefault(QString gymUuid) const { return repo()->setDefaultGym(std::move(gymUuid)); }

QFuture<void> GymActions::archive(QString gymUuid, bool archived) const {
    return repo()->archiveGym(std::move(gymUuid), archived);
}

QFuture<GymPayload> GymActions::exportGym(QString gymUuid) const { return repo()->exportGym(std::move(gymUuid)); }

QFuture<void> GymActions::addEquipment(QString gymUuid, QString equipmentKey) const {
    // The repository takes the equipment key first and the gym second, the reverse of this method.
    // Both are QString, so the compiler would not notice a swap.
    return repo()->addEquipment(std::move(equipmentKey), std::move(gymUuid));
}

// The coverage follows the gym's detail, which this write changes, so it is worked out again without being told.
QFuture<void> GymActions::removeEquipment(QString, QString equipmentRowUuid) const {
    return repo()->removeEquipment(std::move(equipmentRowUuid));
}

QFuture<GymImportResult> GymActions::importGym(GymPayload payload) const { return repo()->importGym(std::move(payload)); }

const Provider<std::shared_ptr<GymActions>> gymActionsProvider("gymActionsProvider", [](Ref& ref) {
    // The actions keep a plain pointer to this scope and must not be used after it is gone.
    return std::make_shared<GymActions>(ref.scope());
});

}  // namespace tvl
