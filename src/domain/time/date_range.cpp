/*
 * Turns calendar dates into day numbers, English texts and the bounds of day ranges. Counts of
 * days go through localDayNumber, so the length of a day never matters. The date texts are put
 * together from the month and weekday tables and come out empty for an invalid date.
 * RangeSelection::resolve hands back a custom range or builds one from the day count in the preset
 * table, and the resulting DateRange works out its times and millisecond bounds in the system's
 * time zone on each call.
 */
#include "domain/time/date_range.h"

namespace tvl {

namespace {

const QDate kEpochDay(1970, 1, 1);

// Carries no zone or offset, so the two passes through an hour repeated by a clock change read the
// same.
QString stamp(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

}  // namespace

// An invalid date gives 0 as well, because daysTo returns 0 for it; the number alone does not tell
// it from 1 January 1970.
qint64 localDayNumber(QDate date) { return kEpochDay.daysTo(date); }

// QDateTime::date() is the date in the time's own zone or offset, which is exactly the calendar date the time is
// expressed in; converting first would move times near midnight onto another day.
qint64 localDayNumber(const QDateTime& time) { return localDayNumber(time.date()); }

qint64 daysBetween(QDate a, QDate b) { return localDayNumber(b) - localDayNumber(a); }

// Each time counts by its own date, so 23:59 to 00:01 the next day is 1 although only two minutes
// lie between.
qint64 daysBetween(const QDateTime& a, const QDateTime& b) { return daysBetween(a.date(), b.date()); }

QString shortDate(QDate date) {
    // An invalid date has day 0 and month 0, which would otherwise read as "0 ".
    if (!date.isValid()) return QString();
    return QString::number(date.day()) + QLatin1Char(' ') + shortMonthName(date.month());
}

QString dateWithYear(QDate date) {
    if (!date.isValid()) return QString();
    return shortDate(date) + QLatin1Char(' ') + QString::number(date.year());
}

QString longDate(QDate date) {
    if (!date.isValid()) return QString();
    return QString::number(date.day()) + QLatin1Char(' ') + monthName(date.month()) + QLatin1Char(' ') +
           QString::number(date.year());
}

// The start of the full name, so 9 gives "Sep"; a month out of range stays empty, as the first
// letters of an empty text are empty.
QString shortMonthName(int month) {
    // Fixed English names: the program speaks US English whatever the system locale says.
    return monthName(month).left(3);
}

QString monthName(int month) {
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    // Keeps the index below within the table: months count from 1, so 12 reads entry 11.
    if (month < 1 || month > 12) return QString();
    return QLatin1String(months[month - 1]);
}

QString weekdayName(int weekday) {
    static const char* const days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    // Same numbering as QDate::dayOfWeek, with Monday as 1.
    if (weekday < 1 || weekday > 7) return QString();
    return QLatin1String(days[weekday - 1]);
}

QString shortWeekdayName(int weekday) {
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    if (weekday < 1 || weekday > 7) return QString();
    return QLatin1String(days[weekday - 1]);
}

QString shortWeekdayDate(QDate date) {
    if (!date.isValid()) return QString();
    return shortWeekdayName(date.dayOfWeek()) + QLatin1Char(' ') + shortDate(date);
}

QString weekdayDate(QDate date) {
    if (!date.isValid()) return QString();
    return weekdayName(date.dayOfWeek()) + QLatin1Char(' ') + QString::number(date.day()) + QLatin1Char(' ') +
           monthName(date.month());
}

const RangePresetInfo& rangePresetInfo(RangePreset preset) {
    // The rows must stand in the order of RangePreset, whose numeric value is the index below. The
    // spans are fixed day counts: three months are 91 days, or 13 weeks, whichever months they
    // cover.
    static const RangePresetInfo infos[] = {
        {QStringLiteral("1W"), QStringLiteral("Last 7 days"), 7},
        {QStringLiteral("1M"), QStringLiteral("Last 30 days"), 30},
        {QStringLiteral("3M"), QStringLiteral("Last 3 months"), 91},
        {QStringLiteral("6M"), QStringLiteral("Last 6 months"), 182},
        {QStringLiteral("1Y"), QStringLiteral("Last 12 months"), 365},
        {QStringLiteral("All"), QStringLiteral("Everything recorded"), std::nullopt},
    };
    return infos[static_cast<int>(preset)];
}

const std::array<RangePreset, 6>& allRangePresets() {
    static const std::array<RangePreset, 6> presets = {RangePreset::week,     RangePreset::month, RangePreset::quarter,
                                                       RangePreset::halfYear, RangePreset::year,  RangePreset::all};
    return presets;
}

// Today is one of the counted days, so the start lies one day less than the count back: the week
// preset on 14 December starts on 8 December.
DateRange DateRange::preset(RangePreset preset, QDate today) {
    const std::optional<int> days = rangePresetInfo(preset).days;
    if (!days) return DateRange(std::nullopt, today);
    // Calendar arithmetic on the date, so the span holds `days` dates whatever the clocks do in between.
    return DateRange(today.addDays(-(*days - 1)), today);
}

// The constructor keeps its dates as given, so dates in unknown order belong here. Equal dates
// give a range of one day.
DateRange DateRange::spanning(QDate a, QDate b) { return b < a ? DateRange(b, a) : DateRange(a, b); }

std::optional<QDateTime> DateRange::fromTime() const {
    if (!from_) return std::nullopt;
    return from_->startOfDay();
}

// The start of the last day, not its end; toMs gives the closing bound.
QDateTime DateRange::toTime() const { return to_.startOfDay(); }

std::optional<qint64> DateRange::fromMs() const {
    if (!from_) return std::nullopt;
    return from_->startOfDay().toMSecsSinceEpoch();
}

// Adding 24 hours to the day's start would run an hour into the next day when the day has only 23.
// The 1 taken off makes the bound inclusive.
qint64 DateRange::toMs() const { return to_.addDays(1).startOfDay().toMSecsSinceEpoch() - 1; }

std::optional<qint64> DateRange::days() const {
    if (!from_) return std::nullopt;
    // Both ends count: 8 to 14 December differ by 6 and make 7 days.
    return daysBetween(*from_, to_) + 1;
}

QString DateRange::label() const {
    if (!from_) return QStringLiteral("everything recorded");
    return shortDate(*from_) + QStringLiteral(" \u2013 ") + shortDate(to_) + QStringLiteral(" \u00B7 ") +
           QString::number(*days()) + QStringLiteral(" days");
}

QString DateRange::toString() const {
    return QStringLiteral("DateRange(") + (from_ ? stamp(*fromTime()) : QStringLiteral("beginning")) +
           QStringLiteral(" to ") + stamp(toTime()) + QLatin1Char(')');
}

size_t qHash(const DateRange& range, size_t seed) noexcept {
    // Uses the same fields as operator==, so equal ranges hash alike. The has_value flag enters
    // separately because a missing start is replaced by an invalid date.
    return qHashMulti(seed, range.from().has_value(), range.from().value_or(QDate()), range.to());
}

// The factories set exactly one of the two members, so without a custom range the preset can be
// read unchecked. A preset moves along with `today`, a custom range stays put.
DateRange RangeSelection::resolve(QDate today) const {
    if (custom_) return *custom_;
    return DateRange::preset(*preset_, today);
}

}  // namespace tvl
