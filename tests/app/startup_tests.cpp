#include "app/bootstrap.h"
#include "app/main_window.h"
#include "app/session_bus.h"
#include "app/navigation/adaptive_shell.h"
#include "features/onboarding/onboarding_screen.h"
#include "app/splash_theme.h"
#include "app/startup_pages.h"
#include "app/tvl_app.h"
#include "data/food_library/food_library.h"
#include "data/database/open_gate.h"
#include "support/app_fixture.h"
#include "platform/ui/motion.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/pending_content.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/theme_host.h"
#include "platform/ui/ui_resources.h"
#include "support/food_pack.h"
#include "system_tables.g.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <optional>
#include <vector>

namespace tvl {
namespace {

using namespace test;

const QString kUnreadable =
    QStringLiteral("The food library that should ship with this application is missing or unreadable.");

// --- food library preparation --------------------------------------------------------------------------------------

TEST(FoodLibraryPreparationTest, EveryFailureBecomesTheLibrarysOwnMessage) {
    struct Case {
        const char* name;
        std::function<void(FoodPackFiles&)> damage;
        QString message;
    };
    const Case cases[] = {
        {"missing manifest", [](FoodPackFiles& p) { QFile::remove(p.manifestPath()); }, kUnreadable},
        {"wrong digest",
         [](FoodPackFiles& p) {
             p.writeManifest(manifestJson(p.fileName, p.library.size(), sha256Hex("other"), p.chunkNames));
         },
         QStringLiteral("The food library did not assemble correctly and was discarded. Reinstalling the application "
                        "will replace it.")},
        {"missing chunk", [](FoodPackFiles& p) { QFile::remove(p.chunkPath(p.chunkNames.at(1))); },
         QStringLiteral("The food library is not on this computer and could not be rebuilt: foods.part1 is missing. "
                        "Reinstalling the application will restore it. Everything else works, and foods you entered "
                        "yourself are unaffected.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FoodPackFiles pack;
        c.damage(pack);
        const FoodLibraryPreparation r = prepareFoodLibrary(pack.assetRoot(), pack.supportDirectory(), [](double) {});
        EXPECT_FALSE(r.libraryPath.has_value());
        EXPECT_EQ(r.libraryError, c.message);
    }
}

TEST(FoodLibraryPreparationTest, OtherErrorsAreWrappedAndAnAssembledLibraryIsTakenAsItIs) {
    FoodPackFiles pack;
    // A support "directory" that is a file cannot be created: not one of the library's own failures.
    writeFile(pack.supportDirectory(), "not a folder");
    const FoodLibraryPreparation blocked = prepareFoodLibrary(pack.assetRoot(), pack.supportDirectory(), [](double) {});
    ASSERT_TRUE(blocked.libraryError.has_value());
    EXPECT_TRUE(blocked.libraryError->startsWith(QStringLiteral("The food library could not be prepared: ")))
        << blocked.libraryError->toStdString();
    QFile::remove(pack.supportDirectory());

    std::vector<double> first;
    const auto made = prepareFoodLibrary(pack.assetRoot(), pack.supportDirectory(), [&](double f) { first.push_back(f); });
    EXPECT_EQ(made.libraryPath, pack.target());
    EXPECT_FALSE(made.libraryError.has_value());
    EXPECT_EQ(first.size(), 3u);
    std::vector<double> second;
    const auto again = prepareFoodLibrary(pack.assetRoot(), pack.supportDirectory(), [&](double f) { second.push_back(f); });
    EXPECT_EQ(again.libraryPath, pack.target());
    EXPECT_TRUE(second.empty());
}

TEST(FoodLibraryPreparationTest, ACopyWithoutThePackPreparesNothingAndReportsNoFault) {
    QTemporaryDir assets, support;
    const FoodLibraryPreparation r = prepareFoodLibrary(assets.path(), support.path(), [](double) {});
    EXPECT_FALSE(r.libraryPath.has_value());
    EXPECT_FALSE(r.libraryError.has_value()) << r.libraryError.value_or(QString()).toStdString();
    EXPECT_FALSE(QFileInfo::exists(support.filePath(FoodLibrary::libraryFolder)));
}

// --- the session bus ---------------------------------------------------------------------------------------------------

TEST(SessionBusAddress, OnlyABusThatCanNeitherBeFoundNorLaunchedIsNamedUpFront) {
    const QString runtimeBus = QStringLiteral("/run/user/1000/bus");
    struct Case {
        QByteArray address;
        QString runtimeBus;
        bool runtimeBusExists;
        bool launcherInstalled;
        std::optional<QByteArray> expected;
    };
    const Case cases[] = {
        // Nothing to find and nothing to launch it with: the runtime socket, so that connecting fails at once.
        {{}, runtimeBus, false, false, QByteArrayLiteral("unix:path=/run/user/1000/bus")},
        // An address of the environment's own is kept, whatever else holds.
        {QByteArrayLiteral("unix:path=/tmp/dbus-x"), runtimeBus, false, false, std::nullopt},
        // The bus library finds a running bus by itself, or may launch one.
        {{}, runtimeBus, true, false, std::nullopt},
        {{}, runtimeBus, false, true, std::nullopt},
        // No socket to name.
        {{}, QString(), false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(addressWithoutFutileLaunch(c.address, c.runtimeBus, c.runtimeBusExists, c.launcherInstalled),
                  c.expected)
            << c.address.toStdString() << " " << c.runtimeBus.toStdString() << " " << c.runtimeBusExists << " "
            << c.launcherInstalled;
    }
}

// --- the root decision -----------------------------------------------------------------------------------------------

TEST(RootDecision, FollowsTheOrderOfItsQuestions) {
    AppSetting row{};
    const auto loaded = AsyncValue<AppSetting>::data(row);
    const auto failedRow = AsyncValue<AppSetting>::error(std::make_exception_ptr(StateError(QStringLiteral("x"))));
    const auto loading = AsyncValue<AppSetting>::loading();
    const auto installed = AsyncValue<ContentInstallReport>::data({});
    const auto installing = AsyncValue<ContentInstallReport>::loading();
    const auto installFailed =
        AsyncValue<ContentInstallReport>::error(std::make_exception_ptr(StateError(QStringLiteral("y"))));
    struct Case {
        const AsyncValue<AppSetting>* settings;
        bool onboarding;
        const AsyncValue<ContentInstallReport>* install;
        RootView expected;
    };
    const Case cases[] = {
        {&loading, true, &installed, RootView::splash},
        {&failedRow, true, &installed, RootView::startupFailure},
        {&loaded, true, &installing, RootView::onboarding},
        {&loaded, true, &installFailed, RootView::onboarding},
        {&loaded, false, &installing, RootView::installSplash},
        {&loaded, false, &installFailed, RootView::startupFailure},
        {&loaded, false, &installed, RootView::shell},
    };
    for (const Case& c : cases) EXPECT_EQ(decideRoot(*c.settings, c.onboarding, *c.install), c.expected);
}

// --- the running start-up ---------------------------------------------------------------------------------------------

// Calls `seen` each time an event of `type` reaches the object it filters.
class EventSpy final : public QObject {
public:
    EventSpy(QObject* parent, QEvent::Type type, std::function<void()> seen)
        : QObject(parent), type_(type), seen_(std::move(seen)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) seen_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> seen_;
};

class Startup : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(initUiResources()); }
    // A gate still shut when a test ends would keep the database worker waiting for ever.
    void TearDown() override { openGate(); }

    void openGate() {
        if (gate && !gateOpen) gate->set_value();
        gateOpen = true;
    }

    // Starts a window whose database lives in `databaseDirectory`.
    // `presentWith` shows the window as main does (by its first screen, at most after the cap); unset, at once.
    void start(const QString& databaseDirectory, std::optional<int> presentWith = std::nullopt) {
        build(databaseDirectory);
        if (presentWith) {
            window->presentWhenReady(bootstrap, *presentWith);
        } else {
            window->show();
        }
    }
    // The window of start() with its database, not shown yet.
    void build(const QString& databaseDirectory) {
        Bootstrap::Options options;
        options.assetRoot = pack.assetRoot();
        options.foodPackRoot = pack.assetRoot();
        options.supportDirectory = pack.supportDirectory();
        options.configureScope = [this, databaseDirectory](ProviderScope& scope) {
            auto db = std::make_shared<TvlDatabase>(TvlDatabase::Options{std::nullopt, databaseDirectory});
            // A job queued first holds every read behind it until the gate opens.
            if (gate) db->run([opened = gate->get_future().share()](Connection&) { opened.wait(); });
            scope.override(databaseProvider.overrideWithValue(db));
        };
        bootstrap = new Bootstrap(options);
        connect();
        window = std::make_unique<MainWindow>(bootstrap);
        window->resize(1024, 700);
    }
    void connect() {
        QObject::connect(bootstrap, &Bootstrap::ready, [this] { readyCount++; });
    }
    Root* root() const { return window->findChild<Root*>(); }

    FoodPackFiles pack;
    QTemporaryDir data;
    Bootstrap* bootstrap = nullptr;
    std::unique_ptr<MainWindow> window;
    int readyCount = 0;
    std::unique_ptr<std::promise<void>> gate;
    bool gateOpen = false;
};

// The window's first frame is the screen the user works in, not a splash that lasts a few frames; only a start that
// takes longer than the cap shows the splash first.
TEST_F(Startup, TheWindowShowsItsFirstScreenAsItsFirstFrameOrTheSplashAfterTheCap) {
    std::optional<RootView> shownWith;
    const auto watchShow = [&] {
        window->installEventFilter(new EventSpy(window.get(), QEvent::Show, [&] {
            if (!shownWith) shownWith = root() ? root()->shown() : RootView::splash;
        }));
    };
    start(data.path(), 60000);
    watchShow();
    EXPECT_FALSE(window->isVisible()) << "not before the first screen is built";
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    EXPECT_EQ(shownWith, RootView::onboarding);
    EXPECT_TRUE(bootstrap->hasFirstScreen());
    window.reset();

    shownWith.reset();
    gate = std::make_unique<std::promise<void>>();
    start(data.path(), 20);
    watchShow();
    ASSERT_NE(root(), nullptr);
    EXPECT_EQ(qobject_cast<SplashPage*>(root()->page()), nullptr) << "no splash is made for a hidden window";
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); })) << "the cap shows the window anyway";
    EXPECT_EQ(shownWith, RootView::splash);
    // Made as the window shows, and laid out in the window before its first frame.
    auto* splash = qobject_cast<SplashPage*>(root()->page());
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), root()->size());
    EXPECT_FALSE(bootstrap->hasFirstScreen());
    openGate();
    ASSERT_TRUE(waitUntil([&] { return root() && root()->shown() == RootView::onboarding; }));
    EXPECT_TRUE(bootstrap->hasFirstScreen());
    window.reset();

    // A view on the first screen still waiting for its first value holds the first frame until it has it.
    QObject card;
    PendingContent::instance().setWaiting(&card, true);
    shownWith.reset();
    gate.reset();
    start(data.path(), 60000);
    watchShow();
    ASSERT_TRUE(waitUntil([&] { return bootstrap->hasFirstScreen(); }));
    EXPECT_FALSE(waitUntil([&] { return window->isVisible(); }, 200))
        << "the screen is there, its card is not filled in yet";
    PendingContent::instance().setWaiting(&card, false);
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    EXPECT_EQ(shownWith, RootView::onboarding);
}

// Taking the data folder's lock writes it through to the disk, which a busy disk holds up for seconds: the window
// shows meanwhile (the splash, after the cap, while the database waits for the lock) instead of staying away until
// the write is done, and goes on to its first screen once this copy holds the folder.
TEST_F(Startup, TheWindowShowsWhileTheFoldersLockIsStillBeingTaken) {
    QTemporaryDir folder;
    // The attempt ends only once the test lets it: what runs once the lock is held waits for `taken`.
    std::promise<void> taken;
    const std::shared_future<void> letGo = taken.get_future().share();
    SingleInstance::LockAhead lock(folder.path(), [letGo] { letGo.wait(); });
    // Let go however the test ends: the lock's thread is joined as the lock goes.
    struct Release {
        std::promise<void>& promise;
        bool done = false;
        void operator()() {
            if (!done) promise.set_value();
            done = true;
        }
        ~Release() { (*this)(); }
    } release{taken};
    // A start that finds its food library in place; its database, as in the program, waits for the lock.
    prepareFoodLibrary(pack.assetRoot(), pack.supportDirectory(), [](double) {});
    setDataFolderGate(lock.writeGate());
    struct GateReset {
        ~GateReset() { setDataFolderGate({}); }
    } gateReset;
    SingleInstance instance(folder.path());
    // The window, and with it the claim it may still have queued, goes before the lock and the claimant; its
    // database waits for the lock, so the lock is let go first.
    const auto windowFirst = qScopeGuard([&] {
        release();
        window.reset();
    });
    bool stopped = false;
    build(data.path());
    window->presentWhileClaiming(bootstrap, instance, lock, [&] { stopped = true; }, 20);

    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); })) << "the window waited for the lock's write";
    EXPECT_FALSE(lock.isDecided());
    ASSERT_NE(root(), nullptr);
    EXPECT_EQ(root()->shown(), RootView::splash);

    release();
    ASSERT_TRUE(waitUntil([&] { return root()->shown() == RootView::onboarding; }));
    // This copy holds the folder: it listens, and a second copy is sent to its window.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(instance.serverName()); }));
    QSignalSpy asked(&instance, &SingleInstance::activationRequested);
    SingleInstance second(folder.path());
    EXPECT_EQ(second.claim(), SingleInstance::Claim::forwarded);
    EXPECT_TRUE(waitUntil([&] { return asked.count() == 1; }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(stopped);
}

// A lock that turns out to be another copy's only after the window has shown takes the window away again, sends the
// user to that copy and stops this one.
TEST_F(Startup, AWindowShownBeforeTheLockTurnsOutToBeAnotherCopysGoes) {
    QTemporaryDir folder;
    SingleInstance other(folder.path());
    ASSERT_EQ(other.claim(), SingleInstance::Claim::first);
    QSignalSpy asked(&other, &SingleInstance::activationRequested);
    SingleInstance::LockAhead lock(folder.path());
    ASSERT_TRUE(waitUntil([&] { return lock.isDecided(); }));
    build(data.path());
    ASSERT_TRUE(waitUntil([&] { return bootstrap->hasFirstScreen() && PendingContent::instance().isEmpty(); }));

    SingleInstance instance(folder.path());
    const auto windowFirst = qScopeGuard([&] { window.reset(); });
    bool stopped = false;
    window->presentWhileClaiming(bootstrap, instance, lock, [&] { stopped = true; });
    // The attempt's end reaches the window from the event loop, after the window has shown.
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(waitUntil([&] { return stopped; }));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(waitUntil([&] { return asked.count() == 1; }));
    window->present();
    EXPECT_FALSE(window->isVisible()) << "a presentation asked for earlier no longer shows it";
}

// Watches the widgets of one window from the moment the first of them is shown to the window's first paint.
class ShowWatch final : public QObject {
public:
    explicit ShowWatch(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~ShowWatch() override { qApp->removeEventFilter(this); }

    bool painted = false;
    // Widgets that were there before the show and were given a size between the show and the first paint (widgets
    // made as the window shows, such as the focus outline, take theirs then).
    QStringList resizedWhileShowing;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || painted || widget->window() != window_) return false;
        if (event->type() == QEvent::Show && before_.isEmpty()) {
            const QList<QWidget*> all = window_->findChildren<QWidget*>();
            before_ = QSet<QWidget*>(all.begin(), all.end());
        }
        if (event->type() == QEvent::Paint && widget == window_) painted = true;
        if (before_.contains(widget) && !painted && event->type() == QEvent::Resize) {
            resizedWhileShowing.append(QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
                                       widget->objectName());
        }
        return false;
    }

private:
    QWidget* window_;
    QSet<QWidget*> before_;
};

// The window is polished and laid out at its size in a turn before the one that shows it, so showing it places no
// widget again and the show's turn is left with mapping and painting the window.
TEST_F(Startup, TheWindowIsLaidOutBeforeTheTurnThatShowsIt) {
    start(data.path(), 60000);
    ShowWatch watch(window.get());
    ASSERT_TRUE(waitUntil([&] { return watch.painted; }));
    ASSERT_NE(root(), nullptr);
    EXPECT_EQ(root()->shown(), RootView::onboarding);
    EXPECT_TRUE(watch.resizedWhileShowing.isEmpty())
        << watch.resizedWhileShowing.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(root()->size(), window->size());
    auto* onboarding = root()->findChild<OnboardingScreen*>();
    ASSERT_NE(onboarding, nullptr);
    EXPECT_EQ(onboarding->size(), root()->size());
}

TEST_F(Startup, AFirstStartAssemblesBehindTheSplashAndTheSecondGoesStraightOn) {
    start(data.path());
    ASSERT_NE(bootstrap->bootSplash(), nullptr);
    EXPECT_TRUE(bootstrap->bootSplash()->bar()->isIndeterminate());
    ASSERT_TRUE(waitUntil([&] { return bootstrap->isReady(); }));
    EXPECT_EQ(readyCount, 1);
    EXPECT_DOUBLE_EQ(bootstrap->progress(), 1.0);
    ProviderScope& scope = *bootstrap->scope();
    EXPECT_EQ(scope.read(foodLibraryPathProvider), pack.target());
    EXPECT_FALSE(scope.read(foodLibraryErrorProvider).has_value());
    ASSERT_TRUE(waitUntil([&] { return root() && root()->shown() == RootView::onboarding; }));
    window.reset();

    start(data.path());
    ASSERT_TRUE(waitUntil([&] { return bootstrap->isReady(); }));
    EXPECT_DOUBLE_EQ(bootstrap->progress(), 0.0);  // nothing to assemble, so no progress was reported
    EXPECT_EQ(bootstrap->scope()->read(foodLibraryPathProvider), pack.target());
}

TEST_F(Startup, AMissingLibraryLeavesTheProgramRunningWithItsMessageKept) {
    QFile::remove(pack.manifestPath());
    start(data.path());
    ASSERT_TRUE(waitUntil([&] { return bootstrap->isReady(); }));
    ProviderScope& scope = *bootstrap->scope();
    EXPECT_FALSE(scope.read(foodLibraryPathProvider).has_value());
    EXPECT_EQ(scope.read(foodLibraryErrorProvider), kUnreadable);
    ASSERT_TRUE(waitUntil([&] { return root() && root()->shown() == RootView::onboarding; }));
    EXPECT_NE(window->findChild<OnboardingScreen*>(), nullptr);
}

TEST_F(Startup, AFileOfANewerVersionShowsWhyAndWhatToDoAndIsLeftAsItWas) {
    const QString file = QDir(data.path()).filePath(QStringLiteral("tarvolin.sqlite"));
    Connection::open(file)->customStatement(QStringLiteral("PRAGMA user_version = 999"));
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    start(data.path());
    ASSERT_TRUE(waitUntil([&] { return root() && root()->shown() == RootView::startupFailure; }));
    auto* page = window->findChild<StartupFailurePage*>();
    ASSERT_NE(page, nullptr);
    const auto text = [&](const char* name) {
        auto* label = page->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(text("failureTitle"), QStringLiteral("Tarvolin could not open its database"));
    EXPECT_EQ(text("failureBody"), QStringLiteral("The database was saved by a newer version of Tarvolin, which this "
                                                  "version cannot read. It has not been changed."));
    EXPECT_EQ(text("failureAdvice"), QStringLiteral("Install the latest version of Tarvolin, then start it again."));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("failurePath"))->accessibleName(), QDir::toNativeSeparators(file));
    window.reset();
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before);
}

TEST_F(Startup, TheSplashHasTheLastThemeAndTheStoredThemeArrivesWithoutAFade) {
    // A first start in the light theme leaves that theme for the next start's splash.
    start(data.path());
    ASSERT_TRUE(waitUntil([&] { return root() && root()->shown() == RootView::onboarding; }));
    ProviderScope& scope = *bootstrap->scope();
    await(scope.read(settingsRepositoryProvider)->setThemeMode(ThemeMode::light));
    await(scope.read(settingsRepositoryProvider)->setThemeName(QStringLiteral("ocean")));
    ASSERT_TRUE(waitUntil([&] { return readSplashTheme(pack.supportDirectory()) ==
                                       SplashTheme{QStringLiteral("ocean"), false, false}; }));
    window.reset();
    // Whatever the last start left, the next splash is painted in it before the database is read.
    writeSplashTheme(pack.supportDirectory(), {QStringLiteral("ocean"), true, false});
    ThemeHost::instance().apply(TvlTheme::fromPalette(buildPalette(TvlThemes::byId(std::nullopt), false)), false);
    QList<TvlPalette> painted;
    QList<bool> screenBuilt;  // whether the first screen stood already when each theme came
    const QMetaObject::Connection watching = QObject::connect(&ThemeHost::instance(), &ThemeHost::changed, [&] {
        painted.append(tvlPalette());
        screenBuilt.append(window && root() && root()->shown() == RootView::onboarding);
    });
    start(data.path());
    const TvlPalette splash = (SplashTheme{QStringLiteral("ocean"), true, false}).theme().palette();
    EXPECT_TRUE(tvlPalette().isDark);
    EXPECT_EQ(tvlPalette(), splash);
    // The stored light theme then replaces it at once: the splash's theme does not blend into it.
    ASSERT_TRUE(waitUntil([&] { return root() && root()->shown() == RootView::onboarding; }));
    ASSERT_TRUE(waitUntil([&] { return !tvlPalette().isDark; }));
    EXPECT_FALSE(ThemeHost::instance().blending());
    // And nothing in between: while the settings are read the window keeps the splash's theme, it does not show
    // the default theme for a moment.
    QObject::disconnect(watching);
    const TvlPalette stored = TvlTheme::fromPalette(buildPalette(TvlThemes::byId(QStringLiteral("ocean")), false)).palette();
    EXPECT_EQ(painted, (QList<TvlPalette>{splash, stored}));
    // The stored theme comes before the first screen is built in the same turn, which is then not restyled whole.
    EXPECT_EQ(screenBuilt, (QList<bool>{false, false}));
}

TEST_F(Startup, ADatabaseThatCannotOpenShowsTheFailurePage) {
    // A file where the database folder should be: the open fails, so the settings row cannot be read.
    const QString blocked = data.filePath(QStringLiteral("blocked"));
    writeFile(blocked, "x");
    start(blocked);
    ASSERT_TRUE(waitUntil([&] { return root() && root()->shown() == RootView::startupFailure; }));
    auto* page = window->findChild<StartupFailurePage*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("failureTitle"))->text(),
              QStringLiteral("Tarvolin could not open its database"));
    EXPECT_TRUE(page->findChildren<QAbstractButton*>().isEmpty());
    EXPECT_TRUE(page->findChildren<QLineEdit*>().isEmpty());
    // In the window, at the sizes a desktop gives it, every line of the page is shown whole.
    for (const QSize size : {QSize(1440, 900), QSize(500, 800)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        ASSERT_TRUE(waitUntil([&] { return page->width() == size.width(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (!label->wordWrap()) continue;
            SCOPED_TRACE(label->objectName().toStdString());
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            EXPECT_GE(label->width(), std::min(label->sizeHint().width(), 400));
        }
    }
}

// A read that meets a damaged page after the open: the screens would show the file's rows incomplete, so the window
// says so and what to do, whatever it showed before.
TEST_F(Startup, ADamagedPageMetByAReadShowsWhatToDoInsteadOfTheScreens) {
    start(data.path());
    ASSERT_TRUE(waitUntil([&] { return root() && root()->shown() == RootView::onboarding; }));
    const QString file = QDir(data.path()).filePath(QStringLiteral("tarvolin.sqlite"));
    bootstrap->scope()->notifier(databaseDamageProvider)
        .report(std::make_exception_ptr(
            DatabaseOpenError(DatabaseProblem::damagedPage, QStringLiteral("database disk image is malformed"), file)));
    ASSERT_TRUE(waitUntil([&] { return root()->shown() == RootView::startupFailure; }));
    auto* page = window->findChild<StartupFailurePage*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("failureTitle"))->text(),
              QStringLiteral("Tarvolin's database is damaged"));
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("failureAdvice"))->text().contains(
        QStringLiteral("restore your most recent backup")));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("failurePath"))->accessibleName(), QDir::toNativeSeparators(file));
}

// --- the failure page's texts and layout -----------------------------------------------------------------------------

const StartupFailureText kGeneral{
    QStringLiteral("Tarvolin could not open its database"),
    QStringLiteral("Your data has not been changed or deleted. This usually means the application data folder is not "
                   "writable, or another copy of Tarvolin is already running."),
    QStringLiteral("Try closing any other copy and restarting. If it keeps happening, restore your most recent "
                   "backup."),
    std::nullopt};

TEST(StartupFailureTexts, EachProblemSaysWhatHappenedAndWhatToDo) {
    const auto textOf = [](auto error) { return startupFailureText(std::make_exception_ptr(error)); };
    EXPECT_EQ(textOf(StateError(QStringLiteral("x"))), kGeneral);
    EXPECT_EQ(startupFailureText(nullptr), kGeneral);
    StartupFailureText unknown = kGeneral;
    unknown.path = QDir::toNativeSeparators(QStringLiteral("/data/tarvolin.sqlite"));
    EXPECT_EQ(textOf(DatabaseOpenError(DatabaseProblem::unknown, QStringLiteral("x"),
                                       QStringLiteral("/data/tarvolin.sqlite"))),
              unknown);

    const DatabaseProblem problems[] = {DatabaseProblem::notADatabase, DatabaseProblem::damaged,
                                        DatabaseProblem::newerVersion, DatabaseProblem::readOnlyFile,
                                        DatabaseProblem::readOnlyFolder, DatabaseProblem::pathIsFolder,
                                        DatabaseProblem::diskFull};
    QSet<QString> bodies;
    for (DatabaseProblem problem : problems) {
        const StartupFailureText t = textOf(DatabaseOpenError(problem, QStringLiteral("x"), QStringLiteral("/d/f")));
        SCOPED_TRACE(t.body.toStdString());
        EXPECT_EQ(t.title, kGeneral.title);
        EXPECT_NE(t.body, kGeneral.body);
        EXPECT_NE(t.advice, kGeneral.advice);
        EXPECT_TRUE(t.advice.endsWith(QLatin1Char('.')));
        EXPECT_EQ(t.path, QDir::toNativeSeparators(QStringLiteral("/d/f")));
        bodies.insert(t.body);
    }
    EXPECT_EQ(bodies.size(), qsizetype(std::size(problems)));
}

TEST(StartupFailureLayout, EveryLabelGrowsToItsTextAtEveryWidth) {
    ASSERT_TRUE(initUiResources());
    QString longPath = QStringLiteral("/home/someone/.local/share");
    for (int i = 0; i < 6; ++i) longPath += QStringLiteral("/a-rather-long-folder-name-%1").arg(i);
    longPath += QStringLiteral("/tarvolin.sqlite");
    const StartupFailureText text = startupFailureText(std::make_exception_ptr(
        DatabaseOpenError(DatabaseProblem::damaged, QStringLiteral("x"), longPath)));
    for (const QSize size : {QSize(480, 600), QSize(760, 600), QSize(1440, 900)}) {
        SCOPED_TRACE(size.width());
        QWidget window;
        window.resize(size);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* page = new StartupFailurePage(text, &window);
        layout->addWidget(page);
        window.show();
        QCoreApplication::processEvents();
        const QList<QLabel*> labels = page->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 5);  // the icon, the title, what happened, the path, what to do
        for (QLabel* label : labels) {
            SCOPED_TRACE(label->objectName().toStdString());
            const QRect onPage(label->mapTo(page, QPoint(0, 0)), label->size());
            EXPECT_TRUE(page->rect().contains(onPage));
            EXPECT_LE(onPage.width(), 560);
            if (label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            }
        }
    }
}

// --- the application frame ---------------------------------------------------------------------------------------

class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(initUiResources());
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        app_ = new TvlApp(scope.scope(), window.get());
        app_->resize(window->size());
        window->show();
        ASSERT_TRUE(scope.settingsLoaded());
        ASSERT_TRUE(waitUntil([&] { return app_->root()->shown() != RootView::splash; }));
    }
    void TearDown() override {
        window.reset();
        Motion::setEnabled(true);  // the switch is process-wide
    }

    template <class F>
    void write(F f) {
        const qint64 before = scope.scope().read(settingsProvider).value().revision;
        await(f(scope.settings()));
        ASSERT_TRUE(waitUntil([&] {
            const auto& s = scope.scope().read(settingsProvider);
            return s.hasData() && s.value().revision > before;
        }));
        QCoreApplication::processEvents();
    }

    AppScope scope;
    std::unique_ptr<QWidget> window;
    TvlApp* app_ = nullptr;
};

TEST_F(Frame, TheTextScaleOverrideIsAppliedClampedAndCleared) {
    ThemeHost& host = ThemeHost::instance();
    const std::pair<std::optional<double>, double> cases[] = {
        {1.3, 1.3}, {3.0, 2.0}, {0.5, 0.8}, {std::nullopt, 1.0}};
    for (const auto& [stored, applied] : cases) {
        write([s = stored](SettingsRepository& r) { return r.setTextScaleOverride(s); });
        EXPECT_TRUE(waitUntil([&, applied = applied] { return std::abs(host.textScale() - applied) < 1e-9; }))
            << stored.value_or(-1) << " gave " << host.textScale();
    }
}

TEST_F(Frame, ThemeChoicesTakeEffectWithoutARestart) {
    ThemeHost& host = ThemeHost::instance();
    write([](SettingsRepository& r) { return r.setThemeMode(ThemeMode::dark); });
    ASSERT_TRUE(waitUntil([&] { return host.palette().isDark; }));
    write([](SettingsRepository& r) { return r.setThemeMode(ThemeMode::light); });
    ASSERT_TRUE(waitUntil([&] { return !host.palette().isDark; }));
    write([](SettingsRepository& r) { return r.setHighContrast(true); });
    EXPECT_TRUE(waitUntil([&] {
        return host.palette() ==
               buildPalette(TvlThemes::byId(std::nullopt), false, BuildPaletteOptions{true, ChartPalette::standard});
    }));
}

TEST_F(Frame, TheFocusOutlineFollowsTheSettingAndSitsOverDialogs) {
    FocusRing* ring = app_->focusRing();
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(ring->isListening());

    auto* field = new QLineEdit(window.get());
    field->setGeometry(40, 50, 200, 30);
    field->show();
    window->activateWindow();
    field->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ring->focusRect().has_value());  // off: no outline and no listener

    write([](SettingsRepository& r) { return r.setAlwaysShowFocus(true); });
    ASSERT_TRUE(waitUntil([&] { return ring->isListening(); }));
    ASSERT_TRUE(waitUntil([&] { return ring->focusRect().has_value(); }));
    EXPECT_EQ(*ring->focusRect(), QRect(40, 50, 200, 30));

    // A layer added later to the window (a dialog or sheet) goes under the outline.
    auto* layer = new QWidget(window.get());
    layer->setGeometry(window->rect());
    layer->show();
    EXPECT_TRUE(waitUntil([&] { return window->children().last() == ring; }));

    write([](SettingsRepository& r) { return r.setAlwaysShowFocus(false); });
    ASSERT_TRUE(waitUntil([&] { return !ring->isListening(); }));
    EXPECT_FALSE(ring->focusRect().has_value());
}

TEST_F(Frame, TheReducedMotionSettingTurnsTheKitsAnimationsOffAndOn) {
    ASSERT_TRUE(Motion::enabled());
    OverlayHost& overlays = OverlayHost::of(window.get());
    for (bool reduce : {true, false}) {
        SCOPED_TRACE(reduce);
        write([reduce](SettingsRepository& r) { return r.setReduceMotion(reduce); });
        ASSERT_TRUE(waitUntil([&] { return Motion::enabled() == !reduce; }));
        // A sheet opened now is in place at once only without motion.
        BottomSheet* sheet = overlays.showBottomSheet(new QLabel(QStringLiteral("Sheet")));
        EXPECT_EQ(sheet->slide() == 1.0, reduce);
        sheet->close();
    }
}

}  // namespace
}  // namespace tvl
