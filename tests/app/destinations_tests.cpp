/*
 * Checks the navigation tables and the stored experience mode keys. The first tests run through
 * rows of cases: which destinations a workspace and mode offer, and which destination a location
 * belongs to. SCOPED_TRACE names the failing row. Later tests look at single entries by their
 * position and at how mode keys are read and written.
 */
#include "app/navigation/destinations.h"
#include "platform/ui/icons.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

// Keeps the order of the list, so comparing the joined keys checks the order as well as the
// members.
QStringList keys(const QList<TvlDestination>& list) {
    QStringList out;
    for (const auto& d : list) out.append(d.key);
    return out;
}

TEST(Destinations, EachModeOffersItsSections) {
    struct Case {
        Workspace workspace;
        ExperienceMode mode;
        const char* primary;
        const char* overflow;
    };
    const Case cases[] = {
        {Workspace::individual, ExperienceMode::lite, "today train nutrition progress", "settings"},
        {Workspace::individual, ExperienceMode::basic, "today train nutrition progress",
         "tools reports knowledge settings"},
        {Workspace::individual, ExperienceMode::advanced, "today train nutrition progress",
         "gym inventory tools reports knowledge coach_feedback settings"},
        {Workspace::coach, ExperienceMode::lite, "coach_dashboard clients schedule", "coach_inventory"},
        {Workspace::coach, ExperienceMode::basic, "coach_dashboard clients schedule billing",
         "services leads documents coach_inventory"},
        {Workspace::coach, ExperienceMode::advanced, "coach_dashboard clients schedule billing",
         "services leads documents coach_inventory"},
    };
    for (const Case& c : cases) {
        // The trace shows both enums as integers, the workspace first.
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(c.workspace)).arg(int(c.mode)).toStdString());
        EXPECT_EQ(keys(TvlDestinations::primaryFor(c.workspace, c.mode)).join(QLatin1Char(' ')),
                  QString::fromLatin1(c.primary));
        EXPECT_EQ(keys(TvlDestinations::overflowFor(c.workspace, c.mode)).join(QLatin1Char(' ')),
                  QString::fromLatin1(c.overflow));
    }
    // No mode is passed here, so the whole table is counted. It matches the advanced rows above: 4
    // primary and 7 overflow keys make 11 for the individual, 4 and 4 make 8 for the coach.
    EXPECT_EQ(TvlDestinations::forWorkspace(Workspace::individual).size(), 11);
    EXPECT_EQ(TvlDestinations::forWorkspace(Workspace::coach).size(), 8);
}

TEST(Destinations, LocationLookupTakesTheLongestMatchingRoute) {
    struct Case {
        const char* location;
        Workspace workspace;
        const char* expected;  // empty: none
    };
    // The first row also lies under "/coach", so the longer route has to win. "/coachx" shows that
    // a route must end at a slash or at the end of the location, "/Today" that case counts, and
    // "/today" for the coach that the other workspace's routes are not searched.
    const Case cases[] = {
        {"/coach/clients/4f1c", Workspace::coach, "clients"},
        {"/coach", Workspace::coach, "coach_dashboard"},
        {"/coach/", Workspace::coach, "coach_dashboard"},
        {"/coachx", Workspace::coach, ""},
        {"/settings", Workspace::coach, ""},
        {"", Workspace::coach, ""},
        {"", Workspace::individual, ""},
        {"/gyms", Workspace::individual, "gym"},
        {"/today", Workspace::individual, "today"},
        {"/Today", Workspace::individual, ""},
        {"/today/", Workspace::individual, "today"},
        {"/inventory", Workspace::individual, "inventory"},
        {"/coach/inventory", Workspace::coach, "coach_inventory"},
        {"/today", Workspace::coach, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        const auto d = TvlDestinations::forLocation(QString::fromLatin1(c.location), c.workspace);
        // No match gives a null QString, which compares equal to an empty one, so an empty
        // expected key means none.
        EXPECT_EQ(d ? d->key : QString(), QString::fromLatin1(c.expected));
    }
}

TEST(Destinations, TextsIconsAndModesAreTheTablesOwn) {
    const auto individual = TvlDestinations::forWorkspace(Workspace::individual);
    // The numbers 2, 5 and 9 in this test are positions in the table, so an entry inserted ahead
    // of them shifts what is checked.
    const TvlDestination& nutrition = individual[2];
    EXPECT_EQ(nutrition.label, QStringLiteral("Nutrition"));
    EXPECT_EQ(nutrition.shortLabel, QStringLiteral("Food"));
    EXPECT_EQ(nutrition.description, QStringLiteral("Food log, recipes, meals and diet plans"));
    const TvlDestination& feedback = individual[9];
    EXPECT_EQ(feedback.key, QStringLiteral("coach_feedback"));
    // Selected, it keeps its own envelope, as every destination keeps its picture.
    EXPECT_EQ(feedback.selectedIcon.codepoint, icon(u"mark_email_unread").codepoint);
    EXPECT_NE(feedback.selectedIcon.codepoint, 0xE3D0u);
    EXPECT_FALSE(feedback.description.has_value());
    EXPECT_EQ(feedback.minMode, ExperienceMode::advanced);
    // Each entry of both workspaces needs both pictures, whatever its mode; the trace gives the
    // key of the one that lacks it.
    for (const auto& list : {individual, TvlDestinations::forWorkspace(Workspace::coach)}) {
        for (const TvlDestination& d : list) {
            SCOPED_TRACE(d.key.toStdString());
            EXPECT_FALSE(d.icon.isNull());
            EXPECT_FALSE(d.selectedIcon.isNull());
        }
    }
    const auto coach = TvlDestinations::forWorkspace(Workspace::coach);
    // These two entries look the same to the user but keep separate keys and routes, so a key or a
    // location leads to just one of them.
    EXPECT_EQ(coach.last().label, individual[5].label);
    EXPECT_EQ(coach.last().icon, individual[5].icon);
    EXPECT_NE(coach.last().key, individual[5].key);
    EXPECT_NE(coach.last().route, individual[5].route);
}

TEST(ExperienceModes, StoredKeysAreReadExactly) {
    // Reading never fails: a capital letter, a leading space or a missing value gives basic.
    const std::pair<std::optional<QString>, ExperienceMode> cases[] = {
        {QStringLiteral("lite"), ExperienceMode::lite},        {QStringLiteral("advanced"), ExperienceMode::advanced},
        {QStringLiteral("Advanced"), ExperienceMode::basic},   {QStringLiteral("basic"), ExperienceMode::basic},
        {QString(), ExperienceMode::basic},                    {std::nullopt, ExperienceMode::basic},
        {QStringLiteral(" lite"), ExperienceMode::basic},
    };
    for (const auto& [key, mode] : cases) EXPECT_EQ(experienceModeFromKey(key), mode) << key.value_or(QStringLiteral("<none>")).toStdString();
    // Each mode has to survive being written and read back. Since an unknown key reads as basic, a
    // mismatch for lite or advanced would otherwise turn silently into basic.
    for (ExperienceMode m : allExperienceModes()) EXPECT_EQ(experienceModeFromKey(experienceModeKey(m)), m);
    EXPECT_EQ(experienceModeLabel(ExperienceMode::lite), QStringLiteral("Lite"));
}

}  // namespace
}  // namespace tvl
