/*
 * Lays out the Train page once and then keeps it in step with its data. The constructor creates
 * the cards, the history list and their connections; rebuild() afterwards changes only texts,
 * visibility and model rows, from four watched providers. The open session decides whether the
 * resume or the start card shows, and its uuid is kept for the Resume button. Starting a workout
 * is left to startWorkoutFlow, while the other pages go through push(), which needs a PageStack
 * around the screen. TrainDestination provides that stack, with the screen as its base.
 */
#include "features/training/train/train_screen.h"

#include "features/training/session/session_screen.h"
#include "features/training/session/session_summary_screen.h"
#include "features/training/session/session_widgets.h"
#include "features/training/train/start_workout_flow.h"
#include "features/training/train/train_routes.h"
#include "features/training/train/train_texts.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/labels.h"
#include "platform/ui/load_failure.h"
#include "platform/ui/page_background.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/section_label.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/services/platform_providers.h"
#include "state/training/exercise_library.h"
#include "state/training/plan_providers.h"
#include "state/training/workout_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tvl {

namespace {

constexpr int kTrainMaxWidth = 720;

// A card that reads as a list tile: a leading icon, a title over a small faint subtitle, a chevron.
TvlCard* tileCard(const QString& name, const QString& glyph, ColorRole glyphColour, const QString& title,
                  QLabel*& subtitle, QWidget* parent) {
    auto* card = new TvlCard(parent);
    card->setObjectName(name);
    card->setClickable(true);
    // The title is drawn by a separate label inside the card, so the card itself is given the name
    // for screen readers.
    card->setAccessibleName(title);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(glyphLabel(glyph, glyphColour, 24, card));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new StyledLabel(title, &TvlTextTheme::titleMedium, &TvlPalette::text, card);
    texts->addWidget(heading);
    // Created empty and handed back through the reference, so that rebuild() can fill it. Its
    // object name follows the card's: "trainPlansCard" gives "trainPlansCardSubtitle".
    subtitle = new StyledLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, card);
    subtitle->setObjectName(name + QStringLiteral("Subtitle"));
    texts->addWidget(subtitle);
    // The stretch lets the texts take the spare width, which keeps the chevron at the right edge.
    row->addLayout(texts, 1);
    row->addWidget(glyphLabel(QStringLiteral("chevron_right"), &TvlPalette::textSubtle, 24, card));
    card->contentLayout()->addLayout(row);
    return card;
}

}  // namespace

TrainScreen::TrainScreen(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("trainScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea* scroll = pageScroll(QStringLiteral("trainScroll"), this);
    outer->addWidget(scroll);

    auto* page = new PageBackground(scroll);
    QVBoxLayout* column = centredColumn(page, kTrainMaxWidth, {16, 16, 16, 24});
    // The widget the column lays out. It is the parent of everything added below, so parent and
    // layout agree.
    QWidget* content = column->parentWidget();

    failure_ = new TvlLoadFailure(content);
    failure_->setObjectName(QStringLiteral("trainLoadFailure"));
    column->addWidget(failure_);

    // The open workout.
    resumeCard_ = new AccentPanel(0.12, 0.40, content);
    resumeCard_->setObjectName(QStringLiteral("trainResumeCard"));
    auto* resumeColumn = new QVBoxLayout(resumeCard_);
    resumeColumn->setContentsMargins(16, 16, 16, 16);
    resumeColumn->setSpacing(8);
    auto* resumeHead = new QHBoxLayout;
    resumeHead->setSpacing(8);
    resumeHead->addWidget(glyphLabel(QStringLiteral("fitness_center"), &TvlPalette::accent, 18, resumeCard_));
    resumeHead->addWidget(new StyledLabel(QStringLiteral("Workout in progress"), &TvlTextTheme::titleMedium,
                                          &TvlPalette::accent, resumeCard_),
                          1);
    resumeColumn->addLayout(resumeHead);
    resumeAgo_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, resumeCard_);
    resumeAgo_->setObjectName(QStringLiteral("trainResumeAgo"));
    resumeColumn->addWidget(resumeAgo_);
    resume_ = new TvlButton(QStringLiteral("Resume"), TvlButton::Variant::filled, resumeCard_);
    resume_->setObjectName(QStringLiteral("trainResume"));
    resume_->setGlyph(icon(u"arrow_forward"));
    resumeColumn->addWidget(resume_, 0, Qt::AlignLeft);
    // Both this card and the start card stay in the column for good. rebuild() shows one of them,
    // and a hidden widget takes no room in a layout.
    column->addWidget(resumeCard_);

    // A new workout.
    startCard_ = new TvlCard(content);
    startCard_->setObjectName(QStringLiteral("trainStartCard"));
    startCard_->setPadding(16);
    QVBoxLayout* startColumn = startCard_->contentLayout();
    startColumn->setSpacing(8);
    startColumn->addWidget(new StyledLabel(QStringLiteral("Start a workout"), &TvlTextTheme::titleMedium,
                                           &TvlPalette::text, startCard_));
    startText_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, startCard_);
    startText_->setObjectName(QStringLiteral("trainStartText"));
    startColumn->addWidget(startText_);
    start_ = new TvlButton(QStringLiteral("Start"), TvlButton::Variant::filled, startCard_);
    start_->setObjectName(QStringLiteral("trainStart"));
    start_->setGlyph(icon(u"play_arrow"));
    startColumn->addWidget(start_, 0, Qt::AlignLeft);
    column->addWidget(startCard_);

    column->addSpacing(12);
    plansCard_ = tileCard(QStringLiteral("trainPlansCard"), QStringLiteral("event_note_outlined"), &TvlPalette::accent,
                          QStringLiteral("Plans"), plansSubtitle_, content);
    column->addWidget(plansCard_);
    column->addSpacing(12);
    libraryCard_ = tileCard(QStringLiteral("trainLibraryCard"), QStringLiteral("menu_book_outlined"),
                            &TvlPalette::textMuted, QStringLiteral("Exercise library"), librarySubtitle_, content);
    column->addWidget(libraryCard_);

    column->addSpacing(20);
    column->addWidget(new SectionLabel(QStringLiteral("RECENT WORKOUTS"), content));
    column->addSpacing(8);
    emptyHistory_ = new StyledLabel(QStringLiteral("Nothing logged yet. Your finished workouts appear here."),
                                    &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, content);
    emptyHistory_->setObjectName(QStringLiteral("trainHistoryEmpty"));
    emptyHistory_->setContentsMargins(0, 16, 0, 16);
    column->addWidget(emptyHistory_);
    history_ = new WorkoutHistoryList(content);
    historyModel_ = makeWorkoutHistoryModel(history_);
    history_->setHistoryModel(historyModel_);
    column->addWidget(history_);
    // Takes up spare height on a tall window, so the cards stay together at the top instead of
    // spreading out.
    column->addStretch(1);
    // Done once the page has its layout, which QScrollArea expects before it is given a widget.
    // The scroll area then owns the page.
    scroll->setWidget(page);

    connect(start_, &QPushButton::clicked, this, &TrainScreen::start);
    connect(resume_, &QPushButton::clicked, this, &TrainScreen::resume);
    connect(plansCard_, &TvlCard::clicked, this, &TrainScreen::openPlans);
    connect(libraryCard_, &TvlCard::clicked, this, &TrainScreen::openLibrary);
    connect(history_, &WorkoutHistoryList::sessionChosen, this, &TrainScreen::openSummary);
    // Has to come last: it uses the cards, labels and history model made above without checking
    // them for null.
    rebuild();
}

TrainScreen::~TrainScreen() = default;

void TrainScreen::rebuild() {
    const AsyncValue<std::optional<WorkoutSession>>& open = watch(activeSessionProvider);
    const AsyncValue<QList<WorkoutSession>>& history = watch(workoutHistoryProvider);
    // Only the open session and the history are reported here. Plans or a library size that did
    // not load affect nothing but the card texts further down.
    failure_->setValues(open, history);

    // Null while the session loads, when loading failed and when none is open, so the start card
    // shows in all three cases. It points into the provider's value and is used only within this
    // call; what a later click needs is copied into openSessionUuid_.
    const WorkoutSession* session = open.hasData() && open.value() ? &*open.value() : nullptr;
    openSessionUuid_ = session ? session->uuid : QString();
    resumeCard_->setVisible(session != nullptr);
    startCard_->setVisible(session == nullptr);
    if (session) {
        // The age is the difference of two times in milliseconds: a session begun 25 minutes ago
        // gives 1,500,000. It is worked out only when rebuild() runs, so the text does not advance
        // by itself in between.
        resumeAgo_->setText(QStringLiteral("Started ") +
                            startedAgoText(read(clockProvider)->nowMs() - session->startedAt) + QLatin1Char('.'));
    }

    const AsyncValue<QList<WorkoutPlan>>& plans = watch(plansProvider);
    const QList<WorkoutPlan> planList = plans.hasData() ? plans.value() : QList<WorkoutPlan>();
    // The text belongs to the start card, which is hidden while a session is open. It is set again
    // on the run in which the session has gone, as that run shows the card.
    if (!session) {
        startText_->setText(planList.isEmpty()
                                ? QStringLiteral("An empty session you add exercises to as you go. The clock starts "
                                                 "when you do.")
                                : QStringLiteral("Pick a day from one of your plans, or start empty and add exercises "
                                                 "as you go. The clock starts when you do."));
    }
    plansSubtitle_->setText(plansCardSubtitle(planList));

    const AsyncValue<qint64>& size = watch(exerciseLibrarySizeProvider);
    // An unknown size is passed as nullopt and not as 0, so the subtitle can tell a library that
    // has not loaded from an empty one.
    librarySubtitle_->setText(libraryCardSubtitle(size.hasData() ? std::optional<qint64>(size.value()) : std::nullopt));

    // False both without data and for an empty history, and in either case the note takes the
    // list's place. Without data the model keeps its former rows, unseen, until a history arrives.
    const bool rows = history.hasData() && !history.value().isEmpty();
    if (history.hasData()) historyModel_->setRows(history.value());
    emptyHistory_->setVisible(!rows);
    history_->setVisible(rows);
}

// Takes over `page`, which callers create without a parent. With no page stack around the screen
// nothing else would own it, so it is deleted here instead of leaking.
void TrainScreen::push(QWidget* page) {
    PageStack* stack = PageStack::of(this);
    if (!stack) {
        delete page;
        return;
    }
    stack->push(page);
}

// Passes this screen as the starting page, so the session page lands on the same stack that push()
// uses.
void TrainScreen::start() { startWorkoutFlow(this, scope()); }

void TrainScreen::resume() {
    // The uuid is empty whenever rebuild() last found no open session; there is then no page to
    // show.
    if (openSessionUuid_.isEmpty()) return;
    push(new SessionScreen(scope(), openSessionUuid_));
}

void TrainScreen::openPlans() {
    // Looked up at each click and not stored, so the route in force at that moment is used.
    const std::shared_ptr<const TrainRoutes> routes = read(trainRoutesProvider);
    if (routes->plans) push(routes->plans(scope()));
}

void TrainScreen::openLibrary() { push(makeBrowsingLibrary(scope())); }

void TrainScreen::openSummary(const QString& sessionUuid) {
    push(new SessionSummaryScreen(scope(), sessionUuid, {}, true));
}

// Wraps the screen in its own PageStack. Both push() and the start flow search for a stack from
// the screen; without one, push() would discard its pages and a started session would open no
// page.
TrainDestination::TrainDestination(ProviderScope& scope, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("trainDestination"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new PageStack(this);
    layout->addWidget(pages_);
    home_ = new TrainScreen(scope);
    pages_->setBase(home_);
}

}  // namespace tvl
