#pragma once

// Diet plans in a real database for the plan pages, their sheets and the print-out: an optional small food library
// with known figures, a primary profile, plans written through the plan repository, and a window holding a page
// stack over a provider scope whose database, clock and platform services the test chooses.

#include "data/nutrition/library_fixture.h"
#include "data/nutrition/own_foods.h"
#include "data/repositories/nutrition/diet_plan_repository.h"
#include "data/repositories/nutrition/nutrition_repository.h"
#include "data/repositories/profile/profile_repository.h"
#include "platform/clock/clock.h"
#include "platform/reactive/provider_scope.h"
#include "platform/services/scripted_platform_services.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "state/database/database_providers.h"
#include "state/nutrition/diet_plan_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"
#include "support/temp_database.h"
#include "support/test_folders.h"
#include "support/widget_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace tvl::test {

// A food of the small library, for the template foods' numbers.
inline LibraryFood libraryFood(qint64 fdcId, const QString& name, std::optional<double> kcal,
                               std::optional<double> protein = std::nullopt, std::optional<double> carb = std::nullopt,
                               std::optional<double> fat = std::nullopt) {
    LibraryFood f;
    f.fdcId = fdcId;
    f.name = name;
    f.kcal = kcal;
    f.protein = protein;
    f.carb = carb;
    f.fat = fat;
    return f;
}

class DietPlanData {
public:
    explicit DietPlanData(std::shared_ptr<const Clock> clock, std::optional<QString> libraryPath = std::nullopt)
        : temp_(std::move(libraryPath), std::move(clock)), plans_(temp_.database()) {}

    TempDatabase& temp() { return temp_; }
    DietPlanRepository& plans() { return plans_; }

    QString profile(const QString& name = QStringLiteral("Sam Doe")) {
        CreateProfileRequest request;
        request.displayName = name;
        return await(ProfileRepository(temp_.database(), randomUuids()).createProfile(request));
    }
    QString plan(const QString& name, bool active = false) {
        const QString uuid = await(plans_.createPlan(name, 1));
        if (active) await(plans_.setActive(uuid, true));
        return uuid;
    }
    QString day(const QString& planUuid) { return await(plans_.addDay(planUuid)); }
    QString meal(const QString& dayUuid, MealSlot slot, const std::optional<QString>& name = std::nullopt) {
        return await(plans_.addMeal(dayUuid, slot, name));
    }
    // A food of the user's own with kcal per 100 g (and macros when given).
    QString food(const QString& name, std::optional<double> kcal, std::optional<double> protein = std::nullopt) {
        QList<std::pair<QString, double>> amounts;
        if (kcal) amounts.append({QStringLiteral("energy_kcal"), *kcal});
        if (protein) amounts.append({QStringLiteral("protein"), *protein});
        return addFood(temp_, name, amounts);
    }
    QString item(const QString& mealUuid, const QString& foodUuid, double grams) {
        return await(plans_.addItem(mealUuid, foodUuid, std::nullopt, grams));
    }
    DietPlanDetail detail(const QString& planUuid) { return *await(plans_.detail(planUuid)); }
    std::optional<MacroGoal> goal(const QString& profileUuid) {
        return await(NutritionRepository(temp_.database()).activeGoal(profileUuid));
    }

private:
    TempDatabase temp_;
    DietPlanRepository plans_;
};

// A window with a page stack over a scope of the fixture's database.
class DietPlanWindowTest : public WindowTest {
protected:
    void makeScope(UnitSystem units = UnitSystem::metric) {
        scope_ = std::make_unique<ProviderScope>();
        scope_->override(databaseProvider.overrideWithValue(data_->temp().database()));
        scope_->override(clockProvider.overrideWithValue(std::shared_ptr<const Clock>(clock_)));
        scope_->override(platformServicesProvider.overrideWithValue(std::shared_ptr<PlatformServices>(services_)));
        scope_->override(unitSystemProvider.overrideWithValue(units));
        auto* column = new QVBoxLayout(window_.get());
        column->setContentsMargins(0, 0, 0, 0);
        stack_ = new PageStack(window_.get());
        column->addWidget(stack_);
    }

    bool show(int width = 900, int height = 900) {
        window_->setObjectName(QStringLiteral("dietWindow"));
        return showWindow(width, height, true);
    }

    OverlayHost& host() { return OverlayHost::of(window_.get()); }
    std::optional<QString> snack() {
        QWidget* bar = host().currentSnackBar();
        if (!bar) return std::nullopt;
        return bar->findChild<QLabel*>(QStringLiteral("snackBarMessage"))->text();
    }
    // The widget named `name` inside the topmost sheet or dialog.
    template <class W = QWidget>
    W* inTopLayer(const QString& name) {
        if (host().modalLayers().isEmpty()) throw WidgetProblem(QStringLiteral("No sheet is open"));
        return byName<W>(host().modalLayers().last(), name);
    }

    // Lets queued work run: pending events, then every database job queued before this one, then their answers.
    void settle() {
        QCoreApplication::processEvents();
        await(data_->temp().db().run([](Connection&) { return 0; }));
        QCoreApplication::processEvents();
    }
    // The visible app bar action of `page` with the tool tip.
    // An action added to a shown bar is shown by the event loop a moment later, so it is waited for.
    QToolButton* appBarAction(QWidget* page, const QString& tooltip) {
        QToolButton* found = nullptr;
        waitUntil([&] {
            for (QToolButton* b : page->findChildren<QToolButton*>()) {
                if (b->toolTip() == tooltip && b->isVisible()) found = b;
            }
            return found != nullptr;
        }, 5000);
        if (!found) throw WidgetProblem(QStringLiteral("No app bar action ") + tooltip);
        return found;
    }
    // The page as the stack's base, in a shown window.
    template <class Page>
    Page* showPage(Page* page) {
        stack_->setBase(page);
        if (!show()) throw WidgetProblem(QStringLiteral("The window was never shown"));
        return page;
    }

    void TearDown() override {
        closeWindow();
        scope_.reset();
        data_.reset();
        WindowTest::TearDown();
    }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::unique_ptr<DietPlanData> data_ = std::make_unique<DietPlanData>(clock_);
    std::shared_ptr<ScriptedPlatformServices> services_ = std::make_shared<ScriptedPlatformServices>();
    std::unique_ptr<ProviderScope> scope_;
    PageStack* stack_ = nullptr;
};

// Pictures of nutrition pages saved under the build tree for a person to look at, one window per size and theme.
class NutritionScreenshotTest : public DietPlanWindowTest {
protected:
    static QString folder() {
        const QString dir = test::screenshotDir(QStringLiteral("nutrition"));
        QDir().mkpath(dir);
        return dir;
    }
    void save(const QString& name) { saveScreenshot(folder(), name); }
    // The topmost sheet has slid fully in, or the topmost layer is a dialog.
    bool sheetUp() {
        const QList<ModalLayer*> layers = host().modalLayers();
        if (layers.isEmpty()) return false;
        auto* sheet = qobject_cast<BottomSheet*>(layers.last());
        return !sheet || sheet->slide() >= 1.0;
    }
    void closeSheet() {
        if (!host().modalLayers().isEmpty()) host().modalLayers().last()->close();
        ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
    }
    void fresh(int w, int h) {
        window_ = std::make_unique<QWidget>();
        stack_ = nullptr;
        scope_.reset();
        makeScope();
        window_->resize(w, h);
        ASSERT_TRUE(showWindow(w, h, true));
    }
};

}  // namespace tvl::test
