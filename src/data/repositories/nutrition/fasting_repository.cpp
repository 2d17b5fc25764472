/*
 * Stores fasts as rows whose columns give their state: no end and no deletion stamp means running,
 * an end stamp means finished, and a deletion stamp hides the row from every list and sum here.
 * Starting, ending and discarding all find the running fast through the same query, so they agree
 * on which one it is. Each public operation copies what it needs and hands a job to the database.
 * Ending a fast may also write a progress record, and the summary is worked out from the finished
 * rows.
 */
#include "data/repositories/nutrition/fasting_repository.h"

#include "data/database/tvl_database.h"

#include <QSet>

#include <algorithm>

namespace tvl {

namespace {

// Should several rows be open, the one started last wins; the limit leaves at most one row for the
// single-row read.
std::optional<FastingSession> activeOn(Connection& c, const TvlDatabase& db, const QString& profileUuid) {
    const FastingSessionsTable& t = db.fastingSessions();
    return c.select(t)
        .where(t.profileUuid.equals(profileUuid) && t.endedAt.isNull() && t.deletedAt.isNull())
        .orderBy({t.startedAt.desc()})
        .limit(1)
        .getSingleOrNull();
}

// Reads a row back after a write, so callers return what the table holds. It does not filter by
// state, and the row must exist.
FastingSession sessionOn(Connection& c, const TvlDatabase& db, const QString& uuid) {
    return c.select(db.fastingSessions()).where(db.fastingSessions().uuid.equals(uuid)).getSingle();
}

}  // namespace

// The progress repository is built from the members, since the parameters have been moved from by
// then. Members are initialised in declaration order, so progress_ must stay declared after the
// other two.
FastingRepository::FastingRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids)
    : db_(std::move(db)), uuids_(std::move(uuids)), progress_(db_, uuids_) {}

QString FastingRepository::achievementTitle(const QString& kindKey) {
    return fastKindInfo(fastKindByKey(kindKey)).label + QStringLiteral(" fast completed");
}

QFuture<FastingSession> FastingRepository::start(std::chrono::seconds goal, FastKind kind, QString profileUuid) const {
    const TvlDatabase* db = db_.get();
    const QString uuid = uuids_();
    // A goal of 2 hours is stored as 14400 seconds and one of 100 hours as 259200, while 16 hours
    // stays 57600.
    const qint64 goalSeconds = std::clamp(goal, shortestGoal, longestGoal).count();
    const QString key = fastKindInfo(kind).key;
    return db_->run([=](Connection& c) {
        return c.transaction([&] {
            if (std::optional<FastingSession> running = activeOn(c, *db, profileUuid)) return *running;
            // One clock reading serves all the time values of the new row, so they cannot differ.
            const qint64 now = db->clock().nowMs();
            FastingSessionsCompanion row =
                FastingSessionsCompanion::insert(uuid, now, now, profileUuid, key, goalSeconds, now);
            row.notes = std::nullopt;
            c.insert(db->fastingSessions(), row);
            return sessionOn(c, *db, uuid);
        });
    });
}

QFuture<std::optional<FastingSession>> FastingRepository::active(QString profileUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, profileUuid = std::move(profileUuid)](Connection& c) { return activeOn(c, *db, profileUuid); });
}

Watched<std::optional<FastingSession>> FastingRepository::watchActive(QString profileUuid) const {
    const TvlDatabase* db = db_.get();
    // The watch names the table its query reads; a query that came to read another table would
    // have to name that one too.
    return db_->watch<std::optional<FastingSession>>(
        {QString::fromLatin1(FastingSessionsTable::kName)},
        [db, profileUuid = std::move(profileUuid)](Connection& c) { return activeOn(c, *db, profileUuid); });
}

Watched<QList<FastingSession>> FastingRepository::watchHistory(QString profileUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->watch<QList<FastingSession>>(
        {QString::fromLatin1(FastingSessionsTable::kName)}, [db, profileUuid = std::move(profileUuid)](Connection& c) {
            const FastingSessionsTable& t = db->fastingSessions();
            return c.select(t)
                .where(t.profileUuid.equals(profileUuid) && t.endedAt.isNotNull() && t.deletedAt.isNull())
                .orderBy({t.startedAt.desc()})
                .limit(historyLimit)
                .get();
        });
}

QFuture<std::optional<FastingSession>> FastingRepository::end(QString profileUuid) const {
    const TvlDatabase* db = db_.get();
    // The first call fetches the generator, the second draws an id. It is drawn before the job so
    // that the job needs no access to this object, and goes unused when the goal is missed.
    const QString achievementUuid = progress_.uuids()();
    return db_->run([=](Connection& c) -> std::optional<FastingSession> {
        const std::optional<FastingSession> running = activeOn(c, *db, profileUuid);
        if (!running) return std::nullopt;
        const qint64 started = running->startedAt;
        // If the clock was set back, say from a 10:00 start to 09:50, the end becomes 10:00 and
        // the length 0 instead of negative.
        const qint64 ended = std::max(db->clock().nowMs(), started);
        const auto elapsed = std::chrono::milliseconds(ended - started);
        // Compared in whole seconds, rounded down: for a 16-hour goal, 57599999 ms counts as 57599
        // seconds and misses, while 57600000 ms reaches it.
        const bool reached =
            std::chrono::duration_cast<std::chrono::seconds>(elapsed).count() >= running->goalSeconds;

        FastingSessionsCompanion values;
        values.endedAt = ended;
        values.reachedGoal = reached;
        values.updatedAt = db->clock().nowMs();
        values.revision = running->revision + 1;
        c.update(db->fastingSessions(), db->fastingSessions().uuid.equals(running->uuid), values);
        const FastingSession done = sessionOn(c, *db, running->uuid);
        if (reached) {
            // Whole minutes are turned into hours: 16 h 30 min 45 s is 990 minutes, recorded as
            // 16.5.
            const double hours =
                static_cast<double>(std::chrono::duration_cast<std::chrono::minutes>(elapsed).count()) / 60.0;
            ProgressRepository::recordAchievementOn(c, *db, achievementUuid, QDateTime::fromMSecsSinceEpoch(ended),
                                                    profileUuid, QDateTime::fromMSecsSinceEpoch(started),
                                                    achievementTitle(running->kind), hours);
        }
        return done;
    });
}

QFuture<void> FastingRepository::discard(QString profileUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, profileUuid = std::move(profileUuid)](Connection& c) {
        const std::optional<FastingSession> running = activeOn(c, *db, profileUuid);
        if (!running) return;
        const qint64 stamp = db->clock().nowMs();
        FastingSessionsCompanion values;
        // The end stamp stays empty. The deletion stamp alone stops the fast from running, and the
        // row itself remains.
        values.deletedAt = stamp;
        values.updatedAt = stamp;
        values.revision = running->revision + 1;
        c.update(db->fastingSessions(), db->fastingSessions().uuid.equals(running->uuid), values);
    });
}

QFuture<FastingSummary> FastingRepository::summary(QString profileUuid, DateRange range) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, profileUuid = std::move(profileUuid), range](Connection& c) {
        return summaryOn(c, *db, profileUuid, range);
    });
}

// A fast belongs to the day it ended and counts with its full length: one begun on Sunday evening
// and ended on Monday adds all its hours to a range starting on Monday. With no matching rows the
// summary keeps its initial values.
FastingSummary FastingRepository::summaryOn(Connection& c, const TvlDatabase& db, const QString& profileUuid,
                                            const DateRange& range) {
    const FastingSessionsTable& t = db.fastingSessions();
    // The end bound is the last millisecond of the end day however long that day is, so a fast ending in the
    // last hour of a 25-hour day still counts.
    Expr where = t.profileUuid.equals(profileUuid) && t.endedAt.isNotNull() && t.deletedAt.isNull() &&
                 t.endedAt.lessOrEqual(range.toMs());
    // A range without a first day has no lower bound.
    if (const std::optional<qint64> from = range.fromMs()) where = where && t.endedAt.greaterOrEqual(*from);
    FastingSummary out;
    QSet<qint64> days;
    for (const FastingSession& s : c.select(t).where(where).get()) {
        const FastDuration length(*s.endedAt - s.startedAt);
        out.totalLength += length;
        if (length > out.longest) out.longest = length;
        // A set of local days, so two fasts ending on the same day add one fast day, though both
        // are counted as reached or ended early.
        days.insert(localDayNumber(QDateTime::fromMSecsSinceEpoch(*s.endedAt)));
        // Uses the flag stored when the fast ended; the goal is not compared again.
        if (s.reachedGoal) {
            ++out.reached;
        } else {
            ++out.endedEarly;
        }
    }
    out.fastDays = static_cast<int>(days.size());
    return out;
}

}  // namespace tvl
