#include "features/training/plan_editor/plan_day_start.h"

#include "features/common/write_action.h"
#include "features/training/options_sheet.h"
#include "features/training/session/session_screen.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "state/training/plan_providers.h"
#include "state/training/workout_controller.h"

#include <QPointer>

namespace tvl {

namespace {

class SessionStarter final : public PlanDayStarter {
public:
    explicit SessionStarter(ProviderScope& scope) : scope_(&scope) {}

    void startDay(QWidget* from, const QString& dayName, const QString& dayUuid, const QString& planUuid) override {
        std::shared_ptr<SessionActions> actions = scope_->read(sessionActionsProvider);
        QPointer<QWidget> guard(from);
        ProviderScope* scope = scope_;
        runAction(
            OverlayHost::of(from), {},
            [actions, dayUuid, dayName, planUuid] { return actions->startFromPlanDay(dayUuid, dayName, planUuid); },
            [guard, scope](const std::optional<WorkoutSession>& session) {
                if (!guard) return;
                if (!session) {
                    OverlayHost::of(guard).showSnackBar(QStringLiteral("Set up a profile first to log workouts."));
                    return;
                }
                if (PageStack* stack = PageStack::of(guard)) stack->push(new SessionScreen(*scope, session->uuid));
            });
    }

    void pickDay(QWidget* from, const QString& planName, const QString& planUuid) override {
        std::shared_ptr<PlanRepository> plans = scope_->read(planRepositoryProvider);
        QPointer<QWidget> guard(from);
        runAction(OverlayHost::of(from), {}, [plans, planUuid] { return plans->detail(planUuid); },
                  [this, guard, planName, planUuid](const std::optional<PlanDetail>& detail) {
                      if (!guard || !detail) return;
                      QList<const PlannedDay*> training;
                      for (const PlannedDay& day : detail->days) {
                          if (!day.day.isRestDay) training.append(&day);
                      }
                      if (training.isEmpty()) return;
                      if (training.size() == 1) {
                          startDay(guard, training.front()->day.name, training.front()->day.uuid, planUuid);
                          return;
                      }
                      QList<OptionItem> items;
                      for (const PlannedDay* day : training) {
                          items.append({QStringLiteral("pickDay_") + day->day.uuid, icon(u"play_arrow"),
                                        day->day.name, [this, guard, day = day->day, planUuid] {
                                            if (guard) startDay(guard, day.name, day.uuid, planUuid);
                                        }});
                      }
                      showOptionsSheet(guard, QStringLiteral("planDayPicker"), items);
                  });
    }

private:
    ProviderScope* scope_;
};

}  // namespace

const Provider<std::shared_ptr<PlanDayStarter>> planDayStarterProvider("planDayStarterProvider", [](Ref& ref) {
    return std::shared_ptr<PlanDayStarter>(std::make_shared<SessionStarter>(ref.scope()));
});

}  // namespace tvl
