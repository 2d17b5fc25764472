/*
 * Checks how a lab result is judged against its printed bounds, and how panels and their results
 * are stored, soft-deleted, read back and watched. The LabRules cases work on values built in
 * memory and need no database. The LabRepositoryTest cases write through a repository on a
 * temporary database and await each call. They then read either through the repository, which
 * leaves deleted results out, or straight from the table, which shows them too. The fixture and
 * its database share one manual clock, so a deletion stamp can be compared with an exact time.
 */
#include "data/repositories/health/lab_repository.h"

#include "data/database/tvl_database.h"
#include "platform/errors.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tvl {
namespace {

using test::await;
using test::waitUntil;

// The fixture's panels belong to this profile and the watch tests subscribe to it, so a panel
// added under a different uuid must stay out of the watched list.
const QString kLabOwner = QStringLiteral("00000000-0000-4000-8000-0000000000aa");

// Fills only the fields that the flag and label rules are tested on. The empty braces
// value-initialise the result first, rather than leaving plain number fields indeterminate for
// toString and the comparisons.
LabResult result(std::optional<double> value, std::optional<double> low, std::optional<double> high,
                 std::optional<QString> flag = std::nullopt, std::optional<QString> text = std::nullopt) {
    LabResult r{};
    r.value = value;
    r.referenceLow = low;
    r.referenceHigh = high;
    r.flag = flag;
    r.referenceText = text;
    return r;
}

// A stored flag is returned unchanged. Otherwise a flag needs a number and at least one bound. The
// bounds are inclusive: with 5 to 10, both 5 and 10 are normal, while 4.99 is low against 5 and
// 10.01 is high against 10. A missing bound sets no limit, so 100 with only a lower bound of 3 is
// normal.
TEST(LabRules, TheFlagComparesTheNumberWithThePrintedBounds) {
    // Ordered comparisons with NaN are false, so neither the low nor the high test can match and
    // the expected flag is "normal".
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::tuple<LabResult, std::optional<QString>> cases[] = {
        {result(5, 5, 10), QStringLiteral("normal")},
        {result(10, 5, 10), QStringLiteral("normal")},
        {result(4.99, 5, std::nullopt), QStringLiteral("low")},
        {result(10.01, std::nullopt, 10), QStringLiteral("high")},
        {result(2, 3, std::nullopt), QStringLiteral("low")},
        {result(100, 3, std::nullopt), QStringLiteral("normal")},
        {result(8, std::nullopt, 7), QStringLiteral("high")},
        {result(-1, std::nullopt, 7), QStringLiteral("normal")},
        {result(1, 5, 3), QStringLiteral("low")},  // the low test comes first
        {result(nan, 3, 7), QStringLiteral("normal")},
        {result(5, std::nullopt, std::nullopt), std::nullopt},
        {result(std::nullopt, 3, 7), std::nullopt},
        {result(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("abnormal")), QStringLiteral("abnormal")},
        {result(5, 5, 10, QStringLiteral("high")), QStringLiteral("high")},  // a stored flag wins
    };
    for (const auto& [r, flag] : cases) {
        EXPECT_EQ(LabRepository::flagFor(r), flag) << r.toString().toStdString();
    }
}

// Printed text wins even when both bounds are set, and keeps its trailing space. A null text falls
// back on the bounds. A whole number gains one decimal, so 5 becomes 5.0, but 1e21 stays in
// exponent form with nothing added. Without text or bounds there is no label at all.
TEST(LabRules, TheRangeLabelIsThePrintedTextElseTheBounds) {
    const std::tuple<LabResult, std::optional<QString>> cases[] = {
        {result(1, 3.5, 5), QStringLiteral("3.5 \u2013 5.0")},
        {result(1, 60, std::nullopt), QStringLiteral("\u2265 60.0")},
        {result(1, std::nullopt, 200), QStringLiteral("\u2264 200.0")},
        {result(1, 1e21, std::nullopt), QStringLiteral("\u2265 1e+21")},
        {result(1, 3, 7, std::nullopt, QStringLiteral("<5 ")), QStringLiteral("<5 ")},
        {result(1, 3, 7, std::nullopt, QString()), QStringLiteral("3.0 \u2013 7.0")},
        {result(1, std::nullopt, std::nullopt), std::nullopt},
    };
    for (const auto& [r, label] : cases) EXPECT_EQ(LabRepository::rangeLabel(r), label);
}

// Of the five results, the first is normal and the fourth has no bounds to give it a flag, so both
// drop out. The value 1 is low against 5. "Normal" with a capital is not the exact word "normal"
// and therefore stays, as does "abnormal". The kept results hold their original order.
TEST(LabRules, OutsideRangeKeepsEveryFlagButExactlyNormal) {
    LabPanelDetail d;
    d.results = {result(5, 5, 10), result(1, 5, 10), result(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("Normal")),
                 result(5, std::nullopt, std::nullopt), result(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("abnormal"))};
    const QList<LabResult> outside = d.outsideRange();
    ASSERT_EQ(outside.size(), 3);
    EXPECT_EQ(outside[0].value, 1.0);
    EXPECT_EQ(outside[1].flag, QStringLiteral("Normal"));
    EXPECT_EQ(outside[2].flag, QStringLiteral("abnormal"));
}

class LabRepositoryTest : public ::testing::Test {
protected:
    // Members are built in declaration order and destroyed in reverse: the database needs the
    // clock, and the repository needs the database. Reordering them would hand over something not
    // yet constructed.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    test::TempDatabase temp{clock};
    LabRepository repo{temp.database()};

    QString panel(const char* name = "Lipid panel") {
        return await(repo.addPanel(kLabOwner, QString::fromLatin1(name), QDateTime::currentDateTime(), true,
                                   QStringLiteral("City lab")));
    }
    // Passes no text value, so the number alone must make the result acceptable; a test about text
    // results has to call the repository directly. With both bounds left out, the stored result
    // gets no flag.
    QString add(const QString& panelUuid, const char* name, std::optional<double> value, std::optional<double> low = {},
                std::optional<double> high = {}) {
        return await(repo.addResult(panelUuid, QString::fromLatin1(name), value, std::nullopt, QStringLiteral("mmol/L"),
                                    low, high));
    }
    // Has no filter on deletedAt, so deleted results come back too, in position order. The
    // repository's own panel read hides them.
    QList<LabResult> allResults(const QString& panelUuid) {
        return await(temp.db().run([this, panelUuid](Connection& c) {
            const LabResultsTable& t = temp.db().labResults();
            return c.select(t).where(t.panelUuid.equals(panelUuid)).orderBy({t.sortOrder.asc()}).get();
        }));
    }
};

// Four results are added and the second is deleted before the last one. A count of the live
// results would put "Total" at 2, but it must get 3, one past the highest position handed out. All
// four rows remain in the table because deletion only stamps them.
TEST_F(LabRepositoryTest, ResultsAreStoredWithTheirFlagAndNeverReuseAPosition) {
    const QString p = panel();
    add(p, "LDL", 4.2, std::nullopt, 3.0);
    const QString middle = add(p, "HDL", 1.4, 1.0);
    add(p, "Triglycerides", 1.1);
    await(repo.deleteResult(middle));
    add(p, "Total", 6.0, 3.0, 5.0);
    const QList<LabResult> rows = allResults(p);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].flag, QStringLiteral("high"));
    EXPECT_EQ(rows[1].flag, QStringLiteral("normal"));
    EXPECT_FALSE(rows[2].flag.has_value());
    EXPECT_EQ(rows[3].sortOrder, 3);
    EXPECT_EQ(rows[3].flag, QStringLiteral("high"));

    const std::optional<LabPanelDetail> detail = await(repo.panel(p));
    ASSERT_TRUE(detail);
    QStringList names;
    for (const LabResult& r : detail->results) names << r.name;
    EXPECT_EQ(names, (QStringList{"LDL", "Triglycerides", "Total"}));
    // LDL (4.2 over 3.0) and Total (6.0 over 5.0) are high. Triglycerides has no bounds, hence no
    // flag, and does not count as outside.
    EXPECT_EQ(detail->outsideRange().size(), 2);
    EXPECT_EQ(detail->panel.fasting, std::optional<bool>(true));
    EXPECT_EQ(detail->panel.laboratory, QStringLiteral("City lab"));
}

// Text made only of spaces counts as missing, and bounds do not make up for it. Text with content
// is enough without a number.
TEST_F(LabRepositoryTest, AResultNeedsANumberOrText) {
    const QString p = panel();
    EXPECT_THROW(await(repo.addResult(p, QStringLiteral("Urine protein"), std::nullopt, QStringLiteral("   "),
                                      std::nullopt, 1.0, 2.0)),
                 ArgumentError);
    const QString text = await(repo.addResult(p, QStringLiteral("Urine protein"), std::nullopt,
                                              QStringLiteral(" negative"), std::nullopt, 1.0, 2.0));
    const QList<LabResult> rows = allResults(p);
    // A single row also shows that the rejected call above stored nothing.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].uuid, text);
    EXPECT_EQ(rows[0].textValue, QStringLiteral(" negative"));  // as typed
    EXPECT_FALSE(rows[0].flag.has_value());                     // the text is never compared
}

TEST_F(LabRepositoryTest, DeletingAPanelStampsItAndEveryResultAtOnce) {
    const QString p = panel();
    const QString early = add(p, "A", 1);
    add(p, "B", 2);
    await(repo.deleteResult(early));
    // Moves past the time at which the first result was deleted. The loop below can then tell that
    // its old stamp was replaced by the panel's deletion time, not merely left in place.
    clock->advance(std::chrono::seconds(5));
    await(repo.deletePanel(p));
    const qint64 now = clock->nowMs();
    for (const LabResult& r : allResults(p)) EXPECT_EQ(r.deletedAt, now) << r.name.toStdString();
    const std::optional<LabPanelDetail> detail = await(repo.panel(p));
    ASSERT_TRUE(detail);  // a deleted panel still reads back, without results
    EXPECT_EQ(detail->panel.deletedAt, now);
    EXPECT_EQ(detail->panel.revision, 2);
    EXPECT_TRUE(detail->results.isEmpty());
    await(repo.deletePanel(QStringLiteral("no-such-panel")));  // nothing to do
    EXPECT_FALSE(await(repo.panel(QStringLiteral("no-such-panel"))).has_value());
}

TEST_F(LabRepositoryTest, WatchedPanelsAndDetailFollowTheirTables) {
    std::optional<QList<LabPanel>> panels;
    // The outer optional is empty until the first emission; the inner one is empty when the panel
    // does not exist. The callbacks write into these variables, so they are declared before the
    // subscriptions and outlive them.
    std::optional<std::optional<LabPanelDetail>> detail;
    QObject context;
    const WatchSubscription list =
        repo.watchPanels(kLabOwner).listen(&context, [&](const QList<LabPanel>& l) { panels = l; });
    // Waiting for the empty first list before writing means that the two panels seen later must
    // have come from table changes.
    ASSERT_TRUE(waitUntil([&] { return panels && panels->isEmpty(); }));
    const QString older = await(
        repo.addPanel(kLabOwner, QStringLiteral("Older"), QDateTime::currentDateTime().addDays(-3), std::nullopt));
    const QString newer = panel("Newer");
    ASSERT_TRUE(waitUntil([&] { return panels && panels->size() == 2; }));
    // The newest date comes first: "Older" is dated three days back.
    EXPECT_EQ(panels->front().uuid, newer);
    EXPECT_EQ(panels->back().uuid, older);

    const WatchSubscription one =
        repo.watchPanel(newer).listen(&context, [&](const std::optional<LabPanelDetail>& d) { detail = d; });
    ASSERT_TRUE(waitUntil([&] { return detail && *detail && (*detail)->results.isEmpty(); }));
    add(newer, "Glucose", 5.1, 3.9, 5.5);
    EXPECT_TRUE(waitUntil([&] { return detail && *detail && (*detail)->results.size() == 1; }));
}

// The list's panels come with their results as each panel's own detail reads them: live results only, in the
// panel's order, no other profile's panels, and a deleted panel or result leaves the list at once.
TEST_F(LabRepositoryTest, WatchedPanelDetailsCarryEachPanelsOwnLiveResults) {
    std::optional<QList<LabPanelDetail>> listed;
    QObject context;
    const WatchSubscription list = repo.watchPanelDetails(kLabOwner).listen(
        &context, [&](const QList<LabPanelDetail>& l) { listed = l; });
    ASSERT_TRUE(waitUntil([&] { return listed && listed->isEmpty(); }));
    const QString older = await(repo.addPanel(kLabOwner, QStringLiteral("Older"),
                                              QDateTime::currentDateTime().addDays(-3), std::nullopt));
    const QString lipids = panel("Lipids");
    for (const char* name : {"LDL", "HDL", "Triglycerides"}) add(lipids, name, 1.0, 0.5, 2.0);
    // 9.0 is above 2.0 and would be flagged high, so if this deleted result leaked into the list,
    // the closing outsideRange check would fail too.
    const QString gone = add(lipids, "Cholesterol", 9.0, 0.5, 2.0);
    add(older, "Ferritin", 80, 30, 400);
    await(repo.addPanel(QStringLiteral("00000000-0000-4000-8000-0000000000bb"), QStringLiteral("Someone else's"),
                        QDateTime::currentDateTime(), std::nullopt));
    await(repo.deleteResult(gone));
    const QString deleted = panel("Deleted");
    add(deleted, "Glucose", 5.1, 3.9, 5.5);
    await(repo.deletePanel(deleted));

    ASSERT_TRUE(waitUntil([&] {
        return listed && listed->size() == 2 && listed->front().results.size() == 3;
    }));
    EXPECT_EQ(listed->front().panel.uuid, lipids);
    EXPECT_EQ(listed->back().panel.uuid, older);
    // The loop awaits repository calls, and an emission during one of them would replace the
    // watched list. Walking a copy keeps the loop's references valid.
    const QList<LabPanelDetail> shown = *listed;
    for (const LabPanelDetail& d : shown) {
        const std::optional<LabPanelDetail> own = await(repo.panel(d.panel.uuid));
        ASSERT_TRUE(own);
        EXPECT_EQ(d, *own) << d.panel.name.toStdString();
    }
    EXPECT_TRUE(listed->front().outsideRange().isEmpty());
}

}  // namespace
}  // namespace tvl
