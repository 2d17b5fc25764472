// The invoice, payment, document and service-plan methods of CoachBusinessActions.

#include "state/coaching/coach_business_actions.h"

namespace tvl {

// The coach's uuid is not a parameter: withCoach supplies it along with the repository, and it
// goes in second, right after the client's. Both are plain strings, so swapping them would still
// compile. The callback captures by value because a reference to a parameter would dangle if it
// ran after this method had returned.
QFuture<QString> CoachBusinessActions::createInvoice(QString clientUuid, QString currencyCode,
                                                     std::optional<QString> discount, std::optional<QDateTime> dueDate,
                                                     QDateTime issueDate, QList<InvoiceLine> lines,
                                                     std::optional<QString> notes,
                                                     std::optional<QString> taxRate) const {
    return withCoach([=](const CoachBusinessRepository& r, const QString& coach) {
        return r.createInvoice(clientUuid, coach, currencyCode, discount, dueDate, issueDate, lines, notes, taxRate);
    });
}

// No coach uuid takes part here, so the call goes straight to the repository without withCoach,
// and the repository's int is handed back unchanged.
QFuture<int> CoachBusinessActions::setInvoiceStatus(QString invoiceUuid, InvoiceStatus status) const {
    return repo()->setInvoiceStatus(std::move(invoiceUuid), status);
}

QFuture<void> CoachBusinessActions::deleteInvoice(QString invoiceUuid) const {
    return repo()->deleteInvoice(std::move(invoiceUuid));
}

// The amount is passed on as text, so no digits are lost to a floating-point number on the way.
// The client is always required, while std::nullopt as invoiceUuid stands for a payment that names
// no invoice.
QFuture<QString> CoachBusinessActions::recordPayment(QString amount, QString clientUuid, QString currencyCode,
                                                     std::optional<QString> invoiceUuid,
                                                     std::optional<QString> reference) const {
    return repo()->recordPayment(std::move(amount), std::move(clientUuid), std::move(currencyCode),
                                 std::move(invoiceUuid), std::move(reference));
}

QFuture<void> CoachBusinessActions::deletePayment(QString paymentUuid) const {
    return repo()->deletePayment(std::move(paymentUuid));
}

// A document is saved under a coach even when clientUuid is none, hence withCoach. The coach goes
// in fourth, between the client and the title.
QFuture<QString> CoachBusinessActions::saveDocument(std::optional<QString> body, std::optional<QString> category,
                                                    std::optional<QString> clientUuid, QString title,
                                                    std::optional<QString> uuid) const {
    return withCoach([=](const CoachBusinessRepository& r, const QString& coach) {
        return r.saveDocument(body, category, clientUuid, coach, title, uuid);
    });
}

// The checksum is forwarded as given, so the caller must have computed it before calling.
QFuture<void> CoachBusinessActions::signDocument(QString documentUuid, QString signerName, QString checksum) const {
    return repo()->signDocument(std::move(documentUuid), std::move(signerName), std::move(checksum));
}

QFuture<void> CoachBusinessActions::deleteDocument(QString documentUuid) const {
    return repo()->deleteDocument(std::move(documentUuid));
}

QFuture<QString> CoachBusinessActions::saveServicePlan(bool active, QString billingFrequency, QString currencyCode,
                                                       std::optional<QString> description, QString name,
                                                       std::optional<QString> price,
                                                       std::optional<qint64> sessionCount,
                                                       std::optional<QString> uuid) const {
    // The coach sits between billingFrequency and currencyCode: three strings in a row whose order
    // the compiler cannot check.
    return withCoach([=](const CoachBusinessRepository& r, const QString& coach) {
        return r.saveServicePlan(active, billingFrequency, coach, currencyCode, description, name, price,
                                 sessionCount, uuid);
    });
}

QFuture<void> CoachBusinessActions::deleteServicePlan(QString planUuid) const {
    return repo()->deleteServicePlan(std::move(planUuid));
}

// Changes the flag by uuid alone, so the caller need not pass the plan's other fields again as
// saveServicePlan requires.
QFuture<void> CoachBusinessActions::setServicePlanActive(QString planUuid, bool active) const {
    return repo()->setServicePlanActive(std::move(planUuid), active);
}

QFuture<QString> CoachBusinessActions::assignPlan(QString clientUuid, QString servicePlanUuid) const {
    std::shared_ptr<CoachBusinessRepository> r = repo();
    // The time comes from the database's own clock, not the system's, so a clock substituted there
    // governs this timestamp too. It counts milliseconds from the epoch: 0 gives 1970-01-01 00:00
    // UTC, held as local time.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(r->database()->clock().nowMs());
    return r->assignPlan(std::move(clientUuid), std::move(servicePlanUuid), now);
}

QFuture<void> CoachBusinessActions::endClientPlan(QString clientPlanUuid) const {
    return repo()->endClientPlan(std::move(clientPlanUuid));
}

}  // namespace tvl
