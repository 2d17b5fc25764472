#pragma once

// The primary profile's finished workouts, newest first: the Train page lists them and the Today screen reads the
// latest one.

#include "platform/reactive/provider_scope.h"
#include "training_tables.g.h"

#include <QList>

namespace tvl {

// The 50 latest finished, undeleted sessions of the primary profile, newest first; one empty list without a
// primary profile. Every write to the sessions table reads it again.
extern const StreamProvider<QList<WorkoutSession>> workoutHistoryProvider;

}  // namespace tvl
