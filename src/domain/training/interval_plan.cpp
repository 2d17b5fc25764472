/*
 * Writes and reads clock texts and expands an interval plan into its timed phases. The texts come
 * from integer division of the microsecond count, which drops fractions. phases() lays the phases
 * end to end with a running offset, and totalDuration, phaseAt and remainingInPhase read their
 * answers from that list; an invalid plan has an empty one and so gives zero or none. The list is
 * not kept, so each of these calls builds it again.
 */
#include "domain/training/interval_plan.h"

#include <QStringList>

namespace tvl {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr qint64 kMicrosPerSecond = 1'000'000;

// The non-negative remainder, also for a negative x.
qint64 floorMod(qint64 x, qint64 n) {
    // C++ gives the remainder the sign of x: -5 % 60 is -5, which becomes 55. Needs n above zero.
    const qint64 r = x % n;
    return r < 0 ? r + n : r;
}

QString twoDigits(qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// A trimmed part of a typed clock value: a whole number, optionally signed, that is not negative.
std::optional<qint64> readPart(const QString& part) {
    const QString trimmed = part.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    // `ok` is also false for a number that does not fit 64 bits.
    if (!ok || value < 0) return std::nullopt;
    return value;
}

qint64 wholeMs(Duration d) { return std::chrono::duration_cast<milliseconds>(d).count(); }

}  // namespace

QString formatClock(Duration duration) {
    const qint64 s = duration.count() / kMicrosPerSecond;
    // 3725 s gives 1 hour, then 125 s left over for 2 minutes, and 5 seconds: "1:02:05".
    const qint64 h = s / 3600;
    const qint64 m = floorMod(s, 3600) / 60;
    const qint64 sec = floorMod(s, 60);
    if (h > 0) return QString::number(h) + QLatin1Char(':') + twoDigits(m) + QLatin1Char(':') + twoDigits(sec);
    return twoDigits(m) + QLatin1Char(':') + twoDigits(sec);
}

QString formatClockTenths(Duration duration) {
    // 65.37 s holds 653 whole tenths, whose last digit is 3.
    const qint64 tenths = floorMod(duration.count() / 100'000, 10);
    return formatClock(duration) + QLatin1Char('.') + QString::number(tenths);
}

std::optional<Duration> parseClock(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    // Empty parts are kept, so "5:" has a second part that readPart refuses.
    const QStringList parts = trimmed.split(QLatin1Char(':'));
    if (parts.size() > 3) return std::nullopt;
    QList<qint64> values;
    for (int i = 0; i < parts.size(); ++i) {
        const std::optional<qint64> v = readPart(parts[i]);
        // The first part has no upper limit: "90" and "90:00" are both 90 minutes.
        if (!v || (i > 0 && *v > 59)) return std::nullopt;
        values.append(*v);
    }
    // One part is minutes, two are minutes and seconds, three hours, minutes and seconds.
    static constexpr qint64 kScales[3][3] = {{60}, {60, 1}, {3600, 60, 1}};
    // One to three values are left here, and their count picks the row: "1:15:00" is 1 × 3600 + 15
    // × 60 + 0 = 4500 s.
    const qint64* scales = kScales[values.size() - 1];
    qint64 totalSeconds = 0;
    for (int i = 0; i < values.size(); ++i) {
        qint64 part = 0;
        // A part may be as large as 64 bits allow, and signed overflow is undefined in C++; the
        // builtins report it instead, and the text is then refused.
        if (__builtin_mul_overflow(values[i], scales[i], &part) ||
            __builtin_add_overflow(totalSeconds, part, &totalSeconds))
            return std::nullopt;
    }
    qint64 micros = 0;
    if (__builtin_mul_overflow(totalSeconds, kMicrosPerSecond, &micros)) return std::nullopt;
    return Duration(micros);
}

QString describeDuration(Duration duration) {
    if (duration.count() == 0) return QStringLiteral("0 s");
    const qint64 h = duration.count() / (3600 * kMicrosPerSecond);
    const qint64 m = floorMod(duration.count() / (60 * kMicrosPerSecond), 60);
    const qint64 sec = floorMod(duration.count() / kMicrosPerSecond, 60);
    QStringList parts;
    // Units that are zero are left out, so 3601 s reads "1 h 1 s".
    if (h > 0) parts << QString::number(h) + QStringLiteral(" h");
    if (m > 0) parts << QString::number(m) + QStringLiteral(" min");
    if (sec > 0) parts << QString::number(sec) + QStringLiteral(" s");
    return parts.join(QLatin1Char(' '));
}

QString intervalPhaseKindLabel(IntervalPhaseKind kind) {
    switch (kind) {
        case IntervalPhaseKind::prepare: return QStringLiteral("Get ready");
        case IntervalPhaseKind::work: return QStringLiteral("Work");
        case IntervalPhaseKind::rest: return QStringLiteral("Rest");
        case IntervalPhaseKind::restBetweenSets: return QStringLiteral("Set break");
    }
    return {};
}

QString IntervalPhase::label() const {
    if (kind != IntervalPhaseKind::work) return intervalPhaseKindLabel(kind);
    QString text = QStringLiteral("Work \u2014 round %1 of %2").arg(round).arg(rounds);
    if (sets > 1) text += QStringLiteral(", set %1 of %2").arg(set).arg(sets);
    return text;
}

IntervalPlan::IntervalPlan(Duration work, Duration rest, int rounds, int sets, Duration restBetweenSets)
    : work_(work), rest_(rest), rounds_(rounds), sets_(sets), restBetweenSets_(restBetweenSets) {}

// With a single set the set break is never played, but copyWith keeps it, so it takes effect once
// the sets are raised.
IntervalPlan IntervalPlan::standard() { return {seconds(30), seconds(30), 8, 1, seconds(60)}; }
IntervalPlan IntervalPlan::tabata() { return {seconds(20), seconds(10), 8, 1, seconds(60)}; }
IntervalPlan IntervalPlan::emom() { return {seconds(40), seconds(20), 10, 1, seconds(60)}; }
IntervalPlan IntervalPlan::circuit() { return {seconds(45), seconds(15), 10, 3, seconds(120)}; }

bool IntervalPlan::isValid() const {
    return rounds_ >= 1 && sets_ >= 1 && wholeMs(work_) >= 1 && wholeMs(rest_) >= 0;
}

QList<IntervalPhase> IntervalPlan::phases() const {
    QList<IntervalPhase> list;
    if (!isValid()) return list;
    Duration offset{0};
    auto append = [&](IntervalPhaseKind kind, Duration length, int round, int set) {
        // Every listed phase has a positive length, so the end offsets strictly rise. This also
        // drops a set break of zero or less, which isValid does not check.
        if (length.count() <= 0) return;
        list.append(IntervalPhase{kind, length, round, set, rounds_, sets_, offset});
        offset += length;
    };
    append(IntervalPhaseKind::prepare, kPrepare, 0, 0);
    for (int s = 1; s <= sets_; ++s) {
        for (int r = 1; r <= rounds_; ++r) {
            append(IntervalPhaseKind::work, work_, r, s);
            // No rest after the last round: a set break or the end of the plan follows directly.
            // The standard plan thus takes 10 + 8 × 30 + 7 × 30 = 460 s.
            if (r < rounds_) append(IntervalPhaseKind::rest, rest_, r, s);
        }
        if (s < sets_) append(IntervalPhaseKind::restBetweenSets, restBetweenSets_, 0, s);
    }
    return list;
}

Duration IntervalPlan::totalDuration() const {
    const QList<IntervalPhase> list = phases();
    // The phases have no gaps, so the last end is the whole length, count-in included.
    return list.isEmpty() ? Duration{0} : list.back().endOffset();
}

Duration IntervalPlan::workingDuration() const {
    // Computed from the fields, not the phases: tabata gives 20,000 ms × 8 × 1 = 160 s.
    return milliseconds(wholeMs(work_) * rounds_ * sets_);
}

std::optional<IntervalPhase> IntervalPlan::phaseAt(Duration elapsed) const {
    for (const IntervalPhase& phase : phases())
        if (phase.endOffset() > elapsed) return phase;
    return std::nullopt;
}

Duration IntervalPlan::remainingInPhase(Duration elapsed) const {
    const std::optional<IntervalPhase> phase = phaseAt(elapsed);
    if (!phase) return Duration{0};
    // In the standard plan 25 s falls in the first work phase, from 10 to 40 s, and leaves 15 s.
    return std::max(Duration{0}, phase->endOffset() - elapsed);
}

// The set break has no parameter and is carried over. The copy is not checked, so isValid has to
// be asked again.
IntervalPlan IntervalPlan::copyWith(std::optional<Duration> work, std::optional<Duration> rest,
                                    std::optional<int> rounds, std::optional<int> sets) const {
    return {work.value_or(work_), rest.value_or(rest_), rounds.value_or(rounds_), sets.value_or(sets_),
            restBetweenSets_};
}

}  // namespace tvl
