#pragma once

// A wall-clock time in the test time zone (test_main.cpp sets one with daylight-saving changes).

#include <QDateTime>

namespace tvl::test {

inline QDateTime localTime(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), Qt::LocalTime);
}

}  // namespace tvl::test
