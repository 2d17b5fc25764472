// The yardstick for the start-up figures: an empty Qt Widgets window of the program's size, built with the same
// compiler and flags and measured by the same probe.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Empty"));
    window.resize(1440, 900);
    window.show();
    return app.exec();
}
