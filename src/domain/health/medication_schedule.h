#pragma once

// When a medication is taken: a free-text dose, the minutes of the day, the days of the week (bit 0 Monday ..
// bit 6 Sunday), and two flags.

#include <QList>
#include <QString>

#include <optional>

namespace tvl {

struct MedicationSchedule {
    std::optional<QString> dose;
    QList<int> timesOfDay;  // minutes after local midnight, 0..1439, ascending, no repeats
    int daysMask = 127;
    bool onDashboard = false;
    bool notify = false;

    struct Changes {
        std::optional<QString> dose = std::nullopt;
        bool clearDose = false;
        std::optional<QList<int>> timesOfDay = std::nullopt;
        std::optional<int> daysMask = std::nullopt;
        std::optional<bool> onDashboard = std::nullopt;
        std::optional<bool> notify = std::nullopt;
    };
    MedicationSchedule copyWith(const Changes& changes) const;

    // The times joined with "," without spaces; no times give the empty text.
    QString encodeTimes() const;
    // Reads stored times: pieces that are no whole number from 0 to 1439 are dropped; sorted, without repeats.
    static QList<int> decodeTimes(const QString& text);
    // "No days", "Weekdays", "Weekends", "Every day", or the short day names of the set bits.
    QString daysLabel() const;

    bool operator==(const MedicationSchedule&) const = default;
};

// Minutes after midnight as "07:05" (24-hour) or "7:05 am" (12-hour).
QString formatMinutes(int minutes, bool twentyFourHour = true);

}  // namespace tvl
