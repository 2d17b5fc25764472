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

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tvl {

namespace {

NumberField* schemeField(NumberField::Mode mode, const QString& text, const QString& name, QWidget* parent) {
    auto* field = new NumberField(mode, parent);
    field->setObjectName(name);
    field->setMaxDecimals(3);
    field->setMaxLength(9);
    field->setText(text);
    return field;
}

}  // namespace

BottomSheet* showSetStructureSheet(QWidget* context, ProviderScope& scope, const std::optional<SetSpec>& start,
                                   const QString& title, const QString& actionLabel,
                                   std::function<void(std::optional<SetSpec>)> answer) {
    auto* content = new SetStructureSheet(scope, start, title, actionLabel);
    BottomSheet* sheet = OverlayHost::of(context).showBottomSheet(content);
    auto reply = std::make_shared<std::optional<SetSpec>>();
    QPointer<BottomSheet> guard(sheet);
    content->onSave = [guard, reply](const SetSpec& spec) {
        *reply = spec;
        if (guard) guard->close();
    };
    QObject::connect(sheet, &ModalLayer::finished, sheet,
                     [reply, answer = std::move(answer)](const QVariant&) { answer(*reply); });
    return sheet;
}

SetStructureSheet::SetStructureSheet(ProviderScope& scope, const std::optional<SetSpec>& start, const QString& title,
                                     const QString& actionLabel, QWidget* parent)
    : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("setStructureSheet"));
    const SetSpec spec = start.value_or(SetSpec{});
    const bool metric = read(unitSystemProvider) == UnitSystem::metric;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(10);
    column->addWidget(new StyledLabel(title, &TvlTextTheme::titleLarge, &TvlPalette::text, this, QStringLiteral("sheetTitle")));

    auto* chipRow = new QWidget(this);
    auto* flow = new FlowLayout(chipRow);
    flow->setContentsMargins(0, 0, 0, 0);
    chips_ = new ChipGroup(this);
    const QList<SetStructure> structures = allSetStructures();
    for (int i = 0; i < structures.size(); ++i) {
        auto* chip = new TvlChip(setStructureLabel(structures[i]), TvlChip::Kind::choice, chipRow);
        chip->setObjectName(QStringLiteral("structure_") + QString::number(i));
        chips_->addChip(chip);
        flow->addWidget(chip);
    }
    chips_->setCheckedIndex(static_cast<int>(structures.indexOf(start ? spec.structure : SetStructure::straight)));
    connect(chips_, &ChipGroup::changed, this, [this] { rebuild(); });
    column->addWidget(chipRow);
    description_ = new StyledLabel({}, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this, QStringLiteral("structureDescription"));
    column->addWidget(description_);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    fields->setVerticalSpacing(4);
    auto label = [this](const QString& text) {
        return new StyledLabel(text, &TvlTextTheme::labelMedium, &TvlPalette::textMuted, this);
    };
    sets_ = schemeField(NumberField::Mode::integer, QString::number(spec.sets), QStringLiteral("setsField"), this);
    repsMin_ = schemeField(NumberField::Mode::integer, QString::number(spec.repsMin), QStringLiteral("repsFromField"), this);
    repsMax_ = schemeField(NumberField::Mode::integer, QString::number(spec.repsMax), QStringLiteral("repsToField"), this);
    const QString loadText =
        spec.topLoadKg ? trimLoad(metric ? *spec.topLoadKg : *spec.topLoadKg / kKilogramsPerPound) : QString();
    load_ = schemeField(NumberField::Mode::decimal, loadText, QStringLiteral("topLoadField"), this);
    rest_ = schemeField(NumberField::Mode::integer,
                        start && spec.restSeconds ? QString::number(*spec.restSeconds) : QStringLiteral("120"),
                        QStringLiteral("restField"), this);
    const QString names[] = {QStringLiteral("Sets"), QStringLiteral("Reps from"), QStringLiteral("to")};
    NumberField* top[] = {sets_, repsMin_, repsMax_};
    for (int c = 0; c < 3; ++c) {
        fields->addWidget(label(names[c]), 0, c);
        fields->addWidget(top[c], 1, c);
        fields->setColumnStretch(c, 1);
        top[c]->setAccessibleName(names[c]);
    }
    column->addLayout(fields);
    // A row of two of the same width, each unit written inside its field, so the edges line up with the row above.
    auto* pair = new QGridLayout;
    pair->setHorizontalSpacing(12);
    pair->setVerticalSpacing(4);
    pair->setColumnStretch(0, 1);
    pair->setColumnStretch(1, 1);
    pair->addWidget(label(QStringLiteral("Top load")), 0, 0);
    pair->addWidget(load_, 1, 0);
    loadSuffix_ = writeUnitInside(load_, QString());
    loadSuffix_->setObjectName(QStringLiteral("loadSuffix"));
    load_->setAccessibleName(QStringLiteral("Top load"));
    auto* loadNote = new StyledLabel(QStringLiteral("Optional. Leave it empty for bodyweight work."), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, this);
    loadNote->setWordWrap(true);
    pair->addWidget(loadNote, 2, 0);
    pair->addWidget(label(QStringLiteral("Rest")), 0, 1);
    pair->addWidget(rest_, 1, 1);
    writeUnitInside(rest_, QStringLiteral("s"));
    rest_->setAccessibleName(QStringLiteral("Rest in seconds"));
    column->addLayout(pair);

    warmUp_ = new SwitchRow(QStringLiteral("Add warm-up sets"), {}, this);
    warmUp_->setObjectName(QStringLiteral("warmUpSwitch"));
    warmUp_->setChecked(spec.includeWarmUp);
    connect(warmUp_, &SwitchRow::toggled, this, [this] { rebuild(); });
    column->addWidget(warmUp_);

    auto* card = new TvlCard(this);
    previewBox_ = card;
    previewBox_->setObjectName(QStringLiteral("previewBox"));
    QVBoxLayout* previewColumn = card->contentLayout();
    previewColumn->addWidget(new SectionLabel(QStringLiteral("WHAT GETS SAVED"), previewBox_));
    preview_ = new StyledLabel({}, &TvlTextTheme::bodySmall, &TvlPalette::text, previewBox_, QStringLiteral("preview"));
    previewColumn->addWidget(preview_);
    column->addWidget(previewBox_);

    save_ = new TvlButton(actionLabel, TvlButton::Variant::filled, this);
    save_->setObjectName(QStringLiteral("saveScheme"));
    connect(save_, &QPushButton::clicked, this, [this] {
        if (const std::optional<SetSpec> spec = current(); spec && onSave) onSave(*spec);
    });
    column->addWidget(save_);

    for (NumberField* f : {sets_, repsMin_, repsMax_, load_, rest_}) {
        connect(f, &QLineEdit::textChanged, this, [this] { rebuild(); });
    }
    rebuild();
}

SetStructureSheet::~SetStructureSheet() = default;

SetStructure SetStructureSheet::structure() const {
    const QList<SetStructure> structures = allSetStructures();
    const int i = chips_->checkedIndex();
    return i >= 0 && i < structures.size() ? structures[i] : SetStructure::straight;
}

std::optional<SetSpec> SetStructureSheet::current() const {
    return readSetSpec(structure(), {sets_->text(), repsMin_->text(), repsMax_->text(), load_->text(), rest_->text()},
                       warmUp_->isChecked(), scope().read(unitSystemProvider));
}

void SetStructureSheet::rebuild() {
    const UnitSystem units = watch(unitSystemProvider);
    description_->setText(setStructureDescription(structure()));
    loadSuffix_->setText(units == UnitSystem::metric ? QStringLiteral("kg") : QStringLiteral("lb"));
    const bool hasLoad = !load_->text().trimmed().isEmpty();
    warmUp_->setEnabled(hasLoad);
    warmUp_->setSubtitle(hasLoad ? QStringLiteral("A conventional ramp at roughly 50, 70 and 85 per cent.")
                                 : QStringLiteral("Needs a top load to ramp toward."));
    const std::optional<SetSpec> spec = current();
    const QStringList lines = spec ? setSpecPreview(*spec, units) : QStringList();
    preview_->setText(lines.join(QLatin1Char('\n')));
    previewBox_->setVisible(!lines.isEmpty());
}

}  // namespace tvl
