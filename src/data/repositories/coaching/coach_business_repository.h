#pragma once

// The coach's business records: the to-do list, check-in and intake forms with the check-ins made from them, and
// enquiries (leads) with their conversion into clients, among the other records of the business.
//
// Every operation is one job on the database worker; its future completes on the caller's thread. A refusal is an
// ArgumentError (bad input) or a StateError (a missing row), each with the message the screens show unchanged, and
// nothing is written when an operation fails. Updates and soft deletes act on a row by its uuid alone: an unknown
// uuid changes nothing and raises nothing.

#include "coaching_tables.g.h"
#include "data/database/tvl_database.h"
#include "data/repositories/profile/profile_repository.h"
#include "data/repositories/coaching/invoice_figures.h"
#include "domain/coaching/check_in_form.h"

#include <QDateTime>
#include <QFuture>
#include <QList>

#include <memory>
#include <optional>

namespace tvl {

// An open check-in past its due time, with the name of its client.
struct OverdueCheckIn {
    ClientCheckIn checkIn;
    QString clientName;

    bool operator==(const OverdueCheckIn&) const = default;
};

// What a saved enquiry holds besides its coach; texts are stored as given (none clears a column on an edit).
struct LeadDraft {
    QString name{};
    std::optional<QString> email = std::nullopt;
    std::optional<QString> phone = std::nullopt;
    std::optional<QString> source = std::nullopt;
    std::optional<QString> interest = std::nullopt;
    std::optional<QString> notes = std::nullopt;
    LeadStatus status = LeadStatus::newLead;
    // The day to get back to them, as 00:00 local time of that day.
    std::optional<QDateTime> followUpAt = std::nullopt;
};

class CoachBusinessRepository {
public:
    CoachBusinessRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids)
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    const std::shared_ptr<TvlDatabase>& database() const { return db_; }
    const UuidGenerator& uuids() const { return uuids_; }

    // --- invoices and payments --------------------------------------------------------------------------------------
    // The number after the largest of the coach's invoice numbers, deleted invoices included ("0001" for none).
    QFuture<QString> nextInvoiceNumber(QString coachUuid) const;
    // A draft numbered by nextInvoiceNumber, with its lines, in one transaction. "An invoice needs at least one
    // line" without lines. A discount or tax rate that is not a number counts as none. Answers the uuid.
    QFuture<QString> createInvoice(QString clientUuid, QString coachUuid, QString currencyCode,
                                   std::optional<QString> discount, std::optional<QDateTime> dueDate,
                                   QDateTime issueDate, QList<InvoiceLine> lines, std::optional<QString> notes,
                                   std::optional<QString> taxRate) const;
    // By uuid alone (deleted or not, any coach); none without a row.
    QFuture<std::optional<InvoiceDetail>> invoice(QString invoiceUuid) const;
    QFuture<int> setInvoiceStatus(QString invoiceUuid, InvoiceStatus status) const;
    // The invoice and its lines; its payments stay.
    QFuture<void> deleteInvoice(QString invoiceUuid) const;
    // The amount is trimmed; "A payment has to be an amount greater than zero" unless it is a number above zero.
    // Against an invoice, the invoice's amount paid and status follow from its payments in the same transaction.
    QFuture<QString> recordPayment(QString amount, QString clientUuid, QString currencyCode,
                                   std::optional<QString> invoiceUuid, std::optional<QString> reference) const;
    // Removes the payment and settles its invoice again, in one transaction.
    QFuture<void> deletePayment(QString paymentUuid) const;
    // The coach's live invoices (of one client when given), latest issue date first.
    Watched<QList<Invoice>> watchInvoices(QString coachUuid, std::optional<QString> clientUuid) const;
    // The client's live payments, latest first, at most 100.
    Watched<QList<PaymentRecord>> watchPayments(QString clientUuid) const;
    QFuture<BillingTotals> billingTotals(QString coachUuid) const;

    // --- documents --------------------------------------------------------------------------------------------------
    // The coach's live documents (of one client when given), last changed first.
    Watched<QList<CoachDocument>> watchDocuments(QString coachUuid, std::optional<QString> clientUuid) const;
    // A new document without `uuid`, else the document with that uuid rewritten (its signature record kept). The
    // title is trimmed ("A document needs a title" when nothing is left). Answers the uuid.
    QFuture<QString> saveDocument(std::optional<QString> body, std::optional<QString> category,
                                  std::optional<QString> clientUuid, QString coachUuid, QString title,
                                  std::optional<QString> uuid = std::nullopt) const;
    // Records the trimmed name ("A signature needs a name" when nothing is left), now and the checksum as given.
    QFuture<void> signDocument(QString documentUuid, QString signerName, QString checksum) const;
    QFuture<void> deleteDocument(QString documentUuid) const;

    // --- service plans and client plans -----------------------------------------------------------------------------
    // A new plan without `uuid` (placed after the coach's other plans), else the plan with that uuid rewritten. The
    // name is trimmed ("A service plan needs a name"); a price that is not blank must be a decimal (its text in
    // quotes and " is not an amount" otherwise) and is stored trimmed, as typed. Answers the uuid.
    QFuture<QString> saveServicePlan(bool active, QString billingFrequency, QString coachUuid, QString currencyCode,
                                     std::optional<QString> description, QString name, std::optional<QString> price,
                                     std::optional<qint64> sessionCount,
                                     std::optional<QString> uuid = std::nullopt) const;
    // "That plan is in use by N client(s). Retire it instead." while a live client plan refers to it.
    QFuture<void> deleteServicePlan(QString planUuid) const;
    QFuture<void> setServicePlanActive(QString planUuid, bool active) const;
    // The coach's live plans (offered ones unless `includeRetired`), by position, then by name.
    Watched<QList<ServicePlan>> watchServicePlans(QString coachUuid, bool includeRetired) const;
    // A running client plan from `start`, billed monthly. Answers its uuid.
    QFuture<QString> assignPlan(QString clientUuid, QString servicePlanUuid, QDateTime start) const;
    QFuture<void> endClientPlan(QString clientPlanUuid) const;
    // The client's live client plans, running and ended, latest start first.
    Watched<QList<ClientServicePlan>> watchClientPlans(QString clientUuid) const;

    // --- tasks ------------------------------------------------------------------------------------------------------
    // A task with the title trimmed ("A task needs a title" when nothing is left). Answers the new uuid.
    QFuture<QString> addTask(QString coachUuid, std::optional<QDateTime> dueAt, QString title) const;
    QFuture<int> setTaskComplete(QString taskUuid, bool done) const;
    QFuture<int> deleteTask(QString taskUuid) const;
    // The coach's live tasks (open ones only unless `includeCompleted`): undated first, then by due time, then by
    // priority, highest first.
    Watched<QList<CoachTask>> watchTasks(QString coachUuid, bool includeCompleted) const;

    // --- check-in and intake forms, check-ins -----------------------------------------------------------------------
    // The coach's live forms of the purpose (active ones unless `includeInactive`), by name.
    Watched<QList<CheckInTemplate>> watchCheckInTemplates(QString coachUuid, bool includeInactive = false,
                                                          FormPurpose purpose = FormPurpose::checkIn) const;
    // A new form without `uuid`, else the form with that uuid rewritten (and made active). The name is trimmed:
    // "A form needs a name" when nothing is left, then "A form with no questions is not a form". Answers the uuid.
    QFuture<QString> saveCheckInTemplate(QString coachUuid, std::optional<QString> description, CheckInForm form,
                                         QString name, FormPurpose purpose,
                                         CheckInCadence cadence = CheckInCadence::weekly,
                                         std::optional<qint64> customIntervalDays = std::nullopt,
                                         std::optional<QString> uuid = std::nullopt) const;
    QFuture<void> deleteCheckInTemplate(QString formUuid) const;
    // An open check-in due at local midnight one cadence from today; none when the client already has an open one
    // of the form. "No such check-in form" when no form row has the uuid.
    QFuture<std::optional<QString>> scheduleCheckIn(QString clientUuid, QString formUuid) const;
    QFuture<void> submitCheckIn(QString checkInUuid, CheckInAnswers answers) const;
    // The reply exactly as given (none stores NULL).
    QFuture<void> respondToCheckIn(QString checkInUuid, std::optional<QString> reply) const;
    // Open check-ins of the coach's live clients (any status) due before now, earliest first.
    QFuture<QList<OverdueCheckIn>> overdueCheckIns(QString coachUuid) const;
    // The client's live check-ins, latest due first (completed intake forms among them).
    Watched<QList<ClientCheckIn>> watchCheckIns(QString clientUuid) const;
    // An intake form completed now: due and answered at this moment. Answers the new uuid.
    QFuture<QString> recordCompletedForm(QString clientUuid, QString formUuid, CheckInAnswers answers) const;
    // The insert of recordCompletedForm, for a transaction that writes more with it (run on the worker).
    static void recordCompletedFormOn(Connection& c, const TvlDatabase& db, const QString& uuid,
                                      const QString& clientUuid, const QString& formUuid,
                                      const CheckInAnswers& answers);

    // --- leads ------------------------------------------------------------------------------------------------------
    // A new enquiry without `uuid`, else the enquiry with that uuid rewritten. The name is trimmed ("A lead needs a
    // name" when nothing is left). Answers the uuid.
    QFuture<QString> saveLead(QString coachUuid, LeadDraft lead, std::optional<QString> uuid = std::nullopt) const;
    QFuture<int> setLeadStatus(QString leadUuid, LeadStatus status) const;
    QFuture<int> deleteLead(QString leadUuid) const;
    // The client made from the enquiry: an onboarding client with its name, e-mail, phone and notes, made together
    // with the enquiry's mark in one transaction; an enquiry already converted answers its client. "No such lead"
    // when no row has the uuid.
    QFuture<QString> convertLead(QString coachUuid, QString leadUuid) const;
    // The coach's live enquiries (open ones unless `includeClosed`): undated first, then by follow-up day, newest
    // first within one.
    Watched<QList<Lead>> watchLeads(QString coachUuid, bool includeClosed) const;

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
