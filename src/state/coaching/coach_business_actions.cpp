/*
 * Passes requests about business records to the business repository, looked up in the scope at
 * each call. Methods that need the coach go through withCoach(), which takes the repository, waits
 * for coach() and then runs the given lambda with both. The others name a record by its uuid and
 * call the repository directly, so they make no coach profile. submitCheckIn() also bumps a
 * refresh notifier once the answers are stored.
 */
#include "state/coaching/coach_business_actions.h"

#include "state/coaching/coach_actions.h"
#include "state/coaching/coach_providers.h"
#include "platform/futures.h"

namespace tvl {

std::shared_ptr<CoachBusinessRepository> CoachBusinessActions::repo() const {
    return scope_->read(coachBusinessRepositoryProvider);
}

// Going through CoachActions keeps the making of a profile, and the name it gets, in one place.
QFuture<QString> CoachBusinessActions::coach() const { return scope_->read(coachActionsProvider)->ensureProfile(); }

// --- tasks ---------------------------------------------------------------------------------------------------------

QFuture<QString> CoachBusinessActions::addTask(std::optional<QDateTime> dueAt, QString title) const {
    // The arguments are moved into the lambda because it may run after this method has returned.
    // If coach() fails, the lambda is skipped and the failure reaches the returned future.
    return withCoach([dueAt = std::move(dueAt), title = std::move(title)](const CoachBusinessRepository& r,
                                                                          const QString& coach) {
        return r.addTask(coach, dueAt, title);
    });
}

QFuture<int> CoachBusinessActions::setTaskComplete(QString taskUuid, bool done) const {
    return repo()->setTaskComplete(std::move(taskUuid), done);
}

QFuture<int> CoachBusinessActions::deleteTask(QString taskUuid) const { return repo()->deleteTask(std::move(taskUuid)); }

// --- check-in and intake forms, check-ins --------------------------------------------------------------------------

QFuture<QString> CoachBusinessActions::saveCheckInTemplate(CheckInCadence cadence, std::optional<qint64> customDays,
                                                           CheckInForm form, QString name, FormPurpose purpose,
                                                           std::optional<QString> formUuid) const {
    return withCoach([cadence, customDays, form = std::move(form), name = std::move(name), purpose,
                      formUuid = std::move(formUuid)](const CoachBusinessRepository& r, const QString& coach) {
        // customDays and formUuid are passed on as given, empty or not, whatever the cadence.
        return r.saveCheckInTemplate(coach, std::nullopt, form, name, purpose, cadence, customDays, formUuid);
    });
}

QFuture<void> CoachBusinessActions::deleteCheckInTemplate(QString formUuid) const {
    return repo()->deleteCheckInTemplate(std::move(formUuid));
}

QFuture<std::optional<QString>> CoachBusinessActions::scheduleCheckIn(QString clientUuid, QString formUuid) const {
    return repo()->scheduleCheckIn(std::move(clientUuid), std::move(formUuid));
}

QFuture<void> CoachBusinessActions::submitCheckIn(CheckInAnswers answers, QString checkInUuid) const {
    ProviderScope* scope = scope_;
    // The repository takes the check-in uuid first, the reverse of this method's parameters.
    // Bumping before the answers are stored could read the overdue list again with this check-in
    // still in it.
    return thenOn(repo()->submitCheckIn(std::move(checkInUuid), std::move(answers)), scope->context(),
                  [scope] { scope->notifier(overdueCheckInsRefreshProvider).bump(); });
}

QFuture<void> CoachBusinessActions::respondToCheckIn(std::optional<QString> reply, QString checkInUuid) const {
    return repo()->respondToCheckIn(std::move(checkInUuid), std::move(reply));
}

// --- leads ---------------------------------------------------------------------------------------------------------

QFuture<QString> CoachBusinessActions::saveLead(LeadDraft lead, std::optional<QString> uuid) const {
    return withCoach([lead = std::move(lead), uuid = std::move(uuid)](const CoachBusinessRepository& r,
                                                                      const QString& coach) {
        return r.saveLead(coach, lead, uuid);
    });
}

QFuture<int> CoachBusinessActions::setLeadStatus(QString leadUuid, LeadStatus status) const {
    return repo()->setLeadStatus(std::move(leadUuid), status);
}

QFuture<int> CoachBusinessActions::deleteLead(QString leadUuid) const { return repo()->deleteLead(std::move(leadUuid)); }

QFuture<QString> CoachBusinessActions::convertLead(QString leadUuid) const {
    // Converting needs the coach uuid, so without a coach profile it makes one first, unlike
    // setLeadStatus() and deleteLead().
    return withCoach([leadUuid = std::move(leadUuid)](const CoachBusinessRepository& r, const QString& coach) {
        return r.convertLead(coach, leadUuid);
    });
}

}  // namespace tvl
