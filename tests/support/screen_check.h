#pragma once

// What a look at a shown window would catch, checked instead of looked for: a label whose text is cut (too little
// room for its lines at its real width and height, word wrap included, or room that a parent cuts off), a control
// that overlaps another one, a control cut off by its parent or lying outside the window, and a control that takes
// the focus but that Tab never reaches. Each finding names the widget (object name or class, its text) and its
// size, so a failure reads without the picture.
//
// What scrolls is not cut: a control below the fold of a scroll area that can scroll there counts as shown. Open
// sheets and dialogs are looked at as layers of their own over the page, and Tab is walked in the topmost one (it
// keeps Tab inside). Text a widget cuts on purpose (an elided label, a clamped one) is measured as shown and fits.
// A kit widget that paints its own text (a button, a chip, a navigation entry, the floating button) and had to cut
// it short says so (platform/ui/painted_text.h); that counts as cut text too.

#include <QString>
#include <QStringList>

class QWidget;

namespace tvl::test {

// The faults in how `window` is laid out now: cut labels, overlaps, cut or outside controls. Changes nothing.
QStringList layoutFaults(QWidget& window);

// The focusable controls of the topmost layer that Tab does not reach. Activates the window and walks Tab from
// where the focus is, as a user would, then gives the focus and every scroll position back.
QStringList tabFaults(QWidget& window);

// Fails the running test once per fault of both kinds, each finding prefixed with `what` (the picture's name).
void expectSoundScreen(QWidget& window, const QString& what);

// Saves a picture of `window` at `path` and then checks it with expectSoundScreen: the one call a screenshot
// test makes for each picture, so the picture is kept also when the check fails.
void saveCheckedScreenshot(QWidget& window, const QString& path);

}  // namespace tvl::test
