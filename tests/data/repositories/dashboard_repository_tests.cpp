/*
 * Checks how stored dashboard rows become a complete list of cards and how a saved list is written
 * back. The fixture writes raw rows with store, reads the result through the repository's watched
 * layout, and looks into the table itself with rows. Expected layouts are written as short specs
 * that layoutOf expands. The clock moves only when a test advances it, so the time stamps of
 * successive saves can be compared.
 */
#include "data/repositories/dashboard/dashboard_repository.h"

#include "data/database/tvl_database.h"
#include "support/temp_database.h"
#include "system_tables.g.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::waitUntil;

const QString kDashboardProfile = QStringLiteral("11111111-1111-4111-8111-111111111111");

// "weekly- food+" is weekly off then food on.
DashboardLayout layoutOf(const char* spec) {
    DashboardLayout out;
    for (const QString& word : QString::fromLatin1(spec).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The last character is the switch and the rest is the key, so "weekly-" gives the key
        // "weekly" and false. A spec must name known cards, since the looked-up optional is
        // dereferenced at once.
        out.append({*dashboardCardFromKey(word.chopped(1)), word.endsWith(QLatin1Char('+'))});
    }
    return out;
}

class DashboardRepositoryTest : public ::testing::Test {
protected:
    // The order of these members matters: the database is built with the clock and the repository
    // with the database, and they are destroyed in reverse.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    test::TempDatabase temp{clock};
    DashboardRepository repo{temp.database()};

    // Stores rows as given: (key, enabled, order), for the profile unless another is named.
    void store(const QList<std::tuple<const char*, bool, int>>& rows, const QString& profile = kDashboardProfile,
               const QString& workspace = QStringLiteral("individual")) {
        await(temp.db().run([=](Connection& c) {
            // The uuid is made of profile, workspace and this number, which starts at 0 in every
            // call. A second call for the same profile and workspace would repeat the uuids of the
            // first.
            int n = 0;
            for (const auto& [key, enabled, order] : rows) {
                // Plain SQL lets a test store rows as it likes, without the ordering and
                // completing that saveLayout does.
                c.customStatement(
                    QStringLiteral("INSERT INTO dashboard_widgets (uuid, created_at, updated_at, profile_uuid, "
                                   "workspace, widget_key, enabled, sort_order) VALUES (?, 1, 1, ?, ?, ?, ?, ?)"),
                    {SqlValue(profile + workspace + QString::number(n++)), SqlValue(profile), SqlValue(workspace),
                     SqlValue(QString::fromLatin1(key)), SqlValue(qint64{enabled ? 1 : 0}), SqlValue(qint64{order})},
                    {QStringLiteral("dashboard_widgets")});
            }
        }));
    }
    DashboardLayout layout() {
        // Declared before the subscription, so it is destroyed after it and the callback has a
        // valid place to write to for as long as it can run.
        std::optional<DashboardLayout> latest;
        QObject context;
        const WatchSubscription sub =
            repo.watchLayout(kDashboardProfile).listen(&context, [&](const DashboardLayout& l) { latest = l; });
        // If nothing arrives in time the test fails here and an empty layout is returned, instead
        // of reading an empty optional.
        EXPECT_TRUE(waitUntil([&] { return latest.has_value(); }));
        return latest.value_or(DashboardLayout{});
    }
    // Reads the profile's rows in sort order and leaves out those with a deletion time unless
    // asked for them. The workspace is not filtered.
    QList<DashboardWidget> rows(bool withDeleted = false) {
        return await(temp.db().run([this, withDeleted](Connection& c) {
            const DashboardWidgetsTable& t = temp.db().dashboardWidgets();
            auto where = t.profileUuid.equals(kDashboardProfile);
            return withDeleted ? c.select(t).where(where).orderBy({t.sortOrder.asc()}).get()
                               : c.select(t).where(where && t.deletedAt.isNull()).orderBy({t.sortOrder.asc()}).get();
        }));
    }
};

TEST_F(DashboardRepositoryTest, StoredRowsBecomeACompleteLayout) {
    // In the second case weekly has order 0 and food order 1, so "weekly- food+" comes first. The
    // five cards without a row follow, switched on, in their default order.
    struct Case {
        const char* name;
        QList<std::tuple<const char*, bool, int>> rows;
        const char* expected;
    } cases[] = {
        {"no rows", {}, "training+ food+ weekly+ water+ medication+ weight+ goals+"},
        {"two stored, the rest follow on",
         {{"food", true, 1}, {"weekly", false, 0}},
         "weekly- food+ training+ water+ medication+ weight+ goals+"},
        {"an unknown key is skipped",
         {{"goals", true, 0}, {"horoscope", true, 1}, {"training", false, 2}},
         "goals+ training- food+ weekly+ water+ medication+ weight+"},
        {"the first of two rows for a key decides",
         {{"water", false, 0}, {"food", true, 1}, {"water", true, 2}},
         "water- food+ training+ weekly+ medication+ weight+ goals+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DashboardLayout fromRows;
        QList<DashboardWidget> widgets;
        for (const auto& [key, enabled, order] : c.rows) {
            DashboardWidget w{};
            w.widgetKey = QString::fromLatin1(key);
            w.enabled = enabled;
            w.sortOrder = order;
            widgets.append(w);
        }
        // Puts the rows in sort order before they are handed over. The conversion lets the first
        // row of a key win: water at order 0 beats water at order 2, so the card stays off.
        std::stable_sort(widgets.begin(), widgets.end(),
                         [](const DashboardWidget& a, const DashboardWidget& b) { return a.sortOrder < b.sortOrder; });
        EXPECT_EQ(dashboardLayoutFromRows(widgets), layoutOf(c.expected));
    }
    // Through the table: only the profile's live rows of the individual workspace count.
    store({{"weekly", false, 0}, {"food", true, 1}});
    store({{"goals", false, 0}}, QStringLiteral("22222222-2222-4222-8222-222222222222"));
    store({{"water", false, 0}}, kDashboardProfile, QStringLiteral("coach"));
    // Goals and water come out switched on, which shows that the other profile's row and the coach
    // row were left out.
    EXPECT_EQ(layout(), layoutOf("weekly- food+ training+ water+ medication+ weight+ goals+"));
}

// Only food has a row at first, so the save has to update that card and add the other six, with
// the position in the list as sort order.
TEST_F(DashboardRepositoryTest, SavingWritesEveryEntryAndAddsMissingRowsOnce) {
    store({{"food", false, 0}});
    const qint64 before = rows().front().updatedAt;
    clock->advance(std::chrono::milliseconds(5));
    const DashboardLayout wanted = layoutOf("goals- food+ training+ weekly+ water+ medication+ weight-");
    await(repo.saveLayout(kDashboardProfile, wanted));
    EXPECT_EQ(layout(), wanted);
    QList<DashboardWidget> stored = rows();
    ASSERT_EQ(stored.size(), 7);
    for (int i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i].sortOrder, i);
        EXPECT_EQ(stored[i].widgetKey, dashboardCardKey(wanted[i].card));
        EXPECT_EQ(stored[i].workspace, QStringLiteral("individual"));
        EXPECT_GT(stored[i].updatedAt, before);
    }
    // Saving again, unchanged: the same rows, stamped again, none added.
    const QString foodRow = stored[1].uuid;
    clock->advance(std::chrono::milliseconds(5));
    await(repo.saveLayout(kDashboardProfile, wanted));
    stored = rows();
    ASSERT_EQ(stored.size(), 7);
    EXPECT_EQ(stored[1].uuid, foodRow);
    // The first save was stamped later than `before`, and the clock then moved on by 5, so the
    // second stamp must lie beyond before + 5.
    EXPECT_GT(stored[1].updatedAt, before + 5);
}

// Reset marks rows as deleted and does not remove them: the live view is empty while the full view
// still shows them. The next save must make new rows and not revive the old ones, hence the
// comparison of each new uuid with each old one.
TEST_F(DashboardRepositoryTest, ResetDeletesEveryRowAndTheNextSaveStartsAfresh) {
    await(repo.saveLayout(kDashboardProfile, layoutOf("weight+ goals- training+ food+ weekly+ water+ medication+")));
    const QList<DashboardWidget> first = rows();
    clock->advance(std::chrono::milliseconds(5));
    await(repo.reset(kDashboardProfile));
    EXPECT_TRUE(rows().isEmpty());
    for (const DashboardWidget& w : rows(true)) EXPECT_TRUE(w.deletedAt.has_value());
    EXPECT_EQ(layout(), defaultDashboardLayout());

    await(repo.saveLayout(kDashboardProfile, defaultDashboardLayout()));
    const QList<DashboardWidget> second = rows();
    ASSERT_EQ(second.size(), 7);
    for (const DashboardWidget& w : second) {
        for (const DashboardWidget& old : first) EXPECT_NE(w.uuid, old.uuid);
    }
}

// If two cards shared a key, the lookup could return only one of them and the round trip of the
// other would fail. Keys are case-sensitive, so "Training" finds nothing.
TEST(DashboardCatalogue, KeysRoundTripAndNameNoOtherCard) {
    for (DashboardCard card : allDashboardCards()) {
        EXPECT_EQ(dashboardCardFromKey(dashboardCardKey(card)), card);
    }
    EXPECT_FALSE(dashboardCardFromKey(QStringLiteral("Training")).has_value());
}

}  // namespace
}  // namespace tvl
