#pragma once

// Keeps a scrolled page on what the user was looking at when the text size or the theme changes: every label
// grows or shrinks at once, and a scroll offset kept in pixels would then show another part of the page. The
// anchor is the control with the keyboard focus when it is in view (the text-size slider itself), otherwise the
// part of the page at the top of the view; after the change that anchor is put back where it was in the view.

class QScrollArea;

namespace tvl {

// Follows every theme change for as long as `area` lives.
void keepScrollPlace(QScrollArea& area);

}  // namespace tvl
