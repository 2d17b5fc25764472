#include "features/nutrition/diary/sheets.h"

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

// The column every diary sheet lays its content in.
QVBoxLayout* sheetColumn(QWidget* sheet) {
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(10);
    return column;
}

QHBoxLayout* buttonRow(TvlButton* start, TvlButton* end) {
    auto* row = new QHBoxLayout;
    row->addWidget(start);
    row->addStretch(1);
    row->addWidget(end);
    return row;
}

// Enter in any of `fields` presses `button` when it is enabled.
void enterPresses(const QList<QLineEdit*>& fields, TvlButton* button) {
    for (QLineEdit* field : fields) {
        QObject::connect(field, &QLineEdit::returnPressed, button, [button] {
            if (button->isEnabled()) button->click();
        });
    }
}


// --- edit an entry -------------------------------------------------------------------------------------------------

class EditDiaryItemSheet final : public ConsumerWidget {
public:
    EditDiaryItemSheet(ProviderScope& scope, DiaryItem item) : ConsumerWidget(scope), item_(std::move(item)) {
        setObjectName(QStringLiteral("editDiaryItemSheet"));
        quick_ = item_.item.adHocLabel.has_value();
        QVBoxLayout* column = sheetColumn(this);
        column->addWidget(diaryText(QStringLiteral("Edit entry"), &TvlTextTheme::titleMedium, &TvlPalette::text,
                                    QStringLiteral("sheetTitle"), this));
        QList<QLineEdit*> edits;
        if (quick_) {
            column->addWidget(diaryText(QStringLiteral("What was it?"), &TvlTextTheme::labelMedium,
                                        &TvlPalette::textMuted, {}, this));
            label_ = new QLineEdit(item_.name, this);
            label_->setObjectName(QStringLiteral("labelField"));
            label_->setAccessibleName(QStringLiteral("What was it?"));
            label_->setMaxLength(120);
            column->addWidget(label_);
            auto* macros = new QHBoxLayout;
            protein_ = field(QStringLiteral("Protein"), QStringLiteral("g"), 1000, QStringLiteral("protein"),
                             item_.proteinG());
            carbs_ = field(QStringLiteral("Carbs"), QStringLiteral("g"), kEntryMacroGramsRange.max,
                           QStringLiteral("carbs"), item_.carbG());
            fat_ = field(QStringLiteral("Fat"), QStringLiteral("g"), kEntryMacroGramsRange.max, QStringLiteral("fat"),
                         item_.fatG());
            macros->addWidget(protein_, 1);
            macros->addWidget(carbs_, 1);
            macros->addWidget(fat_, 1);
            column->addLayout(macros);
            energy_ = field(QStringLiteral("Calories"), QStringLiteral("kcal"), kEntryEnergyKcalRange.max,
                            QStringLiteral("energy"), item_.energyKcal());
            column->addWidget(energy_);
            edits = {label_, protein_->edit(), carbs_->edit(), fat_->edit(), energy_->edit()};
        } else {
            const UnitSystem units = watch(unitSystemProvider);
            weight_ = new FigureField(QStringLiteral("Weight"), units == UnitSystem::metric ? QStringLiteral("g")
                                                                                            : QStringLiteral("oz"),
                                      units == UnitSystem::metric ? kEntryGramsRange.max
                                                                  : std::floor(kEntryGramsRange.max / kGramsPerOunce),
                                      QStringLiteral("weight"), this);
            {
                const bool metric = units == UnitSystem::metric;
                const double most = metric ? kEntryGramsRange.max : std::floor(kEntryGramsRange.max / kGramsPerOunce);
                weight_->setLargest(most, perEntryLimitText(most, metric ? QStringLiteral("g") : QStringLiteral("oz")));
            }
            weight_->setText(units == UnitSystem::metric ? roundedText(item_.grams)
                                                         : formatFixedOz(item_.grams));
            connect(weight_, &FigureField::edited, this, [this] { sync(); });
            column->addWidget(weight_);
            column->addWidget(diaryText(
                QStringLiteral("The macros are worked out from this weight, so changing it changes them too."),
                &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, QStringLiteral("weightNote"), this));
            edits = {weight_->edit()};
        }
        cancel_ = diaryButton(QStringLiteral("Cancel"), TvlButton::Variant::text, QStringLiteral("cancel"), this);
        save_ = diaryButton(QStringLiteral("Save"), TvlButton::Variant::filled, QStringLiteral("save"), this);
        connect(cancel_, &QAbstractButton::clicked, this, [this] { closeSheetOf(this); });
        connect(save_, &QAbstractButton::clicked, this, [this] { save(); });
        enterPresses(edits, save_);
        column->addLayout(buttonRow(cancel_, save_));
        sync();
    }

protected:
    void rebuild() override {
        if (!quick_) weight_->setUnit(watch(unitSystemProvider) == UnitSystem::metric ? QStringLiteral("g")
                                                                                     : QStringLiteral("oz"));
    }

private:
    static QString formatFixedOz(double grams) { return weightText(grams, UnitSystem::usCustomary).chopped(3); }

    FigureField* field(const QString& caption, const QString& unit, double largest, const QString& name,
                       std::optional<double> initial) {
        auto* f = new FigureField(caption, unit, largest, name, this);
        f->setText(figureText(initial));
        connect(f, &FigureField::edited, this, [this] { sync(); });
        return f;
    }

    bool valid() const {
        if (quick_) {
            const bool refused = energy_->isRefused() || protein_->isRefused() || carbs_->isRefused() ||
                                 fat_->isRefused();
            return !refused && (energy_->value() || protein_->value() || carbs_->value() || fat_->value());
        }
        return !weight_->isRefused() && weight_->value() && *weight_->value() > 0;
    }

    void sync() { save_->setEnabled(valid()); }

    void save() {
        if (!valid()) return;
        const std::shared_ptr<NutritionActions> actions = read(nutritionActionsProvider);
        QPointer<EditDiaryItemSheet> self(this);
        const auto close = [self] {
            if (self) closeSheetOf(self);
        };
        if (quick_) {
            runAction(OverlayHost::of(this), {save_, cancel_},
                      [actions, uuid = item_.item.uuid, label = label_->text(), e = energy_->value(),
                       p = protein_->value(), c = carbs_->value(), f = fat_->value()] {
                          return actions->editQuickMacros(uuid, label, e, p, c, f);
                      },
                      close);
            return;
        }
        const double typed = *weight_->value();
        const double grams = read(unitSystemProvider) == UnitSystem::metric ? typed : typed * kGramsPerOunce;
        runAction(OverlayHost::of(this), {save_, cancel_},
                  [actions, uuid = item_.item.uuid, grams] { return actions->setGrams(uuid, grams); }, close);
    }

    DiaryItem item_;
    bool quick_ = false;
    QLineEdit* label_ = nullptr;
    FigureField* protein_ = nullptr;
    FigureField* carbs_ = nullptr;
    FigureField* fat_ = nullptr;
    FigureField* energy_ = nullptr;
    FigureField* weight_ = nullptr;
    TvlButton* cancel_ = nullptr;
    TvlButton* save_ = nullptr;
};

// --- quick entry ---------------------------------------------------------------------------------------------------

class QuickMacroSheet final : public ConsumerWidget {
public:
    QuickMacroSheet(ProviderScope& scope, MealSlotChoice slot) : ConsumerWidget(scope), slot_(slot) {
        setObjectName(QStringLiteral("quickMacroSheet"));
        QVBoxLayout* column = sheetColumn(this);
        column->addWidget(diaryText(QStringLiteral("Quick add to ") + mealSlotLabel(slot).toLower(),
                                    &TvlTextTheme::titleMedium, &TvlPalette::text, QStringLiteral("sheetTitle"), this));
        column->addWidget(diaryText(QStringLiteral("For when you know the macros but not the exact food. Searching "
                                                   "the library is more accurate when you have the time."),
                                    &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, {}, this));
        column->addWidget(diaryText(QStringLiteral("What was it?"), &TvlTextTheme::labelMedium, &TvlPalette::textMuted,
                                    {}, this));
        label_ = new QLineEdit(this);
        label_->setObjectName(QStringLiteral("labelField"));
        label_->setAccessibleName(QStringLiteral("What was it?"));
        label_->setPlaceholderText(QStringLiteral("Optional \u2014 \"lunch out\", \"protein shake\""));
        label_->setMaxLength(120);
        column->addWidget(label_);
        auto* macros = new QHBoxLayout;
        protein_ = new FigureField(QStringLiteral("Protein"), QStringLiteral("g"), kEntryMacroGramsRange.max,
                                   QStringLiteral("protein"), this);
        carbs_ = new FigureField(QStringLiteral("Carbs"), QStringLiteral("g"), kEntryMacroGramsRange.max,
                                 QStringLiteral("carbs"), this);
        fat_ = new FigureField(QStringLiteral("Fat"), QStringLiteral("g"), kEntryMacroGramsRange.max,
                               QStringLiteral("fat"), this);
        for (FigureField* f : {protein_, carbs_, fat_}) {
            macros->addWidget(f, 1);
            connect(f, &FigureField::edited, this, [this] { macrosChanged(); });
        }
        column->addLayout(macros);
        energy_ = new FigureField(QStringLiteral("Calories"), QStringLiteral("kcal"), kEntryEnergyKcalRange.max,
                                  QStringLiteral("energy"), this);
        connect(energy_, &FigureField::edited, this, [this] {
            energyTyped_ = true;
            sync();
        });
        column->addWidget(energy_);
        note_ = diaryText(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, QStringLiteral("estimateNote"),
                          this);
        column->addWidget(note_);
        cancel_ = diaryButton(QStringLiteral("Cancel"), TvlButton::Variant::text, QStringLiteral("cancel"), this);
        add_ = diaryButton(QStringLiteral("Add"), TvlButton::Variant::filled, QStringLiteral("add"), this);
        connect(cancel_, &QAbstractButton::clicked, this, [this] { closeSheetOf(this, false); });
        connect(add_, &QAbstractButton::clicked, this, [this] { save(); });
        enterPresses({label_, protein_->edit(), carbs_->edit(), fat_->edit(), energy_->edit()}, add_);
        column->addLayout(buttonRow(cancel_, add_));
        sync();
    }

    QLineEdit* labelField() const { return label_; }

protected:
    void rebuild() override {}

private:
    double estimate() const {
        return 4 * protein_->value().value_or(0) + 4 * carbs_->value().value_or(0) + 9 * fat_->value().value_or(0);
    }

    void macrosChanged() {
        if (!energyTyped_) {
            const double e = estimate();
            energy_->setText(e > 0 ? roundedText(e) : QString());
        }
        sync();
    }

    bool refused() const {
        return protein_->isRefused() || carbs_->isRefused() || fat_->isRefused() || energy_->isRefused();
    }

    void sync() {
        const double e = estimate();
        QString note;
        if (e > 0) {
            note = energyTyped_ && energy_->value()
                       ? QStringLiteral("Those macros come to ") + roundedText(e) + QStringLiteral(" kcal. Yours is kept.")
                       : QStringLiteral("Estimated from the macros at 4 kcal per gram of protein and carbohydrate and "
                                        "9 per gram of fat. Approximate \u2014 overwrite it if you know better.");
        }
        note_->setText(note);
        note_->setVisible(!note.isEmpty());
        add_->setEnabled(!refused() && (protein_->value() || carbs_->value() || fat_->value() || energy_->value()));
    }

    void save() {
        if (!add_->isEnabled()) return;
        const std::shared_ptr<NutritionActions> actions = read(nutritionActionsProvider);
        QPointer<QuickMacroSheet> self(this);
        runAction(OverlayHost::of(this), {add_, cancel_},
                  [actions, slot = mealSlotOf(slot_), label = label_->text(), e = energy_->value(),
                   p = protein_->value(), c = carbs_->value(), f = fat_->value()] {
                      return actions->logQuickMacros(slot, label, e, p, c, f);
                  },
                  [self] {
                      if (self) closeSheetOf(self, true);
                  });
    }

    MealSlotChoice slot_;
    QLineEdit* label_;
    FigureField* protein_;
    FigureField* carbs_;
    FigureField* fat_;
    FigureField* energy_;
    QLabel* note_;
    TvlButton* cancel_;
    TvlButton* add_;
    bool energyTyped_ = false;
};

// --- daily targets -------------------------------------------------------------------------------------------------

class MacroGoalSheet final : public ConsumerWidget {
public:
    explicit MacroGoalSheet(ProviderScope& scope) : ConsumerWidget(scope) {
        setObjectName(QStringLiteral("macroGoalSheet"));
        QVBoxLayout* column = sheetColumn(this);
        column->addWidget(diaryText(QStringLiteral("Daily targets"), &TvlTextTheme::titleMedium, &TvlPalette::text,
                                    QStringLiteral("sheetTitle"), this));
        column->addWidget(diaryText(
            QStringLiteral("Leave any of these blank and the diary simply will not show a target for it."),
            &TvlTextTheme::bodySmall, &TvlPalette::textMuted, {}, this));
        energy_ = new FigureField(QStringLiteral("Calories"), QStringLiteral("kcal"), kDailyEnergyKcalRange.max,
                                  QStringLiteral("energy"), this);
        column->addWidget(energy_);
        auto* macros = new QHBoxLayout;
        protein_ = new FigureField(QStringLiteral("Protein"), QStringLiteral("g"), kDailyMacroGramsRange.max,
                                   QStringLiteral("protein"), this);
        carbs_ = new FigureField(QStringLiteral("Carbs"), QStringLiteral("g"), kDailyMacroGramsRange.max,
                                 QStringLiteral("carbs"), this);
        fat_ = new FigureField(QStringLiteral("Fat"), QStringLiteral("g"), kDailyMacroGramsRange.max,
                               QStringLiteral("fat"), this);
        for (FigureField* f : {energy_, protein_, carbs_, fat_}) {
            connect(f, &FigureField::edited, this, [this] { sync(); });
            f->edit()->installEventFilter(this);
        }
        macros->addWidget(protein_, 1);
        macros->addWidget(carbs_, 1);
        macros->addWidget(fat_, 1);
        column->addLayout(macros);
        notePanel_ = new QFrame(this);
        notePanel_->setObjectName(QStringLiteral("targetNotePanel"));
        auto* noteRow = new QHBoxLayout(notePanel_);
        noteRow->setContentsMargins(10, 8, 10, 8);
        note_ = diaryText(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, QStringLiteral("targetNote"),
                          notePanel_);
        noteRow->addWidget(note_, 1);
        column->addWidget(notePanel_);
        save_ = diaryButton(QStringLiteral("Save"), TvlButton::Variant::filled, QStringLiteral("save"), this);
        connect(save_, &QAbstractButton::clicked, this, [this] { save(); });
        enterPresses({energy_->edit(), protein_->edit(), carbs_->edit(), fat_->edit()}, save_);
        column->addWidget(save_);
        column->addWidget(diaryText(
            QStringLiteral("Changing this does not alter anything already logged. Previous targets are kept so past "
                           "days still report against the target that applied at the time."),
            &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, {}, this));
        rebuild();
    }

    MacroTargets current() const {
        return {energy_->value(), protein_->value(), carbs_->value(), fat_->value()};
    }

protected:
    void rebuild() override {
        const AsyncValue<std::optional<DiaryDay>>& day = watch(diaryDayProvider);
        if (!seeded_ && day.hasData() && day.value()) {
            seeded_ = true;
            if (const std::optional<MacroGoal>& goal = day.value()->goal) {
                write({goal->energyKcal, goal->proteinGrams, goal->carbGrams, goal->fatGrams});
            }
        }
        sync();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn && watched == energy_->edit()) {
            energyOnEntry_ = energy_->text();
        } else if (event->type() == QEvent::FocusOut) {
            if (watched == energy_->edit()) {
                if (energy_->text() != energyOnEntry_) macrosFromEnergy();
            } else if (watched == protein_->edit() || watched == carbs_->edit() || watched == fat_->edit()) {
                energyFromMacros();
            }
        }
        return ConsumerWidget::eventFilter(watched, event);
    }

private:
    void write(const MacroTargets& t) {
        energy_->setText(figureText(t.energyKcal));
        protein_->setText(figureText(t.proteinG));
        carbs_->setText(figureText(t.carbG));
        fat_->setText(figureText(t.fatG));
        sync();
    }

    void macrosFromEnergy() {
        const MacroTargets now = current();
        if (now.energyKcal && *now.energyKcal > 0) write(MacroBalance::fromEnergy(now, *now.energyKcal));
    }

    void energyFromMacros() {
        const MacroTargets now = current();
        if (now.proteinG || now.carbG || now.fatG) write(MacroBalance::fromMacros(now));
    }

    void sync() {
        const MacroTargets now = current();
        const bool refused = energy_->isRefused() || protein_->isRefused() || carbs_->isRefused() || fat_->isRefused();
        save_->setEnabled(!refused);
        if (!now.proteinG || !now.carbG || !now.fatG) {
            notePanel_->hide();
            return;
        }
        const double implied = 4 * *now.proteinG + 4 * *now.carbG + 9 * *now.fatG;
        const bool disagrees = now.energyKcal && std::fabs(*now.energyKcal - implied) > 50;
        if (disagrees) {
            note_->setText(QStringLiteral("Those macros come to ") + roundedText(implied) +
                           QStringLiteral(" kcal, which does not match the ") + roundedText(*now.energyKcal) +
                           QStringLiteral(" kcal target. Both are saved as you typed them \u2014 this is a note, not "
                                          "a correction."));
        } else {
            note_->setText(QStringLiteral("These macros come to ") + roundedText(implied) +
                           QStringLiteral(" kcal, using 4 kcal per gram of protein and carbs and 9 per gram of fat."));
        }
        notePanel_->setProperty("warning", disagrees);
        QPalette pal = notePanel_->palette();
        const TvlPalette& tvl = tvlPalette();
        QColor fill = disagrees ? tvl.warning : tvl.surfaceSunken;
        if (disagrees) fill.setAlphaF(0.12);
        pal.setColor(QPalette::Window, fill);
        notePanel_->setPalette(pal);
        notePanel_->setAutoFillBackground(true);
        notePanel_->show();
    }

    void save() {
        const std::shared_ptr<NutritionActions> actions = read(nutritionActionsProvider);
        const MacroTargets t = current();
        QPointer<MacroGoalSheet> self(this);
        runAction(OverlayHost::of(this), {save_},
                  [actions, t] { return actions->setGoal(t.energyKcal, t.proteinG, t.carbG, t.fatG); },
                  [self] {
                      if (self) closeSheetOf(self);
                  });
    }

    FigureField* energy_;
    FigureField* protein_;
    FigureField* carbs_;
    FigureField* fat_;
    QFrame* notePanel_;
    QLabel* note_;
    TvlButton* save_;
    QString energyOnEntry_;
    bool seeded_ = false;
};

// --- water ---------------------------------------------------------------------------------------------------------

struct Preset {
    QString label;
    double millilitres;
};

const QList<Preset>& presets(bool metric) {
    static const QList<Preset> metricPresets = {{QStringLiteral("Glass \u00B7 250 ml"), 250},
                                                {QStringLiteral("Large glass \u00B7 400 ml"), 400},
                                                {QStringLiteral("Bottle \u00B7 500 ml"), 500},
                                                {QStringLiteral("Big bottle \u00B7 750 ml"), 750},
                                                {QStringLiteral("Litre"), 1000}};
    static const QList<Preset> usPresets = {
        {QStringLiteral("Glass \u00B7 8 fl oz"), 8 * kMillilitresPerFluidOunce},
        {QStringLiteral("Large glass \u00B7 12 fl oz"), 12 * kMillilitresPerFluidOunce},
        {QStringLiteral("Bottle \u00B7 16 fl oz"), 16 * kMillilitresPerFluidOunce},
        {QStringLiteral("Big bottle \u00B7 24 fl oz"), 24 * kMillilitresPerFluidOunce},
        {QStringLiteral("32 fl oz"), 32 * kMillilitresPerFluidOunce}};
    return metric ? metricPresets : usPresets;
}

class WaterSheet final : public ConsumerWidget {
public:
    explicit WaterSheet(ProviderScope& scope) : ConsumerWidget(scope) {
        setObjectName(QStringLiteral("waterSheet"));
        // The sheet shows the current day even when the program ran past midnight.
        notifier(currentDayProvider).refresh();
        column_ = sheetColumn(this);
        column_->addWidget(diaryText(QStringLiteral("Water today"), &TvlTextTheme::titleLarge, &TvlPalette::text,
                                     QStringLiteral("sheetTitle"), this));
        summary_ = diaryText(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted,
                             QStringLiteral("waterSummary"), this);
        column_->addWidget(summary_);
        chips_ = new QWidget(this);
        chips_->setObjectName(QStringLiteral("waterPresets"));
        new FlowLayout(chips_, 8, 8);
        column_->addWidget(chips_);
        auto* addRow = new QHBoxLayout;
        amount_ = new FigureField(QStringLiteral("Another amount"), QString(), kDrinkMlRange.max,
                                  QStringLiteral("waterAmount"), this);
        addRow->addWidget(amount_, 1);
        add_ = diaryButton(QStringLiteral("Add"), TvlButton::Variant::filled, QStringLiteral("waterAdd"), this);
        // The button lines up with the entry box, above the line the field keeps for its note.
        auto* addCell = new QVBoxLayout;
        addCell->addStretch(1);
        addCell->addWidget(add_);
        addCell->addSpacing(amount_->noteLabel()->minimumHeight() + std::max(0, amount_->layout()->spacing()));
        addRow->addLayout(addCell);
        connect(add_, &QAbstractButton::clicked, this, [this] { addTyped(); });
        enterPresses({amount_->edit()}, add_);
        column_->addLayout(addRow);
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        column_->addWidget(line);
        goalRow_ = new QWidget(this);
        auto* goalLine = new QHBoxLayout(goalRow_);
        goalLine->setContentsMargins(0, 0, 0, 0);
        goalText_ = diaryText(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, QStringLiteral("goalText"),
                              goalRow_);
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
        editorColumn->addWidget(diaryText(
            QStringLiteral("Whatever you are aiming for. This application does not suggest a number: how much "
                           "somebody needs depends on their size, what they eat, what they do and where they are, and "
                           "there is no figure that is right for everyone."),
            &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, {}, editor_));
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
    void rebuild() override {
        const bool metric = watch(unitSystemProvider) == UnitSystem::metric;
        const AsyncValue<std::optional<WaterDay>>& value = watch(waterTodayProvider);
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
        const std::optional<double> goal =
            day && day->goalMillilitres && *day->goalMillilitres > 0 ? day->goalMillilitres : std::nullopt;
        if (!day || day->totalMillilitres <= 0) {
            summary_->setText(QStringLiteral("Nothing logged yet today."));
        } else {
            summary_->setText(waterAmountText(day->totalMillilitres, metric) +
                              (goal ? QStringLiteral(" of ") + waterAmountText(*goal, metric) : QString()));
        }
        if (metric != shownMetric_) {
            shownMetric_ = metric;
            qDeleteAll(chips_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
            int i = 0;
            for (const Preset& preset : presets(metric)) {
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
        goalNow_ = goal;

        qDeleteAll(drinks_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        const bool any = day && !day->entries.isEmpty();
        drinks_->setVisible(any);
        if (!any) return;
        drinksLayout_->addWidget(diaryText(QStringLiteral("TODAY"), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle,
                                           QStringLiteral("drinksHeading"), drinks_));
        for (const WaterEntry& drink : day->entries) {
            auto* row = new QWidget(drinks_);
            row->setObjectName(QStringLiteral("drink_") + drink.uuid);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            texts->addWidget(diaryText(waterAmountText(drink.millilitres, metric), &TvlTextTheme::bodyMedium,
                                       &TvlPalette::text, QStringLiteral("drinkAmount"), row));
            if (drink.containerLabel) {
                texts->addWidget(diaryText(*drink.containerLabel, &TvlTextTheme::labelSmall, &TvlPalette::textSubtle,
                                           QStringLiteral("drinkContainer"), row));
            }
            line->addLayout(texts, 1);
            auto* remove = new IconButton(icon(u"close"), QStringLiteral("Remove"), row);
            remove->setObjectName(QStringLiteral("removeDrink"));
            connect(remove, &QAbstractButton::clicked, this, [this, uuid = drink.uuid, remove] {
                const std::shared_ptr<WaterRepository> repo = read(waterRepositoryProvider);
                runAction(OverlayHost::of(this), {remove}, [repo, uuid] { return repo->deleteEntry(uuid); });
            });
            line->addWidget(remove);
            drinksLayout_->addWidget(row);
        }
    }

private:
    double toMl(double typed) {
        return read(unitSystemProvider) == UnitSystem::metric ? typed : typed * kMillilitresPerFluidOunce;
    }

    void log(double ml, std::optional<QString> container, QWidget* control) {
        const std::optional<QString> profile = read(primaryProfileUuidProvider);
        if (!profile) return;
        const std::shared_ptr<WaterRepository> repo = read(waterRepositoryProvider);
        runAction(OverlayHost::of(this), {control},
                  [repo, p = *profile, ml, container] { return repo->log(p, ml, container); });
    }

    void addTyped() {
        const std::optional<double> v = amount_->value();
        if (!v || *v <= 0) return;
        log(toMl(*v), std::nullopt, add_);
        amount_->setText(QString());
    }

    void startEditing() {
        if (goalNow_) {
            const bool metric = read(unitSystemProvider) == UnitSystem::metric;
            goal_->setText(roundedText(metric ? *goalNow_ : *goalNow_ / kMillilitresPerFluidOunce));
        }
        editing_ = true;
        rebuild();
        goal_->edit()->setFocus(Qt::OtherFocusReason);
    }

    void saveGoal() {
        const std::optional<QString> profile = read(primaryProfileUuidProvider);
        const std::optional<double> v = goal_->value();
        if (!profile || !v || *v <= 0) return;
        const std::shared_ptr<WaterRepository> repo = read(waterRepositoryProvider);
        QPointer<WaterSheet> self(this);
        ProviderScope* s = &scope();
        // The scope may end before the write does (the window closed meanwhile); its context object tells.
        QPointer<QObject> scopeAlive(s->context());
        runAction(OverlayHost::of(this), {saveGoal_}, [repo, p = *profile, ml = toMl(*v)] { return repo->setGoal(p, ml); },
                  [self, s, scopeAlive] {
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
    std::optional<double> goalNow_;
    std::optional<bool> shownMetric_;
    bool editing_ = false;
};

BottomSheet* showSheet(QWidget* context, QWidget* content, QWidget* focus = nullptr) {
    BottomSheet* sheet = showDiarySheet(context, content);
    if (focus) focus->setFocus(Qt::OtherFocusReason);
    return sheet;
}

}  // namespace

QString waterAmountText(double ml, bool metric) {
    if (!metric) return roundedText(ml / kMillilitresPerFluidOunce) + QStringLiteral(" fl oz");
    if (ml < 1000) return roundedText(ml) + QStringLiteral(" ml");
    const bool whole = std::fmod(ml, 1000.0) == 0;
    return formatFixed(ml / 1000, whole ? 0 : 1) + QStringLiteral(" L");
}

BottomSheet* showEditDiaryItemSheet(QWidget* context, ProviderScope& scope, const DiaryItem& item) {
    return showSheet(context, new EditDiaryItemSheet(scope, item));
}

BottomSheet* showQuickMacroSheet(QWidget* context, ProviderScope& scope, MealSlotChoice slot) {
    auto* sheet = new QuickMacroSheet(scope, slot);
    return showSheet(context, sheet, sheet->labelField());
}

BottomSheet* showMacroGoalSheet(QWidget* context, ProviderScope& scope) {
    return showSheet(context, new MacroGoalSheet(scope));
}

BottomSheet* showWaterSheet(QWidget* context, ProviderScope& scope) {
    return showSheet(context, new WaterSheet(scope));
}

}  // namespace tvl
