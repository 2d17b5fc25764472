#pragma once

// The screen of each destination, by key. Only the shown destination's screen exists; leaving it discards it.

#include "app/navigation/destinations.h"
#include "features/settings/profile_screen.h"

class QWidget;

namespace tvl {

class ProviderScope;

// What the profile screen shows as its medical section: the primary profile's medical record.
ProfileScreen::MedicalSectionFactory profileMedicalSection(ProviderScope& scope);

// Lets global search open exercises, gyms and articles on the page the user is on: the hit's screen is pushed over
// the shown destination's pages, and Back returns there.
void installSearchHitOpeners();

QWidget* createDestinationScreen(const TvlDestination& destination, ProviderScope& scope, QWidget* parent = nullptr);

}  // namespace tvl
