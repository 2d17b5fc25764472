/*
 * Shows reached goals as a count over one block per year, fed by a single provider. rebuild()
 * handles loading and failure itself and passes data to showGoals(), which groups the goals and
 * calls showFrame() only when the body has to switch between kinds of content. Within the list
 * state the count label and the year widgets stay in place and are refilled, so an update does not
 * tear down the page. body_, count_, years_ and state_ have to change together: clearing the
 * layout makes the kept pointers stale, so each place that clears it also resets them.
 */
#include "features/progress/goals/trophy_screen.h"

#include "features/common/keyed_widgets.h"
#include "features/progress/goals/goal_texts.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/labels.h"
#include "platform/ui/list_model.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "platform/ui/section_label.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/progress/progress_providers.h"
#include "platform/ui/retired_widgets.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tvl {

namespace {

// Values of state_, which starts at -1 so that the first pass draws whatever it finds.
enum TrophyShown { kTrophyLoading, kTrophyFailure, kTrophyEmpty, kTrophyList };

// The count and the line under it come before the years.
constexpr int kTrophyHeaderItems = 2;

using TrophyRowsModel = WatchedListModel<UserGoal>;

// Names a year for the years_ map and for the widget's object name: 2024 gives "2024", and a group
// without a year gives "none", which no number can equal.
QString trophyYearKey(const TrophyGroup& group) {
    return group.year ? QString::number(*group.year) : QStringLiteral("none");
}

}  // namespace

// One year's reached goals: its heading over a row per goal, the title over what was reached when.
class TrophyYear final : public QWidget {
public:
    // Builds the heading, model and list once. Later changes for the same year go through
    // showGroup(), which keeps these widgets.
    TrophyYear(const TrophyGroup& group, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("trophyYear_") + trophyYearKey(group));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 8, 0, 0);
        column->setSpacing(8);
        heading_ = new SectionLabel(trophyGroupHeading(group), this);
        heading_->setObjectName(QStringLiteral("trophyGroup"));
        column->addWidget(heading_);
        // The first function gives the uuid as a row's identity, so two goals with the same title
        // stay separate rows. The second answers the delegate role by role.
        model_ = new TrophyRowsModel([](const UserGoal& g) { return g.uuid; },
                                     [](const UserGoal& g, int role) -> QVariant {
                                         switch (role) {
                                             case RowDelegate::headlineRole:
                                             // The title serves as the headline and as the text
                                             // for assistive technology, so a screen reader hears
                                             // the goal's name.
                                             case Qt::AccessibleTextRole: return g.title;
                                             case RowDelegate::supportingRole: return trophyDetail(g);
                                             case RowDelegate::glyphRole: return QStringLiteral("emoji_events");
                                             // Looked up whenever the role is asked for rather
                                             // than stored in the model, so it comes from the
                                             // palette in force at that moment.
                                             case RowDelegate::glyphColorRole: return tvlPalette().success;
                                             default: return {};
                                         }
                                     },
                                     this);
        list_ = new RowListView(this);
        list_->setObjectName(QStringLiteral("trophyRows"));
        list_->setFitsRows(true);
        list_->setModel(model_);
        column->addWidget(list_);
        // Fills the rows through the same path as later updates, after the heading and the model
        // it needs exist.
        showGroup(group);
    }

    void showGroup(const TrophyGroup& group) {
        heading_->setText(trophyGroupHeading(group));
        model_->setRows(group.goals);
    }

private:
    SectionLabel* heading_;
    TrophyRowsModel* model_;
    RowListView* list_;
};

TrophyScreen::TrophyScreen(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("trophyScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("What you have done"), this);
    bar->setBackAction([this] { goBack(); });
    column->addWidget(bar);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("trophyScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    body_ = new QVBoxLayout(content);
    body_->setContentsMargins(16, 16, 16, 24);
    body_->setSpacing(8);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    // Runs after body_ is set, because both the messages and the goals are laid out in it.
    rebuild();
}

void TrophyScreen::goBack() {
    PageStack* stack = PageStack::of(this);
    // Pops only while this page is on top; otherwise the call would close a page lying over it.
    // The depth is checked before top() is asked for.
    if (stack && stack->depth() > 0 && stack->top() == this) stack->pop();
}

void TrophyScreen::keyPressEvent(QKeyEvent* event) {
    // Escape is taken only when goBack() can act on it. In other cases, such as no page stack or
    // another page on top, the key goes on to the base class.
    if (event->key() == Qt::Key_Escape && PageStack::of(this) && PageStack::of(this)->top() == this) {
        event->accept();
        goBack();
        return;
    }
    ConsumerWidget::keyPressEvent(event);
}

void TrophyScreen::rebuild() {
    // Asks for the list that includes achieved goals, whatever the "Show achieved" switch on the
    // tab says.
    const AsyncValue<QList<UserGoal>>& goals = watch(goalsProvider(true));
    if (goals.hasData()) {
        showGoals(goals.value());
        return;
    }
    shown_.reset();
    const int now = goals.hasError() ? kTrophyFailure : kTrophyLoading;
    // Repeated loading keeps the running spinner, while a repeated failure is drawn again so that
    // its text is current.
    if (now == state_ && now == kTrophyLoading) return;
    state_ = now;
    clearLayout(body_);
    // The year widgets and the count label lived in the layout just cleared, so their pointers
    // must not be kept.
    years_.clear();
    count_ = nullptr;
    if (now == kTrophyLoading) {
        auto* spinner = new CircularProgress(32, body_->parentWidget());
        spinner->setObjectName(QStringLiteral("trophyLoading"));
        body_->addStretch(1);
        body_->addWidget(spinner, 0, Qt::AlignHCenter);
        body_->addStretch(1);
        return;
    }
    auto* failure = new StyledLabel(QStringLiteral("Your goals could not be read: ") + goals.errorText(),
                                    &TvlTextTheme::bodyMedium, &TvlPalette::danger, body_->parentWidget());
    failure->setObjectName(QStringLiteral("trophyFailure"));
    failure->setAlignment(Qt::AlignCenter);
    failure->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    body_->addStretch(1);
    body_->addWidget(failure);
    body_->addStretch(1);
}

void TrophyScreen::showGoals(const QList<UserGoal>& goals) {
    // The state is checked along with the list, and an empty shown_ equals no list, not even an
    // empty one, so the first data after loading or a failure is drawn.
    if ((state_ == kTrophyList || state_ == kTrophyEmpty) && shown_ == goals) return;
    const QList<TrophyGroup> groups = trophyGroups(goals);
    qsizetype count = 0;
    // Counts what trophyGroups() returned, not the incoming list: groups of 3 and 2 goals give 5.
    // A list that is not empty can therefore still lead to the empty state when no group comes out
    // of it.
    for (const TrophyGroup& g : groups) count += g.goals.size();
    const int now = count == 0 ? kTrophyEmpty : kTrophyList;
    // Compared before state_ is overwritten. When the kind of content is unchanged the frame
    // stays, and with it the year widgets that are refilled below.
    const bool same = state_ == now;
    state_ = now;
    shown_ = goals;
    QWidget* host = body_->parentWidget();
    if (!same) showFrame(now);
    // The empty state has no count label, so count_ is null here and must not be reached.
    if (now == kTrophyEmpty) return;
    count_->setText(trophyCountText(count));
    // Years go in from index 2, after the count and its line and ahead of the closing stretch. The
    // first callback makes a widget for a year not yet in years_, and the second refills one that
    // is already there.
    syncKeyedWidgets(body_, kTrophyHeaderItems, years_, groups, trophyYearKey,
                     [host](const TrophyGroup& group) { return new TrophyYear(group, host); },
                     [](TrophyYear* year, const TrophyGroup& group) { year->showGroup(group); });
}

// What the body holds around the years: the empty state, or the count and its line over the years to come.
void TrophyScreen::showFrame(int state) {
    QWidget* host = body_->parentWidget();
    clearLayout(body_);
    years_.clear();
    count_ = nullptr;
    if (state == kTrophyEmpty) {
        body_->addStretch(1);
        body_->addWidget(glyphLabel(QStringLiteral("emoji_events_outlined"), &TvlPalette::textMuted, 48, host), 0,
                         Qt::AlignHCenter);
        auto* title = new StyledLabel(QStringLiteral("Nothing here yet"), &TvlTextTheme::titleMedium,
                                      &TvlPalette::text, host);
        title->setObjectName(QStringLiteral("trophyEmptyTitle"));
        title->setAlignment(Qt::AlignCenter);
        body_->addWidget(title);
        auto* text = new StyledLabel(QStringLiteral("Goals you reach are kept here. Nothing is added on your behalf, so "
                                                    "this stays empty until you set one and meet it."),
                                     &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, host);
        text->setAlignment(Qt::AlignCenter);
        body_->addWidget(text);
        body_->addStretch(2);
        return;
    }
    // Left blank here; showGoals() writes the count right after this frame is built.
    count_ = new StyledLabel(QString(), &TvlTextTheme::titleLarge, &TvlPalette::text, host);
    count_->setObjectName(QStringLiteral("trophyCount"));
    body_->addWidget(count_);
    // The second of the two items above the years. Adding or removing one here means changing
    // kTrophyHeaderItems too, or the years land in the wrong place.
    body_->addWidget(new StyledLabel(QStringLiteral("Every one of these is something you set yourself and then met. "
                                                    "Nothing on this screen was awarded by the app."),
                                     &TvlTextTheme::bodySmall, &TvlPalette::textMuted, host));
    // Stays behind the years as they are inserted, and keeps a short list at the top of the page.
    body_->addStretch(1);
}

}  // namespace tvl
