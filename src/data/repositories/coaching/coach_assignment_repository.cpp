/*
 * Puts clients on a workout plan after checking that each is a live client of the coach and has no
 * active assignment of that plan. Both public calls draw their uuids before queueing a single
 * database job, and assignProgramOn makes the decision and the insert for both. The bulk call
 * wraps its loop in a transaction and sorts the clients into lists by outcome.
 */
#include "data/repositories/coaching/coach_assignment_repository.h"

#include "data/database/tvl_database.h"
#include "coaching_tables.g.h"

#include <QSet>

namespace tvl {

namespace {

// Read once per bulk call, so that the loop can tell a client who is not on the books from one
// already on the plan; assignProgramOn answers nullopt for both.
QSet<QString> liveClientUuidsOf(Connection& c, const TvlDatabase& db, const QString& coachUuid) {
    const ClientsTable& t = db.clients();
    QSet<QString> out;
    for (const Client& client : c.select(t).where(t.coachUuid.equals(coachUuid) && t.deletedAt.isNull()).get())
        out.insert(client.uuid);
    return out;
}

bool ownsLiveClient(Connection& c, const TvlDatabase& db, const QString& coachUuid, const QString& clientUuid) {
    const ClientsTable& t = db.clients();
    return c.select(t)
        .where(t.uuid.equals(clientUuid) && t.coachUuid.equals(coachUuid) && t.deletedAt.isNull())
        .getSingleOrNull()
        .has_value();
}

// The check for a running assignment and the insert must stay in the same job, or another job
// could add the same assignment between them.
std::optional<QString> assignProgramOn(Connection& c, const TvlDatabase& db, const QString& uuid,
                                       const QString& clientUuid, const QString& coachUuid, const QString& planUuid,
                                       qint64 startMs) {
    if (!ownsLiveClient(c, db, coachUuid, clientUuid)) return std::nullopt;
    const ClientProgramAssignmentsTable& t = db.clientProgramAssignments();
    // Only an active, undeleted assignment of this same plan blocks a new one; an ended one, or
    // one of another plan, does not.
    const bool running = !c.select(t)
                              .where(t.clientUuid.equals(clientUuid) && t.planUuid.equals(planUuid) &&
                                     t.active.equals(true) && t.deletedAt.isNull())
                              .limit(1)
                              .get()
                              .isEmpty();
    if (running) return std::nullopt;
    const qint64 now = db.clock().nowMs();
    ClientProgramAssignmentsCompanion row =
        ClientProgramAssignmentsCompanion::insert(uuid, now, now, clientUuid, planUuid, startMs);
    row.notes = std::nullopt;
    row.endDate = std::nullopt;
    c.insert(t, row);
    return uuid;
}

}  // namespace

QFuture<BulkAssignmentResult> CoachAssignmentRepository::assignProgramToMany(QStringList clientUuids,
                                                                             QString coachUuid, QString planUuid,
                                                                             QDateTime start) const {
    const TvlDatabase* db = db_.get();
    QStringList uuids;
    // One uuid per input position, so uuids[i] belongs to clientUuids[i]; those of refused clients
    // go unused. The count has to be taken before clientUuids is moved into the job.
    for (qsizetype i = 0; i < clientUuids.size(); ++i) uuids << uuids_();
    return db_->run([db, uuids, clientUuids = std::move(clientUuids), coachUuid = std::move(coachUuid),
                     planUuid = std::move(planUuid), startMs = start.toMSecsSinceEpoch()](Connection& c) {
        BulkAssignmentResult out;
        c.transaction([&] {
            const QSet<QString> ours = liveClientUuidsOf(c, *db, coachUuid);
            for (qsizetype i = 0; i < clientUuids.size(); ++i) {
                const QString& client = clientUuids[i];
                if (!ours.contains(client)) {
                    out.notOnBooks << client;
                } else if (assignProgramOn(c, *db, uuids[i], client, coachUuid, planUuid, startMs)) {
                    out.assigned << client;
                } else {
                    // Ownership was checked above in the same transaction, so an empty answer here
                    // means the plan is already running. A client listed twice also ends here: for
                    // a, a the first is assigned, and the second finds the row just inserted.
                    out.alreadyOnPlan << client;
                }
            }
        });
        return out;
    });
}

QFuture<std::optional<QString>> CoachAssignmentRepository::assignProgram(QString clientUuid, QString coachUuid,
                                                                         QString planUuid, QDateTime start) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, uuid = uuids_(), clientUuid = std::move(clientUuid), coachUuid = std::move(coachUuid),
                     planUuid = std::move(planUuid), startMs = start.toMSecsSinceEpoch()](Connection& c) {
        // No transaction is opened here because the only write is a single insert.
        return assignProgramOn(c, *db, uuid, clientUuid, coachUuid, planUuid, startMs);
    });
}

}  // namespace tvl
