/*
 * Builds short English strings from a date or from an entry and its schedule, holding no state
 * between calls.
 */
#include "features/common/medical/medical_texts.h"

#include "domain/time/date_range.h"
#include "platform/text/number_format.h"

#include <QStringList>

namespace tvl {

QString monthAndYear(const QDate& date) {
    return monthName(date.month()) + QLatin1Char(' ') + QString::number(date.year());
}

QString isoDay(const QDate& date) {
    // Month and day are padded with a zero to two digits, so 7 March ends in 03-07; the year is
    // written unpadded.
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString entryDetailsLine(const HealthEntry& entry, const std::optional<MedicationSchedule>& schedule) {
    QStringList parts;
    if (!entry.active) parts.append(QStringLiteral("No longer current"));
    if (entry.since) parts.append(QStringLiteral("Since ") + monthAndYear(entry.since->date()));
    if (schedule) {
        if (schedule->dose && !schedule->dose->trimmed().isEmpty()) parts.append(schedule->dose->trimmed());
        if (!schedule->timesOfDay.isEmpty()) {
            QStringList times;
            for (int minutes : schedule->timesOfDay) times.append(formatMinutes(minutes));
            parts.append(times.join(QStringLiteral(", ")));
            // 127 is 1 + 2 + 4 + 8 + 16 + 32 + 64, all seven day bits set; a mask of 31 leaves two
            // days out, so the label is added.
            if (schedule->daysMask != 127) parts.append(schedule->daysLabel());
        }
    }
    return parts.join(QStringLiteral(" \u00b7 "));
}

}  // namespace tvl
