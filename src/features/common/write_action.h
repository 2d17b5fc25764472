#pragma once

// The one way a screen runs a write it starts (platform/futures.h holds the whole policy of acting and waiting). The
// controls that started it are disabled while it runs (or the sheet shows its busy mark) and enabled again when it
// ends; a failure shows in the window's snack bar with the error's own message; a success may call back. Nothing
// throws at the caller and no failure is dropped, also when the screen was closed meanwhile.
//
//     runAction(OverlayHost::of(this), {button}, [repo] { return repo->save(); }, [this] { close(); });

#include "platform/futures.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>

namespace tvl {

class OverlayHost;

// When a busy mark is taken away: when the action ends, or only when it fails (a sheet that closes after a success
// stays busy until it is gone).
enum class BusyUntil { end, failure };

// The controls an action disables while it runs. A container disables every child with it.
class ActionControls {
public:
    ActionControls() = default;
    ActionControls(std::initializer_list<QWidget*> controls) : controls_(controls) {}
    explicit ActionControls(QList<QWidget*> controls) : controls_(std::move(controls)) {}
    // A sheet that shows the action by a busy mark of its own instead: `mark(true)` when the action starts,
    // `mark(false)` when it ends (or fails, as `until` says), while `owner` still exists.
    static ActionControls busy(QWidget* owner, std::function<void(bool)> mark, BusyUntil until = BusyUntil::end) {
        ActionControls controls;
        controls.busyOwner_ = owner;
        controls.mark_ = std::move(mark);
        controls.until_ = until;
        return controls;
    }
    // The same controls, and a busy mark of `owner`'s as well (a save button that says "Building…").
    ActionControls withMark(QWidget* owner, std::function<void(bool)> mark) const {
        ActionControls both = *this;
        both.busyOwner_ = owner;
        both.mark_ = std::move(mark);
        return both;
    }
    const QList<QWidget*>& controls() const { return controls_; }
    QWidget* busyOwner() const { return busyOwner_; }
    const std::function<void(bool)>& mark() const { return mark_; }
    BusyUntil until() const { return until_; }

private:
    QList<QWidget*> controls_;
    QWidget* busyOwner_ = nullptr;
    std::function<void(bool)> mark_;
    BusyUntil until_ = BusyUntil::end;
};

namespace detail {

// One running action's hold on its controls. Several actions may hold one control; it is enabled again when the
// last of them ends, and only if it was enabled when the first began. A control that had the keyboard focus gets
// it back unless the focus went somewhere else meanwhile.
class RunningAction {
public:
    RunningAction(OverlayHost& host, const ActionControls& controls);
    ~RunningAction();
    RunningAction(const RunningAction&) = delete;
    RunningAction& operator=(const RunningAction&) = delete;

    // Give the controls back (once); a failure is also logged and shown.
    void succeeded();
    void failed(std::exception_ptr error);

private:
    void release(bool failed);

    QPointer<OverlayHost> host_;
    QPointer<QWidget> busyOwner_;
    std::function<void(bool)> mark_;
    BusyUntil until_ = BusyUntil::end;
    QList<QPointer<QWidget>> held_;
    QPointer<QWidget> focused_;
    QPointer<QWidget> focusMovedTo_;
    bool released_ = false;
};

}  // namespace detail

// Runs `start` (which returns a QFuture<T>) with `controls` disabled. When the future finishes, on the UI thread,
// the controls are enabled again (those still there), then `onSuccess` is called with the result (nothing for a
// void future), or the failure is shown in `host`'s snack bar. A `start` that throws counts as a failed future; a
// future cancelled without an error only gives the controls back. `onSuccess` must guard what it touches.
template <class Start, class OnSuccess = std::nullptr_t>
void runAction(OverlayHost& host, const ActionControls& controls, Start&& start, OnSuccess onSuccess = nullptr) {
    using Future = std::invoke_result_t<Start>;
    using T = FutureValueOf<Future>;
    auto running = std::make_shared<detail::RunningAction>(host, controls);
    Future future = futureFrom(std::forward<Start>(start));
    // The application is the watcher's parent, so the end is seen even when every control is gone by then.
    auto* watcher = new QFutureWatcher<T>(QCoreApplication::instance());
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, running, onSuccess = std::move(onSuccess)]() mutable {
                         watcher->deleteLater();
                         QFuture<T> f = watcher->future();
                         try {
                             f.waitForFinished();  // rethrows the write's error
                         } catch (...) {
                             running->failed(std::current_exception());
                             return;
                         }
                         running->succeeded();
                         if constexpr (!std::is_same_v<OnSuccess, std::nullptr_t>) {
                             if (f.isCanceled()) return;
                             try {
                                 if constexpr (std::is_void_v<T>) {
                                     onSuccess();
                                 } else {
                                     if (f.resultCount() > 0) onSuccess(f.result());
                                 }
                             } catch (...) {
                                 running->failed(std::current_exception());
                             }
                         }
                     });
    watcher->setFuture(future);
}

}  // namespace tvl
