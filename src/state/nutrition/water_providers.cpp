/*
 * Turns the clock into a current day and the primary profile's water records into a stream for
 * that day. CurrentDayNotifier's timer moves the day, and waterTodayProvider watches it together
 * with the goal generation, the profile and the repository, so a change in one of them opens a
 * fresh day stream.
 */
#include "state/nutrition/water_providers.h"

#include "state/database/database_providers.h"
#include "state/nutrition/nutrition_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"

#include <QDateTime>

namespace tvl {

QDate CurrentDayNotifier::build(Ref& ref) {
    clock_ = ref.read(clockProvider);
    // If build runs again on the same notifier, the guard keeps the running timer instead of
    // starting another.
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        timer_->setInterval(checkIntervalMs);
        // The timer is owned by the notifier and is also the connection's context, so the captured
        // this is not used after the notifier is gone.
        QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { refresh(); });
        timer_->start();
    }
    return QDateTime::fromMSecsSinceEpoch(clock_->nowMs()).date();
}

void CurrentDayNotifier::refresh() { setState(QDateTime::fromMSecsSinceEpoch(clock_->nowMs()).date()); }

const NotifierProvider<CurrentDayNotifier> currentDayProvider("currentDayProvider");
const NotifierProvider<WaterGeneration> waterGenerationProvider("waterGenerationProvider");

const Provider<std::shared_ptr<WaterRepository>> waterRepositoryProvider("waterRepositoryProvider", [](Ref& ref) {
    return std::make_shared<WaterRepository>(ref.watch(databaseProvider), randomUuids());
});

const StreamProvider<std::optional<WaterDay>> waterTodayProvider("waterTodayProvider", [](Ref& ref) {
    ref.watch(waterGenerationProvider);
    const QDate today = ref.watch(currentDayProvider);
    const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
    const std::shared_ptr<WaterRepository> repo = ref.watch(waterRepositoryProvider);
    if (!profile) return Stream<std::optional<WaterDay>>::just(std::nullopt);
    // The repository's stream gives plain days; the provider's value says "none" only without a profile.
    Watched<WaterDay> watched = repo->watchDay(*profile, localMidnight(today));
    return Stream<std::optional<WaterDay>>{
        [watched](QObject* context, std::function<void(const std::optional<WaterDay>&)> onData,
                  std::function<void(std::exception_ptr)> onError) {
            auto sub = watched.listen(
                context, [onData](const WaterDay& day) { onData(std::optional<WaterDay>(day)); }, onError);
            using Sub = decltype(sub);
            // The shared_ptr<void> hides the subscription's type but still destroys it as what it
            // is, so the holder need not know that type.
            return std::static_pointer_cast<void>(std::make_shared<Sub>(std::move(sub)));
        }};
});

}  // namespace tvl
