#pragma once

// Sending a client one of the coach's check-in forms: the choice of form in "Which form?", then a new open
// check-in unless the client already has one of that form outstanding.

#include "platform/reactive/provider_scope.h"

#include <QString>

class QWidget;

namespace tvl {

class TvlDialog;

// Takes the active check-in forms as last delivered. Without any, says so in the snack bar and opens nothing;
// otherwise opens "Which form?" (returned) and schedules the chosen form for the client.
TvlDialog* sendCheckIn(QWidget* from, ProviderScope& scope, const QString& clientUuid);

}  // namespace tvl
