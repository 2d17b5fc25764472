/*
 * Lays out each plan as one section of a PDF document. A builder made for the plan picks the body
 * by layout: the reference and notes layouts share one walk over every day, while the session log
 * and the grid take the training days only. All four describe an exercise through the same
 * prescription text, so a change there shows in each of them. The document can be built directly,
 * or together with its PDF bytes on a worker thread from a copy of the input.
 */
#include "features/training/plans/plan_print.h"

#include "features/common/pdf/record_print.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>

namespace tvl {

namespace {

using namespace pdf;

// Each grey is named after the hex value its three channels share.
const QColor kGrey42(0x42, 0x42, 0x42);
const QColor kGrey61(0x61, 0x61, 0x61);
const QColor kGrey75(0x75, 0x75, 0x75);
const QColor kGrey9E(0x9E, 0x9E, 0x9E);
const QColor kGreyBD(0xBD, 0xBD, 0xBD);
const QColor kGreyEE(0xEE, 0xEE, 0xEE);

// The grid's column weights, heading cells, row cells and date blanks all count up to this, which
// keeps every row as wide as the heading.
constexpr int kGridSessions = 6;

// Takes the colour before bold and italic, unlike the field order of TextStyle, so the arguments
// are rearranged in the braces.
TextStyle style(double size, QColor color = Qt::black, bool bold = false, bool italic = false,
                Qt::Alignment alignment = Qt::AlignLeft) {
    return TextStyle{size, bold, italic, color, alignment};
}

// Only a count of 1 stays singular, so zero reads "0 training days". The plural is a bare "s",
// which limits the words that can be passed.
QString printPlural(int count, const QString& word) {
    return QString::number(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
}

bool printIsWarmUp(const WorkoutSetPrescription& p) { return p.setKind == SetKind::warmUp; }

// Every kind of set other than a warm-up counts as working, in the order prescribed.
QList<WorkoutSetPrescription> workingSetsOf(const PlannedExercise& e) {
    QList<WorkoutSetPrescription> out;
    for (const WorkoutSetPrescription& p : e.prescriptions) {
        if (!printIsWarmUp(p)) out.append(p);
    }
    return out;
}

// The pointers lead into plan.days, so they hold only while that plan is alive and its list
// unchanged.
QList<const PlannedDay*> printTrainingDaysOf(const PlanDetail& plan) {
    QList<const PlannedDay*> out;
    for (const PlannedDay& d : plan.days) {
        if (!d.day.isRestDay) out.append(&d);
    }
    return out;
}

// Builds the section of one plan. It keeps references to both arguments, so it must not outlive
// them; buildPlanDocument uses it as a temporary inside one expression.
class PlanSheetBuilder {
public:
    PlanSheetBuilder(const PlanPrintData& data, const PlanDetail& plan)
        : data_(data), plan_(plan), load_(MeasurementDisplay::forMass(data.units)) {}

    Section section() const {
        Section s;
        s.margins = QMarginsF(36, 40, 36, 36);
        s.header = header();
        s.footer = programFooter();
        QList<BlockPtr> body;
        switch (data_.layout) {
            case PlanPrintLayout::reference: body = reference(); break;
            case PlanPrintLayout::singleSession: body = sessionLog(); break;
            case PlanPrintLayout::multiSession: body = grid(); break;
            case PlanPrintLayout::notes: body = withNotes(); break;
        }
        // A plan without days leaves the body empty in every layout. A plan of rest days alone
        // does so only in the session log and the grid, because the other two still print its days
        // and rest notes.
        if (body.isEmpty()) {
            body = {text(plan_.days.isEmpty()
                             ? QStringLiteral("This plan has no days in it yet.")
                             : QStringLiteral("This plan has no training days - every day in it is a rest day."),
                         style(10))};
        }
        s.body = body;
        return s;
    }

private:
    BlockPtr header() const {
        QStringList facts;
        // An empty goal counts as none, so it leaves no blank entry among the facts.
        if (plan_.plan.goal && !plan_.plan.goal->isEmpty()) facts.append(*plan_.plan.goal);
        facts.append(printPlural(plan_.trainingDays(), QStringLiteral("training day")));
        if (data_.profileName) facts.append(*data_.profileName);
        return recordHeading(plan_.plan.name, facts, planPrintDate(data_.printedAt.date()));
    }

    BlockPtr dayHeading(const PlannedDay& day) const {
        return text(day.day.name, style(12, Qt::black, true), Spacing{4, 5, 0});
    }

    BlockPtr restNote() const {
        return text(QStringLiteral("Rest day."), style(10, kGrey61), Spacing{0, 10, 8});
    }

    // Returns null for an exercise that stands alone, so callers test the block before appending
    // it.
    BlockPtr groupLabel(const QList<PlannedExercise>& group) const {
        const QString label = planGroupLabel(group);
        if (label.isEmpty()) return nullptr;
        return text(label, style(8, kGrey61, false, true), Spacing{2, 2, 0});
    }

    QString prescription(const PlannedExercise& e) const { return planPrescriptionText(e, load_); }

    // Every day of the plan in order, a rest day as its note, each exercise of a training day as `exercise` draws
    // it below its group's label.
    QList<BlockPtr> everyDay(const std::function<BlockPtr(const PlannedExercise&)>& exercise) const {
        QList<BlockPtr> out;
        for (const PlannedDay& day : plan_.days) {
            out.append(dayHeading(day));
            if (day.day.isRestDay) {
                out.append(restNote());
                // Skips the closing space as well, since the rest note brings its own spacing.
                continue;
            }
            for (const QList<PlannedExercise>& group : day.groups()) {
                if (BlockPtr label = groupLabel(group)) out.append(label);
                for (const PlannedExercise& e : group) out.append(exercise(e));
            }
            out.append(space(10));
        }
        return out;
    }

    QList<BlockPtr> reference() const {
        return everyDay([this](const PlannedExercise& e) {
            return inset(row({RowCell{text(e.exerciseName, style(11)), 5},
                              RowCell{text(prescription(e), style(10, kGrey42)), 4}}),
                         QMarginsF(8, 0, 0, 4));
        });
    }

    // Warm-ups are captioned without a number. Working sets show the stored setNumber, which is
    // not recounted here.
    BlockPtr setCell(const WorkoutSetPrescription& p) const {
        const QString caption =
            printIsWarmUp(p) ? QStringLiteral("warm-up") : QStringLiteral("set ") + QString::number(p.setNumber);
        return column({text(caption, style(7, kGrey75, false, false, Qt::AlignHCenter), Spacing{1, 1, 0}),
                       box(22, 0.5, Qt::black, kGreyBD),
                       text(load_.unitLabel() + QStringLiteral("  |  reps"),
                            style(6, kGrey75, false, false, Qt::AlignHCenter))});
    }

    // Walks the days by index so that a page break can go between them and not after the last:
    // three training days get two breaks.
    QList<BlockPtr> sessionLog() const {
        QList<BlockPtr> out;
        const QList<const PlannedDay*> days = printTrainingDaysOf(plan_);
        for (int d = 0; d < days.size(); ++d) {
            const PlannedDay& day = *days[d];
            out.append(dayHeading(day));
            out.append(text(QStringLiteral("Date ______________    Body weight ______________    Start ________  "
                                           "End ________"),
                            style(9, kGrey61), Spacing{0, 6, 0}));
            for (const QList<PlannedExercise>& group : day.groups()) {
                if (BlockPtr label = groupLabel(group)) out.append(label);
                for (const PlannedExercise& e : group) {
                    QList<RowCell> cells;
                    // Goes over all prescriptions, warm-ups included, so two warm-ups and three
                    // working sets give five boxes.
                    for (const WorkoutSetPrescription& p : e.prescriptions) {
                        cells.append(RowCell{setCell(p), 1, std::nullopt, false, 4});
                    }
                    QList<BlockPtr> parts{
                        row({RowCell{text(e.exerciseName, style(11, Qt::black, true)), 1, std::nullopt, false, 8},
                             RowCell{text(prescription(e), style(9, kGrey61)), 0, std::nullopt, true, 0}},
                            VAlign::bottom),
                        space(3)};
                    // An exercise without prescriptions keeps its name line and gets no row of
                    // boxes.
                    if (!cells.isEmpty()) parts.append(row(cells));
                    parts.append(space(8));
                    out.append(column(parts));
                }
            }
            out.append(column({space(6), text(QStringLiteral("Notes"), style(8, kGrey61)), space(2),
                               box(46, 0.5, kGrey9E)}));
            if (d + 1 < days.size()) out.append(pageBreak());
        }
        return out;
    }

    // Makes one table per training day, with a row per exercise and a blank cell per session.
    QList<BlockPtr> grid() const {
        QList<BlockPtr> out;
        QStringList blanks;
        for (int i = 0; i < kGridSessions; ++i) blanks.append(QStringLiteral("____"));
        for (const PlannedDay* day : printTrainingDaysOf(plan_)) {
            out.append(dayHeading(*day));
            Table t;
            // The exercise column weighs 4 and each session column 1.5, which with six sessions
            // makes 13 in all. Each weight must match a heading cell, so both are appended in the
            // same loop.
            t.flex = {4};
            TableRow head;
            head.background = kGreyEE;
            head.cells.append(TableCell{text(QStringLiteral("Exercise"), style(8, Qt::black, true))});
            for (int i = 1; i <= kGridSessions; ++i) {
                t.flex.append(1.5);
                head.cells.append(TableCell{text(QStringLiteral("Session ") + QString::number(i),
                                                 style(8, Qt::black, true, false, Qt::AlignHCenter))});
            }
            t.header = head;
            t.lineColor = kGrey75;
            t.repeatHeader = false;
            // Reads the day's flat exercise list instead of its groups, so this layout prints no
            // superset labels.
            for (const PlannedExercise& e : day->exercises) {
                TableRow r;
                r.cells.append(TableCell{column({text(e.exerciseName, style(9)), text(prescription(e), style(7, kGrey61))})});
                // A null block leaves the cell empty for handwriting.
                for (int i = 0; i < kGridSessions; ++i) r.cells.append(TableCell{nullptr, QMarginsF(4, 4, 4, 4), 26});
                t.rows.append(r);
            }
            out.append(table(t));
            out.append(text(QStringLiteral("Write the top set as weight x reps. Dates: ") + blanks.join(QStringLiteral("  ")),
                            style(7, kGrey75), Spacing{3, 12, 0}));
        }
        return out;
    }

    // Uses the same walk as the reference layout, but pairs each exercise with an empty box.
    QList<BlockPtr> withNotes() const {
        return everyDay([this](const PlannedExercise& e) {
            const BlockPtr left = column({text(e.exerciseName, style(11)), text(prescription(e), style(9, kGrey61))});
            return inset(row({RowCell{left, 5, std::nullopt, false, 10}, RowCell{box(30, 0.5, kGrey9E), 4}}),
                         QMarginsF(0, 0, 0, 6));
        });
    }

    const PlanPrintData& data_;
    const PlanDetail& plan_;
    MeasurementDisplay load_;
};

}  // namespace

// The position in this list is the layout number the print sheet works with: it fills its choices
// from here and turns the chosen number back into a layout through the same list.
QList<PlanPrintLayout> allPlanPrintLayouts() {
    return {PlanPrintLayout::reference, PlanPrintLayout::singleSession, PlanPrintLayout::multiSession,
            PlanPrintLayout::notes};
}

QString planPrintLayoutLabel(PlanPrintLayout layout) {
    switch (layout) {
        case PlanPrintLayout::reference: return QStringLiteral("Reference");
        case PlanPrintLayout::singleSession: return QStringLiteral("Single session log");
        case PlanPrintLayout::multiSession: return QStringLiteral("Multi-session grid");
        case PlanPrintLayout::notes: return QStringLiteral("With notes column");
    }
    // Reached only by a value outside the enum. With no default case, a compiler can warn when a
    // new layout is missing above.
    return {};
}

QString planPrintLayoutDescription(PlanPrintLayout layout) {
    switch (layout) {
        case PlanPrintLayout::reference: return QStringLiteral("The plan as written. Nothing to fill in.");
        case PlanPrintLayout::singleSession:
            return QStringLiteral("One workout per page, with a box for each set to write weight and reps.");
        case PlanPrintLayout::multiSession:
            return QStringLiteral(
                "One row per exercise, one column per session. For tracking a block on a single sheet.");
        case PlanPrintLayout::notes: return QStringLiteral("The plan, with room beside each exercise for notes.");
    }
    return {};
}

// Collects the distinct rep ranges and loads of the working sets, then prints a value only where
// the sets agree on it. Sets of 5, 5 and 3 reps at 100, 100 and 110 kg leave two entries in each
// list and read "3 x varies load varies".
QString planPrescriptionText(const PlannedExercise& exercise, const MeasurementDisplay& load) {
    const QList<WorkoutSetPrescription> working = workingSetsOf(exercise);
    // An exercise with nothing but warm-ups also ends here, with no text at all.
    if (working.isEmpty()) return {};
    QStringList parts;
    // Whatever is not a working set is a warm-up, so the difference in size is the warm-up count.
    const int warmUps = static_cast<int>(exercise.prescriptions.size() - working.size());
    if (warmUps > 0) parts.append(printPlural(warmUps, QStringLiteral("warm-up")));

    QStringList reps;
    QList<double> loads;
    for (const WorkoutSetPrescription& p : working) {
        if (p.repsMin) {
            // A minimum without a maximum reads as a range to itself (8-8), unlike an equal pair (8).
            const QString r = p.repsMax == p.repsMin ? QString::number(*p.repsMin)
                                                     : QString::number(*p.repsMin) + QLatin1Char('-') +
                                                           QString::number(p.repsMax.value_or(*p.repsMin));
            // Ranges are compared as finished text, so three sets of 8 to 12 leave the single
            // entry "8-12".
            if (!reps.contains(r)) reps.append(r);
        }
        // Only the lower load of a set is looked at, and sets without one are passed over. Values
        // are compared in kilograms, before any conversion to the display unit.
        if (p.loadMinKg && !loads.contains(*p.loadMinKg)) loads.append(*p.loadMinKg);
    }
    QString main = QString::number(working.size()) + QStringLiteral(" x ") +
                   (reps.size() == 1 ? reps.front() : QStringLiteral("varies"));
    if (loads.size() == 1) main += QStringLiteral(" at ") + load.formatWithUnit(loads.front());
    if (loads.size() > 1) main += QStringLiteral(" load varies");
    parts.append(main);
    // The first working set speaks for the rest time of the whole exercise; without one there the
    // part is left out.
    if (working.front().restSeconds) parts.append(QString::number(*working.front().restSeconds) + QStringLiteral("s rest"));
    return parts.join(QStringLiteral("  |  "));
}

QString planGroupLabel(const QList<PlannedExercise>& group) {
    if (group.size() < 2) return {};
    // The first exercise names the kind for the whole group.
    QString kind = group.front().row.groupKind.value_or(QString());
    // Covers a missing kind as well as an empty one, and guarantees the first character that is
    // capitalised next.
    if (kind.isEmpty()) kind = QStringLiteral("superset");
    kind[0] = kind[0].toUpper();
    return kind + QStringLiteral(" (") + QString::number(group.size()) +
           QStringLiteral(" exercises, performed back to back)");
}

// Month names are fixed English, matching the other printed text instead of following the system
// locale.
QString planPrintDate(const QDate& date) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Must come before the lookup: an invalid date has month 0, which would index the table at -1.
    // March, month 3, takes entry 2.
    if (!date.isValid()) return {};
    return QString::number(date.day()) + QLatin1Char(' ') + QLatin1String(months[date.month() - 1]) +
           QLatin1Char(' ') + QString::number(date.year());
}

// Sections follow the order of data.plans. The first plan's name goes along with them, or an empty
// string when there are no plans, as front() needs an element.
pdf::Document buildPlanDocument(const PlanPrintData& data) {
    QList<pdf::Section> sections;
    for (const PlanDetail& plan : data.plans) sections.append(PlanSheetBuilder(data, plan).section());
    return pdf::recordsDocument(sections, data.plans.isEmpty() ? QString() : data.plans.front().plan.name,
                                QStringLiteral("Training plans"));
}

// Takes the data by value and moves it into the task, so the worker never reads an object the
// caller may change or destroy meanwhile.
QFuture<QByteArray> buildPlanPdf(PlanPrintData data) {
    return QtConcurrent::run([data = std::move(data)] { return buildPlanDocument(data).toPdf(); });
}

}  // namespace tvl
