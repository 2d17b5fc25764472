#pragma once

// Taking widgets away that a screen built before, without deleting one under its own handler.

class QLayout;
class QWidget;

namespace tvl {

// Takes `widget` out of view and out of lookups by name at once and deletes it once the event loop turns, so a
// control whose click led here is not deleted under its own handler.
void retireWidget(QWidget* widget);

// Empties `layout`: every widget it holds, also in nested layouts, is retired; the nested layouts are deleted.
void clearLayout(QLayout* layout);

}  // namespace tvl
