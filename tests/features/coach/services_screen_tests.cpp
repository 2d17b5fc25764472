// The service plans screen over a real database: the first plan made on a fresh workspace (which makes the coach
// profile), the price refused beside its field, retiring and offering again under the "Show retired" chip, the
// refusal to delete a plan a client took, and pictures at a wide and a narrow window in both themes.

#include "features/coach/services/services_screen.h"
#include "platform/ui/chips.h"
#include "platform/ui/fab.h"
#include "state/coaching/coach_actions.h"
#include "state/coaching/coach_business_actions.h"
#include "state/coaching/coach_providers.h"

#include "support/page_window.h"
#include "support/test_folders.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::byText;
using test::click;
using test::typeText;
using test::waitUntil;

// The helpers and the screen share scope_, so a plan saved through business() before open() is
// there for the screen to load, and a provider read after a click shows what that click changed.
class ServicesScreenTest : public test::PageWindowTest {
protected:
    // Uses EXPECT because ASSERT needs a void function, so a failed show is recorded and the test
    // carries on. It does not wait for plans to load: callers wait on shownState() or card()
    // before they rely on the list.
    ServicesScreen* open(int width = 900, int height = 900) {
        auto* screen = new ServicesScreen(*scope_);
        EXPECT_TRUE(showBase(screen, width, height));
        return screen;
    }
    // The last modal layer is the one opened most recently, so a form is found even if another
    // layer lies under it.
    QWidget* sheet() {
        EXPECT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
        return host().modalLayers().last();
    }
    CoachBusinessActions& business() { return *scope_->read(coachBusinessActionsProvider); }
    // Saves a monthly plan at 80 USD with no description (the fourth argument) and no session
    // count (the last). The result is the uuid that card() looks for in the object name.
    QString plan(const QString& name, bool active = true) {
        return await(business().saveServicePlan(active, QStringLiteral("monthly"), QStringLiteral("USD"), std::nullopt,
                                                name, QStringLiteral("80"), std::nullopt));
    }
    // The card shown for the plan (a replaced card stays hidden until it is deleted).
    QWidget* card(QWidget* screen, const QString& uuid) {
        // Two cards can carry the same name while a replaced one awaits deletion, so the search
        // goes through all matches. isHidden() looks at the widget's own flag and not at its
        // ancestors.
        for (QWidget* c : screen->findChildren<QWidget*>(QStringLiteral("servicePlan_") + uuid))
            if (!c->isHidden()) return c;
        // A null result lets the waiting lambdas poll for a card going away as well as for one
        // arriving.
        return nullptr;
    }
};

TEST(ServicePlanTermsTest, FrequencyThenSessions) {
    struct Case {
        const char* frequency;
        std::optional<qint64> sessions;
        const char* text;
    };
    // The cases cover the singular and plural of "session", the separator being dropped when there
    // is no count, and a frequency without wording of its own coming back as it was stored.
    const Case cases[] = {{"monthly", 1, "Monthly \u00b7 1 session"},
                          {"monthly", 10, "Monthly \u00b7 10 sessions"},
                          {"biweekly", std::nullopt, "Fortnightly"},
                          {"custom", std::nullopt, "custom"}};
    for (const Case& c : cases) {
        ServicePlan p{};
        p.billingFrequency = QString::fromLatin1(c.frequency);
        p.sessionCount = c.sessions;
        EXPECT_EQ(servicePlanTerms(p), QString::fromUtf8(c.text));
    }
    // Spaces around the number are ignored, and an empty field means no count, which is different
    // from a count of zero.
    EXPECT_EQ(planSessionCount(QStringLiteral(" 12 ")), 12);
    EXPECT_EQ(planSessionCount(QString()), std::nullopt);
}

TEST_F(ServicesScreenTest, TheFirstPlanOnAFreshWorkspaceMakesTheCoachAndShowsItsPrice) {
    ServicesScreen* screen = open();
    // Waiting for "empty" proves the load has finished and found nothing, so the "content" state
    // below can only come from the save.
    ASSERT_TRUE(waitUntil([&] { return screen->shownState() == QStringLiteral("empty"); }));
    click(screen->fab());
    QWidget* form = sheet();
    typeText(byName(form, QStringLiteral("planName")), QStringLiteral("Online coaching"));
    typeText(byName(form, QStringLiteral("planPrice")), QStringLiteral("1234.5"));
    // The currency is picked by position, so reordering the list makes the price check below fail
    // on its symbol.
    byName<QComboBox>(form, QStringLiteral("planCurrency"))->setCurrentIndex(3);  // EUR
    typeText(byName(form, QStringLiteral("planSessions")), QStringLiteral("10"));
    click(byName(form, QStringLiteral("planFormSave")));
    ASSERT_TRUE(waitUntil([&] { return screen->shownState() == QStringLiteral("content"); }));
    // Nothing in this test makes a coach directly, so a uuid here comes from saving the plan.
    EXPECT_TRUE(scope_->read(coachUuidProvider).has_value());
    auto* name = byName<QLabel>(screen, QStringLiteral("servicePlanName"));
    EXPECT_EQ(name->text(), QStringLiteral("Online coaching"));
    EXPECT_EQ(byName<QLabel>(screen, QStringLiteral("servicePlanPrice"))->text(), QStringLiteral("\u20ac1,234.50"));
    // The form's frequency was never touched, so "Monthly" is what it starts with.
    EXPECT_EQ(byName<QLabel>(screen, QStringLiteral("servicePlanTerms"))->text(), QStringLiteral("Monthly \u00b7 10 sessions"));
}

TEST_F(ServicesScreenTest, APriceThatIsNotAnAmountIsRefusedBesideItsField) {
    ServicesScreen* screen = open();
    click(screen->fab());
    QWidget* form = sheet();
    typeText(byName(form, QStringLiteral("planName")), QStringLiteral("Gym sessions"));
    // Two decimal points make the text unreadable as a number, while the name is valid, so only
    // the price can be at fault.
    typeText(byName(form, QStringLiteral("planPrice")), QStringLiteral("1.2.3"));
    click(byName(form, QStringLiteral("planFormSave")));
    EXPECT_NO_THROW(byText(form, QStringLiteral("That is not an amount")));
    // The form stays open, which leaves the typed values there to be corrected.
    EXPECT_FALSE(host().modalLayers().isEmpty());
    // A first save would have made the coach profile, so its absence shows that the refusal came
    // before anything was written.
    EXPECT_EQ(scope_->read(coachUuidProvider), std::nullopt);
}

TEST_F(ServicesScreenTest, RetiredPlansShowOnlyUnderTheChipAndComeBackWhenOffered) {
    // This plan stays active throughout, so the list still has a card to show once the other one
    // is retired.
    const QString kept = plan(QStringLiteral("Online coaching"));
    const QString old = plan(QStringLiteral("Old package"));
    ServicesScreen* screen = open();
    ASSERT_TRUE(waitUntil([&] { return card(screen, old) != nullptr; }));
    click(byName(card(screen, old), QStringLiteral("servicePlanToggle")));
    // The list's new cards show a turn after they are laid in (as any widget a layout takes), so the old plan's card
    // is gone before the kept plan's new one shows: wait for both.
    ASSERT_TRUE(waitUntil([&] { return card(screen, old) == nullptr && card(screen, kept) != nullptr; }));
    EXPECT_NE(card(screen, kept), nullptr);

    click(byName(screen, QStringLiteral("servicesShowRetired")));
    ASSERT_TRUE(waitUntil([&] { return card(screen, old) != nullptr; }));
    EXPECT_NO_THROW(byName(card(screen, old), QStringLiteral("servicePlanRetired")));
    // Editing a retired plan keeps it retired.
    click(byName(card(screen, old), QStringLiteral("servicePlanName")));
    QWidget* form = sheet();
    typeText(byName(form, QStringLiteral("planName")), QStringLiteral("Older package"));
    click(byName(form, QStringLiteral("planFormSave")));
    ASSERT_TRUE(waitUntil([&] {
        // The card is looked up again on each poll because saving may replace it, and a pointer
        // kept from before could then dangle.
        QWidget* c = card(screen, old);
        return c && byName<QLabel>(c, QStringLiteral("servicePlanName"))->text() == QStringLiteral("Older package");
    }));
    EXPECT_NO_THROW(byName(card(screen, old), QStringLiteral("servicePlanRetired")));
    click(byText(card(screen, old), QStringLiteral("Offer again")));
    // This second click turns the chip off again. With retired plans filtered out, the card can
    // only stay if the plan really is on offer.
    click(byName(screen, QStringLiteral("servicesShowRetired")));
    EXPECT_FALSE(scope_->read(showRetiredPlansProvider));
    ASSERT_TRUE(waitUntil([&] {
        QWidget* c = card(screen, old);
        // findChild returns null for a missing badge, which is the result wanted here.
        return c && !c->findChild<QWidget*>(QStringLiteral("servicePlanRetired"));
    }));
}

TEST_F(ServicesScreenTest, APlanAClientTookIsNotDeleted) {
    const QString taken = plan(QStringLiteral("Online coaching"));
    const std::optional<QString> client =
        await(scope_->read(coachActionsProvider)->addClient(QStringLiteral("Ana Lima"), std::nullopt, std::nullopt));
    // The uuid is dereferenced on the next line, so the test must stop here if no client was made.
    ASSERT_TRUE(client);
    await(business().assignPlan(*client, taken));
    ServicesScreen* screen = open();
    ASSERT_TRUE(waitUntil([&] { return card(screen, taken) != nullptr; }));
    click(byName(card(screen, taken), QStringLiteral("servicePlanDelete")));
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    EXPECT_EQ(*snack(), QStringLiteral("That plan is in use by 1 client. Retire it instead."));
    EXPECT_NE(card(screen, taken), nullptr);
    // The delete button must be usable after the refusal, so a button left disabled by the failed
    // attempt would fail here.
    EXPECT_TRUE(byName(card(screen, taken), QStringLiteral("servicePlanDelete"))->isEnabled());
}

TEST_F(ServicesScreenTest, Screenshots) {
    plan(QStringLiteral("Online coaching"));
    // The long name and the description give the pictures a card whose text has to wrap, next to
    // the short plan above.
    await(business().saveServicePlan(true, QStringLiteral("perSession"), QStringLiteral("GBP"),
                                     QStringLiteral("One hour in the gym, programme reviewed every four weeks."),
                                     QStringLiteral("In-person personal training with a long name that wraps"),
                                     QStringLiteral("65"), 1));
    ServicesScreen* screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->shownState() == QStringLiteral("content"); }));
    saveEverySize(test::screenshotDir(QStringLiteral("coach")), QStringLiteral("services"));
    click(screen->fab());
    // Called only for its wait, so that the form is up before the picture is taken.
    sheet();
    saveScreenshot(test::screenshotDir(QStringLiteral("coach")), QStringLiteral("services-new-plan-500-light"));
}

}  // namespace
}  // namespace tvl
