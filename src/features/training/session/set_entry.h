#pragma once

// Reading what the user typed for one set, checking it against what the exercise records, and the texts the live
// session shows for sets, clocks and paces. Pure: no widgets, no database.

#include "domain/training/interval_plan.h"
#include "domain/units/measurement_display.h"
#include "training_tables.g.h"

#include <QString>

#include <chrono>
#include <optional>
#include <variant>

namespace tvl {

// What an exercise records, from the four flags of its row.
struct SetTracks {
    bool weight = true;
    bool reps = true;
    bool duration = false;
    bool distance = false;

    static SetTracks of(const Exercise& exercise);
    bool operator==(const SetTracks&) const = default;
};

// The four fields of a set as typed: load in the mass display's unit, reps, time (minutes or clock form) and
// distance in the distance display's unit (km or mi).
struct SetEntryText {
    QString load;
    QString reps;
    QString time;
    QString distance;
};

// A set ready to log: only the quantities the exercise records, in stored units.
struct SetEntry {
    std::optional<double> loadKg;
    std::optional<qint64> reps;
    std::optional<qint64> durationSeconds;  // whole seconds, fractions dropped
    std::optional<double> distanceMetres;

    bool operator==(const SetEntry&) const = default;
};

// The largest number a set field takes, in the unit it is typed in. Nothing a person lifts, repeats or covers in
// one set comes near it; it keeps a slip of the finger (or a pasted number) out of the log.
inline constexpr double kMaxSetFieldValue = 1000;

// Logging a new set asks for a time or a distance when the exercise is timed or covers a distance and has no reps;
// editing a logged set does not (its time and distance can both be cleared).
enum class SetEntryUse { log, edit };

// Reads and checks the fields of one set; the first problem found is answered as its message. `mass` is the
// display of kind "mass" (canonical kg), `distance` of kind "distance" (canonical km). A distance that was typed
// but does not read as a number is refused rather than dropped.
std::variant<SetEntry, QString> readSetEntry(const SetTracks& tracks, const SetEntryText& text,
                                             const MeasurementDisplay& mass, const MeasurementDisplay& distance,
                                             SetEntryUse use = SetEntryUse::log);

// The values of a logged set joined by " × ": the load with its unit (when weight is tracked), the reps with
// " reps", the duration as a clock and the distance with its unit.
QString setValuesText(const SetLog& set, bool tracksWeight, const MeasurementDisplay& mass,
                      const MeasurementDisplay& distance);

// The rest to take after a set that is not a warm-up: three minutes after a compound movement, ninety seconds
// after anything else, an exercise without mechanics included.
std::chrono::seconds restAfterSet(const Exercise& exercise);

// The stopwatch text of cardio mode: m:ss below an hour, h:mm:ss from one hour on.
QString cardioClockText(std::chrono::seconds elapsed);
// The same for a screen reader: "0 minutes 5 seconds", "1 minute 1 second", "75 minutes 0 seconds".
QString cardioSpokenText(std::chrono::seconds elapsed);
// The live pace for a distance in kilometres: "5:30 per km", or the reason there is none yet.
QString cardioPaceLine(std::optional<double> distanceKm, std::chrono::seconds elapsed,
                       const MeasurementDisplay& distance);
// The trimmed text as a non-negative number, or none ("", ".", "1.2.3" and anything not finite).
std::optional<double> readNumber(const QString& text);

}  // namespace tvl
