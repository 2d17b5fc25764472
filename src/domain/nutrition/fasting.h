#pragma once

// The fasting timer's arithmetic: the kinds of fast offered, a running fast's progress and the summary of the
// finished fasts of a range.

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace tvl {

enum class FastKind { sixteenEight, eighteenSix, twentyFour, omad, fullDay, extended, custom };

struct FastKindInfo {
    FastKind kind;
    QString key;    // stored in fasting_sessions.kind
    QString label;  // shown
    std::chrono::seconds duration;
    // 24 hours less the fast; none for a fast of a day or more.
    std::optional<std::chrono::seconds> eatingWindow() const;
};

// The kinds in the order the start card offers them.
const QList<FastKindInfo>& fastKinds();
const FastKindInfo& fastKindInfo(FastKind kind);
// The kind with the stored key; custom for an unknown or damaged key.
FastKind fastKindByKey(const QString& key);
// "FastKind." followed by the member name.
QString fastKindText(FastKind kind);

using FastDuration = std::chrono::milliseconds;

// The time since the start; zero when the clock reads before it.
FastDuration fastElapsed(qint64 nowMs, qint64 startedAtMs);

struct FastProgress {
    FastDuration elapsed{0};
    FastDuration goal{0};

    FastDuration remaining() const;
    FastDuration overrun() const;
    bool reachedGoal() const { return elapsed >= goal; }
    // Whole seconds elapsed over whole seconds of the goal, within 0..1; 1 for a goal under a second.
    double fraction() const;
    bool operator==(const FastProgress&) const = default;
};

struct FastingSummary {
    int reached = 0;
    int endedEarly = 0;
    FastDuration totalLength{0};
    FastDuration longest{0};
    int fastDays = 0;

    bool isEmpty() const { return reached + endedEarly == 0; }
    // Whole seconds of the total, divided by the number of fasts and truncated; none without fasts.
    std::optional<std::chrono::seconds> meanLength() const;
    std::optional<double> completionRate() const;
    bool operator==(const FastingSummary&) const = default;
};

}  // namespace tvl
