#include "app/navigation/destination_body.h"

#include "app/navigation/adaptive_shell.h"

#include "features/coach/billing/billing_screen.h"
#include "features/coach/check_ins/check_in_templates_screen.h"
#include "features/coach/services/services_screen.h"
#include "features/feedback/feedback_screen.h"
#include "features/coach/clients/clients_screen.h"
#include "features/coach/dashboard/coach_dashboard_screen.h"
#include "features/coach/documents/documents_screen.h"
#include "features/coach/leads/leads_screen.h"
#include "features/coach/schedule/schedule_screen.h"
#include "features/knowledge/knowledge_screen.h"
#include "features/nutrition/diary/diary_screen.h"
#include "features/nutrition/diary/sheets.h"
#include "features/nutrition/water/water_sheet.h"
#include "features/health/labs/labs_screen.h"
#include "features/health/medical_tab.h"
#include "features/progress/goals/goals_tab.h"
#include "features/progress/log_measurement_sheet.h"
#include "features/progress/photos/photos_tab.h"
#include "features/progress/progress_screen.h"
#include "features/reports/reports_screen.h"
#include "features/nutrition/inventory/inventory_screen.h"
#include "features/settings/profile_screen.h"
#include "features/search/global_search.h"
#include "features/settings/settings_screen.h"
#include "features/training/detail/exercise_detail_screen.h"
#include "features/training/gyms/gyms_screen.h"
#include "features/tools/tools_screen.h"
#include "features/today/today_screen.h"
#include "features/training/session/session_screen.h"
#include "features/training/train/train_screen.h"
#include "platform/ui/labels.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/theme_host.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

namespace tvl {

namespace {

// The page of a section whose screen has not been written yet: its name, centred.
class SectionPlaceholder final : public QWidget {
public:
    SectionPlaceholder(const TvlDestination& d, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("screen_") + d.key);
        auto* layout = new QVBoxLayout(this);
        label_ = new QLabel(d.label, this);
        label_->setObjectName(QStringLiteral("placeholderLabel"));
        label_->setTextFormat(Qt::PlainText);
        label_->setAlignment(Qt::AlignCenter);
        layout->addWidget(label_);
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, &SectionPlaceholder::restyle);
        restyle();
    }

private:
    void restyle() {
        const ThemeHost& host = ThemeHost::instance();
        label_->setFont(host.font(host.text().headlineSmall));
        setTextColour(*label_, host.palette().textMuted);
    }
    QLabel* label_;
};

// What the Today cards open in other areas. Recording a measurement has no sheet yet, so the weight card offers
// no button for it.
TodayHooks todayHooks() {
    TodayHooks hooks;
    hooks.session = [](ProviderScope& scope, const QString& sessionUuid) -> QWidget* {
        return new SessionScreen(scope, sessionUuid);
    };
    hooks.diary = [](ProviderScope& scope) -> QWidget* { return new DiaryScreen(scope, true); };
    hooks.water = [](QWidget* context, ProviderScope& scope) { showWaterSheet(context, scope); };
    hooks.logMeasurement = [](QWidget* context, ProviderScope& scope, const MeasurementDefinition& definition,
                              std::optional<double> initial) {
        LogMeasurementSheet::open(scope, context, definition, initial);
    };
    return hooks;
}

// The Progress tabs: photos and goals from the progress screens, lab results and the medical record from the
// health screens.
ProgressTabs progressTabs() {
    ProgressTabs tabs;
    tabs.photos = [](ProviderScope& scope) { return makePhotosTab(scope, nullptr); };
    tabs.goals = [](ProviderScope& scope) { return makeGoalsTab(scope, nullptr); };
    tabs.labs = [](ProviderScope& scope) { return makeLabsTab(scope, nullptr); };
    tabs.medical = [](ProviderScope& scope) { return makeMedicalTab(scope, nullptr); };
    tabs.addPhotoButton = [](ProviderScope& scope) -> QWidget* { return makeAddPhotoButton(scope, nullptr); };
    tabs.openGoalSheet = [](ProviderScope& scope, QWidget* from) { openGoalSheet(from, scope); };
    return tabs;
}

// The page shown in the home shell of `window`, on the outermost page stack of the shown destination; null when
// that destination keeps no pages (the page then cannot hold a pushed screen).
QWidget* shownStackPage(QWidget* window, ProviderScope** scope) {
    auto* home = window ? window->findChild<HomeShell*>() : nullptr;
    QWidget* body = home ? home->adaptiveShell()->body() : nullptr;
    if (!body) return nullptr;
    auto* stack = qobject_cast<PageStack*>(body);
    if (!stack) stack = body->findChild<PageStack*>();
    if (!stack || !stack->top()) return nullptr;
    *scope = &home->scope();
    return stack->top();
}

// An opener that pushes a record's screen from the shown page.
SearchHitOpener pushFromShownPage(void (*open)(QWidget*, ProviderScope&, const QString&)) {
    return [open](QWidget* window, const QString& uuid) {
        ProviderScope* scope = nullptr;
        QWidget* page = shownStackPage(window, &scope);
        if (!page) return false;
        open(page, *scope, uuid);
        return true;
    };
}

}  // namespace

void installSearchHitOpeners() {
    setSearchHitOpener(SearchKind::exercise, pushFromShownPage(&openExerciseDetail));
    setSearchHitOpener(SearchKind::gym, pushFromShownPage(&openGymDetail));
    setSearchHitOpener(SearchKind::article, pushFromShownPage(&openKnowledgeArticle));
}

ProfileScreen::MedicalSectionFactory profileMedicalSection(ProviderScope& scope) {
    // The primary profile's medical record, from the health screens, under the profile form.
    return [&scope](QWidget* parent) { return makeProfileMedicalSection(scope, parent); };
}

QWidget* createDestinationScreen(const TvlDestination& destination, ProviderScope& scope, QWidget* parent) {
    // Each section's screen takes its place here as it is built.
    if (destination.key == QStringLiteral("today")) return new TodayDestination(scope, todayHooks(), parent);
    if (destination.key == QStringLiteral("settings")) {
        // The settings list is the base; the profile card's "Edit" pushes the profile screen over it.
        auto* pages = new PageStack(parent);
        pages->setObjectName(QStringLiteral("screen_settings"));
        auto* settings = new SettingsScreen(scope);
        pages->setBase(settings);
        QObject::connect(settings, &SettingsScreen::editProfileRequested, pages, [pages, &scope] {
            if (pages->depth() > 0) return;
            auto* profile = new ProfileScreen(scope, profileMedicalSection(scope));
            pages->push(profile);
            profile->setFocus(Qt::OtherFocusReason);
        });
        return pages;
    }
    if (destination.key == QStringLiteral("knowledge")) {
        // The Knowledge Centre is the base; an article's page is pushed over it.
        auto* pages = new PageStack(parent);
        pages->setObjectName(QStringLiteral("screen_knowledge"));
        pages->setBase(new KnowledgeScreen(scope));
        return pages;
    }
    if (destination.key == QStringLiteral("tools")) return new ToolsScreen(scope, parent);
    if (destination.key == QStringLiteral("reports")) return new ReportsScreen(scope, parent);
    if (destination.key == QStringLiteral("coach_feedback")) {
        // The received packages are the base; a package's page is pushed over it.
        auto* pages = new PageStack(parent);
        pages->setObjectName(QStringLiteral("screen_coach_feedback"));
        pages->setBase(new FeedbackScreen(scope));
        return pages;
    }
    if (destination.key == QStringLiteral("services")) {
        auto* pages = new PageStack(parent);
        pages->setObjectName(QStringLiteral("screen_services"));
        pages->setBase(new ServicesScreen(scope));
        return pages;
    }
    if (destination.key == QStringLiteral("nutrition")) return createNutritionDestination(scope, parent);
    if (destination.key == QStringLiteral("train")) return new TrainDestination(scope, parent);
    if (destination.key == QStringLiteral("progress")) return createProgressDestination(scope, progressTabs(), parent);
    if (destination.key == QStringLiteral("inventory") || destination.key == QStringLiteral("coach_inventory")) {
        // Both workspaces show the same personal stock.
        auto* pages = new PageStack(parent);
        pages->setObjectName(QStringLiteral("screen_") + destination.key);
        pages->setBase(new InventoryScreen(scope));
        return pages;
    }
    if (destination.key == QStringLiteral("schedule")) {
        auto* pages = new PageStack(parent);
        pages->setObjectName(QStringLiteral("screen_schedule"));
        pages->setBase(new CoachScheduleScreen(scope));
        return pages;
    }
    if (destination.key == QStringLiteral("leads")) {
        auto* pages = new PageStack(parent);
        pages->setObjectName(QStringLiteral("screen_leads"));
        pages->setBase(new LeadsScreen(scope));
        return pages;
    }
    if (destination.key == QStringLiteral("documents")) {
        QWidget* documents = makeDocumentsDestination(scope, parent);
        documents->setObjectName(QStringLiteral("screen_documents"));
        return documents;
    }
    if (destination.key == QStringLiteral("gym")) {
        // The gym list is the base; a gym's detail is pushed over it.
        auto* pages = new PageStack(parent);
        pages->setObjectName(QStringLiteral("screen_gym"));
        pages->setBase(new GymsScreen(scope));
        return pages;
    }
    if (destination.key == QStringLiteral("clients")) {
        // The client list is the base; a client's page and what it opens are pushed over it.
        auto* pages = new PageStack(parent);
        pages->setObjectName(QStringLiteral("screen_clients"));
        pages->setBase(new ClientsScreen(scope));
        return pages;
    }
    if (destination.key == QStringLiteral("coach_dashboard")) return new CoachDashboardDestination(scope, parent);
    if (destination.key == QStringLiteral("billing")) return createBillingDestination(scope, parent);
    return new SectionPlaceholder(destination, parent);
}

}  // namespace tvl
