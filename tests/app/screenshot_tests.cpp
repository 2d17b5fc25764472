// Runs the real window through its start-up into the shell and saves pictures of it, so a person can look at the
// layouts. The checks make sure each picture shows what its name says.

#include "app/bootstrap.h"
#include "app/main_window.h"
#include "app/navigation/adaptive_shell.h"
#include "app/startup_pages.h"
#include "app/tvl_app.h"
#include "core/theme/tvl_theme.h"
#include "platform/ui/theme_host.h"
#include "data/security/app_lock.h"
#include "features/onboarding/onboarding_controller.h"
#include "features/search/global_search.h"
#include "features/settings/settings_screen.h"
#include "features/today/dashboard_layout_sheet.h"
#include "platform/services/scripted_platform_services.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/app_conventions.h"
#include "platform/ui/button.h"
#include "platform/ui/calendar.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/ui_resources.h"
#include "state/security/lock_providers.h"
#include "state/settings/settings_providers.h"
#include "state/services/platform_providers.h"
#include "support/insert_row.h"
#include "support/screen_check.h"
#include "support/temp_database.h"
#include "support/test_folders.h"
#include "tvl_enums.g.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::waitUntil;

// Runs the program's own start-up on temporary folders and photographs the window that comes out
// of it. SetUp brings a new window as far as the onboarding; a test then leaves the onboarding if
// it needs the shell, sets the theme and size, opens what it wants to show and calls save().
// Changes go through the providers of the Bootstrap's scope or through clicks, and a wait follows
// each one, because the window catches up later than the call that changed it. Anything modal is
// closed again before the next picture, so that layers don't pile up.
class Screenshots : public ::testing::Test {
protected:
    void SetUp() override {
        // As the program starts: its conventions and kit style, then the fonts.
        applyAppConventions();
        ASSERT_TRUE(initUiResources());
        QDir().mkpath(test::screenshotDir());
        start();
        // Root is looked up again on each try and checked for null first, since findChild()
        // returns null for as long as the window has no Root.
        ASSERT_TRUE(waitUntil([this] { return root() && root()->shown() == RootView::onboarding; }, 10000));
    }

    // Starts the program on the data folder; with `blocked` the database's file name is taken by a folder, so the
    // start-up ends on the failure page.
    void start(bool blocked = false) {
        if (blocked) QDir(data_.path()).mkpath(QStringLiteral("tarvolin.sqlite"));
        Bootstrap::Options options;
        options.assetRoot = assets_.path();
        options.foodPackRoot = assets_.path();
        options.supportDirectory = support_.path();
        const QString dbDir = data_.path();
        // The callback captures the path and the services by value, so it doesn't depend on the
        // fixture's members whenever Bootstrap calls it. The services object is shared: what a
        // test writes through services_ or storage_ is what the program reads.
        options.configureScope = [dbDir, services = services_](ProviderScope& scope) {
            auto db = std::make_shared<TvlDatabase>(TvlDatabase::Options{std::nullopt, dbDir});
            scope.override(databaseProvider.overrideWithValue(db));
            scope.override(platformServicesProvider.overrideWithValue(services));
            // The packaged libraries come from the source tree; the food library stays absent.
            scope.override(assetRootProvider.overrideWithValue(defaultAssetRoot()));
        };
        // The fixture keeps only a plain pointer to reach the scope with, and doesn't delete the
        // Bootstrap itself.
        bootstrap_ = new Bootstrap(options);
        window_ = std::make_unique<MainWindow>(bootstrap_);
        window_->present();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        ASSERT_TRUE(waitUntil([this] { return bootstrap_->isReady(); }));
    }

    // Stores the theme mode and waits until the window shows it.
    void useTheme(ThemeMode mode) {
        // The change passes through three stages: the stored setting, the provider that reports
        // it, and the palette on screen. The second wait also needs the blend to be over, or a
        // picture could catch colours between two themes. Pass only light or dark here: with any
        // other mode the comparison waits for a light palette.
        ProviderScope& scope = *bootstrap_->scope();
        scope.read(settingsRepositoryProvider)->setThemeMode(mode).waitForFinished();
        ASSERT_TRUE(waitUntil([&] { return scope.read(themeModeProvider) == mode; }));
        ASSERT_TRUE(waitUntil([&] {
            return tvlPalette().isDark == (mode == ThemeMode::dark) && !ThemeHost::instance().blending();
        }));
    }
    static QString themeName(bool dark) { return dark ? QStringLiteral("dark") : QStringLiteral("light"); }

    // Searches the window's whole tree on each call, so the result is current but may be null;
    // wait for it before using it after a change of view.
    Root* root() const { return window_->findChild<Root*>(); }

    // A first start ends in onboarding; these pictures are of the shell behind it.
    void skipOnboarding() {
        // The ASSERT in this helper returns from the helper only, which is also why it has to
        // return void. The test that called it is marked as failed but goes on to its next line.
        bootstrap_->scope()->read(settingsRepositoryProvider)->completeOnboarding().waitForFinished();
        ASSERT_TRUE(waitUntil([this] { return shell() != nullptr; }, 10000));
    }
    // The window goes before the other members, while the services and the temporary folders it
    // was started on still exist.
    void TearDown() override { window_.reset(); }

    // Null whenever the window shows something other than the shell, such as the onboarding or the
    // lock screen. Tests use that as the sign that the view has changed, and they should not keep
    // the pointer across a lock, because the shell after it has to be found anew.
    HomeShell* shell() const { return window_->findChild<HomeShell*>(); }

    void resizeTo(int w, int h) {
        // A resize only requests new layouts, which are worked out as events are handled. The wait
        // runs the event loop for 50 ms, so geometry read or clicked afterwards belongs to the new
        // size.
        window_->resize(w, h);
        QTest::qWait(50);
        QCoreApplication::processEvents();
    }

    // Takes the bare picture name: the folder and ".png" are added here. Two calls with the same
    // name write to the same file, so every loop a call stands in has to put its own part into the
    // name.
    void save(const QString& name) {
        // A theme blend ends first; then the first paints finish.
        ASSERT_TRUE(waitUntil([] { return !ThemeHost::instance().blending(); }));
        QTest::qWait(150);
        test::saveCheckedScreenshot(*window_, QDir(test::screenshotDir()).filePath(name + QStringLiteral(".png")));
    }

    // Each test gets its own fixture object and so its own empty folders, which is why each start
    // is a first start with no stored settings. The folders are deleted with the fixture.
    QTemporaryDir assets_, support_, data_;
    std::shared_ptr<ScriptedPlatformServices> services_ = std::make_shared<ScriptedPlatformServices>();
    // Initialised from services_, so it has to stay declared after it: members are initialised in
    // the order of their declaration.
    std::shared_ptr<SecureStorage> storage_ = services_->secureStorage();
    Bootstrap* bootstrap_ = nullptr;
    std::unique_ptr<MainWindow> window_;
};

// The sizes every screen is looked at in.
const QSize kSizes[] = {{1440, 900}, {500, 800}};

// For file names: {1440, 900} gives "1440x900", which keeps the pictures of one screen in both
// sizes apart.
QString sizeName(const QSize& size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

// Walks the onboarding once per theme, taking each step in both sizes, and opens the date picker
// from the profile step while its button is there.
TEST_F(Screenshots, EveryOnboardingStepAndTheDatePicker) {
    ProviderScope& scope = *bootstrap_->scope();
    OnboardingController& controller = scope.notifier(onboardingProvider);
    // Indexed by the step's number, so it needs one entry per onboarding step, in the order of
    // OnboardingStep. A step added to the enum needs its name added here too.
    const char* names[] = {"welcome", "workspace", "profile", "measurements", "privacy", "finish"};
    // The second theme begins where the first walk ended, so each round first goes back to the
    // welcome step; in the first round that loop has nothing to do.
    for (const bool dark : {true, false}) {
        useTheme(dark ? ThemeMode::dark : ThemeMode::light);
        while (scope.read(onboardingProvider).step != OnboardingStep::welcome) controller.back();
        for (int i = 0; i < kOnboardingStepCount; ++i) {
            // Checks that the controller really stands on step i before names[i] labels the
            // picture. If next() had not moved on, the pictures after it would carry the wrong
            // names.
            ASSERT_EQ(static_cast<int>(scope.read(onboardingProvider).step), i);
            if (scope.read(onboardingProvider).step == OnboardingStep::profile) {
                controller.setDisplayName(QStringLiteral("Alex Example"));
                controller.setHeightCm(180.0);
            }
            for (const QSize& size : kSizes) {
                resizeTo(size.width(), size.height());
                // The number in the name starts at 1 so that the files sort in the order of the
                // steps: i = 2 in the first round gives "onboarding_3_profile_1440x900_dark.png".
                save(QStringLiteral("onboarding_%1_%2_%3_%4")
                         .arg(i + 1)
                         .arg(QLatin1String(names[i]), sizeName(size), themeName(dark)));
            }
            if (scope.read(onboardingProvider).step == OnboardingStep::profile) {
                auto* birth = window_->findChild<QPushButton*>(QStringLiteral("birthDateButton"));
                ASSERT_NE(birth, nullptr);
                for (const QSize& size : kSizes) {
                    resizeTo(size.width(), size.height());
                    QTest::mouseClick(birth, Qt::LeftButton);
                    ASSERT_TRUE(waitUntil([&] { return !OverlayHost::of(window_.get()).modalLayers().isEmpty(); }));
                    save(QStringLiteral("date_picker_%1_%2").arg(sizeName(size), themeName(dark)));
                    OverlayHost::of(window_.get()).modalLayers().last()->close();
                    // The next round waits for the list of layers to be non-empty. A layer still
                    // closing would satisfy that at once, and the picture could show the old
                    // picker instead of the one just opened.
                    ASSERT_TRUE(waitUntil([&] { return OverlayHost::of(window_.get()).modalLayers().isEmpty(); }));
                }
            }
            controller.next();
        }
    }
}

// Stands outside the fixture because SetUp there insists on reaching the onboarding, and this
// start has to end on the failure page instead.
TEST(StartupFailureScreenshots, TheFailurePageInBothThemesAndSizes) {
    applyAppConventions();
    ASSERT_TRUE(initUiResources());
    QDir().mkpath(test::screenshotDir());
    QTemporaryDir assets, support, data;
    // A folder sits where the database file belongs. SQLite can't open a folder as a database, so
    // the start-up fails the same way on each run.
    QDir(data.path()).mkpath(QStringLiteral("tarvolin.sqlite"));
    Bootstrap::Options options;
    options.assetRoot = assets.path();
    options.supportDirectory = support.path();
    const QString dbDir = data.path();
    options.configureScope = [dbDir](ProviderScope& scope) {
        scope.override(databaseProvider.overrideWithValue(
            std::make_shared<TvlDatabase>(TvlDatabase::Options{std::nullopt, dbDir})));
        scope.override(assetRootProvider.overrideWithValue(defaultAssetRoot()));
    };
    auto* bootstrap = new Bootstrap(options);
    MainWindow window(bootstrap);
    window.present();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Waits for the view itself rather than for the Bootstrap to be ready, as the fixture does,
    // since the failure page is the end this start is meant to reach.
    ASSERT_TRUE(waitUntil([&] {
        auto* root = window.findChild<Root*>();
        return root && root->shown() == RootView::startupFailure;
    }, 10000));
    for (const bool dark : {true, false}) {
        // The theme is applied straight to ThemeHost. The way useTheme() takes, through the stored
        // settings, needs the database that could not be opened here.
        ThemeHost::instance().apply(TvlTheme::fromPalette(buildPalette(TvlThemes::byId(std::nullopt), dark)), false);
        for (const QSize& size : kSizes) {
            window.resize(size);
            QTest::qWait(100);
            auto* page = window.findChild<StartupFailurePage*>();
            ASSERT_NE(page, nullptr);
            for (QLabel* label : page->findChildren<QLabel*>()) {
                if (!label->wordWrap()) continue;
                // For a wrapping label heightForWidth() is the height its text needs at the
                // present width. A label 300 wide whose text needs 60 but which is only 40 high
                // would lose its last line, and fails here. EXPECT lets the other labels be
                // checked and the picture be saved, so the cut text can be looked at.
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << label->objectName().toStdString() << " is cut at " << sizeName(size).toStdString();
            }
            const QString path = QDir(test::screenshotDir())
                                     .filePath(QStringLiteral("startup_failure_%1_%2.png")
                                                   .arg(sizeName(size), dark ? QStringLiteral("dark")
                                                                             : QStringLiteral("light")));
            test::saveCheckedScreenshot(window, path);
        }
    }
}

// Three widths stand for the three forms of the frame: at 1440 the rail is extended, at 800 it is
// there but not extended, and at 500 there is none. The checks tie each picture to its form, so a
// changed breakpoint shows up as a failure and not just as a different picture.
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

    // Taken last because the sheet is left open; it goes with the window in TearDown.
    shell()->adaptiveShell()->showMoreSheet();
    save(QStringLiteral("shell_500x800_more"));
}

// The shared controls in the real window, in every look: the rail and the Gyms page's empty state (advanced mode
// lists every destination), a menu at its button, a sheet taller than the window with its Save in view and a
// drop-down opened; dark and light at 1440 x 900 and 500 x 800, and the dark look at twice the text size.
TEST_F(Screenshots, TheSharedControlsInEveryLook) {
    skipOnboarding();
    ProviderScope& scope = *bootstrap_->scope();
    scope.read(settingsRepositoryProvider)->setExperienceMode(QStringLiteral("advanced")).waitForFinished();
    ASSERT_TRUE(waitUntil([&] { return scope.read(experienceModeProvider) == ExperienceMode::advanced; }));
    // The name ends the file name, so it must differ between looks that share a palette: "dark"
    // and "dark_200" differ only in the text scale.
    const struct {
        bool dark;
        double textScale;
        const char* name;
    } looks[] = {{true, 1.0, "dark"}, {false, 1.0, "light"}, {true, 2.0, "dark_200"}};
    for (const auto& look : looks) {
        useTheme(look.dark ? ThemeMode::dark : ThemeMode::light);
        ThemeHost::instance().setTextScaleOverride(look.textScale);
        for (const QSize& size : kSizes) {
            resizeTo(size.width(), size.height());
            const QString suffix = sizeName(size) + QLatin1Char('_') + QLatin1String(look.name);
            AdaptiveShell* frame = shell()->adaptiveShell();
            // Holds a copy, because the list that forWorkspace() gives may not outlive the loop
            // over it.
            std::optional<TvlDestination> gyms;
            for (const TvlDestination& d : TvlDestinations::forWorkspace(Workspace::individual, ExperienceMode::advanced)) {
                if (d.key == QStringLiteral("gym")) gyms = d;
            }
            ASSERT_TRUE(gyms);
            // Calls the frame's own selection callback instead of clicking an entry, so the same
            // step works at 500 x 800, where there is no rail to click.
            frame->config().onSelect(*gyms);
            // Two waits, since the shell can name the new destination before the page has found
            // out that there are no gyms and shows its empty state.
            ASSERT_TRUE(waitUntil([&] { return shell()->shownKey() == QStringLiteral("gym"); }));
            ASSERT_TRUE(waitUntil([&] {
                auto* empty = window_->findChild<QWidget*>(QStringLiteral("gymsScreenEmpty"));
                return empty && empty->isVisible();
            }));
            save(QStringLiteral("controls_gyms_empty_") + suffix);

            // A menu at a button of the app bar, as the options of a plan or an exercise open.
            QWidget* anchor = frame->appBar()->findChildren<QToolButton*>().value(0);
            // value(0) gives null for an empty list, so an app bar without tool buttons fails the
            // test here instead of crashing it.
            ASSERT_NE(anchor, nullptr);
            auto* menu = new QWidget();
            auto* rows = new QVBoxLayout(menu);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(0);
            rows->addWidget(new ListTile(icon(u"trending_up"), QStringLiteral("How this progresses"), {}, menu));
            rows->addWidget(new ListTile(icon(u"close"), QStringLiteral("Remove from this day"), {}, menu));
            OverlayHost::of(window_.get()).showMenu(menu, anchor);
            save(QStringLiteral("controls_menu_") + suffix);
            OverlayHost::of(window_.get()).modalLayers().last()->close();
            ASSERT_TRUE(waitUntil([&] { return OverlayHost::of(window_.get()).modalLayers().isEmpty(); }));

            // The date picker, which must fit a narrow window also at twice the text size.
            showDatePicker(window_.get(), {QStringLiteral("Date of birth"), QDate(1900, 1, 1), QDate(2026, 12, 19),
                                           QDate(1990, 5, 4)},
                           [](QDate) {});
            save(QStringLiteral("controls_date_picker_") + suffix);
            OverlayHost::of(window_.get()).modalLayers().last()->close();
            ASSERT_TRUE(waitUntil([&] { return OverlayHost::of(window_.get()).modalLayers().isEmpty(); }));

            // A sheet of many fields with its Save kept in view, and a drop-down in it opened.
            auto* sheet = new QWidget();
            auto* column = new QVBoxLayout(sheet);
            column->setContentsMargins(0, 0, 0, 0);
            auto* scheme = new QComboBox(sheet);
            scheme->addItems({QStringLiteral("Linear"), QStringLiteral("Double progression"),
                              QStringLiteral("Wave loading"), QStringLiteral("Top set and back-off")});
            column->addWidget(scheme);
            for (int i = 1; i <= 16; ++i) {
                auto* field = new QLineEdit(sheet);
                field->setPlaceholderText(QStringLiteral("Set %1").arg(i));
                column->addWidget(field);
            }
            column->addWidget(new TvlButton(QStringLiteral("Save the sets"), TvlButton::Variant::filled, sheet));
            BottomSheet* layer = OverlayHost::of(window_.get()).showBottomSheet(sheet);
            // The sheet slides in, and save() waits for theme blends but not for this movement. A
            // slide of 1.0 means it has arrived.
            ASSERT_TRUE(waitUntil([&] { return layer->slide() >= 1.0; }));
            save(QStringLiteral("controls_tall_sheet_") + suffix);
            scheme->showPopup();
            ASSERT_TRUE(waitUntil([&] { return scheme->view()->isVisible(); }));
            QCoreApplication::processEvents();
            // The popup is a window of its own: drawn into the picture where it lies over the window.
            QImage picture = window_->grab().toImage();
            {
                // Both corners are taken in screen coordinates and subtracted to get the popup's
                // place in the picture: with the window at (100, 100) and the popup at (340, 400),
                // it is drawn at (240, 300). The block around the painter ends it before the image
                // is saved.
                QPainter painter(&picture);
                QWidget* popup = scheme->view()->window();
                painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - window_->mapToGlobal(QPoint(0, 0)), popup->grab());
            }
            // Saved directly and not through save(), which takes the window alone and would leave
            // the drop-down out.
            ASSERT_TRUE(picture.save(QDir(test::screenshotDir())
                                         .filePath(QStringLiteral("controls_drop_down_") + suffix + QStringLiteral(".png"))));
            // The popup is hidden before the sheet is closed, because the drop-down it belongs to
            // is a child of that sheet.
            scheme->hidePopup();
            OverlayHost::of(window_.get()).modalLayers().last()->close();
            ASSERT_TRUE(waitUntil([&] { return OverlayHost::of(window_.get()).modalLayers().isEmpty(); }));
        }
    }
    // ThemeHost is shared by the whole process, so without this the tests that run afterwards
    // would be drawn with the last look's double text size.
    ThemeHost::instance().setTextScaleOverride(std::nullopt);
}

TEST_F(Screenshots, LightThemeAndCoachWorkspace) {
    skipOnboarding();
    ProviderScope& scope = *bootstrap_->scope();
    // Waits below only until the provider reports the light theme; the blend on screen is left to
    // save(), which waits for it before each picture.
    scope.read(settingsRepositoryProvider)->setThemeMode(ThemeMode::light).waitForFinished();
    scope.read(settingsRepositoryProvider)->setWorkspaceMode(WorkspaceMode::both).waitForFinished();
    ASSERT_TRUE(waitUntil([&] { return scope.read(themeModeProvider) == ThemeMode::light; }));
    for (const QSize& size : kSizes) {
        resizeTo(size.width(), size.height());
        save(QStringLiteral("shell_light_") + sizeName(size));
    }
    // Switching to the coach's side relies on the workspace mode "both" stored above. The key of
    // the shown destination tells when the shell has followed.
    scope.notifier(activeWorkspaceProvider).toggle();
    ASSERT_TRUE(waitUntil([&] { return shell()->shownKey() == QStringLiteral("coach_dashboard"); }));
    for (const QSize& size : kSizes) {
        resizeTo(size.width(), size.height());
        save(QStringLiteral("shell_light_coach_") + sizeName(size));
    }
}

TEST_F(Screenshots, TheSearchWithHitsOfSeveralKinds) {
    skipOnboarding();
    ProviderScope& scope = *bootstrap_->scope();
    scope.read(settingsRepositoryProvider)->setWorkspaceMode(WorkspaceMode::both).waitForFinished();
    // Puts in rows of three kinds, exercises, a food and a client, whose names all contain "be",
    // so that a single query finds every kind. Waiting for the job to finish makes sure the rows
    // are there before the first search.
    scope.read(databaseProvider)
        ->run([](Connection& c) {
            for (const char* name : {"Bench press", "Incline bench press", "Bent-over row"}) {
                test::insertRow(c, QStringLiteral("exercises"), QLatin1String(name),
                                {{QStringLiteral("kind"), QStringLiteral("strength")}});
            }
            test::insertRow(c, QStringLiteral("foods"), QStringLiteral("Beetroot, boiled"),
                            {{QStringLiteral("archived"), qint64{0}}, {QStringLiteral("category"), QStringLiteral("Vegetables")}});
            test::insertRow(c, QStringLiteral("clients"), QStringLiteral("Bella Martin"),
                            {{QStringLiteral("display_name"), QStringLiteral("Bella Martin")},
                             {QStringLiteral("email"), QStringLiteral("bella@example.org")}});
        })
        .waitForFinished();
    for (const bool dark : {true, false}) {
        useTheme(dark ? ThemeMode::dark : ThemeMode::light);
        for (const QSize& size : kSizes) {
            resizeTo(size.width(), size.height());
            TopPanel* panel = showGlobalSearch(shell(), scope);
            auto* view = qobject_cast<GlobalSearchView*>(panel->content());
            ASSERT_EQ(view->message(), QStringLiteral("Type at least two letters."));
            QCoreApplication::sendPostedEvents();
            save(QStringLiteral("search_empty_%1_%2").arg(sizeName(size), themeName(dark)));
            // Two letters are the fewest the view's own message asks for, so this is the shortest
            // query that can bring hits.
            view->field()->setText(QStringLiteral("be"));
            view->searchNow();
            // Needs both conditions: a search that has ended without hits is not the picture
            // wanted, and then the wait runs out and fails the test.
            ASSERT_TRUE(waitUntil([view] { return !view->isSearching() && !view->hitRows().isEmpty(); }));
            save(QStringLiteral("search_%1_%2").arg(sizeName(size), themeName(dark)));
            panel->close();
            ASSERT_TRUE(waitUntil([&] { return OverlayHost::of(window_.get()).modalLayers().isEmpty(); }));
        }
    }
}

TEST_F(Screenshots, TheTodayLayoutSheet) {
    skipOnboarding();
    ProviderScope& scope = *bootstrap_->scope();
    for (const bool dark : {true, false}) {
        useTheme(dark ? ThemeMode::dark : ThemeMode::light);
        for (const QSize& size : kSizes) {
            resizeTo(size.width(), size.height());
            BottomSheet* sheet = showDashboardLayoutSheet(shell(), scope);
            auto* content = qobject_cast<DashboardLayoutSheet*>(sheet->content());
            // The layout is read after the sheet opens and the sheet slides in meanwhile, so
            // either can finish last. The picture needs both.
            ASSERT_TRUE(waitUntil([&] { return content->shownLayout().has_value() && sheet->slide() >= 1.0; }));
            save(QStringLiteral("today_layout_%1_%2").arg(sizeName(size), themeName(dark)));
            // Gone before the next picture, and before the provider scope it watches ends with the test.
            const QPointer<BottomSheet> closed(sheet);
            sheet->close();
            // The QPointer turns null only when the sheet is really destroyed, not when it is
            // closed. Deletions asked for with deleteLater() are normally held until control is
            // back in the event loop, so they are delivered here by hand on each try.
            ASSERT_TRUE(waitUntil([&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return closed.isNull();
            }));
        }
    }
}

// Goes through the life of a lock in order: the settings and the dialog while no lock is set, then
// the lock screen, then the dialog that appears once a lock exists. The order matters, since the
// same switch opens a different dialog before and after.
TEST_F(Screenshots, SettingsAndTheLockDialogsAndScreen) {
    skipOnboarding();
    ProviderScope& scope = *bootstrap_->scope();
    for (const bool dark : {true, false}) {
        useTheme(dark ? ThemeMode::dark : ThemeMode::light);
        resizeTo(1440, 900);
        shell()->adaptiveShell()->config().onOpenSettings();
        // The screen can be found before its content is in place, so the test also asks whether it
        // is built; the scroll area is looked up after that.
        ASSERT_TRUE(waitUntil([&] {
            const auto* settings = window_->findChild<SettingsScreen*>();
            return settings && settings->isBuilt();
        }));
        auto* scroll = window_->findChild<QScrollArea*>(QStringLiteral("settingsScroll"));
        ASSERT_NE(scroll, nullptr);
        for (const QSize& size : kSizes) {
            resizeTo(size.width(), size.height());
            const QString tail = sizeName(size) + QLatin1Char('_') + themeName(dark);
            scroll->verticalScrollBar()->setValue(0);
            save(QStringLiteral("settings_") + tail);
            // The maximum is read anew for each picture because it depends on the window's size:
            // content 2400 high in a view of 800 scrolls up to 1600, so the middle picture starts
            // at 800.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
            save(QStringLiteral("settings_middle_") + tail);
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            save(QStringLiteral("settings_bottom_") + tail);

            // The set-lock dialog as it opens and after a refused try.
            auto* lockSwitch = window_->findChild<QWidget*>(QStringLiteral("appLockSwitch"));
            ASSERT_NE(lockSwitch, nullptr);
            scroll->ensureWidgetVisible(lockSwitch);
            QTest::mouseClick(lockSwitch, Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return !OverlayHost::of(window_.get()).modalLayers().isEmpty(); }));
            save(QStringLiteral("lock_set_dialog_") + tail);
            auto* dialog = OverlayHost::of(window_.get()).modalLayers().last();
            // The entry "12" is refused, so no lock gets stored and the dialog stays open with its
            // error. That keeps the switch off, and the next round gets the set-lock dialog again.
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("newLockEntry")), QStringLiteral("12"));
            qobject_cast<TvlDialog*>(dialog)->buttons().last()->click();
            save(QStringLiteral("lock_set_dialog_error_") + tail);
            dialog->close();
            ASSERT_TRUE(waitUntil([&] { return OverlayHost::of(window_.get()).modalLayers().isEmpty(); }));
        }
    }

    // A lock set the way the card sets it: the window locks at once, the first time. Then, unlocked, the dialog
    // that asks for the lock before it is removed.
    const DerivedLock lock = test::await(AppLock(storage_).derive(QStringLiteral("2468")));
    // The lock is kept in two places: the verifier in the secure storage and the parameters in the
    // settings. The verifier is written first, so by the time the settings say that a lock is on
    // there is something to check an entry against.
    test::await(storage_->write(AppLock::verifierKey, lock.verifier));
    test::await(scope.read(settingsRepositoryProvider)->setAppLock(true, lock.params));
    ASSERT_TRUE(waitUntil([&] { return scope.read(settingsProvider).value().appLockEnabled; }));
    scope.notifier(lockedProvider).lock();
    // The shell leaving the window is the sign that the lock screen has taken its place.
    ASSERT_TRUE(waitUntil([&] { return window_->findChild<HomeShell*>() == nullptr; }));
    for (const bool dark : {true, false}) {
        useTheme(dark ? ThemeMode::dark : ThemeMode::light);
        for (const QSize& size : kSizes) {
            resizeTo(size.width(), size.height());
            save(QStringLiteral("lock_screen_") + sizeName(size) + QLatin1Char('_') + themeName(dark));
        }
    }
    // Unlocks through the notifier, without typing the lock. The settings have to be opened again
    // afterwards, because the shell that showed them is gone.
    scope.notifier(lockedProvider).unlock();
    ASSERT_TRUE(waitUntil([&] { return shell() != nullptr; }));
    shell()->adaptiveShell()->config().onOpenSettings();
    ASSERT_TRUE(waitUntil([&] { return window_->findChild<QWidget*>(QStringLiteral("appLockSwitch")) != nullptr; }));
    for (const bool dark : {true, false}) {
        useTheme(dark ? ThemeMode::dark : ThemeMode::light);
        for (const QSize& size : kSizes) {
            resizeTo(size.width(), size.height());
            const QString tail = sizeName(size) + QLatin1Char('_') + themeName(dark);
            auto* lockSwitch = window_->findChild<QWidget*>(QStringLiteral("appLockSwitch"));
            ASSERT_NE(lockSwitch, nullptr);
            window_->findChild<QScrollArea*>(QStringLiteral("settingsScroll"))->ensureWidgetVisible(lockSwitch);
            QTest::mouseClick(lockSwitch, Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return !OverlayHost::of(window_.get()).modalLayers().isEmpty(); }));
            save(QStringLiteral("lock_confirm_dialog_") + tail);
            // Closed without an answer, so the lock stays on and the next round's click asks for
            // it again.
            OverlayHost::of(window_.get()).modalLayers().last()->close();
            ASSERT_TRUE(waitUntil([&] { return OverlayHost::of(window_.get()).modalLayers().isEmpty(); }));
        }
    }
}

}  // namespace
}  // namespace tvl
