#include "app/tvl_app.h"

#include "app/navigation/adaptive_shell.h"
#include "app/navigation/destination_body.h"
#include "app/startup_pages.h"
#include "features/coach/billing/billing_openers.h"
#include "features/coach/check_ins/check_in_openers.h"
#include "features/coach/clients/client_openers.h"
#include "features/coach/documents/documents_screen.h"
#include "features/coach/feedback/client_feedback_screen.h"
#include "features/onboarding/onboarding_screen.h"
#include "features/search/global_search.h"
#include "features/settings/lock_gate.h"
#include "platform/ui/focus_ring.h"
#include "platform/ui/motion.h"
#include "platform/ui/show_when_parent_shows.h"
#include "platform/ui/theme_host.h"
#include "system_tables.g.h"

#include <QApplication>
#include <QVBoxLayout>

namespace tvl {

RootView decideRoot(const AsyncValue<AppSetting>& settings, bool needsOnboarding,
                    const AsyncValue<ContentInstallReport>& install) {
    if (settings.isLoading()) return RootView::splash;
    if (settings.hasError()) return RootView::startupFailure;
    if (needsOnboarding) return RootView::onboarding;
    if (install.isLoading()) return RootView::installSplash;
    if (install.hasError()) return RootView::startupFailure;
    return RootView::shell;
}

bool platformPrefersDark() {
    const QPalette p = QGuiApplication::palette();
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

// --- Root ----------------------------------------------------------------------------------------------------------

namespace {

bool isSplash(RootView view) { return view == RootView::splash || view == RootView::installSplash; }

void showInstalling(SplashPage& splash) {
    splash.setMessage(QStringLiteral("Installing exercise library"));
    splash.setBarLabel(QStringLiteral("Installing exercise library"));
}

}  // namespace

Root::Root(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("root"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void Root::rebuild() {
    const AsyncValue<AppSetting>& settings = watch(settingsProvider);
    const bool needsOnboarding = watch(needsOnboardingProvider);
    // Watching the installer here is what starts it; it runs once for the life of the scope. Its one long job on the
    // database's worker would hold up whatever is queued behind it, so it is asked for once the settings are read.
    // Under the onboarding, which needs none of the libraries, it waits until the onboarding has been painted: a first
    // start's install writes every library, a long job that, run beside the window's first layout and paint,
    // competed with that frame for the cores and for the locks the threads share.
    if (install_ == Install::notYet && !settings.isLoading()) {
        install_ = needsOnboarding && !settings.hasError() ? Install::onceOnScreen : Install::wanted;
    }
    // An onboarding that is over (or settings that failed) before it was painted leaves nothing to wait for.
    if (install_ == Install::onceOnScreen && (!needsOnboarding || settings.hasError())) install_ = Install::wanted;
    // The shell's first screen reads the profile before its other values. Asked for here, ahead of the installer,
    // it is read on the worker while the shell is being built and is there when the shell asks for it.
    if (install_ != Install::notYet && !needsOnboarding && !settings.hasError()) watch(primaryProfileProvider);
    const AsyncValue<ContentInstallReport> install = install_ == Install::wanted
                                                         ? watch(contentInstallProvider)
                                                         : AsyncValue<ContentInstallReport>::loading();
    // A damaged page met by a read outranks everything: the screens would show the file's data incomplete.
    const std::exception_ptr damage = watch(databaseDamageProvider);
    const RootView view = damage ? RootView::startupFailure : decideRoot(settings, needsOnboarding, install);
    if (view == RootView::startupFailure) {
        failure_ = startupFailureText(damage ? damage : settings.hasError() ? settings.exception() : install.exception());
    }
    show(view);
    if (install_ == Install::onceOnScreen) installOncePainted(page_);
}

void Root::installOncePainted(QWidget* page) {
    if (!page || page == painting_) return;
    if (painting_) painting_->removeEventFilter(this);
    painting_ = page;
    page->installEventFilter(this);
}

bool Root::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched == painting_) {
        painting_->removeEventFilter(this);
        painting_ = nullptr;
        if (install_ == Install::onceOnScreen) {
            install_ = Install::wanted;
            // From a later turn, once this frame is on the screen.
            scheduleRebuild();
        }
    }
    return ConsumerWidget::eventFilter(watched, event);
}

void Root::show(RootView view) {
    shown_ = view;
    // The failure page is built again only when its wording changes (another failure arrived).
    if (built_ == view && (view != RootView::startupFailure || builtFailure_ == failure_)) return;
    // The splash says what it waits for in place: a page of its own would be made and laid out again for the same
    // look, on the way to the first screen (a warm start usually leaves this splash within a millisecond). A splash
    // not made yet says it once it is.
    if (view == RootView::installSplash && built_ == RootView::splash) {
        built_ = view;
        if (auto* splash = qobject_cast<SplashPage*>(page_.data())) showInstalling(*splash);
        Q_EMIT viewChanged(view);
        return;
    }
    // A splash is made only once the window shows the root: a start whose first screen is ready before the window
    // is shown never paints one, and would make and lay it out for nothing (see showEvent).
    if (isSplash(view) && !isVisible()) {
        dropPage();
        built_ = view;
        Q_EMIT viewChanged(view);
        return;
    }
    buildPage(view);
    Q_EMIT viewChanged(view);
}

void Root::buildPage(RootView page) {
    dropPage();
    built_ = page;
    builtFailure_ = failure_;
    QWidget* next = nullptr;
    switch (page) {
        case RootView::splash:
            next = new SplashPage(this);
            break;
        case RootView::installSplash: {
            auto* splash = new SplashPage(this);
            showInstalling(*splash);
            next = splash;
            break;
        }
        case RootView::startupFailure:
            next = new StartupFailurePage(failure_, this);
            break;
        case RootView::onboarding:
            next = new OnboardingScreen(scope(), this);
            break;
        case RootView::shell: {
            // The lock is outermost: while locked, the shell and its pages do not exist.
            ProviderScope* s = &scope();
            next = new TvlLockGate(
                *s,
                [s](QWidget* parent) {
                    auto* shell = new HomeShell(*s, parent);
                    installGlobalSearchShortcut(shell, *s);
                    return shell;
                },
                this);
            break;
        }
    }
    page_ = next;
    layout()->addWidget(next);
    setShown(next, true);
}

void Root::dropPage() {
    // The page goes at once from the screen: left visible until it is deleted, it would still be laid out and painted
    // under the next one.
    if (page_) {
        page_->hide();
        page_->deleteLater();
        page_ = nullptr;
    }
}

void Root::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    if (!page_ && built_ && isSplash(*built_)) buildPage(*built_);
}

// --- TvlApp --------------------------------------------------------------------------------------------------------

TvlApp::TvlApp(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    installSearchHitOpeners();
    installBillingOpeners();
    installCheckInOpeners();
    installClientOpeners();
    installDocumentOpeners();
    installFeedbackOpeners();
    HomeShell::setSearchHandler([](QWidget* shell) {
        auto* home = static_cast<HomeShell*>(shell);
        showGlobalSearch(home, home->scope());
    });
    setObjectName(QStringLiteral("tvlApp"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Watching the settings before the root does, the theme they hold is applied before the root builds its page
    // with them in the same turn: a first start, whose splash guessed another theme, then builds its first screen in
    // the stored theme instead of building it and restyling all of it at once.
    rebuild();
    root_ = new Root(scope, this);
    layout->addWidget(root_);
}

void TvlApp::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    // The outline sits on the window itself so it is drawn over dialogs and sheets too.
    if (!ring_) {
        ring_ = new FocusRing(window());
        ring_->show();
        rebuild();
    }
}

void TvlApp::rebuild() {
    const TvlTheme& light = watch(lightThemeProvider);
    const TvlTheme& dark = watch(darkThemeProvider);
    const ThemeMode mode = watch(themeModeProvider);
    const bool focus = watch(alwaysShowFocusProvider);
    const bool reduceMotion = watch(reduceMotionProvider);
    const AsyncValue<AppSetting>& settings = watch(settingsProvider);

    // Before the theme: a change of both at once then skips the blend too.
    Motion::setEnabled(!reduceMotion);
    const bool useDark = mode == ThemeMode::dark || (mode == ThemeMode::system && platformPrefersDark());
    ThemeHost& host = ThemeHost::instance();
    // Until the settings row is read the window keeps the theme the bootstrap chose for the splash (the last one
    // shown), rather than flashing the default theme in between. Only a change the user makes blends: the theme
    // that arrives with the settings row replaces the splash's at once.
    if (!settings.isLoading()) {
        host.apply(useDark ? dark : light, themeSettled_);
        themeSettled_ = true;
    }
    // The override replaces the platform's text scale only while a row is loaded that sets one.
    host.setTextScaleOverride(settings.hasData() ? settings.value().textScaleOverride : std::nullopt);
    if (ring_) ring_->setAlwaysShow(focus);
}

}  // namespace tvl
