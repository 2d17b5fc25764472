// A packaged library that cannot be installed stops the program at its start-up failure page rather than opening
// the shell over a half-installed library.

#include "support/app_fixture.h"
#include "app/startup_pages.h"
#include "app/tvl_app.h"
#include "core/theme/tvl_theme.h"
#include "platform/secure_storage/secure_storage.h"
#include "platform/ui/theme_host.h"
#include "platform/ui/ui_resources.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/security/lock_providers.h"
#include "state/settings/settings_providers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using namespace test;

class PackagedContentAtStartup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(initUiResources());
        ThemeHost::instance().apply(TvlTheme::fromPalette(buildPalette(TvlThemes::byId(std::nullopt), true)), false);
        ASSERT_TRUE(QDir(assets.path()).mkpath(QStringLiteral("assets/seed")));
    }
    void writeLibrary(const QByteArray& text) {
        QFile file(assets.path() + QStringLiteral("/assets/seed/exercise_library.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // A root over a database whose onboarding is done, reading its assets from `assets`.
    std::unique_ptr<Root> start() {
        app.scope().override(assetRootProvider.overrideWithValue(assets.path()));
        app.scope().override(secureStorageProvider.overrideWithValue(
            std::static_pointer_cast<SecureStorage>(std::make_shared<InMemorySecureStorage>())));
        EXPECT_TRUE(app.settingsLoaded());
        await(app.settings().completeOnboarding());
        auto root = std::make_unique<Root>(app.scope());
        root->resize(800, 600);
        root->QWidget::show();
        return root;
    }

    QTemporaryDir assets;
    AppScope app;
};

TEST_F(PackagedContentAtStartup, ABrokenExerciseLibraryShowsTheFailurePage) {
    writeLibrary(R"({"libraryVersion": "1", "muscleRegions": []})");
    std::unique_ptr<Root> root = start();
    ASSERT_TRUE(waitUntil([&] { return root->shown() == RootView::startupFailure; }, 10000));
    EXPECT_NE(root->findChild<StartupFailurePage*>(), nullptr);
    EXPECT_TRUE(app.scope().read(contentInstallProvider).hasError());
    EXPECT_TRUE(app.scope().read(contentInstallProvider).errorText().contains(QStringLiteral("\"muscles\" is missing")));
}

TEST_F(PackagedContentAtStartup, AMissingExerciseLibraryShowsTheFailurePage) {
    std::unique_ptr<Root> root = start();
    ASSERT_TRUE(waitUntil([&] { return root->shown() == RootView::startupFailure; }, 10000));
}

TEST_F(PackagedContentAtStartup, AnInstallableLibraryLeadsToTheShell) {
    writeLibrary(R"({"libraryVersion": "1", "muscleRegions": [], "muscles": [], "movementPatterns": [],
                     "equipment": [], "exercises": [{"key": "plank", "name": "Plank"}]})");
    std::unique_ptr<Root> root = start();
    ASSERT_TRUE(waitUntil([&] { return root->shown() == RootView::shell; }, 10000));
    ASSERT_TRUE(app.scope().read(contentInstallProvider).hasData());
    EXPECT_EQ(app.scope().read(contentInstallProvider).value().exercise->exerciseCount, 1);
}

}  // namespace
}  // namespace tvl
