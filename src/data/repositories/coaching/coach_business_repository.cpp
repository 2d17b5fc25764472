/*
 * Keeps the coach's to-do list: adding, completing, deleting and watching tasks. Each write is one
 * job on the database and takes its time stamps from the database's clock. Deleting is soft, and
 * watchTasks leaves out rows with a deletion time, so a deleted task drops out of the list.
 */
#include "data/repositories/coaching/coach_business_repository.h"

#include "data/database/tables/common.h"
#include "data/repositories/common/soft_delete.h"

namespace tvl {

namespace {

QString businessTableName(const char* name) { return QString::fromLatin1(name); }


}  // namespace

// --- tasks ---------------------------------------------------------------------------------------------------------

QFuture<QString> CoachBusinessRepository::addTask(QString coachUuid, std::optional<QDateTime> dueAt,
                                                  QString title) const {
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty()) {
        // The refusal travels through the future, like an error from the job would, so callers
        // handle both in one place. Nothing has been queued at this point and no uuid is used up.
        return QtFuture::makeExceptionalFuture<QString>(
            std::make_exception_ptr(ArgumentError(QStringLiteral("A task needs a title"))));
    }
    // Stays empty for a task without a due date, which stores NULL and puts the task at the head
    // of watchTasks.
    std::optional<qint64> dueMs;
    if (dueAt) dueMs = dueAt->toMSecsSinceEpoch();
    TvlDatabase* db = db_.get();
    return db_->run([db, uuid = uuids_(), coachUuid = std::move(coachUuid), dueMs, trimmed](Connection& c) {
        const qint64 now = db->clock().nowMs();
        CoachTasksCompanion row = CoachTasksCompanion::insert(uuid, now, now, coachUuid, trimmed);
        row.dueAt = dueMs;
        row.clientUuid = std::nullopt;
        row.details = std::nullopt;
        row.priority = qint64(1);
        c.insert(db->coachTasks(), row);
        return uuid;
    });
}

QFuture<int> CoachBusinessRepository::setTaskComplete(QString taskUuid, bool done) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, taskUuid = std::move(taskUuid), done](Connection& c) {
        const CoachTasksTable& t = db->coachTasks();
        CoachTasksCompanion write;
        write.completed = done;
        const qint64 now = db->clock().nowMs();
        // Reopening a task clears its completion time, so an open task does not keep an old one.
        // Completing a task that is already done replaces the time with the current one.
        write.completedAt = done ? Value<qint64>(now) : Value<qint64>(std::nullopt);
        write.updatedAt = now;
        return c.update(t, t.uuid.equals(taskUuid), write);
    });
}

QFuture<int> CoachBusinessRepository::deleteTask(QString taskUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, taskUuid = std::move(taskUuid)](Connection& c) {
        return softDeleteByUuid(c, *db, db->coachTasks(), taskUuid);
    });
}

Watched<QList<CoachTask>> CoachBusinessRepository::watchTasks(QString coachUuid, bool includeCompleted) const {
    TvlDatabase* db = db_.get();
    // The list names the table the query reads; a query extended to another table needs that name
    // here too, or changes there would go unnoticed.
    return db_->watch<QList<CoachTask>>(
        {businessTableName(CoachTasksTable::kName)},
        [db, coachUuid = std::move(coachUuid), includeCompleted](Connection& c) {
            const CoachTasksTable& t = db->coachTasks();
            auto query = c.select(t);
            query.where(t.coachUuid.equals(coachUuid) && t.deletedAt.isNull());
            if (!includeCompleted) query.where(t.completed.equals(false));
            // SQLite puts NULL first in ascending order: undated tasks lead.
            return query.orderBy({t.dueAt.asc(), t.priority.desc()}).get();
        });
}

}  // namespace tvl
