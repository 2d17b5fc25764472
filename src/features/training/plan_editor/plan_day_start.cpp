#include "features/training/plan_editor/plan_day_start.h"

#include "features/training/train/start_workout_flow.h"

namespace tvl {

namespace {

// The Train page's own start flow, so a plan day starts the same way from every screen.
class SessionStarter final : public PlanDayStarter {
public:
    explicit SessionStarter(ProviderScope& scope) : scope_(&scope) {}

    void startDay(QWidget* from, const QString& dayName, const QString& dayUuid, const QString& planUuid) override {
        startPlanDay(from, *scope_, dayName, dayUuid, planUuid);
    }
    void pickDay(QWidget* from, const QString& planName, const QString& planUuid) override {
        showPlanDayPicker(from, *scope_, planName, planUuid);
    }

private:
    ProviderScope* scope_;
};

}  // namespace

const Provider<std::shared_ptr<PlanDayStarter>> planDayStarterProvider("planDayStarterProvider", [](Ref& ref) {
    return std::shared_ptr<PlanDayStarter>(std::make_shared<SessionStarter>(ref.scope()));
});

}  // namespace tvl
