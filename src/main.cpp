#include "app/bootstrap.h"
#include "app/main_window.h"
#include "platform/ui/app_conventions.h"
#include "platform/ui/ui_resources.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvolin"));
    QApplication::setOrganizationName(QStringLiteral("Tarvolin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvolin"));
    tvl::applyAppConventions();
    tvl::initUiResources();

    tvl::MainWindow window(new tvl::Bootstrap(tvl::Bootstrap::Options{}));
    window.present();
    return app.exec();
}
