/*
 * Copies a schedule with changes, converts its times to and from text, and words its days and
 * times for display. Times are minutes after midnight; days are bits of a mask.
 */
#include "domain/health/medication_schedule.h"

#include "domain/time/date_range.h"

#include <QStringList>

#include <algorithm>

namespace tvl {

MedicationSchedule MedicationSchedule::copyWith(const Changes& c) const {
    MedicationSchedule s = *this;
    // An unset dose in the changes means "keep", so removal needs its own flag, which wins if both
    // are given.
    if (c.clearDose) {
        s.dose.reset();
    } else if (c.dose) {
        s.dose = c.dose;
    }
    if (c.timesOfDay) s.timesOfDay = *c.timesOfDay;
    if (c.daysMask) s.daysMask = *c.daysMask;
    if (c.onDashboard) s.onDashboard = *c.onDashboard;
    if (c.notify) s.notify = *c.notify;
    return s;
}

QString MedicationSchedule::encodeTimes() const {
    QStringList parts;
    for (int t : timesOfDay) parts.append(QString::number(t));
    return parts.join(QLatin1Char(','));
}

// Bad, out-of-range and repeated pieces are dropped silently: "480, 60,x,1440,480" gives 60 and
// 480.
QList<int> MedicationSchedule::decodeTimes(const QString& text) {
    QList<int> out;
    if (text.trimmed().isEmpty()) return out;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int v = piece.trimmed().toInt(&ok);
        if (ok && v >= 0 && v <= 1439 && !out.contains(v)) out.append(v);
    }
    std::sort(out.begin(), out.end());
    return out;
}

QString MedicationSchedule::daysLabel() const {
    switch (daysMask) {
        case 0: return QStringLiteral("No days");
        case 31: return QStringLiteral("Weekdays");
        case 96: return QStringLiteral("Weekends");
        case 127: return QStringLiteral("Every day");
        default: break;
    }
    QStringList parts;
    // Bit 0 is weekday 1, so mask 5 (bits 0 and 2) names weekdays 1 and 3.
    for (int bit = 0; bit < 7; ++bit) {
        if (daysMask & (1 << bit)) parts.append(shortWeekdayName(bit + 1));
    }
    return parts.join(QStringLiteral(", "));
}

QString formatMinutes(int minutes, bool twentyFourHour) {
    const int hour = minutes / 60;
    const int minute = minutes % 60;
    const QString mm = QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0'));
    if (twentyFourHour) return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(mm);
    // Hours 0 and 12 both show as 12: minute 5 gives "12:05 am" and 725 gives "12:05 pm".
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3").arg(h12).arg(mm, hour < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

}  // namespace tvl
