// The blocks of a client's page over a client with plans, check-ins, invoices, a payment and documents: what each
// lists, its placeholders and the two refusals of "Assign" and "Send one".

#include "features/coach/clients/client_detail_screen.h"
#include "features/coach/clients/client_rows.h"
#include "features/coach/clients/client_sections.h"

#include "clients_fixture.h"

#include "platform/ui/row_delegate.h"
#include "state/coaching/coach_business_actions.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::localTime;
using test::waitUntil;

// Opens a client's page in a window over a real database. Records are written through the business
// actions first, so the tests check what the page reads back and not what was typed into it.
class ClientSectionsTest : public test::ClientsWindowTest {
protected:
    CoachBusinessActions& business() { return *scope_->read(coachBusinessActionsProvider); }
    // Stores a weekly form with one required text question and returns its uuid, which
    // scheduleCheckIn needs. The cadence sets the due time, so a form sent today falls due in
    // seven days.
    QString form(const QString& name) {
        CheckInForm f;
        f.fields.append(CheckInField{QStringLiteral("q1"), QStringLiteral("How was the week?"), CheckInFieldType::text,
                                     true, {}, std::nullopt});
        return await(business().saveCheckInTemplate(CheckInCadence::weekly, std::nullopt, f, name,
                                                     FormPurpose::checkIn, std::nullopt));
    }
    ClientDetailScreen* openPage(const QString& client) {
        auto* page = new ClientDetailScreen(*scope_, client);
        // Taller than the fixture's default of 900, as the page stacks many blocks.
        open(page, 900, 1400);
        // An expectation, not an assertion, because the function returns a value. On a timeout the
        // page is still returned and the caller's own checks go on.
        EXPECT_TRUE(waitUntil([&] { return page->shownState() == QStringLiteral("content"); }));
        return page;
    }
    static QStringList column(RowListView* view, int role) {
        QStringList out;
        // Reads the model and not the painted rows, so rows scrolled out of view are included, in
        // display order.
        for (int r = 0; r < view->model()->rowCount(); ++r) out << view->model()->index(r, 0).data(role).toString();
        return out;
    }
};

TEST_F(ClientSectionsTest, AnEmptyClientShowsEveryPlaceholderAndTheTwoRefusals) {
    const QString ana = addClient(QStringLiteral("Ana Silva"));
    ClientDetailScreen* page = openPage(ana);
    // With no records at all, the six blocks named here must each show their placeholder. The last
    // payment is different: its line is simply hidden.
    for (const char* name : {"clientPlanPlaceholder", "clientCheckInsPlaceholder", "clientInvoicesPlaceholder",
                             "clientDocsPlaceholder", "clientPastPlaceholder", "clientNotesPlaceholder"}) {
        EXPECT_TRUE(byName(page, QLatin1String(name))->isVisible()) << name;
    }
    EXPECT_FALSE(byName(page, QStringLiteral("clientLastPayment"))->isVisible());
    click(byName(page, QStringLiteral("clientPlanButton")));
    ASSERT_TRUE(snackSays(QStringLiteral("There are no plans yet. Add one under Services & Plans.")));
    // The refusal comes instead of a dialog, so no layer may be open. The same holds for the
    // check-in button below.
    EXPECT_TRUE(host().modalLayers().isEmpty());
    click(byName(page, QStringLiteral("clientCheckInsButton")));
    ASSERT_TRUE(snackSays(QStringLiteral("Write a check-in form first, under Clients.")));
    EXPECT_TRUE(host().modalLayers().isEmpty());
}

TEST_F(ClientSectionsTest, TheBlocksListTheirRecordsForTheClient) {
    const QString ana = addClient(QStringLiteral("Ana Silva"));
    // Six weekly forms sent on six days, each due a week later and all overdue now; the five latest by due time are
    // listed.
    for (int d = 0; d < 6; ++d) {
        const QString weekly = form(QStringLiteral("Weekly check-in %1").arg(d + 1));
        // The clock is moved before each sending because the due time is counted from now. Form 1
        // is sent on 25 February and due on 4 March; form 6 is sent on 2 March and due on 9 March.
        clock_->setNow(localTime(2026, 2, 25, 9, 0).addDays(d));
        await(business().scheduleCheckIn(ana, weekly));
    }
    // Back to the fixture's own time, later than the last due date of 9 March. Without this the
    // clock would stand at 2 March and no form would be overdue.
    clock_->setNow(localTime(2026, 3, 11, 15, 30));
    const QString priced = await(business().saveServicePlan(true, QStringLiteral("monthly"), QStringLiteral("EUR"),
                                                            std::nullopt, QStringLiteral("Online coaching"),
                                                            QStringLiteral("120"), std::nullopt));
    await(business().assignPlan(ana, priced));
    // The payment is in dollars while the plan is in euros, so the line below can take its sign
    // only from the payment. The amount 45.5 is shown with two decimals, as $45.50.
    await(business().recordPayment(QStringLiteral("45.5"), ana, QStringLiteral("USD"), std::nullopt, std::nullopt));
    const QString doc = await(business().saveDocument(QStringLiteral("I agree."), QStringLiteral("waiver"), ana,
                                                      QStringLiteral("Liability waiver")));
    // Signing takes the uuid that saveDocument returned, so the document has to be stored first.
    // The signer's name is what the row shows.
    await(business().signDocument(doc, QStringLiteral("Ana Silva"), QStringLiteral("abc")));

    ClientDetailScreen* page = openPage(ana);
    auto* checkIns = byName<RowListView>(page, QStringLiteral("clientCheckInsList"));
    // Five rows out of the six that were sent, latest due first.
    ASSERT_TRUE(waitUntil([&] { return checkIns->model()->rowCount() == 5; }));
    const QStringList subtitles = column(checkIns, RowDelegate::supportingRole);
    EXPECT_EQ(subtitles.front(), QStringLiteral("Was due 9 Mar 2026"));
    // Form 2, sent on 26 February, closes the list. Form 1, due on 4 March, is the one left out.
    EXPECT_EQ(subtitles.back(), QStringLiteral("Was due 5 Mar 2026"));
    EXPECT_EQ(column(checkIns, RowDelegate::headlineRole).front(), QStringLiteral("Weekly check-in 6"));
    // An overdue form is also marked by colour, so the tone is checked besides the words.
    EXPECT_EQ(checkIns->model()->index(0, 0).data(RowDelegate::supportingToneRole).toInt(),
              static_cast<int>(RowDelegate::Tone::danger));

    // The plan's row is a widget built after the data arrives, so the test waits for one to exist
    // before looking at the placeholder.
    ASSERT_TRUE(waitUntil([&] { return !page->findChildren<QWidget*>(QStringLiteral("clientPlanRow")).isEmpty(); }));
    EXPECT_FALSE(byName(page, QStringLiteral("clientPlanPlaceholder"))->isVisible());

    auto* lastPayment = byName<QLabel>(page, QStringLiteral("clientLastPayment"));
    ASSERT_TRUE(waitUntil([&] { return lastPayment->isVisible(); }));
    EXPECT_EQ(lastPayment->text(), QStringLiteral("Last payment $45.50"));
    // A payment recorded by hand makes no invoice, so that block stays empty beside the payment
    // line.
    EXPECT_TRUE(byName(page, QStringLiteral("clientInvoicesPlaceholder"))->isVisible());

    auto* docs = byName<RowListView>(page, QStringLiteral("clientDocsList"));
    ASSERT_TRUE(waitUntil([&] { return docs->model()->rowCount() == 1; }));
    EXPECT_EQ(column(docs, RowDelegate::supportingRole), QStringList{QStringLiteral("Waiver · signed by Ana Silva")});

    // Ending the plan takes it off the block.
    click(byName(page, QStringLiteral("clientPlanEnd")));
    // Waits for the placeholder to return, which shows that the page follows the database without
    // being opened again.
    ASSERT_TRUE(waitUntil([&] { return byName(page, QStringLiteral("clientPlanPlaceholder"))->isVisible(); }));
}

}  // namespace
}  // namespace tvl
