#pragma once

// Window-width classes and the page inset screens leave around their content.

class QWidget;

namespace tvl {

enum class TvlBreakpoint { compact, medium, expanded, large };

struct TvlBreakpoints final {
    TvlBreakpoints() = delete;
    // The class of a window `width` logical pixels wide.
    static TvlBreakpoint forWidth(int width);
    // The class of the window `widget` is in.
    static TvlBreakpoint of(const QWidget* widget);
    // 16, 24 or 32 logical pixels.
    static int pageInset(TvlBreakpoint breakpoint);
};

}  // namespace tvl
