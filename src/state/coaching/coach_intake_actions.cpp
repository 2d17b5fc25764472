// Taking somebody on from an intake form, the one write of CoachActions that spans both coach repositories.

#include "state/coaching/coach_actions.h"

#include "data/repositories/coaching/coach_business_repository.h"
#include "platform/errors.h"
#include "state/coaching/coach_providers.h"

namespace tvl {

QFuture<QString> CoachActions::takeOnClient(QString formUuid, CheckInAnswers answers) const {
    const IntakeContact contact = contactFromIntake(answers);
    if (!contact.hasName()) {
        return QtFuture::makeExceptionalFuture<QString>(
            std::make_exception_ptr(ArgumentError(QStringLiteral("A name is needed to add somebody"))));
    }
    std::shared_ptr<CoachRepository> coaches = repo();
    const UuidGenerator& uuids = coaches->uuids();
    const std::optional<QString> knownCoach = scope_->read(coachUuidProvider);
    const QString profileName = knownCoach ? QString() : newProfileName();
    std::shared_ptr<TvlDatabase> db = coaches->database();
    TvlDatabase* database = db.get();
    return db->transaction([database, profileUuid = uuids(), clientUuid = uuids(), formRowUuid = uuids(), knownCoach,
                            profileName, contact, formUuid = std::move(formUuid),
                            answers = std::move(answers)](Connection& c) {
        // The profile is looked for inside the transaction too, so a profile the provider has not delivered yet is
        // found rather than made twice; it is made here only when the client is.
        const QString coach =
            knownCoach ? *knownCoach : CoachRepository::ensureProfileOn(c, *database, profileUuid, profileName);
        CoachRepository::addClientOn(c, *database, clientUuid, coach, contact.name, contact.email, contact.phone);
        CoachBusinessRepository::recordCompletedFormOn(c, *database, formRowUuid, clientUuid, formUuid, answers);
        return clientUuid;
    });
}

}  // namespace tvl
