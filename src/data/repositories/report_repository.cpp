/*
 * Divides one session's work over the body regions it trained. One query sums the completed sets
 * beyond warm-ups per exercise entry, a second gives the regions each entry's exercise reaches
 * with the weight of its strongest role, and the two are joined in memory by the entry's uuid.
 * Volumes and set counts are built side by side, because which of them applies is known only once
 * the last entry has been added. The call that returns a future runs the static reader as a job on
 * the database.
 */
#include "data/repositories/report_repository.h"

#include <QHash>

namespace tvl {

namespace {

struct EntryWork {
    double volume = 0;
    double sets = 0;
};

}  // namespace

RegionWork ReportRepository::readRegionWork(Connection& c, const QString& sessionUuid) {
    QHash<QString, EntryWork> work;
    const QList<ResultRow> sums = c.customSelect(
        QStringLiteral("SELECT s.exercise_session_uuid AS entry, "
                       "SUM(COALESCE(s.load_kg, 0) * COALESCE(s.reps, 0)) AS volume, COUNT(*) AS sets "
                       "FROM set_logs s JOIN exercise_sessions e ON e.uuid = s.exercise_session_uuid "
                       "WHERE e.session_uuid = ? AND s.deleted_at IS NULL AND s.completed = 1 "
                       "AND s.set_kind <> 'warmUp' GROUP BY s.exercise_session_uuid"),
        {SqlValue(sessionUuid)});
    for (const ResultRow& r : sums) {
        work.insert(r.readText(QStringLiteral("entry")),
                    {r.readReal(QStringLiteral("volume")), static_cast<double>(r.readInt(QStringLiteral("sets")))});
    }

    // The strongest role of each exercise entry per region.
    const QList<ResultRow> reach = c.customSelect(
        QStringLiteral("SELECT e.uuid AS entry, m.region_key AS region, "
                       "MAX(CASE t.role WHEN 'primary' THEN 1.0 WHEN 'secondary' THEN 0.5 ELSE 0.25 END) AS weight "
                       "FROM exercise_sessions e "
                       "JOIN exercise_muscle_targets t ON t.exercise_uuid = e.exercise_uuid AND t.deleted_at IS NULL "
                       "JOIN muscles m ON m.key = t.muscle_key AND m.deleted_at IS NULL "
                       "WHERE e.session_uuid = ? AND e.deleted_at IS NULL "
                       "GROUP BY e.uuid, m.region_key ORDER BY e.sort_order, e.uuid, m.region_key"),
        {SqlValue(sessionUuid)});

    QList<std::pair<QString, double>> volumes;
    QList<std::pair<QString, double>> counts;
    // Searches a list instead of using a map, because the list keeps the regions in the order they
    // were first credited.
    auto credit = [](QList<std::pair<QString, double>>& into, const QString& region, double amount) {
        for (auto& [key, value] : into) {
            if (key == region) {
                value += amount;
                return;
            }
        }
        into.append({region, amount});
    };
    double totalVolume = 0;
    for (const ResultRow& r : reach) {
        const auto it = work.constFind(r.readText(QStringLiteral("entry")));
        // An entry without a counted set has no row in the sums, so its regions are not credited,
        // not even with zero.
        if (it == work.constEnd()) continue;
        const QString region = r.readText(QStringLiteral("region"));
        const double weight = r.readReal(QStringLiteral("weight"));
        credit(volumes, region, it->volume * weight);
        credit(counts, region, it->sets * weight);
        // An entry adds once per region: 500 kg reaching one region at 1 and another at 0.5 adds
        // 750. The total only tests whether anything carried weight.
        totalVolume += it->volume * weight;
    }
    if (totalVolume > 0) return {volumes, true};
    return {counts, false};
}

QFuture<RegionWork> ReportRepository::regionWorkForSession(QString sessionUuid) const {
    return db_->run([sessionUuid = std::move(sessionUuid)](Connection& c) { return readRegionWork(c, sessionUuid); });
}

}  // namespace tvl
