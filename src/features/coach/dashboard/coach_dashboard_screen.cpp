/*
 * Builds the coach's dashboard as one scrolled column of sections that watch their own providers
 * and redraw themselves in rebuild(), independently of one another. The screen lays them out,
 * links the tab order and supplies the callbacks that open the new-task dialog and the rules
 * sheet. Provider values become rows keyed by uuid, shown through a list model or, for tasks,
 * through widgets kept per key. Choosing a session, a check-in or a quiet client leads to
 * openCoachClient, while ticking, removing and adding a task are writes handed to runAction. A
 * section calls rebuild() at the end of its constructor, because rebuild() touches the widgets
 * made there.
 */
#include "features/coach/dashboard/coach_dashboard_screen.h"

#include "features/coach/attention_rules_sheet.h"
#include "features/coach/coach_openers.h"
#include "features/coach/dashboard/coach_dashboard_texts.h"
#include "features/coach/dashboard/task_dialog.h"
#include "features/common/keyed_widgets.h"
#include "features/common/write_action.h"
#include "platform/ui/breakpoint.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/consumer_widget.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/list_model.h"
#include "platform/ui/load_failure.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_background.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/pending_content.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "platform/ui/section_label.h"
#include "platform/ui/skeleton.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "platform/futures.h"
#include "state/coaching/coach_business_actions.h"
#include "state/coaching/coach_providers.h"
#include "state/services/platform_providers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

// Wide windows keep the column readable rather than stretching a row across the whole page.
constexpr int kDashboardMaxWidth = 880;
// Applied as a bottom margin inside each section, not as spacing in the page's column, so a
// section that hides itself takes its gap away with it.
constexpr int kDashboardSectionGap = 28;
constexpr int kDashboardHeadingGap = 8;

// The date is taken at the moment of the call and not stored, so a section moves on to a new day
// only when it next rebuilds.
QDate dashboardToday(ProviderScope& scope) { return scope.read(clockProvider)->today(); }

QLabel* dashboardMuted(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new StyledLabel(text, &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, parent);
    label->setObjectName(name);
    return label;
}

// Two grey bars where a section's rows will be.
QWidget* dashboardSkeleton(const QString& name, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(12);
    column->addWidget(new SkeletonBar(18, 0.7, box));
    column->addWidget(new SkeletonBar(18, 0.5, box));
    return box;
}

// A section: its heading (and anything beside it) above its rows.
class DashboardSection : public ConsumerWidget {
public:
    // rebuild() is not called here: the subclass part does not exist yet, so a virtual call would
    // not reach it. Each subclass calls it as the last step of its own constructor. The name also
    // yields the heading's, so "dashboardTasks" gives "dashboardTasksHeading".
    DashboardSection(ProviderScope& scope, const QString& name, const QString& heading, QWidget* parent)
        : ConsumerWidget(scope, parent) {
        setObjectName(name);
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 0, 0, kDashboardSectionGap);
        column_->setSpacing(kDashboardHeadingGap);
        headingRow_ = new QHBoxLayout;
        headingRow_->setContentsMargins(0, 0, 0, 0);
        heading_ = new SectionLabel(heading, this);
        heading_->setObjectName(name + QStringLiteral("Heading"));
        // The stretch lets the heading take the free width, which pushes a widget added to this
        // row later, such as the Add button of the to-do list, to the right edge.
        headingRow_->addWidget(heading_, 1, Qt::AlignVCenter);
        column_->addLayout(headingRow_);
    }

protected:
    QVBoxLayout* column() const { return column_; }
    QHBoxLayout* headingRow() const { return headingRow_; }
    // Whether the section waits for its first value; a window not shown yet waits with it.
    void setWaiting(bool waiting) { PendingContent::instance().setWaiting(this, waiting); }

private:
    QVBoxLayout* column_ = nullptr;
    QHBoxLayout* headingRow_ = nullptr;
    SectionLabel* heading_ = nullptr;
};

// A list of rows inside the page's scroll: as tall as its rows, a click or Enter choosing one.
template <class Row>
class DashboardRows {
public:
    using Model = WatchedListModel<Row>;

    // Model and view are both made as children of `parent`, which deletes them, so this object
    // holds plain pointers and can be an ordinary member of its section.
    DashboardRows(const QString& name, const QString& accessibleName, typename Model::KeyOf key,
                  typename Model::DataOf data, QWidget* parent)
        : model_(new Model(std::move(key), std::move(data), parent)), view_(new RowListView(parent)) {
        view_->setObjectName(name);
        view_->setAccessibleName(accessibleName);
        view_->setFitsRows(true);
        view_->setModel(model_);
    }
    Model* model() const { return model_; }
    RowListView* view() const { return view_; }

private:
    Model* model_;
    RowListView* view_;
};

// --- the figures ---------------------------------------------------------------------------------------------------

// A label in small capitals above a large number; a bar stands for the number until it is known.
class DashboardFigure final : public TvlCard {
public:
    // The parts take their object names from the card's: "figureBookedToday" gives
    // "figureBookedTodayLabel" and "figureBookedTodayValue".
    DashboardFigure(const QString& name, const QString& label, QWidget* parent) : TvlCard(parent) {
        setObjectName(name);
        auto* caption = new SectionLabel(label.toUpper(), this);
        caption->setObjectName(name + QStringLiteral("Label"));
        contentLayout()->addWidget(caption);
        contentLayout()->addSpacing(4);
        number_ = new StyledLabel(QString(), &TvlTextTheme::headlineMedium, &TvlPalette::text, this);
        number_->setObjectName(name + QStringLiteral("Value"));
        number_->setWordWrap(false);
        contentLayout()->addWidget(number_);
        bar_ = new SkeletonBar(28, 0.4, this);
        contentLayout()->addWidget(bar_);
        caption_ = caption;
        // Fixed both ways so the flow layout does not stretch the card; its width is set from
        // outside, by DashboardFigures::evenWidths().
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setValue(std::nullopt);
    }
    // The width its label needs on one line.
    int neededWidth() const { return textWidth(caption_->font(), caption_->text()) + 2 * padding() + 2; }
    // Exactly one of number and bar is visible. Zero is a value and shows as "0"; only nullopt
    // brings the bar, and the old text then stays in the hidden label.
    void setValue(std::optional<qint64> value) {
        number_->setVisible(value.has_value());
        bar_->setVisible(!value);
        if (value) number_->setText(QString::number(*value));
    }

private:
    QLabel* caption_ = nullptr;
    QLabel* number_ = nullptr;
    SkeletonBar* bar_ = nullptr;
};

// Three cards fed by a single value of the counts provider, so they go from bar to number
// together. The last counts received are kept in shown_, apart from the provider's own state.
class DashboardFigures final : public ConsumerWidget {
public:
    DashboardFigures(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
        setObjectName(QStringLiteral("dashboardFigures"));
        auto* flow = new FlowLayout(this, 8, 8);
        flow->setContentsMargins(0, 0, 0, kDashboardSectionGap);
        active_ = new DashboardFigure(QStringLiteral("figureActiveClients"), QStringLiteral("Active clients"), this);
        today_ = new DashboardFigure(QStringLiteral("figureBookedToday"), QStringLiteral("Booked today"), this);
        week_ = new DashboardFigure(QStringLiteral("figureBookedWeek"), QStringLiteral("Booked this week"), this);
        for (QWidget* w : {active_, today_, week_}) flow->addWidget(w);
        // One width for the three, the widest label's, again whenever the text size changes.
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] { evenWidths(); });
        // Called once by hand because the signal above only reports later changes of the theme.
        evenWidths();
        rebuild();
    }

protected:
    void rebuild() override {
        const AsyncValue<DashboardCounts>& counts = watch(coachCountsProvider);
        // shown_ is written only when there is data and is not cleared, so counts that were once
        // known stay up through a reload and through a later failure.
        if (counts.hasData()) shown_ = counts.value();
        // Waiting covers the first load only. A reload with counts already on screen does not
        // count as waiting.
        PendingContent::instance().setWaiting(this, counts.isLoading() && !shown_);
        // Figures that never came are not shown; while they come the bars stand for them.
        setVisible(shown_.has_value() || counts.isLoading());
        // Picks one count through a member pointer. While shown_ is empty it gives nullopt, which
        // makes setValue() show the bar in that card.
        const auto value = [this](qint64 DashboardCounts::* field) {
            return shown_ ? std::optional<qint64>((*shown_).*field) : std::nullopt;
        };
        active_->setValue(value(&DashboardCounts::activeClients));
        today_->setValue(value(&DashboardCounts::sessionsToday));
        week_->setValue(value(&DashboardCounts::sessionsThisWeek));
    }

private:
    // The widest card decides: if the labels need 110, 120 and 140, all three become 140 wide. The
    // needed width is measured with the caption's current font, so this has to run again after a
    // change of text size.
    void evenWidths() {
        const int width = std::max({active_->neededWidth(), today_->neededWidth(), week_->neededWidth()});
        for (DashboardFigure* f : {active_, today_, week_}) f->setFixedWidth(width);
    }

    DashboardFigure* active_ = nullptr;
    DashboardFigure* today_ = nullptr;
    DashboardFigure* week_ = nullptr;
    std::optional<DashboardCounts> shown_;
};

// --- sessions ------------------------------------------------------------------------------------------------------

QVariant dashboardSessionData(const SessionRow& r, int role) {
    switch (role) {
        case RowDelegate::headlineRole: return r.clientName;
        case RowDelegate::supportingRole: return sessionRowSubtitle(r.session);
        case RowDelegate::leadingRole: return coachTimeOfDay(r.session.startsAt);
        // One line for the whole row, so that a screen reader hears the time, the client and the
        // subtitle together instead of the headline alone.
        case Qt::AccessibleTextRole:
            return coachTimeOfDay(r.session.startsAt) + QStringLiteral(", ") + r.clientName + QStringLiteral(", ") +
                   sessionRowSubtitle(r.session);
        // An invalid QVariant is how a Qt model says that it has nothing for a role.
        default: return {};
    }
}

// Today's sessions, or the first twelve of the fortnight.
class DashboardSessions final : public DashboardSection {
public:
    // Chosen once, at construction. It settles the object names, the heading and the empty text,
    // and which part of the same session list rebuild() shows.
    enum class Span { today, fortnight };

    // The base constructor has already set the object name when the members are built, so the
    // parts can derive theirs from it: "dashboardToday" gives "dashboardTodayRows",
    // "dashboardTodaySkeleton" and "dashboardTodayEmpty". That keeps the two instances on the page
    // apart.
    DashboardSessions(ProviderScope& scope, Span span, QWidget* parent)
        : DashboardSection(scope, span == Span::today ? QStringLiteral("dashboardToday")
                                                      : QStringLiteral("dashboardFortnight"),
                           span == Span::today ? QStringLiteral("TODAY") : QStringLiteral("NEXT TWO WEEKS"), parent),
          span_(span),
          rows_(objectName() + QStringLiteral("Rows"),
                span == Span::today ? QStringLiteral("Today's sessions") : QStringLiteral("The next two weeks"),
                [](const SessionRow& r) { return r.session.uuid; }, &dashboardSessionData, this) {
        skeleton_ = dashboardSkeleton(objectName() + QStringLiteral("Skeleton"), this);
        column()->addWidget(skeleton_);
        column()->addWidget(rows_.view());
        empty_ = dashboardMuted(span == Span::today ? QStringLiteral("Nothing booked today.")
                                                    : QStringLiteral("Nothing booked."),
                                objectName() + QStringLiteral("Empty"), this);
        column()->addWidget(empty_);
        connect(rows_.view(), &RowListView::rowChosen, this, [this](int row) {
            // The index is looked up in the model at the time of the choice, and setRows() may
            // have put in a shorter list, so it is checked against the current count first.
            if (row < rows_.model()->rowCount()) {
                openCoachClient(this, this->scope(), rows_.model()->at(row).session.clientUuid);
            }
        });
        rebuild();
    }

protected:
    void rebuild() override {
        // Both providers are watched before any early return, so a change in either one leads to a
        // new pass.
        const AsyncValue<QList<ScheduledSession>>& sessions = watch(upcomingSessionsProvider);
        const AsyncValue<QList<Client>>& clients = watch(clientsProvider(true));
        // The names come with the sessions: rows wait for both, unless the names failed (then "Unknown client").
        const bool waiting = sessions.isLoading() || clients.isLoading();
        // filled_ turns true on the first pass where neither list is loading and stays so. The
        // skeleton therefore belongs to the first load alone, and a later reload leaves by the
        // return further down.
        if (waiting && !filled_) {
            setWaiting(true);
            skeleton_->show();
            rows_.view()->hide();
            empty_->hide();
            return;
        }
        setWaiting(false);
        if (waiting) return;  // read again: the rows shown stay until the new ones are here
        // Reached after a failure too. A failed session list with no value is read as an empty
        // one, and the banner at the top of the page, which watches the same provider, reports the
        // error.
        filled_ = true;
        // Sessions and clients are joined into rows first and the span makes its cut afterwards,
        // so both sections name a client in the same way.
        const QList<SessionRow> all =
            sessionRows(sessions.valueOrNull().value_or(QList<ScheduledSession>()),
                        clients.valueOrNull().value_or(QList<Client>()));
        const QList<SessionRow> rows =
            span_ == Span::today ? todaysRows(all, dashboardToday(scope())) : fortnightRows(all);
        rows_.model()->setRows(rows);
        skeleton_->hide();
        // The rows and the empty line are never visible together: both follow from the same list,
        // so one of them always stands under the heading once loading is over.
        rows_.view()->setVisible(!rows.isEmpty());
        empty_->setVisible(rows.isEmpty());
    }

private:
    Span span_;
    DashboardRows<SessionRow> rows_;
    QWidget* skeleton_ = nullptr;
    QLabel* empty_ = nullptr;
    bool filled_ = false;
};

// --- tasks ---------------------------------------------------------------------------------------------------------

// One open task: a tick box, its title and due line, and a remove button. The title is the user's text, plain.
class DashboardTaskRow final : public QWidget {
public:
    // The labels start empty and set() fills them, both here and when the list is synced again, so
    // an edited task can keep its row. Only the object name is fixed at construction, which fits
    // because a row is matched to its task by uuid.
    DashboardTaskRow(ProviderScope& scope, const CoachTask& task, QWidget* parent) : QWidget(parent), scope_(scope) {
        setObjectName(QStringLiteral("task_") + task.uuid);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 2, 0, 2);
        row->setSpacing(12);
        tick_ = new QCheckBox(this);
        tick_->setObjectName(QStringLiteral("taskTick"));
        row->addWidget(tick_, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        title_ = new StyledLabel(QString(), &TvlTextTheme::bodyLarge, &TvlPalette::text, this);
        title_->setObjectName(QStringLiteral("taskTitle"));
        texts->addWidget(title_);
        due_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this);
        due_->setObjectName(QStringLiteral("taskDue"));
        texts->addWidget(due_);
        row->addLayout(texts, 1);
        remove_ = new IconButton(icon(u"close"), QStringLiteral("Remove"), this);
        remove_->setObjectName(QStringLiteral("taskRemove"));
        row->addWidget(remove_, 0, Qt::AlignVCenter);
        // clicked comes from the user's action, not from setChecked(). With toggled, both set()
        // and the undo of a failed write would start another write.
        connect(tick_, &QCheckBox::clicked, this, [this](bool done) { tick(done); });
        connect(remove_, &QAbstractButton::clicked, this, [this] { remove(); });
        set(task, dashboardToday(scope));
    }

    void set(const CoachTask& task, QDate today) {
        uuid_ = task.uuid;
        tick_->setChecked(task.completed);
        // The title is a separate label, so the tick box has no text of its own and would
        // otherwise be announced without a name.
        tick_->setAccessibleName(task.title);
        title_->setText(task.title);
        const std::optional<TaskDueText> due = taskDueText(task.dueAt, today);
        // A task with no due text hides the line altogether, leaving the title alone in the row.
        due_->setVisible(due.has_value());
        if (due) {
            due_->setText(due->text);
            // The style is set on each pass because the row is reused: when a task stops being
            // overdue, its line has to go back from the danger colour to the muted one.
            followTextStyle(*due_, &TvlTextTheme::bodySmall, due->overdue ? &TvlPalette::danger : &TvlPalette::textMuted,
                            &TvlPalette::textSubtle);
        }
    }

private:
    // Qt has flipped the box before clicked arrives, so `done` is the state already on screen and
    // the write follows it. If an unticked box is clicked, `done` is true; should the write fail,
    // setChecked(!done) unticks it again.
    void tick(bool done) {
        std::shared_ptr<CoachBusinessActions> actions = scope_.read(coachBusinessActionsProvider);
        // The row may be gone by the time the write ends. The QPointer is then null and the
        // failure handler leaves the box alone.
        QPointer<QCheckBox> tick = tick_;
        runAction(OverlayHost::of(this), {tick_, remove_}, [actions, uuid = uuid_, done, tick] {
            QFuture<int> written = actions->setTaskComplete(uuid, done);
            // A tick that was not stored goes back to what is stored.
            whenDone(written, tick.data(), [](int) {}, [tick, done](std::exception_ptr) {
                if (tick) tick->setChecked(!done);
            });
            // The same future goes back to runAction, so putting the tick back comes on top of
            // whatever runAction does with the outcome.
            return written;
        });
    }
    // The lambda copies the uuid and holds the actions by shared pointer, so it does not depend on
    // this row still being there. Nothing on screen changes here: which rows are shown is decided
    // by DashboardTasks::rebuild() from the task list.
    void remove() {
        std::shared_ptr<CoachBusinessActions> actions = scope_.read(coachBusinessActionsProvider);
        runAction(OverlayHost::of(this), {tick_, remove_}, [actions, uuid = uuid_] { return actions->deleteTask(uuid); });
    }

    // A reference, so the scope has to outlive the row.
    ProviderScope& scope_;
    QString uuid_;
    QCheckBox* tick_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* due_ = nullptr;
    IconButton* remove_ = nullptr;
};

// Tasks are real widgets, not model rows, because each one carries its own tick box and remove
// button. The price is that this section must match widgets to tasks and link the tab order
// itself, which it does at the end of each full rebuild().
class DashboardTasks final : public DashboardSection {
public:
    DashboardTasks(ProviderScope& scope, std::function<void()> add, QWidget* parent)
        : DashboardSection(scope, QStringLiteral("dashboardTasks"), QStringLiteral("TO DO"), parent) {
        add_ = new TvlButton(QStringLiteral("Add"), TvlButton::Variant::text, this);
        add_->setObjectName(QStringLiteral("taskAdd"));
        add_->setGlyph(icon(u"add"));
        add_->setCompact(true);
        headingRow()->addWidget(add_, 0, Qt::AlignVCenter);
        connect(add_, &QAbstractButton::clicked, this, [add = std::move(add)] { add(); });
        skeleton_ = dashboardSkeleton(QStringLiteral("dashboardTasksSkeleton"), this);
        column()->addWidget(skeleton_);
        // The rows get a layout of their own so that focusOrder() can walk it without meeting the
        // skeleton or the empty line.
        rowsLayout_ = new QVBoxLayout;
        rowsLayout_->setSpacing(0);
        column()->addLayout(rowsLayout_);
        empty_ = dashboardMuted(QStringLiteral("Nothing on the list."), QStringLiteral("dashboardTasksEmpty"), this);
        column()->addWidget(empty_);
        rebuild();
    }

    // The Add button, then the tick and the remove button of each row from top to bottom: with two
    // tasks, five widgets. The order is read from the layout because the rows_ hash has none.
    // findChild() may give null, which the caller has to skip.
    QList<QWidget*> focusOrder() const {
        QList<QWidget*> out{add_};
        for (int i = 0; i < rowsLayout_->count(); ++i) {
            if (QWidget* row = rowsLayout_->itemAt(i)->widget()) {
                out << row->findChild<QCheckBox*>() << row->findChild<IconButton*>();
            }
        }
        return out;
    }

protected:
    void rebuild() override {
        const AsyncValue<QList<CoachTask>>& tasks = watch(coachTasksProvider(false));
        if (tasks.isLoading() && !filled_) {
            setWaiting(true);
            skeleton_->show();
            empty_->hide();
            return;
        }
        setWaiting(false);
        // A reload ends here with the old rows still in place; only a finished load, good or
        // failed, goes on to change them.
        if (tasks.isLoading()) return;
        filled_ = true;
        // A failed list reads as empty: the section says so rather than reporting the failure.
        const QList<CoachTask> open = tasks.valueOrNull().value_or(QList<CoachTask>());
        // Taken once, so the rows refreshed in this pass are all compared with the same day.
        const QDate today = dashboardToday(scope());
        // The first function gives a task's key, the second builds a row for a task, the third
        // refreshes a row that exists. Matching by uuid lets a row survive a change to its task;
        // building the list afresh would take the keyboard focus away from a control in use.
        syncKeyedWidgets(
            rowsLayout_, 0, rows_, open, [](const CoachTask& t) { return t.uuid; },
            [this](const CoachTask& t) { return new DashboardTaskRow(scope(), t, this); },
            [today](DashboardTaskRow* row, const CoachTask& t) { row->set(t, today); });
        skeleton_->hide();
        empty_->setVisible(open.isEmpty());
        // A new widget joins Qt's focus chain at the end, wherever its row stands, so the chain is
        // linked again after each sync: Add, first tick, first remove, second tick and so on.
        // `previous` moves only to a widget that exists, so a null entry is bridged and does not
        // break the chain.
        QWidget* previous = nullptr;
        for (QWidget* w : focusOrder()) {
            if (previous && w) setTabOrder(previous, w);
            if (w) previous = w;
        }
    }

private:
    TvlButton* add_ = nullptr;
    QWidget* skeleton_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QLabel* empty_ = nullptr;
    // Task uuid to its row widget, carried from one sync to the next. The order on screen is the
    // layout's.
    QHash<QString, DashboardTaskRow*> rows_;
    bool filled_ = false;
};

// --- check-ins outstanding -----------------------------------------------------------------------------------------

QVariant dashboardOverdueData(const OverdueCheckIn& o, int role) {
    switch (role) {
        case RowDelegate::headlineRole: return o.clientName;
        case RowDelegate::supportingRole: return overdueCheckInSubtitle(o.checkIn);
        // The tone does not depend on the row, since this list holds outstanding check-ins only.
        // It travels as a plain int.
        case RowDelegate::supportingToneRole: return static_cast<int>(RowDelegate::Tone::danger);
        case Qt::AccessibleTextRole: return o.clientName + QStringLiteral(", ") + overdueCheckInSubtitle(o.checkIn);
        default: return {};
    }
}

// Nothing at all, heading included, while no check-in is outstanding.
class DashboardOverdue final : public DashboardSection {
public:
    DashboardOverdue(ProviderScope& scope, QWidget* parent)
        : DashboardSection(scope, QStringLiteral("dashboardOverdue"), QStringLiteral("CHECK-INS OUTSTANDING"), parent),
          rows_(QStringLiteral("dashboardOverdueRows"), QStringLiteral("Check-ins outstanding"),
                [](const OverdueCheckIn& o) { return o.checkIn.uuid; }, &dashboardOverdueData, this) {
        column()->addWidget(rows_.view());
        connect(rows_.view(), &RowListView::rowChosen, this, [this](int row) {
            if (row < rows_.model()->rowCount()) {
                openCoachClient(this, this->scope(), rows_.model()->at(row).checkIn.clientUuid);
            }
        });
        rebuild();
    }

protected:
    void rebuild() override {
        const AsyncValue<QList<OverdueCheckIn>>& overdue = watch(overdueCheckInsProvider);
        // With no rows yet the section hides, so a first load shows neither heading nor skeleton.
        // With rows on screen they stay until the new list is here. setWaiting() is not used, so
        // this section does not count as waiting.
        if (overdue.isLoading()) {
            if (rows_.model()->isEmpty()) hide();
            return;
        }
        // mid() keeps the first entries in the provider's order and accepts a shorter list,
        // returning it whole. A failure with no value becomes an empty list, which then hides the
        // section.
        const QList<OverdueCheckIn> rows =
            overdue.valueOrNull().value_or(QList<OverdueCheckIn>()).mid(0, kDashboardOverdueRows);
        rows_.model()->setRows(rows);
        setVisible(!rows.isEmpty());
    }

private:
    DashboardRows<OverdueCheckIn> rows_;
};

// --- not seen recently ---------------------------------------------------------------------------------------------

QVariant dashboardQuietData(const QuietClientRow& r, int role) {
    switch (role) {
        case RowDelegate::headlineRole: return r.summary.client.displayName;
        // The subtitle was worked out when the rows were made, not while drawing, so it speaks of
        // the day of the last rebuild().
        case RowDelegate::supportingRole: return r.subtitle;
        case Qt::AccessibleTextRole: return r.summary.client.displayName + QStringLiteral(", ") + r.subtitle;
        default: return {};
    }
}

// Nothing at all while the rules list nobody, so the page then offers no way to the rules sheet.
class DashboardQuietClients final : public DashboardSection {
public:
    DashboardQuietClients(ProviderScope& scope, std::function<void()> openRules, QWidget* parent)
        : DashboardSection(scope, QStringLiteral("dashboardQuiet"), QStringLiteral("NOT SEEN RECENTLY"), parent),
          rows_(QStringLiteral("dashboardQuietRows"), QStringLiteral("Not seen recently"),
                [](const QuietClientRow& r) { return r.summary.client.uuid; }, &dashboardQuietData, this) {
        column()->addWidget(rows_.view());
        auto* note = new QHBoxLayout;
        note->setSpacing(4);
        explanation_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this);
        explanation_->setObjectName(QStringLiteral("dashboardQuietExplanation"));
        note->addWidget(explanation_, 1, Qt::AlignVCenter);
        tune_ = new IconButton(icon(u"tune"), QStringLiteral("Change what counts as not seen recently"), this);
        tune_->setObjectName(QStringLiteral("dashboardQuietRules"));
        note->addWidget(tune_, 0, Qt::AlignVCenter);
        column()->addLayout(note);
        connect(tune_, &QAbstractButton::clicked, this, [openRules = std::move(openRules)] { openRules(); });
        connect(rows_.view(), &RowListView::rowChosen, this, [this](int row) {
            if (row < rows_.model()->rowCount()) {
                openCoachClient(this, this->scope(), rows_.model()->at(row).summary.client.uuid);
            }
        });
        rebuild();
    }

protected:
    void rebuild() override {
        const AsyncValue<QList<ClientSummary>>& summaries = watch(clientSummariesProvider(false));
        // The rules come as a plain value with no loading state, so only the summaries are waited
        // for. Watching them means that a change made in the rules sheet picks the rows anew from
        // the summaries already loaded.
        const AttentionRules& rules = watch(attentionRulesProvider);
        if (summaries.isLoading()) {
            if (rows_.model()->isEmpty()) hide();
            return;
        }
        const QList<QuietClientRow> listed = quietClientRows(
            summaries.valueOrNull().value_or(QList<ClientSummary>()), rules, dashboardToday(scope()));
        rows_.model()->setRows(listed);
        // Set in the same pass as the rows and from the same rules. The early return above skips
        // both, so the explanation does not run ahead of the list it describes.
        explanation_->setText(quietListExplanation(rules));
        setVisible(!listed.isEmpty());
    }

private:
    DashboardRows<QuietClientRow> rows_;
    QLabel* explanation_ = nullptr;
    IconButton* tune_ = nullptr;
};

// --- the banner ----------------------------------------------------------------------------------------------------

// The load-failure banner over the figures, the fortnight's sessions and the active clients' summaries.
class DashboardFailure final : public ConsumerWidget {
public:
    DashboardFailure(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        banner_ = new TvlLoadFailure(this);
        banner_->setObjectName(QStringLiteral("dashboardLoadFailure"));
        column->addWidget(banner_);
        rebuild();
    }

protected:
    void rebuild() override {
        // Three providers share one banner, so a failure in several of them does not stack up
        // messages. The to-do list and the outstanding check-ins are not among them: a failure
        // there reads as an empty list.
        banner_->setValues(watch(coachCountsProvider), watch(upcomingSessionsProvider),
                           watch(clientSummariesProvider(false)));
        // With no error the whole widget hides, and the figures move up to the top of the page.
        setVisible(banner_->shownError().has_value());
    }

private:
    TvlLoadFailure* banner_ = nullptr;
};

}  // namespace

CoachDashboardScreen::CoachDashboardScreen(ProviderScope& scope, QWidget* parent) : QWidget(parent), scope_(scope) {
    setObjectName(QStringLiteral("coachDashboard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("coachDashboardScroll"));
    // The page follows the width of the viewport, which is why the horizontal scroll bar can be
    // switched off below.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from control to control and the focused one is scrolled into view; the area is no stop itself.
    scroll_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(scroll_);

    auto* page = new PageBackground(scroll_);
    auto* centre = new QHBoxLayout(page);
    content_ = new QWidget(page);
    content_->setMaximumWidth(kDashboardMaxWidth);
    // The stretches 1, 100 and 1 give the column nearly all the width until it reaches its
    // maximum, then the sides share the rest and centre it. With 816 between the margins the
    // column gets 800 and each side 8; with 1200 it stops at 880 and each side gets 160.
    centre->addStretch(1);
    centre->addWidget(content_, 100);
    centre->addStretch(1);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* failure = new DashboardFailure(scope, content_);
    column->addWidget(failure);
    column->addWidget(new DashboardFigures(scope, content_));
    auto* today = new DashboardSessions(scope, DashboardSessions::Span::today, content_);
    column->addWidget(today);
    // The callback captures this page, which is fine because the section is its descendant and is
    // deleted along with it.
    auto* tasks = new DashboardTasks(scope, [this] { openNewTask(); }, content_);
    column->addWidget(tasks);
    auto* fortnight = new DashboardSessions(scope, DashboardSessions::Span::fortnight, content_);
    column->addWidget(fortnight);
    auto* overdue = new DashboardOverdue(scope, content_);
    column->addWidget(overdue);
    auto* quiet = new DashboardQuietClients(scope, [this] { openAttentionRules(); }, content_);
    column->addWidget(quiet);
    // Takes up the spare height of a tall window, so the sections stay together at the top.
    column->addStretch(1);
    // Done last because QScrollArea wants the widget's layout in place before it is handed over.
    // The area owns the page from here on.
    scroll_->setWidget(page);

    // Tab reads the page from top to bottom: today's rows, the to-do list, the fortnight, the outstanding check-ins
    // and the quiet clients with their rules button.
    const QList<QWidget*> order{today->findChild<RowListView*>(), tasks->findChild<TvlButton*>(),
                                fortnight->findChild<RowListView*>(), overdue->findChild<RowListView*>(),
                                quiet->findChild<RowListView*>(), quiet->findChild<IconButton*>()};
    // setTabOrder(a, b) puts b right after a, so the pairs are linked from the front, each
    // starting where the one before it ended.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    // Gives the page its margins straight away, without waiting for the first resize event.
    applyInset();
}

CoachDashboardScreen::~CoachDashboardScreen() = default;

// The answer may come when this page is already gone, so the callback holds the page by QPointer
// and the actions by shared pointer. The date is today's at the moment the dialog opens.
void CoachDashboardScreen::openNewTask() {
    std::shared_ptr<CoachBusinessActions> actions = scope_.read(coachBusinessActionsProvider);
    QPointer<CoachDashboardScreen> self(this);
    showNewTaskDialog(this, dashboardToday(scope_), [self, actions](const NewTask& task) {
        // A title made of blanks alone adds nothing. The trimming serves this test only: the title
        // is passed on as it was typed.
        if (!self || task.title.trimmed().isEmpty()) return;
        // The control list is empty because, unlike a tick or a removal, this write belongs to no
        // control on the page.
        runAction(OverlayHost::of(self), {}, [actions, task] { return actions->addTask(task.dueAt, task.title); });
    });
}

void CoachDashboardScreen::openAttentionRules() { showAttentionRulesSheet(this, scope_); }

// The parent of content_ is the page, whose layout is the centring row. The margins go on that row
// and not on the column, so the column's maximum width does not include them.
void CoachDashboardScreen::applyInset() {
    const int inset = TvlBreakpoints::pageInset(TvlBreakpoints::of(this));
    if (QLayout* centre = content_->parentWidget()->layout()) centre->setContentsMargins(inset, inset, inset, inset);
}

// A new width may fall under another breakpoint with a different inset, so the margins are worked
// out again on each resize.
void CoachDashboardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyInset();
}

// The palette is read at each paint, so after a theme change a repaint is enough to get the new
// background.
void CoachDashboardScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tvlPalette().background);
}

// Wraps the dashboard in a page stack of its own, so that a client's page opened from one of its
// rows has a stack to be pushed on. The dashboard is made without a parent and goes in as the base
// page, the one beneath whatever is pushed later.
CoachDashboardDestination::CoachDashboardDestination(ProviderScope& scope, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("screen_coach_dashboard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new PageStack(this);
    layout->addWidget(pages_);
    home_ = new CoachDashboardScreen(scope);
    pages_->setBase(home_);
}

}  // namespace tvl
