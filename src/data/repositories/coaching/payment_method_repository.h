#pragma once

// The ways the coach takes payment, kept so they can be shown to a client (also as a QR code). Tarvolin takes no
// payment itself: a method is only text the coach typed, and the repository validates none of it. Every operation
// is one job on the database worker.

#include "coaching_tables.g.h"
#include "data/repositories/profile/profile_repository.h"
#include "domain/coaching/payment_method_kind.h"
#include "platform/sql/sql_database.h"

#include <QFuture>
#include <QList>

#include <memory>
#include <optional>

namespace tvl {

class TvlDatabase;

// The text a method's QR code carries: none for cash and cheques, else the trimmed link, else the trimmed handle,
// else none. Exactly as typed: no address is built from a handle, and whether the method is enabled does not
// matter.
std::optional<QString> paymentQrPayload(const PaymentMethod& method);

// The values the methods screen edits.
struct PaymentMethodDraft {
    QString displayName;
    QString handle;
    QString instructions;
    PaymentMethodKind kind = PaymentMethodKind::other;
    QString link;
    bool showOnInvoice = true;
};

class PaymentMethodRepository {
public:
    explicit PaymentMethodRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids = randomUuids())
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // The coach's live methods, disabled ones included, by position.
    QFuture<QList<PaymentMethod>> methods(QString coachUuid) const;
    Watched<QList<PaymentMethod>> watchMethods(QString coachUuid) const;
    // A new enabled method placed after the coach's others (one past the largest live position). Answers its uuid.
    QFuture<QString> add(QString coachUuid, PaymentMethodDraft draft) const;
    // Rewrites kind, texts and switches of the method with that uuid (any coach, deleted or not); never its
    // position or owner. An unknown uuid changes nothing.
    QFuture<void> update(QString methodUuid, PaymentMethodDraft draft, bool enabled) const;
    QFuture<void> remove(QString methodUuid) const;

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
