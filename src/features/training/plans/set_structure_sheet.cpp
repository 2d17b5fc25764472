/*
 * Lets the user compose a set scheme and hands it back through a callback, storing nothing itself.
 * The chips, fields and switch hold the state: current reads them afresh through readSetSpec, and
 * the preview, the ready check and the button all rely on it. A change to a control or to the unit
 * system runs refresh, which brings the texts and the preview up to date. showSetStructureSheet
 * joins two ways out, onSave for a scheme and the finished signal for a dismissal, into one
 * answer.
 */
#include "features/training/plans/set_structure_sheet.h"

#include "features/common/height_entry.h"

#include "features/training/plans/plan_sheet_parts.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/section_label.h"
#include "platform/ui/switch_row.h"
#include "state/profile/profile_providers.h"

#include <QLabel>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tvl {

namespace {

// A number of the scheme: anything it holds is taken as typed, and what does not make a scheme shows in the preview.
NumberFormField* schemeField(NumberField::Mode mode, const QString& label, const QString& text, const QString& name) {
    // Nine characters keep a whole number within an int: the largest, 999999999, is below
    // 2147483647.
    auto* field = new NumberFormField(label, name, {.mode = mode, .decimals = 3, .required = false});
    field->edit()->setMaxLength(9);
    field->edit()->setText(text);
    return field;
}

}  // namespace

BottomSheet* showSetStructureSheet(QWidget* context, ProviderScope& scope, const std::optional<SetSpec>& start,
                                   const QString& title, const QString& actionLabel,
                                   std::function<void(std::optional<SetSpec>)> answer) {
    auto* content = new SetStructureSheet(scope, start, title, actionLabel);
    // Saving and dismissing are separate lambdas, so they share one callback object instead of
    // each holding a copy with its own state.
    auto reply = std::make_shared<std::function<void(std::optional<SetSpec>)>>(std::move(answer));
    // Becomes null if the form is deleted before finished arrives, which keeps the lambda below
    // from following a dangling pointer.
    QPointer<SetStructureSheet> form(content);
    content->onSave = [reply](const SetSpec& spec) { (*reply)(spec); };
    BottomSheet* sheet = content->showFrom(context);
    QObject::connect(sheet, &ModalLayer::finished, sheet, [form, reply](const QVariant&) {
        // finished also follows a save; without the closedBySave test the caller would get an
        // empty answer after the scheme.
        if (!form || !form->closedBySave()) (*reply)(std::nullopt);
    });
    return sheet;
}

SetStructureSheet::SetStructureSheet(ProviderScope& scope, const std::optional<SetSpec>& start, const QString& title,
                                     const QString& actionLabel, QWidget* parent)
    : FormSheet(QStringLiteral("setStructureSheet"), title, parent), scope_(scope) {
    // Without a start the fields open with the defaults of SetSpec: 3 sets of 8 to 12 reps and no
    // load.
    const SetSpec spec = start.value_or(SetSpec{});
    const bool metric = scope_.read(unitSystemProvider) == UnitSystem::metric;

    auto* chipRow = new QWidget;
    auto* flow = new FlowLayout(chipRow);
    flow->setContentsMargins(0, 0, 0, 0);
    chips_ = new ChipGroup(this);
    const QList<SetStructure> structures = allSetStructures();
    // The chips go in by the order of allSetStructures, because structure() uses the checked index
    // to look up the same list.
    for (int i = 0; i < structures.size(); ++i) {
        auto* chip = new TvlChip(setStructureLabel(structures[i]), TvlChip::Kind::choice, chipRow);
        chip->setObjectName(QStringLiteral("structure_") + QString::number(i));
        chips_->addChip(chip);
        flow->addWidget(chip);
    }
    chips_->setCheckedIndex(static_cast<int>(structures.indexOf(start ? spec.structure : SetStructure::straight)));
    // Connected after the starting chip is chosen, since refresh needs labels and fields that are
    // created further down and are still null here.
    connect(chips_, &ChipGroup::changed, this, [this] { refresh(); });
    addWidget(chipRow);
    description_ = new StyledLabel({}, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, nullptr, QStringLiteral("structureDescription"));
    addWidget(description_);

    // Three of one width above, two of one width below, each unit written inside its field, so the edges line up.
    sets_ = schemeField(NumberField::Mode::integer, QStringLiteral("Sets"), QString::number(spec.sets), QStringLiteral("setsField"));
    repsMin_ = schemeField(NumberField::Mode::integer, QStringLiteral("Reps from"), QString::number(spec.repsMin), QStringLiteral("repsFromField"));
    repsMax_ = schemeField(NumberField::Mode::integer, QStringLiteral("to"), QString::number(spec.repsMax), QStringLiteral("repsToField"));
    addRow({{sets_, 1}, {repsMin_, 1}, {repsMax_, 1}});
    // The stored kilograms are shown in the user's unit with one decimal at most: 20 kg opens as
    // 44.1 in pounds.
    const QString loadText =
        spec.topLoadKg ? trimLoad(metric ? *spec.topLoadKg : *spec.topLoadKg / kKilogramsPerPound) : QString();
    load_ = schemeField(NumberField::Mode::decimal, QStringLiteral("Top load"), loadText, QStringLiteral("topLoadField"));
    // The suffix starts empty because refresh writes it, and has to rewrite it if the unit system
    // changes while the sheet is open.
    loadSuffix_ = writeUnitInside(load_->edit(), QString());
    loadSuffix_->setObjectName(QStringLiteral("loadSuffix"));
    load_->setHelp(QStringLiteral("Optional. Leave it empty for bodyweight work."));
    // Without a stored rest the field opens at 120 seconds; clearing it gives a scheme without a
    // rest.
    rest_ = schemeField(NumberField::Mode::integer, QStringLiteral("Rest"),
                        start && spec.restSeconds ? QString::number(*spec.restSeconds) : QStringLiteral("120"),
                        QStringLiteral("restField"));
    writeUnitInside(rest_->edit(), QStringLiteral("s"));
    rest_->edit()->setAccessibleName(QStringLiteral("Rest in seconds"));
    addRow({{load_, 1}, {rest_, 1}});

    warmUp_ = new SwitchRow(QStringLiteral("Add warm-up sets"), {});
    warmUp_->setObjectName(QStringLiteral("warmUpSwitch"));
    warmUp_->setChecked(spec.includeWarmUp);
    connect(warmUp_, &SwitchRow::toggled, this, [this] { refresh(); });
    addWidget(warmUp_);

    auto* card = new TvlCard;
    previewBox_ = card;
    previewBox_->setObjectName(QStringLiteral("previewBox"));
    QVBoxLayout* previewColumn = card->contentLayout();
    previewColumn->addWidget(new SectionLabel(QStringLiteral("WHAT GETS SAVED"), previewBox_));
    preview_ = new StyledLabel({}, &TvlTextTheme::bodySmall, &TvlPalette::text, previewBox_, QStringLiteral("preview"));
    previewColumn->addWidget(preview_);
    addWidget(previewBox_);

    saveButton()->setObjectName(QStringLiteral("saveScheme"));
    // Nothing to answer while the scheme does not read.
    setReady([this] { return current().has_value(); });
    // Reads the fields again at the press, so what is answered is what they hold at that moment.
    // onSave may be unset, and calling an empty std::function would throw.
    setHandOn(actionLabel, [this] {
        if (const std::optional<SetSpec> spec = current(); spec && onSave) onSave(*spec);
    });

    // These connections wait until the whole form exists, because a single edit makes refresh read
    // the other fields too.
    for (NumberFormField* f : {sets_, repsMin_, repsMax_, load_, rest_}) {
        connect(f->edit(), &QLineEdit::textChanged, this, [this] { refresh(); });
    }
    unitsListener_ = scope_.listen(unitSystemProvider, [this] { refresh(); });
    // The first run fills the description, the unit and the preview, which were all created empty.
    refresh();
}

// The listener captures this, so it has to be removed before the object goes. scope_ is a
// reference, so the scope must outlive the sheet.
SetStructureSheet::~SetStructureSheet() { scope_.unlisten(unitSystemProvider, unitsListener_); }

SetStructure SetStructureSheet::structure() const {
    const QList<SetStructure> structures = allSetStructures();
    const int i = chips_->checkedIndex();
    // With no chip checked the index is -1, and the straight structure stands in.
    return i >= 0 && i < structures.size() ? structures[i] : SetStructure::straight;
}

std::optional<SetSpec> SetStructureSheet::current() const {
    // The braces fill SetSpecText by position: sets, reps from, reps to, load, rest. The members
    // share one type, so a swapped pair would still compile.
    return readSetSpec(structure(),
                       {sets_->edit()->text(), repsMin_->edit()->text(), repsMax_->edit()->text(),
                        load_->edit()->text(), rest_->edit()->text()},
                       warmUp_->isChecked(), scope_.read(unitSystemProvider));
}

void SetStructureSheet::refresh() {
    const UnitSystem units = scope_.read(unitSystemProvider);
    description_->setText(setStructureDescription(structure()));
    loadSuffix_->setText(units == UnitSystem::metric ? QStringLiteral("kg") : QStringLiteral("lb"));
    const bool hasLoad = !load_->edit()->text().trimmed().isEmpty();
    // Only the enabled state changes here, not the choice itself. An empty load gives no top load,
    // so setSpecPreview leaves the ramp out even while the switch is on.
    warmUp_->setEnabled(hasLoad);
    warmUp_->setSubtitle(hasLoad ? QStringLiteral("A conventional ramp at roughly 50, 70 and 85 per cent.")
                                 : QStringLiteral("Needs a top load to ramp toward."));
    const std::optional<SetSpec> spec = current();
    // Fields that do not read as a scheme give no lines, and the box is then hidden instead of
    // showing its heading over nothing.
    const QStringList lines = spec ? setSpecPreview(*spec, units) : QStringList();
    preview_->setText(lines.join(QLatin1Char('\n')));
    previewBox_->setVisible(!lines.isEmpty());
}

}  // namespace tvl
