/*
 * Words the summary of a finished workout from its session detail, its list of new records and its
 * exercises. A record counts as broken when it carries a previous value and as a first when it
 * does not; the heading, the record lines and the first-time sentence all rest on that one
 * distinction. Weights and distances are formatted through the displays passed in, and nothing is
 * kept between calls.
 */
#include "features/training/session/summary_texts.h"

#include "domain/training/interval_plan.h"
#include "platform/text/number_format.h"

#include <QStringList>

namespace tvl {

namespace {

// Rep records are plain numbers with at most one decimal and ignore withUnit; other records go
// through the mass display.
QString recordNumber(const NewRecord& record, double value, const MeasurementDisplay& mass, bool withUnit) {
    if (record.unit == RecordUnit::reps) return formatTrimmed(value, 1);
    return withUnit ? mass.formatWithUnit(value) : mass.format(value);
}

}  // namespace

qint64 summaryMinutes(const SessionDetail& detail, qint64 nowMs) {
    // Whole minutes are cut, not rounded: a corrected length of 3599 seconds gives 59. The elapsed
    // time below is cut the same way, and nowMs matters only there.
    if (detail.session.durationSecondsAdjusted) return *detail.session.durationSecondsAdjusted / 60;
    return std::chrono::duration_cast<std::chrono::minutes>(detail.elapsed(nowMs)).count();
}

QString recordKindLabel(RecordKind kind) {
    // Without a default case, compilers can warn when a new kind has no label here; such a kind
    // falls through to recordKindName.
    switch (kind) {
        case RecordKind::maxWeight: return QStringLiteral("heaviest set");
        case RecordKind::maxReps: return QStringLiteral("most reps");
        case RecordKind::maxVolume: return QStringLiteral("most volume");
        case RecordKind::estimatedOneRm: return QStringLiteral("estimated 1RM");
    }
    return recordKindName(kind);
}

QString recordsHeading(const QList<NewRecord>& records) {
    // First-time records are left out of the count: two broken and three first ones give "2
    // personal records". An empty list gets the first-time heading.
    qsizetype broken = 0;
    for (const NewRecord& r : records) {
        if (r.previousValue) ++broken;
    }
    if (broken == 0) return QStringLiteral("First time logged");
    return QString::number(broken) + QStringLiteral(" personal ") +
           (broken == 1 ? QStringLiteral("record") : QStringLiteral("records"));
}

QString brokenRecordText(const NewRecord& record, const MeasurementDisplay& mass) {
    QString text = record.exerciseName + QStringLiteral(" \u2014 ") + recordKindLabel(record.kind) + QLatin1Char(' ') +
                   recordNumber(record, record.value, mass, true);
    if (record.previousValue) {
        // The old value goes without its unit because the new one just before it already shows it.
        text += QStringLiteral(" (was ") + recordNumber(record, *record.previousValue, mass, false) + QLatin1Char(')');
    }
    return text;
}

QString firstRecordsText(const QList<NewRecord>& records) {
    QStringList names;
    for (const NewRecord& r : records) {
        // One exercise can set several kinds of record at once, so a name already in the list is
        // skipped.
        if (!r.previousValue && !names.contains(r.exerciseName)) names << r.exerciseName;
    }
    if (names.isEmpty()) return QString();
    return names.join(QStringLiteral(", ")) +
           QStringLiteral(" logged for the first time \u2014 these become the baseline to beat, not a record broken.");
}

QString exerciseLineText(const SessionExercise& exercise, const MeasurementDisplay& mass,
                         const MeasurementDisplay& distance) {
    QStringList sets;
    for (const SetLog& set : exercise.workingSets()) {
        QStringList parts;
        // Load and reps together leave out the unit, as in "80×5"; a load on its own keeps it,
        // since a bare number would read as reps.
        if (set.loadKg && set.reps) {
            parts << mass.format(*set.loadKg) + QStringLiteral("\u00d7") + QString::number(*set.reps);
        } else if (set.reps) {
            parts << QString::number(*set.reps);
        } else if (set.loadKg) {
            parts << mass.formatWithUnit(*set.loadKg);
        }
        if (set.durationSeconds) parts << formatClock(std::chrono::seconds(*set.durationSeconds));
        if (set.distanceMetres) parts << distance.formatWithUnit(*set.distanceMetres / 1000.0);
        const QString text = parts.join(QStringLiteral(" \u00b7 "));
        // A set without any figure is skipped, so the line has no empty place between commas.
        if (!text.isEmpty()) sets << text;
    }
    return sets.join(QStringLiteral(", "));
}

}  // namespace tvl
