// Pictures of the clients screen (with clients and empty), the add-client dialog, a client's page, its tag, note,
// plan-choice, date and time dialogs, at a wide and a narrow window in both themes, saved under the build tree
// (screenshots/coach/clients/) for a person to look at, each checked for cut text, overlaps and controls Tab cannot
// reach. Each picture is taken once what it is named after shows.

#include "features/coach/clients/client_detail_screen.h"
#include "features/coach/clients/clients_screen.h"

#include "clients_fixture.h"
#include "support/screen_check.h"

#include "platform/ui/fab.h"
#include "state/coaching/client_page_providers.h"
#include "state/coaching/coach_actions.h"
#include "state/coaching/coach_business_actions.h"
#include "support/test_folders.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::localTime;
using test::waitUntil;

// The window, scope, clock and page stack come from ClientsWindowTest; this class adds the step
// that follows once a screen is ready. The test waits for the state it wants and then calls save,
// so the picture and its checks describe the same moment.
class ClientsScreenshots : public test::ClientsWindowTest {
protected:
    // Keeps the picture and checks what a look at it would catch: cut labels, overlaps, controls Tab cannot reach.
    void save(const QString& name) {
        // The picture is written before the checks run, so a screen that fails them still leaves a
        // file to look at.
        saveScreenshot(test::screenshotDir(QStringLiteral("coach/clients")), name);
        test::expectSoundScreen(*window_, name);
    }
};

TEST_F(ClientsScreenshots, EveryScreenAndDialog) {
    struct Size {
        int w, h;
    } sizes[] = {{1440, 900}, {500, 800}};
    // The empty list first, before there is anyone.
    for (const bool dark : {true, false}) {
        applyTheme(dark);
        for (const Size& size : sizes) {
            // At 1440 by 900 in the dark theme this gives "_1440x900_dark", so the four passes
            // write four files instead of overwriting one.
            const QString suffix = QStringLiteral("_%1x%2_%3").arg(size.w).arg(size.h).arg(dark ? "dark" : "light");
            auto* list = new ClientsScreen(*scope_);
            open(list, size.w, size.h);
            ASSERT_TRUE(waitUntil([&] { return list->shownState() == QStringLiteral("empty"); }));
            save(QStringLiteral("clients_empty") + suffix);
        }
    }

    // Clients are added after the empty pictures because they stay for the rest of the test, and
    // the list could not reach its empty state again.
    const QString ana = addClient(QStringLiteral("Ana Silva"), QStringLiteral("ana.silva@example.com"),
                                  QStringLiteral("+44 7700 900123"));
    addClient(QStringLiteral("Bruno Costa"));
    // A very long name without many places to break puts the most strain on the labels of the
    // list.
    const QString long_ = addClient(QStringLiteral("Maximiliana Alexandrina Featherstonehaugh-Wolfeschlegelstein"));
    CoachRepository repo = coach();
    // A paused client is left out of the list until former clients are asked for, which is what
    // makes the row count go from 2 to 3 below.
    await(repo.setClientStatus(long_, ClientStatus::paused));
    await(repo.setClientTags(ana, {QStringLiteral("online"), QStringLiteral("Powerlifting"), QStringLiteral("Tuesday 6am")}));
    // Seen from 11 March 15:30, the time set before the pictures, these two sessions are still to
    // come, while those of 9 and 2 March are past, one completed and one cancelled.
    await(repo.bookSession(ana, coachUuid(), localTime(2026, 3, 12, 9, 0)));
    await(repo.bookSession(ana, coachUuid(), localTime(2026, 3, 16, 18, 30)));
    const auto past = await(repo.bookSession(ana, coachUuid(), localTime(2026, 3, 9, 7, 0)));
    // The booking hands back the session's id, or nothing when it was refused, so the status is
    // set only when there is a session.
    if (past) await(repo.setSessionStatus(*past, SessionStatus::completed));
    const auto cancelled = await(repo.bookSession(ana, coachUuid(), localTime(2026, 3, 2, 7, 0)));
    if (cancelled) await(repo.setSessionStatus(*cancelled, SessionStatus::cancelled));
    await(repo.addNote(QStringLiteral("Knee felt fine on squats; keep the depth where it is for two more weeks."), ana,
                       coachUuid(), NoteVisibility::shareable));
    await(repo.addNote(QStringLiteral("Prefers early sessions."), ana, coachUuid(), NoteVisibility::private_));
    CoachBusinessActions& business = *scope_->read(coachBusinessActionsProvider);
    const QString plan = await(business.saveServicePlan(true, QStringLiteral("monthly"), QStringLiteral("EUR"),
                                                        std::nullopt, QStringLiteral("Online coaching"),
                                                        QStringLiteral("120"), std::nullopt));
    await(business.assignPlan(ana, plan));
    // A second plan, not assigned to anyone, gives the plan-choice dialog something to choose
    // besides the current one.
    await(business.saveServicePlan(true, QStringLiteral("weekly"), QStringLiteral("USD"), std::nullopt,
                                   QStringLiteral("In-person sessions"), QStringLiteral("60"), std::nullopt));
    // The wait for the client's page needs this payment: it holds until the last-payment label is
    // visible.
    await(business.recordPayment(QStringLiteral("120"), ana, QStringLiteral("EUR"), std::nullopt, std::nullopt));
    CheckInForm form;
    form.fields.append(CheckInField{QStringLiteral("q1"), QStringLiteral("How was the week?"), CheckInFieldType::text,
                                    true, {}, std::nullopt});
    const QString weekly = await(business.saveCheckInTemplate(CheckInCadence::weekly, std::nullopt, form,
                                                              QStringLiteral("Weekly check-in"), FormPurpose::checkIn,
                                                              std::nullopt));
    // The clock goes back to 1 March so that the check-in is scheduled as of that day, then on to
    // 11 March for all that follows. The order matters: the pictures must be taken at the later
    // time.
    clock_->setNow(localTime(2026, 3, 1, 9, 0));
    await(business.scheduleCheckIn(ana, weekly));
    clock_->setNow(localTime(2026, 3, 11, 15, 30));
    const QString waiver = await(business.saveDocument(QStringLiteral("I agree."), QStringLiteral("waiver"), ana,
                                                       QStringLiteral("Liability waiver")));
    await(business.signDocument(waiver, QStringLiteral("Ana Silva"), QStringLiteral("abc")));

    for (const bool dark : {true, false}) {
        applyTheme(dark);
        for (const Size& size : sizes) {
            const QString suffix = QStringLiteral("_%1x%2_%3").arg(size.w).arg(size.h).arg(dark ? "dark" : "light");
            // The switch lives in the scope, not in the screen, so the click of the previous pass
            // would carry over. Without this reset the new list could open with three rows and the
            // wait for two would fail.
            scope_->notifier(showFormerClientsProvider).set(false);
            auto* list = new ClientsScreen(*scope_);
            open(list, size.w, size.h);
            ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 2; }));
            save(QStringLiteral("clients_list") + suffix);
            click(byName(list, QStringLiteral("clientsShowFormer")));
            ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 3; }));
            save(QStringLiteral("clients_list_former") + suffix);

            click(list->fab());
            ASSERT_TRUE(layerOpen(QStringLiteral("addClientDialog")));
            // 170 of a wide letter run far past the width of the field, so the picture shows the
            // dialog with more text than it can hold.
            inTopLayer<QLineEdit>(QStringLiteral("addClientName"))->setText(QString(170, QLatin1Char('M')));
            save(QStringLiteral("add_client_dialog") + suffix);
            closeModalLayers();

            ASSERT_TRUE(openClientDetail(list, *scope_, ana));
            ClientDetailScreen* page = nullptr;
            // The top page is looked up again on each try, since the client's page may not be
            // there yet. The checks run left to right, so nothing is asked of a null page.
            ASSERT_TRUE(waitUntil([&] {
                page = qobject_cast<ClientDetailScreen*>(stack_->top());
                return page && page->shownState() == QStringLiteral("content") &&
                       byName(page, QStringLiteral("clientUpcomingList"))->isVisible() &&
                       byName(page, QStringLiteral("clientLastPayment"))->isVisible();
            }));
            save(QStringLiteral("client_detail") + suffix);
            auto* scroll = byName<QScrollArea>(page, QStringLiteral("clientDetailScroll"));
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            save(QStringLiteral("client_detail_end") + suffix);
            // Back to the top, so that the dialogs are pictured over the start of the page.
            scroll->verticalScrollBar()->setValue(0);
            page->addTag();
            ASSERT_TRUE(layerOpen(QStringLiteral("clientTagDialog")));
            save(QStringLiteral("client_tag_dialog") + suffix);
            closeModalLayers();
            page->addNote();
            ASSERT_TRUE(layerOpen(QStringLiteral("clientNoteDialog")));
            save(QStringLiteral("client_note_dialog") + suffix);
            closeModalLayers();
            click(byName(page, QStringLiteral("clientPlanButton")));
            ASSERT_TRUE(layerOpen(QStringLiteral("clientPlanChoiceDialog")));
            save(QStringLiteral("client_plan_choice") + suffix);
            closeModalLayers();
            click(page->fab());
            ASSERT_TRUE(layerOpen(QStringLiteral("clientBookDateDialog")));
            save(QStringLiteral("client_book_date") + suffix);
            // Accepting the date brings up the time picker. No time is accepted, so this pass does
            // not confirm a booking that would change the next pass's pictures.
            click(inTopLayer(QStringLiteral("clientBookDateOk")));
            ASSERT_TRUE(layerOpen(QStringLiteral("timePickerDialog")));
            save(QStringLiteral("client_book_time") + suffix);
            closeModalLayers();
            stack_->pop();
            // The client's page must be off the stack before the next pass puts up a new list.
            ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 0; }));
        }
    }
}

}  // namespace
}  // namespace tvl
