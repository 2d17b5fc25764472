/*
 * Supplies the fixed table of fast kinds and the arithmetic for a running fast and for a range of
 * finished ones. Stored keys and enum values both lead to entries of the same static table.
 * Progress works in milliseconds and drops to whole seconds for the fraction, while the summary
 * figures come from counts and a total already gathered by the caller.
 */
#include "domain/nutrition/fasting.h"

#include <algorithm>

namespace tvl {

using std::chrono::hours;
using std::chrono::seconds;

// A 16-hour fast leaves 8 hours. Without the early return, the 36-hour kind would give minus 12
// hours.
std::optional<seconds> FastKindInfo::eatingWindow() const {
    if (duration >= hours(24)) return std::nullopt;
    return seconds(hours(24)) - duration;
}

const QList<FastKindInfo>& fastKinds() {
    // The entries must stand in the order of the FastKind enumerators, since fastKindInfo() uses
    // the enum value as the index. The twentyFour entry lasts 20 hours; the 24-hour fast is
    // fullDay.
    static const QList<FastKindInfo> kinds{
        {FastKind::sixteenEight, QStringLiteral("16_8"), QStringLiteral("16:8"), hours(16)},
        {FastKind::eighteenSix, QStringLiteral("18_6"), QStringLiteral("18:6"), hours(18)},
        {FastKind::twentyFour, QStringLiteral("20_4"), QStringLiteral("20:4"), hours(20)},
        {FastKind::omad, QStringLiteral("omad"), QStringLiteral("One meal a day"), hours(23)},
        {FastKind::fullDay, QStringLiteral("24h"), QStringLiteral("24 hours"), hours(24)},
        {FastKind::extended, QStringLiteral("36h"), QStringLiteral("36 hours"), hours(36)},
        {FastKind::custom, QStringLiteral("custom"), QStringLiteral("Custom"), hours(12)},
    };
    return kinds;
}

const FastKindInfo& fastKindInfo(FastKind kind) { return fastKinds().at(static_cast<int>(kind)); }

FastKind fastKindByKey(const QString& key) {
    for (const FastKindInfo& info : fastKinds()) {
        if (info.key == key) return info.kind;
    }
    return FastKind::custom;
}

QString fastKindText(FastKind kind) {
    // Indexed by the enum value too, so a new kind needs its name at the same position here.
    static const char* const names[] = {"sixteenEight", "eighteenSix", "twentyFour", "omad",
                                        "fullDay",      "extended",    "custom"};
    return QStringLiteral("FastKind.") + QLatin1String(names[static_cast<int>(kind)]);
}

FastDuration fastElapsed(qint64 nowMs, qint64 startedAtMs) {
    return FastDuration(std::max<qint64>(0, nowMs - startedAtMs));
}

// With a goal of 16 h and 17 h elapsed, this is zero and overrun() is 1 h; at least one of the two
// is zero at any moment.
FastDuration FastProgress::remaining() const { return std::max(goal - elapsed, FastDuration(0)); }

FastDuration FastProgress::overrun() const { return std::max(elapsed - goal, FastDuration(0)); }

double FastProgress::fraction() const {
    const auto goalSeconds = std::chrono::duration_cast<seconds>(goal).count();
    // Keeps the division below from a zero divisor: a goal of 900 ms truncates to 0 seconds.
    if (goalSeconds < 1) return 1.0;
    const auto elapsedSeconds = std::chrono::duration_cast<seconds>(elapsed).count();
    return std::clamp(double(elapsedSeconds) / double(goalSeconds), 0.0, 1.0);
}

std::optional<seconds> FastingSummary::meanLength() const {
    const int fasts = reached + endedEarly;
    if (fasts == 0) return std::nullopt;
    // Integer division drops the remainder: 100 seconds over 3 fasts gives 33.
    return seconds(std::chrono::duration_cast<seconds>(totalLength).count() / fasts);
}

std::optional<double> FastingSummary::completionRate() const {
    const int fasts = reached + endedEarly;
    if (fasts == 0) return std::nullopt;
    // The cast keeps the fraction: 3 reached and 1 ended early give 0.75, where integer division
    // would give 0.
    return double(reached) / fasts;
}

}  // namespace tvl
