/*
 * Builds an editable form over one stored profile and writes it back as a single set of changes.
 * The constructor creates the widgets and then runs rebuild(), which watches the profile provider
 * and hands the first profile it gets to load(). From there, edit handlers update the screen's own
 * fields or leave the value in the widget, and call markDirty(), while checkHeight() judges the
 * height fields; both end in updateSave(), which decides whether Save can be pressed. save()
 * gathers the fields and widgets into a companion and passes it to the repository through
 * runAction. Much of the code depends on telling user edits apart from values the screen sets
 * itself.
 */
#include "features/settings/profile_screen.h"

#include "domain/body/body_metrics.h"
#include "domain/units/plausible_ranges.h"
#include "domain/training/one_rep_max.h"
#include "features/common/height_entry.h"
#include "features/common/page_navigation.h"
#include "features/common/write_action.h"
#include "features/settings/settings_widgets.h"
#include "platform/text/number_format.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/centred_column.h"
#include "platform/ui/chips.h"
#include "platform/ui/empty_state.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/section_label.h"
#include "platform/ui/segmented_button.h"
#include "platform/ui/theme_host.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <iterator>

namespace tvl {

namespace {

constexpr int kColumnMax = 720;

// The position in this table is also the chip's index in the group: the chips are added in this
// order, the change handler looks the value up by index, and load() searches for the index by
// value. Reordering the rows moves the chips but keeps all three in step.
const std::pair<const char*, SexValue> kSexes[] = {
    {"Female", SexValue::female}, {"Male", SexValue::male}, {"Prefer not to say", SexValue::unspecified}};

// A section heading in capitals, with more room above it than below.
void addHeading(QVBoxLayout* column, const QString& text, QWidget* parent) {
    column->addSpacing(20);
    column->addWidget(new SectionLabel(text.toUpper(), parent));
    column->addSpacing(8);
}

// The title of an activity level's row: "Sedentary  ×1.2".
QString activityTitle(ActivityLevel level) {
    return ActivityLevels::label(level) + QStringLiteral("  \u00D7") + shortestRoundTrip(ActivityLevels::multiplier(level));
}

// Puts the need for a body-fat figure into the choice itself, so the user sees it before picking
// an equation that depends on one.
QString bmrChoiceText(BmrFormula formula) {
    QString text = BmrFormulas::label(formula);
    if (BmrFormulas::needsBodyFat(formula)) text += QStringLiteral(" \u2014 needs a body-fat figure");
    return text;
}

// A drop-down across the column that elides a choice too long for it rather than widening the page.
QComboBox* choiceBox(const QString& name, const QString& accessible, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessible);
    // With this policy the width hint comes from the minimum length of 8 characters set below and
    // not from the longest item. The expanding size policy then stretches the box over whatever
    // width the column has.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

// A segmented control that scrolls sideways when the column is narrower than it.
QScrollArea* sidewaysScroller(SegmentedButton* control, QWidget* parent) {
    // The control's height is read once in this function, so callers add all their segments before
    // passing it in. The scroll area takes ownership of the control through setWidget().
    auto* scroll = new QScrollArea(parent);
    scroll->setWidget(control);
    // setWidget() turns background filling on, which would square off the control's rounded ends.
    control->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // Keeps the control at its own size. A resizable widget would be fitted to the viewport where
    // its minimum size allows, instead of overflowing and being scrolled.
    scroll->setWidgetResizable(false);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Two pixels more than the control asks for: a size hint of 40 gives a scroller 42 high.
    scroll->setFixedHeight(control->sizeHint().height() + 2);
    return scroll;
}

}  // namespace

ProfileScreen::ProfileScreen(ProviderScope& scope, MedicalSectionFactory medicalSection, QWidget* parent)
    : RecordPage(scope, QStringLiteral("profile"), QStringLiteral("Your profile"), parent, &TvlTextTheme::bodyMedium),
      medicalSection_(std::move(medicalSection)) {
    setObjectName(QStringLiteral("profileScreen"));
    save_ = new TvlButton(QStringLiteral("Save"), TvlButton::Variant::text, appBar());
    save_->setObjectName(QStringLiteral("profileSave"));
    // Stays disabled until updateSave() finds a loaded, changed form with an acceptable height.
    save_->setEnabled(false);
    connect(save_, &QPushButton::clicked, this, &ProfileScreen::save);
    appBar()->addTrailingWidget(save_);

    setEmptyState(QString(), QString(),
                  QStringLiteral("There is no profile yet. One is created when you finish setting the application up."));
    emptyState()->textLabel()->setObjectName(QStringLiteral("profileMissing"));
    // Adds the two 16-pixel side margins set on the next line to the column's limit: 752 less 32
    // leaves 720 for the form.
    setMaxContentWidth(kColumnMax + 32);
    setColumnSpacing(QMargins(16, 0, 16, 32), 0);
    form_ = buildForm();
    column()->addWidget(form_);
    setFocusPolicy(Qt::StrongFocus);
    // Has to come last, because a profile that is already available is loaded at once, and load()
    // writes into the widgets buildForm() made and updateSave() touches the Save button.
    rebuild();
}

ProfileScreen::~ProfileScreen() = default;

// Creates the widgets empty or at a default and connects their handlers; load() fills in the
// values later. The form is made without a parent and gets one when the constructor adds it to the
// page's column. Where Qt offers a signal that fires for user input alone, such as textEdited,
// activated or idClicked, the handler uses it, so filling the form does not count as an edit.
QWidget* ProfileScreen::buildForm() {
    auto* form = new QWidget();
    form->setObjectName(QStringLiteral("profileForm"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    addHeading(column, QStringLiteral("Name"), form);
    name_ = new QLineEdit(form);
    name_->setObjectName(QStringLiteral("profileName"));
    name_->setAccessibleName(QStringLiteral("Name"));
    // No more than the name column holds, so a long name is cut where it is typed rather than failing the save.
    name_->setMaxLength(UserProfilesTable::kDisplayNameLength.maximum);
    // The setText() call inside this handler does not emit textEdited, so trimming the text cannot
    // call the handler again.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) {
        // The cut at the cap may fall inside a surrogate pair; half a character would not read back.
        if (t.size() == name_->maxLength() && t.back().isHighSurrogate()) name_->setText(t.chopped(1));
        markDirty();
    });
    column->addWidget(name_);

    addHeading(column, QStringLiteral("Units"), form);
    units_ = new SegmentedButton(form);
    units_->setObjectName(QStringLiteral("profileUnits"));
    units_->setAccessibleName(QStringLiteral("Units"));
    units_->addSegment(QStringLiteral("lb / ft\u00B7in"));
    units_->addSegment(QStringLiteral("kg / cm"));
    units_->setSelected(1);
    connect(units_, &SegmentedButton::changed, this, [this] {
        const int i = units_->selectedIndex();
        // A negative index means no segment is selected, which is not a choice of units, so the
        // current system stays.
        if (i < 0) return;
        chooseUnitSystem(i == 1 ? UnitSystemValue::metric : UnitSystemValue::usCustomary);
    });
    column->addWidget(sidewaysScroller(units_, form));
    column->addSpacing(6);
    column->addWidget(helpText(QStringLiteral("Everything is stored in one canonical unit and converted only for "
                                              "display, so switching never alters a recorded value."),
                               form, &TvlPalette::textMuted));

    addHeading(column, QStringLiteral("Calories"), form);
    energy_ = new SegmentedButton(form);
    energy_->setObjectName(QStringLiteral("profileEnergyUnit"));
    energy_->setAccessibleName(QStringLiteral("Calories"));
    energy_->addSegment(QStringLiteral("kcal"));
    energy_->addSegment(QStringLiteral("kJ"));
    energy_->setSelected(0);
    connect(energy_, &SegmentedButton::changed, this, [this] {
        const int i = energy_->selectedIndex();
        if (i < 0) return;
        // The unit is kept as the text that save() writes, so "kj" and "kcal" here must match what
        // load() compares against.
        energyUnit_ = i == 1 ? QStringLiteral("kj") : QStringLiteral("kcal");
        markDirty();
    });
    column->addWidget(sidewaysScroller(energy_, form));

    addHeading(column, QStringLiteral("Height"), form);
    auto* heights = new QHBoxLayout();
    heights->setSpacing(12);
    cm_ = heightField(NumberField::Mode::decimal, QStringLiteral("cm"), QStringLiteral("profileHeightCm"), form);
    cm_->setMaxDecimals(6);
    // Feet take whole numbers, so any fraction of a height has to go into the inches field, which
    // accepts decimals.
    feet_ = heightField(NumberField::Mode::integer, QStringLiteral("ft"), QStringLiteral("profileHeightFeet"), form);
    inches_ = heightField(NumberField::Mode::decimal, QStringLiteral("in"), QStringLiteral("profileHeightInches"), form);
    inches_->setMaxDecimals(6);
    inches_->setPlaceholderText(QString());
    for (NumberField* f : {cm_, feet_, inches_}) {
        // A number field caps what it takes; a long run of digits is a slip, not a height.
        f->setMaxLength(12);
        heights->addWidget(f, 1);
        // showHeight() fills these fields with setText(), which does not emit textEdited. That
        // keeps heightEdited_ false after a load or a unit switch, and save() relies on this to
        // leave the stored height alone.
        connect(f, &QLineEdit::textEdited, this, [this] {
            heightEdited_ = true;
            checkHeight();
            markDirty();
        });
    }
    column->addLayout(heights);
    heightError_ = plainLabel(QString(), form, QStringLiteral("profileHeightError"));
    heightError_->setWordWrap(true);
    followTextStyle(*heightError_, &TvlTextTheme::bodySmall, &TvlPalette::danger);
    heightError_->hide();
    reserveMessageLine(*heightError_);
    column->addSpacing(6);
    column->addWidget(heightError_);

    addHeading(column, QStringLiteral("Date of birth"), form);
    auto* birthRow = new QHBoxLayout();
    birthRow->setSpacing(8);
    // Created without text because showBirthDate() supplies either the date or the optional hint.
    birth_ = new TvlButton(QString(), TvlButton::Variant::outlined, form);
    birth_->setObjectName(QStringLiteral("profileBirthDate"));
    birth_->setGlyph(icon(u"calendar_today"));
    connect(birth_, &QPushButton::clicked, this, &ProfileScreen::openBirthDatePicker);
    birthRow->addWidget(birth_);
    clearBirth_ = new TvlButton(QStringLiteral("Clear"), TvlButton::Variant::text, form);
    clearBirth_->setObjectName(QStringLiteral("profileBirthDateClear"));
    connect(clearBirth_, &QPushButton::clicked, this, [this] {
        birthDate_.reset();
        showBirthDate();
        markDirty();
        // showBirthDate() has just hidden the Clear button that held the focus. Moving the focus
        // to the date button keeps keyboard users in the same row.
        birth_->setFocus(Qt::OtherFocusReason);
    });
    birthRow->addWidget(clearBirth_);
    birthRow->addStretch(1);
    column->addLayout(birthRow);

    addHeading(column, QStringLiteral("Sex"), form);
    column->addWidget(helpText(QStringLiteral("Used only as an input to the calorie and body-composition equations, "
                                              "which were derived on sex-stratified samples. Left unspecified, those "
                                              "particular estimates are not shown rather than guessed."),
                               form, &TvlPalette::textMuted));
    column->addSpacing(10);
    auto* chipsHolder = new QWidget(form);
    auto* flow = new FlowLayout(chipsHolder, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    sex_ = new ChipGroup(this);
    for (const auto& [label, value] : kSexes) {
        auto* chip = new TvlChip(QString::fromLatin1(label), TvlChip::Kind::choice, chipsHolder);
        chip->setObjectName(QStringLiteral("profileSex_") + enumName(value));
        flow->addWidget(chip);
        sex_->addChip(chip);
    }
    connect(sex_, &ChipGroup::changed, this, [this](int index) {
        // Guards the table lookup below: an index of -1, for no chip chosen, would read outside
        // kSexes.
        if (index < 0 || index >= static_cast<int>(std::size(kSexes))) return;
        sexValue_ = kSexes[index].second;
        markDirty();
    });
    column->addWidget(chipsHolder);

    addHeading(column, QStringLiteral("Activity level"), form);
    column->addWidget(helpText(QStringLiteral("Multiplies a resting-rate estimate to give a daily total. These "
                                              "multipliers are practitioner convention rather than a measurement of "
                                              "you, and the result is a starting figure to adjust against what "
                                              "actually happens to your weight."),
                               form, &TvlPalette::textMuted));
    column->addSpacing(10);
    activity_ = new QButtonGroup(this);
    auto* activityColumn = new QVBoxLayout();
    activityColumn->setSpacing(0);
    // Each radio button's id is the numeric value of its level. load() checks a button by that id
    // and save() casts the checked id back, so the two must keep using the same conversion.
    for (ActivityLevel level : ActivityLevels::all()) {
        addRadioEntry(activityColumn, activity_, static_cast<int>(level),
                      QStringLiteral("profileActivity_") + ActivityLevels::name(level), activityTitle(level),
                      ActivityLevels::description(level));
    }
    connect(activity_, &QButtonGroup::idClicked, this, [this] { markDirty(); });
    column->addLayout(activityColumn);

    addHeading(column, QStringLiteral("Preferred equations"), form);
    column->addWidget(helpText(QStringLiteral("Whichever you choose, the name of the equation is shown beside every "
                                              "number it produced."),
                               form, &TvlPalette::textMuted));
    column->addSpacing(10);
    column->addWidget(new StyledLabel(QStringLiteral("Resting calories (BMR)"), &TvlTextTheme::labelMedium, &TvlPalette::textMuted, form, QStringLiteral("profileBmrLabel")));
    column->addSpacing(4);
    bmr_ = choiceBox(QStringLiteral("profileBmrFormula"), QStringLiteral("Resting calories (BMR)"), form);
    // The formula's enum value travels as item data, so load() finds the entry with findData() and
    // save() reads it with currentData(). Neither depends on the order of the list.
    for (BmrFormula formula : BmrFormulas::all()) bmr_->addItem(bmrChoiceText(formula), static_cast<int>(formula));
    // activated also fires when the user picks the entry that was already current, so that marks
    // the form as changed too.
    connect(bmr_, &QComboBox::activated, this, [this] { markDirty(); });
    column->addWidget(bmr_);
    column->addSpacing(12);
    column->addWidget(new StyledLabel(QStringLiteral("Predicted one-rep max"), &TvlTextTheme::labelMedium, &TvlPalette::textMuted, form, QStringLiteral("profileOneRmLabel")));
    column->addSpacing(4);
    oneRm_ = choiceBox(QStringLiteral("profileOneRmFormula"), QStringLiteral("Predicted one-rep max"), form);
    for (OneRepMaxFormula formula : oneRepMaxFormulas()) {
        oneRm_->addItem(oneRepMaxFormulaLabel(formula), static_cast<int>(formula));
    }
    connect(oneRm_, &QComboBox::activated, this, [this] { markDirty(); });
    column->addWidget(oneRm_);

    addHeading(column, QStringLiteral("Notes"), form);
    notes_ = new QPlainTextEdit(form);
    notes_->setObjectName(QStringLiteral("profileNotes"));
    notes_->setAccessibleName(QStringLiteral("Notes"));
    notes_->setPlaceholderText(QStringLiteral("Anything you want kept with your profile."));
    // Tab moves on to the next control instead of typing a tab character, so the keyboard does not
    // get stuck in the notes.
    notes_->setTabChangesFocus(true);
    // The box may grow from two lines of text to six, with 16 pixels added for its surroundings.
    // At a line spacing of 20 that is 56 to 136 pixels.
    const int line = QFontMetrics(notes_->font()).lineSpacing();
    notes_->setMinimumHeight(2 * line + 16);
    notes_->setMaximumHeight(6 * line + 16);
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
        if (loaded_) markDirty();
    });
    column->addWidget(notes_);

    // Without a factory the heading is left out as well. A factory may also return null, in which
    // case the heading stands with nothing added beneath it.
    if (medicalSection_) {
        addHeading(column, QStringLiteral("Medical"), form);
        if (QWidget* medical = medicalSection_(form)) column->addWidget(medical);
    }
    column->addStretch(1);
    return form;
}

void ProfileScreen::rebuild() {
    // Watching, as opposed to a single read, is what brings rebuild() back when the profile
    // arrives after the screen has opened.
    const AsyncValue<std::optional<UserProfile>>& profile = watch(primaryProfileProvider);
    const bool present = profile.hasData() && profile.value().has_value();
    // Filled once; whatever the stream brings later (the row a save wrote, too) leaves the form and Save as they are.
    if (!loaded_ && present) {
        load(*profile.value());
        updateSave();
    }
    // Tests loaded_ and not the current value, so a form already being edited stays on screen even
    // if the provider later has no profile to give.
    if (loaded_) {
        showContent();
    } else {
        showEmpty();
    }
}

// Copies the stored row into the widgets and the screen's own fields. It sets loaded_ first and
// clears the two edit flags last, so anything flagged while filling is wiped at the end. rebuild()
// calls updateSave() afterwards to bring the button in line.
void ProfileScreen::load(const UserProfile& profile) {
    loaded_ = true;
    profileUuid_ = profile.uuid;
    name_->setText(profile.displayName);
    {
        // loaded_ is already true here, so without the blocker the textChanged handler would treat
        // filling the notes as an edit and enable Save part-way through.
        const QSignalBlocker block(notes_);
        notes_->setPlainText(profile.notes.value_or(QString()));
    }
    sexValue_ = profile.sex;
    // Finds the chip for the stored value; male, for example, is at index 1. If no row matched, no
    // chip would be checked and sexValue_ would still hold the stored value for the next save.
    for (int i = 0; i < static_cast<int>(std::size(kSexes)); ++i) {
        if (kSexes[i].second != sexValue_) continue;
        const QSignalBlocker block(sex_);
        sex_->setCheckedIndex(i);
    }
    if (profile.birthDate) birthDate_ = QDateTime::fromMSecsSinceEpoch(*profile.birthDate).date();
    showBirthDate();
    // Set before the control is updated and before showHeight() runs, since showHeight() uses it
    // to choose which height fields to fill and show.
    unitSystem_ = profile.unitSystem;
    {
        const QSignalBlocker block(units_);
        units_->setSelected(unitSystem_ == UnitSystemValue::metric ? 1 : 0);
    }
    // Any stored text other than "kj" is taken as kcal, and the next save writes that back.
    energyUnit_ = profile.energyUnit == QStringLiteral("kj") ? QStringLiteral("kj") : QStringLiteral("kcal");
    {
        const QSignalBlocker block(energy_);
        energy_->setSelected(energyUnit_ == QStringLiteral("kj") ? 1 : 0);
    }
    // A name that is not recognised falls back to a default, here and for both equations below.
    // The fallback appears as a normal choice and is written by the next save, even if the user
    // changed something else.
    const ActivityLevel level = ActivityLevels::byName(profile.activityLevel).value_or(ActivityLevel::moderate);
    checkOnly(activity_, static_cast<int>(level));
    const BmrFormula bmr = BmrFormulas::byName(profile.preferredBmrFormula).value_or(BmrFormula::mifflinStJeor);
    bmr_->setCurrentIndex(bmr_->findData(static_cast<int>(bmr)));
    const OneRepMaxFormula oneRm =
        oneRepMaxFormulaByName(profile.preferredOneRmFormula).value_or(OneRepMaxFormula::epley);
    oneRm_->setCurrentIndex(oneRm_->findData(static_cast<int>(oneRm)));
    showHeight(profile.heightCm);
    dirty_ = false;
    heightEdited_ = false;
}

// Ignores signals that arrive before a profile is loaded, when there is nothing to save over. It
// does not compare with the stored values, so typing a letter and deleting it again still counts
// as a change.
void ProfileScreen::markDirty() {
    if (!loaded_) return;
    dirty_ = true;
    updateSave();
}

// heightPlausible_ starts out true, so a profile whose height is left alone can still be saved
// after other edits. Code that changes one of these three flags has to call this afterwards, or
// the button shows an old state.
void ProfileScreen::updateSave() { save_->setEnabled(loaded_ && dirty_ && heightPlausible_); }

// Reads the fields of the current unit system, so the result is meaningful only while unitSystem_
// matches the fields that are filled.
std::optional<double> ProfileScreen::fieldHeight() const {
    const bool metric = unitSystem_ == UnitSystemValue::metric;
    return heightCmFromFields(unitSystem_, (metric ? cm_ : feet_)->text(), inches_->text());
}

void ProfileScreen::showHeight(std::optional<double> cm) {
    const bool metric = unitSystem_ == UnitSystemValue::metric;
    cm_->setVisible(metric);
    feet_->setVisible(!metric);
    inches_->setVisible(!metric);
    const auto [height, inches] = heightFieldTexts(unitSystem_, cm);
    // The main field of the system not in use is emptied, so no old number is left there to
    // reappear after a later switch.
    cm_->setText(metric ? height : QString());
    feet_->setText(metric ? QString() : height);
    inches_->setText(inches);
    checkHeight();
}

void ProfileScreen::checkHeight() {
    const bool metric = unitSystem_ == UnitSystemValue::metric;
    // Judges the text as it stands, whether typed or filled in by showHeight(), because both paths
    // end here.
    heightPlausible_ = heightFieldsAcceptable(unitSystem_, (metric ? cm_ : feet_)->text(), inches_->text());
    heightError_->setText(heightPlausible_ ? QString() : heightRangeText(unitSystem_));
    heightError_->setVisible(!heightPlausible_);
    // Sets or clears the error mark on all three fields, hidden ones included, so a field does not
    // come back after a unit switch with a mark from an earlier check.
    for (QLineEdit* f : {static_cast<QLineEdit*>(cm_), static_cast<QLineEdit*>(feet_),
                         static_cast<QLineEdit*>(inches_)}) {
        setFieldError(*f, !heightPlausible_);
    }
    updateSave();
}

void ProfileScreen::chooseUnitSystem(UnitSystemValue system) {
    // Choosing the system already in use changes nothing and must not mark the form as changed. It
    // also covers a change signal for a value that load() has already stored.
    if (system == unitSystem_) return;
    // The height must be read before unitSystem_ changes. With "180" in the cm field, reading
    // first gives 180, which showHeight() then presents as roughly 5 ft 10.9 in. Reading
    // afterwards would look in the empty feet and inches fields and lose the height.
    const std::optional<double> height = fieldHeight();
    unitSystem_ = system;
    markDirty();
    showHeight(height);
}

void ProfileScreen::showBirthDate() {
    birth_->setText(birthDate_ ? birthDate_->toString(QStringLiteral("yyyy-MM-dd"))
                               : QStringLiteral("Optional \u2014 used for age-based estimates"));
    // Clear is offered only while there is a date to remove.
    clearBirth_->setVisible(birthDate_.has_value());
}

void ProfileScreen::openBirthDatePicker() {
    // Today's date comes from the clock provider and not straight from the system, so the picker
    // follows whatever clock the application runs on. A picked day changes the form's copy alone;
    // the profile row waits for save().
    pickBirthDate(this, read(clockProvider)->today(), birthDate_, [this](const QDate& day) {
        birthDate_ = day;
        showBirthDate();
        markDirty();
    });
}

void ProfileScreen::save() {
    // Being public, save() can be called without the button, so it repeats two of the button's
    // conditions. It does not ask for dirty_, so a direct call on an unchanged form still writes.
    if (!loaded_ || !heightPlausible_) return;
    // Trimming comes before the empty check, so a name made of spaces is refused, and "  Ann " is
    // stored as "Ann".
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        OverlayHost::of(this).showSnackBar(QStringLiteral("A name is needed to save."));
        return;
    }
    UserProfilesCompanion changes;
    changes.displayName = name;
    changes.sex = sexValue_;
    // A cleared date is sent as an explicit null, which removes the stored one; leaving the field
    // unset would keep it.
    changes.birthDate = birthDate_ ? Value<qint64>(QDateTime(*birthDate_, QTime(0, 0)).toMSecsSinceEpoch())
                                   : Value<qint64>(std::nullopt);
    // Only a typed height is written: one shown after a unit switch is rounded for display.
    if (heightEdited_) {
        const std::optional<double> height = fieldHeight();
        // Here null means the user emptied the height fields. When heightEdited_ is false the
        // companion's height stays unset, which is different: the stored value is then left alone.
        changes.heightCm = height ? Value<double>(*height) : Value<double>(std::nullopt);
    }
    changes.unitSystem = unitSystem_;
    changes.energyUnit = energyUnit_;
    // checkedId() gives -1 when no button is checked, and that must not be cast to a level.
    const int level = activity_->checkedId();
    changes.activityLevel =
        ActivityLevels::name(level >= 0 ? static_cast<ActivityLevel>(level) : ActivityLevel::moderate);
    changes.preferredBmrFormula = BmrFormulas::name(static_cast<BmrFormula>(bmr_->currentData().toInt()));
    changes.preferredOneRmFormula =
        oneRepMaxFormulaName(static_cast<OneRepMaxFormula>(oneRm_->currentData().toInt()));
    const QString notes = notes_->toPlainText().trimmed();
    // Blank notes are stored as null, and load() turns null back into empty text, so the two look
    // the same in the form.
    changes.notes = notes.isEmpty() ? Value<QString>(std::nullopt) : Value<QString>(notes);

    // The write works on its own copies of the repository pointer, the uuid and the changes, so it
    // does not need the screen to stay open.
    std::shared_ptr<ProfileRepository> repo = read(profileRepositoryProvider);
    const QString uuid = profileUuid_;
    QPointer<ProfileScreen> self(this);
    // The form and Save wait for the write; a failure shows its message and leaves the form as typed, still dirty.
    runAction(
        OverlayHost::of(this), {save_, form_},
        [repo, uuid, changes] { return repo->updateProfile(uuid, changes); },
        [self] {
            // The screen may have been closed while the write ran; the QPointer is then null and
            // there is no form left to update.
            if (!self) return;
            // Clearing the flag is right only because the form waits during the write. If it could
            // be edited meanwhile, those edits would be marked as saved without having been
            // written.
            self->dirty_ = false;
            // Cleared as well, so that a later save of, say, a new name does not write the height
            // again.
            self->heightEdited_ = false;
            self->updateSave();
            OverlayHost::of(self).showSnackBar(QStringLiteral("Profile saved."));
        });
}


}  // namespace tvl
