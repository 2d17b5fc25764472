/*
 * Turns clients, sessions and notes into short display texts, and divides a client's sessions into
 * upcoming and past ones. The functions change no shared state, and where the present matters the
 * caller passes it in. Stored times are milliseconds since the epoch and go through local time
 * before day() or timeOfDay() formats them, so the texts follow the device's time zone.
 */
#include "features/coach/clients/client_texts.h"

#include "domain/time/date_range.h"

#include <algorithm>

namespace tvl::client_texts {

namespace {

// noteLine() has the same separator inside its own literals, so a change here has to be made there
// too.
const QString kJoin = QStringLiteral(" · ");

QDateTime clientLocalTime(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime(); }

}  // namespace

QString day(const QDate& date) { return shortDate(date) + QLatin1Char(' ') + QString::number(date.year()); }

// The change to local time comes before the date is taken, as it can move the day: 23:30 UTC on 7
// March is 8 March at UTC+1.
QString day(const QDateTime& time) { return day(time.toLocalTime().date()); }

QString timeOfDay(const QDateTime& time) { return time.toLocalTime().time().toString(QStringLiteral("HH:mm")); }

// Collects only the parts that apply and joins them at the end, so no separator is left over. An
// active client with 1 day since the last session and 2 bookings reads "last session 1 day ago · 2
// booked"; with no bookings the second part is missing.
QString cardSubtitle(ClientStatus status, std::optional<qint64> daysSince, qint64 upcomingCount) {
    QStringList parts;
    if (status != ClientStatus::active) parts << QStringLiteral("former client");
    // An unset value means no completed session, which differs from 0, a session today. It has to
    // be tested first, because the branches below dereference the optional.
    if (!daysSince) {
        parts << QStringLiteral("no completed sessions yet");
    } else if (*daysSince == 0) {
        parts << QStringLiteral("last session today");
    } else {
        parts << QStringLiteral("last session ") + QString::number(*daysSince) + QStringLiteral(" day") +
                     (*daysSince == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" ago");
    }
    if (upcomingCount > 0) parts << QString::number(upcomingCount) + QStringLiteral(" booked");
    return parts.join(kJoin);
}

QString noteCount(qint64 count) {
    if (count < 1) return {};
    return QString::number(count) + QStringLiteral(" note") + (count == 1 ? QString() : QStringLiteral("s"));
}

QString statusCaption(ClientStatus status) {
    // Without a default branch the compiler can warn when a status is added and not handled. The
    // return below covers a value outside the enum.
    switch (status) {
        case ClientStatus::lead: return QStringLiteral("LEAD");
        case ClientStatus::onboarding: return QStringLiteral("ONBOARDING");
        case ClientStatus::active: return QStringLiteral("ACTIVE");
        case ClientStatus::paused: return QStringLiteral("PAUSED");
        case ClientStatus::former: return QStringLiteral("FORMER CLIENT");
        case ClientStatus::archived: return QStringLiteral("ARCHIVED");
    }
    return {};
}

QList<std::pair<QString, ClientStatus>> statusMenu() {
    return {{QStringLiteral("Mark as a lead"), ClientStatus::lead},
            {QStringLiteral("Mark as onboarding"), ClientStatus::onboarding},
            {QStringLiteral("Mark as active"), ClientStatus::active},
            {QStringLiteral("Mark as paused"), ClientStatus::paused},
            {QStringLiteral("Mark as former"), ClientStatus::former},
            {QStringLiteral("Archive"), ClientStatus::archived}};
}

QString sessionTitle(const ScheduledSession& session) {
    const QDateTime start = clientLocalTime(session.startsAt);
    return day(start) + QStringLiteral(" at ") + timeOfDay(start);
}

QString sessionSubtitle(const ScheduledSession& session) {
    QString text = QString::number(session.durationMinutes) + QStringLiteral(" min");
    // An unset and an empty location are treated alike, giving "60 min · scheduled" without a
    // doubled separator.
    if (session.location && !session.location->isEmpty()) text += kJoin + *session.location;
    return text + kJoin + enumName(session.status);
}

// Cancelled is tested before past, so a cancelled session has no menu whichever side of now it
// lies on. A past session already marked completed or no-show still gets all three entries, so its
// mark can be changed.
QList<std::pair<QString, SessionStatus>> sessionMenu(const ScheduledSession& session, bool past) {
    if (session.status == SessionStatus::cancelled) return {};
    if (!past) return {{QStringLiteral("Cancel"), SessionStatus::cancelled}};
    return {{QStringLiteral("Mark completed"), SessionStatus::completed},
            {QStringLiteral("Mark no-show"), SessionStatus::noShow},
            {QStringLiteral("Cancel"), SessionStatus::cancelled}};
}

QString noteLine(const CoachNote& note) {
    return day(clientLocalTime(note.createdAt)) +
           (note.visibility == NoteVisibility::shareable ? QStringLiteral(" · shareable") : QStringLiteral(" · private"));
}

QString exportReport(int files, qint64 rows) {
    return QStringLiteral("Saved ") + QString::number(files) + QStringLiteral(" files, ") + QString::number(rows) +
           QStringLiteral(" rows. Names and contact details only — no notes and nothing medical.");
}

// Relies on the latest-first order of the input and does no sorting. With now 100, a limit of 1
// and starts 130, 120, 100, 90, upcoming becomes 120, 130 and past holds only 100.
SplitSessions splitSessions(const QList<ScheduledSession>& latestFirst, const QDateTime& now, int pastLimit) {
    SplitSessions out;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    for (const ScheduledSession& s : latestFirst) {
        if (s.startsAt > nowMs) {
            // Nested rather than joined to the test above, so that a cancelled future session is
            // dropped and does not fall through to the past list.
            if (s.status != SessionStatus::cancelled) out.upcoming.append(s);
        } else if (out.past.size() < pastLimit) {
            out.past.append(s);
        }
    }
    std::reverse(out.upcoming.begin(), out.upcoming.end());
    return out;
}

}  // namespace tvl::client_texts
