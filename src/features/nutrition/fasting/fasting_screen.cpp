/*
 * Draws the page where a user starts, follows, ends or discards a fast and looks back over
 * finished ones. FastingScreen::rebuild() watches the active fast and puts either a FastStartCard
 * or a FastRunningCard in the same slot, above a history list fed from its own provider. The cards
 * do not swap themselves: they write through the actions from fastingActionsProvider, and the page
 * changes when activeFastProvider reports the result. A card can therefore be replaced while its
 * own action or dialog is still pending, which is why the callbacks hold guarded pointers or plain
 * copies.
 */
#include "features/nutrition/fasting/fasting_screen.h"

#include "domain/training/interval_plan.h"
#include "features/common/write_action.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/section_label.h"
#include "platform/ui/theme_host.h"
#include "state/nutrition/fasting_providers.h"
#include "state/services/platform_providers.h"
#include "domain/time/date_range.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tvl {

namespace {

using std::chrono::duration_cast;
using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::seconds;

// Goals are kept in seconds and measured lengths in milliseconds, while the formatter is given
// microseconds. Both conversions go to a finer unit, so nothing is rounded away here.
QString describe(std::chrono::milliseconds d) { return describeDuration(duration_cast<microseconds>(d)); }
QString describe(seconds d) { return describeDuration(duration_cast<microseconds>(d)); }
QString clockOf(std::chrono::milliseconds d) { return formatClock(duration_cast<microseconds>(d)); }

QDateTime localTime(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime(); }
QString timeOfDay(qint64 ms) { return localTime(ms).toString(QStringLiteral("HH:mm")); }

// A fast without an end time counts as zero long, and so does one whose end lies before its start,
// as can happen if the device clock is set back. From 1,000,000 to 4,600,000 the result is
// 3,600,000 ms, one hour.
std::chrono::milliseconds lengthOf(const FastingSession& fast) {
    const qint64 end = fast.endedAt.value_or(fast.startedAt);
    return std::chrono::milliseconds(std::max<qint64>(0, end - fast.startedAt));
}

// Taken from the repository so that the goal buttons and the stored rule share one pair of limits.
constexpr seconds kShortest = FastingRepository::shortestGoal;
constexpr seconds kLongest = FastingRepository::longestGoal;

}  // namespace

FastStartCard::FastStartCard(ProviderScope& scope, QWidget* parent)
    : ConsumerWidget(scope, parent), goal_(fastKindInfo(FastKind::sixteenEight).duration) {
    setObjectName(QStringLiteral("fastStartCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new TvlCard(this);
    outer->addWidget(card);
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(8);
    column->addWidget(new StyledLabel(QStringLiteral("Start a fast"), &TvlTextTheme::titleMedium, &TvlPalette::text, card));
    column->addWidget(new StyledLabel(QStringLiteral("A countdown and a record. The app does not decide whether you "
                                                    "should be fasting, or for how long."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card));
    auto* chips = new QWidget(card);
    auto* flow = new FlowLayout(chips, 8, 8);
    kinds_ = new ChipGroup(this);
    // Chips are added in the order of fastKinds(), so a chip's index is also the index of its
    // kind. The handler below and step() both rely on that.
    for (const FastKindInfo& info : fastKinds()) {
        auto* chip = new TvlChip(info.label, TvlChip::Kind::choice, chips);
        chip->setObjectName(QStringLiteral("kind_") + info.key);
        kinds_->addChip(chip);
        flow->addWidget(chip);
    }
    connect(kinds_, &ChipGroup::changed, this, [this](int index) {
        // A negative index means no chip is checked; it must not be used to index the list.
        if (index >= 0) choose(fastKinds()[index].kind);
    });
    column->addWidget(chips);
    window_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card, QStringLiteral("eatingWindow"));
    column->addWidget(window_);
    auto* goalRow = new QHBoxLayout;
    goalRow->addWidget(new StyledLabel(QStringLiteral("Goal"), &TvlTextTheme::bodyMedium, &TvlPalette::text, card), 1);
    less_ = new IconButton(icon(u"remove"), QStringLiteral("One hour less"), card);
    less_->setObjectName(QStringLiteral("goalLess"));
    connect(less_, &QAbstractButton::clicked, this, [this] { step(-1); });
    goalText_ = new StyledLabel(QString(), &TvlTextTheme::titleMedium, &TvlPalette::text, card, QStringLiteral("goalText"));
    // Keeps the goal on one line between its two buttons.
    goalText_->setWordWrap(false);
    more_ = new IconButton(icon(u"add"), QStringLiteral("One hour more"), card);
    more_->setObjectName(QStringLiteral("goalMore"));
    connect(more_, &QAbstractButton::clicked, this, [this] { step(1); });
    goalRow->addWidget(less_);
    goalRow->addWidget(goalText_);
    goalRow->addWidget(more_);
    column->addLayout(goalRow);
    start_ = new TvlButton(QStringLiteral("Start"), TvlButton::Variant::filled, card);
    start_->setObjectName(QStringLiteral("startFast"));
    connect(start_, &QPushButton::clicked, this, [this] { start(); });
    column->addWidget(start_);
    // Comes after the labels and buttons exist, because a change of chip leads through choose() to
    // refresh(), which uses them. The refresh() that follows fills them in whether or not this
    // call reported a change.
    kinds_->setCheckedIndex(0);
    refresh();
}

// Picking a kind replaces the goal with that kind's own duration, so hours added or taken off
// before are dropped.
void FastStartCard::choose(FastKind kind) {
    kind_ = kind;
    goal_ = fastKindInfo(kind).duration;
    refresh();
}

// Moves the goal by whole hours and turns the choice into a custom one, since it no longer matches
// the chosen kind. A step past a limit is ignored rather than cut to the limit. From 16 hours, one
// press of "more" gives 17 hours and the custom kind.
void FastStartCard::step(int hoursBy) {
    const seconds next = goal_ + hours(hoursBy);
    if (next < kShortest || next > kLongest) return;
    goal_ = next;
    kind_ = FastKind::custom;
    {
        // Without the blocker, checking the chip would call choose(), which would replace the hour
        // just stepped to with the custom kind's default duration.
        const QSignalBlocker quiet(kinds_);
        // Takes the last chip to be the custom one, so FastKind::custom has to stay last in
        // fastKinds().
        kinds_->setCheckedIndex(static_cast<int>(fastKinds().size()) - 1);
    }
    refresh();
}

// The window sentence uses the kind's duration and the goal text uses goal_. The two agree for a
// chosen kind because choose() sets both together, and step() moves to the custom kind before they
// can differ. A kind without an eating window hides the sentence.
void FastStartCard::refresh() {
    const FastKindInfo& info = fastKindInfo(kind_);
    if (const std::optional<seconds> window = info.eatingWindow()) {
        window_->setText(info.label + QStringLiteral(" means ") + describe(info.duration) +
                         QStringLiteral(" fasting and a ") + describe(*window) + QStringLiteral(" eating window."));
        window_->show();
    } else {
        window_->hide();
    }
    goalText_->setText(describe(goal_));
    // The comparisons are strict, so a button goes off when the goal sits exactly on its limit.
    less_->setEnabled(goal_ > kShortest);
    more_->setEnabled(goal_ < kLongest);
}

// Goal and kind are copied before the action is made, so the action does not reach back into this
// card, which the page replaces once the fast is running.
void FastStartCard::start() {
    const FastingActions actions = read(fastingActionsProvider);
    const seconds goal = goal_;
    const FastKind kind = kind_;
    // The button stays off until the stored fast is reported back (or the start failed), so a second press
    // cannot ask for a second fast.
    runAction(OverlayHost::of(this), {start_}, [actions, goal, kind] { return actions.start(goal, kind); });
}

// Holds its own copy of one fast for its whole life. The kind is written once here, while clock,
// caption, bar and times are refilled by rebuild() as the progress changes. A different fast gets
// a new card from FastingScreen.
FastRunningCard::FastRunningCard(ProviderScope& scope, FastingSession fast, QWidget* parent)
    : ConsumerWidget(scope, parent), fast_(std::move(fast)) {
    setObjectName(QStringLiteral("fastRunningCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new TvlCard(this);
    outer->addWidget(card);
    // One widget holds the whole content, so rebuild() can hide it in one go and end() and
    // discard() can hand it to runAction() as a single thing, covering both buttons.
    body_ = new QWidget(card);
    card->contentLayout()->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const FastKindInfo& info = fastKindInfo(fastKindByKey(fast_.kind));
    column->addWidget(new StyledLabel(info.label + QStringLiteral(" fast"), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, body_, QStringLiteral("fastKind")));
    clock_ = new StyledLabel(QString(), &TvlTextTheme::displaySmall, &TvlPalette::text, body_, QStringLiteral("fastClock"));
    column->addWidget(clock_);
    caption_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::text, body_, QStringLiteral("fastCaption"));
    column->addWidget(caption_);
    progress_ = new LinearProgress(body_);
    progress_->setObjectName(QStringLiteral("fastProgress"));
    column->addWidget(progress_);
    times_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, body_, QStringLiteral("fastTimes"));
    column->addWidget(times_);
    auto* buttons = new QHBoxLayout;
    auto* end = new TvlButton(QStringLiteral("End fast"), TvlButton::Variant::filled, body_);
    end->setObjectName(QStringLiteral("endFast"));
    // The local button is also named end, so the method has to be reached through this->.
    connect(end, &QPushButton::clicked, this, [this] { this->end(); });
    auto* mistake = new TvlButton(QStringLiteral("Started by mistake"), TvlButton::Variant::text, body_);
    mistake->setObjectName(QStringLiteral("discardFast"));
    connect(mistake, &QPushButton::clicked, this, [this] { discard(); });
    buttons->addWidget(end);
    buttons->addWidget(mistake);
    buttons->addStretch(1);
    column->addLayout(buttons);
    rebuild();
}

// Runs again as the watched progress changes. Before the goal the clock counts down what is left;
// from the goal on it shows the total elapsed. With a 16-hour goal, 10 hours in shows 6 hours
// left, and 17 hours in shows 17 hours.
void FastRunningCard::rebuild() {
    const std::optional<FastProgress>& progress = watch(fastProgressProvider);
    body_->setVisible(progress.has_value());
    // Without progress the content is hidden and the labels keep their old text, so nothing below
    // may assume a value.
    if (!progress) return;
    const bool reached = progress->reachedGoal();
    clock_->setText(clockOf(reached ? progress->elapsed : progress->remaining()));
    caption_->setText(reached ? QStringLiteral("Goal reached. Still counting.")
                              : QStringLiteral("left of ") + describe(progress->goal));
    progress_->setValue(progress->fraction());
    // The start is in milliseconds and the goal in seconds, hence the factor: 16 hours is 57,600
    // s, or 57,600,000 ms. A fast begun at 20:00 then shows its goal at 12:00, as the text carries
    // no date.
    const qint64 goalAt = fast_.startedAt + fast_.goalSeconds * 1000;
    QString times = QStringLiteral("Started ") + timeOfDay(fast_.startedAt) + QStringLiteral(" · ") +
                    (reached ? QStringLiteral("goal was") : QStringLiteral("goal at")) + QLatin1Char(' ') +
                    timeOfDay(goalAt);
    // Exactly on the goal the overrun is zero and the suffix is left out; the goal itself already
    // counts as reached.
    if (progress->overrun().count() > 0) {
        times += QStringLiteral(" · ") + describe(progress->overrun()) + QStringLiteral(" past it");
    }
    times_->setText(times);
}

void FastRunningCard::end() {
    const FastingActions actions = read(fastingActionsProvider);
    // The message needs the window and not this card, because ending the fast makes the page
    // replace the card. The guarded pointer also covers the window closing before the action
    // finishes.
    QPointer<QWidget> host(window());
    runAction(OverlayHost::of(this), {body_}, [actions] { return actions.end(); },
              [host](const std::optional<FastingSession>& ended) {
                  // An empty result means there is no ended fast to describe, so no message is
                  // shown.
                  if (!host || !ended) return;
                  OverlayHost::of(host).showSnackBar(FastingScreen::endedMessage(*ended));
              });
}

// Asks first, because discarding removes the record while ending keeps it in the history.
void FastRunningCard::discard() {
    ConfirmationRequest request;
    request.title = QStringLiteral("Discard this fast?");
    request.message = QStringLiteral("It will be removed entirely rather than recorded as a short fast. Use this only "
                                     "for one started by mistake — a fast you chose to end is a real record, and "
                                     "deleting those would overstate how you are doing.");
    request.confirmLabel = QStringLiteral("Discard");
    request.cancelLabel = QStringLiteral("Keep it");
    // The answer arrives through a callback, and by then the page may have replaced this card. The
    // guarded pointer turns null in that case and the answer is dropped.
    QPointer<FastRunningCard> self(this);
    read(platformServicesProvider)->confirm(this, request, [self](bool yes) {
        if (!self || !yes) return;
        const FastingActions actions = self->read(fastingActionsProvider);
        runAction(OverlayHost::of(self), {self->body_}, [actions] { return actions.discard(); });
    });
}

// Words the message by the stored reachedGoal flag and does not compare length with goal again, so
// it agrees with the history row, which uses the same flag.
QString FastingScreen::endedMessage(const FastingSession& fast) {
    const QString length = describe(lengthOf(fast));
    if (fast.reachedGoal) {
        return QStringLiteral("Fasted ") + length + QStringLiteral(". Goal reached, and kept in your achievements.");
    }
    return QStringLiteral("Fasted ") + length + QStringLiteral(", short of the goal. Kept in your history either way.");
}

QString FastingScreen::historyDetail(const FastingSession& fast) {
    QString text = fastKindInfo(fastKindByKey(fast.kind)).label + QStringLiteral(" · ") +
                   dateWithYear(localTime(fast.startedAt).date());
    if (!fast.reachedGoal) text += QStringLiteral(" · ended early");
    return text;
}

FastingScreen::FastingScreen(ProviderScope& scope, QWidget* parent)
    : NutritionPage(scope, QStringLiteral("fasting"), parent) {
    setObjectName(QStringLiteral("fastingScreen"));
    appBar()->setTitle(QStringLiteral("Fasting"));
    setColumnSpacing(QMargins(16, 12, 16, 24), 12);
    cardSlot_ = new QVBoxLayout;
    column()->addLayout(cardSlot_);
    column()->addWidget(new SectionLabel(QStringLiteral("HISTORY"), this));
    history_ = new WatchedListModel<FastingSession>(
        [](const FastingSession& f) { return f.uuid; },
        [](const FastingSession& f, int role) -> QVariant {
            switch (role) {
                case RowDelegate::headlineRole: return describe(lengthOf(f));
                case RowDelegate::supportingRole: return historyDetail(f);
                case RowDelegate::glyphRole:
                    return f.reachedGoal ? QStringLiteral("check_circle") : QStringLiteral("remove_circle_outline");
                case RowDelegate::glyphColorRole: return f.reachedGoal ? tvlPalette().success : tvlPalette().textMuted;
                // Joins the two visible lines, so assistive technology gets the length, kind, date
                // and an early end, which the glyph shows by shape and colour.
                case Qt::AccessibleTextRole: return describe(lengthOf(f)) + QStringLiteral(", ") + historyDetail(f);
                default: return {};
            }
        },
        this);
    historyList_ = new RowListView(this);
    historyList_->setObjectName(QStringLiteral("fastHistory"));
    historyList_->setFitsRows(true);
    historyList_->setModel(history_);
    column()->addWidget(historyList_);
    noFasts_ = new StyledLabel(QStringLiteral("No finished fasts yet."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted,
                               this, QStringLiteral("noFasts"));
    column()->addWidget(noFasts_);
    column()->addStretch(1);
    showContent();
    // The first fill comes last because it uses the card slot, the history model and the
    // empty-history label created above.
    rebuild();
}

FastingScreen::~FastingScreen() = default;

// Brings the card and the history in line with the providers. The card is replaced when the uuid
// of the running fast changes, and not on each report, so an unchanged state keeps its widget
// along with what the user has set on it, such as a goal stepped on the start card.
void FastingScreen::rebuild() {
    const auto& active = watch(activeFastProvider).valueOrNull();
    // Two cases fall together here: no value available yet, and a value that says no fast is
    // running.
    const std::optional<FastingSession> running = active ? *active : std::nullopt;
    const QString key = running ? running->uuid : QString();
    if (cardFor_ != key) {
        cardFor_ = key;
        if (card_) {
            // Gone from view and from lookups at once; deleted once the event loop turns.
            card_->hide();
            card_->setObjectName(QString());
            card_->deleteLater();
        }
        if (running) {
            card_ = new FastRunningCard(scope(), *running, this);
        } else {
            card_ = new FastStartCard(scope(), this);
        }
        cardSlot_->addWidget(card_);
    }

    const auto& history = watch(fastHistoryProvider).valueOrNull();
    // With no history value the list is emptied, which also brings up the label for no finished
    // fasts.
    history_->setRows(history ? *history : QList<FastingSession>());
    noFasts_->setVisible(history_->isEmpty());
}

void pushFastingScreen(QWidget* host, ProviderScope& scope) {
    // The page is created inside the test, so a host that is not within a PageStack gets no page
    // and nothing is allocated.
    if (PageStack* stack = PageStack::of(host)) stack->push(new FastingScreen(scope));
}

}  // namespace tvl
