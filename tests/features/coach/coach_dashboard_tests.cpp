/*
 * Drives the coach dashboard as a user would, over a real database and a clock fixed to one
 * Wednesday afternoon. A test usually writes its data through the coach actions or straight into a
 * table, opens the dashboard, and polls until the page shows what the data should give, since the
 * queries answer asynchronously. Small readers turn figures, lists and task rows into plain
 * strings, so a whole section is compared at once. Data written behind the actions must be in
 * place before the page opens, or be followed by a change that makes the page read again.
 */
#include "features/coach/attention_rules_sheet.h"
#include "features/coach/coach_openers.h"
#include "features/coach/dashboard/coach_dashboard_screen.h"

#include "platform/ui/button.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/load_failure.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/pending_content.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "platform/ui/switch_row.h"
#include "platform/ui/theme_host.h"
#include "state/coaching/coach_actions.h"
#include "state/coaching/coach_business_actions.h"
#include "state/coaching/coach_providers.h"
#include "support/app_fixture.h"
#include "support/insert_row.h"
#include "support/local_time.h"
#include "support/screen_check.h"
#include "support/test_folders.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tvl::test {
namespace {

// Wednesday 11 March 2026, 15:30 in the test time zone; the week runs from Monday 9 to Sunday 15 March.
const QDateTime kWednesday = localTime(2026, 3, 11, 15, 30);

// Holds the app scope and the helpers that read the page. A test calls open at most once, because
// it gives the window its layout and a widget can have only one.
class CoachDashboardTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The clock is set before any data or page exists, so that "today", "this week" and
        // overdue days come out the same on every run.
        app_.clock().setNow(kWednesday);
        coachOpeners().openClient = [this](QWidget* from, ProviderScope&, const QString& uuid) {
            opened_ << uuid;
            EXPECT_TRUE(PageStack::of(from)) << "a client's page is pushed on the dashboard's pages";
        };
    }
    void TearDown() override {
        coachOpeners() = CoachOpeners();
        // The window belongs to the base class and would outlive app_, which is a member here and
        // is destroyed first. Closing it now takes the dashboard down while the scope it was given
        // still exists.
        closeWindow();
        WindowTest::TearDown();
    }

    ProviderScope& scope() { return app_.scope(); }
    CoachActions& actions() { return *scope().read(coachActionsProvider); }
    CoachBusinessActions& business() { return *scope().read(coachBusinessActionsProvider); }

    // With show false the page is built but the window stays hidden, so a test can look at the
    // very first state before any query has answered. The size is used only when the window is
    // shown.
    CoachDashboardDestination* open(int width = 900, int height = 1000, bool show = true) {
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        destination_ = new CoachDashboardDestination(scope(), window_.get());
        layout->addWidget(destination_);
        if (show) {
            EXPECT_TRUE(showWindow(width, height, true));
        }
        return destination_;
    }

    // The visible widget named `name`, once there is one (a sheet or dialog slides in; a closed one may linger
    // hidden until it is deleted).
    template <class W = QWidget>
    W* shownWidget(const QString& name) {
        // Every try searches afresh, and if several visible widgets share the name the last one
        // found wins. When the wait runs out an exception ends the test, so callers can use the
        // result without a null check.
        W* found = nullptr;
        waitUntil([&] {
            for (W* w : window_->findChildren<W*>(name)) {
                if (w->isVisible()) found = w;
            }
            return found != nullptr;
        });
        if (!found) throw WidgetProblem(QStringLiteral("No visible widget named ") + name);
        return found;
    }

    QWidget* section(const char* name) { return byName<QWidget>(window_.get(), QLatin1String(name)); }
    // Shown on the page (the window may not be on screen yet).
    bool shown(const char* name) { return section(name)->isVisibleTo(window_.get()); }
    // Reads the label called name plus "Value", for example figureBookedTodayValue. While that
    // label is hidden the answer is "(bar)", so a figure still loading can't be mistaken for a
    // zero.
    QString figure(const char* name) {
        QLabel* value = byName<QLabel>(window_.get(), QLatin1String(name) + QStringLiteral("Value"));
        return value->isVisibleTo(window_.get()) ? value->text() : QStringLiteral("(bar)");
    }
    // The order is active clients, booked today, booked this week: {"2", "1", "2"} means two
    // clients, one session today and two in the week.
    QStringList figures() {
        return {figure("figureActiveClients"), figure("figureBookedToday"), figure("figureBookedWeek")};
    }
    // The rows of a list as "leading|headline|supporting" (leading left out when the row has none).
    QStringList rows(const char* list) {
        // A hidden list gives no rows, whatever its model still holds. A session row reads
        // "18:00|Ann|Wed 11 Mar · 60 min"; a check-in row has no leading text and reads "Ann|due
        // Mon 2 Mar".
        RowListView* view = byName<RowListView>(window_.get(), QLatin1String(list));
        QStringList out;
        if (!view->isVisibleTo(window_.get())) return out;
        QAbstractItemModel* model = view->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex i = model->index(r, 0);
            QString row = i.data(RowDelegate::headlineRole).toString() + QLatin1Char('|') +
                          i.data(RowDelegate::supportingRole).toString();
            const QString leading = i.data(RowDelegate::leadingRole).toString();
            if (!leading.isEmpty()) row = leading + QLatin1Char('|') + row;
            out << row;
        }
        return out;
    }
    QStringList taskTitles() {
        QStringList out;
        // Rows are told from their parts by the underscore: "task_" begins a row's name, while
        // taskTitle and taskTick inside it don't match. The titles come in the order of the widget
        // tree.
        for (QWidget* row : section("dashboardTasks")->findChildren<QWidget*>()) {
            if (!row->objectName().startsWith(QStringLiteral("task_")) || !row->isVisibleTo(window_.get())) continue;
            out << byName<QLabel>(row, QStringLiteral("taskTitle"))->text();
        }
        return out;
    }
    // Finds a row by its exact title and, unlike taskTitles, does not ask whether it is visible.
    // Wait for the titles first; a row not there yet throws instead of being waited for.
    QWidget* taskRow(const QString& title) {
        for (QWidget* row : section("dashboardTasks")->findChildren<QWidget*>()) {
            if (row->objectName().startsWith(QStringLiteral("task_")) &&
                byName<QLabel>(row, QStringLiteral("taskTitle"))->text() == title) {
                return row;
            }
        }
        throw WidgetProblem(QStringLiteral("No task row shows ") + title);
    }
    // Runs a query that yields a single number. It serves for counts and also for reading one
    // stored value, such as a due time in milliseconds.
    qint64 count(const QString& sql) {
        return await(app_.db().run([sql](Connection& c) { return c.selectValue(sql).toInteger(); }));
    }
    QString addClient(const QString& name) {
        return await(actions().addClient(name, std::nullopt, std::nullopt)).value();
    }
    // A check-in form of one question.
    QString aForm() {
        CheckInField question;
        question.id = QStringLiteral("q1");
        question.label = QStringLiteral("How was the week?");
        return await(business().saveCheckInTemplate(CheckInCadence::daily, std::nullopt, CheckInForm{{question}},
                                                    QStringLiteral("Weekly"), FormPurpose::checkIn, std::nullopt));
    }
    // An open check-in of `client` due at `due`, written as an old one would be.
    void checkInDue(const QString& client, const QDateTime& due) {
        // The row goes straight into the table, because a check-in that fell due in the past is
        // wanted. The empty QVariant leaves submitted_at null, which marks it unanswered. When the
        // page is already open, follow this with aForm so that the outstanding check-ins are read
        // again.
        await(app_.db().run([client, due](Connection& c) {
            insertRow(c, QStringLiteral("client_check_ins"), QStringLiteral("check-in"),
                      {{QStringLiteral("client_uuid"), client}, {QStringLiteral("due_at"), due.toMSecsSinceEpoch()},
                       {QStringLiteral("submitted_at"), QVariant()}});
        }));
    }
    // Needs the section of clients not seen to be on the page, as its button sits there. Each call
    // replaces sheet_, and widgets looked up in an earlier sheet must be looked up again.
    void openRulesSheet() {
        click(byName<IconButton>(window_.get(), QStringLiteral("dashboardQuietRules")));
        sheet_ = shownWidget<AttentionRulesSheet>(QStringLiteral("attentionRulesSheet"));
        // Its controls take clicks once it has slid in.
        ASSERT_TRUE(waitUntil([&] { return byName<QSlider>(sheet_, QStringLiteral("rulesDays"))->isVisible(); }));
    }
    AttentionRulesSheet* rulesSheet() { return sheet_; }
    // Waits until no modal layer is left and returns false if that does not happen, so wrap it in
    // an assertion.
    bool modalsGone() {
        return waitUntil([&] { return OverlayHost::of(window_.get()).modalLayers().isEmpty(); });
    }

    AppScope app_;
    // Ids of the clients whose page was asked for, in the order of the requests.
    QStringList opened_;
    CoachDashboardDestination* destination_ = nullptr;
    AttentionRulesSheet* sheet_ = nullptr;
};

// Opening the page must only read. An empty workspace gives zeros and empty-state texts, and the
// count at the end shows that looking did not create a coach profile.
TEST_F(CoachDashboardTest, AFreshWorkspaceShowsZerosAndEmptySectionsAndMakesNoProfile) {
    open();
    ASSERT_TRUE(waitUntil([&] { return figures() == QStringList{"0", "0", "0"}; }));
    ASSERT_TRUE(waitUntil([&] { return shown("dashboardTodayEmpty") && shown("dashboardFortnightEmpty"); }));
    EXPECT_EQ(byName<QLabel>(window_.get(), QStringLiteral("dashboardTodayEmpty"))->text(),
              QStringLiteral("Nothing booked today."));
    EXPECT_EQ(byName<QLabel>(window_.get(), QStringLiteral("dashboardFortnightEmpty"))->text(),
              QStringLiteral("Nothing booked."));
    ASSERT_TRUE(waitUntil([&] { return shown("dashboardTasksEmpty"); }));
    EXPECT_EQ(byName<QLabel>(window_.get(), QStringLiteral("dashboardTasksEmpty"))->text(),
              QStringLiteral("Nothing on the list."));
    EXPECT_FALSE(shown("dashboardOverdue"));
    EXPECT_FALSE(shown("dashboardQuiet"));
    EXPECT_FALSE(shown("dashboardLoadFailure"));
    EXPECT_EQ(byName<QLabel>(window_.get(), QStringLiteral("figureBookedWeekLabel"))->text(),
              QStringLiteral("BOOKED THIS WEEK"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM coach_profiles")), 0);
}

// Holds back one query to show that the sections do not wait for each other: the lists fill while
// the three figures are still bars.
TEST_F(CoachDashboardTest, TheFirstFrameHoldsSkeletonsAndEachSectionFillsFromItsOwnQuery) {
    addClient(QStringLiteral("Ann"));
    // With the coach known, each section starts its own query (without one they are empty at once).
    ASSERT_TRUE(waitUntil([&] { return scope().read(coachUuidProvider).has_value(); }));
    // The figures answer only when the test says so.
    auto counts = std::make_shared<QPromise<DashboardCounts>>();
    // A started promise without a result leaves its future running, which keeps the figures
    // loading until the test adds one. It is shared because the override and the test both need it
    // and a QPromise can't be copied.
    counts->start();
    // The override must come before the page is opened, or the page would read the real counts
    // first.
    scope().override(coachCountsProvider.overrideWith([counts](Ref&) { return counts->future(); }));
    // The window is left hidden so that the skeletons can be checked before events are processed
    // and answers arrive.
    open(900, 1000, false);
    EXPECT_TRUE(shown("dashboardTodaySkeleton"));
    EXPECT_TRUE(shown("dashboardFortnightSkeleton"));
    EXPECT_TRUE(shown("dashboardTasksSkeleton"));
    EXPECT_EQ(figures(), (QStringList{"(bar)", "(bar)", "(bar)"}));

    ASSERT_TRUE(showWindow(900, 1000, true));
    ASSERT_TRUE(waitUntil([&] { return shown("dashboardTodayEmpty") && shown("dashboardTasksEmpty"); }));
    EXPECT_FALSE(shown("dashboardTodaySkeleton"));
    EXPECT_TRUE(waitUntil([&] { return shown("dashboardQuiet"); }));
    // The lists have filled by now, yet the figures still wait, and PendingContent has to know it.
    EXPECT_EQ(figures(), (QStringList{"(bar)", "(bar)", "(bar)"}));
    EXPECT_FALSE(PendingContent::instance().isEmpty()) << "a window not shown yet would wait for the figures";

    // The fields are not in the order shown on the page: 1 client, 4 this week, 2 today become
    // "1", "2", "4". Three different numbers would expose a mix-up.
    counts->addResult(DashboardCounts{1, 4, 2});
    counts->finish();
    ASSERT_TRUE(waitUntil([&] { return figures() == QStringList{"1", "2", "4"}; }));
    EXPECT_TRUE(PendingContent::instance().isEmpty());
}

// The page is opened once and stays open, so every change below has to reach it by itself. Each
// step waits for the new state before the next change is made.
TEST_F(CoachDashboardTest, TheFiguresAndListsFollowClientsBookingsACheckInAndAStatusChange) {
    open();
    ASSERT_TRUE(waitUntil([&] { return figures() == QStringList{"0", "0", "0"}; }));

    const QString ann = addClient(QStringLiteral("Ann"));
    ASSERT_TRUE(waitUntil([&] { return figures() == QStringList{"1", "0", "0"}; }));
    ASSERT_TRUE(waitUntil([&] {
        return rows("dashboardQuietRows") == QStringList{"Ann|no completed sessions yet, nothing booked"};
    }));

    // Two bookings today, the second overlapping the first and refused.
    EXPECT_TRUE(await(actions().book(ann, localTime(2026, 3, 11, 18, 0))));
    // A session lasts 60 minutes, so the one at 18:00 runs until 19:00 and 18:30 falls inside it.
    EXPECT_FALSE(await(actions().book(ann, localTime(2026, 3, 11, 18, 30))));
    EXPECT_TRUE(await(actions().book(ann, localTime(2026, 3, 13, 9, 5))));
    // Wednesday's session counts for today and for the week, Friday's for the week only: 1 today,
    // 2 in the week. The refused one adds nothing.
    ASSERT_TRUE(waitUntil([&] { return figures() == QStringList{"1", "1", "2"}; }));
    EXPECT_EQ(rows("dashboardTodayRows"), (QStringList{"18:00|Ann|Wed 11 Mar \u00B7 60 min"}));
    EXPECT_EQ(rows("dashboardFortnightRows"),
              (QStringList{"18:00|Ann|Wed 11 Mar \u00B7 60 min", "09:05|Ann|Fri 13 Mar \u00B7 60 min"}));
    // Booked, so no longer listed as not seen.
    ASSERT_TRUE(waitUntil([&] { return !shown("dashboardQuiet"); }));

    // A check-in sent last week and not answered is outstanding; answering it takes it off.
    const QString bo = addClient(QStringLiteral("Bo"));
    checkInDue(bo, localTime(2026, 3, 2));
    aForm();  // a change of the form list reads the outstanding check-ins again
    ASSERT_TRUE(waitUntil([&] { return rows("dashboardOverdueRows") == QStringList{"Bo|due Mon 2 Mar"}; }));
    const QModelIndex overdue = byName<RowListView>(window_.get(), QStringLiteral("dashboardOverdueRows"))->model()->index(0, 0);
    EXPECT_EQ(overdue.data(RowDelegate::supportingToneRole).toInt(), static_cast<int>(RowDelegate::Tone::danger));
    // There is a single check-in in the table, so the query needs no condition to find it.
    const QString checkIn = await(app_.db().run([](Connection& c) {
        return c.selectValue(QStringLiteral("SELECT uuid FROM client_check_ins")).toText();
    }));
    await(business().submitCheckIn(CheckInAnswers(), checkIn));
    ASSERT_TRUE(waitUntil([&] { return !shown("dashboardOverdue"); }));

    // A paused client leaves the figure but keeps their name on their sessions; a cancelled session stays listed
    // but is no longer counted.
    ASSERT_TRUE(waitUntil([&] { return figures() == QStringList{"2", "1", "2"}; }));
    // Ann leaves the active clients, which go from 2 to 1, while her sessions still count as 1
    // today and 2 in the week.
    await(actions().setStatus(ann, ClientStatus::paused));
    ASSERT_TRUE(waitUntil([&] { return figures() == QStringList{"1", "1", "2"}; }));
    EXPECT_EQ(rows("dashboardTodayRows"), (QStringList{"18:00|Ann|Wed 11 Mar \u00B7 60 min"}));
    // The first upcoming session is today's at 18:00. Cancelling it takes today from 1 to 0 and
    // the week from 2 to 1, but its row remains.
    const QString today = scope().read(upcomingSessionsProvider).value().first().uuid;
    await(actions().setSessionStatus(today, SessionStatus::cancelled));
    ASSERT_TRUE(waitUntil([&] { return figures() == QStringList{"1", "0", "1"}; }));
    EXPECT_EQ(rows("dashboardTodayRows"), (QStringList{"18:00|Ann|Wed 11 Mar \u00B7 60 min"}));
}

// Puts in more than the lists show, to pin down where they stop and which end is kept. The data is
// written before the page opens, so the first read finds all of it.
TEST_F(CoachDashboardTest, TheFortnightShowsTwelveTheOutstandingEightAndAGoneClientIsUnknown) {
    const QString ann = addClient(QStringLiteral("Ann"));
    const QString gone = addClient(QStringLiteral("Gone"));
    // Thirteen sessions from 12 to 24 March and one on the 11th make 14. Twelve are shown,
    // earliest first: the 11th and then the 12th to the 22nd, so the last row is Sunday 22 March.
    for (int d = 0; d < 13; ++d) EXPECT_TRUE(await(actions().book(ann, localTime(2026, 3, 12 + d, 8, 0))));
    EXPECT_TRUE(await(actions().book(gone, localTime(2026, 3, 11, 20, 0))));
    // Nine check-ins, due on 1 to 9 March. The eight oldest are listed, so the last row is 8 March
    // and the 9th is left out.
    for (int i = 0; i < 9; ++i) checkInDue(ann, localTime(2026, 3, 1 + i));
    // The client is marked deleted after the booking was made, so the session is still there but
    // no longer has a name to show.
    await(app_.db().run([gone](Connection& c) {
        c.customStatement(QStringLiteral("UPDATE clients SET deleted_at = 1 WHERE uuid = ?"), {SqlValue(gone)},
                          {QStringLiteral("clients")});
    }));
    open();
    ASSERT_TRUE(waitUntil([&] { return rows("dashboardFortnightRows").size() == 12; }));
    EXPECT_EQ(rows("dashboardFortnightRows").first(), QStringLiteral("20:00|Unknown client|Wed 11 Mar \u00B7 60 min"));
    EXPECT_EQ(rows("dashboardFortnightRows").last(), QStringLiteral("08:00|Ann|Sun 22 Mar \u00B7 60 min"));
    ASSERT_TRUE(waitUntil([&] { return rows("dashboardOverdueRows").size() == 8; }));
    EXPECT_EQ(rows("dashboardOverdueRows").first(), QStringLiteral("Ann|due Sun 1 Mar"));
    EXPECT_EQ(rows("dashboardOverdueRows").last(), QStringLiteral("Ann|due Sun 8 Mar"));
    EXPECT_EQ(byName<QLabel>(window_.get(), QStringLiteral("dashboardOverdueHeading"))->text(),
              QStringLiteral("CHECK-INS OUTSTANDING"));
}

// Goes through three lists in three ways: a click, Enter and Space. Ann has a booking, so Bo is
// the one on the list of clients not seen as well as on the outstanding check-ins.
TEST_F(CoachDashboardTest, RowsOpenTheirClientsPageByClickAndByEnter) {
    const QString ann = addClient(QStringLiteral("Ann"));
    const QString bo = addClient(QStringLiteral("Bo"));
    EXPECT_TRUE(await(actions().book(ann, localTime(2026, 3, 11, 18, 0))));
    checkInDue(bo, localTime(2026, 3, 2));
    open();
    ASSERT_TRUE(waitUntil([&] { return rows("dashboardTodayRows").size() == 1 && shown("dashboardQuiet"); }));
    ASSERT_TRUE(waitUntil([&] { return shown("dashboardOverdue"); }));
    auto* today = byName<RowListView>(window_.get(), QStringLiteral("dashboardTodayRows"));
    // An item view takes mouse events on its viewport, and visualRect is in viewport coordinates,
    // so the click goes there and not to the view itself.
    QTest::mouseClick(today->viewport(), Qt::LeftButton, {}, today->visualRect(today->model()->index(0, 0)).center());
    EXPECT_EQ(opened_, QStringList{ann});
    auto* quiet = byName<RowListView>(window_.get(), QStringLiteral("dashboardQuietRows"));
    quiet->setFocus(Qt::TabFocusReason);
    // The key acts on the current row, so focus alone is not enough; the first row is made current
    // first.
    quiet->setCurrentIndex(quiet->model()->index(0, 0));
    pressKey(quiet, Qt::Key_Return);
    auto* overdue = byName<RowListView>(window_.get(), QStringLiteral("dashboardOverdueRows"));
    overdue->setFocus(Qt::TabFocusReason);
    overdue->setCurrentIndex(overdue->model()->index(0, 0));
    pressKey(overdue, Qt::Key_Space);
    // The exact list also shows that no row opened its client twice.
    EXPECT_EQ(opened_, (QStringList{ann, bo, bo}));
}

// Follows tasks through the dialog and the rows, and checks the table beside the page, because a
// ticked or removed task leaves the page but stays stored.
TEST_F(CoachDashboardTest, TasksAreAddedTickedAndRemovedAndADatedOneSaysWhenItWasDue) {
    open();
    ASSERT_TRUE(waitUntil([&] { return shown("dashboardTasksEmpty"); }));

    // Blanks only: the dialog closes and nothing is added.
    click(byName<TvlButton>(window_.get(), QStringLiteral("taskAdd")));
    auto* title = shownWidget<QLineEdit>(QStringLiteral("taskDialogTitle"));
    EXPECT_TRUE(waitUntil([&] { return title->hasFocus(); }));
    typeText(title, QStringLiteral("   "));
    pressKey(title, Qt::Key_Return);
    ASSERT_TRUE(modalsGone());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM coach_tasks")), 0);
    // No profile either: a blank title has to be turned away before anything is written.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM coach_profiles")), 0);

    // A task typed and added; the first task makes the coach profile.
    click(byName<TvlButton>(window_.get(), QStringLiteral("taskAdd")));
    // The blanks around the title are dropped. The tags are there to show that a title is
    // displayed as typed and not read as rich text, which a QLabel would otherwise guess from its
    // content.
    typeText(shownWidget<QLineEdit>(QStringLiteral("taskDialogTitle")), QStringLiteral("  Plan <b>week</b>"));
    click(shownWidget<TvlButton>(QStringLiteral("taskDialogAdd")));
    ASSERT_TRUE(waitUntil([&] { return taskTitles() == QStringList{"Plan <b>week</b>"}; }));
    EXPECT_EQ(byName<QLabel>(taskRow(QStringLiteral("Plan <b>week</b>")), QStringLiteral("taskTitle"))->textFormat(),
              Qt::PlainText);
    EXPECT_FALSE(shown("dashboardTasksEmpty"));

    // Cancel adds nothing.
    click(byName<TvlButton>(window_.get(), QStringLiteral("taskAdd")));
    typeText(shownWidget<QLineEdit>(QStringLiteral("taskDialogTitle")), QStringLiteral("Not this"));
    click(shownWidget<TvlButton>(QStringLiteral("taskDialogCancel")));
    ASSERT_TRUE(modalsGone());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM coach_tasks")), 1);

    // Dated tasks: one due yesterday, one today.
    await(business().addTask(localTime(2026, 3, 10), QStringLiteral("Yesterday's")));
    // This task is due at midnight, more than 15 hours before the clock's 15:30, and still reads
    // "Due" and not "Was due": the day decides, not the time.
    await(business().addTask(localTime(2026, 3, 11), QStringLiteral("Today's")));
    ASSERT_TRUE(waitUntil([&] { return taskTitles().size() == 3; }));
    EXPECT_EQ(taskTitles(), (QStringList{"Plan <b>week</b>", "Yesterday's", "Today's"}));
    auto* was = byName<QLabel>(taskRow(QStringLiteral("Yesterday's")), QStringLiteral("taskDue"));
    EXPECT_EQ(was->text(), QStringLiteral("Was due Tue 10 Mar"));
    EXPECT_EQ(was->palette().color(QPalette::WindowText), tvlPalette().danger);
    auto* due = byName<QLabel>(taskRow(QStringLiteral("Today's")), QStringLiteral("taskDue"));
    EXPECT_EQ(due->text(), QStringLiteral("Due Wed 11 Mar"));
    EXPECT_EQ(due->palette().color(QPalette::WindowText), tvlPalette().textMuted);
    // A task without a date keeps its due label hidden.
    EXPECT_FALSE(byName<QLabel>(taskRow(QStringLiteral("Plan <b>week</b>")), QStringLiteral("taskDue"))
                     ->isVisibleTo(window_.get()));

    // Ticking takes the task off the list and stores both the flag and the time of completion.
    click(byName<QCheckBox>(taskRow(QStringLiteral("Yesterday's")), QStringLiteral("taskTick")));
    ASSERT_TRUE(waitUntil([&] { return taskTitles() == QStringList{"Plan <b>week</b>", "Today's"}; }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM coach_tasks WHERE completed = 1 AND completed_at IS NOT NULL")),
              1);
    // Removing sets deleted_at and leaves the row in the table, so the check counts marked rows,
    // not missing ones.
    click(byName<IconButton>(taskRow(QStringLiteral("Today's")), QStringLiteral("taskRemove")));
    ASSERT_TRUE(waitUntil([&] { return taskTitles() == QStringList{"Plan <b>week</b>"}; }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM coach_tasks WHERE deleted_at IS NOT NULL")), 1);
}

// Picks a day, clears it and picks another, so that the stored day must come from the last choice
// and not from the first.
TEST_F(CoachDashboardTest, ANewTaskTakesADueDayFromThePickerAndCanDropItAgain) {
    open();
    ASSERT_TRUE(waitUntil([&] { return shown("dashboardTasksEmpty"); }));
    click(byName<TvlButton>(window_.get(), QStringLiteral("taskAdd")));
    auto* due = shownWidget<TvlButton>(QStringLiteral("taskDialogDue"));
    EXPECT_EQ(due->text(), QStringLiteral("No date"));
    // The button that clears the date is hidden while there is no date to clear.
    EXPECT_FALSE(byName<IconButton>(window_.get(), QStringLiteral("taskDialogDueClear"))->isVisibleTo(window_.get()));
    click(due);
    // The picker opens on today.
    auto* calendar = shownWidget(QStringLiteral("taskDuePickerCalendar"));
    EXPECT_EQ(calendar->property("selectedDate").toDate(), QDate(2026, 3, 11));
    // The day is set through the widget's property, which avoids having to find and click a cell
    // of the calendar. It counts once OK is pressed.
    calendar->setProperty("selectedDate", QDate(2026, 3, 12));
    click(shownWidget(QStringLiteral("taskDuePickerOk")));
    ASSERT_TRUE(waitUntil([&] { return due->text() == QStringLiteral("Thu 12 Mar"); }));
    auto* clear = byName<IconButton>(window_.get(), QStringLiteral("taskDialogDueClear"));
    EXPECT_TRUE(clear->isVisibleTo(window_.get()));
    click(clear);
    EXPECT_EQ(due->text(), QStringLiteral("No date"));
    click(due);
    // A closed picker may still exist for a moment, so the calendar is searched for again, visible
    // ones only.
    shownWidget(QStringLiteral("taskDuePickerCalendar"))->setProperty("selectedDate", QDate(2026, 3, 20));
    click(shownWidget(QStringLiteral("taskDuePickerOk")));
    ASSERT_TRUE(waitUntil([&] { return due->text() == QStringLiteral("Fri 20 Mar"); }));
    typeText(byName<QLineEdit>(window_.get(), QStringLiteral("taskDialogTitle")), QStringLiteral("Review block"));
    click(byName<TvlButton>(window_.get(), QStringLiteral("taskDialogAdd")));
    ASSERT_TRUE(waitUntil([&] { return taskTitles() == QStringList{"Review block"}; }));
    // The chosen day is stored as local midnight, in milliseconds. With a single task in the table
    // the query returns just that value.
    EXPECT_EQ(count(QStringLiteral("SELECT due_at FROM coach_tasks")), localTime(2026, 3, 20).toMSecsSinceEpoch());
    EXPECT_EQ(byName<QLabel>(taskRow(QStringLiteral("Review block")), QStringLiteral("taskDue"))->text(),
              QStringLiteral("Due Fri 20 Mar"));
}

// The explanation comes and goes with the limit: hidden at first, shown when the text is at 160,
// and hidden again as soon as one character is removed.
TEST_F(CoachDashboardTest, ATaskTitleStopsAtTheLimitAndSaysWhy) {
    open();
    click(byName<TvlButton>(window_.get(), QStringLiteral("taskAdd")));
    auto* title = shownWidget<QLineEdit>(QStringLiteral("taskDialogTitle"));
    auto* limit = byName<QLabel>(window_.get(), QStringLiteral("taskDialogTitleLimit"));
    EXPECT_FALSE(limit->isVisibleTo(window_.get()));
    title->setText(QString(200, QLatin1Char('x')));
    // Of the 200 characters set, the first 160 are kept and the other 40 are dropped.
    EXPECT_EQ(title->text().size(), 160);
    EXPECT_TRUE(limit->isVisibleTo(window_.get()));
    EXPECT_EQ(limit->text(), QStringLiteral("Up to 160 characters."));
    pressKey(title, Qt::Key_Backspace);
    EXPECT_FALSE(limit->isVisibleTo(window_.get()));
}

// Opens the sheet three times: to edit and cancel, to edit and save, and to go back to the
// default. The stored rules are read after each, since the controls may change without anything
// being stored.
TEST_F(CoachDashboardTest, TheRulesSheetEditsPreviewsAndSavesWhatCountsAsNotSeen) {
    addClient(QStringLiteral("Ann"));
    open();
    ASSERT_TRUE(waitUntil([&] { return shown("dashboardQuiet"); }));
    EXPECT_EQ(byName<QLabel>(window_.get(), QStringLiteral("dashboardQuietExplanation"))->text(),
              QStringLiteral("A list, not a prompt: no session in 14 days and nothing booked \u2014 and anyone not yet "
                             "seen. There are good reasons a client goes quiet, and the app does not know which one "
                             "applies."));

    openRulesSheet();
    auto* days = byName<QSlider>(rulesSheet(), QStringLiteral("rulesDays"));
    EXPECT_EQ(days->value(), 14);
    EXPECT_EQ(byName<QLabel>(rulesSheet(), QStringLiteral("rulesDaysLine"))->text(),
              QStringLiteral("List a client after 14 days"));
    // From 14 the keys move onto the steps of 3 days, and only the default gives 14 again.
    pressKey(days, Qt::Key_Right);
    // 14 is not a multiple of 3, so the first key press lands on 18 and not on 17; from there the
    // keys give 15 and 12 and pass over 14.
    EXPECT_EQ(days->value(), 18);
    pressKey(days, Qt::Key_Left);
    EXPECT_EQ(days->value(), 15);
    pressKey(days, Qt::Key_Left);
    EXPECT_EQ(days->value(), 12);
    while (days->value() < 30) pressKey(days, Qt::Key_Right);
    EXPECT_EQ(days->value(), 30);
    // Both switches start on. With the first off the preview loses "and nothing booked"; with the
    // second off it ends in "not counting anyone not yet seen".
    click(byName<SwitchRow>(rulesSheet(), QStringLiteral("rulesNothingBooked"))->switchButton());
    click(byName<SwitchRow>(rulesSheet(), QStringLiteral("rulesNeverSeen"))->switchButton());
    EXPECT_EQ(byName<QLabel>(rulesSheet(), QStringLiteral("rulesPreview"))->text(),
              QStringLiteral("Your list will show: no session in 30 days, not counting anyone not yet seen."));
    click(byName<TvlButton>(rulesSheet(), QStringLiteral("rulesCancel")));
    ASSERT_TRUE(modalsGone());
    EXPECT_EQ(scope().read(attentionRulesProvider), AttentionRules());

    // Saved, the list and its explanation follow, and the sheet opens on the saved values.
    openRulesSheet();
    // This is a new sheet with its own slider, so the pointer from the cancelled one must not be
    // used again.
    days = byName<QSlider>(rulesSheet(), QStringLiteral("rulesDays"));
    while (days->value() < 30) pressKey(days, Qt::Key_Right);
    // One click turns this switch off, so it must have started on: the cancelled edits were not
    // kept. The other switch is left alone, which gives the rules 30, true, false.
    click(byName<SwitchRow>(rulesSheet(), QStringLiteral("rulesNeverSeen"))->switchButton());
    click(byName<TvlButton>(rulesSheet(), QStringLiteral("rulesSave")));
    ASSERT_TRUE(modalsGone());
    ASSERT_TRUE(waitUntil([&] { return scope().read(attentionRulesProvider) == AttentionRules(30, true, false); }));
    // Ann has never been seen, which no longer counts: the list, and its way to the sheet, are gone.
    ASSERT_TRUE(waitUntil([&] { return !shown("dashboardQuiet"); }));

    // Back to the default, saved, lists her again.
    showAttentionRulesSheet(window_.get(), scope());
    // The sheet was opened by a direct call, because the button openRulesSheet clicks has gone
    // together with its section.
    auto* sheet = shownWidget<AttentionRulesSheet>(QStringLiteral("attentionRulesSheet"));
    ASSERT_TRUE(waitUntil([&] { return byName<QSlider>(sheet, QStringLiteral("rulesDays"))->isVisible(); }));
    EXPECT_EQ(byName<QSlider>(sheet, QStringLiteral("rulesDays"))->value(), 30);
    EXPECT_FALSE(byName<SwitchRow>(sheet, QStringLiteral("rulesNeverSeen"))->isChecked());
    // The default button resets the controls, here the slider to 14, while the stored rules stay
    // as they are until Save.
    click(byName<TvlButton>(sheet, QStringLiteral("rulesDefault")));
    EXPECT_EQ(byName<QSlider>(sheet, QStringLiteral("rulesDays"))->value(), 14);
    EXPECT_EQ(scope().read(attentionRulesProvider), AttentionRules(30, true, false)) << "nothing stored before Save";
    click(byName<TvlButton>(sheet, QStringLiteral("rulesSave")));
    ASSERT_TRUE(modalsGone());
    ASSERT_TRUE(waitUntil([&] { return scope().read(attentionRulesProvider) == AttentionRules(); }));
    ASSERT_TRUE(waitUntil([&] { return shown("dashboardQuiet"); }));
}

// The rules are kept with the coach, and in a fresh workspace there is none. Save must then close
// the sheet without creating a profile just to hold them.
TEST_F(CoachDashboardTest, WithoutACoachProfileSaveClosesTheRulesSheetAndStoresNothing) {
    open();
    ASSERT_TRUE(waitUntil([&] { return shown("dashboardTasksEmpty"); }));
    showAttentionRulesSheet(window_.get(), scope());
    auto* sheet = shownWidget<AttentionRulesSheet>(QStringLiteral("attentionRulesSheet"));
    ASSERT_TRUE(waitUntil([&] { return byName<QSlider>(sheet, QStringLiteral("rulesDays"))->isVisible(); }));
    // A switch is changed so that Save has something to store; the rules read afterwards are still
    // the default ones.
    click(byName<SwitchRow>(sheet, QStringLiteral("rulesNeverSeen"))->switchButton());
    click(byName<TvlButton>(sheet, QStringLiteral("rulesSave")));
    ASSERT_TRUE(modalsGone());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM coach_profiles")), 0);
    EXPECT_EQ(scope().read(attentionRulesProvider), AttentionRules());
}

TEST_F(CoachDashboardTest, AFailedFigureShowsTheBannerAndTheRestOfThePageStillFills) {
    // The future already holds the error when the page asks for it. The override comes before
    // open, so the page does not get real counts first.
    scope().override(coachCountsProvider.overrideWith([](Ref&) -> QFuture<DashboardCounts> {
        return QtFuture::makeExceptionalFuture<DashboardCounts>(
            std::make_exception_ptr(StateError(QStringLiteral("disk went away"))));
    }));
    open();
    ASSERT_TRUE(waitUntil([&] { return shown("dashboardLoadFailure"); }));
    EXPECT_EQ(byName<TvlLoadFailure>(window_.get(), QStringLiteral("dashboardLoadFailure"))->shownError(),
              QStringLiteral("disk went away"));
    EXPECT_FALSE(shown("dashboardFigures"));
    // The other sections have their own queries, so they reach their empty texts in spite of the
    // failure.
    ASSERT_TRUE(waitUntil([&] { return shown("dashboardTodayEmpty") && shown("dashboardTasksEmpty"); }));
}

TEST_F(CoachDashboardTest, TabReadsThePageFromTopToBottom) {
    const QString ann = addClient(QStringLiteral("Ann"));
    EXPECT_TRUE(await(actions().book(ann, localTime(2026, 3, 11, 18, 0))));
    await(business().addTask(std::nullopt, QStringLiteral("Plan week")));
    // Rules can't be stored without a coach, so the coach has to be known before they are saved.
    ASSERT_TRUE(waitUntil([&] { return scope().read(coachUuidProvider).has_value(); }));
    // The false means that a booking no longer keeps a client off the list. Ann has one and has
    // not been seen, so she appears both among the sessions and among the clients not seen, and
    // all the stops are on the page together.
    EXPECT_TRUE(await(actions().saveAttentionRules(AttentionRules(14, false, true))));
    open();
    ASSERT_TRUE(waitUntil([&] { return taskTitles().size() == 1 && shown("dashboardQuiet"); }));
    QStringList order;
    QWidget* w = byName<RowListView>(window_.get(), QStringLiteral("dashboardTodayRows"));
    w->setFocus(Qt::TabFocusReason);
    // Notes the widget that has the focus and then presses Tab, seven times. A list is a single
    // stop whatever its rows; the task row gives two, its tick box and its remove button.
    for (int i = 0; i < 7; ++i) {
        order << QApplication::focusWidget()->objectName();
        pressKey(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QStringList{"dashboardTodayRows", "taskAdd", "taskTick", "taskRemove", "dashboardFortnightRows",
                                  "dashboardQuietRows", "dashboardQuietRules"}));
}

// Pictures of the dashboard, its task dialog and the rules sheet for a person to look at, in
// build/screenshots/coach/.
TEST_F(CoachDashboardTest, Screenshots) {
    const QString folder = test::screenshotDir(QStringLiteral("coach"));
    QDir().mkpath(folder);
    // Takes four pictures for one name, two themes by two sizes, such as
    // "dashboard-busy-500x800-light". The ready condition is asked again after every resize. A
    // failed assertion leaves only this lambda, so the remaining states are still tried.
    const auto shoot = [&](const QString& name, const std::function<bool()>& ready) {
        for (const bool dark : {true, false}) {
            applyTheme(dark);
            for (const QSize size : {QSize(1440, 900), QSize(500, 800)}) {
                window_->resize(size);
                ASSERT_TRUE(waitUntil([&] { return window_->size() == size && ready(); }));
                const QString picture = QStringLiteral("dashboard-%1-%2x%3-%4")
                                            .arg(name)
                                            .arg(size.width())
                                            .arg(size.height())
                                            .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
                saveScreenshot(folder, picture);
                expectSoundScreen(*window_, picture);
            }
        }
    };
    open(1440, 900);
    shoot(QStringLiteral("fresh"), [&] { return shown("dashboardTasksEmpty") && figures()[0] == QStringLiteral("0"); });

    // A very long name and one with tags in it show how the page copes with text that is hard to
    // fit or could be taken for markup.
    const QStringList names{"Ann Example", "Bo Quiet", "Cy Long-Name With A Surname That Goes On And On",
                            "Dee <b>Bold</b>", "Eve"};
    QStringList uuids;
    for (const QString& n : names) uuids << addClient(n);
    EXPECT_TRUE(await(actions().book(uuids[0], localTime(2026, 3, 11, 9, 5))));
    EXPECT_TRUE(await(actions().book(uuids[2], localTime(2026, 3, 11, 17, 30))));
    // d % 3 gives clients 1, 2, 0, 1, 2 for 12 to 16 March. With the two sessions today that makes
    // the 7 rows waited for below, and clients 3 and 4 are left without a booking for the list of
    // those not seen.
    for (int d = 1; d < 6; ++d) EXPECT_TRUE(await(actions().book(uuids[d % 3], localTime(2026, 3, 11 + d, 7 + d, 0))));
    await(business().addTask(std::nullopt, QStringLiteral("Send Sam their new training block")));
    // One task has no date, this one was due two days ago and the next is still to come, so the
    // three forms of a task row are in one picture.
    await(business().addTask(localTime(2026, 3, 9), QStringLiteral("Chase the March invoices")));
    await(business().addTask(localTime(2026, 3, 14), QStringLiteral("Write Bo's deload week")));
    checkInDue(uuids[1], localTime(2026, 3, 4));
    checkInDue(uuids[3], localTime(2026, 3, 9));
    // The check-ins were written straight to the table while the page is open; saving a form makes
    // the page read them.
    aForm();
    shoot(QStringLiteral("busy"), [&] {
        return taskTitles().size() == 3 && shown("dashboardOverdue") && shown("dashboardQuiet") &&
               rows("dashboardFortnightRows").size() == 7;
    });

    // The end of the page: the check-ins outstanding and the clients not seen recently.
    auto* scroll = byName<QScrollArea>(window_.get(), QStringLiteral("coachDashboardScroll"));
    // The scrolling is done inside the condition because the end of the page moves with every new
    // size. Each try goes to the current end and checks that it is there.
    shoot(QStringLiteral("busy-end"), [&] {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        return scroll->verticalScrollBar()->value() == scroll->verticalScrollBar()->maximum();
    });
    scroll->verticalScrollBar()->setValue(0);

    click(byName<TvlButton>(window_.get(), QStringLiteral("taskAdd")));
    // Called for its wait alone: the dialog is on screen when this returns, so the pictures need
    // no condition of their own.
    shownWidget<QLineEdit>(QStringLiteral("taskDialogTitle"));
    shoot(QStringLiteral("new-task"), [] { return true; });
    closeModalLayers();
    // The button for the sheet is there because the data above leaves clients on the list of those
    // not seen.
    openRulesSheet();
    shoot(QStringLiteral("rules"), [] { return true; });
    closeModalLayers();
}

}  // namespace
}  // namespace tvl::test
