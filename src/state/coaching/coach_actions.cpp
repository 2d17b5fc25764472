/*
 * Turns screen requests into calls on the coach repository, looked up in the scope at each call.
 * Adding a client, writing a note and booking first go through ensureProfile() and hand the coach
 * uuid to the repository, chained with then() and unwrap(). saveAttentionRules() needs a coach
 * uuid but makes no profile; the remaining calls go by client, note or session uuid alone.
 */
#include "state/coaching/coach_actions.h"

#include "state/coaching/coach_providers.h"
#include "state/profile/profile_providers.h"
#include "platform/futures.h"

namespace tvl {

std::shared_ptr<CoachRepository> CoachActions::repo() const { return scope_->read(coachRepositoryProvider); }

QFuture<QString> CoachActions::ensureProfile() const {
    if (const std::optional<QString> known = scope_->read(coachUuidProvider)) return QtFuture::makeReadyFuture(*known);
    // The repository finds a stored coach profile that the provider has not delivered yet, so none is made twice.
    return repo()->ensureProfile(newProfileName());
}

QString CoachActions::newProfileName() const {
    // The primary profile as held now, without waiting for it.
    const auto& primary = scope_->read(primaryProfileProvider).valueOrNull();
    // Two things can be missing: the provider's value, and the profile inside it. Either one gives
    // "Coach".
    return primary && primary->has_value() ? (*primary)->displayName : QStringLiteral("Coach");
}

QFuture<bool> CoachActions::saveAttentionRules(AttentionRules rules) const {
    const std::optional<QString> coach = scope_->read(coachUuidProvider);
    if (!coach) return QtFuture::makeReadyFuture(false);
    // The repository answers a row count: 1 gives true, 0 gives false.
    return repo()->setAttentionRules(*coach, rules).then([](int rows) { return rows > 0; });
}

QFuture<std::optional<QString>> CoachActions::addClient(QString displayName, std::optional<QString> email,
                                                        std::optional<QString> phone) const {
    std::shared_ptr<CoachRepository> r = repo();
    // The lambda owns the repository and the arguments, since it may run after this method
    // returns. A failure in either step skips the later ones and reaches the caller as an
    // exception, so a future that succeeds always holds a uuid.
    return ensureProfile()
        .then([r, displayName = std::move(displayName), email = std::move(email),
               phone = std::move(phone)](const QString& coach) { return r->addClient(coach, displayName, email, phone); })
        .unwrap()
        .then([](const QString& uuid) { return std::optional<QString>(uuid); });
}

QFuture<int> CoachActions::setStatus(QString clientUuid, ClientStatus status) const {
    return repo()->setClientStatus(std::move(clientUuid), status);
}

QFuture<void> CoachActions::setTags(QString clientUuid, QStringList tags) const {
    ProviderScope* scope = scope_;
    // Captures the scope, not this object, so the CoachActions need not outlive the write. The
    // bump waits for the stored tags, or readers could fetch the old ones.
    return thenOn(repo()->setClientTags(std::move(clientUuid), std::move(tags)), scope->context(),
                  [scope](int) { scope->notifier(coachTagsRefreshProvider).bump(); });
}

QFuture<void> CoachActions::addNote(QString body, QString clientUuid, NoteVisibility visibility) const {
    std::shared_ptr<CoachRepository> r = repo();
    return ensureProfile()
        .then([r, body = std::move(body), clientUuid = std::move(clientUuid), visibility](const QString& coach) {
            // Body, client and coach are all QString, so a swapped order would still compile.
            return r->addNote(body, clientUuid, coach, visibility);
        })
        .unwrap()
        .then([](const QString&) {});
}

QFuture<void> CoachActions::deleteNote(QString noteUuid) const { return repo()->deleteNote(std::move(noteUuid)); }

QFuture<bool> CoachActions::book(QString clientUuid, QDateTime start) const {
    std::shared_ptr<CoachRepository> r = repo();
    return ensureProfile()
        .then([r, clientUuid = std::move(clientUuid), start = std::move(start)](const QString& coach) {
            return r->bookSession(clientUuid, coach, start);
        })
        .unwrap()
        .then([](const std::optional<QString>& uuid) { return uuid.has_value(); });
}

QFuture<void> CoachActions::setSessionStatus(QString sessionUuid, SessionStatus status) const {
    return repo()->setSessionStatus(std::move(sessionUuid), status).then([](int) {});
}

}  // namespace tvl
