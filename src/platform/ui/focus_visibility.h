#pragma once

// When a control shows that it has the keyboard focus. The ring appears when the user reached the control with
// the keyboard (Tab, Shift+Tab, a shortcut), when the program moved the focus while the user was last on the
// keyboard (a dialog focusing its first control after Enter), and as soon as a key is pressed on a control that
// was clicked; it never appears after a mouse click alone. Every self-painted control of the kit asks here before
// painting its ring, so they all agree.

class QWidget;

namespace tvl {

// Whether `widget` has the focus and should show it.
bool showsFocus(const QWidget& widget);

// Whether `widget` was the last control to show its focus, whether or not it still has it: a control losing the
// focus asks this to know whether it must repaint to take its ring away.
bool showedFocusLast(const QWidget& widget);

// Whether the user's last press was on the keyboard rather than a mouse button or the screen.
bool lastInputWasKeyboard();

// Starts watching input. The kit calls it itself; calling it early (before the first window) makes the very first
// focus change count too. Needs a QApplication; later calls do nothing.
void watchFocusVisibility();

}  // namespace tvl
