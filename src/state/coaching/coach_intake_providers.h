#pragma once

// The coach's intake forms: the forms filled in once, when somebody is taken on as a client.

#include "data/repositories/coaching/coach_business_repository.h"
#include "platform/reactive/provider_scope.h"

namespace tvl {

// The coach's live intake forms (active or not), by name; one empty list without a coach profile.
extern const StreamProvider<QList<CheckInTemplate>> intakeFormsProvider;

}  // namespace tvl
