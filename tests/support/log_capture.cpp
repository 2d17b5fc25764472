/*
 * Qt's message handler is a plain function, so the messages go to a list shared by the whole
 * process and guarded by a mutex.
 */
#include "support/log_capture.h"

#include <QMutex>
#include <QMutexLocker>

namespace tvl::test {

namespace {

QMutex mutex;
QStringList captured;

void collect(QtMsgType, const QMessageLogContext&, const QString& message) {
    const QMutexLocker lock(&mutex);
    captured << message;
}

}  // namespace

LogCapture::LogCapture() {
    {
        // Emptied before the handler is installed, so nothing from an earlier capture remains.
        const QMutexLocker lock(&mutex);
        captured.clear();
    }
    previous_ = qInstallMessageHandler(collect);
}

LogCapture::~LogCapture() { qInstallMessageHandler(previous_); }

QStringList LogCapture::messages() const {
    const QMutexLocker lock(&mutex);
    return captured;
}

}  // namespace tvl::test
