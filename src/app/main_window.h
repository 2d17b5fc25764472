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
};

}  // namespace tvl
