// Runs the real window through its start-up into the shell and saves pictures of it, so a person can look at the
// layouts. The checks make sure each picture shows what its name says.

#include "app/bootstrap.h"
#include "app/main_window.h"
#include "app/navigation/adaptive_shell.h"
#include "app/tvl_app.h"
#include "data/security/app_lock.h"
#include "features/onboarding/onboarding_controller.h"
#include "features/settings/settings_screen.h"
#include "platform/services/scripted_platform_services.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/ui_resources.h"
#include "state/security/lock_providers.h"
#include "state/services/platform_providers.h"
#include "support/temp_database.h"
#include "tvl_enums.g.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::waitUntil;

class Screenshots : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(initUiResources());
        QDir().mkpath(QStringLiteral(TVL_SCREENSHOT_DIR));
        Bootstrap::Options options;
        options.assetRoot = assets_.path();
        options.foodPackRoot = assets_.path();
        options.supportDirectory = support_.path();
        const QString dbDir = data_.path();
        options.configureScope = [dbDir, services = services_](ProviderScope& scope) {
            auto db = std::make_shared<TvlDatabase>(TvlDatabase::Options{std::nullopt, dbDir});
            scope.override(databaseProvider.overrideWithValue(db));
            scope.override(platformServicesProvider.overrideWithValue(services));
            // The packaged libraries come from the source tree; the food library stays absent.
            scope.override(assetRootProvider.overrideWithValue(defaultAssetRoot()));
        };
        bootstrap_ = new Bootstrap(options);
        window_ = std::make_unique<MainWindow>(bootstrap_);
        window_->present();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        ASSERT_TRUE(waitUntil([this] { return bootstrap_->isReady(); }));
        ASSERT_TRUE(waitUntil([this] { return root() && root()->shown() == RootView::onboarding; }, 10000));
    }

    Root* root() const { return window_->findChild<Root*>(); }

    // A first start ends in onboarding; these pictures are of the shell behind it.
    void skipOnboarding() {
        bootstrap_->scope()->read(settingsRepositoryProvider)->completeOnboarding().waitForFinished();
        ASSERT_TRUE(waitUntil([this] { return shell() != nullptr; }, 10000));
    }
    void TearDown() override { window_.reset(); }

    HomeShell* shell() const { return window_->findChild<HomeShell*>(); }

    void resizeTo(int w, int h) {
        window_->resize(w, h);
        QTest::qWait(50);
        QCoreApplication::processEvents();
    }

    void save(const QString& name) {
        QTest::qWait(350);  // let a theme cross-fade and the first paints finish
        const QString path = QDir(QStringLiteral(TVL_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
        ASSERT_TRUE(window_->grab().save(path)) << path.toStdString();
    }

    QTemporaryDir assets_, support_, data_;
    std::shared_ptr<ScriptedPlatformServices> services_ = std::make_shared<ScriptedPlatformServices>();
    std::shared_ptr<SecureStorage> storage_ = services_->secureStorage();
    Bootstrap* bootstrap_ = nullptr;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(Screenshots, EveryOnboardingStep) {
    resizeTo(1024, 760);
    ProviderScope& scope = *bootstrap_->scope();
    OnboardingController& controller = scope.notifier(onboardingProvider);
    const char* names[] = {"welcome", "workspace", "profile", "measurements", "privacy", "finish"};
    for (int i = 0; i < kOnboardingStepCount; ++i) {
        ASSERT_EQ(static_cast<int>(scope.read(onboardingProvider).step), i);
        if (scope.read(onboardingProvider).step == OnboardingStep::profile) {
            controller.setDisplayName(QStringLiteral("Alex Example"));
            controller.setHeightCm(180.0);
        }
        save(QStringLiteral("onboarding_%1_%2").arg(i + 1).arg(QLatin1String(names[i])));
        controller.next();
    }
    resizeTo(500, 800);
    save(QStringLiteral("onboarding_6_finish_500x800"));
}

TEST_F(Screenshots, ShellInWideAndNarrowWindows) {
    skipOnboarding();
    resizeTo(1440, 900);
    ASSERT_TRUE(shell()->adaptiveShell()->usesRail());
    EXPECT_TRUE(shell()->adaptiveShell()->railExtended());
    save(QStringLiteral("shell_1440x900"));

    resizeTo(800, 900);
    EXPECT_TRUE(shell()->adaptiveShell()->usesRail());
    EXPECT_FALSE(shell()->adaptiveShell()->railExtended());
    save(QStringLiteral("shell_800x900"));

    resizeTo(500, 800);
    EXPECT_FALSE(shell()->adaptiveShell()->usesRail());
    save(QStringLiteral("shell_500x800"));

    shell()->adaptiveShell()->showMoreSheet();
    save(QStringLiteral("shell_500x800_more"));
}

TEST_F(Screenshots, LightThemeAndCoachWorkspace) {
    skipOnboarding();
    ProviderScope& scope = *bootstrap_->scope();
    scope.read(settingsRepositoryProvider)->setThemeMode(ThemeMode::light).waitForFinished();
    scope.read(settingsRepositoryProvider)->setWorkspaceMode(WorkspaceMode::both).waitForFinished();
    ASSERT_TRUE(waitUntil([&] { return scope.read(themeModeProvider) == ThemeMode::light; }));
    resizeTo(1440, 900);
    save(QStringLiteral("shell_light_1440x900"));
    scope.notifier(activeWorkspaceProvider).toggle();
    ASSERT_TRUE(waitUntil([&] { return shell()->shownKey() == QStringLiteral("coach_dashboard"); }));
    save(QStringLiteral("shell_light_coach_1440x900"));
}

TEST_F(Screenshots, SettingsAndTheLockScreen) {
    skipOnboarding();
    resizeTo(1440, 900);
    shell()->adaptiveShell()->config().onOpenSettings();
    ASSERT_TRUE(waitUntil([&] { return window_->findChild<SettingsScreen*>() != nullptr; }));
    save(QStringLiteral("settings_1440x900"));
    auto* scroll = window_->findChild<QScrollArea*>(QStringLiteral("settingsScroll"));
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    save(QStringLiteral("settings_1440x900_middle"));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    save(QStringLiteral("settings_1440x900_bottom"));
    resizeTo(500, 800);
    save(QStringLiteral("settings_500x800"));

    // A lock set the way the card sets it, then the window locked.
    ProviderScope& scope = *bootstrap_->scope();
    const DerivedLock lock = test::await(AppLock(storage_).derive(QStringLiteral("2468")));
    test::await(storage_->write(AppLock::verifierKey, lock.verifier));
    test::await(scope.read(settingsRepositoryProvider)->setAppLock(true, lock.params));
    ASSERT_TRUE(waitUntil([&] { return scope.read(settingsProvider).value().appLockEnabled; }));
    scope.notifier(lockedProvider).lock();
    ASSERT_TRUE(waitUntil([&] { return window_->findChild<HomeShell*>() == nullptr; }));
    resizeTo(1024, 760);
    save(QStringLiteral("lock_screen_1024x760"));
}

}  // namespace
}  // namespace tvl
