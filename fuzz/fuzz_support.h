#pragma once

// What the fuzz targets share: the input as bytes, the check of a property every accepted input must have, and
// the Qt application object for readers that load plugins or hand work to a thread.

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tvl::fuzz {

// The input without a copy and without a terminating zero, so a read one byte past its end is caught.
inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Ends the run as a crash, which makes libFuzzer keep the input.
[[noreturn]] inline void fail(const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "\n*** %s%s%s\n", what, detail.isEmpty() ? "" : ": ", qPrintable(detail));
    std::abort();
}

inline void require(bool holds, const char* what) {
    if (!holds) fail(what);
}

// Creates the application object once, without libFuzzer's own options (Qt would read some of them as its own).
// Qt's picture readers warn about every damaged file; at thousands of inputs a second only critical messages are
// worth the log (a fatal one still ends the run).
inline void startQt(char*** argv) {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    static int argc = 1;
    static char* args[] = {(*argv)[0], nullptr};
    static QCoreApplication app(argc, args);
}

}  // namespace tvl::fuzz
