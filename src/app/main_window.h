#pragma once

#include <QWidget>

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
};

}  // namespace tvl
