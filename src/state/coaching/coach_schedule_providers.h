#pragma once

// The schedule destination's own state: whether it shows the month grid or the next fortnight, which month the grid
// shows, and the coach's sessions of that month. The mode and the month hold for the rest of the run.

#include "coaching_tables.g.h"
#include "platform/reactive/provider.h"

#include <QDate>
#include <QList>

#include <memory>

namespace tvl {

class Clock;

// True while the schedule shows the month grid.
class ScheduleViewNotifier final : public Notifier<bool> {
public:
    bool build(Ref&) override { return false; }
    void set(bool month) { setState(month); }
};

// The first day of the month the grid shows.
class ScheduleMonthNotifier final : public Notifier<QDate> {
public:
    QDate build(Ref& ref) override;
    // Moves by `months` (year carried over) and answers the new month.
    QDate shift(int months);
    // Back to the month of today's local date.
    void today();

private:
    std::shared_ptr<const Clock> clock_;
};

extern const NotifierProvider<ScheduleViewNotifier> scheduleShowsMonthProvider;
extern const NotifierProvider<ScheduleMonthNotifier> scheduleMonthProvider;
// The coach's sessions from 00:00:00 on the first day to 23:59:59 on the last day of the shown month, local time,
// earliest first; one empty list without a coach profile.
extern const StreamProvider<QList<ScheduledSession>> scheduleMonthSessionsProvider;

}  // namespace tvl
