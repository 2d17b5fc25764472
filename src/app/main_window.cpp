#include "app/main_window.h"

#include "app/bootstrap.h"
#include "platform/ui/pending_content.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace tvl {

MainWindow::MainWindow(QWidget* content, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Tarvolin"));
    // The window shows the application's icon, which comes a moment after start (applyAppIdentity).
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowNoState);
    setAutoFillBackground(true);
    resize(1440, 900);
    setMinimumSize(480, 600);
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(this);
    layout->addWidget(content);
}

void MainWindow::present() {
    presented_ = true;
    show();
    // Showing sends the first resize events, whose handlers ask for layouts again (page insets that follow the
    // width, scroll bars that a taller content needs): those run now, so the first frame is laid out as the next
    // ones are and is not painted a second time.
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    raise();
    activateWindow();
}

void MainWindow::prepareBackingStore() {
    // The first frame's buffer is new memory, and the first write to each of its pages costs the UI thread a fault:
    // for a whole window a few milliseconds of the frame. Filled here with the window's own background, never shown
    // (the first frame paints all of it before anything reaches the screen), it is in place when that frame comes.
    QBackingStore* store = backingStore();
    if (!store) return;
    const QRect all(QPoint(0, 0), size());
    store->resize(all.size());
    store->beginPaint(all);
    if (QPaintDevice* device = store->paintDevice()) {
        QPainter painter(device);
        painter.fillRect(all, palette().window());
    }
    store->endPaint();
}

void MainWindow::presentWhenReady(Bootstrap* bootstrap, int capMs) {
    const auto ready = [bootstrap] {
        return (!bootstrap || bootstrap->hasFirstScreen()) && PendingContent::instance().isEmpty();
    };
    if (ready()) {
        present();
        return;
    }
    QPointer<MainWindow> self(this);
    // Making the window on the platform takes milliseconds of the UI thread and round trips to the display server.
    // Done now, while the database opens, it is off the way to the first frame, whose show then only maps it.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self || self->presented_) return;
            self->create();
            self->prepareBackingStore();
        },
        Qt::QueuedConnection);
    const auto once = [self] {
        if (self && !self->presented_) self->present();
    };
    // Queued: the last view to get its value may be in the middle of its own update when it says so.
    const auto whenReady = [ready, once] {
        if (ready()) once();
    };
    connect(bootstrap, &Bootstrap::firstScreenShown, this, whenReady, Qt::QueuedConnection);
    connect(&PendingContent::instance(), &PendingContent::settled, this, whenReady, Qt::QueuedConnection);
    QTimer::singleShot(capMs, this, once);
}

}  // namespace tvl
