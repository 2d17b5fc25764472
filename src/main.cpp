#include "data/database/tvl_database.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvolin"));
    QApplication::setOrganizationName(QStringLiteral("Tarvolin"));

    tvl::TvlDatabase database;

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tarvolin"));
    window.resize(1440, 900);
    window.setMinimumSize(480, 600);
    auto* status = new QLabel(QStringLiteral("Opening the database\u2026"), &window);
    status->setTextFormat(Qt::PlainText);
    status->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(status);
    if (const QScreen* screen = window.screen()) {
        window.move(screen->availableGeometry().center() - window.rect().center());
    }
    window.show();
    window.activateWindow();

    QPointer<QLabel> guard(status);
    database
        .run([&database](tvl::Connection& c) {
            return c.select(database.appSettings()).getSingle();
        })
        .then(&window,
              [guard](const tvl::AppSetting& settings) {
                  if (guard) guard->setText(QStringLiteral("Database ready (theme %1)").arg(settings.themeName));
              })
        .onFailed(&window, [guard](const std::exception& e) {
            if (guard) {
                guard->setText(QStringLiteral("Tarvolin could not open its database\n") +
                               QString::fromUtf8(e.what()));
            }
        });
    return app.exec();
}
