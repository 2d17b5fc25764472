/*
 * Keeps either the content or the lock screen in one layout, deleting the one and building the
 * other as the lock changes. rebuild() chooses between them from the settings row and
 * lockedProvider as it watches them. Application state changes and events of the surrounding
 * window both go to handleLifecycle, which notes in leftAt_ when the program went away and, on
 * return, may lock through lockedProvider; it does not touch the widgets itself.
 */
#include "features/settings/lock_gate.h"

#include "features/settings/lock_screen.h"
#include "platform/ui/show_when_parent_shows.h"
#include "state/security/lock_providers.h"
#include "state/services/platform_providers.h"
#include "state/settings/settings_providers.h"

#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace tvl {

TvlLockGate::TvlLockGate(ProviderScope& scope, ChildFactory child, QWidget* parent, Clock clock)
    : ConsumerWidget(scope, parent), factory_(std::move(child)), clock_(std::move(clock)) {
    setObjectName(QStringLiteral("lockGate"));
    if (!clock_) clock_ = [clock = scope.read(clockProvider)] { return clock->monotonicMs(); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        switch (state) {
        case Qt::ApplicationActive: handleLifecycle(AppLifecycle::resumed); break;
        case Qt::ApplicationInactive: handleLifecycle(AppLifecycle::inactive); break;
        case Qt::ApplicationHidden: handleLifecycle(AppLifecycle::hidden); break;
        case Qt::ApplicationSuspended: handleLifecycle(AppLifecycle::paused); break;
        }
    });
    // Decided now, before the content is first built.
    rebuild();
}

TvlLockGate::~TvlLockGate() {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
}

void TvlLockGate::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    // On desktop systems the application state only says active or inactive; being minimised or hidden shows in
    // the window's own events.
    QWidget* w = window();
    // A gate moved to another window is shown again there, so the filter follows it. A gate that
    // is its own window gets no filter.
    if (w == watchedWindow_ || w == this) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = w;
    w->installEventFilter(this);
}

bool TvlLockGate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_) {
        if (event->type() == QEvent::WindowStateChange) {
            handleLifecycle(watchedWindow_->isMinimized() ? AppLifecycle::hidden : AppLifecycle::resumed);
        } else if (event->type() == QEvent::Hide) {
            handleLifecycle(AppLifecycle::hidden);
        } else if (event->type() == QEvent::Show && !watchedWindow_->isMinimized()) {
            handleLifecycle(AppLifecycle::resumed);
        }
    }
    return ConsumerWidget::eventFilter(watched, event);
}

void TvlLockGate::handleLifecycle(AppLifecycle state) {
    const auto& row = read(settingsProvider).valueOrNull();
    if (!row || !row->appLockEnabled) return;
    switch (state) {
    case AppLifecycle::hidden:
    // A later report replaces the earlier time, as the window and the application can both tell of
    // one absence.
    case AppLifecycle::paused: leftAt_ = clock_(); break;
    case AppLifecycle::resumed:
        if (leftAt_) {
            // With a timeout of 60 s and leftAt_ at 5000, a return at 65000 locks and one at 64999
            // does not. Clearing leftAt_ afterwards makes a second resumed report of the same
            // return do nothing.
            if (clock_() - *leftAt_ >= row->appLockTimeoutSeconds * 1000) notifier(lockedProvider).lock();
            leftAt_.reset();
        }
        break;
    case AppLifecycle::inactive:
    case AppLifecycle::detached: break;
    }
}

void TvlLockGate::rebuild() {
    const auto& row = watch(settingsProvider).valueOrNull();
    const bool on = row && row->appLockEnabled;
    // startLocked_ is never set back, so this runs once per gate, at the first row with the lock
    // on. Locking before lockedProvider is read below lets this same pass show the lock screen.
    if (on && !startLocked_) {
        startLocked_ = true;
        notifier(lockedProvider).lock();
    }
    const bool locked = on && watch(lockedProvider);
    if (!locked) {
        delete lockScreen_.data();
        if (!child_ && factory_) {
            child_ = factory_(this);
            layout()->addWidget(child_);
            setShown(child_, true);
        }
        return;
    }
    // The QPointer turns null on its own, so the next unlocked pass builds new content.
    delete child_.data();
    if (!lockScreen_) {
        lockScreen_ = new LockScreen(scope(), row->appLockKdfParams, this);
        layout()->addWidget(lockScreen_);
        setShown(lockScreen_, true);
    } else {
        static_cast<LockScreen*>(lockScreen_.data())->setParams(row->appLockKdfParams);
    }
}

}  // namespace tvl
