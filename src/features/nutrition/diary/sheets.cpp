/*
 * Builds three bottom-sheet forms for the nutrition diary: one changes an existing entry, one logs
 * figures typed without a food, and one sets the daily targets. A constructor lays out the
 * FigureFields, and an edit in one of them ends in that class's sync(), which turns the save
 * button on or off from what the fields now hold. Saving reads the fields again and returns the
 * future of a write made through nutritionActionsProvider, with a blank figure passed on as a
 * missing value rather than zero. The sheets keep a reference to the ProviderScope, so the scope
 * has to outlive them, and those that listen to a provider unlisten in their destructor.
 */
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

// Checks each figure entry, showing or clearing its note, and answers the first refused one's edit, or none.
QWidget* diaryFirstRefused(const QList<FigureField*>& figures) {
    // The loop runs to the end even after a refusal, so the notes of later fields are brought up
    // to date too. With protein accepted and both carbs and fat refused, two notes show and the
    // carbs edit is returned.
    QWidget* first = nullptr;
    for (FigureField* f : figures) {
        // read() has to stay on the left of the &&. With !first tested first, the fields after the
        // first refused one would not be read and their notes would go stale.
        if (!f->read().ok && !first) first = f->edit();
    }
    return first;
}

// --- edit an entry -------------------------------------------------------------------------------------------------

// A form of the toolkit over figure entries that say themselves what they refuse: a quick entry's figures, or a
// food's weight. Save waits for something it can store.
class EditDiaryItemSheet final : public FormSheet {
public:
    // Chooses one of two layouts by the kind of entry. A quick entry gets a label, three macros
    // and calories; another entry gets a single weight field, since its macros follow from the
    // weight. The pointers of the layout not built stay null, so the other methods test quick_
    // before they touch a field.
    EditDiaryItemSheet(ProviderScope& scope, DiaryItem item)
        : FormSheet(QStringLiteral("editDiaryItemSheet"), QStringLiteral("Edit entry")), scope_(scope),
          item_(std::move(item)) {
        titleLabel()->setObjectName(QStringLiteral("sheetTitle"));
        // An ad hoc label marks an entry that was logged as bare figures. This is decided once,
        // and valid(), write() and the destructor depend on it.
        quick_ = item_.item.adHocLabel.has_value();
        QList<FigureField*> figures;
        if (quick_) {
            label_ = addText(QStringLiteral("What was it?"), QStringLiteral("labelField"),
                             {.required = false, .maxChars = 120});
            label_->setText(item_.name);
            auto* macroRow = new QWidget;
            auto* macros = new QHBoxLayout(macroRow);
            macros->setContentsMargins(0, 0, 0, 0);
            protein_ = field(QStringLiteral("Protein"), QStringLiteral("g"), 1000, QStringLiteral("protein"),
                             item_.proteinG());
            carbs_ = field(QStringLiteral("Carbs"), QStringLiteral("g"), kEntryMacroGramsRange.max,
                           QStringLiteral("carbs"), item_.carbG());
            fat_ = field(QStringLiteral("Fat"), QStringLiteral("g"), kEntryMacroGramsRange.max, QStringLiteral("fat"),
                         item_.fatG());
            // field() creates these without a parent; adding them to the layout makes macroRow
            // their parent.
            for (FigureField* f : {protein_, carbs_, fat_}) macros->addWidget(f, 1);
            addWidget(macroRow);
            energy_ = field(QStringLiteral("Calories"), QStringLiteral("kcal"), kEntryEnergyKcalRange.max,
                            QStringLiteral("energy"), item_.energyKcal());
            addWidget(energy_);
            figures = {protein_, carbs_, fat_, energy_};
        } else {
            // Registered for weight entries alone, because quick entries show no unit that depends
            // on the setting. The destructor mirrors this condition, and the two must stay in
            // step.
            unitsListener_ = scope_.listen(unitSystemProvider, [this] { rebuildSoon([this] { showUnit(); }); });
            const UnitSystem units = scope_.read(unitSystemProvider);
            const bool metric = units == UnitSystem::metric;
            // The limit is stored in grams, so for ounces it is divided and rounded down; a
            // whole-ounce limit then cannot convert back to more grams than allowed. If the limit
            // were 5000 g, 5000 / 28.35 is about 176.4, giving 176 oz, or roughly 4990 g.
            const double most = metric ? kEntryGramsRange.max : std::floor(kEntryGramsRange.max / kGramsPerOunce);
            weight_ = new FigureField(QStringLiteral("Weight"), metric ? QStringLiteral("g") : QStringLiteral("oz"), most,
                                      QStringLiteral("weight"));
            weight_->setLargest(most, perEntryLimitText(most, metric ? QStringLiteral("g") : QStringLiteral("oz")));
            // The stored weight is filled in before edited is connected, so opening the sheet
            // cannot call sync() while the form is still half built.
            weight_->setText(metric ? roundedText(item_.grams) : formatFixedOz(item_.grams));
            connect(weight_, &FigureField::edited, this, [this] { sync(); });
            // Focus given to the field as a whole lands in its line edit, where typing happens.
            weight_->setFocusProxy(weight_->edit());
            addChecked(weight_, [this] { return weight_->read().ok; });
            addWidget(new StyledLabel(QStringLiteral("The macros are worked out from this weight, so changing it changes them too."), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, nullptr, QStringLiteral("weightNote")));
            figures = {weight_};
        }
        if (quick_) {
            // The list is captured by value because the local one ends with the constructor, while
            // this check runs at a later save. The pointers in it refer to the sheet's own fields.
            addCheck([figures] { return diaryFirstRefused(figures); });
        }
        for (FigureField* f : figures) {
            connect(f->edit(), &QLineEdit::returnPressed, this, [this] { save(); });
        }
        cancelButton()->setObjectName(QStringLiteral("cancel"));
        saveButton()->setObjectName(QStringLiteral("save"));
        setSave(QStringLiteral("Save"), [this] { return write(); });
        // Sets the button's first state from the filled-in values, as none of the edits that
        // normally trigger this has happened yet.
        sync();
    }
    ~EditDiaryItemSheet() override {
        if (!quick_) scope_.unlisten(unitSystemProvider, unitsListener_);
    }

private:
    // Cuts the last three characters off the formatted weight, leaving the figure for a field that
    // shows its unit separately. This ties it to the length of the ending weightText() writes for
    // US customary units.
    static QString formatFixedOz(double grams) { return weightText(grams, UnitSystem::usCustomary).chopped(3); }

    void showUnit() {
        weight_->setUnit(scope_.read(unitSystemProvider) == UnitSystem::metric ? QStringLiteral("g")
                                                                               : QStringLiteral("oz"));
    }

    // Makes one field of the quick layout, filled with the entry's present value. The text is set
    // before the connection is made, because sync() reads all four quick fields and some of them
    // are still null at that point.
    FigureField* field(const QString& caption, const QString& unit, double largest, const QString& name,
                       std::optional<double> initial) {
        auto* f = new FigureField(caption, unit, largest, name);
        f->setText(figureText(initial));
        connect(f, &FigureField::edited, this, [this] { sync(); });
        return f;
    }

    // Decides whether Save is enabled. For a quick entry one figure is enough, and the test is for
    // presence, not size: a typed 0 counts while a blank does not. A weight, in contrast, has to
    // be above zero.
    bool valid() const {
        if (quick_) {
            const bool refused = energy_->isRefused() || protein_->isRefused() || carbs_->isRefused() ||
                                 fat_->isRefused();
            return !refused && (energy_->value() || protein_->value() || carbs_->value() || fat_->value());
        }
        return !weight_->isRefused() && weight_->value() && *weight_->value() > 0;
    }

    void sync() { saveButton()->setEnabled(valid()); }

    // Sends the change to the repository actions under the entry's uuid. Quick figures go as
    // optionals, so clearing a field passes on no value for it instead of 0.
    QFuture<void> write() const {
        const std::shared_ptr<NutritionActions> actions = scope_.read(nutritionActionsProvider);
        if (quick_) {
            return actions->editQuickMacros(item_.item.uuid, label_->edit()->text(), energy_->value(),
                                            protein_->value(), carbs_->value(), fat_->value());
        }
        // Dereferenced without a test, so a weight must be present by the time this runs. valid()
        // and the check registered in the constructor stand in front of it.
        const double typed = *weight_->value();
        // The action takes grams, so ounces are converted here: 4 oz becomes about 4 * 28.35 =
        // 113.4 g.
        const double grams = scope_.read(unitSystemProvider) == UnitSystem::metric ? typed : typed * kGramsPerOunce;
        return actions->setGrams(item_.item.uuid, grams);
    }

    ProviderScope& scope_;
    DiaryItem item_;
    bool quick_ = false;
    int unitsListener_ = 0;
    TextFormField* label_ = nullptr;
    FigureField* protein_ = nullptr;
    FigureField* carbs_ = nullptr;
    FigureField* fat_ = nullptr;
    FigureField* energy_ = nullptr;
    FigureField* weight_ = nullptr;
};

// --- quick entry ---------------------------------------------------------------------------------------------------

// A form of the toolkit over figure entries that say themselves what they refuse; Add waits for one figure.
class QuickMacroSheet final : public FormSheet {
public:
    // The macro fields and the calorie field are wired differently on purpose. A macro edit goes
    // through macrosChanged(), which may refill the calories, while a calorie edit marks that
    // figure as the user's own and ends the refilling.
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
            // Nothing sets this back to false, so once the calories have been edited later macro
            // changes leave them alone for the life of the sheet. It also means that the setText()
            // in macrosChanged() must not raise edited, or the first estimate would stop the ones
            // after it.
            energyTyped_ = true;
            sync();
        });
        addWidget(energy_);
        // The order of the list decides which refused field is answered first: the macros from
        // left to right, then the calories, as they stand on the sheet.
        addCheck([this] { return diaryFirstRefused({protein_, carbs_, fat_, energy_}); });
        for (FigureField* f : {protein_, carbs_, fat_, energy_}) {
            connect(f->edit(), &QLineEdit::returnPressed, this, [this] { save(); });
        }
        note_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, nullptr, QStringLiteral("estimateNote"));
        addWidget(note_);
        cancelButton()->setObjectName(QStringLiteral("cancel"));
        saveButton()->setObjectName(QStringLiteral("add"));
        // The calories are read from the field whether typed or estimated, so an estimate the user
        // leaves alone is logged as the entry's energy.
        setSave(QStringLiteral("Add"), [this] {
            return scope_.read(nutritionActionsProvider)
                ->logQuickMacros(mealSlotOf(slot_), label_->edit()->text(), energy_->value(), protein_->value(),
                                 carbs_->value(), fat_->value());
        });
        sync();
    }

private:
    // Counts a blank macro as zero, so a partly filled row still gives an estimate. Protein 30,
    // carbs 50 and fat 10 come to 120 + 200 + 90 = 410 kcal.
    double estimate() const {
        return 4 * protein_->value().value_or(0) + 4 * carbs_->value().value_or(0) + 9 * fat_->value().value_or(0);
    }

    // Keeps the calorie field in step with the macros until the user edits it. When the estimate
    // falls to zero the field is emptied rather than set to "0", because a 0 would count as a
    // figure in sync() and leave Add enabled with nothing entered.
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

    // Refreshes the note and the Add button together. If macros come to 410 kcal and the user
    // typed 500, the note reports the 410 and says the typed figure is kept; with untouched
    // calories it explains how the estimate is made. An estimate of zero hides the note.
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
        // Add needs one figure present and none refused. Presence is tested, not size, so a typed
        // 0 is enough.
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
    // Creates all the fields and the note panel before the closing rebuild(), which can fill the
    // fields and runs sync(), and sync() uses every one of them. If the diary day is not loaded
    // yet the sheet opens blank, and the listener seeds it when the day arrives.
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
        // The calorie field has its own check above, so this one covers the three macros and
        // answers the first refused of them.
        addCheck([this] { return diaryFirstRefused({protein_, carbs_, fat_}); });
        for (FigureField* f : {energy_, protein_, carbs_, fat_}) {
            f->setFocusProxy(f->edit());
            connect(f, &FigureField::edited, this, [this] { sync(); });
            connect(f->edit(), &QLineEdit::returnPressed, this, [this] { save(); });
            // The sheet watches the line edits for focus changes, because the figures are balanced
            // when a field is left and not at each keystroke. Half-typed numbers would otherwise
            // rewrite the other fields.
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
    // The listener's callback captures this sheet, so it has to be removed before the sheet is
    // gone.
    ~MacroGoalSheet() override { scope_.unlisten(diaryDayProvider, dayListener_); }

    MacroTargets current() const {
        return {energy_->value(), protein_->value(), carbs_->value(), fat_->value()};
    }

protected:
    // Seeds the fields from the day's goal once. The diary day can be reported again while the
    // sheet is open, and without seeded_ that would overwrite what the user has typed. The flag is
    // set even when the day has no goal, so a goal that appears later does not replace the typing
    // either.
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

    // Balances the figures as focus leaves a field. The calorie text is remembered on entry and
    // compared on exit, so passing through the field without changing it leaves the macros as they
    // are. Leaving a macro field makes no such comparison. The event always goes on to FormSheet,
    // so the line edits still handle their focus events.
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
    // Replaces all four figures at once. A missing value is passed through figureText() like the
    // others, and the closing sync() brings the note and the button up to date after the
    // programmatic change.
    void write(const MacroTargets& t) {
        energy_->setText(figureText(t.energyKcal));
        protein_->setText(figureText(t.proteinG));
        carbs_->setText(figureText(t.carbG));
        fat_->setText(figureText(t.fatG));
        sync();
    }

    // Needs calories above zero; a blank or zero figure leaves the macros untouched, so clearing
    // the energy target does not disturb them.
    void macrosFromEnergy() {
        const MacroTargets now = current();
        if (now.energyKcal && *now.energyKcal > 0) write(MacroBalance::fromEnergy(now, *now.energyKcal));
    }

    // Runs when at least one macro is present. With all three blank the calories stay, which lets
    // a user set an energy target alone.
    void energyFromMacros() {
        const MacroTargets now = current();
        if (now.proteinG || now.carbG || now.fatG) write(MacroBalance::fromMacros(now));
    }

    // Blank fields do not disable Save, since leaving a target out is allowed; a refused one does.
    // The note needs all three macros, as a total with one missing would be misleading, so it is
    // hidden otherwise.
    void sync() {
        const MacroTargets now = current();
        const bool refused = energy_->isRefused() || protein_->isRefused() || carbs_->isRefused() || fat_->isRefused();
        saveButton()->setEnabled(!refused);
        if (!now.proteinG || !now.carbG || !now.fatG) {
            notePanel_->hide();
            return;
        }
        const double implied = 4 * *now.proteinG + 4 * *now.carbG + 9 * *now.fatG;
        // A gap of up to 50 kcal is tolerated. Macros of 150, 200 and 60 g imply 600 + 800 + 540 =
        // 1940 kcal: a target of 1980 is 40 away and passes, while 2000 is 60 away and brings the
        // warning. A blank calorie target never disagrees.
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
        // A plain child widget does not paint its Window colour by itself, so without this the
        // fill set above would not show.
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
    // The calorie text when its field gained focus, compared in eventFilter() when focus leaves.
    QString energyOnEntry_;
    bool seeded_ = false;
};


}  // namespace

// The sheet takes its own copy of the item, so the caller's may go away while the sheet is open.
BottomSheet* showEditDiaryItemSheet(QWidget* context, ProviderScope& scope, const DiaryItem& item) {
    return (new EditDiaryItemSheet(scope, item))->showFrom(context);
}

BottomSheet* showQuickMacroSheet(QWidget* context, ProviderScope& scope, MealSlotChoice slot) {
    return (new QuickMacroSheet(scope, slot))->showFrom(context);
}

// The goal is not passed in: the sheet reads it from diaryDayProvider, and so edits the targets of
// the day the diary is showing.
BottomSheet* showMacroGoalSheet(QWidget* context, ProviderScope& scope) {
    return (new MacroGoalSheet(scope))->showFrom(context);
}

}  // namespace tvl
