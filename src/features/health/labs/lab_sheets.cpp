/*
 * Builds the two entry sheets of the lab screens, one for a panel and one for a result in a panel.
 * Each constructor lays out its fields and registers a save callback, which reads the fields when
 * it runs and hands them to the lab repository. Optional texts left blank are passed as absent,
 * and numbers go through parseLabNumber. Both sheets keep a reference to the provider scope, so
 * the scope must outlive them.
 */
#include "features/health/labs/lab_sheets.h"

#include "features/common/field_widgets.h"
#include "features/health/health_texts.h"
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
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace tvl {

namespace {

// Gives the trimmed text, or none when nothing is left: " mg/dL " becomes "mg/dL", and three
// spaces become no value.
std::optional<QString> unlessBlank(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The layout has no parent yet; the caller must install it on a widget, which then owns it.
QVBoxLayout* fieldColumn() {
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    return column;
}

// A printed bound of a reference range, in a LabBoundField; what it refuses is what `setCheck` says.
class LabBoundFormField final : public FormField {
public:
    LabBoundFormField(const QString& label, const QString& name, QWidget* parent = nullptr)
        : FormField(label, name, parent), edit_(new LabBoundField(this)) {
        edit_->setObjectName(name);
        setEditor(edit_);
    }
    // The bound as a number; none while empty or unreadable (such a bound is left out).
    std::optional<double> value() const { return parseLabNumber(edit_->text().trimmed()); }
    // Set after construction, because a check may need to look at another field that has to exist
    // first.
    void setCheck(std::function<QString()> check) { check_ = std::move(check); }
    // An empty string means there is no problem, so a field without a check accepts whatever it
    // holds.
    QString problem() const override { return check_ ? check_() : QString(); }

private:
    LabBoundField* edit_;
    std::function<QString()> check_;
};

}  // namespace

// Drops everything but digits and points as the user types, so signs, commas and letters never
// stay in the field. The filter hangs on textEdited, which setText does not emit: its own
// correction cannot trigger it again, and text set from code is not filtered. It does not count
// points, so "1.2.3" stays in the field and is then read as no bound.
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
                // Each dropped character left of the cursor pulls it back by one. Typing "a" into
                // "12" after the 1 gives "1a2" with the cursor at 2; the "a" goes, and the cursor
                // ends at 1, between the digits.
                --cursor;
            }
        }
        // Text that needs no change is left alone, since setText would clear the undo history and
        // move the cursor to the end.
        if (kept == text) return;
        setText(kept);
        setCursorPosition(std::max(0, cursor));
    });
}

// --- a panel -------------------------------------------------------------------------------------------------------

BottomSheet* showAddPanelSheet(QWidget* from, ProviderScope& scope) {
    BottomSheet* layer = (new AddPanelSheet(scope))->showFrom(from);
    layer->setObjectName(QStringLiteral("addPanelSheetLayer"));
    return layer;
}

AddPanelSheet::AddPanelSheet(ProviderScope& scope, QWidget* parent)
    : FormSheet(QStringLiteral("addPanelSheet"), QStringLiteral("Add a panel"), parent), scope_(scope) {
    // Starts at the current moment, so a panel saved without touching the date carries the time of
    // day; picking a day replaces it with midnight.
    collectedAt_ = QDateTime::fromMSecsSinceEpoch(scope_.read(clockProvider)->nowMs());
    // Watched so that the profile is there by the time Save is pressed; nothing on the sheet shows it.
    profileListener_ = scope_.listen(primaryProfileProvider, [] {});
    name_ = addText(QStringLiteral("Panel name"), QStringLiteral("labPanelName"),
                    {.maxChars = 200,
                     .missing = QStringLiteral("Give the panel a name."),
                     .placeholder = QStringLiteral("Lipid panel, CMP, thyroid function\u2026")});
    // Laboratory and orderer may stay empty; the save then passes them on as absent, not as empty
    // strings.
    laboratory_ = addText(
        QStringLiteral("Laboratory"), QStringLiteral("labPanelLaboratory"),
        {.required = false,
         .help = QStringLiteral("Worth recording: reference ranges are specific to the laboratory that issued them.")});
    provider_ = addText(QStringLiteral("Ordered by (optional)"), QStringLiteral("labPanelProvider"), {.required = false});

    auto* dateBlock = new QWidget;
    auto* dateColumn = fieldColumn();
    dateBlock->setLayout(dateColumn);
    dateColumn->setContentsMargins(0, 0, 0, 0);
    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(8);
    dateRow->addWidget(glyphLabel(QStringLiteral("calendar_today"), &TvlPalette::textMuted, 20, dateBlock));
    collected_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::text, dateBlock, QStringLiteral("labPanelCollected"));
    dateRow->addWidget(collected_, 1);
    auto* change = new TvlButton(QStringLiteral("Change"), TvlButton::Variant::text, dateBlock);
    change->setObjectName(QStringLiteral("labPanelChangeDate"));
    // Read aloud on its own, "Change" would not say what it changes.
    change->setAccessibleName(QStringLiteral("Change the collection date"));
    dateRow->addWidget(change);
    dateColumn->addLayout(dateRow);
    dateColumn->addWidget(new StyledLabel(QStringLiteral("The date the sample was taken, not the date it was reported."), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, dateBlock));
    addWidget(dateBlock);
    connect(change, &QAbstractButton::clicked, this, [this] {
        // Read at the click, so a sheet left open past midnight offers the new day. The range runs
        // from 1 January thirty years back up to today; in 2025 it starts on 1 January 1995.
        const QDate today = scope_.read(clockProvider)->today();
        // The picker may answer after this sheet is gone; the guarded pointer is then null and the
        // answer is dropped.
        QPointer<AddPanelSheet> self(this);
        pickDate(this, QStringLiteral("Collected"), QDate(today.year() - 30, 1, 1), today, collectedAt_.date(),
                 [self](QDate day) {
                     if (self) self->setCollectedDay(day);
                 });
    });

    auto* fastingBlock = new QWidget;
    auto* fastingColumn = fieldColumn();
    fastingBlock->setLayout(fastingColumn);
    fastingColumn->setContentsMargins(0, 0, 0, 0);
    fastingColumn->addWidget(new SectionLabel(QStringLiteral("FASTING"), fastingBlock));
    auto* chipBox = new QWidget(fastingBlock);
    auto* flow = new FlowLayout(chipBox, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    fastingChips_ = new ChipGroup(this);
    // These choices, the object names below and the values in the change handler are matched by
    // position, so a new or moved chip has to change in all three, and in the loop's count.
    const std::pair<const char*, std::optional<bool>> choices[] = {
        {"Not recorded", std::nullopt}, {"Fasting", true}, {"Not fasting", false}};
    const char* const names[] = {"labFastingUnknown", "labFastingYes", "labFastingNo"};
    for (int i = 0; i < 3; ++i) {
        auto* chip = new TvlChip(QLatin1String(choices[i].first), TvlChip::Kind::choice, chipBox);
        chip->setObjectName(QLatin1String(names[i]));
        flow->addWidget(chip);
        fastingChips_->addChip(chip);
    }
    // Done before the handler is connected, so this selection does not write fasting_; the first
    // chip stands for no recorded value.
    fastingChips_->setCheckedIndex(0);
    connect(fastingChips_, &ChipGroup::changed, this, [this, values = std::array<std::optional<bool>, 3>{
                                                                  std::nullopt, true, false}](int index) {
        // A negative index, meaning no chip, keeps the previous choice and stays out of the array.
        if (index >= 0) fasting_ = values[static_cast<size_t>(index)];
    });
    fastingColumn->addWidget(chipBox);
    addWidget(fastingBlock);

    saveButton()->setObjectName(QStringLiteral("labPanelSave"));
    collected_->setText(QStringLiteral("Collected ") + labDate(collectedAt_.date()));
    // Without the profile there is nothing to add the panel to.
    setReady([this] {
        const auto& profile = scope_.read(primaryProfileProvider);
        // Both tests are needed: the provider can have finished loading and still hold no profile.
        return profile.hasData() && profile.value();
    });
    // The profile is read afresh and dereferenced without a test, so this relies on the setReady
    // condition above having held.
    setSave(QStringLiteral("Save"), [this] {
        const auto& profile = scope_.read(primaryProfileProvider);
        std::shared_ptr<LabRepository> repo = scope_.read(labRepositoryProvider);
        return repo->addPanel(profile.value()->uuid, name_->text(), collectedAt_, fasting_,
                              unlessBlank(laboratory_->text()), unlessBlank(provider_->text()));
    });
}

// Takes the listener off the scope, which lives on after the sheet; without this the registration
// would stay behind.
AddPanelSheet::~AddPanelSheet() { scope_.unlisten(primaryProfileProvider, profileListener_); }

// Moves the stored time and the label together, so the sheet shows the day it will save. The time
// becomes midnight, local time.
void AddPanelSheet::setCollectedDay(const QDate& day) {
    collectedAt_ = QDateTime(day, QTime(0, 0));
    collected_->setText(QStringLiteral("Collected ") + labDate(day));
}

QString AddPanelSheet::errorText() const { return name_->message(); }

// --- a result ------------------------------------------------------------------------------------------------------

BottomSheet* showAddResultSheet(QWidget* from, ProviderScope& scope, const QString& panelUuid) {
    BottomSheet* layer = (new AddResultSheet(scope, panelUuid))->showFrom(from);
    layer->setObjectName(QStringLiteral("addResultSheetLayer"));
    return layer;
}

// The fields are local pointers captured by the check and the save callback, so they have to live
// as long as the sheet. Result and unit are created apart from addText so that they can share one
// row, at widths of 2 to 1.
AddResultSheet::AddResultSheet(ProviderScope& scope, QString panelUuid, QWidget* parent)
    : FormSheet(QStringLiteral("addResultSheet"), QStringLiteral("Add a result"), parent), scope_(scope),
      panelUuid_(std::move(panelUuid)) {
    TextFormField* analyte = addText(QStringLiteral("Analyte"), QStringLiteral("labResultAnalyte"),
                                     {.maxChars = 200,
                                      .missing = QStringLiteral("Name the analyte."),
                                      .placeholder = QStringLiteral("HbA1c, LDL cholesterol, ferritin\u2026")});
    auto* result = new TextFormField(QStringLiteral("Result"), QStringLiteral("labResultValue"),
                                     {.maxChars = 200,
                                      .missing = QStringLiteral("Enter the result."),
                                      .help = QStringLiteral("A number, or text such as \"negative\".")});
    auto* unit = new TextFormField(QStringLiteral("Unit"), QStringLiteral("labResultUnit"),
                                   {.required = false, .maxChars = 40});
    addRow({{result, 2}, {unit, 1}});

    addWidget(new SectionLabel(QStringLiteral("REFERENCE RANGE, AS PRINTED")));
    auto* low = new LabBoundFormField(QStringLiteral("Low"), QStringLiteral("labResultLow"));
    auto* high = new LabBoundFormField(QStringLiteral("High"), QStringLiteral("labResultHigh"));
    // The check sits on the high field but reads both. It refuses only when both bounds are
    // readable and low is greater: 5 and 3 is refused, 3 and 3 passes, and so does 5 with an empty
    // high.
    high->setCheck([low, high] {
        const std::optional<double> from = low->value();
        const std::optional<double> to = high->value();
        return from && to && *from > *to ? QStringLiteral("The low end of the range is above the high end.") : QString();
    });
    addRow({{low, 1}, {high, 1}});
    addWidget(new StyledLabel(QStringLiteral("Copy these from your report. Leave them empty if it printed none \u2014 the app will not fill "
                       "one in, and it will show the result without a comparison rather than guessing."), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle));

    saveButton()->setObjectName(QStringLiteral("labResultSave"));
    // Stores the result either as a number or as text. "5.4" gives the value 5.4 and no text,
    // "negative" gives no value and the text itself, and "Infinity" counts as a number.
    setSave(QStringLiteral("Save"), [this, analyte, result, unit, low, high] {
        std::optional<double> value = parseLabNumber(result->text());
        // A NaN cannot be stored as a number (the database keeps it as no value at all), so "NaN" is kept as the
        // text the report printed.
        if (value && std::isnan(*value)) value.reset();
        // Has to follow the NaN reset above: the text is kept exactly when no number remains, so
        // one of the two is set and never both.
        const std::optional<QString> textValue = value ? std::nullopt : std::optional<QString>(result->text());
        std::shared_ptr<LabRepository> repo = scope_.read(labRepositoryProvider);
        // The bounds are passed independently, so a report that printed just an upper limit is
        // stored with no lower one.
        return repo->addResult(panelUuid_, analyte->text(), value, textValue, unlessBlank(unit->text()), low->value(),
                               high->value());
    });
}

QString AddResultSheet::errorText() const { return firstMessage(); }

}  // namespace tvl
