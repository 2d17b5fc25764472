/*
 * Turns the text typed for one set into stored units, or into the message of the first problem
 * found, and words sets, clocks and paces for display. readSetEntry parses all four texts up
 * front, then walks its checks in order, and converts through the displays only once they have
 * passed. Weights end up in kilograms; distances pass through kilometres and are kept in metres.
 * The functions share no state.
 */
#include "features/training/session/set_entry.h"

#include "platform/text/number_format.h"

#include <QStringList>

#include <cmath>

namespace tvl {

namespace {

// Pads to at least two digits: 5 gives "05", while 120 stays "120".
QString setTwoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Only exactly 1 stays singular, so 0 reads "0 minutes".
QString setPlural(qint64 n, const char* unit) {
    QString text = QString::number(n) + QLatin1Char(' ') + QLatin1String(unit);
    if (n != 1) text += QLatin1Char('s');
    return text;
}

std::optional<qint64> readWhole(const QString& text) {
    const QString t = text.trimmed();
    // At most nine digits, so the largest value is 999999999 and the conversion below cannot
    // overflow.
    if (t.isEmpty() || t.size() > 9) return std::nullopt;
    // A sign or a decimal point, as in "-5" or "5.0", makes the text unreadable.
    for (QChar ch : t) {
        if (!ch.isDigit()) return std::nullopt;
    }
    return t.toLongLong();
}

}  // namespace

SetTracks SetTracks::of(const Exercise& exercise) {
    return {exercise.tracksWeight, exercise.tracksReps, exercise.tracksDuration, exercise.tracksDistance};
}

std::optional<double> readNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 12) return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::variant<SetEntry, QString> readSetEntry(const SetTracks& tracks, const SetEntryText& text,
                                             const MeasurementDisplay& mass, const MeasurementDisplay& distance,
                                             SetEntryUse use) {
    const std::optional<qint64> reps = readWhole(text.reps);
    const std::optional<double> load = readNumber(text.load);
    const std::optional<Duration> time = parseClock(text.time);
    const std::optional<double> distanceNumber = readNumber(text.distance);

    // A missing count returns here, which is what lets the next check dereference reps.
    if (tracks.reps && (!reps || *reps <= 0)) return QStringLiteral("Enter the number of reps you did.");
    if (tracks.reps && *reps > kMaxSetFieldValue) return QStringLiteral("Enter a number of reps from 1 to 1000.");
    if (tracks.weight && (!load || *load < 0)) {
        return QStringLiteral("Enter the weight in ") + mass.unitLabel() + QStringLiteral(", or 0 for bodyweight.");
    }
    // The limit applies to the number as typed, before conversion, so 1000 is accepted whatever
    // unit the display uses.
    if (tracks.weight && *load > kMaxSetFieldValue) {
        return QStringLiteral("Enter a weight from 0 to 1000 ") + mass.unitLabel() + QLatin1Char('.');
    }
    // A blank time is allowed at this point; text that does not parse is refused so that a typing
    // slip is not silently dropped.
    if (tracks.duration && !text.time.trimmed().isEmpty() && !time) {
        return QStringLiteral("Could not read that time. Try 5:30, or 30 for minutes.");
    }
    if (tracks.distance && !text.distance.trimmed().isEmpty() && !distanceNumber) {
        return QStringLiteral("Could not read that distance. Try 5, or 2.5.");
    }
    if (distanceNumber && *distanceNumber < 0) return QStringLiteral("A distance cannot be negative.");
    if (tracks.distance && distanceNumber && *distanceNumber > kMaxSetFieldValue) {
        return QStringLiteral("Enter a distance from 0 to 1000 ") + distance.unitLabel() + QLatin1Char('.');
    }
    // An exercise with reps can leave time and distance blank. Without reps a new set needs one of
    // the two, so a purely timed exercise with an empty time field stops here.
    if (use == SetEntryUse::log && (tracks.duration || tracks.distance) && !tracks.reps && !time && !distanceNumber) {
        return tracks.distance ? QStringLiteral("Enter a time, a distance, or both.")
                               : QStringLiteral("Enter how long you held it.");
    }

    // The dereferences below rely on the checks above. Quantities the exercise does not track stay
    // empty.
    SetEntry entry;
    if (tracks.weight) entry.loadKg = mass.toCanonical(*load);
    if (tracks.reps) entry.reps = reps;
    if (tracks.duration && time) entry.durationSeconds = std::chrono::duration_cast<std::chrono::seconds>(*time).count();
    // toCanonical answers in kilometres, so 2.5 km is stored as 2500 metres.
    if (tracks.distance && distanceNumber) entry.distanceMetres = distance.toCanonical(*distanceNumber) * 1000.0;
    return entry;
}

QString setValuesText(const SetLog& set, bool tracksWeight, const MeasurementDisplay& mass,
                      const MeasurementDisplay& distance) {
    QStringList parts;
    if (tracksWeight && set.loadKg) parts << mass.formatWithUnit(*set.loadKg);
    if (set.reps) parts << QString::number(*set.reps) + QStringLiteral(" reps");
    if (set.durationSeconds) parts << formatClock(std::chrono::seconds(*set.durationSeconds));
    if (set.distanceMetres) parts << distance.formatWithUnit(*set.distanceMetres / 1000.0);
    return parts.join(QStringLiteral(" \u00d7 "));
}

std::chrono::seconds restAfterSet(const Exercise& exercise) {
    if (exercise.mechanics == Mechanics::compound) return std::chrono::seconds(180);
    return std::chrono::seconds(90);
}

QString cardioClockText(std::chrono::seconds elapsed) {
    // A negative time counts as zero. 3725 seconds gives 1 hour, 62 - 60 = 2 minutes and 3725 -
    // 3720 = 5 seconds: "1:02:05".
    const qint64 total = std::max<qint64>(0, elapsed.count());
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 - hours * 60;
    const qint64 seconds = total - (total / 60) * 60;
    if (hours == 0) return QString::number(minutes) + QLatin1Char(':') + setTwoDigits(seconds);
    return QString::number(hours) + QLatin1Char(':') + setTwoDigits(minutes) + QLatin1Char(':') + setTwoDigits(seconds);
}

QString cardioSpokenText(std::chrono::seconds elapsed) {
    const qint64 total = std::max<qint64>(0, elapsed.count());
    return setPlural(total / 60, "minute") + QLatin1Char(' ') + setPlural(total % 60, "second");
}

QString cardioPaceLine(std::optional<double> distanceKm, std::chrono::seconds elapsed,
                       const MeasurementDisplay& distance) {
    const QString noDistance = QStringLiteral("Enter a distance for pace");
    // The negated comparison catches NaN as well as zero and negative distances.
    if (!distanceKm || !(*distanceKm > 0)) return noDistance;
    if (elapsed.count() == 0) return QStringLiteral("Start the clock for pace");
    const double shown = distance.toDisplay(*distanceKm);
    if (!(shown > 0)) return noDistance;
    // 1650 seconds over 5 km is 330 seconds per kilometre, shown as "5:30 per km".
    const double perUnit = roundHalfAwayFromZero(static_cast<double>(elapsed.count()) / shown, 0);
    // A tiny distance can give a pace too large for qint64, and converting such a double is
    // undefined, so it is stopped before the cast.
    if (!std::isfinite(perUnit) || perUnit > 1e12) return noDistance;
    const auto secs = static_cast<qint64>(perUnit);
    return QString::number(secs / 60) + QLatin1Char(':') + setTwoDigits(secs % 60) + QStringLiteral(" per ") +
           distance.unitLabel();
}

}  // namespace tvl
