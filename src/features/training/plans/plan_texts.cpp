/*
 * Turns plan data into short wordings and keeps no state, so a text depends on the arguments
 * alone. The private helpers render the reps and the load of one prescription; prescriptionSummary
 * uses the rep text both to compare sets and to print them. Loads come in as kilograms and are
 * converted only while the text is being made. The plan and day lines build on countedWord, which
 * holds the plural rule.
 */
#include "features/training/plans/plan_texts.h"

#include <QStringList>

#include <algorithm>

namespace tvl {

namespace {

bool textIsWarmUp(const WorkoutSetPrescription& p) { return p.setKind == SetKind::warmUp; }

QString repText(const WorkoutSetPrescription& p) {
    // An absent minimum leaves this text empty, so a prescription with only a maximum of 8 reads
    // "–8". Equal ends such as 8 and 8 collapse to "8".
    const QString from = p.repsMin ? QString::number(*p.repsMin) : QString();
    if (!p.repsMax || p.repsMax == p.repsMin) return from;
    return from + QStringLiteral("\u2013") + QString::number(*p.repsMax);
}

QString loadText(double kg, const MeasurementDisplay& load) { return load.trim(load.toDisplay(kg)); }

}  // namespace

QString countedWord(int count, const QString& word) {
    // Only 1 keeps the singular, so 0 gives "0 days". The plural is a bare "s", so the word passed
    // in has to form its plural that way.
    return QString::number(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
}

QString trainingDaysSummary(int trainingDays, int restDays) {
    return countedWord(trainingDays, QStringLiteral("training day")) + QStringLiteral(", ") + QString::number(restDays) +
           QStringLiteral(" rest");
}

QString planDaysLine(const PlanDetail& detail) {
    return planDaysLine(static_cast<int>(detail.days.size()), detail.trainingDays());
}

QString planDaysLine(int days, int trainingDays) {
    if (days == 0) return QStringLiteral("No days yet");
    // The rest days are what remains: 7 days with 4 of them training give "4 training days, 3
    // rest".
    return trainingDaysSummary(trainingDays, days - trainingDays);
}

QString dayWorkingSetsText(const PlannedDay& day) {
    if (day.day.isRestDay) return QStringLiteral("Rest");
    return countedWord(day.totalWorkingSets(), QStringLiteral("working set"));
}

QString prescriptionSummary(const QList<WorkoutSetPrescription>& prescriptions, const MeasurementDisplay& load) {
    QList<WorkoutSetPrescription> working;
    std::copy_if(prescriptions.cbegin(), prescriptions.cend(), std::back_inserter(working),
                 [](const WorkoutSetPrescription& p) { return !textIsWarmUp(p); });
    // A list of nothing but warm-ups ends here too, without naming them. The return also
    // guarantees that front() below has an element.
    if (working.isEmpty()) return QStringLiteral("no sets prescribed");

    QStringList parts;
    const int warmUps = static_cast<int>(prescriptions.size() - working.size());
    if (warmUps > 0) parts.append(countedWord(warmUps, QStringLiteral("warm-up")));

    const WorkoutSetPrescription& first = working.front();
    // Reps are compared as printed and loads as stored kilograms; a set without a load matches
    // only another without one.
    const bool alike = std::all_of(working.cbegin(), working.cend(), [&first](const WorkoutSetPrescription& p) {
        return repText(p) == repText(first) && p.loadMinKg == first.loadMinKg;
    });
    if (alike) {
        // Three sets of 8 to 10 at 60 kg become "3 × 8–10 @ 60 kg".
        QString text = QString::number(working.size()) + QStringLiteral(" \u00d7 ") + repText(first);
        if (first.loadMinKg) {
            text += QStringLiteral(" @ ") + loadText(*first.loadMinKg, load) + QLatin1Char(' ') + load.unitLabel();
        }
        parts.append(text);
    } else {
        QStringList sets;
        // Sets that differ are listed one by one without a unit: 8 at 60 and 6 at 70 give "8@60 ·
        // 6@70".
        for (const WorkoutSetPrescription& p : working) {
            sets.append(repText(p) + (p.loadMinKg ? QStringLiteral("@") + loadText(*p.loadMinKg, load) : QString()));
        }
        parts.append(sets.join(QStringLiteral(" \u00b7 ")));
    }
    return parts.join(QStringLiteral(" + "));
}

QString groupBlockLabel(const QList<PlannedExercise>& group) {
    const QString count = QString::number(group.size());
    // An empty group, or a first exercise without a kind, yields an empty text that matches no
    // case below and ends as "GROUPED".
    const QString kind = group.isEmpty() ? QString() : group.front().row.groupKind.value_or(QString());
    if (kind == QStringLiteral("superset")) {
        return QStringLiteral("SUPERSET \u2014 ") + count + QStringLiteral(" exercises, no rest between them");
    }
    if (kind == QStringLiteral("circuit")) return QStringLiteral("CIRCUIT \u2014 ") + count + QStringLiteral(" exercises");
    if (kind == QStringLiteral("giant")) return QStringLiteral("GIANT SET \u2014 ") + count + QStringLiteral(" exercises");
    return QStringLiteral("GROUPED");
}

QString deletePlanMessage(const QString& planName, int liveDays) {
    return QLatin1Char('"') + planName + QStringLiteral("\" and its ") + countedWord(liveDays, QStringLiteral("day")) +
           QStringLiteral(" go with it.\n\nSessions you already logged against it are not affected \u2014 they stay "
                          "in your history exactly as they were.");
}

QString noDaysHint() {
    return QStringLiteral("Add the days you train. A day is a name and a list of exercises \u2014 \"Push\", "
                          "\"Lower body\", \"Saturday\".");
}

}  // namespace tvl
