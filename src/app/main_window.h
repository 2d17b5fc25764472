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
    void prepareBackingStore();

    bool presented_ = false;
};

}  // namespace tvl
