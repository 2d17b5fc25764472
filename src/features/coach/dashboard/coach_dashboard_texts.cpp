/*
 * Turns coaching records into the strings and row lists the dashboard displays, holding no state
 * and touching no widget. Instants arrive as epoch milliseconds and go through one local-time
 * conversion, so dates, clock times and the same-day test follow the device's time zone. Sessions
 * are first paired with client names; the day and fortnight lists are then cut from those pairs
 * without sorting them. For quiet clients, both the choice of who is listed and the description of
 * the criteria come from AttentionRules.
 */
#include "features/coach/dashboard/coach_dashboard_texts.h"

#include "domain/time/date_range.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

const QString kDashboardDot = QStringLiteral(" \u00B7 ");

QDateTime dashboardLocal(qint64 instantMs) { return QDateTime::fromMSecsSinceEpoch(instantMs).toLocalTime(); }

}  // namespace

QString coachTimeOfDay(qint64 instantMs) { return dashboardLocal(instantMs).time().toString(QStringLiteral("HH:mm")); }

QString coachDayText(qint64 instantMs) { return shortWeekdayDate(dashboardLocal(instantMs).date()); }

QString sessionRowSubtitle(const ScheduledSession& session) {
    QString text = coachDayText(session.startsAt) + kDashboardDot + QString::number(session.durationMinutes) +
                   QStringLiteral(" min");
    if (session.location) text += kDashboardDot + *session.location;
    return text;
}

QList<SessionRow> sessionRows(const QList<ScheduledSession>& sessions, const QList<Client>& clients) {
    // Indexed once by uuid so that each session costs one lookup; if two clients shared a uuid,
    // the later one's name would win.
    QHash<QString, QString> names;
    names.reserve(clients.size());
    for (const Client& c : clients) names.insert(c.uuid, c.displayName);
    QList<SessionRow> rows;
    rows.reserve(sessions.size());
    for (const ScheduledSession& s : sessions) {
        rows.append({s, names.value(s.clientUuid, QStringLiteral("Unknown client"))});
    }
    return rows;
}

QList<SessionRow> todaysRows(const QList<SessionRow>& rows, QDate today) {
    QList<SessionRow> out;
    for (const SessionRow& r : rows) {
        // Compares the start day only: a session that began at 23:30 yesterday and runs past
        // midnight is not listed.
        if (dashboardLocal(r.session.startsAt).date() == today) out.append(r);
    }
    return out;
}

// Cuts from the front, so the incoming order decides which rows stay; a shorter list comes back
// whole.
QList<SessionRow> fortnightRows(const QList<SessionRow>& rows) { return rows.mid(0, kDashboardFortnightRows); }

std::optional<TaskDueText> taskDueText(std::optional<qint64> dueAtMs, QDate today) {
    if (!dueAtMs) return std::nullopt;
    // Due exactly at today's midnight is not overdue, one millisecond earlier is. A task dated
    // today therefore reads "Due" all day.
    const bool overdue = *dueAtMs < today.startOfDay().toMSecsSinceEpoch();
    return TaskDueText{(overdue ? QStringLiteral("Was due ") : QStringLiteral("Due ")) + coachDayText(*dueAtMs),
                       overdue};
}

QString overdueCheckInSubtitle(const ClientCheckIn& checkIn) {
    return QStringLiteral("due ") + coachDayText(checkIn.dueAt);
}

QList<QuietClientRow> quietClientRows(const QList<ClientSummary>& summaries, const AttentionRules& rules,
                                      QDate today) {
    QList<QuietClientRow> out;
    for (const ClientSummary& s : summaries) {
        if (rules.lists(s.upcomingCount, s.daysSinceLastSession(today))) out.append({s, quietClientSubtitle(s, today)});
    }
    return out;
}

QString quietClientSubtitle(const ClientSummary& summary, QDate today) {
    const std::optional<qint64> days = summary.daysSinceLastSession(today);
    const QString seen = days ? QString::number(*days) + QStringLiteral(" days since their last session")
                              : QStringLiteral("no completed sessions yet");
    if (summary.upcomingCount <= 0) return seen + QStringLiteral(", nothing booked");
    return seen + QStringLiteral(", ") + QString::number(summary.upcomingCount) +
           (summary.upcomingCount == 1 ? QStringLiteral(" session booked") : QStringLiteral(" sessions booked"));
}

QString quietListExplanation(const AttentionRules& rules) {
    return QStringLiteral("A list, not a prompt: ") + rules.describe() +
           QStringLiteral(". There are good reasons a client goes quiet, and the app does not know which one applies.");
}

int nearestQuietDaysStep(int days) {
    // Dividing as double keeps the fraction for rounding: 14 days gives 11 / 3 = 3.67, so 4 steps
    // and 15 days; 10 gives 2.33, so 2 steps and 9 days.
    const double steps = std::round(static_cast<double>(days - kQuietDaysMin) / kQuietDaysStep);
    const int value = kQuietDaysMin + static_cast<int>(steps) * kQuietDaysStep;
    // Rounding can leave the range: 200 days comes out as 201 and is held at 90, and 0 comes out
    // as 0 and is raised to 3.
    return std::clamp(value, kQuietDaysMin, kQuietDaysMax);
}

QString quietDaysLine(qint64 days) {
    return QStringLiteral("List a client after ") + QString::number(days) + QStringLiteral(" days");
}

QString quietRulesPreview(const AttentionRules& rules) {
    return QStringLiteral("Your list will show: ") + rules.describe() + QLatin1Char('.');
}

}  // namespace tvl
