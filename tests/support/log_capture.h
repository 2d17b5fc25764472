#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tvl::test {

// Collects every message Qt logs while it lives (qDebug, qWarning and the rest), instead of printing them. One at
// a time; messages from other threads are collected too.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList messages() const;
    QString all() const { return messages().join(QLatin1Char('\n')); }

private:
    QtMessageHandler previous_;
};

}  // namespace tvl::test
