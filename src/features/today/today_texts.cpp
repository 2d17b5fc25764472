/*
 * Maps its arguments straight to a finished English string, or to a yes or no for a schedule. No
 * function calls another or keeps state, so they can be called in any order, and the current day
 * or hour is passed in rather than read from a clock. The metric water amount and the weekly
 * balance are rounded before the branch is chosen, so wording and figure agree.
 */
#include "features/today/today_texts.h"

#include "domain/time/date_range.h"
#include "platform/text/number_format.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tvl {

QString greetingPrefix(int hour) {
    if (hour < 12) return QStringLiteral("Good morning, ");
    if (hour < 18) return QStringLiteral("Good afternoon, ");
    return QStringLiteral("Good evening, ");
}

QString sessionAgeText(const QDateTime& startedAt, QDate today) {
    // The start is moved to local time before its date is taken: 23:30 UTC already belongs to the
    // next day in a zone two hours ahead.
    const qint64 days = daysBetween(startedAt.toLocalTime().date(), today);
    if (days <= 0) return QStringLiteral("today");
    if (days == 1) return QStringLiteral("yesterday");
    if (days < 14) return QString::number(days) + QStringLiteral(" days ago");
    return wholeNumberText(static_cast<double>(days) / 7.0) + QStringLiteral(" weeks ago");
}

QString runningTimeText(qint64 elapsedMs) {
    const qint64 minutes = std::max<qint64>(0, elapsedMs) / 60000;
    const qint64 hours = minutes / 60;
    if (hours == 0) return QString::number(minutes) + QStringLiteral(" min");
    return QString::number(hours) + QStringLiteral("h ") + QString::number(minutes % 60) + QLatin1Char('m');
}

QString waterAmountText(double millilitres, UnitSystem system) {
    if (system != UnitSystem::metric) {
        return wholeNumberText(millilitres / kMillilitresPerFluidOunce) + QStringLiteral(" fl oz");
    }
    // 999.6 rounds to 1000 and so reads "1 L"; branching on the raw value would print "1000 ml".
    const double whole = roundHalfAwayFromZero(millilitres, 0);
    if (whole < 1000) return wholeNumberText(whole) + QStringLiteral(" ml");
    // Wholeness is tested in millilitres, so 2000 gives "2 L" but 2040 gives "2.0 L".
    const bool wholeLitres = std::fmod(whole, 1000.0) == 0.0;
    return formatFixed(whole / 1000.0, wholeLitres ? 0 : 1) + QStringLiteral(" L");
}

QString weeklyBalanceText(double meanKcal, double targetKcal) {
    const double rounded = roundHalfAwayFromZero(meanKcal - targetKcal, 0);
    // -0.0 compares equal to zero, so a difference that rounds to nothing takes the plus sign.
    const QString sign = rounded >= 0 ? QStringLiteral("+") : QString(QChar(kMinusSign));
    return sign + wholeNumberText(std::fabs(rounded)) + QStringLiteral(" kcal vs target");
}

QString itemCountText(qsizetype count) {
    if (count == 0) return QStringLiteral("nothing logged");
    return QString::number(count) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

QString goalFiguresText(double current, double target, const std::optional<QString>& unit) {
    QString text = formatTrimmed(current, 1) + QStringLiteral(" / ") + formatTrimmed(target, 1);
    if (unit && !unit->isEmpty()) text += QLatin1Char(' ') + *unit;
    return text;
}

bool isDueOn(const MedicationSchedule& schedule, QDate day) {
    // An invalid date has weekday 0, which would make the shift below negative. A mask of 5
    // (binary 101) is due on Monday and Wednesday.
    if (!day.isValid()) return false;
    return (schedule.daysMask >> (day.dayOfWeek() - 1)) & 1;
}

QString medicationTimesText(const MedicationSchedule& schedule) {
    if (schedule.timesOfDay.isEmpty()) return QStringLiteral("As needed");
    QStringList times;
    for (int minutes : schedule.timesOfDay) times << formatMinutes(minutes, true);
    return times.join(QStringLiteral(", "));
}

}  // namespace tvl
