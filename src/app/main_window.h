#pragma once

#include "app/single_instance.h"

#include <QWidget>

#include <functional>

namespace tvl {

class Bootstrap;

// The program's one window, shaped before its first frame: 1440 x 900, at least 480 x 600, centred, the
// platform's normal title bar.
class MainWindow final : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* content, QWidget* parent = nullptr);
    // Shows the window and gives it the keyboard focus.
    void present();
    // Shows the window once `bootstrap` has its first screen and no view on it waits for its first value (see
    // PendingContent), or after `capMs` when that takes longer (a first start assembling the food library shows its
    // splash then), so a normal start paints the screen the user works in, filled in, as its first frame instead of
    // a splash and placeholders for a few frames, and shows children before the window is mapped.
    void presentWhenReady(Bootstrap* bootstrap, int capMs = defaultCapMs);
    // As presentWhenReady, while `lock` may still be taking the data folder: its write goes through to the disk, which
    // a busy disk can hold up for seconds, and the window does not wait for it (its database does; the splash shows
    // after the cap meanwhile). Once the attempt has ended, `instance` claims the folder from it (from the event loop);
    // where another copy holds the folder, the window is withdrawn, that copy comes forward (see
    // SingleInstance::goOn) and `stop` is called. `instance` and `lock` outlive the window.
    void presentWhileClaiming(Bootstrap* bootstrap, SingleInstance& instance, SingleInstance::LockAhead& lock,
                              std::function<void()> stop, int capMs = defaultCapMs);
    // Hides the window for good: a presentation asked for earlier no longer shows it.
    void withdraw();

    static constexpr int defaultCapMs = 300;

private:
    static constexpr int backingStoreBands = 4;

    // Fills band `band` of the window's buffer for its first frame and asks for the next one in a later turn.
    void prepareBackingStore(int band);
    // Polishes and lays out every widget that the show will show, at the size it has now, so that the show finds
    // nothing left to do but to map and paint the window.
    void layOutBeforeShowing();
    void presentNextTurn();

    bool presented_ = false;
    bool presentQueued_ = false;
    bool withdrawn_ = false;
};

}  // namespace tvl
