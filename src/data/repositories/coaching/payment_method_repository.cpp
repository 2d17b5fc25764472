/*
 * Keeps a coach's payment methods as database rows and works out the text for a method's QR code.
 * The one-off read, the watched read and the position choice in add all go through one query, so
 * they agree on which methods count and in what order. Each repository method hands its work to
 * the database as a job and returns at once with a future or a watch. Removal is a soft delete,
 * and the shared query passes over rows whose deletedAt is set.
 */
#include "data/repositories/coaching/payment_method_repository.h"

#include "data/database/tvl_database.h"
#include "coaching_tables.g.h"
#include "data/repositories/common/soft_delete.h"

namespace tvl {

namespace {

QList<PaymentMethod> paymentMethodsOn(Connection& c, const TvlDatabase& db, const QString& coachUuid) {
    const PaymentMethodsTable& t = db.paymentMethods();
    // Disabled methods are not filtered out, so they also count when add looks for the next
    // position.
    return c.select(t).where(t.coachUuid.equals(coachUuid) && t.deletedAt.isNull()).orderBy({t.sortOrder.asc()}).get();
}

}  // namespace

std::optional<QString> paymentQrPayload(const PaymentMethod& method) {
    if (!paymentMethodKindInfo(paymentMethodKindByKey(method.kind)).hasQrPayload) return std::nullopt;
    // The link is tried first; a link of only spaces counts as absent, so link "  " with handle "
    // @coach " gives "@coach".
    for (const std::optional<QString>* text : {&method.link, &method.handle}) {
        if (!*text) continue;
        const QString trimmed = (*text)->trimmed();
        if (!trimmed.isEmpty()) return trimmed;
    }
    return std::nullopt;
}

QFuture<QList<PaymentMethod>> PaymentMethodRepository::methods(QString coachUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, coachUuid = std::move(coachUuid)](Connection& c) { return paymentMethodsOn(c, *db, coachUuid); });
}

Watched<QList<PaymentMethod>> PaymentMethodRepository::watchMethods(QString coachUuid) const {
    const TvlDatabase* db = db_.get();
    // The table list must match what paymentMethodsOn reads.
    return db_->watch<QList<PaymentMethod>>(
        {QString::fromLatin1(PaymentMethodsTable::kName)},
        [db, coachUuid = std::move(coachUuid)](Connection& c) { return paymentMethodsOn(c, *db, coachUuid); });
}

QFuture<QString> PaymentMethodRepository::add(QString coachUuid, PaymentMethodDraft draft) const {
    const TvlDatabase* db = db_.get();
    // The uuid is drawn here, on the caller's side, before the job runs; the clock is read inside
    // the job.
    return db_->run([db, uuid = uuids_(), coachUuid = std::move(coachUuid), draft = std::move(draft)](Connection& c) {
        const qint64 now = db->clock().nowMs();
        // Read and written in one job, so two additions never share a position, and one past the largest live
        // position, so a method added after a removal never shares one with a method still listed.
        c.transaction([&] {
            qint64 position = 0;
            // Positions 0, 1 and 4 give 5, so gaps are not refilled; with no live method the
            // position stays 0.
            for (const PaymentMethod& m : paymentMethodsOn(c, *db, coachUuid)) position = std::max(position, m.sortOrder + 1);
            PaymentMethodsCompanion row = PaymentMethodsCompanion::insert(
                uuid, now, now, coachUuid, paymentMethodKindInfo(draft.kind).key, draft.displayName);
            row.handle = draft.handle;
            row.link = draft.link;
            row.instructions = draft.instructions;
            row.showOnInvoice = draft.showOnInvoice;
            row.sortOrder = position;
            c.insert(db->paymentMethods(), row);
        });
        return uuid;
    });
}

QFuture<void> PaymentMethodRepository::update(QString methodUuid, PaymentMethodDraft draft, bool enabled) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, methodUuid = std::move(methodUuid), draft = std::move(draft), enabled](Connection& c) {
        const PaymentMethodsTable& t = db->paymentMethods();
        PaymentMethodsCompanion write;
        // Every draft field is written, so one left at its default replaces the stored value;
        // callers must pass the full set, not just the changes.
        write.displayName = draft.displayName;
        write.kind = paymentMethodKindInfo(draft.kind).key;
        write.handle = draft.handle;
        write.link = draft.link;
        write.instructions = draft.instructions;
        write.enabled = enabled;
        write.showOnInvoice = draft.showOnInvoice;
        write.updatedAt = db->clock().nowMs();
        c.update(t, t.uuid.equals(methodUuid), write);
    });
}

QFuture<void> PaymentMethodRepository::remove(QString methodUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, methodUuid = std::move(methodUuid)](Connection& c) {
        // If the last of positions 0, 1, 2 is removed, the next add takes 2 again.
        softDeleteByUuid(c, *db, db->paymentMethods(), methodUuid);
    });
}

}  // namespace tvl
