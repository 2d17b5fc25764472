#pragma once

// Plans in a real database for the plan sheets and the print-out: exercise rows written directly, plans built
// through the plan repository, and a window over a provider scope whose database, clock, platform services and
// unit system the test chooses.

#include "data/database/tables/common.h"
#include "data/repositories/training/plan_repository.h"
#include "platform/clock/clock.h"
#include "platform/reactive/provider_scope.h"
#include "platform/services/scripted_platform_services.h"
#include "platform/ui/overlay_host.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"
#include "support/temp_database.h"
#include "support/widget_fixture.h"
#include "training_tables.g.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace tvl::test {

inline PrescriptionRecord planned(SetKind kind, std::optional<int> repsMin, std::optional<int> repsMax,
                                  std::optional<double> loadKg = std::nullopt, std::optional<int> rest = std::nullopt) {
    PrescriptionRecord r;
    r.kind = kind;
    r.repsMin = repsMin;
    r.repsMax = repsMax;
    r.loadKg = loadKg;
    r.restSeconds = rest;
    return r;
}

class PlanData {
public:
    explicit PlanData(std::shared_ptr<const Clock> clock = std::make_shared<ManualClock>())
        : temp_(std::move(clock)), plans_(temp_.database(), [] { return newUuid(); }) {}

    PlanRepository& plans() { return plans_; }
    TempDatabase& temp() { return temp_; }

    QString exercise(const QString& name, const std::optional<QString>& sourceId = std::nullopt) {
        TvlDatabase* db = &temp_.db();
        const QString uuid = newUuid();
        await(db->run([db, uuid, name, sourceId](Connection& c) {
            const qint64 now = db->clock().nowMs();
            ExercisesCompanion row = ExercisesCompanion::insert(uuid, now, now, name);
            row.searchText = normaliseForSearch(name);
            if (sourceId) row.sourceId = *sourceId;
            c.insert(db->exercises(), row);
        }));
        return uuid;
    }

    QString plan(const QString& name, bool active = false) {
        const QString uuid = await(plans_.createPlan(name));
        if (active) await(plans_.setActive(uuid, true));
        return uuid;
    }
    QString day(const QString& planUuid, const QString& name, bool rest = false) {
        return await(plans_.addDay(name, planUuid, rest));
    }
    // Plans the exercise on the day with exactly these sets.
    QString planned(const QString& dayUuid, const QString& exerciseUuid, const QList<PrescriptionRecord>& sets) {
        const QString uuid = await(plans_.addExercise(dayUuid, exerciseUuid));
        await(plans_.replaceSets(sets, uuid));
        return uuid;
    }
    PlanDetail detail(const QString& planUuid) { return *await(plans_.detail(planUuid)); }
    // The live plans, as the plan list shows them.
    QList<WorkoutPlan> livePlans() {
        TvlDatabase* db = &temp_.db();
        return await(db->run([db](Connection& c) {
            const WorkoutPlansTable& t = db->workoutPlans();
            return c.select(t).where(t.deletedAt.isNull()).get();
        }));
    }

private:
    TempDatabase temp_;
    PlanRepository plans_;
};

// A window holding one widget over a scope of the fixture's database.
class PlanWindowTest : public WindowTest {
protected:
    void makeScope(UnitSystem units = UnitSystem::metric) {
        scope_ = std::make_unique<ProviderScope>();
        scope_->override(databaseProvider.overrideWithValue(data_.temp().database()));
        scope_->override(clockProvider.overrideWithValue(std::shared_ptr<const Clock>(clock_)));
        scope_->override(platformServicesProvider.overrideWithValue(std::shared_ptr<PlatformServices>(services_)));
        scope_->override(unitSystemProvider.overrideWithValue(units));
    }

    bool show(int width = 900, int height = 900) {
        window_->setObjectName(QStringLiteral("planWindow"));
        return showWindow(width, height, true);
    }

    OverlayHost& host() { return OverlayHost::of(window_.get()); }
    // The dialog or sheet on top, or nullptr.
    QWidget* topLayer() { return host().modalLayers().isEmpty() ? nullptr : host().modalLayers().last(); }
    // The widget of type W named `name` in the top layer, once it is shown and enabled there.
    template <class W = QWidget>
    W* awaitInLayer(const QString& name) {
        W* found = nullptr;
        waitUntil([&] {
            QWidget* layer = topLayer();
            found = layer ? layer->findChild<W*>(name) : nullptr;
            return found && found->isVisible() && found->isEnabled();
        });
        if (!found) throw WidgetProblem(QStringLiteral("Nothing named ") + name + QStringLiteral(" came up"));
        return found;
    }
    // Clicks `widget` once it is shown and enabled: a widget added to a shown page appears on the next turn of the
    // event loop, and one a write holds comes back when the write is done.
    void clickShown(QWidget* widget) {
        QPointer<QWidget> guard(widget);
        waitUntil([&] { return guard && guard->isVisible() && guard->isEnabled(); });
        if (!guard) throw WidgetProblem(QStringLiteral("The widget to click went away"));
        click(guard);
    }
    // The text of the snack bar shown, if any.
    std::optional<QString> snack() {
        QWidget* bar = host().currentSnackBar();
        if (!bar) return std::nullopt;
        return bar->findChild<QLabel*>(QStringLiteral("snackBarMessage"))->text();
    }

    void TearDown() override {
        closeWindow();
        scope_.reset();
        WindowTest::TearDown();
    }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    PlanData data_{clock_};
    std::shared_ptr<ScriptedPlatformServices> services_ = std::make_shared<ScriptedPlatformServices>();
    std::unique_ptr<ProviderScope> scope_;
};

}  // namespace tvl::test
