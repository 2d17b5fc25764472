/*
 * Holds the month the schedule shows and streams the coach's sessions in it. The month is kept as
 * the date of its first day, and setting another one restarts the session stream, which watches
 * it. build must run before today, since it stores the clock that today reads.
 */
#include "state/coaching/coach_schedule_providers.h"

#include "state/coaching/coach_providers.h"
#include "state/services/platform_providers.h"

#include <QDateTime>

namespace tvl {

QDate ScheduleMonthNotifier::build(Ref& ref) {
    clock_ = ref.read(clockProvider);
    const QDate today = clock_->today();
    return QDate(today.year(), today.month(), 1);
}

// Negative months go back. From 1 December, shift(1) gives 1 January of the next year.
QDate ScheduleMonthNotifier::shift(int months) {
    const QDate moved = state().addMonths(months);
    setState(QDate(moved.year(), moved.month(), 1));
    return state();
}

void ScheduleMonthNotifier::today() {
    const QDate now = clock_->today();
    setState(QDate(now.year(), now.month(), 1));
}

const NotifierProvider<ScheduleViewNotifier> scheduleShowsMonthProvider("scheduleShowsMonthProvider");
const NotifierProvider<ScheduleMonthNotifier> scheduleMonthProvider("scheduleMonthProvider");

const StreamProvider<QList<ScheduledSession>> scheduleMonthSessionsProvider(
    "scheduleMonthSessionsProvider", [](Ref& ref) {
        const QDate first = ref.watch(scheduleMonthProvider);
        return noneWithout<ScheduledSession>(ref.watch(coachUuidProvider), [&ref, first](const QString& coach) {
            // For 1 February 2024 this gives 29 February, so month lengths and leap years need no
            // table.
            const QDate last = first.addMonths(1).addDays(-1);
            return Stream<QList<ScheduledSession>>::from(ref.watch(coachRepositoryProvider)
                                                             ->watchSchedule(coach, first.startOfDay(),
                                                                             QDateTime(last, QTime(23, 59, 59))));
        });
    });

}  // namespace tvl
