#pragma once

// What the whole program holds to whatever the machine is set to: it speaks US English (numbers, dates, calendars
// and their first day of the week), a tooltip appears after half a second, and the standard controls are painted
// by the program's own style (convention_style.h) from the theme.

#include <QStyle>

class QPainter;
class QRect;

namespace tvl {

inline constexpr int kToolTipDelayMs = 500;
inline constexpr int kCheckBoxSide = 18;

// The kit's check box, centred in `area`: a rounded box outlined in borderStrong, filled with the accent and a tick
// (or a dash for a partial choice) when checked. Standard check boxes and checkable list rows are drawn with it.
void paintCheckBox(QPainter& painter, const QRect& area, QStyle::State state);

// Call once after the QApplication exists and before the first window is made: sets the locale and the style.
void applyAppConventions();

// The program's names, "Tarvolin" as application name and no organisation name, so the data folder is one folder
// named after the program (~/.local/share/Tarvolin, %APPDATA%/Tarvolin) rather than the program's folder inside a
// maker's folder of the same name. They need no application object: set first, they give the data folder's path
// while the application is still being made.
void applyAppNames();

// Names the program to the platform: the names above, "Tarvolin" as display name and the desktop entry. Also gives
// every window the brand icon, a moment later. Call after initUiResources(), before the first window is made.
void applyAppIdentity();

}  // namespace tvl
