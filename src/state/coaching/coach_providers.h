#pragma once

// The frame every coach screen reaches the coach's data through: the two coach repositories, the coach's identity,
// the two action objects and the coach-scoped providers of the coach's clients, notes, sessions, tasks, forms,
// check-ins and enquiries.
//
// Reading never creates anything: until a coach profile exists, coachUuidProvider is none and every coach-scoped
// provider yields an empty list (or zeros). The first action that writes a coach-owned record makes the profile
// (CoachActions::ensureProfile). Providers here are not family members unless keyed, and live as long as the scope.

#include "data/repositories/coaching/coach_business_repository.h"
#include "data/repositories/coaching/coach_repository.h"
#include "domain/coaching/attention_rules.h"
#include "platform/reactive/provider_scope.h"

#include <QFuture>

#include <functional>
#include <memory>
#include <optional>

namespace tvl {

class CoachActions;
class CoachBusinessActions;

// A counter raised by an action so that a provider that is no watched query computes again; its value means nothing.
class CoachRefresh final : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void bump() { setState(state() + 1); }
};

extern const Provider<std::shared_ptr<CoachRepository>> coachRepositoryProvider;
extern const Provider<std::shared_ptr<CoachBusinessRepository>> coachBusinessRepositoryProvider;
// The live coach profile, or none.
extern const StreamProvider<std::optional<CoachProfile>> coachProfileProvider;
// The uuid of the latest profile value; none while it loads, without a profile and when reading it failed.
extern const Provider<std::optional<QString>> coachUuidProvider;
extern const Provider<std::shared_ptr<CoachActions>> coachActionsProvider;
extern const Provider<std::shared_ptr<CoachBusinessActions>> coachBusinessActionsProvider;

// The shape of the coach-scoped list streams: one empty list without a coach uuid, else `start`'s stream for it.
template <class T>
Stream<QList<T>> noneWithout(const std::optional<QString>& coachUuid,
                             const std::function<Stream<QList<T>>(const QString&)>& start) {
    if (!coachUuid) return Stream<QList<T>>::just({});
    return start(*coachUuid);
}

// --- clients, notes, sessions and the dashboard figures --------------------------------------------------------------
// The coach's clients: every status when the key is true, the active ones otherwise.
extern const ProviderFamily<bool, StreamProvider<QList<Client>>> clientsProvider;
// One client by uuid (deleted or not), read again whenever the full client list changes.
extern const ProviderFamily<QString, FutureProvider<std::optional<Client>>> clientProvider;
extern const ProviderFamily<bool, FutureProvider<QList<ClientSummary>>> clientSummariesProvider;
extern const FutureProvider<QStringList> coachTagsProvider;
extern const FutureProvider<DashboardCounts> coachCountsProvider;
// The coach's notes about one client, newest first.
extern const ProviderFamily<QString, StreamProvider<QList<CoachNote>>> clientNotesProvider;
// The coach's sessions from today's local midnight to the local midnight 14 calendar days on, earliest first.
extern const StreamProvider<QList<ScheduledSession>> upcomingSessionsProvider;
// One client's sessions with the coach, latest first.
extern const ProviderFamily<QString, StreamProvider<QList<ScheduledSession>>> clientScheduleProvider;
// The coach's not-seen-recently rules; the defaults without a profile.
extern const Provider<AttentionRules> attentionRulesProvider;
// Raised by CoachActions::setTags, so the client and the tag list are read again.
extern const NotifierProvider<CoachRefresh> coachTagsRefreshProvider;

// --- tasks, forms, check-ins and enquiries ---------------------------------------------------------------------------
// The coach's tasks: completed ones too when the key is true.
extern const ProviderFamily<bool, StreamProvider<QList<CoachTask>>> coachTasksProvider;
// The coach's active check-in forms, by name.
extern const StreamProvider<QList<CheckInTemplate>> checkInTemplatesProvider;
// Computed when the coach or the form list changes and after a submission, at no other time.
extern const FutureProvider<QList<OverdueCheckIn>> overdueCheckInsProvider;
extern const ProviderFamily<QString, StreamProvider<QList<ClientCheckIn>>> clientCheckInsProvider;
// Raised after every submission of answers.
extern const NotifierProvider<CoachRefresh> overdueCheckInsRefreshProvider;
// The coach's enquiries: closed ones too when the key is true.
extern const ProviderFamily<bool, StreamProvider<QList<Lead>>> leadsProvider;

}  // namespace tvl
