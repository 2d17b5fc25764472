// A packaged library that cannot be installed does not stop the program: the shell opens over the library installed
// before (or none), and the food-libraries card in the settings says what failed and what to do.

#include "app/startup_pages.h"
#include "app/tvl_app.h"
#include "core/theme/tvl_theme.h"
#include "support/app_fixture.h"
#include "features/settings/app_lock_card.h"
#include "features/settings/food_library_card.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/theme_host.h"
#include "platform/ui/ui_resources.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/security/lock_providers.h"
#include "state/settings/settings_providers.h"
#include "training_tables.g.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using namespace test;

const QByteArray kInstallable = R"({"libraryVersion": "1", "muscleRegions": [], "muscles": [], "movementPatterns": [],
                                    "equipment": [], "exercises": [{"key": "plank", "name": "Plank"}]})";

// A library of many exercises with long names, too big for a database that may not grow.
QByteArray largeLibrary() {
    QByteArray exercises;
    for (int i = 0; i < 300; ++i) {
        if (i) exercises += ", ";
        exercises += QStringLiteral(R"({"key": "exercise_%1", "name": "Exercise %1 %2"})")
                         .arg(i)
                         .arg(QString(120, QLatin1Char('x')))
                         .toUtf8();
    }
    return R"({"libraryVersion": "1", "muscleRegions": [], "muscles": [], "movementPatterns": [], "equipment": [],
              "exercises": [)" +
           exercises + "]}";
}

class PackagedContentAtStartup : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(initUiResources());
        ThemeHost::instance().apply(TvlTheme::fromPalette(buildPalette(TvlThemes::byId(std::nullopt), true)), false);
        ASSERT_TRUE(QDir(assets.path()).mkpath(QStringLiteral("assets/seed")));
        // The knowledge library installs after the exercise library; these tests are about the exercise library.
        QFile knowledge(assets.path() + QStringLiteral("/assets/seed/knowledge_library.json"));
        ASSERT_TRUE(knowledge.open(QIODevice::WriteOnly));
        knowledge.write(R"({"categories": [{"key": "k", "name": "K"}], "articles": []})");
    }
    void writeLibrary(const QByteArray& text) {
        QFile file(assets.path() + QStringLiteral("/assets/seed/exercise_library.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // A root over a database whose onboarding is done, reading its assets from `assets`.
    std::unique_ptr<Root> start() {
        app.scope().override(assetRootProvider.overrideWithValue(assets.path()));
        EXPECT_TRUE(app.settingsLoaded());
        await(app.settings().completeOnboarding());
        auto root = std::make_unique<Root>(app.scope());
        root->resize(800, 600);
        root->QWidget::show();
        return root;
    }
    // The card's line on the packaged libraries, or none while it is hidden.
    std::optional<QString> cardLine() {
        FoodPacksCard card(app.scope());
        auto* row = card.findChild<QWidget*>(QStringLiteral("contentInstallProblem"));
        EXPECT_NE(row, nullptr);
        if (!row || !row->isVisibleTo(&card)) return std::nullopt;
        return card.findChild<QLabel*>(QStringLiteral("contentInstallProblemText"))->text();
    }
    qint64 exercises() {
        return await(app.db().run(
            [](Connection& c) { return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM exercises")).toInteger(); }));
    }

    QTemporaryDir assets;
    AppScope app;
};

struct FailedLibrary {
    const char* name;
    std::function<void(PackagedContentAtStartup&)> prepare;
    ContentProblem problem;
    const char* card;
};

class FailedLibraryAtStartup : public PackagedContentAtStartup, public ::testing::WithParamInterface<FailedLibrary> {};

TEST_P(FailedLibraryAtStartup, OpensTheShellAndTheCardSaysWhatToDo) {
    GetParam().prepare(*this);
    std::unique_ptr<Root> root = start();
    ASSERT_TRUE(waitUntil([&] { return root->shown() == RootView::shell; }, 10000));
    const AsyncValue<ContentInstallReport>& install = app.scope().read(contentInstallProvider);
    ASSERT_TRUE(install.hasData());
    ASSERT_TRUE(install.value().failure.has_value());
    EXPECT_EQ(int(install.value().failure->problem), int(GetParam().problem)) << install.value().toString().toStdString();
    EXPECT_EQ(exercises(), 0);
    EXPECT_EQ(cardLine(), QString::fromUtf8(GetParam().card));
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, FailedLibraryAtStartup,
    ::testing::Values(
        FailedLibrary{"broken",
                      [](PackagedContentAtStartup& t) { t.writeLibrary(R"({"libraryVersion": "1", "muscleRegions": []})"); },
                      ContentProblem::malformed,
                      "The exercise library that comes with Tarvolin is damaged, so it was not installed. Nothing of "
                      "it is installed yet. Reinstalling Tarvolin will replace the file."},
        FailedLibrary{"missing", [](PackagedContentAtStartup&) {}, ContentProblem::unreadable,
                      "The exercise library that comes with Tarvolin could not be read, so it was not installed. "
                      "Nothing of it is installed yet. Reinstalling Tarvolin will replace the file."},
        FailedLibrary{"diskFull",
                      [](PackagedContentAtStartup& t) {
                          t.writeLibrary(largeLibrary());
                          // The database may not grow on this connection: the install's first new page fails.
                          await(t.app.db().run([](Connection& c) {
                              const qint64 pages = c.selectValue(QStringLiteral("PRAGMA page_count")).toInteger();
                              c.customSelect(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
                          }));
                      },
                      ContentProblem::diskFull,
                      "The exercise library could not be installed because the disk is full. Nothing of it is "
                      "installed yet. Free some disk space; Tarvolin tries again at the next start."}),
    [](const ::testing::TestParamInfo<FailedLibrary>& info) { return std::string(info.param.name); });

TEST_F(PackagedContentAtStartup, AnInstallableLibraryLeadsToTheShell) {
    writeLibrary(kInstallable);
    std::unique_ptr<Root> root = start();
    ASSERT_TRUE(waitUntil([&] { return root->shown() == RootView::shell; }, 10000));
    ASSERT_TRUE(app.scope().read(contentInstallProvider).hasData());
    EXPECT_EQ(app.scope().read(contentInstallProvider).value().exercise->exerciseCount, 1);
    EXPECT_EQ(cardLine(), std::nullopt);
}

// Until the installer has checked the library the splash says what it waits for: the splash the start began with,
// or one made then for a root that starts once the settings are read. The worker is held so each step stays.
TEST_F(PackagedContentAtStartup, TheSplashSaysTheLibraryIsInstallingUntilTheShellOpens) {
    writeLibrary(kInstallable);
    for (const bool settingsFirst : {false, true}) {
        SCOPED_TRACE(settingsFirst ? "settings read before the root" : "the root before the settings");
        // Made before the scope, so they outlast the worker's jobs that wait on them.
        QSemaphore beforeSettings;
        QSemaphore beforeInstall;
        AppScope scope;
        scope.scope().override(assetRootProvider.overrideWithValue(assets.path()));
        await(scope.settings().completeOnboarding());
        if (settingsFirst) {
            ASSERT_TRUE(scope.settingsLoaded());
        }
        const auto releaseAll = qScopeGuard([&] {
            beforeSettings.release();
            beforeInstall.release();
        });
        scope.db().run([&beforeSettings](Connection&) { beforeSettings.acquire(); });
        Root root(scope.scope());
        scope.db().run([&beforeInstall](Connection&) { beforeInstall.acquire(); });
        root.resize(800, 600);
        root.QWidget::show();
        QPointer<QWidget> splash = root.page();
        if (!settingsFirst) {
            EXPECT_EQ(root.shown(), RootView::splash);
            beforeSettings.release();
        }
        ASSERT_TRUE(waitUntil([&] { return root.shown() == RootView::installSplash; }, 10000));
        auto* page = qobject_cast<SplashPage*>(root.page());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->message(), QStringLiteral("Installing exercise library"));
        EXPECT_EQ(page->bar()->accessibleName(), QStringLiteral("Installing exercise library"));
        if (!settingsFirst) {
            EXPECT_EQ(page, splash.data());
        }
        beforeSettings.release();
        beforeInstall.release();
        ASSERT_TRUE(waitUntil([&] { return root.shown() == RootView::shell; }, 10000));
        EXPECT_EQ(qobject_cast<SplashPage*>(root.page()), nullptr);
    }
}

// The onboarding needs none of the libraries, so the install waits until the onboarding has been painted, out of the
// way of the window's first frame; it still runs while the user is onboarding, so the shell after it finds the
// libraries in place.
TEST_F(PackagedContentAtStartup, UnderTheOnboardingTheLibrariesInstallOnceItIsOnScreen) {
    writeLibrary(kInstallable);
    app.scope().override(assetRootProvider.overrideWithValue(assets.path()));
    ASSERT_TRUE(app.settingsLoaded());
    Root root(app.scope());
    root.resize(800, 600);
    ASSERT_TRUE(waitUntil([&] { return root.shown() == RootView::onboarding; }, 10000));
    // Every turn the root asked for has run: an install asked for by now is queued ahead of this count.
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::sendPostedEvents();
    EXPECT_EQ(exercises(), 0);
    root.QWidget::show();
    EXPECT_TRUE(waitUntil([&] { return exercises() == 1; }, 10000));
    EXPECT_EQ(root.shown(), RootView::onboarding);
}

// An onboarding finished before it was ever painted (a window never shown) does not leave the shell waiting for an
// install nobody asked for.
TEST_F(PackagedContentAtStartup, AnOnboardingFinishedBeforeItWasPaintedStillInstallsTheLibraries) {
    writeLibrary(kInstallable);
    app.scope().override(assetRootProvider.overrideWithValue(assets.path()));
    ASSERT_TRUE(app.settingsLoaded());
    Root root(app.scope());
    ASSERT_TRUE(waitUntil([&] { return root.shown() == RootView::onboarding; }, 10000));
    await(app.settings().completeOnboarding());
    ASSERT_TRUE(waitUntil([&] { return root.shown() == RootView::shell; }, 10000));
    EXPECT_EQ(exercises(), 1);
}

}  // namespace
}  // namespace tvl
