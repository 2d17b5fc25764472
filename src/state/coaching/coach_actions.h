#pragma once

// What the coach screens do with clients, notes and sessions. Holds only the scope: every method reads the
// repository and the coach uuid when it is called. Failures reach the caller through the returned future.

#include "data/repositories/coaching/coach_repository.h"
#include "domain/coaching/check_in_form.h"
#include "platform/reactive/provider_scope.h"

#include <QFuture>

#include <memory>
#include <optional>

namespace tvl {

class CoachActions {
public:
    explicit CoachActions(ProviderScope& scope) : scope_(&scope) {}

    // The coach uuid; the first call on a database without a live profile makes one, named after the primary
    // profile's display name held at the moment (or "Coach" when none is held).
    QFuture<QString> ensureProfile() const;

    // Stores the not-seen-recently rules in the coach profile; without a profile nothing is stored (and none is
    // made). True when they were stored.
    QFuture<bool> saveAttentionRules(AttentionRules rules) const;

    // --- clients ----------------------------------------------------------------------------------------------------
    QFuture<std::optional<QString>> addClient(QString displayName, std::optional<QString> email,
                                              std::optional<QString> phone) const;
    QFuture<int> setStatus(QString clientUuid, ClientStatus status) const;
    QFuture<void> setTags(QString clientUuid, QStringList tags) const;
    // Takes somebody on from a completed intake form: the coach profile when there is none, the client named by the
    // answers (contactFromIntake) and the answers stored as the completed form, all in one transaction, so a
    // failure leaves nothing behind and trying again makes no second client. "A name is needed to add somebody"
    // when the answers give no name. Answers the new client's uuid.
    QFuture<QString> takeOnClient(QString formUuid, CheckInAnswers answers) const;

    // --- notes ------------------------------------------------------------------------------------------------------
    QFuture<void> addNote(QString body, QString clientUuid, NoteVisibility visibility) const;
    QFuture<void> deleteNote(QString noteUuid) const;

    // --- sessions ---------------------------------------------------------------------------------------------------
    // True when the session was booked; false when the slot overlaps another and nothing was saved.
    QFuture<bool> book(QString clientUuid, QDateTime start) const;
    QFuture<void> setSessionStatus(QString sessionUuid, SessionStatus status) const;

private:
    std::shared_ptr<CoachRepository> repo() const;
    // The name a coach profile made now gets: the primary profile's display name as held now, else "Coach".
    QString newProfileName() const;

    ProviderScope* scope_;
};

}  // namespace tvl
