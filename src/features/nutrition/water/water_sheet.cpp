/*
 * Shows today's water total, logs drinks from presets or a typed amount, removes them again and
 * edits the daily goal. The constructor creates the fixed widgets once; rebuild() then fills in
 * whatever depends on the unit system, the loaded day or the editing state. Amounts stay in
 * millilitres throughout and become fluid ounces only where text is shown or typed. Writes go to
 * the water repository through runAction(), with the button that started them passed along.
 */
#include "features/nutrition/water/water_sheet.h"

#include "domain/units/plausible_ranges.h"

#include "domain/nutrition/macro_balance.h"
#include "features/common/write_action.h"
#include "features/nutrition/diary/diary_widgets.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/labels.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/theme_host.h"
#include "platform/text/number_format.h"
#include "platform/ui/consumer_widget.h"
#include "state/nutrition/water_providers.h"
#include "state/profile/profile_providers.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

struct WaterPreset {
    QString label;
    double millilitres;
};

// Both lists are built on the first call and returned by reference, so the reference stays valid
// for the whole run. The US amounts are multiples of the same factor waterAmountText() divides by,
// so a logged 8 fl oz glass reads as 8 fl oz again.
const QList<WaterPreset>& waterPresets(bool metric) {
    static const QList<WaterPreset> metricPresets = {{QStringLiteral("Glass \u00B7 250 ml"), 250},
                                                {QStringLiteral("Large glass \u00B7 400 ml"), 400},
                                                {QStringLiteral("Bottle \u00B7 500 ml"), 500},
                                                {QStringLiteral("Big bottle \u00B7 750 ml"), 750},
                                                {QStringLiteral("Litre"), 1000}};
    static const QList<WaterPreset> usPresets = {
        {QStringLiteral("Glass \u00B7 8 fl oz"), 8 * kMillilitresPerFluidOunce},
        {QStringLiteral("Large glass \u00B7 12 fl oz"), 12 * kMillilitresPerFluidOunce},
        {QStringLiteral("Bottle \u00B7 16 fl oz"), 16 * kMillilitresPerFluidOunce},
        {QStringLiteral("Big bottle \u00B7 24 fl oz"), 24 * kMillilitresPerFluidOunce},
        {QStringLiteral("32 fl oz"), 32 * kMillilitresPerFluidOunce}};
    return metric ? metricPresets : usPresets;
}

class WaterSheet final : public ConsumerWidget {
public:
    // Every widget must exist before the rebuild() at the end, which uses them all without
    // checking. Texts and units that depend on the data are left empty here for that call to fill.
    explicit WaterSheet(ProviderScope& scope) : ConsumerWidget(scope) {
        setObjectName(QStringLiteral("waterSheet"));
        // The sheet shows the current day even when the program ran past midnight.
        notifier(currentDayProvider).refresh();
        column_ = diarySheetColumn(this);
        column_->addWidget(new StyledLabel(QStringLiteral("Water today"), &TvlTextTheme::titleLarge, &TvlPalette::text, this, QStringLiteral("sheetTitle")));
        summary_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, this, QStringLiteral("waterSummary"));
        column_->addWidget(summary_);
        // rebuild() adds the chips through chips_->layout(), so the flow layout has to be in place
        // before its first run.
        chips_ = new QWidget(this);
        chips_->setObjectName(QStringLiteral("waterPresets"));
        new FlowLayout(chips_, 8, 8);
        column_->addWidget(chips_);
        auto* addRow = new QHBoxLayout;
        // The empty unit and the millilitre limit are placeholders; rebuild() replaces both with
        // those of the unit system in use.
        amount_ = new FigureField(QStringLiteral("Another amount"), QString(), kDrinkMlRange.max,
                                  QStringLiteral("waterAmount"), this);
        addRow->addWidget(amount_, 1);
        add_ = diaryButton(QStringLiteral("Add"), TvlButton::Variant::filled, QStringLiteral("waterAdd"), this);
        // The button lines up with the entry box, above the line the field keeps for its note.
        auto* addCell = new QVBoxLayout;
        addCell->addStretch(1);
        addCell->addWidget(add_);
        // The space below the button equals the field's note line plus the gap above it: a 16
        // pixel note and a spacing of 4 give 20. A layout may report a negative spacing when it
        // has no single value, and max() keeps that from shortening the space.
        addCell->addSpacing(amount_->noteLabel()->minimumHeight() + std::max(0, amount_->layout()->spacing()));
        addRow->addLayout(addCell);
        connect(add_, &QAbstractButton::clicked, this, [this] { addTyped(); });
        enterPresses({amount_->edit()}, add_);
        column_->addLayout(addRow);
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        column_->addWidget(line);
        // goalRow_ and editor_ take turns in the same place: rebuild() shows the editor while
        // editing_ is set and this row otherwise.
        goalRow_ = new QWidget(this);
        auto* goalLine = new QHBoxLayout(goalRow_);
        goalLine->setContentsMargins(0, 0, 0, 0);
        goalText_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, goalRow_, QStringLiteral("goalText"));
        goalLine->addWidget(goalText_, 1);
        change_ = diaryButton(QString(), TvlButton::Variant::text, QStringLiteral("changeGoal"), goalRow_);
        change_->setCompact(true);
        connect(change_, &QAbstractButton::clicked, this, [this] { startEditing(); });
        goalLine->addWidget(change_);
        column_->addWidget(goalRow_);
        editor_ = new QWidget(this);
        auto* editorColumn = new QVBoxLayout(editor_);
        editorColumn->setContentsMargins(0, 0, 0, 0);
        auto* editRow = new QHBoxLayout;
        goal_ = new FigureField(QStringLiteral("Daily goal"), QString(), kWaterGoalMlRange.max,
                                QStringLiteral("waterGoal"), editor_);
        editRow->addWidget(goal_, 1);
        saveGoal_ = diaryButton(QStringLiteral("Save"), TvlButton::Variant::filled, QStringLiteral("saveGoal"),
                                editor_);
        connect(saveGoal_, &QAbstractButton::clicked, this, [this] { saveGoal(); });
        enterPresses({goal_->edit()}, saveGoal_);
        editRow->addWidget(saveGoal_, 0, Qt::AlignBottom);
        editorColumn->addLayout(editRow);
        editorColumn->addWidget(new StyledLabel(QStringLiteral("Whatever you are aiming for. This application does not suggest a number: how much "
                           "somebody needs depends on their size, what they eat, what they do and where they are, and "
                           "there is no figure that is right for everyone."), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, editor_));
        editor_->hide();
        column_->addWidget(editor_);
        drinks_ = new QWidget(this);
        drinks_->setObjectName(QStringLiteral("waterDrinks"));
        drinksLayout_ = new QVBoxLayout(drinks_);
        drinksLayout_->setContentsMargins(0, 0, 0, 0);
        column_->addWidget(drinks_);
        rebuild();
    }

protected:
    // Brings the whole sheet in line with the unit system, the day's record and editing_. It sets
    // no text in the two entry fields, so a refresh while somebody types does not overwrite the
    // amount.
    void rebuild() override {
        const bool metric = watch(unitSystemProvider) == UnitSystem::metric;
        const AsyncValue<std::optional<WaterDay>>& value = watch(waterTodayProvider);
        // The last loaded day is kept while a new one is loading or has failed to load, so the
        // sheet does not fall back to "Nothing logged yet" in between.
        if (value.hasData()) last_ = value.value();
        const std::optional<WaterDay>& day = last_;
        const QString unit = metric ? QStringLiteral("ml") : QStringLiteral("fl oz");
        amount_->setUnit(unit);
        goal_->setUnit(unit);
        // The largest drink and goal in the unit shown, whole.
        const double drink = metric ? kDrinkMlRange.max : std::floor(kDrinkMlRange.max / kMillilitresPerFluidOunce);
        amount_->setLargest(drink, perEntryLimitText(drink, unit));
        const double goalMost =
            metric ? kWaterGoalMlRange.max : std::floor(kWaterGoalMlRange.max / kMillilitresPerFluidOunce);
        goal_->setLargest(goalMost, QStringLiteral("At most ") + formatGrouped(static_cast<qint64>(goalMost)) +
                                        QLatin1Char(' ') + unit + QStringLiteral(" a day."));
        // A stored goal of zero or less counts as no goal, so the code below only has to test
        // whether `goal` holds a value.
        const std::optional<double> goal =
            day && day->goalMillilitres && *day->goalMillilitres > 0 ? day->goalMillilitres : std::nullopt;
        // A day that has not loaded and a day without water read the same. With 750 ml drunk and a
        // goal of 2000 ml the other branch gives "750 ml of 2 L".
        if (!day || day->totalMillilitres <= 0) {
            summary_->setText(QStringLiteral("Nothing logged yet today."));
        } else {
            summary_->setText(waterAmountText(day->totalMillilitres, metric) +
                              (goal ? QStringLiteral(" of ") + waterAmountText(*goal, metric) : QString()));
        }
        // The chips depend on the unit alone, so they are replaced only when it changes. That
        // leaves the chip just clicked in place when the new drink refreshes the sheet.
        // shownMetric_ starts empty and so differs from either unit, which makes the first run
        // build them.
        if (metric != shownMetric_) {
            shownMetric_ = metric;
            // Only direct children are collected: deleting a chip also deletes what is inside it,
            // and a nested widget in the list would be deleted twice.
            qDeleteAll(chips_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
            int i = 0;
            for (const WaterPreset& preset : waterPresets(metric)) {
                auto* chip = new TvlChip(preset.label, TvlChip::Kind::action, chips_);
                chip->setObjectName(QStringLiteral("preset%1").arg(i++));
                const QString container = preset.label.section(QStringLiteral(" \u00B7 "), 0, 0);
                connect(chip, &QAbstractButton::clicked, this,
                        [this, ml = preset.millilitres, container, chip] { log(ml, container, chip); });
                chips_->layout()->addWidget(chip);
            }
        }
        goalText_->setText(goal ? QStringLiteral("Daily goal ") + waterAmountText(*goal, metric)
                                : QStringLiteral("No daily goal set."));
        change_->setText(goal ? QStringLiteral("Change") : QStringLiteral("Set a goal"));
        goalRow_->setVisible(!editing_);
        editor_->setVisible(editing_);
        // Kept for startEditing(), which fills the goal field from it.
        goalNow_ = goal;

        // The rows are made afresh on each run. drinksLayout_ is a layout and not a widget, so it
        // is not among the children deleted and can take the new rows.
        qDeleteAll(drinks_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        // The section disappears together with its heading when the day is missing or has no
        // drinks.
        const bool any = day && !day->entries.isEmpty();
        drinks_->setVisible(any);
        if (!any) return;
        drinksLayout_->addWidget(new StyledLabel(QStringLiteral("TODAY"), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, drinks_, QStringLiteral("drinksHeading")));
        for (const WaterEntry& drink : day->entries) {
            auto* row = new QWidget(drinks_);
            row->setObjectName(QStringLiteral("drink_") + drink.uuid);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            texts->addWidget(new StyledLabel(waterAmountText(drink.millilitres, metric), &TvlTextTheme::bodyMedium, &TvlPalette::text, row, QStringLiteral("drinkAmount")));
            // Drinks typed in by amount are logged without a container and get no second line.
            if (drink.containerLabel) {
                texts->addWidget(new StyledLabel(*drink.containerLabel, &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, row, QStringLiteral("drinkContainer")));
            }
            line->addLayout(texts, 1);
            auto* remove = new IconButton(icon(u"close"), QStringLiteral("Remove"), row);
            remove->setObjectName(QStringLiteral("removeDrink"));
            // The uuid is copied because `drink` lives in last_, which a later rebuild() may
            // replace while this button's handler still needs the value.
            connect(remove, &QAbstractButton::clicked, this, [this, uuid = drink.uuid, remove] {
                const std::shared_ptr<WaterRepository> repo = read(waterRepositoryProvider);
                runAction(OverlayHost::of(this), {remove}, [repo, uuid] { return repo->deleteEntry(uuid); });
            });
            line->addWidget(remove);
            drinksLayout_->addWidget(row);
        }
    }

private:
    // Converts an amount from the unit shown to the one stored: 12 typed in US customary becomes
    // about 355 ml, and metric input passes unchanged.
    double toMl(double typed) {
        return read(unitSystemProvider) == UnitSystem::metric ? typed : typed * kMillilitresPerFluidOunce;
    }

    // Shared by the chips and the typed amount; `ml` must already be millilitres. Without a
    // primary profile there is nobody to log for and nothing happens. The write holds its own
    // copies and a share of the repository, so it does not depend on the sheet staying open.
    void log(double ml, std::optional<QString> container, QWidget* control) {
        const std::optional<QString> profile = read(primaryProfileUuidProvider);
        if (!profile) return;
        const std::shared_ptr<WaterRepository> repo = read(waterRepositoryProvider);
        runAction(OverlayHost::of(this), {control},
                  [repo, p = *profile, ml, container] { return repo->log(p, ml, container); });
    }

    void addTyped() {
        const std::optional<double> v = amount_->value();
        // An empty field, zero or a negative number logs nothing and leaves the text as it is.
        if (!v || *v <= 0) return;
        log(toMl(*v), std::nullopt, add_);
        amount_->setText(QString());
    }

    void startEditing() {
        // The goal is shown in the unit in use, since saveGoal() reads the field in that unit.
        // With no goal the field keeps what it held.
        if (goalNow_) {
            const bool metric = read(unitSystemProvider) == UnitSystem::metric;
            goal_->setText(roundedText(metric ? *goalNow_ : *goalNow_ / kMillilitresPerFluidOunce));
        }
        editing_ = true;
        // rebuild() has to show the editor before the focus is set, as a hidden field does not
        // take the keyboard at once.
        rebuild();
        goal_->edit()->setFocus(Qt::OtherFocusReason);
    }

    // Writes the typed goal and closes the editor only once the write has succeeded. Without a
    // profile or a positive amount it returns early and the editor stays open.
    void saveGoal() {
        const std::optional<QString> profile = read(primaryProfileUuidProvider);
        const std::optional<double> v = goal_->value();
        if (!profile || !v || *v <= 0) return;
        const std::shared_ptr<WaterRepository> repo = read(waterRepositoryProvider);
        // The sheet can be closed while the write is running, so the callback must not rely on
        // `this`.
        QPointer<WaterSheet> self(this);
        ProviderScope* s = &scope();
        // The scope may end before the write does (the window closed meanwhile); its context object tells.
        QPointer<QObject> scopeAlive(s->context());
        runAction(OverlayHost::of(this), {saveGoal_}, [repo, p = *profile, ml = toMl(*v)] { return repo->setGoal(p, ml); },
                  [self, s, scopeAlive] {
                      // Comes before the check of `self`, so that the generation is raised for a
                      // saved goal even when the sheet is already gone.
                      if (scopeAlive) s->notifier(waterGenerationProvider).bump();
                      if (!self) return;
                      self->editing_ = false;
                      self->rebuild();
                  });
    }

    QVBoxLayout* column_;
    QLabel* summary_;
    QWidget* chips_;
    FigureField* amount_;
    TvlButton* add_;
    QWidget* goalRow_;
    QLabel* goalText_;
    TvlButton* change_;
    QWidget* editor_;
    FigureField* goal_;
    TvlButton* saveGoal_;
    QWidget* drinks_;
    QVBoxLayout* drinksLayout_;
    std::optional<WaterDay> last_;
    // In millilitres; empty when there is no goal above zero.
    std::optional<double> goalNow_;
    // The unit system the chips were last built for; empty until the first rebuild().
    std::optional<bool> shownMetric_;
    bool editing_ = false;
};

}  // namespace

QString waterAmountText(double ml, bool metric) {
    if (!metric) return roundedText(ml / kMillilitresPerFluidOunce) + QStringLiteral(" fl oz");
    if (ml < 1000) return roundedText(ml) + QStringLiteral(" ml");
    // Whole litres lose the decimal: 2000 leaves no remainder and gives "2 L", while 1500 leaves
    // 500 and gives "1.5 L".
    const bool whole = std::fmod(ml, 1000.0) == 0;
    return formatFixed(ml / 1000, whole ? 0 : 1) + QStringLiteral(" L");
}

BottomSheet* showWaterSheet(QWidget* context, ProviderScope& scope) { return showDiarySheet(context, new WaterSheet(scope)); }

}  // namespace tvl
