#pragma once

// Puts the check-in and intake pages into the coach openers: openCheckIn, sendCheckIn, openCheckInForms and
// openIntake. Called once at start, before any coach page opens.

namespace tvl {

void installCheckInOpeners();

}  // namespace tvl
