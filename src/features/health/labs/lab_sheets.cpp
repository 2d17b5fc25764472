#include "features/health/labs/lab_sheets.h"

#include "features/common/write_action.h"
#include "features/health/health_texts.h"
#include "features/common/field_widgets.h"
#include "platform/clock/clock.h"
#include "platform/ui/button.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/section_label.h"
#include "state/health/lab_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace tvl {

namespace {

std::optional<QString> unlessBlank(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QVBoxLayout* fieldColumn() {
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    return column;
}

StyledLabel* errorLabel(QWidget* parent) {
    auto* label = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::danger, parent, QStringLiteral("labSheetError"));
    label->hide();
    return label;
}

}  // namespace

LabBoundField::LabBoundField(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(40);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        QString kept;
        int cursor = cursorPosition();
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')) {
                kept.append(c);
            } else if (i < cursorPosition()) {
                --cursor;
            }
        }
        if (kept == text) return;
        setText(kept);
        setCursorPosition(std::max(0, cursor));
    });
}

// --- a panel -------------------------------------------------------------------------------------------------------

BottomSheet* showAddPanelSheet(QWidget* from, ProviderScope& scope) {
    BottomSheet* layer = OverlayHost::of(from).showBottomSheet(new AddPanelSheet(scope));
    layer->setObjectName(QStringLiteral("addPanelSheetLayer"));
    return layer;
}

AddPanelSheet::AddPanelSheet(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent), scope_(scope) {
    setObjectName(QStringLiteral("addPanelSheet"));
    collectedAt_ = QDateTime::fromMSecsSinceEpoch(scope_.read(clockProvider)->nowMs());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);
    column->addWidget(new StyledLabel(QStringLiteral("Add a panel"), &TvlTextTheme::titleMedium, &TvlPalette::text, this, QStringLiteral("sheetTitle")));
    QVBoxLayout* nameColumn = fieldColumn();
    name_ = addLabelledField(nameColumn, this, QStringLiteral("Panel name"), QStringLiteral("labPanelName"),
                             QStringLiteral("Lipid panel, CMP, thyroid function\u2026"));
    name_->setMaxLength(200);
    column->addLayout(nameColumn);
    QVBoxLayout* labColumn = fieldColumn();
    laboratory_ = addLabelledField(
        labColumn, this, QStringLiteral("Laboratory"), QStringLiteral("labPanelLaboratory"), {},
        QStringLiteral("Worth recording: reference ranges are specific to the laboratory that issued them."));
    column->addLayout(labColumn);
    QVBoxLayout* providerColumn = fieldColumn();
    provider_ = addLabelledField(providerColumn, this, QStringLiteral("Ordered by (optional)"),
                                 QStringLiteral("labPanelProvider"));
    column->addLayout(providerColumn);

    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(8);
    dateRow->addWidget(glyphLabel(QStringLiteral("calendar_today"), &TvlPalette::textMuted, 20, this));
    collected_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::text, this, QStringLiteral("labPanelCollected"));
    dateRow->addWidget(collected_, 1);
    auto* change = new TvlButton(QStringLiteral("Change"), TvlButton::Variant::text, this);
    change->setObjectName(QStringLiteral("labPanelChangeDate"));
    change->setAccessibleName(QStringLiteral("Change the collection date"));
    dateRow->addWidget(change);
    auto* dateBlock = fieldColumn();
    dateBlock->addLayout(dateRow);
    dateBlock->addWidget(new StyledLabel(QStringLiteral("The date the sample was taken, not the date it was reported."), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, this));
    column->addLayout(dateBlock);
    connect(change, &QAbstractButton::clicked, this, [this] {
        const QDate today = scope_.read(clockProvider)->today();
        QPointer<AddPanelSheet> self(this);
        pickDate(this, QStringLiteral("Collected"), QDate(today.year() - 30, 1, 1), today, collectedAt_.date(),
                 [self](QDate day) {
                     if (self) self->setCollectedDay(day);
                 });
    });

    auto* fastingBlock = fieldColumn();
    fastingBlock->addWidget(new SectionLabel(QStringLiteral("FASTING"), this));
    auto* chipBox = new QWidget(this);
    auto* flow = new FlowLayout(chipBox, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    fastingChips_ = new ChipGroup(this);
    const std::pair<const char*, std::optional<bool>> choices[] = {
        {"Not recorded", std::nullopt}, {"Fasting", true}, {"Not fasting", false}};
    const char* const names[] = {"labFastingUnknown", "labFastingYes", "labFastingNo"};
    for (int i = 0; i < 3; ++i) {
        auto* chip = new TvlChip(QLatin1String(choices[i].first), TvlChip::Kind::choice, chipBox);
        chip->setObjectName(QLatin1String(names[i]));
        flow->addWidget(chip);
        fastingChips_->addChip(chip);
    }
    fastingChips_->setCheckedIndex(0);
    connect(fastingChips_, &ChipGroup::changed, this, [this, values = std::array<std::optional<bool>, 3>{
                                                                  std::nullopt, true, false}](int index) {
        if (index >= 0) fasting_ = values[static_cast<size_t>(index)];
    });
    fastingBlock->addWidget(chipBox);
    column->addLayout(fastingBlock);

    error_ = errorLabel(this);
    column->addWidget(error_);
    save_ = new TvlButton(QStringLiteral("Save"), TvlButton::Variant::filled, this);
    save_->setObjectName(QStringLiteral("labPanelSave"));
    column->addWidget(save_);
    connect(save_, &QAbstractButton::clicked, this, &AddPanelSheet::save);
    for (QLineEdit* f : {name_, laboratory_, provider_}) {
        connect(f, &QLineEdit::returnPressed, save_, [this] { save_->click(); });
    }
    collected_->setText(QStringLiteral("Collected ") + labDate(collectedAt_.date()));
    rebuild();
}

void AddPanelSheet::rebuild() {
    // Watched so that the profile is there by the time Save is pressed; nothing on the sheet shows it.
    watch(primaryProfileProvider);
}

void AddPanelSheet::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    if (focusedOnce_) return;
    focusedOnce_ = true;
    // After the sheet's layer has put the focus on its first control.
    QTimer::singleShot(0, name_, [this] { name_->setFocus(Qt::OtherFocusReason); });
}

void AddPanelSheet::setCollectedDay(const QDate& day) {
    collectedAt_ = QDateTime(day, QTime(0, 0));
    collected_->setText(QStringLiteral("Collected ") + labDate(day));
}

QString AddPanelSheet::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void AddPanelSheet::save() {
    const auto& profile = read(primaryProfileProvider);
    if (!profile.hasData() || !profile.value()) return;
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        error_->setText(QStringLiteral("Give the panel a name."));
        error_->show();
        return;
    }
    std::shared_ptr<LabRepository> repo = scope_.read(labRepositoryProvider);
    QPointer<AddPanelSheet> self(this);
    runAction(
        OverlayHost::of(this), {this},
        [repo, profileUuid = profile.value()->uuid, name, collected = collectedAt_, fasting = fasting_,
         laboratory = unlessBlank(laboratory_->text()), provider = unlessBlank(provider_->text())] {
            return repo->addPanel(profileUuid, name, collected, fasting, laboratory, provider);
        },
        [self](const QString& uuid) {
            if (self) closeLayerOf(self, QVariant(uuid));
        });
}

// --- a result ------------------------------------------------------------------------------------------------------

BottomSheet* showAddResultSheet(QWidget* from, ProviderScope& scope, const QString& panelUuid) {
    BottomSheet* layer = OverlayHost::of(from).showBottomSheet(new AddResultSheet(scope, panelUuid));
    layer->setObjectName(QStringLiteral("addResultSheetLayer"));
    return layer;
}

AddResultSheet::AddResultSheet(ProviderScope& scope, QString panelUuid, QWidget* parent)
    : QWidget(parent), scope_(scope), panelUuid_(std::move(panelUuid)) {
    setObjectName(QStringLiteral("addResultSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);
    column->addWidget(new StyledLabel(QStringLiteral("Add a result"), &TvlTextTheme::titleMedium, &TvlPalette::text, this, QStringLiteral("sheetTitle")));
    QVBoxLayout* analyteColumn = fieldColumn();
    analyte_ = addLabelledField(analyteColumn, this, QStringLiteral("Analyte"), QStringLiteral("labResultAnalyte"),
                                QStringLiteral("HbA1c, LDL cholesterol, ferritin\u2026"));
    analyte_->setMaxLength(200);
    column->addLayout(analyteColumn);
    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(12);
    QVBoxLayout* resultColumn = fieldColumn();
    result_ = addLabelledField(resultColumn, this, QStringLiteral("Result"), QStringLiteral("labResultValue"), {},
                               QStringLiteral("A number, or text such as \"negative\"."));
    result_->setMaxLength(200);
    valueRow->addLayout(resultColumn, 2);
    QVBoxLayout* unitColumn = fieldColumn();
    unit_ = addLabelledField(unitColumn, this, QStringLiteral("Unit"), QStringLiteral("labResultUnit"));
    unit_->setMaxLength(40);
    unitColumn->addStretch(1);
    valueRow->addLayout(unitColumn, 1);
    column->addLayout(valueRow);

    auto* rangeBlock = fieldColumn();
    rangeBlock->addWidget(new SectionLabel(QStringLiteral("REFERENCE RANGE, AS PRINTED"), this));
    auto* rangeRow = new QHBoxLayout;
    rangeRow->setSpacing(12);
    QVBoxLayout* lowColumn = fieldColumn();
    low_ = new LabBoundField(this);
    addLabelledField(lowColumn, this, QStringLiteral("Low"), QStringLiteral("labResultLow"), {}, {}, low_);
    rangeRow->addLayout(lowColumn, 1);
    QVBoxLayout* highColumn = fieldColumn();
    high_ = new LabBoundField(this);
    addLabelledField(highColumn, this, QStringLiteral("High"), QStringLiteral("labResultHigh"), {}, {}, high_);
    rangeRow->addLayout(highColumn, 1);
    rangeBlock->addLayout(rangeRow);
    rangeBlock->addWidget(new StyledLabel(QStringLiteral("Copy these from your report. Leave them empty if it printed none \u2014 the app will not fill "
                       "one in, and it will show the result without a comparison rather than guessing."), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, this));
    column->addLayout(rangeBlock);

    error_ = errorLabel(this);
    column->addWidget(error_);
    save_ = new TvlButton(QStringLiteral("Save"), TvlButton::Variant::filled, this);
    save_->setObjectName(QStringLiteral("labResultSave"));
    column->addWidget(save_);
    connect(save_, &QAbstractButton::clicked, this, &AddResultSheet::save);
    for (QLineEdit* f : {analyte_, result_, unit_, static_cast<QLineEdit*>(low_), static_cast<QLineEdit*>(high_)}) {
        connect(f, &QLineEdit::returnPressed, save_, [this] { save_->click(); });
    }
}

void AddResultSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (focusedOnce_) return;
    focusedOnce_ = true;
    QTimer::singleShot(0, analyte_, [this] { analyte_->setFocus(Qt::OtherFocusReason); });
}

QString AddResultSheet::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void AddResultSheet::fail(const QString& message) {
    error_->setText(message);
    error_->show();
}

void AddResultSheet::save() {
    const QString analyte = analyte_->text().trimmed();
    if (analyte.isEmpty()) return fail(QStringLiteral("Name the analyte."));
    const QString result = result_->text().trimmed();
    if (result.isEmpty()) return fail(QStringLiteral("Enter the result."));
    std::optional<double> value = parseLabNumber(result);
    // A NaN cannot be stored as a number (the database keeps it as no value at all), so "NaN" is kept as the text
    // the report printed.
    if (value && std::isnan(*value)) value.reset();
    std::optional<double> low = parseLabNumber(low_->text().trimmed());
    std::optional<double> high = parseLabNumber(high_->text().trimmed());
    if (low && high && *low > *high) return fail(QStringLiteral("The low end of the range is above the high end."));
    std::optional<QString> textValue = value ? std::nullopt : std::optional<QString>(result);
    std::shared_ptr<LabRepository> repo = scope_.read(labRepositoryProvider);
    QPointer<AddResultSheet> self(this);
    runAction(
        OverlayHost::of(this), {this},
        [repo, panel = panelUuid_, analyte, value, textValue, unit = unlessBlank(unit_->text()), low, high] {
            return repo->addResult(panel, analyte, value, textValue, unit, low, high);
        },
        [self](const QString&) {
            if (self) closeLayerOf(self, QVariant(true));
        });
}

}  // namespace tvl
