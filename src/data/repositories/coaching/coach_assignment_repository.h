#pragma once

// Programmes for clients: one workout plan assigned to many of the coach's clients from a start, in one transaction.
// Clients who already run the plan are left alone and uuids that are not the coach's clients are refused; both are
// outcomes reported in the result, not errors. The workout plan itself is not read.

#include "data/repositories/profile/profile_repository.h"

#include <QDateTime>
#include <QFuture>
#include <QStringList>

#include <memory>
#include <optional>

namespace tvl {

class TvlDatabase;

// Every uuid passed in lands in exactly one list, in the order it was processed.
struct BulkAssignmentResult {
    QStringList assigned;
    QStringList alreadyOnPlan;
    QStringList notOnBooks;  // no such client, another coach's, or deleted
    bool operator==(const BulkAssignmentResult&) const = default;
};

class CoachAssignmentRepository {
public:
    explicit CoachAssignmentRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids = randomUuids())
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // All of it written or none of it: a database error rolls every assignment of the call back.
    QFuture<BulkAssignmentResult> assignProgramToMany(QStringList clientUuids, QString coachUuid, QString planUuid,
                                                      QDateTime start) const;
    // The new assignment's uuid; none when the client is not the coach's live client or already runs the plan.
    QFuture<std::optional<QString>> assignProgram(QString clientUuid, QString coachUuid, QString planUuid,
                                                  QDateTime start) const;

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
