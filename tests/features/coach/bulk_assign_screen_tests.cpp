// Assigning one programme to several clients: the texts of the button and the report, and the screen over a real
// database: nothing to assign without active clients or without programmes, Select all and Clear, one assignment
// to three clients of whom one already runs the programme, and the start as the day picked.

#include "data/repositories/training/plan_repository.h"
#include "features/coach/bulk_assign/bulk_assign_screen.h"
#include "platform/ui/button.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "state/coaching/coach_actions.h"
#include "state/coaching/coach_money_providers.h"
#include "state/coaching/coach_providers.h"

#include "support/page_window.h"
#include "support/test_folders.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::waitUntil;

// These checks call the label and report functions directly, with no database or window. The
// screen tests further down reach the same texts through real widgets, so a wording change has to
// be made in both places.
TEST(BulkAssignTextsTest, ButtonAndReport) {
    // The count picks the wording: zero asks for a choice, one takes the singular and two the
    // plural. The flag stands for an assignment under way and replaces the count altogether, as
    // the case with two clients and true shows.
    EXPECT_EQ(bulkAssignButtonLabel(0, false), QStringLiteral("Choose who"));
    EXPECT_EQ(bulkAssignButtonLabel(1, false), QStringLiteral("Assign to 1 client"));
    EXPECT_EQ(bulkAssignButtonLabel(2, false), QStringLiteral("Assign to 2 clients"));
    EXPECT_EQ(bulkAssignButtonLabel(2, true), QStringLiteral("Assigning\u2026"));
    // The time of day is dropped from the text: 18:30 on the 7th still reads as the plain date.
    EXPECT_EQ(bulkAssignStartText(QDateTime(QDate(2025, 3, 7), QTime(18, 30))), QStringLiteral("7 March 2025"));

    // The ids "gone" and "x" used below are deliberately missing from this map, so the report has
    // to cope with ids it cannot name.
    const QMap<QString, QString> names{{QStringLiteral("a"), QStringLiteral("Ana")},
                                       {QStringLiteral("b"), QStringLiteral("Ben")},
                                       {QStringLiteral("c"), QStringLiteral("Cy")}};
    struct Case {
        // The result's three lists are filled by position: those assigned, those already on the
        // programme, and those who could not be assigned.
        BulkAssignmentResult result;
        QStringList lines;
    };
    // In the second case "gone" has no name and becomes "a client no longer listed", two names
    // turn "was" into "were", and "x" is only counted, never named. With all three lists empty the
    // report is the single line "Nothing changed", not an empty list.
    const Case cases[] = {
        {{{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c")}, {}},
         {QStringLiteral("2 clients assigned"), QStringLiteral("Ana, Ben"),
          QStringLiteral("Cy was already on it, and was left alone.")}},
        {{{QStringLiteral("gone")}, {QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("x")}},
         {QStringLiteral("1 client assigned"), QStringLiteral("a client no longer listed"),
          QStringLiteral("Ana, Ben were already on it, and were left alone."),
          QStringLiteral("1 could not be assigned \u2014 they are not on your books.")}},
        {{}, {QStringLiteral("Nothing changed")}},
    };
    for (const Case& c : cases) EXPECT_EQ(bulkAssignReportLines(c.result, names), c.lines);
}

// The fixture puts clients and programmes into a temporary database, opens the screen over the
// same scope and works it by clicks. The screen loads its data asynchronously, so the tests wait
// for a state or a widget before they touch anything.
class BulkAssignScreenTest : public test::PageWindowTest {
protected:
    // Adding a client yields an optional id. It is dereferenced unchecked, so the helper suits
    // only names that are expected to be accepted.
    QString client(const QString& name) {
        return *await(scope_->read(coachActionsProvider)->addClient(name, std::nullopt, std::nullopt));
    }
    // Programmes are written through a repository built here on the test's own database, not
    // through a screen. The returned id is what an assignment refers to.
    QString programme(const QString& name) {
        return await(PlanRepository(temp_.database(), randomUuids()).createPlan(name));
    }
    // The check is an EXPECT because the fatal ASSERT macros can only be used in functions that
    // return void, and this one returns the screen.
    BulkAssignScreen* open() {
        auto* screen = new BulkAssignScreen(*scope_);
        EXPECT_TRUE(showBase(screen));
        return screen;
    }
    // Clicks the client's row in the list.
    void tick(BulkAssignScreen* screen, const QString& name) {
        // Rows are matched on their exact headline, so two clients with the same name could not be
        // told apart: the first would be clicked. A click toggles, so calling this twice for one
        // client unticks it again.
        auto* list = byName<RowListView>(screen, QStringLiteral("bulkAssignClients"));
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data(RowDelegate::headlineRole).toString() != name) continue;
            // The click goes to the viewport because an item view takes its mouse events there,
            // and visualRect gives its rectangle in viewport coordinates.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
            return;
        }
        // Throwing ends the test at the missing row. Returning quietly would let it go on with a
        // selection nobody made.
        throw test::WidgetProblem(QStringLiteral("No client row ") + name);
    }
    TvlButton* assignButton(QWidget* screen) { return byName<TvlButton>(screen, QStringLiteral("bulkAssignButton")); }
};

// A programme exists here, so the lack of clients alone must account for the message that replaces
// the whole content.
TEST_F(BulkAssignScreenTest, NothingToAssignWithoutActiveClients) {
    programme(QStringLiteral("Push pull legs"));
    BulkAssignScreen* screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->shownState() == QStringLiteral("message"); }));
    EXPECT_EQ(screen->message(), QStringLiteral("No active clients to assign anything to."));
}

// The reverse case: with a client but no programme the screen still shows its content, and a
// notice stands where the programmes would be.
TEST_F(BulkAssignScreenTest, NothingToAssignWithoutProgrammes) {
    client(QStringLiteral("Ana Lima"));
    BulkAssignScreen* screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->shownState() == QStringLiteral("content"); }));
    // The notice is waited for separately, since reaching the content state does not by itself
    // prove that the programmes have been read.
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<QWidget*>(QStringLiteral("bulkAssignNoPlans")) != nullptr; }));
    tick(screen, QStringLiteral("Ana Lima"));
    // The label follows the ticks alone, while being enabled also needs a programme. The button
    // can therefore name one client and still refuse the click.
    EXPECT_EQ(assignButton(screen)->text(), QStringLiteral("Assign to 1 client"));
    EXPECT_FALSE(assignButton(screen)->isEnabled());
}

// Ana is put on the programme before the screen opens, so one run covers both outcomes: two new
// assignments and one client left as she was.
TEST_F(BulkAssignScreenTest, AssignsToEveryoneTickedAndReportsWhoAlreadyRanIt) {
    const QString plan = programme(QStringLiteral("Push pull legs"));
    const QString ana = client(QStringLiteral("Ana Lima"));
    client(QStringLiteral("Ben Ode"));
    client(QStringLiteral("Cy Park"));
    // An assignment needs the coach's id as well as the client's, so the profile is made sure of
    // first.
    const QString coach = await(scope_->read(coachActionsProvider)->ensureProfile());
    ASSERT_TRUE(await(scope_->read(coachAssignmentRepositoryProvider)
                          ->assignProgram(ana, coach, plan, QDateTime(QDate(2026, 1, 5), QTime(0, 0)))));
    BulkAssignScreen* screen = open();
    // One entry in the box means the only programme has loaded. Going on earlier would leave
    // nothing to choose at index 0.
    ASSERT_TRUE(waitUntil([&] { return byName<QComboBox>(screen, QStringLiteral("bulkAssignPlan"))->count() == 1; }));

    auto* all = byName<TvlButton>(screen, QStringLiteral("bulkAssignSelectAll"));
    click(all);
    // The button's text mirrors the selection: "Clear" while everyone is ticked, and "Select all"
    // again as soon as one client is not.
    EXPECT_EQ(all->text(), QStringLiteral("Clear"));
    tick(screen, QStringLiteral("Ben Ode"));
    EXPECT_EQ(all->text(), QStringLiteral("Select all"));
    // Unticking and ticking Ben moves him behind Cy in the selection, from Ana, Ben, Cy to Ana,
    // Cy, Ben. The report's order below depends on this step.
    tick(screen, QStringLiteral("Ben Ode"));
    EXPECT_EQ(assignButton(screen)->text(), QStringLiteral("Assign to 3 clients"));
    EXPECT_FALSE(assignButton(screen)->isEnabled());  // no programme chosen yet

    auto* box = byName<QComboBox>(screen, QStringLiteral("bulkAssignPlan"));
    // QComboBox emits activated only when a user picks an entry, so the test emits it by hand to
    // stand in for that choice.
    Q_EMIT box->activated(0);
    // The start is set on the screen directly, without going through a date picker. It differs
    // from Ana's earlier start, so the two cannot be confused in the stored rows.
    screen->setStart(QDate(2027, 2, 1).startOfDay());
    ASSERT_TRUE(assignButton(screen)->isEnabled());
    click(assignButton(screen));
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<QWidget*>(QStringLiteral("bulkAssignReport")) != nullptr; }));
    QWidget* report = byName(screen, QStringLiteral("bulkAssignReport"));
    // Three were ticked but the heading says two, because it counts new assignments only.
    EXPECT_EQ(byName<QLabel>(report, QStringLiteral("bulkAssignReportHeading"))->text(),
              QStringLiteral("2 clients assigned"));
    QStringList lines;
    for (QLabel* l : report->findChildren<QLabel*>(QStringLiteral("bulkAssignReportLine"))) lines << l->text();
    // Selection order Ana, Cy, Ben with Ana taken out leaves Cy, Ben on the first line; Ana gets
    // the line of her own.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Cy Park, Ben Ode"),  // in the order they were ticked
                                  QStringLiteral("Ana Lima was already on it, and was left alone.")}));
    // The button is usable again after the report, so the busy state has ended.
    EXPECT_TRUE(assignButton(screen)->isEnabled());
    // The start was stored at the picked day's midnight.
    const qint64 midnight = QDate(2027, 2, 1).startOfDay().toMSecsSinceEpoch();
    // Ana's row is left out of the query because it was written by the setup with its own start.
    // What remains is what the screen itself stored.
    const QList<qint64> starts = await(temp_.db().run([ana](Connection& c) {
        QList<qint64> out;
        for (const ResultRow& row : c.customSelect(QStringLiteral("SELECT start_date AS s FROM client_program_assignments "
                                                                  "WHERE client_uuid <> ? ORDER BY s"),
                                                   {SqlValue(ana)}))
            out << row.at(QStringLiteral("s")).toInteger();
        return out;
    }));
    // Two equal values prove both that Ben and Cy each got exactly one row and that both rows
    // carry the chosen start.
    EXPECT_EQ(starts, (QList<qint64>{midnight, midnight}));
}

// This run makes pictures for a person to look at. Beyond the waits it checks no text, so a change
// in looks will not fail it.
TEST_F(BulkAssignScreenTest, Screenshots) {
    programme(QStringLiteral("Push pull legs"));
    const QString ana = client(QStringLiteral("Ana Lima"));
    client(QStringLiteral("Benedict Okonkwo-Ramirez"));
    client(QStringLiteral("Cy Park"));
    BulkAssignScreen* screen = open();
    ASSERT_TRUE(waitUntil([&] { return byName<QComboBox>(screen, QStringLiteral("bulkAssignPlan"))->count() == 1; }));
    auto* box = byName<QComboBox>(screen, QStringLiteral("bulkAssignPlan"));
    box->setCurrentIndex(0);
    // setCurrentIndex makes the box display the programme but does not emit activated, so the
    // signal is sent as well to register the choice with the screen.
    Q_EMIT box->activated(0);
    tick(screen, QStringLiteral("Ana Lima"));
    tick(screen, QStringLiteral("Cy Park"));
    click(assignButton(screen));
    // The picture is taken only once the report is there; otherwise it could catch the screen
    // halfway through assigning.
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<QWidget*>(QStringLiteral("bulkAssignReport")) != nullptr; }));
    saveEverySize(test::screenshotDir(QStringLiteral("coach")), QStringLiteral("bulk-assign"));
}

}  // namespace
}  // namespace tvl
