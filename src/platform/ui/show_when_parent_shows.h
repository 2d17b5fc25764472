#pragma once

// Showing and hiding a widget inside a window that is not on the screen yet.

class QWidget;

namespace tvl {

// As widget->setVisible(shown), except that a widget shown under a parent that is not shown yet (a screen built
// before its window appears) does not lay out its children now: Qt would place them at the size the widget has
// then (a new widget's default size) and place them again at the size it gets once the window shows. Its layout
// runs when it appears, as the layout of a child that was never hidden does.
void setShown(QWidget* widget, bool shown);

// As setShown(widget, shown), for a part of a window on the screen that comes and goes with the window's form (a
// navigation that a resized window shows in another place). Qt asks for a paint of every widget it shows through the
// event queue, which a resized window only gets to after it has painted all of itself at the new size: the part
// would be painted a second time, whole. Shown here, it is painted once, with the rest of the window.
void setShownWithWindow(QWidget* widget, bool shown);

}  // namespace tvl
