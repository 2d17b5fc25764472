#include <QApplication>

#include <gtest/gtest.h>

#include <ctime>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

// Every test binary runs inside a QApplication, so futures, watched queries and widgets can deliver to the UI
// thread as they do in the program. Unless the caller chose otherwise, tests run offscreen, with a fixed locale,
// and in a time zone that has daylight-saving changes, so day arithmetic is tested where it can go wrong. The
// common umask 022 is set so that files created open to others show as such: a stricter one of the caller would
// make the tests of owner-only files pass whatever the program does.
int main(int argc, char** argv) {
#if defined(Q_OS_UNIX)
    ::umask(022);
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", "Europe/Berlin");
    if (qEnvironmentVariableIsEmpty("LC_ALL")) qputenv("LC_ALL", "C.UTF-8");
    tzset();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
