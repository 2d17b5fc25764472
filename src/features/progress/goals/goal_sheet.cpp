/*
 * Builds the form for a new or existing goal and turns what is typed into a create or update call.
 * Choices (tracking kind, measurement track, exercise, metric, date) live in members; handlers
 * change them and then call refresh, which redraws labels, chips and sections from those members.
 * Provider changes enter through rebuild, which reloads units and tracks, fills an edited goal's
 * fields a single time and ends in refresh. Numbers cross between the user's units and stored
 * units through display(), so fields, unit labels and write agree on one conversion. The widgets
 * must exist before setDate or rebuild runs.
 */
#include "features/progress/goals/goal_sheet.h"

#include "features/common/exercise_picker.h"
#include "features/common/write_action.h"
#include "features/progress/goals/goal_texts.h"
#include "features/progress/photos/photo_texts.h"
#include "platform/ui/button.h"
#include "platform/ui/calendar.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/section_label.h"
#include "platform/ui/segmented_button.h"
#include "platform/ui/text_style.h"
#include "state/profile/profile_providers.h"
#include "state/progress/progress_providers.h"
#include "state/services/platform_providers.h"
#include "state/training/training_providers.h"
#include "platform/futures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tvl {

namespace {

// Shared by the number fields' length limit and readGoalNumber, which refuses longer text.
// Lowering it for one alone would let the user type numbers that are then read as none.
constexpr int kNumberLength = 12;

// Both lists run in the order of the segments added in the constructor, since a selected index is
// looked up here directly. The strings are also what write stores as the goal's unit, so
// reordering or renaming an entry needs the same care as a change to stored data.
const QStringList kStrengthMetrics{QStringLiteral("kg"), QStringLiteral("reps"), QStringLiteral("1rm")};
const QStringList kStreakMetrics{QStringLiteral("training"), QStringLiteral("food"), QStringLiteral("logging")};

// Built anew on each call because the result depends on the unit system, which can change while
// the sheet is open.
MeasurementDisplay displayOf(const MeasurementDefinition& d, UnitSystem system) {
    return MeasurementDisplay(d.quantityKind, d.canonicalUnit, system);
}

// A number field of the sheet: digits and points only, read with readGoalNumber. Two points are typed as they come
// and read as no number, so the field says nothing of them.
TextFormField* goalNumberField(const QString& label, const QString& name) {
    auto* field = new TextFormField(label, name, {.required = false, .maxChars = kNumberLength, .placeholder = label});
    QLineEdit* edit = field->edit();
    // The pattern also matches empty text, so the field can be cleared. The edit owns the
    // validator and deletes it with itself.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

QLabel* smallNote(const QString& text, QWidget* parent, const QString& name = {}) {
    auto* label = new StyledLabel(text, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, parent);
    if (!name.isEmpty()) label->setObjectName(name);
    return label;
}

}  // namespace

std::optional<double> readGoalNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kNumberLength) return std::nullopt;
    for (QChar c : trimmed) {
        if (!c.isDigit() && c != QLatin1Char('.')) return std::nullopt;
    }
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// These strings are compared again when a stored goal is opened: "measurement" hides the current
// value field and "strength" decides on the mass display. There is no default case, so a compiler
// can warn when a new enumerator is not handled.
QString GoalSheet::kindFor(Tracking tracking) {
    switch (tracking) {
    case Tracking::measurement: return QStringLiteral("measurement");
    case Tracking::strength: return QStringLiteral("strength");
    case Tracking::consistency: return QStringLiteral("consistency");
    case Tracking::manual: break;
    }
    return QStringLiteral("custom");
}

// The base class is initialised before goal_, so the heading still sees the parameter before it is
// moved from. The body must use goal_ from then on.
GoalSheet::GoalSheet(ProviderScope& scope, std::optional<UserGoal> goal, QWidget* parent)
    : FormSheet(QStringLiteral("goalSheet"), goal ? QStringLiteral("Goal") : QStringLiteral("New goal"), parent),
      scope_(scope), goal_(std::move(goal)) {
    if (goal_ && goal_->targetDate) date_ = QDateTime::fromMSecsSinceEpoch(*goal_->targetDate, Qt::LocalTime).date();
    // Read here as well as in rebuild, because the name's placeholder below already picks its
    // examples by unit system.
    units_ = scope_.read(unitSystemProvider);
    // Both ids are kept so that the destructor can unlisten; the callbacks capture this.
    unitsListener_ = scope_.listen(unitSystemProvider, [this] { rebuildSoon([this] { rebuild(); }); });
    tracksListener_ = scope_.listen(measurementTracksProvider, [this] { rebuildSoon([this] { rebuild(); }); });

    // The name is checked with the form, so its refusal shows on the form's line.
    title_ = addText(QStringLiteral("What are you aiming at?"), QStringLiteral("goalName"),
                     {.required = false,
                      .maxChars = 160,
                      .placeholder = units_ == UnitSystem::metric
                                         ? QStringLiteral("Waist to 84 cm, squat 140 kg, train 4x a week\u2026")
                                         : QStringLiteral("Waist to 33 in, squat 315 lb, train 4x a week\u2026")});
    if (goal_) title_->setText(goal_->title);

    // An edit cannot change how a goal is tracked, so these widgets are not made and their
    // pointers stay null. Code that runs for both modes has to test for that, as rebuild does with
    // trackChips_ and refresh with trackSection_.
    if (!isEdit()) {
        trackSection_ = new QWidget;
        auto* track = new QVBoxLayout(trackSection_);
        track->setContentsMargins(0, 0, 0, 0);
        track->setSpacing(8);
        track->addWidget(new SectionLabel(QStringLiteral("TRACK IT WITH"), trackSection_));
        trackChips_ = new QWidget(trackSection_);
        new FlowLayout(trackChips_, 6, 6);
        track->addWidget(trackChips_);

        strengthSection_ = new QWidget(trackSection_);
        auto* strength = new QVBoxLayout(strengthSection_);
        strength->setContentsMargins(0, 0, 0, 0);
        strength->setSpacing(8);
        exercise_ = new TvlButton(QStringLiteral("Choose the exercise"), TvlButton::Variant::outlined, strengthSection_);
        exercise_->setObjectName(QStringLiteral("goalExercise"));
        exercise_->setGlyph(icon(u"fitness_center"));
        connect(exercise_, &QAbstractButton::clicked, this, &GoalSheet::chooseExercise);
        strength->addWidget(exercise_, 0, Qt::AlignLeft);
        strengthMetrics_ = new SegmentedButton(strengthSection_);
        strengthMetrics_->setObjectName(QStringLiteral("goalStrengthMetric"));
        strengthMetrics_->addSegment(QStringLiteral("Heaviest set"));
        strengthMetrics_->addSegment(QStringLiteral("Most reps"));
        strengthMetrics_->addSegment(QStringLiteral("Est. 1RM"));
        strengthMetrics_->setSelected(0);
        connect(strengthMetrics_, &SegmentedButton::changed, this, [this] {
            const int i = strengthMetrics_->selectedIndex();
            // A negative index means no segment is selected. The last metric is selected again, so
            // one is always in force and the list is not indexed with -1.
            if (i < 0) {
                strengthMetrics_->setSelected(static_cast<int>(kStrengthMetrics.indexOf(strengthMetric_)));
                return;
            }
            strengthMetric_ = kStrengthMetrics[i];
            // The unit beside the target, its conversion and the note under the segments all
            // depend on the metric.
            refresh();
        });
        strength->addWidget(strengthMetrics_);
        strengthNote_ = smallNote({}, strengthSection_, QStringLiteral("goalStrengthNote"));
        strength->addWidget(strengthNote_);
        track->addWidget(strengthSection_);

        streakSection_ = new QWidget(trackSection_);
        auto* streak = new QVBoxLayout(streakSection_);
        streak->setContentsMargins(0, 0, 0, 0);
        streak->setSpacing(8);
        streakMetrics_ = new SegmentedButton(streakSection_);
        streakMetrics_->setObjectName(QStringLiteral("goalStreakMetric"));
        streakMetrics_->addSegment(QStringLiteral("Training"));
        streakMetrics_->addSegment(QStringLiteral("Food"));
        streakMetrics_->addSegment(QStringLiteral("Either"));
        streakMetrics_->setSelected(0);
        connect(streakMetrics_, &SegmentedButton::changed, this, [this] {
            const int i = streakMetrics_->selectedIndex();
            // Same rule as for the lift metrics: an emptied selection goes back to the last
            // metric. No refresh follows a change here, because a streak goal shows no unit and
            // its note is fixed.
            if (i < 0) {
                streakMetrics_->setSelected(static_cast<int>(kStreakMetrics.indexOf(streakMetric_)));
                return;
            }
            streakMetric_ = kStreakMetrics[i];
        });
        streak->addWidget(streakMetrics_);
        streak->addWidget(smallNote(QStringLiteral("Counts your current run of consecutive days, not the total. A day "
                                                   "missed starts the run again, which is what a streak means."),
                                    streakSection_));
        track->addWidget(streakSection_);

        trackNote_ = smallNote({}, trackSection_, QStringLiteral("goalTrackNote"));
        track->addWidget(trackNote_);
        addWidget(trackSection_);
    }

    target_ = goalNumberField(QStringLiteral("Target"), QStringLiteral("goalTarget"));
    // The suffix starts empty; refresh writes the unit and hides the label when there is none.
    targetUnit_ = target_->setSuffix(QString());
    targetUnit_->setObjectName(QStringLiteral("goalTargetUnit"));
    current_ = goalNumberField(QStringLiteral("Where you are"), QStringLiteral("goalCurrent"));
    currentUnit_ = current_->setSuffix(QString());
    currentUnit_->setObjectName(QStringLiteral("goalCurrentUnit"));
    addRow({{target_, 1}, {current_, 1}});
    // A new measurement goal takes its start from the latest reading, and an edited one follows
    // its readings, so neither asks for a current value. isEdit() is tested first because goal_
    // may be empty.
    current_->setVisible(isEdit() && goal_->goalKind != u"measurement");

    auto* date = new QWidget;
    auto* dateRow = new QHBoxLayout(date);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->setSpacing(8);
    dateRow->addWidget(glyphLabel(QStringLiteral("calendar_today"), &TvlPalette::textMuted, 20, date));
    dateText_ = new StyledLabel({}, &TvlTextTheme::bodyMedium, &TvlPalette::text, date);
    dateText_->setObjectName(QStringLiteral("goalDate"));
    dateText_->setWordWrap(false);
    dateRow->addWidget(dateText_, 1);
    clearDate_ = new TvlButton(QStringLiteral("Clear"), TvlButton::Variant::text, date);
    clearDate_->setObjectName(QStringLiteral("goalClearDate"));
    connect(clearDate_, &QAbstractButton::clicked, this, [this] { setDate(std::nullopt); });
    dateRow->addWidget(clearDate_);
    setDate_ = new TvlButton(QStringLiteral("Set a date"), TvlButton::Variant::text, date);
    setDate_->setObjectName(QStringLiteral("goalSetDate"));
    connect(setDate_, &QAbstractButton::clicked, this, &GoalSheet::pickDate);
    dateRow->addWidget(setDate_);
    addWidget(date);
    closingNote_ = smallNote({}, nullptr, QStringLiteral("goalClosingNote"));
    addWidget(closingNote_);

    saveButton()->setObjectName(QStringLiteral("goalSave"));
    setCheck(QStringLiteral("goalError"),
             [this] { return title_->text().isEmpty() ? QStringLiteral("Give the goal a name.") : QString(); });
    // The saved callback can run after the sheet has been destroyed, so it goes through a guarded
    // pointer instead of this.
    QPointer<GoalSheet> self(this);
    setSave(QStringLiteral("Save"), [this] { return write(); }, [self] {
        if (self) Q_EMIT self->saved();
    });

    // Last, because both write into widgets created above. setDate shows the date taken from the
    // goal, or "No date"; rebuild fills the fields and draws the rest.
    setDate(date_);
    rebuild();
}

GoalSheet::~GoalSheet() {
    // Without this the scope would keep callbacks that point at a destroyed sheet.
    scope_.unlisten(unitSystemProvider, unitsListener_);
    scope_.unlisten(measurementTracksProvider, tracksListener_);
}

// Runs at the end of the constructor and after each change of units or tracks. The order matters:
// the goal's track is found first, then the fields are filled through that track's display, then
// chips and tracks_ are brought in line before refresh reads them together.
void GoalSheet::rebuild() {
    units_ = scope_.read(unitSystemProvider);
    const AsyncValue<QList<MeasurementTrack>> tracks = scope_.read(measurementTracksProvider);
    const QList<MeasurementTrack> list = tracks.hasData() ? tracks.value() : QList<MeasurementTrack>{};
    // Waits for the first list that has entries, then looks up the edited goal's track once. If no
    // uuid matches, track_ stays empty and the values are shown without a track's display.
    if (!seeded_ && !list.isEmpty()) {
        seeded_ = true;
        if (goal_ && goal_->targetRefUuid) {
            for (const MeasurementTrack& t : list) {
                if (t.definition.uuid == *goal_->targetRefUuid) track_ = t;
            }
            if (track_) tracking_ = Tracking::measurement;
        }
    }
    // Edits are filled once, with the tracks known when there are any; a later emission does not overwrite what
    // the user typed.
    if (goal_ && !filled_ && !tracks.isLoading()) {
        filled_ = true;
        if (goal_->targetValue) target_->setText(toDisplay(*goal_->targetValue));
        if (goal_->currentValue) current_->setText(toDisplay(*goal_->currentValue));
        // Read back from the field, so write compares against exactly what the field held after
        // filling. A unitless 12.34 is shown as "12.3"; if that text is still there on saving, no
        // new target is sent and 12.34 stays stored.
        seededTarget_ = target_->edit()->text();
        seededCurrent_ = current_->edit()->text();
    }
    // track_ is a copy, so it is replaced by the new list's entry to pick up a changed definition
    // or latest reading. When the list no longer holds that track, the last copy is kept.
    if (track_) {
        for (const MeasurementTrack& t : list) {
            if (t.definition.uuid == track_->definition.uuid) track_ = t;
        }
    }
    // The test for empty chips covers the first run with no tracks, where the list equals tracks_
    // but the three fixed chips still have to be made.
    if (trackChips_ && (chips_.isEmpty() || list != tracks_)) buildTrackChips(list);
    tracks_ = list;
    refresh();
}

// Replaces the whole row, since each chip's click handler holds its own copy of a track and would
// otherwise pass on an old reading. deleteLater keeps a chip alive until control is back in the
// event loop, in case one of its signals is still being delivered.
void GoalSheet::buildTrackChips(const QList<MeasurementTrack>& tracks) {
    QLayout* flow = trackChips_->layout();
    for (TvlChip* chip : chips_) {
        flow->removeWidget(chip);
        chip->deleteLater();
    }
    chips_.clear();
    delete trackGroup_;
    trackGroup_ = new ChipGroup(this);
    auto add = [this, flow](const QString& text, const QString& name, Tracking tracking,
                            std::optional<MeasurementTrack> track) {
        auto* chip = new TvlChip(text, TvlChip::Kind::choice, trackChips_);
        chip->setObjectName(name);
        trackGroup_->addChip(chip);
        connect(chip, &QAbstractButton::clicked, this, [this, tracking, track] { chooseTracking(tracking, track); });
        flow->addWidget(chip);
        chips_.append(chip);
    };
    // refresh identifies chips by position: 0 manual, 1 lift, 2 streak, then the tracks from 3 on
    // in list order. A fixed chip added or moved here needs the same change there.
    add(QStringLiteral("I update it"), QStringLiteral("trackManual"), Tracking::manual, std::nullopt);
    add(QStringLiteral("A lift"), QStringLiteral("trackLift"), Tracking::strength, std::nullopt);
    add(QStringLiteral("A streak"), QStringLiteral("trackStreak"), Tracking::consistency, std::nullopt);
    for (const MeasurementTrack& t : tracks) {
        add(t.definition.name, QStringLiteral("track_") + t.definition.uuid, Tracking::measurement, t);
    }
}

// Keeps the choices exclusive: a track is held only for measurement, and an exercise only for
// strength. Leaving strength drops the chosen exercise, so coming back asks for it again, while
// the chosen metric is kept.
void GoalSheet::chooseTracking(Tracking tracking, std::optional<MeasurementTrack> track) {
    tracking_ = tracking;
    track_ = tracking == Tracking::measurement ? std::move(track) : std::nullopt;
    if (tracking != Tracking::strength) {
        exerciseUuid_.reset();
        exerciseName_.clear();
    }
    refresh();
}

// Two waits lie between the click and the result: the picker, then the read of the exercise's
// name. The sheet may be gone after either, so both callbacks test self. Only the first picked
// exercise is used, and an empty pick changes nothing.
void GoalSheet::chooseExercise() {
    QPointer<GoalSheet> self(this);
    std::shared_ptr<ExerciseRepository> exercises = scope_.read(exerciseRepositoryProvider);
    scope_.read(exercisePickerProvider)->pick(this, [self, exercises](const QStringList& uuids) {
        if (!self || uuids.isEmpty()) return;
        const QString uuid = uuids.front();
        // A failed read leaves the choice as it was.
        whenDone(
            exercises->detail(uuid), self.data(),
            [self, uuid](const std::optional<ExerciseDetail>& detail) {
                // The user may have chosen another kind of tracking while the read ran; storing
                // the exercise then would undo the clearing done by chooseTracking.
                if (!self || !detail || self->tracking_ != Tracking::strength) return;
                self->exerciseUuid_ = uuid;
                self->exerciseName_ = detail->exercise.name;
                self->refresh();
            },
            [](std::exception_ptr) {});
    });
}

// The single source for conversion and unit label. A track decides first; without one, only a load
// in kilograms gets a display. A result of none means numbers are shown and stored as typed, as
// for a goal counted in reps.
std::optional<MeasurementDisplay> GoalSheet::display() const {
    if (track_) return displayOf(track_->definition, units_);
    // A heaviest-set lift goal is a load: typed in the user's units, stored in kilograms.
    const bool load = goal_ ? goal_->goalKind == u"strength" && goal_->unit.value_or(QStringLiteral("kg")) == u"kg"
                            : tracking_ == Tracking::strength && strengthMetric_ == u"kg";
    if (load) return MeasurementDisplay::forMass(units_);
    return std::nullopt;
}

QString GoalSheet::toDisplay(double canonical) const {
    const std::optional<MeasurementDisplay> d = display();
    return d ? d->format(canonical) : oneDecimalText(canonical);
}

// Reverses toDisplay through the same display. With US customary units, 315 typed for a
// heaviest-set goal becomes about 142.9 kg.
double GoalSheet::toCanonical(double entered) const {
    const std::optional<MeasurementDisplay> d = display();
    return d ? d->toCanonical(entered) : entered;
}

// The display's label comes before the goal's stored unit, because a goal stored in "kg" may be
// showing pounds and the label has to match the number beside it.
std::optional<QString> GoalSheet::unitLabel() const {
    if (const std::optional<MeasurementDisplay> d = display()) return d->unitLabel();
    if (goal_ && goal_->unit) return goal_->unit;
    if (!goal_ && tracking_ == Tracking::strength) return strengthMetric_;
    return std::nullopt;
}

// Changes to the date go through here, so the text and both buttons keep in step with date_. No
// date hides Clear.
void GoalSheet::setDate(std::optional<QDate> date) {
    date_ = date;
    dateText_->setText(date_ ? photoDateText(*date_) : QStringLiteral("No date"));
    clearDate_->setVisible(date_.has_value());
    setDate_->setText(date_ ? QStringLiteral("Change") : QStringLiteral("Set a date"));
}

// Redraws from the members without changing any choice, so it can be called after each change and
// repeated freely.
void GoalSheet::refresh() {
    const QString unit = unitLabel().value_or(QString());
    targetUnit_->setText(unit);
    targetUnit_->setVisible(!unit.isEmpty());
    currentUnit_->setText(unit);
    currentUnit_->setVisible(!unit.isEmpty());
    // The goal's kind is tested too, so an edited measurement goal gets the right note even while
    // its track has not been found.
    const bool followsReadings = track_.has_value() || (goal_ && goal_->goalKind == u"measurement");
    closingNote_->setText(followsReadings
                              ? QStringLiteral("This goal moves when you record that measurement. The only value "
                                               "the app estimates is body fat from your waist, neck and hips, and "
                                               "it says so wherever that estimate is shown.")
                              : QStringLiteral("Nothing here is calculated for you. A goal is a target you set and a "
                                               "number you keep current."));
    if (!trackSection_) return;
    for (int i = 0; i < chips_.size(); ++i) {
        bool on = false;
        if (i == 0) on = tracking_ == Tracking::manual;
        if (i == 1) on = tracking_ == Tracking::strength;
        if (i == 2) on = tracking_ == Tracking::consistency;
        // Track chips start at position 3, so chip 4 stands for tracks_[1]. This holds because
        // rebuild sets tracks_ to the list the chips were built from before it calls refresh.
        if (i >= 3) on = tracking_ == Tracking::measurement && track_ && tracks_.value(i - 3).definition.uuid == track_->definition.uuid;
        if (chips_[i]->isChecked() != on) {
            // setChecked emits toggled; blocking it keeps this redraw from being taken for a
            // choice by the user.
            const QSignalBlocker block(chips_[i]);
            chips_[i]->setChecked(on);
        }
    }
    strengthSection_->setVisible(tracking_ == Tracking::strength);
    streakSection_->setVisible(tracking_ == Tracking::consistency);
    exercise_->setText(exerciseUuid_ ? exerciseName_ : QStringLiteral("Choose the exercise"));
    exercise_->setVariant(TvlButton::Variant::outlined);
    strengthNote_->setText(strengthMetric_ == u"1rm"
                               ? QStringLiteral("An estimated one-rep max from Epley, not a lift you performed. It "
                                                "follows your logged sets.")
                               : QStringLiteral("Read from your logged sets. Warm-ups do not count."));
    trackNote_->setVisible(track_.has_value());
    if (track_) {
        trackNote_->setText(!track_->latest
                                ? QStringLiteral("No reading yet, so this goal starts once you record one.")
                                : QStringLiteral("Starts at ") +
                                      displayOf(track_->definition, units_).formatWithUnit(track_->latest->value) +
                                      QStringLiteral(" and follows your readings from there."));
    }
}

void GoalSheet::pickDate() {
    // Without a date the picker opens 84 days ahead: on 3 March 2026 it opens at 26 May 2026, with
    // 1 January 2036 as the other limit passed.
    const QDate today = scope_.read(clockProvider)->today();
    QPointer<GoalSheet> self(this);
    // A date already past opens on today, the earliest day that can be picked.
    showDatePicker(this,
                   {QStringLiteral("Reach it by"), today, QDate(today.year() + 10, 1, 1),
                    std::max(date_.value_or(today.addDays(84)), today), QStringLiteral("goalDate")},
                   [self](QDate day) {
                       if (self) self->setDate(day);
                   });
}

// Creates or updates, depending on goal_. Text that readGoalNumber cannot read counts as no number
// and does not stop the save; the form's check covers only the name.
QFuture<void> GoalSheet::write() const {
    const QString title = title_->text();
    const ProgressActions actions = scope_.read(progressActionsProvider);
    const std::optional<double> target = readGoalNumber(target_->text());
    if (!goal_) {
        // What these hold depends on the tracking: exercise and metric for a lift, only the metric
        // for a streak, track and canonical unit for a measurement, and nothing for a goal the
        // user updates.
        std::optional<QString> ref;
        std::optional<QString> unit;
        std::optional<double> start;
        if (tracking_ == Tracking::strength) {
            ref = exerciseUuid_;
            unit = strengthMetric_;
        } else if (tracking_ == Tracking::consistency) {
            unit = streakMetric_;
        } else if (track_) {
            ref = track_->definition.uuid;
            unit = track_->definition.canonicalUnit;
            // The reading is already in the canonical unit, so unlike the typed target it is not
            // converted.
            if (track_->latest) start = track_->latest->value;
        }
        const std::optional<double> canonicalTarget = target ? std::optional<double>(toCanonical(*target)) : std::nullopt;
        return actions.createGoal(kindFor(tracking_), title, start, canonicalTarget, unit, ref, date_)
            .then([](const std::optional<QString>&) {});
    }
    // A field left as it was filled keeps the stored value exactly, unrounded by its display.
    std::optional<double> newTarget;
    if (target && target_->edit()->text() != seededTarget_) newTarget = toCanonical(*target);
    std::optional<double> newCurrent;
    const std::optional<double> current = readGoalNumber(current_->text());
    if (current && current_->edit()->text() != seededCurrent_) newCurrent = toCanonical(*current);
    // The title and date are sent on each save, changed or not; only the two numbers are left out
    // when untouched.
    return actions.updateGoal(goal_->uuid, title, newCurrent, newTarget, date_);
}

}  // namespace tvl
