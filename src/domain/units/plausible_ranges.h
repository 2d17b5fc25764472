#pragma once

// The values a body figure can plausibly take. A figure outside its range is a slip of the keyboard (9999 cm,
// 1.8 typed as 18), so the screens that take one refuse it where it is typed, with a message beside the field,
// rather than storing it and basing estimates on it.

namespace tvl {

struct BodyRange {
    double min;
    double max;
    constexpr bool contains(double value) const { return value >= min && value <= max; }
};

// Standing height in centimetres: from the shortest to the tallest adults on record, with room on both sides.
inline constexpr BodyRange kHeightCmRange{50.0, 272.0};

}  // namespace tvl
