// The service plans of CoachBusinessRepository (what the coach sells) and the client plans that record one client
// taking one of them.

#include "data/repositories/coaching/coach_business_repository.h"

#include "data/database/tables/common.h"
#include "data/repositories/common/soft_delete.h"
#include "platform/text/decimal.h"

namespace tvl {

namespace {

// The next catalogue position: one past the largest of the coach's live plans, so a plan made after a deletion
// never shares its position with one still listed.
qint64 nextServicePlanPosition(Connection& c, const TvlDatabase& db, const QString& coachUuid) {
    const ServicePlansTable& t = db.servicePlans();
    // Stays 0 for a coach with no live plan. With live positions 0, 1 and 4 the loop ends on 5,
    // where counting the rows would give 3.
    qint64 next = 0;
    for (const ServicePlan& plan : c.select(t).where(t.coachUuid.equals(coachUuid) && t.deletedAt.isNull()).get())
        next = std::max(next, plan.sortOrder + 1);
    return next;
}

}  // namespace

// Without a uuid this makes a new plan, with one it rewrites the plan that has that uuid. The name
// and price are checked before any database job is started, and a refusal comes back through the
// returned future, so a caller handles it where it handles a failed job.
QFuture<QString> CoachBusinessRepository::saveServicePlan(bool active, QString billingFrequency, QString coachUuid,
                                                          QString currencyCode, std::optional<QString> description,
                                                          QString name, std::optional<QString> price,
                                                          std::optional<qint64> sessionCount,
                                                          std::optional<QString> uuid) const {
    // The trimmed name is the one tested, stored and searched, so a name of spaces alone is
    // refused.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return QtFuture::makeExceptionalFuture<QString>(
            std::make_exception_ptr(ArgumentError(QStringLiteral("A service plan needs a name"))));
    }
    // Stays empty for an absent or a blank price, so both are stored as no price and not as an
    // error.
    std::optional<QString> storedPrice;
    if (price && !price->trimmed().isEmpty()) {
        // Parsing is only a test here. The trimmed text itself is stored, so " 45.50 " is kept as
        // "45.50" with its digits as typed.
        if (!Decimal::parse(price->trimmed())) {
            return QtFuture::makeExceptionalFuture<QString>(std::make_exception_ptr(
                ArgumentError(QLatin1Char('"') + *price + QStringLiteral("\" is not an amount"))));
        }
        storedPrice = price->trimmed();
    }
    // The job takes this pointer and copies of the arguments rather than the repository itself, so
    // it does not depend on the repository still being there when it runs.
    TvlDatabase* db = db_.get();
    const QString id = uuid ? *uuid : uuids_();
    const bool isNew = !uuid;
    return db_->run([=](Connection& c) {
        const ServicePlansTable& t = db->servicePlans();
        const qint64 now = db->clock().nowMs();
        // An edit starts from an empty companion and sets no creation time, coach or position, so
        // those columns keep their values and the coachUuid argument has no effect on an existing
        // plan.
        ServicePlansCompanion row = isNew ? ServicePlansCompanion::insert(id, now, now, coachUuid, trimmed)
                                          : ServicePlansCompanion{};
        row.name = trimmed;
        // Derived from the name, so the two have to be written together or a renamed plan would
        // still be searched under its old name.
        row.searchText = normaliseForSearch(trimmed);
        row.description = description;
        row.price = storedPrice;
        row.currencyCode = currencyCode;
        row.billingFrequency = billingFrequency;
        row.sessionCount = sessionCount;
        row.active = active;
        row.notes = std::nullopt;
        if (isNew) {
            // Read and written in one job: two plans saved at once still get two positions.
            c.transaction([&] {
                row.sortOrder = nextServicePlanPosition(c, *db, coachUuid);
                c.insert(t, row);
            });
        } else {
            row.updatedAt = now;
            c.update(t, t.uuid.equals(id), row);
        }
        return id;
    });
}

// The count and the deletion share one transaction, so no client can be given the plan between
// them.
QFuture<void> CoachBusinessRepository::deleteServicePlan(QString planUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, planUuid = std::move(planUuid)](Connection& c) {
        c.transaction([&] {
            const ClientServicePlansTable& cp = db->clientServicePlans();
            // Only deletedAt is tested, so an assignment ended by endClientPlan still counts. Rows
            // are counted, not distinct clients.
            const qsizetype inUse =
                c.select(cp).where(cp.servicePlanUuid.equals(planUuid) && cp.deletedAt.isNull()).get().size();
            // The throw leaves the transaction before the deletion is reached. One row reads "1
            // client", three read "3 clients"; retiring is done with setServicePlanActive.
            if (inUse > 0) {
                throw StateError(QStringLiteral("That plan is in use by ") + QString::number(inUse) +
                                 (inUse == 1 ? QStringLiteral(" client") : QStringLiteral(" clients")) +
                                 QStringLiteral(". Retire it instead."));
            }
            softDeleteByUuid(c, *db, db->servicePlans(), planUuid);
        });
    });
}

// Retires a plan or brings it back. Only the flag and the update time are written, and client
// plans that refer to it are left as they are.
QFuture<void> CoachBusinessRepository::setServicePlanActive(QString planUuid, bool active) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, planUuid = std::move(planUuid), active](Connection& c) {
        const ServicePlansTable& t = db->servicePlans();
        ServicePlansCompanion write;
        write.active = active;
        write.updatedAt = db->clock().nowMs();
        c.update(t, t.uuid.equals(planUuid), write);
    });
}

Watched<QList<ServicePlan>> CoachBusinessRepository::watchServicePlans(QString coachUuid, bool includeRetired) const {
    TvlDatabase* db = db_.get();
    // The list names the table the query reads, which is how the watch knows what it depends on. A
    // query that also read another table would have to name that one too.
    return db_->watch<QList<ServicePlan>>(
        {QString::fromLatin1(ServicePlansTable::kName)},
        [db, coachUuid = std::move(coachUuid), includeRetired](Connection& c) {
            const ServicePlansTable& t = db->servicePlans();
            auto query = c.select(t);
            query.where(t.coachUuid.equals(coachUuid) && t.deletedAt.isNull());
            // This condition narrows the one above; retired plans are left out unless asked for,
            // and deleted ones never appear.
            if (!includeRetired) query.where(t.active.equals(true));
            // Plain character-code order for the name: capitals before lower case.
            return query.orderBy({t.sortOrder.asc(), OrderingTerm{t.name.qualified() + QStringLiteral(" COLLATE BINARY"), false}})
                .get();
        });
}

QFuture<QString> CoachBusinessRepository::assignPlan(QString clientUuid, QString servicePlanUuid,
                                                     QDateTime start) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuid = uuids_(), clientUuid = std::move(clientUuid),
                     servicePlanUuid = std::move(servicePlanUuid), startMs = start.toMSecsSinceEpoch()](Connection& c) {
        const qint64 now = db->clock().nowMs();
        // The row points at the service plan by uuid and copies neither its name nor its price, so
        // a later edit of the plan shows through to clients already on it.
        ClientServicePlansCompanion row = ClientServicePlansCompanion::insert(uuid, now, now, clientUuid, startMs);
        row.servicePlanUuid = servicePlanUuid;
        // Every assignment is billed monthly, whatever the service plan's own frequency.
        row.billingFrequency = QStringLiteral("monthly");
        row.customName = std::nullopt;
        row.customPrice = std::nullopt;
        row.notes = std::nullopt;
        row.sessionsRemaining = std::nullopt;
        // Left empty until endClientPlan fills it in.
        row.endDate = std::nullopt;
        row.lastPaidAt = std::nullopt;
        row.nextDueAt = std::nullopt;
        c.insert(db->clientServicePlans(), row);
        return uuid;
    });
}

// Ending is not deleting: the row keeps an empty deletedAt, so watchClientPlans still lists it.
// Ending the same plan again moves its end date to the later call.
QFuture<void> CoachBusinessRepository::endClientPlan(QString clientPlanUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, clientPlanUuid = std::move(clientPlanUuid)](Connection& c) {
        const ClientServicePlansTable& t = db->clientServicePlans();
        ClientServicePlansCompanion write;
        write.endDate = db->clock().nowMs();
        write.updatedAt = db->clock().nowMs();
        write.active = false;
        c.update(t, t.uuid.equals(clientPlanUuid), write);
    });
}

// Current and ended plans come back together, latest start first; a caller tells them apart by the
// active flag or the end date.
Watched<QList<ClientServicePlan>> CoachBusinessRepository::watchClientPlans(QString clientUuid) const {
    TvlDatabase* db = db_.get();
    return db_->watch<QList<ClientServicePlan>>(
        {QString::fromLatin1(ClientServicePlansTable::kName)}, [db, clientUuid = std::move(clientUuid)](Connection& c) {
            const ClientServicePlansTable& t = db->clientServicePlans();
            return c.select(t)
                .where(t.clientUuid.equals(clientUuid) && t.deletedAt.isNull())
                .orderBy({t.startDate.desc()})
                .get();
        });
}

}  // namespace tvl
