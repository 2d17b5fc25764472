/*
 * Lays out the form for an exercise of the user's own, checks it and stores it through the
 * exercise repository. rebuild watches the equipment and muscle options and passes them to
 * fillEquipment and fillMuscles, which remake their chips only when the options have changed. The
 * choices live in equipment_, primary_ and secondary_ rather than in the chips, so they can be put
 * back after a remake, and save reads them from there. After a successful save the page emits
 * created and asks to be popped with the new uuid; after a failure it stays open with its contents
 * and a message.
 */
#include "features/training/library/custom_exercise_screen.h"

#include "features/common/write_action.h"
#include "features/training/library/page_pop.h"
#include "platform/text/error_text.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/section_label.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/training/exercise_library.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QVBoxLayout>

namespace tvl {

namespace {

// Shown in place of the muscle chips while the option list is empty, which is also what rebuild
// passes as long as the provider has no data.
const QString kMusclesMissing = QStringLiteral("The muscle list has not finished installing.");

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new StyledLabel(text, &TvlTextTheme::titleSmall, &TvlPalette::text, parent);
    label->setContentsMargins(0, 12, 0, 0);
    return label;
}

QLabel* help(const QString& text, QWidget* parent) {
    return new StyledLabel(text, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, parent);
}

QPlainTextEdit* longField(const QString& label, int lines, const QString& name, QWidget* parent) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(label);
    edit->setAccessibleName(label);
    // Tab moves on to the next field instead of typing a tab character, so the form can be walked
    // through by keyboard.
    edit->setTabChangesFocus(true);
    const int line = QFontMetrics(edit->font()).lineSpacing();
    // Room for the asked number of lines, the document's margin above and below, and 8 more. With
    // 3 lines, a line spacing of 17 and a margin of 4 that is 3 * 17 + 2 * 4 + 8 = 67. The font is
    // measured once, when the field is made.
    edit->setFixedHeight(lines * line + 2 * static_cast<int>(edit->document()->documentMargin()) + 8);
    return edit;
}

// Turns a field that is empty or holds only white space into "not given", so that no empty string
// is stored for an optional text.
std::optional<QString> trimmedOrNone(const QPlainTextEdit* edit) {
    const QString text = edit->toPlainText().trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

}  // namespace

CustomExerciseScreen::CustomExerciseScreen(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("customExerciseScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    appBar_ = new AppBar(QStringLiteral("New exercise"), this);
    outer->addWidget(appBar_);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("customExerciseScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* centre = new QHBoxLayout(body);
    centre->setContentsMargins(16, 16, 16, 24);
    auto* holder = new QWidget(body);
    // Caps the width of the form on wide windows; the margins of `centre` lie outside this limit.
    holder->setMaximumWidth(720);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    centre->addWidget(holder, 1);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);

    auto* nameLabel = new StyledLabel(QStringLiteral("Name"), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, holder);
    column->addWidget(nameLabel);
    name_ = new QLineEdit(holder);
    name_->setObjectName(QStringLiteral("customExerciseName"));
    name_->setPlaceholderText(QStringLiteral("What do you call it?"));
    name_->setAccessibleName(QStringLiteral("Name"));
    column->addWidget(name_);
    // Return in the name field does the same as the Create button, so both go through the checks
    // and the saving_ guard in save.
    connect(name_, &QLineEdit::returnPressed, this, &CustomExerciseScreen::save);

    column->addWidget(heading(QStringLiteral("What it tracks"), holder));
    column->addWidget(help(QStringLiteral("Only what applies. A carry has no reps; a plank has no load."), holder));
    auto* tracksBox = new QWidget(holder);
    auto* tracksFlow = new FlowLayout(tracksBox, 4, 4);
    tracksFlow->setContentsMargins(0, 0, 0, 0);
    // Makes one choice chip of the tracking row. Weight and reps start chosen, time and distance
    // do not; the chips are independent, and save insists on at least one.
    auto track = [&](const QString& label, const QString& name, bool on) {
        auto* chip = new TvlChip(label, TvlChip::Kind::choice, tracksBox);
        chip->setObjectName(name);
        chip->setCheckable(true);
        chip->setChecked(on);
        tracksFlow->addWidget(chip);
        return chip;
    };
    weight_ = track(QStringLiteral("Weight"), QStringLiteral("tracksWeight"), true);
    reps_ = track(QStringLiteral("Reps"), QStringLiteral("tracksReps"), true);
    time_ = track(QStringLiteral("Time"), QStringLiteral("tracksTime"), false);
    distance_ = track(QStringLiteral("Distance"), QStringLiteral("tracksDistance"), false);
    column->addWidget(tracksBox);

    column->addWidget(heading(QStringLiteral("Equipment"), holder));
    equipmentBox_ = new QWidget(holder);
    equipmentFlow_ = new FlowLayout(equipmentBox_, 4, 4);
    equipmentFlow_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(equipmentBox_);
    column->addWidget(
        help(QStringLiteral("Choosing equipment means this exercise only counts as possible at a gym that has it."),
             holder));
    // Puts up the "None" chip before any options have arrived. equipmentOptions_ is still unset
    // here and so differs even from an empty list, which is why this call is not skipped.
    fillEquipment({});

    column->addWidget(heading(QStringLiteral("Muscles worked"), holder));
    column->addWidget(help(QStringLiteral("Optional. Used to attribute training volume in reports; leave it empty and "
                                          "the exercise simply will not appear in the per-muscle breakdown."),
                           holder));
    // Builds one role's caption, note and chip box, and sets the caller's member pointers through
    // the reference parameters. It starts with the note showing and the box hidden; fillMuscles
    // swaps the two once there are options.
    auto muscleRow = [&](const QString& caption, QWidget*& box, QLabel*& note, const QString& name) {
        auto* label = new SectionLabel(caption, holder);
        label->setContentsMargins(0, 8, 0, 0);
        column->addWidget(label);
        note = help(kMusclesMissing, holder);
        note->setObjectName(name + QStringLiteral("Note"));
        column->addWidget(note);
        box = new QWidget(holder);
        box->setObjectName(name);
        auto* flow = new FlowLayout(box, 4, 4);
        flow->setContentsMargins(0, 0, 0, 0);
        box->hide();
        column->addWidget(box);
    };
    muscleRow(QStringLiteral("PRIMARY"), primaryBox_, primaryNote_, QStringLiteral("primaryMuscles"));
    muscleRow(QStringLiteral("SECONDARY"), secondaryBox_, secondaryNote_, QStringLiteral("secondaryMuscles"));

    column->addWidget(heading(QStringLiteral("How to do it"), holder));
    setup_ = longField(QStringLiteral("Setup (optional)"), 3, QStringLiteral("customExerciseSetup"), holder);
    execution_ = longField(QStringLiteral("Execution (optional)"), 4, QStringLiteral("customExerciseExecution"), holder);
    notes_ = longField(QStringLiteral("Notes (optional)"), 2, QStringLiteral("customExerciseNotes"), holder);
    column->addWidget(setup_);
    column->addWidget(execution_);
    column->addWidget(notes_);

    error_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::danger, holder);
    error_->setObjectName(QStringLiteral("customExerciseError"));
    error_->hide();
    column->addSpacing(8);
    column->addWidget(error_);
    create_ = new TvlButton(QStringLiteral("Create"), TvlButton::Variant::filled, holder);
    create_->setObjectName(QStringLiteral("customExerciseCreate"));
    create_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(create_, &QAbstractButton::clicked, this, &CustomExerciseScreen::save);
    column->addWidget(create_);
    column->addWidget(help(QStringLiteral("Exercises you create are yours. Updates to the shipped library never change "
                                          "or remove them."),
                           holder));
    column->addStretch(1);
    // Focus given to the page as a whole lands in the name field.
    setFocusProxy(name_);
    // Comes last because it fills the boxes and notes created above, and it starts the watching of
    // both option lists.
    rebuild();
}

// Runs again when either list changes. A list without data counts as empty, which leaves "None" as
// the single equipment chip and shows the notes in place of the muscle chips.
void CustomExerciseScreen::rebuild() {
    const AsyncValue<QList<ExerciseOption>>& equipment = watch(equipmentOptionsProvider);
    const AsyncValue<QList<ExerciseOption>>& muscles = watch(muscleOptionsProvider);
    const QList<ExerciseOption> noOptions;
    fillEquipment(equipment.hasData() ? equipment.value() : noOptions);
    fillMuscles(muscles.hasData() ? muscles.value() : noOptions);
}

void CustomExerciseScreen::fillEquipment(const QList<ExerciseOption>& options) {
    // rebuild passes both lists whichever of them changed; equal options leave the chips and the
    // selection alone.
    if (equipmentOptions_ == options) return;
    equipmentOptions_ = options;
    // takeAt hands the layout item over to the caller, so the chip and its item both have to be
    // deleted here.
    while (QLayoutItem* item = equipmentFlow_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A new group starts without the old chips and without the old connection to `changed`. On the
    // first call the pointer is null and the delete does nothing.
    delete equipmentGroup_;
    equipmentGroup_ = new ChipGroup(this);
    auto add = [this](const QString& label, const QString& name) {
        auto* chip = new TvlChip(label, TvlChip::Kind::choice, equipmentBox_);
        chip->setObjectName(name);
        equipmentFlow_->addWidget(chip);
        equipmentGroup_->addChip(chip);
        // A widget created under a parent that is already visible starts out hidden.
        chip->show();
    };
    add(QStringLiteral("None"), QStringLiteral("equipmentNone"));
    // Group index 0 is "None" and option i has index i + 1. With the options barbell and cable and
    // equipment_ set to "cable", chosen becomes 2, and the handler below turns index 2 back into
    // at(1).
    int chosen = 0;
    for (int i = 0; i < options.size(); ++i) {
        add(options[i].name, QStringLiteral("equipment_") + options[i].key);
        if (equipment_ == options[i].key) chosen = i + 1;
    }
    if (chosen == 0) equipment_.reset();  // a choice the new options no longer offer
    // Set before the handler is connected, so restoring the choice does not run through it.
    equipmentGroup_->setCheckedIndex(chosen);
    connect(equipmentGroup_, &ChipGroup::changed, this, [this](int index) {
        // Index 0 is "None", and a negative index or one past the options also counts as no
        // equipment.
        if (index <= 0 || !equipmentOptions_ || index > equipmentOptions_->size()) {
            equipment_.reset();
        } else {
            equipment_ = equipmentOptions_->at(index - 1).key;
        }
    });
}

// Makes two chips for each muscle, one per role. primaryChips_ and secondaryChips_ keep the order
// of muscleOptions_, since syncMuscleChips finds the chips by the option's position.
void CustomExerciseScreen::fillMuscles(const QList<ExerciseOption>& options) {
    if (muscleOptions_ == options) return;
    muscleOptions_ = options;
    // Deleting a widget also removes it from its layout, so there are no layout items to take out
    // separately.
    for (TvlChip* chip : primaryChips_ + secondaryChips_) delete chip;
    primaryChips_.clear();
    secondaryChips_.clear();
    const bool none = options.isEmpty();
    primaryNote_->setVisible(none);
    secondaryNote_->setVisible(none);
    primaryBox_->setVisible(!none);
    secondaryBox_->setVisible(!none);
    for (const ExerciseOption& o : options) {
        for (const bool primary : {true, false}) {
            QWidget* box = primary ? primaryBox_ : secondaryBox_;
            auto* chip = new TvlChip(o.name, TvlChip::Kind::choice, box);
            chip->setObjectName((primary ? QStringLiteral("primary_") : QStringLiteral("secondary_")) + o.key);
            chip->setCheckable(true);
            box->layout()->addWidget(chip);
            const QString key = o.key;
            // `clicked` comes from the user's action and not from setChecked, so syncMuscleChips
            // can set the chips without getting back into toggleMuscle.
            connect(chip, &QAbstractButton::clicked, this,
                    [this, key, primary](bool checked) { toggleMuscle(key, primary, checked); });
            (primary ? primaryChips_ : secondaryChips_).append(chip);
        }
    }
    // The new chips start unchecked; this restores the choices held in primary_ and secondary_.
    syncMuscleChips();
}

void CustomExerciseScreen::toggleMuscle(const QString& key, bool primary, bool chosen) {
    QStringList& mine = primary ? primary_ : secondary_;
    QStringList& other = primary ? secondary_ : primary_;
    if (chosen) {
        if (!mine.contains(key)) mine.append(key);
        // Keeps a muscle in at most one role. If "chest" is in secondary_ and gets chosen as
        // primary, it moves to primary_, and the sync below unchecks its secondary chip.
        other.removeAll(key);
    } else {
        mine.removeAll(key);
    }
    syncMuscleChips();
}

void CustomExerciseScreen::syncMuscleChips() {
    if (!muscleOptions_) return;
    for (int i = 0; i < muscleOptions_->size(); ++i) {
        const QString& key = muscleOptions_->at(i).key;
        // setChecked would emit `toggled`; the blockers keep these updates silent until the end of
        // each pass.
        const QSignalBlocker a(primaryChips_[i]);
        const QSignalBlocker b(secondaryChips_[i]);
        primaryChips_[i]->setChecked(primary_.contains(key));
        secondaryChips_[i]->setChecked(secondary_.contains(key));
    }
}

// Goes by the label's own hidden flag, so a message is reported even when the page is not on
// screen.
QString CustomExerciseScreen::errorMessage() const { return error_->isHidden() ? QString() : error_->text(); }

void CustomExerciseScreen::setError(const QString& message) {
    error_->setText(message);
    error_->setVisible(!message.isEmpty());
}

void CustomExerciseScreen::save() {
    // Return and the Create button can both arrive here while a write is running. saving_ is
    // cleared after a failure only, so a page that has stored its exercise does not store it
    // again.
    if (saving_) return;
    const QString name = name_->text().trimmed();
    // Called with a valid name too, so the mark left by an earlier attempt goes away.
    setFieldError(*name_, name.isEmpty());
    if (name.isEmpty()) {
        setError(QStringLiteral("Give the exercise a name."));
        name_->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!weight_->isChecked() && !reps_->isChecked() && !time_->isChecked() && !distance_->isChecked()) {
        setError(QStringLiteral("Pick at least one thing to track, or there is nothing to log."));
        return;
    }
    saving_ = true;
    // Removes the message of an earlier attempt before the new one starts.
    setError(QString());
    create_->setBusy(true);

    NewCustomExercise exercise;
    exercise.name = name;
    exercise.primaryMuscleKeys = primary_;
    exercise.secondaryMuscleKeys = secondary_;
    exercise.primaryEquipmentKey = equipment_;
    exercise.setup = trimmedOrNone(setup_);
    exercise.execution = trimmedOrNone(execution_);
    exercise.notes = trimmedOrNone(notes_);
    exercise.tracksWeight = weight_->isChecked();
    exercise.tracksReps = reps_->isChecked();
    exercise.tracksDuration = time_->isChecked();
    exercise.tracksDistance = distance_->isChecked();

    std::shared_ptr<ExerciseRepository> repo = read(exerciseRepositoryProvider);
    QPointer<CustomExerciseScreen> self(this);
    // The write gets its own copy of the exercise and a share of the repository, so it can finish
    // without the page. The failure handler uses the application as its context for the same
    // reason: it is not tied to the page's lifetime and reaches the page through `self`.
    runAction(
        OverlayHost::of(this), {create_},
        [repo, exercise, self] {
            // The form keeps its contents and says what went wrong; the failure also goes on to the snack bar.
            return repo->createCustomExercise(exercise).onFailed(
                QCoreApplication::instance(), [self](const std::exception& error) -> QString {
                    // Makes the form usable again, so the user can correct it and save once more.
                    if (self) {
                        self->saving_ = false;
                        self->create_->setBusy(false);
                        self->setError(QStringLiteral("It could not be saved: ") + errorText(error));
                    }
                    // Rethrows the failure being handled, so the future still counts as failed for
                    // runAction. The handler therefore never returns a value; its QString return
                    // type is there to match the future's.
                    throw;
                });
        },
        [self](const QString& uuid) {
            if (!self) return;
            // Emitted before the pop, so listeners hear of the exercise while the page is still in
            // place.
            Q_EMIT self->created(uuid);
            popIfTop(self, uuid);
        });
}

void CustomExerciseScreen::goBack() {
    // Passes no uuid, which tells the opener that nothing was created.
    popIfTop(this);
}

void CustomExerciseScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        goBack();
        event->accept();
        return;
    }
    ConsumerWidget::keyPressEvent(event);
}

void CustomExerciseScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tvlPalette().background);
}

void CustomExerciseScreen::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    // The page finds its stack only once it sits in one, so the back action is set up on showing
    // and not in the constructor. The check for an existing button keeps later shows from setting
    // it again.
    if (PageStack::of(this) && !appBar_->backButton()) appBar_->setBackAction([this] { goBack(); });
    // After the page stack has settled which page shows, so nothing takes the focus back.
    QMetaObject::invokeMethod(
        name_, [name = name_] { name->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

}  // namespace tvl
