/*
 * Shows the planned sets of one exercise as a grid of text boxes and writes them back through the
 * plan repository, either as typed or as a newly generated scheme. The boxes themselves hold the
 * typed state: rows_ keeps pointers to them plus the kind of each set, and records() parses them
 * afresh for the check and again for the save. Adding and removing a row both end in relayRows(),
 * which gives out numbers, grid cells, object names and tab order. The rebuild path takes starting
 * values from the rows, asks a second sheet for a scheme and writes that without going through
 * records().
 */
#include "features/training/plans/edit_sets_sheet.h"

#include "features/common/write_action.h"
#include "features/training/plans/plan_sheet_parts.h"
#include "features/training/plans/set_entry.h"
#include "features/training/plans/set_structure_sheet.h"
#include "platform/ui/button.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"
#include "state/profile/profile_providers.h"
#include "state/training/plan_providers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

NumberField* setField(NumberField::Mode mode, const QString& text, const QString& name, QWidget* parent) {
    auto* field = new NumberField(mode, parent);
    field->setMaxDecimals(3);
    field->setAlignment(Qt::AlignCenter);
    field->setText(text);
    field->setAccessibleName(name);
    field->setMaxLength(9);
    return field;
}

}  // namespace

// The scope is kept by reference inside the sheet, so it has to outlive it.
BottomSheet* showEditSetsSheet(QWidget* context, ProviderScope& scope, const QString& exerciseName,
                               const QList<WorkoutSetPrescription>& prescriptions, const QString& plannedExerciseUuid) {
    auto* content = new EditSetsSheet(scope, exerciseName, prescriptions, plannedExerciseUuid);
    return content->showFrom(context);
}

// The base class is built first and reads exerciseName while it is still intact; the move into
// exerciseName_ comes after. scope_ is declared ahead of load_, which is why load_ can already
// read the unit system through it. The unit is read once here, so the loads shown and the loads
// parsed back use the same one for the life of the sheet.
EditSetsSheet::EditSetsSheet(ProviderScope& scope, QString exerciseName,
                             const QList<WorkoutSetPrescription>& prescriptions, QString plannedExerciseUuid,
                             QWidget* parent)
    : FormSheet(QStringLiteral("editSetsSheet"), exerciseName, parent),
      scope_(scope),
      exerciseName_(std::move(exerciseName)),
      plannedExerciseUuid_(std::move(plannedExerciseUuid)),
      load_(MeasurementDisplay::forMass(scope_.read(unitSystemProvider))) {
    addWidget(new StyledLabel(QStringLiteral("Change any set. Leave the second reps box empty for a fixed number of reps, or fill it in for "
                       "a range. Leave the weight empty for bodyweight work."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, nullptr, QStringLiteral("help")));
    auto* table = new QWidget;
    grid_ = new QGridLayout(table);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(8);
    grid_->setVerticalSpacing(4);
    grid_->setColumnMinimumWidth(0, 24);
    grid_->setColumnMinimumWidth(5, 40);
    // Column 0 holds the set number, 1 to 4 the boxes and 5 the remove button. The outer two have
    // no stretch, so spare width goes to the boxes.
    const int stretches[] = {0, 2, 1, 2, 2, 0};
    for (int c = 0; c < 6; ++c) grid_->setColumnStretch(c, stretches[c]);
    const QString headings[] = {QStringLiteral("Reps"), QStringLiteral("to"), load_.unitLabel(),
                                QStringLiteral("Rest s")};
    // Headings take grid row 0 and start one column in, over the boxes: the unit label, c = 2,
    // stands over the load in column 3. The sets therefore begin at grid row 1.
    for (int c = 0; c < 4; ++c) {
        StyledLabel* h = new StyledLabel(headings[c], &TvlTextTheme::labelSmall, &TvlPalette::textMuted, this);
        h->setAlignment(Qt::AlignCenter);
        grid_->addWidget(h, 0, c + 1);
    }
    addWidget(table);
    // addSet_ is still null while these rows go in, so the relayRows() inside appendRow() leaves
    // out the last link of the tab order.
    for (const WorkoutSetPrescription& p : prescriptions) {
        const SetRowText t = setRowText(p, load_);
        appendRow(p.setKind, t.repsMin, t.repsMax, t.load, t.rest);
    }
    // An exercise without planned sets starts with one blank working row. Together with the guard
    // in removeRow() this keeps rows_ from being empty once the sheet is built.
    if (rows_.isEmpty()) appendRow(SetKind::working, {}, {}, {}, {});

    auto* tools = new QWidget;
    auto* buttons = new QHBoxLayout(tools);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    addSet_ = new TvlButton(QStringLiteral("Add a set"), TvlButton::Variant::text, tools);
    addSet_->setObjectName(QStringLiteral("addSet"));
    addSet_->setGlyph(icon(u"add"));
    connect(addSet_, &QPushButton::clicked, this, [this] { addSet(); });
    rebuild_ = new TvlButton(QStringLiteral("Rebuild from a scheme"), TvlButton::Variant::text, tools);
    rebuild_->setObjectName(QStringLiteral("rebuildFromScheme"));
    rebuild_->setGlyph(icon(u"auto_fix_high"));
    connect(rebuild_, &QPushButton::clicked, this, [this] { rebuildFromScheme(); });
    buttons->addWidget(addSet_);
    buttons->addWidget(rebuild_);
    buttons->addStretch(1);
    addWidget(tools);
    // Run once more now that addSet_ exists, so that Tab leads from the last row to that button.
    relayRows();

    saveButton()->setObjectName(QStringLiteral("saveSets"));
    // Parses every row up to the first refused one and gives back its message, or an empty string
    // when all of them can be read.
    setCheck(QStringLiteral("setsError"), [this] {
        const auto read = records();
        const QString* message = std::get_if<QString>(&read);
        return message ? *message : QString();
    });
    setSave(QStringLiteral("Save the sets"), [this] {
        const std::shared_ptr<PlanRepository> repo = scope_.read(planRepositoryProvider);
        // std::get throws if records() holds a message, so this relies on the check above having
        // passed on the same texts.
        return repo->replaceSets(std::get<QList<PrescriptionRecord>>(records()), plannedExerciseUuid_);
    });
}

EditSetsSheet::~EditSetsSheet() = default;

// Builds the widgets of one set and puts them at the end. The row must be in rows_ before
// relayRows() runs, because that call is what places the widgets in the grid and names them.
void EditSetsSheet::appendRow(SetKind kind, const QString& repsMin, const QString& repsMax, const QString& load,
                              const QString& rest) {
    Row row;
    row.kind = kind;
    row.number = new StyledLabel({}, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this);
    row.repsMin = setField(NumberField::Mode::integer, repsMin, QStringLiteral("Reps"), this);
    row.repsMax = setField(NumberField::Mode::integer, repsMax, QStringLiteral("Reps to"), this);
    row.load = setField(NumberField::Mode::decimal, load, load_.unitLabel(), this);
    row.rest = setField(NumberField::Mode::integer, rest, QStringLiteral("Rest in seconds"), this);
    row.remove = new IconButton(icon(u"close"), {}, this);
    row.remove->setFixedSize(36, 36);
    // The click handler knows its row by the button's address, not by an index, since indexes
    // shift when an earlier row goes: after set 1 is removed, the button of set 3 belongs to set
    // 2.
    IconButton* remove = row.remove;
    connect(remove, &QAbstractButton::clicked, this, [this, remove] { removeRow(remove); });
    for (NumberField* f : {row.repsMin, row.repsMax, row.load, row.rest}) {
        // textEdited fires for typing but not for setText(), so filling a box from code leaves a
        // message standing.
        connect(f, &QLineEdit::textEdited, this, [this] { clearFormMessage(); });
    }
    rows_.append(row);
    relayRows();
}

// Brings the widgets in line with the order of rows_ and can be run any number of times. Adding a
// widget that already sits in the grid moves it to the new cell. Object names follow the position:
// once set 2 of 3 is removed, repsMin_3 becomes repsMin_2.
void EditSetsSheet::relayRows() {
    QWidget* previous = nullptr;
    for (int i = 0; i < rows_.size(); ++i) {
        Row& r = rows_[i];
        const QString n = QString::number(i + 1);
        r.number->setText(n);
        r.remove->setToolTip(QStringLiteral("Remove set ") + n);
        r.remove->setAccessibleName(QStringLiteral("Remove set ") + n);
        r.remove->setObjectName(QStringLiteral("removeSet_") + n);
        // The last remaining set can't be removed, and the button comes back to life as soon as
        // there are two.
        r.remove->setEnabled(rows_.size() > 1);
        r.repsMin->setObjectName(QStringLiteral("repsMin_") + n);
        r.repsMax->setObjectName(QStringLiteral("repsMax_") + n);
        r.load->setObjectName(QStringLiteral("load_") + n);
        r.rest->setObjectName(QStringLiteral("rest_") + n);
        QWidget* cells[] = {r.number, r.repsMin, r.repsMax, r.load, r.rest, r.remove};
        // Grid row i + 1 leaves row 0 to the headings. The fixed-size remove button is centred in
        // its cell, while the other widgets fill theirs.
        for (int c = 0; c < 6; ++c) grid_->addWidget(cells[c], i + 1, c, c == 5 ? Qt::Alignment(Qt::AlignCenter) : Qt::Alignment());
        // Tab runs along a row and then to the next one, as the sets read.
        for (QWidget* w : {static_cast<QWidget*>(r.repsMin), static_cast<QWidget*>(r.repsMax),
                           static_cast<QWidget*>(r.load), static_cast<QWidget*>(r.rest),
                           static_cast<QWidget*>(r.remove)}) {
            if (previous) setTabOrder(previous, w);
            previous = w;
        }
    }
    if (previous && addSet_) setTabOrder(previous, addSet_);
}

// The new set repeats the last row as it stands in the boxes, unsaved edits included. After a
// warm-up it becomes a working set: a warm-up of 5 reps at 40 gives a working set of 5 at 40.
void EditSetsSheet::addSet() {
    if (rows_.isEmpty()) {
        appendRow(SetKind::working, {}, {}, {}, {});
        return;
    }
    const Row& last = rows_.last();
    const SetKind kind = last.kind == SetKind::warmUp ? SetKind::working : last.kind;
    // The texts are passed as fresh copies and the kind by value, so it does no harm that growing
    // rows_ can leave the reference last dangling.
    appendRow(kind, last.repsMin->text(), last.repsMax->text(), last.load->text(), last.rest->text());
}

void EditSetsSheet::removeRow(IconButton* remove) {
    if (rows_.size() < 2) return;
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_[i].remove != remove) continue;
        // The row is taken out as a copy, so its widget pointers stay at hand after the list has
        // closed the gap.
        const Row r = rows_.takeAt(i);
        for (QWidget* w : {static_cast<QWidget*>(r.number), static_cast<QWidget*>(r.repsMin),
                           static_cast<QWidget*>(r.repsMax), static_cast<QWidget*>(r.load),
                           static_cast<QWidget*>(r.rest), static_cast<QWidget*>(r.remove)}) {
            grid_->removeWidget(w);
            // The widget lives on until the event loop runs again, and relayRows() is about to
            // give its name to the row that moves up. Clearing it first keeps two widgets from
            // sharing one name.
            w->setObjectName(QString());
            w->hide();
            // The click being handled comes from one of these widgets, so deleting it at once
            // would destroy the sender in the middle of its own signal.
            w->deleteLater();
        }
        // The focus goes to the row that took its place, or to the one above.
        relayRows();
        // Removing the third of three rows gives i = 2 with two rows left, so next is 1; removing
        // the first gives 0.
        const int next = std::min(i, static_cast<int>(rows_.size()) - 1);
        rows_[next].repsMin->setFocus(Qt::OtherFocusReason);
        return;
    }
}

// All or nothing: the first refused row ends the loop and its message replaces the records
// gathered so far. The row number passed on counts from 1, as in the grid.
std::variant<QList<PrescriptionRecord>, QString> EditSetsSheet::records() const {
    QList<PrescriptionRecord> records;
    for (int i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        auto result = readSetRow(i + 1, r.kind, {r.repsMin->text(), r.repsMax->text(), r.load->text(), r.rest->text()},
                                 load_);
        if (const QString* message = std::get_if<QString>(&result)) return *message;
        records.append(std::get<PrescriptionRecord>(result));
    }
    return records;
}

// Derives the starting values of the structure sheet from the rows. For two warm-ups followed by
// three working sets the reference is row index 2, the set count 3 and warm-ups are switched on.
// With nothing but warm-ups the reference stays at the first row.
void EditSetsSheet::rebuildFromScheme() {
    int reference = 0;
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_[i].kind != SetKind::warmUp) {
            reference = i;
            break;
        }
    }
    const Row& ref = rows_[reference];
    int working = 0;
    bool anyWarmUp = false;
    for (const Row& r : rows_) {
        if (r.kind == SetKind::warmUp) {
            anyWarmUp = true;
        } else {
            ++working;
        }
    }
    bool ok = false;
    SetSpec start;
    start.structure = SetStructure::straight;
    start.sets = working;
    // toInt() reports failure for an empty box, which becomes nullopt. The flag ok is shared by
    // all three conversions, so each result is settled before the next one overwrites it.
    const int refMin = ref.repsMin->text().trimmed().toInt(&ok);
    const std::optional<int> repsMin = ok ? std::optional<int>(refMin) : std::nullopt;
    const int refMax = ref.repsMax->text().trimmed().toInt(&ok);
    const std::optional<int> repsMax = ok ? std::optional<int>(refMax) : std::nullopt;
    // A lone 5 in the first box gives 5 to 5, a fixed number; two empty boxes give 8 to 12.
    start.repsMin = repsMin.value_or(8);
    start.repsMax = repsMax ? *repsMax : repsMin.value_or(12);
    // Only the load matters here. The made-up rep count and the blank rest keep an unreadable reps
    // or rest box of the reference row from spoiling the load; if the load itself is refused,
    // topLoadKg is left as it was.
    const SetRowText loadOnly{QStringLiteral("1"), {}, ref.load->text(), {}};
    if (auto parsed = readSetRow(1, SetKind::working, loadOnly, load_);
        std::holds_alternative<PrescriptionRecord>(parsed)) {
        start.topLoadKg = std::get<PrescriptionRecord>(parsed).loadKg;
    }
    const int refRest = ref.rest->text().trimmed().toInt(&ok);
    start.restSeconds = ok ? std::optional<int>(refRest) : std::nullopt;
    start.includeWarmUp = anyWarmUp;

    // The scheme arrives later through a callback, and the sheet may be gone by then; the QPointer
    // turns null in that case.
    QPointer<EditSetsSheet> self(this);
    showSetStructureSheet(this, scope_, start, QStringLiteral("Rebuild ") + exerciseName_,
                          QStringLiteral("Replace the sets"), [self](std::optional<SetSpec> spec) {
                              // No spec means no scheme was chosen, so the planned sets and the
                              // typed rows stay as they are.
                              if (!self || !spec) return;
                              const UnitSystem units = self->scope_.read(unitSystemProvider);
                              const std::shared_ptr<PlanRepository> repo = self->scope_.read(planRepositoryProvider);
                              // The write holds its own copies of the repository, the uuid and the
                              // generated values, so it doesn't reach back into the sheet. The
                              // rows typed in the grid are not sent.
                              runAction(OverlayHost::of(self),
                                        ActionControls({self.data(), self->cancelButton(), self->saveButton()}),
                                        [repo, uuid = self->plannedExerciseUuid_, values = setGenerationOf(*spec, units)] {
                                            return repo->rebuildSets(uuid, values);
                                        },
                                        [self] {
                                            if (self) self->closeSheet();
                                        });
                          });
}

}  // namespace tvl
