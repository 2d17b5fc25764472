/*
 * Keeps a coach's profile, clients, notes and sessions by handing lambdas to `db_->run` for single
 * answers and to `db_->watch` for results that follow a table. The coach's uuid, obtained from
 * ensureProfile or the profile reads, is the key by which lists and figures are filtered. Static
 * helpers take the open connection, so a job, a watch and a larger transaction can share one query
 * or insert. Arguments are moved into the lambdas, and new uuids are drawn before the job starts.
 * Typed queries serve the row lists, while hand-written SQL does the counting, grouping and
 * overlap test.
 */
#include "data/repositories/coaching/coach_repository.h"

#include "data/database/tables/common.h"
#include "domain/time/date_range.h"
#include "platform/clock/clock.h"

#include <algorithm>

namespace tvl {

namespace {

QString coachTableName(const char* name) { return QString::fromLatin1(name); }

// Turns an enum into its bound SQL value through SqlBind, so the hand-written statements compare a
// status by placeholder and spell out no stored value.
template <StoredEnum E>
SqlValue coachEnumValue(E value) {
    return SqlBind<E>::toSql(value);
}

// The local midnight that begins `day`; a day whose midnight the clocks skip begins at its first valid moment.
qint64 coachLocalMidnightMs(QDate day) { return day.startOfDay().toMSecsSinceEpoch(); }

// Whole counts of one statement: the client uuid in column "client_uuid", the figure in "n".
QHash<QString, qint64> coachCountsByClient(Connection& c, const QString& sql, const QList<SqlValue>& args) {
    // The figure need not be a count: clientSummaries also sends a MAX(starts_at) through here, in
    // milliseconds. Statements must group by client, because a repeated uuid would overwrite the
    // earlier figure.
    QHash<QString, qint64> out;
    for (const ResultRow& row : c.customSelect(sql, args)) {
        // A NULL figure leaves the client out of the hash, so the caller decides what absence
        // means.
        const std::optional<qint64> n = row.readOptionalInt(QStringLiteral("n"));
        if (n) out.insert(row.readText(QStringLiteral("client_uuid")), *n);
    }
    return out;
}

}  // namespace

// Dates are compared, not elapsed hours: a session that began at 23:30 yesterday gives 1 just
// after midnight.
std::optional<qint64> ClientSummary::daysSinceLastSession(QDate today) const {
    if (!lastSessionAt) return std::nullopt;
    return daysBetween(lastSessionAt->toLocalTime().date(), today);
}

// A client without a completed session is passed on as an empty day count, not as zero, so the
// rules can tell "never seen" from "seen today".
bool notSeenRecently(const ClientSummary& summary, const AttentionRules& rules, QDate today) {
    return rules.lists(summary.upcomingCount, summary.daysSinceLastSession(today));
}

// --- the coach profile ---------------------------------------------------------------------------------------------

std::optional<CoachProfile> CoachRepository::profileOn(Connection& c, const TvlDatabase& db) {
    const CoachProfilesTable& t = db.coachProfiles();
    // The query takes one row without ordering, so it depends on there being a single live
    // profile, which ensureProfileOn upholds by reading before it inserts.
    const QList<CoachProfile> rows = c.select(t).where(t.deletedAt.isNull()).limit(1).get();
    if (rows.isEmpty()) return std::nullopt;
    return rows.constFirst();
}

// An existing live profile wins: its uuid is returned, and `newUuid` and `coachName` are ignored,
// so this never renames a coach. A soft-deleted profile does not count as existing, and a new one
// is made beside it.
QString CoachRepository::ensureProfileOn(Connection& c, const TvlDatabase& db, const QString& newUuid,
                                         const QString& coachName) {
    return c.transaction([&] {
        if (const std::optional<CoachProfile> live = profileOn(c, db)) return live->uuid;
        const qint64 now = db.clock().nowMs();
        CoachProfilesCompanion row = CoachProfilesCompanion::insert(newUuid, now, now, coachName);
        row.businessName = std::nullopt;
        c.insert(db.coachProfiles(), row);
        return newUuid;
    });
}

QFuture<std::optional<CoachProfile>> CoachRepository::profile() const {
    TvlDatabase* db = db_.get();
    return db_->run([db](Connection& c) { return profileOn(c, *db); });
}

Watched<std::optional<CoachProfile>> CoachRepository::watchProfile() const {
    TvlDatabase* db = db_.get();
    return db_->watch<std::optional<CoachProfile>>({coachTableName(CoachProfilesTable::kName)},
                                                   [db](Connection& c) { return profileOn(c, *db); });
}

QFuture<QString> CoachRepository::ensureProfile(QString coachName) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuid = uuids_(), coachName = std::move(coachName)](Connection& c) {
        return ensureProfileOn(c, *db, uuid, coachName);
    });
}

QFuture<int> CoachRepository::setAttentionRules(QString coachUuid, AttentionRules rules) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, coachUuid = std::move(coachUuid), rules](Connection& c) {
        const CoachProfilesTable& t = db->coachProfiles();
        CoachProfilesCompanion write;
        // The three columns together make up one AttentionRules value, so they are written in one
        // update. As the write touches the profiles table, watchProfile reads it again.
        write.quietAfterDays = rules.quietAfterDays();
        write.quietRequiresNothingBooked = rules.requiresNothingBooked();
        write.quietIncludesNeverSeen = rules.includesNeverSeen();
        write.updatedAt = db->clock().nowMs();
        return c.update(t, t.uuid.equals(coachUuid), write);
    });
}

// --- clients -------------------------------------------------------------------------------------------------------

SelectStatement<ClientsTable> CoachRepository::clientsQuery(Connection& c, const TvlDatabase& db,
                                                            const QString& coachUuid, bool includeAll) {
    const ClientsTable& t = db.clients();
    SelectStatement<ClientsTable> query = c.select(t);
    // clients, watchClients and clientSummaries all build on this query, so a change to the filter
    // or the order reaches all three.
    query.where(t.coachUuid.equals(coachUuid) && t.deletedAt.isNull());
    // This narrows the filter above and does not replace it.
    if (!includeAll) query.where(t.status.equals(ClientStatus::active));
    // The collation needs a raw ordering term. SQLite's NOCASE folds ASCII letters only: "anna"
    // and "Anna" sort as equals, but "Émile" comes after "Zoe".
    query.orderBy({OrderingTerm{t.displayName.qualified() + QStringLiteral(" COLLATE NOCASE"), false}});
    return query;
}

QFuture<QList<Client>> CoachRepository::clients(QString coachUuid, bool includeAll) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, coachUuid = std::move(coachUuid), includeAll](Connection& c) {
        return clientsQuery(c, *db, coachUuid, includeAll).get();
    });
}

Watched<QList<Client>> CoachRepository::watchClients(QString coachUuid, bool includeAll) const {
    TvlDatabase* db = db_.get();
    return db_->watch<QList<Client>>({coachTableName(ClientsTable::kName)},
                                     [db, coachUuid = std::move(coachUuid), includeAll](Connection& c) {
                                         return clientsQuery(c, *db, coachUuid, includeAll).get();
                                     });
}

QFuture<std::optional<Client>> CoachRepository::client(QString clientUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, clientUuid = std::move(clientUuid)](Connection& c) {
        const ClientsTable& t = db->clients();
        return c.select(t).where(t.uuid.equals(clientUuid)).getSingleOrNull();
    });
}

void CoachRepository::addClientOn(Connection& c, const TvlDatabase& db, const QString& uuid, const QString& coachUuid,
                                  const QString& displayName, const std::optional<QString>& email,
                                  const std::optional<QString>& phone) {
    // One clock reading serves creation, update and start date, so the three agree exactly on a
    // new client.
    const qint64 now = db.clock().nowMs();
    // The status is not set in this method, whereas convertLead sets onboarding explicitly on the
    // clients it makes.
    ClientsCompanion row = ClientsCompanion::insert(uuid, now, now, coachUuid, displayName);
    row.startDate = now;
    row.email = email;
    row.phone = phone;
    row.notes = std::nullopt;
    // Follows the display name, so code that changes the name must rewrite this as well.
    row.searchText = normaliseForSearch(displayName);
    c.insert(db.clients(), row);
}

QFuture<QString> CoachRepository::addClient(QString coachUuid, QString displayName, std::optional<QString> email,
                                            std::optional<QString> phone) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuid = uuids_(), coachUuid = std::move(coachUuid), displayName = std::move(displayName),
                     email = std::move(email), phone = std::move(phone)](Connection& c) {
        addClientOn(c, *db, uuid, coachUuid, displayName, email, phone);
        return uuid;
    });
}

QFuture<int> CoachRepository::setClientStatus(QString clientUuid, ClientStatus status) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, clientUuid = std::move(clientUuid), status](Connection& c) {
        const ClientsTable& t = db->clients();
        ClientsCompanion write;
        write.status = status;
        const qint64 now = db->clock().nowMs();
        // Both branches write the column: the explicit NULL erases an earlier end date when a
        // client becomes active again. Going from one non-active status to another replaces the
        // old end date with the present moment.
        write.endDate = status == ClientStatus::active ? Value<qint64>(std::nullopt) : Value<qint64>(now);
        write.updatedAt = now;
        return c.update(t, t.uuid.equals(clientUuid), write);
    });
}

QFuture<int> CoachRepository::setClientTags(QString clientUuid, QStringList tags) const {
    QStringList kept;
    // Trimming precedes the duplicate check, so " vip", "vip" and "" leave just "vip". The
    // comparison respects case: "VIP" and "vip" are both kept.
    for (const QString& tag : tags) {
        const QString trimmed = tag.trimmed();
        if (!trimmed.isEmpty() && !kept.contains(trimmed)) kept.append(trimmed);
    }
    TvlDatabase* db = db_.get();
    return db_->run([db, clientUuid = std::move(clientUuid), kept = std::move(kept)](Connection& c) {
        const ClientsTable& t = db->clients();
        ClientsCompanion write;
        // The whole list is replaced, so an empty `tags` argument removes the client's tags.
        write.tags = kept;
        write.updatedAt = db->clock().nowMs();
        return c.update(t, t.uuid.equals(clientUuid), write);
    });
}

QFuture<QStringList> CoachRepository::tagsInUse(QString coachUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, coachUuid = std::move(coachUuid)](Connection& c) {
        const ClientsTable& t = db->clients();
        QStringList all;
        // Each client row carries its tags as a list, so they are gathered and made unique in
        // memory.
        for (const Client& client : c.select(t).where(t.coachUuid.equals(coachUuid) && t.deletedAt.isNull()).get()) {
            all += client.tags;
        }
        // The sort has to come first, because std::unique drops only neighbouring duplicates. By
        // code units "Zumba" precedes "abs".
        std::sort(all.begin(), all.end());  // QString's operator< compares UTF-16 code units
        all.erase(std::unique(all.begin(), all.end()), all.end());
        return all;
    });
}

// Three grouped statements instead of three per client: the same figures, read in one pass over each table.
QFuture<QList<ClientSummary>> CoachRepository::clientSummaries(QString coachUuid, bool includeAll) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, coachUuid = std::move(coachUuid), includeAll](Connection& c) {
        // The list sets the order and membership of the result. The grouped figures below cover
        // all the coach's clients, and those of unlisted ones are simply not looked up.
        const QList<Client> listed = clientsQuery(c, *db, coachUuid, includeAll).get();
        QList<ClientSummary> out;
        if (listed.isEmpty()) return out;
        // Read once, so every client is measured against the same moment.
        const qint64 now = db->clock().nowMs();
        // The start decides, not the end: a session that began a minute ago no longer counts as
        // upcoming, even while it is running.
        const QHash<QString, qint64> upcoming = coachCountsByClient(
            c,
            QStringLiteral("SELECT client_uuid, COUNT(*) AS n FROM scheduled_sessions WHERE coach_uuid = ? AND "
                           "deleted_at IS NULL AND starts_at >= ? AND status != ? GROUP BY client_uuid"),
            {SqlValue(coachUuid), SqlValue(now), coachEnumValue(SessionStatus::cancelled)});
        // Here "n" holds a start time, not a count. Only completed sessions qualify, so a past
        // session still in another status does not move the date.
        const QHash<QString, qint64> last = coachCountsByClient(
            c,
            QStringLiteral("SELECT client_uuid, MAX(starts_at) AS n FROM scheduled_sessions WHERE coach_uuid = ? AND "
                           "deleted_at IS NULL AND status = ? GROUP BY client_uuid"),
            {SqlValue(coachUuid), coachEnumValue(SessionStatus::completed)});
        // Notes without a client would otherwise form a NULL group, which has no uuid to be filed
        // under.
        const QHash<QString, qint64> notes = coachCountsByClient(
            c,
            QStringLiteral("SELECT client_uuid, COUNT(*) AS n FROM coach_notes WHERE coach_uuid = ? AND "
                           "client_uuid IS NOT NULL AND deleted_at IS NULL GROUP BY client_uuid"),
            {SqlValue(coachUuid)});
        out.reserve(listed.size());
        for (const Client& client : listed) {
            ClientSummary s;
            s.client = client;
            s.upcomingCount = upcoming.value(client.uuid, 0);
            // A lookup with default 0 would not do here: 0 is a valid time, the start of 1970,
            // while a client without a completed session must keep an empty `lastSessionAt`.
            if (const auto it = last.constFind(client.uuid); it != last.constEnd()) {
                s.lastSessionAt = QDateTime::fromMSecsSinceEpoch(*it).toLocalTime();
            }
            s.noteCount = notes.value(client.uuid, 0);
            out.append(std::move(s));
        }
        return out;
    });
}

QFuture<DashboardCounts> CoachRepository::dashboardCounts(QString coachUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, coachUuid = std::move(coachUuid)](Connection& c) {
        const QDate today = db->clock().today();
        // Qt numbers the weekdays from Monday as 1 to Sunday as 7. On a Wednesday this adds 1 - 3
        // = -2 days, on a Sunday 1 - 7 = -6, and on a Monday none.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        // Half-open spans of local days: a day of 23 or 25 hours still ends at the next local midnight.
        const auto countFrom = [&](QDate first, QDate end) {
            // The placeholders are filled by position, so the list of values must keep the order
            // of the question marks: coach, excluded status, lower bound, upper bound.
            return c
                .selectValue(QStringLiteral("SELECT COUNT(*) AS n FROM scheduled_sessions WHERE coach_uuid = ? AND "
                                            "deleted_at IS NULL AND status != ? AND starts_at >= ? AND starts_at < ?"),
                             {SqlValue(coachUuid), coachEnumValue(SessionStatus::cancelled),
                              SqlValue(coachLocalMidnightMs(first)), SqlValue(coachLocalMidnightMs(end))})
                .toInteger();
        };
        DashboardCounts counts;
        counts.activeClients =
            c.selectValue(QStringLiteral("SELECT COUNT(*) AS n FROM clients WHERE coach_uuid = ? AND deleted_at IS "
                                         "NULL AND status = ?"),
                          {SqlValue(coachUuid), coachEnumValue(ClientStatus::active)})
                .toInteger();
        // Counts the whole day, sessions already over included, unlike `upcomingCount` in a
        // summary.
        counts.sessionsToday = countFrom(today, today.addDays(1));
        // The end is the following Monday and is excluded: if today is Wednesday the 14th, the
        // span runs from the 12th up to, but not including, the 19th.
        counts.sessionsThisWeek = countFrom(monday, monday.addDays(7));
        return counts;
    });
}

// --- notes ---------------------------------------------------------------------------------------------------------

QFuture<QString> CoachRepository::addNote(QString body, QString clientUuid, QString coachUuid,
                                          NoteVisibility visibility) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuid = uuids_(), body = std::move(body), clientUuid = std::move(clientUuid),
                     coachUuid = std::move(coachUuid), visibility](Connection& c) {
        const qint64 now = db->clock().nowMs();
        CoachNotesCompanion row = CoachNotesCompanion::insert(uuid, now, now, coachUuid, body);
        // The client is set apart from the required values because the column may be NULL; the
        // note count in clientSummaries filters on that.
        row.clientUuid = clientUuid;
        row.context = QStringLiteral("general");
        row.visibility = visibility;
        row.searchText = normaliseForSearch(body);
        c.insert(db->coachNotes(), row);
        return uuid;
    });
}

QFuture<void> CoachRepository::deleteNote(QString noteUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, noteUuid = std::move(noteUuid)](Connection& c) {
        const CoachNotesTable& t = db->coachNotes();
        CoachNotesCompanion write;
        const qint64 now = db->clock().nowMs();
        // The row is kept. watchNotes and the note count in clientSummaries leave it out because
        // they ask for a NULL `deleted_at`.
        write.deletedAt = now;
        write.updatedAt = now;
        c.update(t, t.uuid.equals(noteUuid), write);
    });
}

Watched<QList<CoachNote>> CoachRepository::watchNotes(QString clientUuid, QString coachUuid) const {
    TvlDatabase* db = db_.get();
    return db_->watch<QList<CoachNote>>(
        {coachTableName(CoachNotesTable::kName)},
        [db, clientUuid = std::move(clientUuid), coachUuid = std::move(coachUuid)](Connection& c) {
            const CoachNotesTable& t = db->coachNotes();
            return c.select(t)
                .where(t.coachUuid.equals(coachUuid) && t.clientUuid.equals(clientUuid) && t.deletedAt.isNull())
                .orderBy({t.createdAt.desc()})
                .get();
        });
}

// --- sessions ------------------------------------------------------------------------------------------------------

QFuture<std::optional<QString>> CoachRepository::bookSession(QString clientUuid, QString coachUuid,
                                                             QDateTime start) const {
    TvlDatabase* db = db_.get();
    // From here on the booking is a point in time in milliseconds, so the time zone carried by
    // `start` no longer matters.
    const qint64 startMs = start.toMSecsSinceEpoch();
    return db_->run([db, uuid = uuids_(), clientUuid = std::move(clientUuid), coachUuid = std::move(coachUuid),
                     startMs](Connection& c) {
        // The return type is spelled out because the lambda returns both std::nullopt and a plain
        // QString, which deduction would reject.
        return c.transaction([&]() -> std::optional<QString> {
            const qint64 endMs = startMs + kBookingMinutes * 60000;
            // Two spans overlap when each starts before the other ends. Against a session from
            // 10:00 to 11:00, a booking at 10:30 is refused, since 10:00 < 11:30 and 11:00 >
            // 10:30. One at 11:00 passes, since 11:00 > 11:00 is false.
            const qint64 overlapping =
                c.selectValue(QStringLiteral("SELECT COUNT(*) AS n FROM scheduled_sessions WHERE coach_uuid = ? AND "
                                             "deleted_at IS NULL AND status != ? AND starts_at < ? AND "
                                             "(starts_at + duration_minutes * 60000) > ?"),
                              {SqlValue(coachUuid), coachEnumValue(SessionStatus::cancelled), SqlValue(endMs),
                               SqlValue(startMs)})
                    .toInteger();
            // A taken slot is an ordinary answer and not an error, so callers must check for an
            // empty result as well as for a failed future.
            if (overlapping > 0) return std::nullopt;
            const qint64 now = db->clock().nowMs();
            ScheduledSessionsCompanion row = ScheduledSessionsCompanion::insert(uuid, now, now, coachUuid, clientUuid,
                                                                                startMs);
            // Must be the same length as in `endMs` above, because later bookings compute this
            // session's end from the stored duration.
            row.durationMinutes = kBookingMinutes;
            row.location = std::nullopt;
            row.sessionType = std::nullopt;
            c.insert(db->scheduledSessions(), row);
            return uuid;
        });
    });
}

QFuture<int> CoachRepository::setSessionStatus(QString sessionUuid, SessionStatus status) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, sessionUuid = std::move(sessionUuid), status](Connection& c) {
        const ScheduledSessionsTable& t = db->scheduledSessions();
        ScheduledSessionsCompanion write;
        // The status feeds other results: cancelled frees the slot for bookSession and leaves the
        // upcoming and dashboard counts, while completed lets the session count for
        // `lastSessionAt`.
        write.status = status;
        write.updatedAt = db->clock().nowMs();
        return c.update(t, t.uuid.equals(sessionUuid), write);
    });
}

Watched<QList<ScheduledSession>> CoachRepository::watchSchedule(QString coachUuid, QDateTime first,
                                                                QDateTime last) const {
    TvlDatabase* db = db_.get();
    // The bounds are fixed when the watch is made. It follows changes in the table but not the
    // passing of time, so showing another period takes a new watch.
    const qint64 firstMs = first.toMSecsSinceEpoch();
    const qint64 lastMs = last.toMSecsSinceEpoch();
    return db_->watch<QList<ScheduledSession>>(
        {coachTableName(ScheduledSessionsTable::kName)},
        [db, coachUuid = std::move(coachUuid), firstMs, lastMs](Connection& c) {
            const ScheduledSessionsTable& t = db->scheduledSessions();
            // Only the start is tested: a session that began before `first` and is still running
            // then is left out. The upper bound is inclusive, unlike the spans in dashboardCounts.
            return c.select(t)
                .where(t.coachUuid.equals(coachUuid) && t.deletedAt.isNull() && t.startsAt.greaterOrEqual(firstMs) &&
                       t.startsAt.lessOrEqual(lastMs))
                .orderBy({t.startsAt.asc()})
                .get();
        });
}

Watched<QList<ScheduledSession>> CoachRepository::watchClientSchedule(QString clientUuid, QString coachUuid) const {
    TvlDatabase* db = db_.get();
    return db_->watch<QList<ScheduledSession>>(
        {coachTableName(ScheduledSessionsTable::kName)},
        [db, clientUuid = std::move(clientUuid), coachUuid = std::move(coachUuid)](Connection& c) {
            const ScheduledSessionsTable& t = db->scheduledSessions();
            // The status is not filtered, so cancelled sessions appear in this history too.
            return c.select(t)
                .where(t.coachUuid.equals(coachUuid) && t.clientUuid.equals(clientUuid) && t.deletedAt.isNull())
                .orderBy({t.startsAt.desc()})
                .get();
        });
}

}  // namespace tvl
