#pragma once

// Spans of local calendar days and the presets the user picks them from.
//
// A day here is a calendar date, never 86,400 seconds: a day that lasts 23 or 25 hours because the clocks change
// still counts once. Queries compare the millisecond bounds (fromMs / toMs) with time stamps stored in milliseconds
// since the epoch.

#include <QDate>
#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace tvl {

// The number of the calendar date a time falls on, counted from 1 January 1970 (0; 31 December 1969 is -1). The
// date is the one the time is expressed in (its local date for a local time); time of day and offset play no part.
qint64 localDayNumber(const QDateTime& time);
qint64 localDayNumber(QDate date);

// The day number of `b` minus that of `a`: 0 on the same date, negative when `b` lies on an earlier date. Use this,
// not elapsed milliseconds / 24 h, for "days ago" and similar counts.
qint64 daysBetween(const QDateTime& a, const QDateTime& b);
qint64 daysBetween(QDate a, QDate b);

// "8 Dec": the day of the month without a leading zero and the English month abbreviation, no year.
QString shortDate(QDate date);
// "16 Dec 2026" and "16 December 2026"; empty for an invalid date.
QString dateWithYear(QDate date);
QString longDate(QDate date);
// "January" .. "December" for months 1 to 12, and "Monday" .. "Sunday" for ISO weekdays 1 to 7; empty otherwise.
QString monthName(int month);
// "Jan" .. "Dec" for months 1 to 12; empty otherwise.
QString shortMonthName(int month);
QString weekdayName(int weekday);
// "Mon" .. "Sun" for ISO weekdays 1 to 7; empty otherwise.
QString shortWeekdayName(int weekday);
// "Fri 7 Mar": the weekday and month abbreviations around the day of the month without a leading zero, no year.
QString shortWeekdayDate(QDate date);
// "Monday 14 December": the weekday, the day of the month without a leading zero and the month, no year.
QString weekdayDate(QDate date);

enum class RangePreset { week, month, quarter, halfYear, year, all };

struct RangePresetInfo {
    QString label;             // the chip's text, "1W"
    QString tooltip;           // "Last 7 days"
    std::optional<int> days;   // calendar days including today; none for everything recorded
};

const RangePresetInfo& rangePresetInfo(RangePreset preset);
// Every preset in the order the chips show them.
const std::array<RangePreset, 6>& allRangePresets();

// An inclusive span of local calendar days. Without a start it reaches back to the first record.
class DateRange {
public:
    DateRange(std::optional<QDate> from, QDate to) : from_(from), to_(to) {}

    // The span of `preset` ending on `today`: exactly `days` calendar days, today included.
    static DateRange preset(RangePreset preset, QDate today);
    // The span between two dates in whichever order they come.
    static DateRange spanning(QDate a, QDate b);

    const std::optional<QDate>& from() const { return from_; }
    QDate to() const { return to_; }
    // The first and last day as local midnight (the first moment of the day where midnight is skipped).
    std::optional<QDateTime> fromTime() const;
    QDateTime toTime() const;

    // Local midnight of the first day in ms since the epoch; none without a start.
    std::optional<qint64> fromMs() const;
    // The last millisecond of the end day: the next local midnight minus 1, however long the day is.
    qint64 toMs() const;
    // Calendar days included; none without a start.
    std::optional<qint64> days() const;

    // "8 Dec – 14 Dec · 7 days", or "everything recorded" without a start.
    QString label() const;
    // For diagnostics: "DateRange(2026-12-08 00:00:00.000 to 2026-12-14 00:00:00.000)".
    QString toString() const;

    friend bool operator==(const DateRange& a, const DateRange& b) { return a.from_ == b.from_ && a.to_ == b.to_; }

private:
    std::optional<QDate> from_;
    QDate to_;
};

size_t qHash(const DateRange& range, size_t seed = 0) noexcept;

// What the user chose: a preset or a custom range, exactly one of them.
class RangeSelection {
public:
    static RangeSelection ofPreset(RangePreset preset) { return RangeSelection(preset, std::nullopt); }
    static RangeSelection ofCustom(DateRange range) { return RangeSelection(std::nullopt, std::move(range)); }

    const std::optional<RangePreset>& preset() const { return preset_; }
    const std::optional<DateRange>& custom() const { return custom_; }

    // The custom range, or the preset's span ending on `today`.
    DateRange resolve(QDate today) const;

    friend bool operator==(const RangeSelection& a, const RangeSelection& b) {
        return a.preset_ == b.preset_ && a.custom_ == b.custom_;
    }

private:
    RangeSelection(std::optional<RangePreset> preset, std::optional<DateRange> custom)
        : preset_(preset), custom_(std::move(custom)) {}

    std::optional<RangePreset> preset_;
    std::optional<DateRange> custom_;
};

}  // namespace tvl
