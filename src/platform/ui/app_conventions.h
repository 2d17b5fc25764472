#pragma once

// What the whole program holds to whatever the machine is set to: it speaks US English (numbers, dates, calendars
// and their first day of the week), and a tooltip appears after half a second.

namespace tvl {

inline constexpr int kToolTipDelayMs = 500;

// Call once after the QApplication exists and before the first window is made.
void applyAppConventions();

}  // namespace tvl
