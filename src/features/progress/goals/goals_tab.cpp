/*
 * Builds the tab's fixed parts once in the constructor, then keeps the scrolled column in step
 * with the providers through rebuild(). That method takes the switch and the list of goals that
 * goes with it, and passes on to showList() when there is data or to showMessage() while loading
 * or after a failure. Both fill the same layout, list_, and record in state_ and the shown fields
 * what it now holds, so a later pass that would draw the same thing returns early. The free
 * functions at the end open the goal sheet and make the tab and its button.
 */
#include "features/progress/goals/goals_tab.h"

#include "features/common/write_action.h"
#include "features/progress/goals/goal_card.h"
#include "features/progress/goals/goal_sheet.h"
#include "features/progress/goals/trophy_screen.h"
#include "platform/ui/chips.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/fab.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/text_style.h"
#include "state/profile/profile_providers.h"
#include "state/progress/progress_providers.h"
#include "state/services/platform_providers.h"
#include "platform/ui/retired_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tvl {

namespace {

// What list_ holds, kept in state_ as an int. The first two come from showMessage() and the last
// two from showList(); the initial -1 matches none of them, so the first pass draws in full.
enum GoalsShown { kGoalsLoading, kGoalsFailure, kGoalsNone, kGoalsCards };


}  // namespace

// A const at namespace scope is private to its source file by default; the extern declaration in
// the header is what makes this one object visible elsewhere.
const NotifierProvider<ShowAchievedGoals> showAchievedGoalsProvider("showAchievedGoalsProvider");

GoalsTab::GoalsTab(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("goalsTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 8, 16, 8);
    auto* trophies = new IconButton(icon(u"emoji_events_outlined"), QStringLiteral("What you have done"), this);
    trophies->setObjectName(QStringLiteral("goalsTrophies"));
    connect(trophies, &QAbstractButton::clicked, this, &GoalsTab::openTrophies);
    header->addWidget(trophies);
    header->addStretch(1);
    showAchieved_ = new TvlChip(QStringLiteral("Show achieved"), TvlChip::Kind::choice, this);
    showAchieved_->setObjectName(QStringLiteral("goalsShowAchieved"));
    showAchieved_->setCheckable(true);
    // The click only writes to the notifier. The list changes when rebuild() reads the new value,
    // so the provider, not the chip, holds the truth.
    connect(showAchieved_, &QAbstractButton::toggled, this,
            [this](bool on) { notifier(showAchievedGoalsProvider).set(on); });
    header->addWidget(showAchieved_);
    column->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("goalsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content widget grows to the height of the viewport, which gives the stretches in list_
    // spare room to centre a message or push cards to the top.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    list_ = new QVBoxLayout(content);
    // Room under the last card for the floating "New goal" button.
    list_->setContentsMargins(16, 0, 16, 112);
    list_->setSpacing(8);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    // Has to come last: rebuild() uses showAchieved_ and list_, which are null until the lines
    // above have run.
    rebuild();
}

void GoalsTab::openTrophies() {
    // Outside a page stack there is nothing to push onto, so the click does nothing and no screen
    // is created.
    if (PageStack* stack = PageStack::of(this)) stack->push(new TrophyScreen(scope()));
}

void GoalsTab::rebuild() {
    const bool on = watch(showAchievedGoalsProvider);
    if (showAchieved_->isChecked() != on) {
        // setChecked() would emit toggled, and the handler would write the value back to the
        // provider in the middle of a rebuild. The blocker lasts to the end of this block, so only
        // a user's click reaches the notifier.
        const QSignalBlocker block(showAchieved_);
        showAchieved_->setChecked(on);
    }
    // The flag is part of the provider's key, so open goals and all goals are separate async
    // values, and flipping the switch can pass through loading again.
    const AsyncValue<QList<UserGoal>>& goals = watch(goalsProvider(on));
    // Data is tested first: a value that carries both data and an error still shows its goals.
    if (goals.hasData()) {
        showList(goals.value(), on);
    } else if (goals.hasError()) {
        showMessage(kGoalsFailure, QStringLiteral("Could not load goals: ") + goals.errorText());
    } else {
        showMessage(kGoalsLoading, {});
    }
}

void GoalsTab::showMessage(int state, const QString& text) {
    // Forgets the last list, since the column is about to hold, or already holds, something other
    // than goals.
    shown_.reset();
    // A spinner already on screen is left alone rather than replaced by a new one. A failure is
    // drawn again each time, because its text may have changed.
    if (state == state_ && state == kGoalsLoading) return;
    state_ = state;
    clearLayout(list_);
    QWidget* host = list_->parentWidget();
    list_->addStretch(1);
    if (state == kGoalsLoading) {
        auto* spinner = new CircularProgress(32, host);
        spinner->setObjectName(QStringLiteral("goalsLoading"));
        list_->addWidget(spinner, 0, Qt::AlignHCenter);
    } else {
        auto* failure = new StyledLabel(text, &TvlTextTheme::bodyMedium, &TvlPalette::danger, host);
        failure->setObjectName(QStringLiteral("goalsFailure"));
        failure->setAlignment(Qt::AlignCenter);
        failure->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        list_->addWidget(failure);
    }
    list_->addStretch(1);
}

void GoalsTab::showList(const QList<UserGoal>& goals, bool showAchieved) {
    const UnitSystem units = watch(unitSystemProvider);
    const QDate today = read(clockProvider)->today();
    const int state = goals.isEmpty() ? kGoalsNone : kGoalsCards;
    // Everything the drawing depends on is compared here, so a new input to the cards needs its
    // own shown field. The switch counts even when the goals are equal: two empty lists get
    // different titles, "No goals yet" with it on and "No goals in progress" with it off.
    if (state_ == state && shown_ == goals && shownWithAchieved_ == showAchieved && shownToday_ == today &&
        shownUnits_ == static_cast<int>(units)) {
        return;
    }
    state_ = state;
    shown_ = goals;
    shownWithAchieved_ = showAchieved;
    shownToday_ = today;
    shownUnits_ = static_cast<int>(units);
    clearLayout(list_);
    // The content widget inside the scroll area, which owns list_ and becomes the parent of
    // whatever is put in it.
    QWidget* host = list_->parentWidget();
    if (goals.isEmpty()) {
        list_->addStretch(1);
        list_->addWidget(glyphLabel(QStringLiteral("flag_outlined"), &TvlPalette::textMuted, 40, host), 0,
                         Qt::AlignHCenter);
        auto* title = new StyledLabel(showAchieved ? QStringLiteral("No goals yet") : QStringLiteral("No goals in progress"),
                                      &TvlTextTheme::titleMedium, &TvlPalette::text, host);
        title->setObjectName(QStringLiteral("goalsEmptyTitle"));
        title->setAlignment(Qt::AlignCenter);
        list_->addWidget(title);
        auto* text = new StyledLabel(QStringLiteral("A goal tied to a measurement keeps itself up to date from your "
                                                    "readings. Anything else you move along yourself."),
                                     &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, host);
        text->setAlignment(Qt::AlignCenter);
        list_->addWidget(text);
        // With 1 part of stretch above and 2 below, the empty state sits above the middle: 300
        // spare pixels split into 100 over it and 200 under it.
        list_->addStretch(2);
        return;
    }
    for (const UserGoal& goal : goals) {
        auto* card = new GoalCard(goal, units, today, host);
        // The goal is captured by value because the loop's reference ends with this call, while
        // the click comes later.
        connect(card, &GoalCard::opened, this, [this, goal] { openGoalSheet(this, scope(), goal); });
        connect(card, &GoalCard::deleteRequested, this, [this, uuid = goal.uuid] {
            const ProgressActions actions = read(progressActionsProvider);
            // The action object and the uuid are copied into the work, so it needs neither the
            // card nor this tab to still exist when it runs.
            runAction(OverlayHost::of(this), {}, [actions, uuid] { return actions.deleteGoal(uuid); });
        });
        list_->addWidget(card);
    }
    // Takes up the height left over, so that a few cards stay at the top at their own size.
    list_->addStretch(1);
}

void openGoalSheet(QWidget* from, ProviderScope& scope, std::optional<UserGoal> goal) {
    (new GoalSheet(scope, std::move(goal)))->showFrom(from);
}

QWidget* makeGoalsTab(ProviderScope& scope, QWidget* parent) { return new GoalsTab(scope, parent); }

QAbstractButton* makeNewGoalButton(ProviderScope& scope, QWidget* parent) {
    auto* button = new ExtendedFab(icon(u"flag"), QStringLiteral("New goal"), parent);
    button->setObjectName(QStringLiteral("newGoalButton"));
    // The button is also the connection's context, so the handler goes when it does. The scope is
    // held by reference and must outlive the button.
    QObject::connect(button, &QAbstractButton::clicked, button, [button, &scope] { openGoalSheet(button, scope); });
    return button;
}

}  // namespace tvl
