/*
 * Sorts a window's width into one of four classes and gives each class its page inset; the bounds
 * are tested from the largest down, so 1024 is expanded and 1023 still medium.
 */
#include "platform/ui/breakpoint.h"

#include <QWidget>

namespace tvl {

TvlBreakpoint TvlBreakpoints::forWidth(int width) {
    if (width >= 1440) return TvlBreakpoint::large;
    if (width >= 1024) return TvlBreakpoint::expanded;
    if (width >= 600) return TvlBreakpoint::medium;
    return TvlBreakpoint::compact;
}

TvlBreakpoint TvlBreakpoints::of(const QWidget* widget) { return forWidth(widget->window()->width()); }

int TvlBreakpoints::pageInset(TvlBreakpoint breakpoint) {
    switch (breakpoint) {
        case TvlBreakpoint::compact: return 16;
        case TvlBreakpoint::medium: return 24;
        case TvlBreakpoint::expanded:
        case TvlBreakpoint::large: return 32;
    }
    return 16;
}

}  // namespace tvl
