/*
 * Shows one exercise of a live session as a card: its logged sets, a progression suggestion and
 * the fields for the next set. Data arrives by two paths: setEntry replaces the session data and
 * redraws the rows through showSets, while rebuild follows the unit system and the suggestion,
 * creating the entry fields and prefilling them once. Logging, editing, deleting and removing go
 * through runAction to SessionActions and do not touch the rows themselves; those change when
 * setEntry brings new data.
 */
#include "features/training/session/exercise_block.h"

#include "features/common/write_action.h"
#include "features/training/session/cardio_mode_screen.h"
#include "features/training/session/session_dialogs.h"
#include "features/training/session/set_fields.h"
#include "platform/ui/button.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/focus_visibility.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/theme_host.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/text_style.h"
#include "state/profile/profile_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tvl {

namespace {

// The figures of a logged set, in the body text colour (faint for a warm-up); a click, Enter or Space opens the
// set for editing.
class SetFigures final : public QLabel {
    Q_OBJECT
public:
    // Plain text keeps QLabel from reading markup into the figures. StrongFocus lets the label
    // take focus by Tab as well as by click, which the key handler depends on. As a Q_OBJECT class
    // in a .cpp file it needs the exercise_block.moc include at the end.
    SetFigures(const QString& text, bool warmUp, QWidget* parent) : QLabel(text, parent) {
        setTextFormat(Qt::PlainText);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setContentsMargins(6, 6, 6, 6);
        followTextStyle(*this, &TvlTextTheme::bodyLarge, warmUp ? &TvlPalette::textSubtle : &TvlPalette::text);
    }

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        // A release outside the label is no click, so a press can be called off by dragging away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            event->accept();
            Q_EMIT clicked();
            return;
        }
        QLabel::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        if (!showsFocus(*this)) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Painted over the finished label and inset by one pixel, so that the widget's edge does
        // not cut the ring.
        paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), 6, tvlPalette().accent);
    }
};

struct SuggestionLook {
    QString glyph;
    ColorRole colour;
};

SuggestionLook suggestionLook(ProgressionAction action) {
    switch (action) {
        case ProgressionAction::increaseLoad: return {QStringLiteral("trending_up"), &TvlPalette::success};
        case ProgressionAction::increaseReps: return {QStringLiteral("add"), &TvlPalette::info};
        case ProgressionAction::deload: return {QStringLiteral("trending_down"), &TvlPalette::warning};
        // hold and none would land here too, but rebuild does not call showSuggestion for them.
        default: return {QStringLiteral("remove"), &TvlPalette::textSubtle};
    }
}

MeasurementDisplay massDisplay(UnitSystem units) { return MeasurementDisplay::forMass(units); }
MeasurementDisplay blockDistanceDisplay(UnitSystem units) {
    return MeasurementDisplay(QStringLiteral("distance"), QStringLiteral("km"), units);
}

}  // namespace

ExerciseBlock::ExerciseBlock(ProviderScope& scope, SessionExercise entry, QWidget* parent)
    : ConsumerWidget(scope, parent), entry_(std::move(entry)) {
    setObjectName(QStringLiteral("exerciseBlock_") + entry_.exerciseSession.uuid);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new TvlCard(this);
    outer->addWidget(card_);
    QVBoxLayout* column = card_->contentLayout();
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    name_ = new StyledLabel(entry_.exercise.name, &TvlTextTheme::titleMedium, &TvlPalette::text, card_);
    name_->setObjectName(QStringLiteral("exerciseName"));
    header->addWidget(name_, 1);
    if (entry_.exercise.kind == ExerciseKind::cardio) {
        cardio_ = new IconButton(icon(u"timer"), QStringLiteral("Run this as a timed effort"), card_);
        cardio_->setObjectName(QStringLiteral("exerciseCardio"));
        header->addWidget(cardio_);
        connect(cardio_, &QToolButton::clicked, this, &ExerciseBlock::openCardio);
    }
    remove_ = new IconButton(icon(u"close"), QStringLiteral("Remove ") + entry_.exercise.name, card_);
    remove_->setObjectName(QStringLiteral("exerciseRemove"));
    header->addWidget(remove_);
    column->addLayout(header);
    connect(remove_, &QToolButton::clicked, this, [this] {
        const QString uuid = exerciseSessionUuid();
        std::shared_ptr<SessionActions> actions = read(sessionActionsProvider);
        // The action holds its own copies of the uuid and the actions, so it does not depend on
        // this block still being there.
        runAction(OverlayHost::of(this), {remove_}, [actions, uuid] { return actions->removeExercise(uuid); });
    });

    suggestionNote_ = new QWidget(card_);
    suggestionNote_->setObjectName(QStringLiteral("exerciseSuggestionNote"));
    auto* note = new QHBoxLayout(suggestionNote_);
    note->setContentsMargins(0, 0, 0, 0);
    note->setSpacing(6);
    suggestionNote_->hide();
    suggestion_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, suggestionNote_);
    suggestion_->setObjectName(QStringLiteral("exerciseSuggestion"));
    note->addWidget(suggestion_, 1);
    column->addWidget(suggestionNote_);

    sets_ = new QWidget(card_);
    sets_->setObjectName(QStringLiteral("exerciseSets"));
    setsLayout_ = new QVBoxLayout(sets_);
    setsLayout_->setContentsMargins(0, 0, 0, 0);
    setsLayout_->setSpacing(0);
    column->addWidget(sets_);

    entryArea_ = new QWidget(card_);
    entryArea_->setObjectName(QStringLiteral("exerciseEntry"));
    auto* entryColumn = new QVBoxLayout(entryArea_);
    entryColumn->setContentsMargins(0, 0, 0, 0);
    entryColumn->setSpacing(8);
    column->addWidget(entryArea_);

    auto* kindsBox = new QWidget(card_);
    kindsBox->setObjectName(QStringLiteral("exerciseKinds"));
    auto* flow = new FlowLayout(kindsBox);
    flow->setContentsMargins(0, 0, 0, 0);
    kinds_ = new ChipGroup(kindsBox);
    // The chips follow the order of setKindChoices because the changed handler uses a chip's index
    // to look up its choice in that list.
    for (SetKindChoice choice : setKindChoices()) {
        auto* chip = new TvlChip(setKindChoiceLabel(choice), TvlChip::Kind::choice, kindsBox);
        chip->setObjectName(QStringLiteral("setKind_") + setKindChoiceLabel(choice));
        kinds_->addChip(chip);
        flow->addWidget(chip);
    }
    kinds_->setCheckedIndex(static_cast<int>(setKindChoices().indexOf(kind_)));
    connect(kinds_, &ChipGroup::changed, this, [this](int index) {
        if (index >= 0) kind_ = setKindChoices().at(index);
    });
    column->addWidget(kindsBox);

    // rebuild does not draw the set rows, so they are drawn here; it does create the entry fields,
    // which do not exist before this first call.
    showSets();
    rebuild();
}

// An equal entry returns early, so the rows are not recreated and keep their focus. The entry
// fields are left alone, so typed text survives when a new set arrives. The scheduled rebuild
// looks the suggestion up again, since its key comes from the entry.
void ExerciseBlock::setEntry(const SessionExercise& entry) {
    if (entry == entry_) return;
    entry_ = entry;
    name_->setText(entry_.exercise.name);
    remove_->setToolTip(QStringLiteral("Remove ") + entry_.exercise.name);
    showSets();
    scheduleRebuild();
}

void ExerciseBlock::rebuild() {
    const UnitSystem units = watch(unitSystemProvider);
    // The fields are recreated only when the unit system differs from the one they were built for,
    // so other rebuilds keep the focus and cursor. This has to come before prefill, which uses
    // fields_.
    if (fieldsUnits_ != units) buildFields(units);
    const auto& suggestion = watch(progressionSuggestionProvider(
        ProgressionKey{entry_.exerciseSession.exerciseUuid, entry_.exerciseSession.workoutExerciseUuid}));
    if (suggestion.hasData()) {
        const ProgressionSuggestion& s = suggestion.value();
        prefill(s);
        // hold and none still prefill the fields; only their note stays hidden.
        const bool note = s.action != ProgressionAction::hold && s.action != ProgressionAction::none;
        suggestionNote_->setVisible(note);
        if (note) showSuggestion(s);
    }
}

void ExerciseBlock::showSuggestion(const ProgressionSuggestion& suggestion) {
    const SuggestionLook look = suggestionLook(suggestion.action);
    // Each glyph name goes with one colour in suggestionLook, so comparing names is enough to tell
    // whether the label must be replaced. The message is set either way.
    if (look.glyph != suggestionGlyphName_) {
        delete suggestionGlyph_;
        suggestionGlyph_ = glyphLabel(look.glyph, look.colour, 16, suggestionNote_);
        suggestionGlyph_->setObjectName(QStringLiteral("exerciseSuggestionIcon"));
        static_cast<QHBoxLayout*>(suggestionNote_->layout())->insertWidget(0, suggestionGlyph_, 0, Qt::AlignTop);
        suggestionGlyphName_ = look.glyph;
    }
    suggestion_->setText(suggestion.message);
}

void ExerciseBlock::buildFields(UnitSystem units) {
    const SetTracks tracks = SetTracks::of(entry_.exercise);
    SetEntryText kept;
    // Carries typed text over to the new fields; on the first call there are none to read from.
    if (fields_) kept = fields_->text();
    // Deleting a widget takes it out of its layout and ends its connections, so the connects below
    // do not double up.
    delete fields_;
    delete log_;
    fieldsUnits_ = units;
    fields_ = new SetFields(tracks, massDisplay(units), blockDistanceDisplay(units), entryArea_);
    fields_->setObjectName(QStringLiteral("exerciseFields"));
    fields_->setText(kept);
    log_ = new TvlButton(QStringLiteral("Log set"), TvlButton::Variant::filled, entryArea_);
    log_->setObjectName(QStringLiteral("exerciseLog"));
    log_->setGlyph(icon(u"check"));
    // The row layout of an earlier call may still be in the column. takeAt hands over ownership,
    // so the loop deletes each item before the new arrangement goes in.
    auto* column = static_cast<QVBoxLayout*>(entryArea_->layout());
    while (QLayoutItem* item = column->takeAt(0)) delete item;
    // One or two fields share a line with the button; from three on the button goes underneath.
    if (fields_->fieldCount() < 3) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(fields_, 1);
        row->addWidget(log_, 0, Qt::AlignBottom);
        column->addLayout(row);
    } else {
        column->addWidget(fields_);
        column->addWidget(log_);
    }
    connect(log_, &QPushButton::clicked, this, &ExerciseBlock::logSet);
    connect(fields_, &SetFields::submitted, this, &ExerciseBlock::logSet);
    // Tab runs through the fields, then the log button, then the set kinds.
    QWidget* previous = nullptr;
    for (QWidget* w : fields_->fields()) {
        if (previous) setTabOrder(previous, w);
        previous = w;
    }
    if (previous) setTabOrder(previous, log_);
    previous = log_;
    // Chained again on each call because the log button before the first chip is a new widget,
    // while the chips stay the same.
    for (TvlChip* chip : kinds_->chips()) {
        setTabOrder(previous, chip);
        previous = chip;
    }
}

// Works once in the life of the block: the first suggestion sets the flag even if it fills
// nothing, so later ones do not refill a field the user has emptied. Only empty fields are
// written, so typed text wins.
void ExerciseBlock::prefill(const ProgressionSuggestion& suggestion) {
    if (prefilled_) return;
    prefilled_ = true;
    const MeasurementDisplay mass = massDisplay(read(unitSystemProvider));
    // The suggested load is in kilograms and is formatted in the user's unit. A missing field or a
    // missing value is skipped.
    if (QLineEdit* load = fields_->loadField(); load && suggestion.loadKg && load->text().isEmpty()) {
        load->setText(mass.format(*suggestion.loadKg));
    }
    if (QLineEdit* reps = fields_->repsField(); reps && suggestion.reps && reps->text().isEmpty()) {
        reps->setText(QString::number(*suggestion.reps));
    }
}

void ExerciseBlock::showSets() {
    while (QLayoutItem* item = setsLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // A row may hold the sender of a signal still being handled, hence deleteLater and not
            // delete. As that waits for the event loop, hide takes the old row off the screen at
            // once.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    sets_->setVisible(!entry_.sets.isEmpty());
    const UnitSystem units = read(unitSystemProvider);
    const MeasurementDisplay mass = massDisplay(units);
    const MeasurementDisplay distance = blockDistanceDisplay(units);
    for (const SetLog& set : entry_.sets) {
        auto* row = new QWidget(sets_);
        row->setObjectName(QStringLiteral("setRow_") + QString::number(set.setNumber));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        const bool warmUp = set.setKind == SetKind::warmUp;
        auto* number = new StyledLabel(QString::number(set.setNumber), &TvlTextTheme::labelLarge,
                                       &TvlPalette::textSubtle, row);
        number->setObjectName(QStringLiteral("setNumber"));
        number->setWordWrap(false);
        // The same width in each row lines up the figures behind one-digit and two-digit numbers.
        number->setFixedWidth(28);
        line->addWidget(number);
        auto* values = new SetFigures(setValuesText(set, entry_.exercise.tracksWeight, mass, distance), warmUp, row);
        values->setObjectName(QStringLiteral("setValues"));
        // Reads as "Edit set 2: " and then the figures, which tells a screen reader user that the
        // label can be activated.
        values->setAccessibleName(QStringLiteral("Edit set ") + QString::number(set.setNumber) +
                                  QStringLiteral(": ") + values->text());
        line->addWidget(values);
        if (warmUp) {
            auto* tag = new StyledLabel(QStringLiteral("warm-up"), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle,
                                        row);
            tag->setObjectName(QStringLiteral("setWarmUp"));
            tag->setWordWrap(false);
            line->addWidget(tag);
        }
        line->addStretch(1);
        auto* remove = new IconButton(icon(u"close"), QStringLiteral("Delete set ") + QString::number(set.setNumber),
                                      row);
        remove->setObjectName(QStringLiteral("setDelete"));
        line->addWidget(remove);
        setsLayout_->addWidget(row);
        // Captured by value: the loop reference points into entry_, which setEntry replaces.
        connect(values, &SetFigures::clicked, this, [this, set] { editSet(set); });
        connect(remove, &QToolButton::clicked, this, [this, remove, uuid = set.uuid] {
            std::shared_ptr<SessionActions> actions = read(sessionActionsProvider);
            runAction(OverlayHost::of(this), {remove}, [actions, uuid] { return actions->deleteSet(uuid); });
        });
    }
}

void ExerciseBlock::logSet() {
    // Enter in a field arrives here through submitted without passing the button, so a disabled
    // button would not stop it by itself.
    if (!log_->isEnabled()) return;
    const UnitSystem units = read(unitSystemProvider);
    const SetTracks tracks = SetTracks::of(entry_.exercise);
    const auto checked = readSetEntry(tracks, fields_->text(), massDisplay(units), blockDistanceDisplay(units));
    OverlayHost& host = OverlayHost::of(this);
    // The variant holds either a message for the user or a checked entry; std::get below relies on
    // the message case having returned.
    if (const QString* message = std::get_if<QString>(&checked)) {
        host.showSnackBar(*message);
        return;
    }
    const SetEntry entry = std::get<SetEntry>(checked);
    const QString uuid = exerciseSessionUuid();
    // Kind and rest are fixed before the write, so picking another chip meanwhile changes neither
    // the logged set nor whether the timer starts.
    const SetKindChoice kind = kind_;
    const std::chrono::seconds rest = restAfterSet(entry_.exercise);
    std::shared_ptr<SessionActions> actions = read(sessionActionsProvider);
    ProviderScope* scope = &this->scope();
    QPointer<ExerciseBlock> self(this);
    runAction(
        host, {log_, fields_},
        [actions, uuid, kind, entry] {
            return actions->logSet(uuid, kind, entry.loadKg, entry.reps, entry.durationSeconds, entry.distanceMetres);
        },
        [self, scope, kind, rest] {
            if (!self) return;
            // Nothing here empties load and reps, so they can serve for the next set. This comes
            // before the warm-up check because a warm-up skips only the rest timer.
            self->fields_->clearTimeAndDistance();
            if (kind == SetKindChoice::warmUp) return;
            scope->notifier(restTimerProvider).start(rest);
        });
}

void ExerciseBlock::editSet(const SetLog& set) {
    const UnitSystem units = read(unitSystemProvider);
    QPointer<ExerciseBlock> self(this);
    showEditSetDialog(this, set, entry_.exercise.name, SetTracks::of(entry_.exercise), massDisplay(units),
                      blockDistanceDisplay(units), [self, uuid = set.uuid](std::optional<SetLogEdit> edit) {
                          // An empty edit means there is nothing to write. The block itself may
                          // also have gone while the dialog was open.
                          if (!self || !edit) return;
                          std::shared_ptr<SessionActions> actions = self->read(sessionActionsProvider);
                          // The whole list is given as the control and not the clicked row, since
                          // showSets may have replaced that row in the meantime.
                          runAction(OverlayHost::of(self), {self->sets_},
                                    [actions, uuid, edit = *edit] { return actions->editSet(uuid, edit); });
                      });
}

void ExerciseBlock::openCardio() {
    PageStack* stack = PageStack::of(this);
    // Without a page stack around the block there is nowhere to open the page, and the click does
    // nothing.
    if (!stack) return;
    // The page receives this block's session uuid, so the effort it saves is logged as a set of
    // this same exercise.
    stack->push(new CardioModeScreen(scope(), exerciseSessionUuid(), entry_.exercise));
}

}  // namespace tvl

#include "exercise_block.moc"
