#pragma once

// The coach's identity and client book: the one live coach profile, clients with their statuses and tags, the
// per-client summaries and the dashboard figures, the coach's notes about clients and the booked sessions.
//
// Every operation is one job on the database worker; its future completes on the caller's thread. Updates and soft
// deletes act on a row by its uuid alone (not its coach, not whether it is deleted): an unknown uuid changes nothing
// and raises nothing. Database errors reach the caller unchanged.

#include "coaching_tables.g.h"
#include "data/database/tvl_database.h"
#include "data/repositories/profile/profile_repository.h"
#include "domain/coaching/attention_rules.h"
#include "platform/clock/clock.h"

#include <QDate>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace tvl {

// A client with what the clients screen, the dashboard and the schedule show beside it.
struct ClientSummary {
    Client client;
    // Live sessions with this coach, not cancelled, starting at or after the moment the summaries were made.
    qint64 upcomingCount = 0;
    // The start of the latest live completed session with this coach, past or future (local time).
    std::optional<QDateTime> lastSessionAt;
    // The coach's live notes about the client.
    qint64 noteCount = 0;

    // Local calendar days from the day of the last session to `today`: zero or negative for a session today or
    // later, none without one. Counted by dates, so a change of summer time in between moves nothing.
    std::optional<qint64> daysSinceLastSession(QDate today) const;
    // The same against the clock's today, read at each call.
    std::optional<qint64> daysSinceLastSession(const Clock& clock) const { return daysSinceLastSession(clock.today()); }

    bool operator==(const ClientSummary&) const = default;
};

// Whether the dashboard lists the client as not seen recently under `rules` on `today`.
bool notSeenRecently(const ClientSummary& summary, const AttentionRules& rules, QDate today);

// The three figures of the coach dashboard.
struct DashboardCounts {
    qint64 activeClients = 0;
    qint64 sessionsThisWeek = 0;
    qint64 sessionsToday = 0;

    bool operator==(const DashboardCounts&) const = default;
};

class CoachRepository {
public:
    CoachRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids)
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    const std::shared_ptr<TvlDatabase>& database() const { return db_; }
    const UuidGenerator& uuids() const { return uuids_; }

    // --- the coach profile ----------------------------------------------------------------------------------------
    // The live profile (deleted_at NULL), or none.
    QFuture<std::optional<CoachProfile>> profile() const;
    Watched<std::optional<CoachProfile>> watchProfile() const;
    // The live profile's uuid; without one, a new profile named `coachName` (unchanged, not trimmed) is made first.
    // The read and the insert are one transaction, so two first calls never make two profiles.
    QFuture<QString> ensureProfile(QString coachName) const;
    // Stores the not-seen-recently rules in the profile `coachUuid` (and its updated_at); nothing else changes. An
    // unknown uuid writes nothing.
    QFuture<int> setAttentionRules(QString coachUuid, AttentionRules rules) const;

    // Building blocks for jobs and transactions of other repositories (run on the worker).
    static std::optional<CoachProfile> profileOn(Connection& c, const TvlDatabase& db);
    static QString ensureProfileOn(Connection& c, const TvlDatabase& db, const QString& newUuid,
                                   const QString& coachName);

    // --- clients ----------------------------------------------------------------------------------------------------
    // The coach's live clients, only the active ones unless `includeAll`, by display name without regard to case.
    static SelectStatement<ClientsTable> clientsQuery(Connection& c, const TvlDatabase& db, const QString& coachUuid,
                                                      bool includeAll);
    QFuture<QList<Client>> clients(QString coachUuid, bool includeAll) const;
    Watched<QList<Client>> watchClients(QString coachUuid, bool includeAll) const;
    // The row with that uuid, whatever its coach and whether deleted or not.
    QFuture<std::optional<Client>> client(QString clientUuid) const;
    // A new active client started now; the texts are stored unchanged. The table refuses a display name that is
    // empty or longer than 160 characters (InvalidDataException). Answers the new uuid.
    QFuture<QString> addClient(QString coachUuid, QString displayName, std::optional<QString> email,
                               std::optional<QString> phone) const;
    // The insert of addClient, for a transaction that writes more with it (run on the worker).
    static void addClientOn(Connection& c, const TvlDatabase& db, const QString& uuid, const QString& coachUuid,
                            const QString& displayName, const std::optional<QString>& email,
                            const std::optional<QString>& phone);
    // Active clears the end date; any other status ends the client now. Answers the rows written.
    QFuture<int> setClientStatus(QString clientUuid, ClientStatus status) const;
    // Replaces the tags with the given ones trimmed, blanks dropped, each once at its first place.
    QFuture<int> setClientTags(QString clientUuid, QStringList tags) const;
    // Every tag on the coach's live clients of any status, once each, by UTF-16 code units.
    QFuture<QStringList> tagsInUse(QString coachUuid) const;
    // One summary per listed client, in list order.
    QFuture<QList<ClientSummary>> clientSummaries(QString coachUuid, bool includeAll) const;
    QFuture<DashboardCounts> dashboardCounts(QString coachUuid) const;

    // --- notes ------------------------------------------------------------------------------------------------------
    // A note in the "general" context, its body stored as given. Answers the new uuid.
    QFuture<QString> addNote(QString body, QString clientUuid, QString coachUuid, NoteVisibility visibility) const;
    // Soft delete: deleted_at and updated_at set to one reading of the clock.
    QFuture<void> deleteNote(QString noteUuid) const;
    // The coach's live notes about the client, newest first.
    Watched<QList<CoachNote>> watchNotes(QString clientUuid, QString coachUuid) const;

    // --- sessions ---------------------------------------------------------------------------------------------------
    // Every booking lasts this long.
    static constexpr qint64 kBookingMinutes = 60;
    // A 60-minute session from `start`, unless it would overlap a live, not cancelled session of the coach (any
    // client; each counted with its own duration; touching ends do not overlap): then none and nothing is written.
    // The check and the insert are one transaction.
    QFuture<std::optional<QString>> bookSession(QString clientUuid, QString coachUuid, QDateTime start) const;
    QFuture<int> setSessionStatus(QString sessionUuid, SessionStatus status) const;
    // The coach's live sessions starting from `first` to `last`, both included, of every status, earliest first.
    Watched<QList<ScheduledSession>> watchSchedule(QString coachUuid, QDateTime first, QDateTime last) const;
    // The client's live sessions with the coach, latest first.
    Watched<QList<ScheduledSession>> watchClientSchedule(QString clientUuid, QString coachUuid) const;

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
