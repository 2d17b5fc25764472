#pragma once

// Averages of what a profile ate over a run of days, counting only the days on which something was logged: a
// day without entries lowers the number of logged days, not the means.

#include <QDateTime>
#include <QList>

#include <optional>

namespace tvl {

struct RollingDay {
    QDateTime date;  // the day at local midnight
    bool logged = false;
    double energyKcal = 0;
    double proteinG = 0;
    double carbG = 0;
    double fatG = 0;
    std::optional<double> targetKcal = {};
    std::optional<double> targetProteinG = {};
    bool operator==(const RollingDay&) const = default;
};

struct RollingAverage {
    int days = 0;
    int loggedDays = 0;
    std::optional<double> energyKcal;
    std::optional<double> proteinG;
    std::optional<double> carbG;
    std::optional<double> fatG;
    // The targets of the latest day (by date) that has one.
    std::optional<double> targetKcal;
    std::optional<double> targetProteinG;
    bool operator==(const RollingAverage&) const = default;
};

// The days may come in any order; an empty list gives the empty average (no days, every figure none).
RollingAverage rollingAverageOf(const QList<RollingDay>& days);

}  // namespace tvl
