#pragma once

// Showing and hiding a widget inside a window that is not on the screen yet.

class QWidget;

namespace tvl {

// As widget->setVisible(shown), except that a widget shown under a parent that is not shown yet (a screen built
// before its window appears) does not lay out its children now: Qt would place them at the size the widget has
// then (a new widget's default size) and place them again at the size it gets once the window shows. Its layout
// runs when it appears, as the layout of a child that was never hidden does.
void setShown(QWidget* widget, bool shown);

}  // namespace tvl
