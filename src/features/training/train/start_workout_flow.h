#pragma once

// Every way of beginning a workout ends here. The flow chooses between an empty session and one built from a plan
// day, asks which day when that is not known yet, starts the session through SessionActions and pushes the live
// session page on the page stack of the page it was started from. There is at most one open session per
// profile: starting while one is open opens that one, unchanged.
//
// `from` is the page the flow starts from, inside a PageStack. When it has gone by the time the session comes
// back, the session is still started but no page is pushed; the Train page's resume card then shows it. A failed
// start shows its error in the window's snack bar.

#include "platform/reactive/provider_scope.h"

#include <QString>

class QWidget;

namespace tvl {

class BottomSheet;

// Start on the Train page: an empty session at once when there are no plans (also while they load or failed),
// otherwise the start sheet with every plan's training days and "Empty session".
void startWorkoutFlow(QWidget* from, ProviderScope& scope);

// A plan card's start: nothing without the plan's detail or a training day, the one training day at once, or a
// sheet to pick among several.
void showPlanDayPicker(QWidget* from, ProviderScope& scope, const QString& planName, const QString& planUuid);

// Starts the plan day (a session named after the day with its planned exercises) and opens it.
void startPlanDay(QWidget* from, ProviderScope& scope, const QString& dayName, const QString& dayUuid,
                  const QString& planUuid);

// Starts an empty session and opens it; the Today dashboard's training card does the same.
void startEmptyWorkout(QWidget* from, ProviderScope& scope);

}  // namespace tvl
