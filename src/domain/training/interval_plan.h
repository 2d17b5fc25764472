#pragma once

// Clock and duration texts shared by the whole program, and interval plans: timed workouts of work and rest
// intervals that expand into the exact sequence of phases the interval timer plays. Pure; durations are signed
// whole microseconds.

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace tvl {

using Duration = std::chrono::microseconds;

// Minutes and seconds below an hour ("01:05"), unpadded hours from one hour on ("1:02:05"); fractions of a second
// are dropped. Hours never wrap into days.
QString formatClock(Duration duration);
// formatClock followed by "." and the tenths digit, truncated so the text never runs ahead ("01:05.3").
QString formatClockTenths(Duration duration);
// A typed time: "30" is minutes, "5:30" minutes and seconds, "1:15:00" hours, minutes and seconds. Every part
// after the first is at most 59; none for an empty text, an empty, negative or unreadable part or more than three.
std::optional<Duration> parseClock(const QString& text);
// "1 h 5 min", "2 min 30 s", "1 h 1 s"; exactly zero is "0 s". Under a second but not zero gives an empty text.
QString describeDuration(Duration duration);

enum class IntervalPhaseKind { prepare, work, rest, restBetweenSets };

// "Get ready", "Work", "Rest", "Set break".
QString intervalPhaseKindLabel(IntervalPhaseKind kind);

struct IntervalPhase {
    IntervalPhaseKind kind = IntervalPhaseKind::prepare;
    Duration duration{0};  // always above zero
    int round = 0;         // 1-based within its set for work and rest; 0 for the count-in and set breaks
    int set = 0;           // 1-based; a set break carries the set it follows; 0 for the count-in
    int rounds = 0;        // the plan's rounds and sets, copied into every phase
    int sets = 0;
    Duration startOffset{0};

    Duration endOffset() const { return startOffset + duration; }
    // "Work — round 3 of 10, set 2 of 3" for work of a plan of several sets, without the set part for one set;
    // the kind's label otherwise.
    QString label() const;

    friend bool operator==(const IntervalPhase&, const IntervalPhase&) = default;
};

class IntervalPlan {
public:
    static constexpr Duration kPrepare = std::chrono::seconds(10);

    IntervalPlan(Duration work, Duration rest, int rounds, int sets, Duration restBetweenSets);

    // The starting plan: 30 s work, 30 s rest, 8 rounds, 1 set, 60 s between sets.
    static IntervalPlan standard();
    static IntervalPlan tabata();
    // 40 s work and the rest of the minute, 10 rounds.
    static IntervalPlan emom();
    static IntervalPlan circuit();

    Duration prepare() const { return kPrepare; }
    Duration work() const { return work_; }
    Duration rest() const { return rest_; }
    int rounds() const { return rounds_; }
    int sets() const { return sets_; }
    Duration restBetweenSets() const { return restBetweenSets_; }

    // At least one round and one set, work of at least one whole millisecond and a rest that is not negative.
    bool isValid() const;
    // Count-in, then per set its work intervals with a rest between them, then a set break unless it is the last
    // set. Zero-length rests give no phase. Empty for an invalid plan.
    QList<IntervalPhase> phases() const;
    Duration totalDuration() const;
    // Work in whole milliseconds × rounds × sets, valid or not.
    Duration workingDuration() const;
    // The first phase ending after `elapsed`; none at or past the end.
    std::optional<IntervalPhase> phaseAt(Duration elapsed) const;
    // What is left of the phase at `elapsed`, never below zero; zero past the end.
    Duration remainingInPhase(Duration elapsed) const;

    IntervalPlan copyWith(std::optional<Duration> work = std::nullopt, std::optional<Duration> rest = std::nullopt,
                          std::optional<int> rounds = std::nullopt, std::optional<int> sets = std::nullopt) const;

    friend bool operator==(const IntervalPlan&, const IntervalPlan&) = default;

private:
    Duration work_;
    Duration rest_;
    int rounds_;
    int sets_;
    Duration restBetweenSets_;
};

}  // namespace tvl
