#pragma once

// The screen of each destination, by key. Only the shown destination's screen exists; leaving it discards it.

#include "app/navigation/destinations.h"

class QWidget;

namespace tvl {

class ProviderScope;

QWidget* createDestinationScreen(const TvlDestination& destination, ProviderScope& scope, QWidget* parent = nullptr);

}  // namespace tvl
