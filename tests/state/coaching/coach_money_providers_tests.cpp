/*
 * Drives invoices, payments, plans and documents through the business actions and checks that the
 * matching providers catch up. A write is awaited first, then becomes() listens to a provider and
 * polls it until its value fits, because the provider may deliver the change only later. The
 * fixture holds one AppScope per test and a clock set to 11 March 2026, on which the overdue and
 * monthly sums depend. Two of the tests also show which first write makes the coach profile, and
 * the first one that reading makes none.
 */
#include "state/coaching/coach_money_providers.h"

#include "state/coaching/coach_actions.h"
#include "state/coaching/coach_business_actions.h"
#include "state/coaching/coach_providers.h"
#include "support/app_fixture.h"
#include "support/local_time.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::AppScope;
using test::await;
using test::localTime;
using test::waitUntil;

// The parse result is dereferenced without a check, so the text must be a valid decimal number.
Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

class CoachMoneyProviders : public ::testing::Test {
protected:
    // The date decides the money tests: an invoice dated in February and on 1 March is overdue by
    // now, and a payment recorded now counts for March.
    void SetUp() override { app.clock().setNow(localTime(2026, 3, 11, 15, 30)); }

    // Listens for the rest of the test, so the provider goes on following later writes, and polls
    // until the data satisfy `ok`. Taking the first value would not do, as it may date from before
    // the write. Returns false if the data never fit in time.
    template <class P, class F>
    bool becomes(const P& provider, F ok) {
        listened.append(scope.listen(provider, [] {}));
        return waitUntil([&] {
            const auto& v = scope.read(provider);
            return v.hasData() && ok(v.value());
        });
    }
    // Counts in the table itself, so the answer does not depend on a provider having caught up.
    qint64 profiles() {
        return await(app.db().run([](Connection& c) {
            return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM coach_profiles")).toInteger();
        }));
    }
    CoachBusinessActions& business() { return *scope.read(coachBusinessActionsProvider); }

    AppScope app;
    // Bound to the scope inside `app`, so `app` has to be declared before it.
    ProviderScope& scope = app.scope();
    QList<int> listened;
};

TEST_F(CoachMoneyProviders, WithoutACoachEverythingIsEmptyOrZeroInDollars) {
    const auto empty = [](const auto& list) { return list.isEmpty(); };
    const QString someone = QStringLiteral("00000000-0000-4000-8000-0000000000a1");
    EXPECT_TRUE(becomes(invoicesProvider(std::nullopt), empty));
    EXPECT_TRUE(becomes(invoicesProvider(someone), empty));
    // The currency is compared on its own as well: equality with a default-made value would hold
    // whatever currency that default carried.
    EXPECT_TRUE(becomes(billingTotalsProvider, [](const BillingTotals& t) {
        return t == BillingTotals{} && t.currencyCode == QStringLiteral("USD");
    }));
    EXPECT_TRUE(becomes(coachDocumentsProvider(std::nullopt), empty));
    EXPECT_TRUE(becomes(servicePlansProvider(true), empty));
    EXPECT_TRUE(becomes(paymentMethodsProvider, empty));
    EXPECT_TRUE(becomes(clientFeedbackPackagesProvider(someone), empty));
    EXPECT_TRUE(becomes(receivedFeedbackProvider(true), empty));
    // Listening to all of the above must not have made a profile as a side effect.
    EXPECT_EQ(profiles(), 0);
}

TEST_F(CoachMoneyProviders, TheFirstInvoiceMakesTheProfileAndPaymentsRefreshTheTotalsAndTheDetail) {
    const QString client = *await(scope.read(coachActionsProvider)->addClient(QStringLiteral("Ann"), std::nullopt,
                                                                               std::nullopt));
    // One line of 4 and 25 gives the 100 that the totals below start from. Both dates lie before
    // the clock's 11 March.
    const QString invoice = await(business().createInvoice(client, QStringLiteral("EUR"), std::nullopt,
                                                           localTime(2026, 3, 1), localTime(2026, 2, 20),
                                                           {{QStringLiteral("Coaching"), dec("4"), dec("25")}},
                                                           std::nullopt, std::nullopt));
    EXPECT_EQ(profiles(), 1);
    EXPECT_TRUE(becomes(invoicesProvider(client), [&](const QList<Invoice>& l) {
        return l.size() == 1 && l[0].uuid == invoice;
    }));
    await(business().setInvoiceStatus(invoice, InvoiceStatus::sent));
    EXPECT_TRUE(becomes(billingTotalsProvider, [](const BillingTotals& t) {
        return t.currencyCode == QStringLiteral("EUR") && t.outstanding == dec("100") && t.overdue == dec("100");
    }));
    // 100 less 40 leaves 60 outstanding. The invoice turns partially paid through the payment
    // alone; no call here sets that status.
    await(business().recordPayment(QStringLiteral("40"), client, QStringLiteral("EUR"), invoice, std::nullopt));
    EXPECT_TRUE(becomes(billingTotalsProvider, [](const BillingTotals& t) {
        return t.outstanding == dec("60") && t.paidThisMonth == dec("40");
    }));
    EXPECT_TRUE(becomes(invoiceDetailProvider(invoice), [](const std::optional<InvoiceDetail>& d) {
        return d && d->invoice.status == InvoiceStatus::partiallyPaid && d->balance() == dec("60");
    }));
    EXPECT_TRUE(becomes(clientPaymentsProvider(client), [](const QList<PaymentRecord>& l) { return l.size() == 1; }));
}

TEST_F(CoachMoneyProviders, PlansAndDocumentsSavedThroughTheActionsShowInTheirLists) {
    const QString plan = await(business().saveServicePlan(true, QStringLiteral("monthly"), QStringLiteral("USD"),
                                                          std::nullopt, QStringLiteral("Gold"),
                                                          QStringLiteral("99"), std::nullopt));
    EXPECT_EQ(profiles(), 1);
    EXPECT_TRUE(becomes(servicePlansProvider(false), [&](const QList<ServicePlan>& l) {
        return l.size() == 1 && l[0].uuid == plan;
    }));
    const QString client = *await(scope.read(coachActionsProvider)->addClient(QStringLiteral("Ann"), std::nullopt,
                                                                               std::nullopt));
    const QString taken = await(business().assignPlan(client, plan));
    // The start date can be compared exactly because the clock stands still at the moment set in
    // SetUp.
    EXPECT_TRUE(becomes(clientPlansProvider(client), [&](const QList<ClientServicePlan>& l) {
        return l.size() == 1 && l[0].uuid == taken && l[0].startDate == app.clock().nowMs();
    }));
    // The plan is switched off rather than deleted, and that is enough to take it off the list
    // asked for with false.
    await(business().setServicePlanActive(plan, false));
    EXPECT_TRUE(becomes(servicePlansProvider(false), [](const QList<ServicePlan>& l) { return l.isEmpty(); }));

    const QString doc = await(business().saveDocument(QStringLiteral("Text"), QStringLiteral("contract"), client,
                                                      QStringLiteral("Contract")));
    EXPECT_TRUE(becomes(coachDocumentsProvider(client), [&](const QList<CoachDocument>& l) {
        return l.size() == 1 && l[0].uuid == doc;
    }));
    // Without a client the list is not narrowed, so a document filed for Ann shows here too.
    EXPECT_TRUE(becomes(coachDocumentsProvider(std::nullopt), [](const QList<CoachDocument>& l) { return l.size() == 1; }));
}

}  // namespace
}  // namespace tvl
