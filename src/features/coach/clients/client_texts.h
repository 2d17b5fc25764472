#pragma once

// The texts of the clients screen and a client's page, apart from their widgets: a client card's lines, the status
// caption and menu, a session row's lines, a note's line, the coach's date form and the export's report.

#include "data/repositories/coaching/coach_repository.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>

namespace tvl::client_texts {

// "7 Mar 2025": the day without a leading zero, the month's three letters and the year, in local time.
QString day(const QDate& date);
QString day(const QDateTime& time);
// "09:05": the 24-hour hour and the minute.
QString timeOfDay(const QDateTime& time);

// The line under a client's name on its card: "former client" unless active, when the last session was, and how
// many are booked, joined by " · ". `daysSince` is ClientSummary::daysSinceLastSession.
QString cardSubtitle(ClientStatus status, std::optional<qint64> daysSince, qint64 upcomingCount);
// "1 note", "3 notes"; empty for none.
QString noteCount(qint64 count);

// "LEAD" .. "FORMER CLIENT", "ARCHIVED": the caption of the details panel.
QString statusCaption(ClientStatus status);
// The status menu's entries, every status in order, as (text, status).
QList<std::pair<QString, ClientStatus>> statusMenu();

// "7 Mar 2025 at 09:00".
QString sessionTitle(const ScheduledSession& session);
// "60 min · Studio · scheduled": the duration, the location when there is one and the status as stored.
QString sessionSubtitle(const ScheduledSession& session);
// A session row's menu entries: the three marks for a past row, only "Cancel" for an upcoming one, nothing for a
// cancelled session.
QList<std::pair<QString, SessionStatus>> sessionMenu(const ScheduledSession& session, bool past);

// "7 Mar 2025 · shareable" or "· private".
QString noteLine(const CoachNote& note);

// "Saved 2 files, 14 rows. Names and contact details only — no notes and nothing medical."
QString exportReport(int files, qint64 rows);

// The sessions of a client (latest start first) split at `now`: upcoming ones (not cancelled, starting after now)
// earliest first, and the first `pastLimit` of those starting at or before now, latest first, of any status.
struct SplitSessions {
    QList<ScheduledSession> upcoming;
    QList<ScheduledSession> past;
};
SplitSessions splitSessions(const QList<ScheduledSession>& latestFirst, const QDateTime& now, int pastLimit = 10);

}  // namespace tvl::client_texts
