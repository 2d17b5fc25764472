#pragma once

// What the coach screens do with the business records. Holds only the scope: every method reads the business
// repository when it is called, and the methods that save records owned by the coach first get the coach uuid
// (making the coach profile when there is none). Failures reach the caller through the returned future.

#include "data/repositories/coaching/coach_business_repository.h"
#include "platform/reactive/provider_scope.h"

#include <QFuture>

#include <memory>
#include <optional>

namespace tvl {

class CoachBusinessActions {
public:
    explicit CoachBusinessActions(ProviderScope& scope) : scope_(&scope) {}

    // --- invoices and payments, documents, service plans (coach_business_money_actions.cpp) ------------------------
    QFuture<QString> createInvoice(QString clientUuid, QString currencyCode, std::optional<QString> discount,
                                   std::optional<QDateTime> dueDate, QDateTime issueDate, QList<InvoiceLine> lines,
                                   std::optional<QString> notes, std::optional<QString> taxRate) const;
    QFuture<int> setInvoiceStatus(QString invoiceUuid, InvoiceStatus status) const;
    QFuture<void> deleteInvoice(QString invoiceUuid) const;
    QFuture<QString> recordPayment(QString amount, QString clientUuid, QString currencyCode,
                                   std::optional<QString> invoiceUuid, std::optional<QString> reference) const;
    QFuture<void> deletePayment(QString paymentUuid) const;
    QFuture<QString> saveDocument(std::optional<QString> body, std::optional<QString> category,
                                  std::optional<QString> clientUuid, QString title,
                                  std::optional<QString> uuid = std::nullopt) const;
    QFuture<void> signDocument(QString documentUuid, QString signerName, QString checksum) const;
    QFuture<void> deleteDocument(QString documentUuid) const;
    QFuture<QString> saveServicePlan(bool active, QString billingFrequency, QString currencyCode,
                                     std::optional<QString> description, QString name, std::optional<QString> price,
                                     std::optional<qint64> sessionCount,
                                     std::optional<QString> uuid = std::nullopt) const;
    QFuture<void> deleteServicePlan(QString planUuid) const;
    QFuture<void> setServicePlanActive(QString planUuid, bool active) const;
    // Starts the client plan at the current local date and time.
    QFuture<QString> assignPlan(QString clientUuid, QString servicePlanUuid) const;
    QFuture<void> endClientPlan(QString clientPlanUuid) const;

    // --- tasks ------------------------------------------------------------------------------------------------------
    QFuture<QString> addTask(std::optional<QDateTime> dueAt, QString title) const;
    QFuture<int> setTaskComplete(QString taskUuid, bool done) const;
    QFuture<int> deleteTask(QString taskUuid) const;

    // --- check-in and intake forms, check-ins -----------------------------------------------------------------------
    QFuture<QString> saveCheckInTemplate(CheckInCadence cadence, std::optional<qint64> customDays, CheckInForm form,
                                         QString name, FormPurpose purpose, std::optional<QString> formUuid) const;
    QFuture<void> deleteCheckInTemplate(QString formUuid) const;
    QFuture<std::optional<QString>> scheduleCheckIn(QString clientUuid, QString formUuid) const;
    // Once stored, the overdue list is read again.
    QFuture<void> submitCheckIn(CheckInAnswers answers, QString checkInUuid) const;
    QFuture<void> respondToCheckIn(std::optional<QString> reply, QString checkInUuid) const;

    // --- leads ------------------------------------------------------------------------------------------------------
    QFuture<QString> saveLead(LeadDraft lead, std::optional<QString> uuid) const;
    QFuture<int> setLeadStatus(QString leadUuid, LeadStatus status) const;
    QFuture<int> deleteLead(QString leadUuid) const;
    QFuture<QString> convertLead(QString leadUuid) const;

private:
    std::shared_ptr<CoachBusinessRepository> repo() const;
    // The coach uuid, through CoachActions::ensureProfile.
    QFuture<QString> coach() const;
    // Starts `then(repository, coach uuid)` once the coach uuid is known, and answers its future.
    template <class F>
    auto withCoach(F then) const {
        std::shared_ptr<CoachBusinessRepository> r = repo();
        return coach().then([r, then = std::move(then)](const QString& coachUuid) { return then(*r, coachUuid); }).unwrap();
    }

    ProviderScope* scope_;
};

}  // namespace tvl
