/*
 * Builds the chain that coach data flows through: the database gives the repositories, the coach
 * repository gives the live profile, and the profile gives the uuid that the coach-scoped lists
 * are queried with. Lists are streams that follow their query. Figures and single records are
 * one-off futures, so they watch related lists, or a CoachRefresh counter, to learn when to
 * compute again. Providers name each other only inside their bodies, which run when a value is
 * asked for, so one may use another that is defined further down.
 */
#include "state/coaching/coach_providers.h"

#include "state/coaching/coach_actions.h"
#include "state/coaching/coach_business_actions.h"
#include "state/database/database_providers.h"

#include <QDateTime>

namespace tvl {

namespace {

// The coach uuid; watched first by every coach-scoped provider, so nothing else is watched without one.
std::optional<QString> watchedCoachUuid(Ref& ref) { return ref.watch(coachUuidProvider); }

}  // namespace

// The repository shares ownership of the database it is given, and a replaced database leads to a
// new repository and so to new streams below it.
const Provider<std::shared_ptr<CoachRepository>> coachRepositoryProvider("coachRepositoryProvider", [](Ref& ref) {
    std::shared_ptr<TvlDatabase> db = ref.watch(databaseProvider);
    return std::make_shared<CoachRepository>(db, randomUuids());
});

// Built separately from the coach repository but over the same watched database, so the two work
// on the same data.
const Provider<std::shared_ptr<CoachBusinessRepository>> coachBusinessRepositoryProvider(
    "coachBusinessRepositoryProvider", [](Ref& ref) {
        std::shared_ptr<TvlDatabase> db = ref.watch(databaseProvider);
        return std::make_shared<CoachBusinessRepository>(db, randomUuids());
    });

// The root of the coach's identity: both coachUuidProvider and attentionRulesProvider are derived
// from this one stream.
const StreamProvider<std::optional<CoachProfile>> coachProfileProvider("coachProfileProvider", [](Ref& ref) {
    return Stream<std::optional<CoachProfile>>::from(ref.watch(coachRepositoryProvider)->watchProfile());
});

// Narrows the profile to its uuid, which is what the list providers need for their queries.
const Provider<std::optional<QString>> coachUuidProvider("coachUuidProvider", [](Ref& ref) {
    const auto& profile = ref.watch(coachProfileProvider).valueOrNull();
    // Two different absences are folded into one: no value has been delivered, or a value has
    // arrived and says there is no profile. Both must be ruled out before the uuid is reached
    // through the two levels.
    if (!profile || !profile->has_value()) return std::optional<QString>();
    return std::optional<QString>((*profile)->uuid);
});

// The actions receive the scope rather than values from it, and nothing is watched here, so a
// change of coach or database does not rebuild the object. It looks up what it needs when a method
// is called.
const Provider<std::shared_ptr<CoachActions>> coachActionsProvider("coachActionsProvider", [](Ref& ref) {
    return std::make_shared<CoachActions>(ref.scope());
});

const Provider<std::shared_ptr<CoachBusinessActions>> coachBusinessActionsProvider(
    "coachBusinessActionsProvider", [](Ref& ref) { return std::make_shared<CoachBusinessActions>(ref.scope()); });

// --- clients, notes, sessions and the dashboard figures --------------------------------------------------------------

const ProviderFamily<bool, StreamProvider<QList<Client>>> clientsProvider([](const bool& includeAll) {
    return std::make_unique<StreamProvider<QList<Client>>>("clientsProvider", [includeAll](Ref& ref) {
        // The uuid is an argument, so it is watched before the callback can watch the repository.
        return noneWithout<Client>(watchedCoachUuid(ref), [&ref, includeAll](const QString& coach) {
            return Stream<QList<Client>>::from(ref.watch(coachRepositoryProvider)->watchClients(coach, includeAll));
        });
    });
});

const NotifierProvider<CoachRefresh> coachTagsRefreshProvider("coachTagsRefreshProvider");

// Finds the client by uuid without asking for a coach. It watches the list of every status, since
// a client who is not active would be missing from the shorter list and changes to that record
// could go unnoticed.
const ProviderFamily<QString, FutureProvider<std::optional<Client>>> clientProvider([](const QString& clientUuid) {
    return std::make_unique<FutureProvider<std::optional<Client>>>("clientProvider", [clientUuid](Ref& ref) {
        ref.watch(clientsProvider(true));
        // Setting tags raises this counter, which makes the client be read again even if the list
        // above has not changed.
        ref.watch(coachTagsRefreshProvider);
        return ref.watch(coachRepositoryProvider)->client(clientUuid);
    });
});

// Summaries draw on clients and sessions, so both lists are watched. The client list has the same
// key as the query: with false, only the active clients are followed and summarised.
const ProviderFamily<bool, FutureProvider<QList<ClientSummary>>> clientSummariesProvider([](const bool& includeAll) {
    return std::make_unique<FutureProvider<QList<ClientSummary>>>("clientSummariesProvider", [includeAll](Ref& ref) {
        const std::optional<QString> coach = watchedCoachUuid(ref);
        // Leaves before the lists are watched; the uuid watched above is enough to run this again
        // when a profile appears.
        if (!coach) return QtFuture::makeReadyFuture(QList<ClientSummary>());
        ref.watch(clientsProvider(includeAll));
        ref.watch(upcomingSessionsProvider);
        return ref.watch(coachRepositoryProvider)->clientSummaries(*coach, includeAll);
    });
});

const FutureProvider<QStringList> coachTagsProvider("coachTagsProvider", [](Ref& ref) {
    const std::optional<QString> coach = watchedCoachUuid(ref);
    if (!coach) return QtFuture::makeReadyFuture(QStringList());
    // Follows clients of every status, so the tag list is also read again when an inactive client
    // changes.
    ref.watch(clientsProvider(true));
    ref.watch(coachTagsRefreshProvider);
    return ref.watch(coachRepositoryProvider)->tagsInUse(*coach);
});

// The counts come from one query that does not follow the tables itself. The upcoming sessions and
// the active clients act as its triggers, and their values are not used.
const FutureProvider<DashboardCounts> coachCountsProvider("coachCountsProvider", [](Ref& ref) {
    const std::optional<QString> coach = watchedCoachUuid(ref);
    if (!coach) return QtFuture::makeReadyFuture(DashboardCounts{});
    ref.watch(upcomingSessionsProvider);
    ref.watch(clientsProvider(false));
    return ref.watch(coachRepositoryProvider)->dashboardCounts(*coach);
});

const ProviderFamily<QString, StreamProvider<QList<CoachNote>>> clientNotesProvider([](const QString& clientUuid) {
    return std::make_unique<StreamProvider<QList<CoachNote>>>("clientNotesProvider", [clientUuid](Ref& ref) {
        return noneWithout<CoachNote>(watchedCoachUuid(ref), [&ref, clientUuid](const QString& coach) {
            // The client comes first and the coach second. Both are strings, so a swap would
            // compile and query with the wrong uuids.
            return Stream<QList<CoachNote>>::from(ref.watch(coachRepositoryProvider)->watchNotes(clientUuid, coach));
        });
    });
});

const StreamProvider<QList<ScheduledSession>> upcomingSessionsProvider("upcomingSessionsProvider", [](Ref& ref) {
    return noneWithout<ScheduledSession>(watchedCoachUuid(ref), [&ref](const QString& coach) {
        std::shared_ptr<CoachRepository> repo = ref.watch(coachRepositoryProvider);
        // The day comes from the database's clock, so the window agrees with the time the
        // repository works by. On 10 March it runs from 10 March 00:00 to 24 March 00:00. Adding
        // calendar days and then taking startOfDay keeps the end at local midnight across a clock
        // change, where adding 14 times 24 hours would land an hour off.
        const QDate today = repo->database()->clock().today();
        return Stream<QList<ScheduledSession>>::from(
            repo->watchSchedule(coach, today.startOfDay(), today.addDays(14).startOfDay()));
    });
});

const ProviderFamily<QString, StreamProvider<QList<ScheduledSession>>> clientScheduleProvider(
    [](const QString& clientUuid) {
        return std::make_unique<StreamProvider<QList<ScheduledSession>>>(
            "clientScheduleProvider", [clientUuid](Ref& ref) {
                return noneWithout<ScheduledSession>(watchedCoachUuid(ref), [&ref, clientUuid](const QString& coach) {
                    return Stream<QList<ScheduledSession>>::from(
                        ref.watch(coachRepositoryProvider)->watchClientSchedule(clientUuid, coach));
                });
            });
    });

// Watches the whole profile rather than the uuid because the rules are stored in it, so editing
// one of the three settings gives new rules. While the profile is still loading the defaults
// apply, just as they do without one.
const Provider<AttentionRules> attentionRulesProvider("attentionRulesProvider", [](Ref& ref) {
    const auto& profile = ref.watch(coachProfileProvider).valueOrNull();
    if (!profile || !profile->has_value()) return AttentionRules();
    const CoachProfile& p = **profile;
    return AttentionRules(p.quietAfterDays, p.quietRequiresNothingBooked, p.quietIncludesNeverSeen);
});

// --- tasks, forms, check-ins and enquiries ---------------------------------------------------------------------------

const ProviderFamily<bool, StreamProvider<QList<CoachTask>>> coachTasksProvider([](const bool& includeCompleted) {
    return std::make_unique<StreamProvider<QList<CoachTask>>>("coachTasksProvider", [includeCompleted](Ref& ref) {
        return noneWithout<CoachTask>(watchedCoachUuid(ref), [&ref, includeCompleted](const QString& coach) {
            return Stream<QList<CoachTask>>::from(
                ref.watch(coachBusinessRepositoryProvider)->watchTasks(coach, includeCompleted));
        });
    });
});

const StreamProvider<QList<CheckInTemplate>> checkInTemplatesProvider("checkInTemplatesProvider", [](Ref& ref) {
    // Leaves the arguments after the coach at their defaults, unlike intakeFormsProvider, which
    // passes both to get the intake forms.
    return noneWithout<CheckInTemplate>(watchedCoachUuid(ref), [&ref](const QString& coach) {
        return Stream<QList<CheckInTemplate>>::from(
            ref.watch(coachBusinessRepositoryProvider)->watchCheckInTemplates(coach));
    });
});

const NotifierProvider<CoachRefresh> overdueCheckInsRefreshProvider("overdueCheckInsRefreshProvider");

// A submission of answers need not change the form list, so that list alone would not trigger a
// new computation; the refresh counter covers this case.
const FutureProvider<QList<OverdueCheckIn>> overdueCheckInsProvider("overdueCheckInsProvider", [](Ref& ref) {
    const std::optional<QString> coach = watchedCoachUuid(ref);
    if (!coach) return QtFuture::makeReadyFuture(QList<OverdueCheckIn>());
    ref.watch(checkInTemplatesProvider);
    ref.watch(overdueCheckInsRefreshProvider);
    return ref.watch(coachBusinessRepositoryProvider)->overdueCheckIns(*coach);
});

// Needs only the client's uuid, so the answers are streamed whether or not a coach uuid is known.
const ProviderFamily<QString, StreamProvider<QList<ClientCheckIn>>> clientCheckInsProvider(
    [](const QString& clientUuid) {
        return std::make_unique<StreamProvider<QList<ClientCheckIn>>>("clientCheckInsProvider", [clientUuid](Ref& ref) {
            return Stream<QList<ClientCheckIn>>::from(
                ref.watch(coachBusinessRepositoryProvider)->watchCheckIns(clientUuid));
        });
    });

const ProviderFamily<bool, StreamProvider<QList<Lead>>> leadsProvider([](const bool& includeClosed) {
    return std::make_unique<StreamProvider<QList<Lead>>>("leadsProvider", [includeClosed](Ref& ref) {
        // The key is captured by value in both closures: the inner one copies it from the outer,
        // which holds it for as long as the provider can run again.
        return noneWithout<Lead>(watchedCoachUuid(ref), [&ref, includeClosed](const QString& coach) {
            return Stream<QList<Lead>>::from(
                ref.watch(coachBusinessRepositoryProvider)->watchLeads(coach, includeClosed));
        });
    });
});

}  // namespace tvl
