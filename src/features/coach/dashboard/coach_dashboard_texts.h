#pragma once

// The texts of the coach dashboard and its attention rules sheet, apart from their widgets: what a session row, a
// task's due date, an overdue check-in and a quiet client read, and which rows each section lists.

#include "data/repositories/coaching/coach_business_repository.h"
#include "data/repositories/coaching/coach_repository.h"
#include "domain/coaching/attention_rules.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tvl {

// How many of the fortnight's sessions and of the overdue check-ins the dashboard lists; the rest are left out
// without a word.
constexpr int kDashboardFortnightRows = 12;
constexpr int kDashboardOverdueRows = 8;

// "09:05": the local time of day on the 24-hour clock.
QString coachTimeOfDay(qint64 instantMs);
// "Fri 7 Mar": the local date of an instant.
QString coachDayText(qint64 instantMs);

// One session row: the session and the name of its client ("Unknown client" when the client is not among the
// coach's live clients).
struct SessionRow {
    ScheduledSession session;
    QString clientName;
    bool operator==(const SessionRow&) const = default;
};

// "Fri 7 Mar · 60 min · Studio": the day, the length and, when set, the place.
QString sessionRowSubtitle(const ScheduledSession& session);
// The rows of `sessions` in their order, each with its client's display name looked up among `clients`.
QList<SessionRow> sessionRows(const QList<ScheduledSession>& sessions, const QList<Client>& clients);
// The rows that start on `today` (local date), in their order.
QList<SessionRow> todaysRows(const QList<SessionRow>& rows, QDate today);
// The first kDashboardFortnightRows rows.
QList<SessionRow> fortnightRows(const QList<SessionRow>& rows);

// A task's due line: "Was due Fri 7 Mar" (overdue) for a due instant before the local midnight that began `today`,
// else "Due Fri 7 Mar"; none for an undated task.
struct TaskDueText {
    QString text;
    bool overdue = false;
};
std::optional<TaskDueText> taskDueText(std::optional<qint64> dueAtMs, QDate today);

// "due Fri 7 Mar".
QString overdueCheckInSubtitle(const ClientCheckIn& checkIn);

// One client the rules list as not seen recently, with their line under the name.
struct QuietClientRow {
    ClientSummary summary;
    QString subtitle;
    bool operator==(const QuietClientRow&) const = default;
};
// The active clients the rules list as not seen recently on `today`, in the summaries' order.
QList<QuietClientRow> quietClientRows(const QList<ClientSummary>& summaries, const AttentionRules& rules, QDate today);
// A listed client's line: "no completed sessions yet, nothing booked", "17 days since their last session, nothing
// booked"; a client with sessions booked (listed only under rules that allow it) ends in ", 1 session booked".
QString quietClientSubtitle(const ClientSummary& summary, QDate today);
// The note under the list.
QString quietListExplanation(const AttentionRules& rules);

// --- the attention rules sheet ---------------------------------------------------------------------------------------
// The slider's range and step, in days.
constexpr int kQuietDaysMin = 3;
constexpr int kQuietDaysMax = 90;
constexpr int kQuietDaysStep = 3;
// The step of the slider nearest to `days` (3, 6, ... 90).
int nearestQuietDaysStep(int days);
// "List a client after 14 days".
QString quietDaysLine(qint64 days);
// "Your list will show: no session in 14 days and nothing booked — and anyone not yet seen."
QString quietRulesPreview(const AttentionRules& rules);

}  // namespace tvl
