#include "app/main_window.h"

#include "app/bootstrap.h"
#include "platform/ui/icons.h"
#include "platform/ui/pending_content.h"

#include <QAbstractScrollArea>
#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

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
    if (withdrawn_) return;
    presented_ = true;
    show();
    // Showing sends the first resize events, whose handlers ask for layouts again (page insets that follow the
    // width, scroll bars that a taller content needs): those run now, so the first frame is laid out as the next
    // ones are and is not painted a second time.
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    raise();
    activateWindow();
}

namespace {

// What showing a window does to each widget before it becomes visible, top down: polished, its layout placing its
// children at the size it has, then told of its place and size (the resize events that a hidden widget keeps until
// it shows). Widgets hidden on purpose are left out, as showing leaves them out.
void layOutHidden(QWidget& widget) {
    widget.ensurePolished();
    if (QLayout* layout = widget.layout()) layout->activate();
    if (widget.testAttribute(Qt::WA_PendingMoveEvent)) {
        widget.setAttribute(Qt::WA_PendingMoveEvent, false);
        QMoveEvent moved(widget.geometry().topLeft(), widget.geometry().topLeft());
        QCoreApplication::sendEvent(&widget, &moved);
    }
    if (widget.testAttribute(Qt::WA_PendingResizeEvent)) {
        widget.setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent resized(widget.size(), QSize());
        QCoreApplication::sendEvent(&widget, &resized);
    }
    // A scroll area shows or hides its scroll bars for the range its content has at this size in a later turn; the
    // show would meet that change. Asked now, its viewport takes its size in this pass or the next.
    if (qobject_cast<QAbstractScrollArea*>(&widget)) {
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(&widget, &request);
    }
    // A copy, as showing takes one: a resize event's handler may add a sibling.
    const QObjectList children = widget.children();
    for (QObject* child : children) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow() && !w->isHidden()) layOutHidden(*w);
    }
}

}  // namespace

void MainWindow::layOutBeforeShowing() {
    // The resize events' handlers ask for more layouts (as after showing, see present): scroll areas take theirs as
    // they come, the layouts of widgets not shown yet only from the next pass, which costs next to nothing where
    // nothing changed.
    for (int pass = 0; pass < 3; ++pass) {
        layOutHidden(*this);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

void MainWindow::presentNextTurn() {
    if (presented_ || presentQueued_) return;
    presentQueued_ = true;
    layOutBeforeShowing();
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<MainWindow>(this)] {
            if (self && !self->presented_) self->present();
        },
        Qt::QueuedConnection);
}

void MainWindow::prepareBackingStore(int band) {
    // The first frame's buffer is new memory, and the first write to each of its pages costs the UI thread a fault:
    // for a whole window a few milliseconds of the frame. Filled here with the window's own background, never shown
    // (the first frame paints all of it before anything reaches the screen), it is in place when that frame comes.
    // A band of it in each turn, so that no turn takes all those faults at once.
    QBackingStore* store = backingStore();
    if (!store || presented_) return;
    if (band == 0) store->resize(size());
    const int rows = (height() + backingStoreBands - 1) / backingStoreBands;
    const QRect part(0, band * rows, width(), std::min(rows, height() - band * rows));
    if (part.isEmpty()) return;
    store->beginPaint(part);
    if (QPaintDevice* device = store->paintDevice()) {
        QPainter painter(device);
        painter.fillRect(part, palette().window());
    }
    store->endPaint();
    if (band + 1 >= backingStoreBands) return;
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<MainWindow>(this), band] {
            if (self) self->prepareBackingStore(band + 1);
        },
        Qt::QueuedConnection);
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
            // The arrow the window shows is read from the cursor theme on first use: now, rather than in the show.
            if (QWindow* handle = self->windowHandle()) handle->setCursor(self->cursor());
            // So is the icon font, from the program's resources: one icon drawn aside reads it here, not in the first
            // frame.
            iconPixmap(icon(u"settings"), self->palette().windowText().color(), 24);
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self) self->prepareBackingStore(0);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    // The window is laid out in one turn and shown and painted in the next: together they made the longest turn of
    // the start.
    const auto once = [self] {
        if (self) self->presentNextTurn();
    };
    // Queued: the last view to get its value may be in the middle of its own update when it says so.
    const auto whenReady = [ready, once] {
        if (ready()) once();
    };
    connect(bootstrap, &Bootstrap::firstScreenShown, this, whenReady, Qt::QueuedConnection);
    connect(&PendingContent::instance(), &PendingContent::settled, this, whenReady, Qt::QueuedConnection);
    QTimer::singleShot(capMs, this, once);
}

void MainWindow::presentWhileClaiming(Bootstrap* bootstrap, SingleInstance& instance, SingleInstance::LockAhead& lock,
                                      std::function<void()> stop, int capMs) {
    presentWhenReady(bootstrap, capMs);
    lock.whenDecided(this, [this, &instance, &lock, stop = std::move(stop)] {
        if (!instance.goOn(lock.attempt(), [this] { withdraw(); })) stop();
    });
}

void MainWindow::withdraw() {
    withdrawn_ = true;
    hide();
}

}  // namespace tvl
