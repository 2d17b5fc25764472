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
#include "data/repositories/profile_repository.h"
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
