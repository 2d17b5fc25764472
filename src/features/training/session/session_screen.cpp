/*
 * Builds the page for a running workout once in the constructor, then lets rebuild() watch the
 * session and the unit system and decide what is visible, what the header says and which exercise
 * blocks exist. Answers from the picker, the menu and the dialogs come back through callbacks,
 * which check through a QPointer that the page still exists before using it. Writes go to
 * SessionActions through runAction, and the page then follows the watched session instead of
 * editing its own widgets. finish() and discard() end in leave(), which hands the place on the
 * PageStack over.
 */
#include "features/training/session/session_screen.h"

#include "features/common/menu.h"
#include "features/common/write_action.h"
#include "features/training/exercise_picker.h"
#include "features/training/session/exercise_block.h"
#include "features/training/session/session_dialogs.h"
#include "features/training/session/session_summary_screen.h"
#include "features/training/session/session_widgets.h"
#include "platform/ui/button.h"
#include "platform/ui/empty_state.h"
#include "platform/ui/fab.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/text_style.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"
#include "state/training/workout_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tvl {

namespace {

// finish() asks about the duration above this length. Chrono converts units in the comparison with
// milliseconds, so the limit is 10,800,000 ms.
constexpr std::chrono::seconds kLongWorkout{3 * 3600};
constexpr int kSpaceBelowBlocks = 112;
constexpr int kSessionMaxWidth = 880;

// Gives Workout for a missing detail, a missing name or an empty name. The order of the tests
// matters, as each one guards the dereference in the next.
QString sessionTitle(const SessionDetail* detail) {
    if (!detail || !detail->session.name || detail->session.name->isEmpty()) return QStringLiteral("Workout");
    return *detail->session.name;
}

}  // namespace

SessionScreen::SessionScreen(ProviderScope& scope, QString sessionUuid, QWidget* parent)
    : ConsumerWidget(scope, parent), sessionUuid_(std::move(sessionUuid)) {
    setObjectName(QStringLiteral("sessionScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("sessionTopBar"));
    auto* bar = new QHBoxLayout(top);
    bar->setContentsMargins(16, 8, 8, 8);
    bar->setSpacing(8);
    title_ = new TvlButton(QStringLiteral("Workout"), TvlButton::Variant::text, top);
    title_->setObjectName(QStringLiteral("sessionTitle"));
    title_->setGlyph(icon(u"edit"), TvlButton::GlyphSide::trailing);
    title_->setToolTip(QStringLiteral("Rename this workout"));
    title_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    bar->addWidget(title_, 0);
    bar->addStretch(1);
    finish_ = new TvlButton(QStringLiteral("Finish"), TvlButton::Variant::tonal, top);
    finish_->setObjectName(QStringLiteral("sessionFinish"));
    finish_->setGlyph(icon(u"check"));
    bar->addWidget(finish_);
    options_ = new IconButton(icon(u"more_vert"), QStringLiteral("Session options"), top);
    options_->setObjectName(QStringLiteral("sessionOptions"));
    bar->addWidget(options_);
    outer->addWidget(top);

    loading_ = new LinearProgress(this);
    loading_->setObjectName(QStringLiteral("sessionLoading"));
    outer->addWidget(loading_);
    message_ = new StyledLabel(QString(), &TvlTextTheme::bodyLarge, &TvlPalette::textMuted, this);
    message_->setObjectName(QStringLiteral("sessionMessage"));
    message_->setAlignment(Qt::AlignCenter);
    // message_ and scroll_ share the space below the bar with stretch 1 each. rebuild() never
    // shows both: a message means an error or a missing session, and the content needs a session
    // without an error.
    outer->addWidget(message_, 1);

    scroll_ = pageScroll(QStringLiteral("sessionScroll"), this);
    // On a wide window the blocks keep a readable width in the middle.
    auto* page = new QWidget(scroll_);
    QVBoxLayout* column = centredColumn(page, kSessionMaxWidth, {16, 8, 16, 0});
    QWidget* content = column->parentWidget();
    content->setObjectName(QStringLiteral("sessionContent"));
    column->setSpacing(12);
    header_ = new SessionHeader(content);
    column->addWidget(header_);
    restBar_ = new RestTimerBar(scope, content);
    column->addWidget(restBar_);
    auto* empty = new EmptyState(QStringLiteral("fitness_center"), QStringLiteral("Nothing logged yet"),
                                 QStringLiteral("Add an exercise to start. The clock is already running."), content);
    empty->setObjectName(QStringLiteral("sessionEmpty"));
    empty->setPartNames(QStringLiteral("sessionEmpty"));
    empty->layout()->setContentsMargins(0, 24, 0, 0);
    empty_ = empty;
    column->addWidget(empty_);
    blocksLayout_ = new QVBoxLayout;
    blocksLayout_->setSpacing(12);
    column->addLayout(blocksLayout_);
    column->addSpacing(kSpaceBelowBlocks);
    column->addStretch(1);
    scroll_->setWidget(page);
    outer->addWidget(scroll_, 1);

    fab_ = new ExtendedFab(icon(u"add"), QStringLiteral("Add exercise"), this);
    fab_->setObjectName(QStringLiteral("sessionAddExercise"));
    fab_->floatInCorner();

    connect(title_, &QPushButton::clicked, this, &SessionScreen::rename);
    connect(finish_, &QPushButton::clicked, this, &SessionScreen::finish);
    connect(options_, &QToolButton::clicked, this, &SessionScreen::openOptions);
    connect(fab_, &QAbstractButton::clicked, this, &SessionScreen::addExercise);
    rebuild();
}

SessionScreen::~SessionScreen() = default;

// Unwraps two levels: the provider may hold no value yet, and a loaded value may hold no session.
// Both give nullptr. It reads without watching, so click handlers can use it. The pointer is
// borrowed: callers here use it at once and none stores it or passes it to a callback.
const SessionDetail* SessionScreen::detail() const {
    const auto& value = scope().read(sessionDetailProvider(sessionUuid_));
    const auto& data = value.valueOrNull();
    if (!data || !data->has_value()) return nullptr;
    return &**data;
}

// The two watch calls make a change of session or unit system run this again. Title and Finish
// need only a session, while the content also needs the value to be free of errors.
void SessionScreen::rebuild() {
    const auto& value = watch(sessionDetailProvider(sessionUuid_));
    const UnitSystem units = watch(unitSystemProvider);
    const SessionDetail* current = detail();
    title_->setText(sessionTitle(current));
    title_->setEnabled(current != nullptr);
    finish_->setEnabled(current != nullptr);

    const bool loading = value.isLoading();
    loading_->setVisible(loading);
    QString message;
    if (value.hasError()) {
        message = QStringLiteral("Could not load this session: ") + value.errorText();
    } else if (value.hasData() && !current) {
        message = QStringLiteral("This session no longer exists.");
    }
    message_->setText(message);
    message_->setTextInteractionFlags(value.hasError() ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                                       : Qt::NoTextInteraction);
    message_->setVisible(!message.isEmpty());
    const bool showContent = current && !value.hasError();
    scroll_->setVisible(showContent);
    if (!showContent) return;

    const double volume = current->totalVolumeKg();
    const QString volumeText =
        volume == 0 ? QStringLiteral("\u2014") : MeasurementDisplay::forMass(units).formatWithUnit(volume);
    header_->setDetail(*current, read(clockProvider)->nowMs(), volumeText);
    empty_->setVisible(current->exercises.isEmpty());
    showBlocks(*current);
}

// Matches blocks to exercises by uuid, so a block already on the page is updated rather than made
// anew. Going from A, B, C to C, A, take() moves C and A out of blocks_, they are placed at 0 and
// 1, and B is left over for deletion.
void SessionScreen::showBlocks(const SessionDetail& detail) {
    QHash<QString, ExerciseBlock*> kept;
    int at = 0;
    for (const SessionExercise& entry : detail.exercises) {
        const QString& uuid = entry.exerciseSession.uuid;
        ExerciseBlock* block = blocks_.take(uuid);
        if (block) {
            block->setEntry(entry);
        } else {
            block = new ExerciseBlock(scope(), entry);
        }
        // Inserting a widget the layout already holds moves it, so one call serves new and kept
        // blocks and the order follows detail.exercises. Blocks due for removal end up behind the
        // placed ones.
        blocksLayout_->insertWidget(at++, block);
        kept.insert(uuid, block);
    }
    // deleteLater waits for the event loop, so a block whose own signal led to this rebuild is not
    // destroyed while that signal is still being handled.
    for (ExerciseBlock* gone : std::as_const(blocks_)) gone->deleteLater();
    blocks_ = kept;
}

void SessionScreen::addExercise() {
    QPointer<SessionScreen> self(this);
    read(exercisePickerProvider)->pick(this, [self](const QStringList& uuids) {
        if (!self || uuids.isEmpty()) return;
        std::shared_ptr<SessionActions> actions = self->read(sessionActionsProvider);
        for (const QString& exercise : uuids) {
            // One action per picked exercise: three uuids make three calls. The closure holds
            // copies of both uuids and a share of the actions object, so it does not need the page
            // while it runs.
            runAction(OverlayHost::of(self), {self->fab_},
                      [actions, session = self->sessionUuid_, exercise] { return actions->addExercise(session, exercise); });
        }
    });
}

void SessionScreen::rename() {
    const SessionDetail* current = detail();
    if (!current) return;
    QPointer<SessionScreen> self(this);
    // The dialog gets the stored name or an empty text, not the Workout fallback of the title. No
    // answer leaves the name alone, but an empty answer is still passed on.
    showRenameSessionDialog(this, current->session.name.value_or(QString()), [self](std::optional<QString> name) {
        if (!self || !name) return;
        std::shared_ptr<SessionActions> actions = self->read(sessionActionsProvider);
        runAction(OverlayHost::of(self), {self->title_},
                  [actions, session = self->sessionUuid_, name = *name] { return actions->rename(session, name); });
    });
}

void SessionScreen::openOptions() {
    QPointer<SessionScreen> self(this);
    showMenuAt(this, QStringLiteral("sessionOptionsSheet"),
               {{QStringLiteral("sessionOptionRename"), icon(u"edit"), QStringLiteral("Rename this workout"),
                 [self] {
                     if (self) self->rename();
                 },
                 QStringLiteral("What it is called in your history. Tapping the title at the top does the same "
                                "thing.")},
                {QStringLiteral("sessionOptionDiscard"), icon(u"delete"), QStringLiteral("Discard this workout"),
                 [self] {
                     if (self) self->discard();
                 },
                 QStringLiteral("Removes the session and every set logged in it. This cannot be undone.")}},
               options_, MenuWhenNarrow::sheet);
}

void SessionScreen::discard() {
    QPointer<SessionScreen> self(this);
    ConfirmationRequest request{QStringLiteral("Discard this workout?"),
                                QStringLiteral("Every set you have logged in this session will be deleted. There is no "
                                               "undo."),
                                QStringLiteral("Discard"), QStringLiteral("Keep it")};
    read(platformServicesProvider)->confirm(this, request, [self](bool yes) {
        if (!self || !yes) return;
        std::shared_ptr<SessionActions> actions = self->read(sessionActionsProvider);
        // The page leaves only in the follow-up callback, which tests self again because the page
        // may have gone while the action ran. Nothing takes its place, hence the nullptr.
        runAction(
            OverlayHost::of(self), {self->finish_, self->options_, self->fab_},
            [actions, session = self->sessionUuid_] { return actions->discard(session); },
            [self] {
                if (self) self->leave(nullptr);
            });
    });
}

void SessionScreen::finish() {
    const SessionDetail* current = detail();
    if (!current) return;
    const std::chrono::milliseconds elapsed = current->elapsed(read(clockProvider)->nowMs());
    QPointer<SessionScreen> self(this);
    // Shared by both ways of finishing. It is copied into the dialog's callback, so it still works
    // if the answer comes after finish() has returned.
    auto end = [self](std::optional<std::chrono::milliseconds> adjusted) {
        if (!self) return;
        std::shared_ptr<SessionActions> actions = self->read(sessionActionsProvider);
        runAction(
            OverlayHost::of(self), {self->finish_, self->options_, self->fab_},
            [actions, session = self->sessionUuid_, adjusted] { return actions->finish(session, adjusted); },
            [self](const QList<NewRecord>& records) {
                if (!self) return;
                // The summary is built while this page still exists, because it needs the page's
                // scope. It has no parent yet, so leave() becomes responsible for it.
                self->leave(new SessionSummaryScreen(self->scope(), self->sessionUuid_, records, false));
            });
    };
    // Exactly 3 hours still ends without a question; one millisecond more asks. An empty optional
    // means that no adjusted duration is given.
    if (elapsed <= kLongWorkout) return end(std::nullopt);
    showDurationCheckDialog(this, elapsed, [end](std::optional<std::chrono::milliseconds> answer) {
        if (answer) end(answer);
    });
}

void SessionScreen::leave(QWidget* replacement) {
    PageStack* stack = PageStack::of(this);
    if (!stack) {
        // Without a stack nothing can take the replacement, so it is deleted here rather than
        // leaked.
        delete replacement;
        return;
    }
    if (stack->depth() > 0 && stack->top() == this) {
        // Popping before pushing puts the replacement in this page's place, so going back from it
        // reaches the page below. After the pop only the local stack and replacement are used, as
        // this page may no longer exist.
        stack->pop();
        if (replacement) stack->push(replacement);
    } else {
        // A null replacement becomes an empty widget, so setBase is given a page either way.
        stack->setBase(replacement ? replacement : new QWidget);
    }
}

}  // namespace tvl
