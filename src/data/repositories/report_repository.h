#pragma once

// Figures the reports and the session summary divide up. Only reads; nothing here writes.

#include "data/database/tvl_database.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

namespace tvl {

// How a session's work divides over the body regions of its exercises' muscles.
struct RegionWork {
    // Region key to amount, in the order the regions were first reached (exercises in session order, then by key).
    QList<std::pair<QString, double>> byRegion;
    // True when the amounts are load × reps; false when they are set counts because nothing carried a weight.
    bool byVolume = false;

    bool operator==(const RegionWork&) const = default;
};

class ReportRepository {
public:
    explicit ReportRepository(std::shared_ptr<TvlDatabase> db) : db_(std::move(db)) {}

    // Per exercise of the session, the volume (load × reps, a missing value as 0) and the count of its completed
    // sets that are not warm-ups, credited to every region its muscle targets reach, once per exercise and region
    // with the strongest role: 1 for a primary, 0.5 for a secondary and 0.25 for any other role. The volumes when
    // they add up to more than zero, otherwise the set counts.
    QFuture<RegionWork> regionWorkForSession(QString sessionUuid) const;

    static RegionWork readRegionWork(Connection& c, const QString& sessionUuid);

private:
    std::shared_ptr<TvlDatabase> db_;
};

}  // namespace tvl
