/*
 * Puts workout, plan and exercise-count data into the words the Train page and the start flow
 * show. trainCounted settles singular or plural for several of the texts, and historySubtitle
 * joins historyDateText and historyMinutes, so an unnamed workout shows the same date in its title
 * and under it. trainingDaysOf and plansForStartSheet give back rows instead of text, one
 * filtering and the other sorting a copy.
 */
#include "features/training/train/train_texts.h"
#include "domain/time/date_range.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>

namespace tvl {

namespace {

constexpr qint64 kMinuteMs = 60 * 1000;
constexpr qint64 kHourMs = 60 * kMinuteMs;

// Adds an "s" for every count but 1, so 0 reads "0 exercises"; the word must form its plural that
// way.
QString trainCounted(qint64 n, const QString& word) {
    return QString::number(n) + QLatin1Char(' ') + word + (n == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

QString startedAgoText(qint64 elapsedMs) {
    const qint64 minutes = elapsedMs / kMinuteMs;  // truncates toward zero, so a negative time reads as a moment
    if (minutes < 1) return QStringLiteral("a moment ago");
    if (minutes < 60) return trainCounted(minutes, QStringLiteral("minute")) + QStringLiteral(" ago");
    // Hours are cut off, not rounded: 119 minutes (7,140,000 ms) still reads "1 hour ago".
    return trainCounted(elapsedMs / kHourMs, QStringLiteral("hour")) + QStringLiteral(" ago");
}

qint64 historyMinutes(const WorkoutSession& session) {
    qint64 seconds = 0;
    // Tests whether a corrected length is present, not its value, so a correction to 0 seconds
    // still wins over the measured time.
    if (session.durationSecondsAdjusted) {
        seconds = *session.durationSecondsAdjusted;
    } else {
        // An end 2,759,000 ms after the start gives 2759 seconds, listed as 45 minutes.
        seconds = (session.endedAt.value_or(session.startedAt) - session.startedAt) / 1000;
    }
    return seconds / 60;
}

QString historyDateText(qint64 ms) {
    return dateWithYear(QDateTime::fromMSecsSinceEpoch(ms).date());
}

QString historyTitle(const WorkoutSession& session) {
    if (session.name) return *session.name;
    return historyDateText(session.startedAt);
}

QString historySubtitle(const WorkoutSession& session) {
    return historyDateText(session.startedAt) + QStringLiteral(" \u00b7 ") + QString::number(historyMinutes(session)) +
           QStringLiteral(" min");
}

QString plansCardSubtitle(const QList<WorkoutPlan>& plans) {
    if (plans.isEmpty()) return QStringLiteral("Write out the days you train and the sets on each");
    const auto active = std::count_if(plans.begin(), plans.end(), [](const WorkoutPlan& p) { return p.active; });
    return trainCounted(plans.size(), QStringLiteral("plan")) + QStringLiteral(", ") + QString::number(active) +
           QStringLiteral(" active");
}

QString libraryCardSubtitle(std::optional<qint64> count) {
    if (!count) return QStringLiteral("Searchable by what you call them");
    return QString::number(*count) + QStringLiteral(" movements, searchable by what you call them");
}

QString planDaySubtitle(const PlannedDay& day) {
    return trainCounted(day.exercises.size(), QStringLiteral("exercise")) + QStringLiteral(" \u00b7 ") +
           trainCounted(day.totalWorkingSets(), QStringLiteral("working set"));
}

QList<PlannedDay> trainingDaysOf(const PlanDetail& detail) {
    QList<PlannedDay> out;
    for (const PlannedDay& day : detail.days) {
        if (!day.day.isRestDay) out.append(day);
    }
    return out;
}

QList<WorkoutPlan> plansForStartSheet(QList<WorkoutPlan> plans) {
    // Names that differ only in case tie, and the stable sort keeps such plans in the order they
    // came in.
    std::stable_sort(plans.begin(), plans.end(), [](const WorkoutPlan& a, const WorkoutPlan& b) {
        if (a.active != b.active) return a.active;
        return a.name.toLower() < b.name.toLower();
    });
    return plans;
}

}  // namespace tvl
