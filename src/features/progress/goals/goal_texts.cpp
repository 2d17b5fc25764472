/*
 * Turns a goal row into the texts, fraction and groups that the goal screens show. The functions
 * keep no state: units and today's date come in as arguments, so a result follows from them, the
 * row and the local time zone. Due labels, their tone and the trophy texts all turn stored
 * milliseconds into local calendar days the same way, so they cannot disagree about a day.
 */
#include "features/progress/goals/goal_texts.h"

#include "domain/time/date_range.h"
#include "platform/text/number_format.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

// Differences are taken between calendar days, not elapsed hours: 23:30 and 00:30 the next morning
// are one day apart.
QDate localDateOf(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).date(); }

}  // namespace

std::optional<MeasurementDisplay> goalDisplayFor(const std::optional<QString>& unit, UnitSystem system) {
    if (!unit) return std::nullopt;
    const QString& u = *unit;
    // Either unit of a pair gives the same display with the same canonical unit; the unit system,
    // not the stored text, decides which one the user sees.
    if (u == u"kg" || u == u"lb") return MeasurementDisplay(QStringLiteral("mass"), QStringLiteral("kg"), system);
    if (u == u"cm" || u == u"in") return MeasurementDisplay(QStringLiteral("length"), QStringLiteral("cm"), system);
    if (u == u"km" || u == u"mi") return MeasurementDisplay(QStringLiteral("distance"), QStringLiteral("km"), system);
    if (u == u"\u00B0C" || u == u"\u00B0F") {
        return MeasurementDisplay(QStringLiteral("temperature"), QStringLiteral("\u00B0C"), system);
    }
    if (u == u"%") return MeasurementDisplay(QStringLiteral("percent"), QStringLiteral("%"), system);
    return MeasurementDisplay(QStringLiteral("count"), u, system);
}

// The suffix is tested after rounding, so 80.04 becomes "80.0" and then "80".
QString oneDecimalText(double value) {
    QString text = formatFixed(value, 1);
    if (text.endsWith(QLatin1String(".0"))) text.chop(2);
    return text;
}

QString goalValueText(double value, const std::optional<QString>& unit, UnitSystem system) {
    const std::optional<MeasurementDisplay> display = goalDisplayFor(unit, system);
    if (!display) return oneDecimalText(value);
    return display->formatWithUnit(value);
}

// Works in both directions, as the signs cancel: from 90 to 84 with 87 now is -3 / -6, or 0.5. At
// 92 the fraction is negative and clamps to 0; at 83 it passes 1 and clamps to 1.
std::optional<double> goalProgress(const UserGoal& goal) {
    if (!goal.startValue || !goal.targetValue || !goal.currentValue) return std::nullopt;
    const double start = *goal.startValue;
    const double target = *goal.targetValue;
    // Also keeps the division below from dividing by zero.
    if (start == target) return goal.achieved ? 1.0 : 0.0;
    const double fraction = (*goal.currentValue - start) / (target - start);
    // Tested before the clamp, which would let NaN through.
    if (std::isnan(fraction)) return std::nullopt;
    return std::clamp(fraction, 0.0, 1.0);
}

std::optional<QString> dueLabel(const UserGoal& goal, QDate today) {
    if (!goal.targetDate) return std::nullopt;
    // Comes before the day count, so a reached goal does not read as overdue.
    if (goal.achieved) return QStringLiteral("done");
    const qint64 d = daysBetween(today, localDateOf(*goal.targetDate));
    if (d < 0) return QString::number(-d) + QStringLiteral("d over");
    if (d == 0) return QStringLiteral("due today");
    // Months are 30 days, rounded: 45 days is 1.5 and gives 2, so "1 months" cannot appear, while
    // 44 days still reads "44d left".
    if (d >= 45) {
        const auto months = static_cast<qint64>(roundHalfAwayFromZero(static_cast<double>(d) / 30.0, 0));
        return QString::number(months) + QStringLiteral(" months left");
    }
    return QString::number(d) + QStringLiteral("d left");
}

DueTone dueTone(const UserGoal& goal, QDate today) {
    if (goal.achieved) return DueTone::success;
    // A goal due today counts 0 days and stays muted; the warning starts the day after.
    if (goal.targetDate && daysBetween(today, localDateOf(*goal.targetDate)) < 0) return DueTone::warning;
    return DueTone::muted;
}

QString progressAccessibleText(const QString& title, std::optional<double> fraction) {
    if (!fraction) return title + QStringLiteral(", progress unknown");
    return title + QStringLiteral(", ") + wholeNumberText(*fraction * 100) +
           QStringLiteral(" per cent");
}

QList<TrophyGroup> trophyGroups(const QList<UserGoal>& goals) {
    QList<UserGoal> reached;
    for (const UserGoal& g : goals) {
        if (g.achieved) reached.append(g);
    }
    // Stable, so goals achieved at the same moment keep their incoming order. Undated goals sort
    // as 0, which does not matter because they are set aside below.
    std::stable_sort(reached.begin(), reached.end(), [](const UserGoal& a, const UserGoal& b) {
        return a.achievedAt.value_or(0) > b.achievedAt.value_or(0);
    });
    QList<TrophyGroup> groups;
    TrophyGroup undated;
    for (const UserGoal& g : reached) {
        if (!g.achievedAt) {
            undated.goals.append(g);
            continue;
        }
        // Latest first, so the years come in falling order and a goal joins the last group or opens a new one.
        const int year = localDateOf(*g.achievedAt).year();
        if (groups.isEmpty() || groups.back().year != year) {
            groups.append(TrophyGroup{year, {g}});
        } else {
            groups.back().goals.append(g);
        }
    }
    // Added only when it has goals, so no empty heading appears.
    if (!undated.goals.isEmpty()) groups.append(undated);
    return groups;
}

QString trophyCountText(qsizetype count) {
    if (count == 1) return QStringLiteral("One goal reached.");
    return QString::number(count) + QStringLiteral(" goals reached.");
}

QString trophyGroupHeading(const TrophyGroup& group) {
    return group.year ? QString::number(*group.year) : QStringLiteral("Date not recorded");
}

QString longDayText(QDate date) {
    return longDate(date);
}

// The date part is added in either case, so the text is not empty even for a goal without a
// target.
QString trophyDetail(const UserGoal& goal) {
    QStringList parts;
    if (goal.targetValue) {
        const double t = *goal.targetValue;
        QString target = t == std::trunc(t) ? formatFixed(t, 0) : formatFixed(t, 1);
        if (goal.unit) target += QLatin1Char(' ') + *goal.unit;
        parts << QStringLiteral("reached ") + target;
    }
    if (!goal.achievedAt) {
        parts << QStringLiteral("date not recorded");
    } else {
        const QDate reachedOn = localDateOf(*goal.achievedAt);
        QString on = QStringLiteral("on ") + longDayText(reachedOn);
        if (goal.startDate) {
            const qint64 days = daysBetween(localDateOf(*goal.startDate), reachedOn);
            // Left out when the goal was reached on the day it was set.
            if (days > 0) on += QStringLiteral(" \u00B7 ") + QString::number(days) + QStringLiteral(" days after setting it");
        }
        parts << on;
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

}  // namespace tvl
