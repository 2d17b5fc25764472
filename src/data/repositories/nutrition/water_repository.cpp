/*
 * Stores drinks and daily targets, and reads them back by local day. Each call turns its times
 * into a day key through NutritionRepository::dayKey, and both the entries and the bounds of a
 * target hold such keys, which is what makes them comparable. goalOnKey is the one look-up of a
 * target, shared by goalOn and watchDay, and it relies on the way setGoal closes one interval
 * where the next begins. Deleted rows stay in the tables, so every read filters them out.
 */
#include "data/repositories/nutrition/water_repository.h"

#include "data/database/tvl_database.h"
#include "data/repositories/nutrition/nutrition_repository.h"

namespace tvl {

namespace {

// The interval is half open: a target counts from its first day up to, but not including, its end
// day. When a target is replaced on day 10, the old row ends at 10 and the new one starts at 10,
// so day 10 finds the new row alone. A target replaced on the day it was set starts and ends on
// the same key and matches no day.
std::optional<double> goalOnKey(Connection& c, const TvlDatabase& db, const QString& profileUuid, qint64 key) {
    const WaterGoalsTable& t = db.waterGoals();
    // Should intervals overlap, the one that started last wins.
    const std::optional<WaterGoal> goal =
        c.select(t)
            .where(t.profileUuid.equals(profileUuid) && t.deletedAt.isNull() && t.effectiveFrom.lessOrEqual(key) &&
                   (t.effectiveTo.isNull() || t.effectiveTo.greaterThan(key)))
            .orderBy({t.effectiveFrom.desc()})
            .limit(1)
            .getSingleOrNull();
    if (!goal) return std::nullopt;
    return goal->millilitres;
}

}  // namespace

std::optional<double> WaterDay::fraction() const {
    // Written as a negated comparison so that a target that is not a number also gives none. With
    // a target of 2000, 1500 drunk gives 0.75 and 2500 gives 1.25.
    if (!goalMillilitres || !(*goalMillilitres > 0)) return std::nullopt;
    return totalMillilitres / *goalMillilitres;
}

QFuture<WaterEntry> WaterRepository::log(QString profileUuid, double millilitres,
                                         std::optional<QString> containerLabel) const {
    // The failure travels in the returned future, not as a throw from the call, and no job is
    // queued.
    if (millilitres <= 0) {
        return QtFuture::makeExceptionalFuture<WaterEntry>(std::make_exception_ptr(ArgumentError(nothingMessage)));
    }
    const TvlDatabase* db = db_.get();
    // Drawn before the job is queued, so the job holds a plain string and needs neither the
    // generator nor the repository.
    const QString uuid = uuids_();
    return db_->run([=](Connection& c) {
        // One clock reading supplies the row's times and its day key, so a drink logged around
        // midnight cannot carry a time from one day and the key of another.
        const qint64 now = db->clock().nowMs();
        const qint64 day = NutritionRepository::dayKey(QDateTime::fromMSecsSinceEpoch(now));
        WaterEntriesCompanion row = WaterEntriesCompanion::insert(uuid, now, now, profileUuid, day, now, millilitres);
        row.containerLabel = containerLabel;
        row.notes = std::nullopt;
        c.insert(db->waterEntries(), row);
        // Reads the row back, so the caller receives the entry as stored and not merely the values
        // sent.
        return c.select(db->waterEntries()).where(db->waterEntries().uuid.equals(uuid)).getSingle();
    });
}

QFuture<void> WaterRepository::deleteEntry(QString uuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, uuid = std::move(uuid)](Connection& c) {
        WaterEntriesCompanion values;
        values.deletedAt = db->clock().nowMs();
        values.updatedAt = db->clock().nowMs();
        c.update(db->waterEntries(), db->waterEntries().uuid.equals(uuid), values);
    });
}

QFuture<void> WaterRepository::setGoal(QString profileUuid, double millilitres) const {
    const TvlDatabase* db = db_.get();
    const QString uuid = uuids_();
    return db_->run([=](Connection& c) {
        const qint64 stamp = db->clock().nowMs();
        const qint64 today = NutritionRepository::dayKey(QDateTime::fromMSecsSinceEpoch(stamp));
        const WaterGoalsTable& t = db->waterGoals();
        // Closing comes before inserting: the other way round, the update could also match the new
        // row and close it at once.
        c.transaction([&] {
            WaterGoalsCompanion closed;
            closed.effectiveTo = today;
            closed.active = false;
            closed.updatedAt = stamp;
            c.update(t, t.profileUuid.equals(profileUuid) && t.active.equals(true) && t.deletedAt.isNull(), closed);
            c.insert(t, WaterGoalsCompanion::insert(uuid, stamp, stamp, profileUuid, today, millilitres));
        });
    });
}

QFuture<std::optional<double>> WaterRepository::goalOn(QString profileUuid, QDateTime date) const {
    const TvlDatabase* db = db_.get();
    const qint64 key = NutritionRepository::dayKey(date);
    return db_->run(
        [db, profileUuid = std::move(profileUuid), key](Connection& c) { return goalOnKey(c, *db, profileUuid, key); });
}

Watched<WaterDay> WaterRepository::watchDay(QString profileUuid, QDateTime date) const {
    const TvlDatabase* db = db_.get();
    // The key is fixed when the watch is made, so the watch stays on that day and does not move on
    // at midnight.
    const qint64 key = NutritionRepository::dayKey(date);
    // Driven by the entries alone: a new target shows at the next drink, as the day's view expects.
    return db_->watch<WaterDay>(
        {QString::fromLatin1(WaterEntriesTable::kName)},
        [db, profileUuid = std::move(profileUuid), key](Connection& c) {
            const WaterEntriesTable& t = db->waterEntries();
            WaterDay day;
            day.entries = c.select(t)
                              .where(t.profileUuid.equals(profileUuid) && t.forDate.equals(key) && t.deletedAt.isNull())
                              .orderBy({t.drunkAt.desc()})
                              .get();
            // Summed from the very rows handed out, so the total and the list always agree; a day
            // without drinks gives 0.
            for (const WaterEntry& e : day.entries) day.totalMillilitres += e.millilitres;
            day.goalMillilitres = goalOnKey(c, *db, profileUuid, key);
            return day;
        });
}

}  // namespace tvl
