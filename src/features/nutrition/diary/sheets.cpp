#include "features/nutrition/diary/sheets.h"

#include "features/common/form_sheet.h"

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

QHBoxLayout* buttonRow(TvlButton* start, TvlButton* end) {
    auto* row = new QHBoxLayout;
    row->addWidget(start);
    row->addStretch(1);
    row->addWidget(end);
    return row;
}



// --- edit an entry -------------------------------------------------------------------------------------------------

class EditDiaryItemSheet final : public ConsumerWidget {
public:
    EditDiaryItemSheet(ProviderScope& scope, DiaryItem item) : ConsumerWidget(scope), item_(std::move(item)) {
        setObjectName(QStringLiteral("editDiaryItemSheet"));
        quick_ = item_.item.adHocLabel.has_value();
        QVBoxLayout* column = diarySheetColumn(this);
        column->addWidget(new StyledLabel(QStringLiteral("Edit entry"), &TvlTextTheme::titleMedium, &TvlPalette::text, this, QStringLiteral("sheetTitle")));
        QList<QLineEdit*> edits;
        if (quick_) {
            column->addWidget(new StyledLabel(QStringLiteral("What was it?"), &TvlTextTheme::labelMedium, &TvlPalette::textMuted, this));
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
            column->addWidget(new StyledLabel(QStringLiteral("The macros are worked out from this weight, so changing it changes them too."), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, this, QStringLiteral("weightNote")));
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

// A form of the toolkit over figure entries that say themselves what they refuse; Add waits for one figure.
class QuickMacroSheet final : public FormSheet {
public:
    QuickMacroSheet(ProviderScope& scope, MealSlotChoice slot)
        : FormSheet(QStringLiteral("quickMacroSheet"), QStringLiteral("Quick add to ") + mealSlotLabel(slot).toLower()),
          scope_(scope), slot_(slot) {
        titleLabel()->setObjectName(QStringLiteral("sheetTitle"));
        addWidget(new StyledLabel(QStringLiteral("For when you know the macros but not the exact food. Searching "
                                                 "the library is more accurate when you have the time."), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, nullptr));
        label_ = addText(QStringLiteral("What was it?"), QStringLiteral("labelField"),
                         {.required = false,
                          .maxChars = 120,
                          .placeholder = QStringLiteral("Optional \u2014 \"lunch out\", \"protein shake\"")});
        auto* macroRow = new QWidget;
        auto* macros = new QHBoxLayout(macroRow);
        macros->setContentsMargins(0, 0, 0, 0);
        protein_ = new FigureField(QStringLiteral("Protein"), QStringLiteral("g"), kEntryMacroGramsRange.max,
                                   QStringLiteral("protein"), macroRow);
        carbs_ = new FigureField(QStringLiteral("Carbs"), QStringLiteral("g"), kEntryMacroGramsRange.max,
                                 QStringLiteral("carbs"), macroRow);
        fat_ = new FigureField(QStringLiteral("Fat"), QStringLiteral("g"), kEntryMacroGramsRange.max,
                               QStringLiteral("fat"), macroRow);
        for (FigureField* f : {protein_, carbs_, fat_}) {
            macros->addWidget(f, 1);
            connect(f, &FigureField::edited, this, [this] { macrosChanged(); });
        }
        addWidget(macroRow);
        energy_ = new FigureField(QStringLiteral("Calories"), QStringLiteral("kcal"), kEntryEnergyKcalRange.max,
                                  QStringLiteral("energy"));
        connect(energy_, &FigureField::edited, this, [this] {
            energyTyped_ = true;
            sync();
        });
        addWidget(energy_);
        addCheck([this]() -> QWidget* {
            QWidget* first = nullptr;
            for (FigureField* f : {protein_, carbs_, fat_, energy_}) {
                if (!f->read().ok && !first) first = f->edit();
            }
            return first;
        });
        for (FigureField* f : {protein_, carbs_, fat_, energy_}) {
            connect(f->edit(), &QLineEdit::returnPressed, this, [this] { save(); });
        }
        note_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, nullptr, QStringLiteral("estimateNote"));
        addWidget(note_);
        cancelButton()->setObjectName(QStringLiteral("cancel"));
        saveButton()->setObjectName(QStringLiteral("add"));
        setSave(QStringLiteral("Add"), [this] {
            return scope_.read(nutritionActionsProvider)
                ->logQuickMacros(mealSlotOf(slot_), label_->edit()->text(), energy_->value(), protein_->value(),
                                 carbs_->value(), fat_->value());
        });
        sync();
    }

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
        saveButton()->setEnabled(!refused() &&
                                 (protein_->value() || carbs_->value() || fat_->value() || energy_->value()));
    }

    ProviderScope& scope_;
    MealSlotChoice slot_;
    TextFormField* label_;
    FigureField* protein_;
    FigureField* carbs_;
    FigureField* fat_;
    FigureField* energy_;
    QLabel* note_;
    bool energyTyped_ = false;
};

// --- daily targets -------------------------------------------------------------------------------------------------

// A form of the toolkit over figure entries that say themselves what they refuse.
class MacroGoalSheet final : public FormSheet {
public:
    explicit MacroGoalSheet(ProviderScope& scope)
        : FormSheet(QStringLiteral("macroGoalSheet"), QStringLiteral("Daily targets")), scope_(scope) {
        titleLabel()->setObjectName(QStringLiteral("sheetTitle"));
        dayListener_ = scope_.listen(diaryDayProvider, [this] { rebuildSoon([this] { rebuild(); }); });
        addWidget(new StyledLabel(QStringLiteral("Leave any of these blank and the diary simply will not show a target for it."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, nullptr));
        energy_ = new FigureField(QStringLiteral("Calories"), QStringLiteral("kcal"), kDailyEnergyKcalRange.max,
                                  QStringLiteral("energy"));
        addChecked(energy_, [this] { return energy_->read().ok; });
        auto* macroRow = new QWidget;
        auto* macros = new QHBoxLayout(macroRow);
        macros->setContentsMargins(0, 0, 0, 0);
        protein_ = new FigureField(QStringLiteral("Protein"), QStringLiteral("g"), kDailyMacroGramsRange.max,
                                   QStringLiteral("protein"), macroRow);
        carbs_ = new FigureField(QStringLiteral("Carbs"), QStringLiteral("g"), kDailyMacroGramsRange.max,
                                 QStringLiteral("carbs"), macroRow);
        fat_ = new FigureField(QStringLiteral("Fat"), QStringLiteral("g"), kDailyMacroGramsRange.max,
                               QStringLiteral("fat"), macroRow);
        macros->addWidget(protein_, 1);
        macros->addWidget(carbs_, 1);
        macros->addWidget(fat_, 1);
        addWidget(macroRow);
        addCheck([this]() -> QWidget* {
            QWidget* first = nullptr;
            for (FigureField* f : {protein_, carbs_, fat_}) {
                if (!f->read().ok && !first) first = f->edit();
            }
            return first;
        });
        for (FigureField* f : {energy_, protein_, carbs_, fat_}) {
            f->setFocusProxy(f->edit());
            connect(f, &FigureField::edited, this, [this] { sync(); });
            connect(f->edit(), &QLineEdit::returnPressed, this, [this] { save(); });
            f->edit()->installEventFilter(this);
        }
        notePanel_ = new QFrame;
        notePanel_->setObjectName(QStringLiteral("targetNotePanel"));
        auto* noteRow = new QHBoxLayout(notePanel_);
        noteRow->setContentsMargins(10, 8, 10, 8);
        note_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, notePanel_, QStringLiteral("targetNote"));
        noteRow->addWidget(note_, 1);
        addWidget(notePanel_);
        addWidget(new StyledLabel(QStringLiteral("Changing this does not alter anything already logged. Previous targets are kept so past "
                           "days still report against the target that applied at the time."), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, nullptr));
        saveButton()->setObjectName(QStringLiteral("save"));
        setSave(QStringLiteral("Save"), [this] {
            const MacroTargets t = current();
            return scope_.read(nutritionActionsProvider)->setGoal(t.energyKcal, t.proteinG, t.carbG, t.fatG);
        });
        rebuild();
    }
    ~MacroGoalSheet() override { scope_.unlisten(diaryDayProvider, dayListener_); }

    MacroTargets current() const {
        return {energy_->value(), protein_->value(), carbs_->value(), fat_->value()};
    }

protected:
    void rebuild() {
        const AsyncValue<std::optional<DiaryDay>> day = scope_.read(diaryDayProvider);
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
        return FormSheet::eventFilter(watched, event);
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
        saveButton()->setEnabled(!refused);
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

    FigureField* energy_;
    FigureField* protein_;
    FigureField* carbs_;
    FigureField* fat_;
    QFrame* notePanel_;
    QLabel* note_;
    ProviderScope& scope_;
    int dayListener_ = 0;
    QString energyOnEntry_;
    bool seeded_ = false;
};

BottomSheet* showSheet(QWidget* context, QWidget* content, QWidget* focus = nullptr) {
    BottomSheet* sheet = showDiarySheet(context, content);
    if (focus) focus->setFocus(Qt::OtherFocusReason);
    return sheet;
}

}  // namespace

BottomSheet* showEditDiaryItemSheet(QWidget* context, ProviderScope& scope, const DiaryItem& item) {
    return showSheet(context, new EditDiaryItemSheet(scope, item));
}

BottomSheet* showQuickMacroSheet(QWidget* context, ProviderScope& scope, MealSlotChoice slot) {
    return (new QuickMacroSheet(scope, slot))->showFrom(context);
}

BottomSheet* showMacroGoalSheet(QWidget* context, ProviderScope& scope) {
    return (new MacroGoalSheet(scope))->showFrom(context);
}

}  // namespace tvl
