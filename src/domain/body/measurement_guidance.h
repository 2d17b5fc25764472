#pragma once

// How to take each built-in body measurement the same way every time.

#include <QString>

#include <optional>

namespace tvl {

struct MeasurementGuidance {
    QString where;
    QString how;
    // What to keep the same from one reading to the next; none where the first two say it all.
    std::optional<QString> everyTime;

    bool operator==(const MeasurementGuidance&) const = default;
};

// The guidance of a built-in measurement key ("waist", "thigh_left" ...), or none for a measurement without
// guidance, any other text (keys are matched exactly) and no key.
std::optional<MeasurementGuidance> guidanceFor(const std::optional<QString>& builtinKey);

}  // namespace tvl
