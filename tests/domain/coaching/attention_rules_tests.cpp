#include "domain/coaching/attention_rules.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(AttentionRules, ListsByBookingsThenNeverSeenThenDays) {
    struct Case {
        const char* what;
        AttentionRules rules;
        qint64 upcoming;
        std::optional<qint64> days;
        bool listed;
    };
    const AttentionRules defaults;
    const AttentionRules anyBooking = defaults.copyWith(std::nullopt, false);
    const AttentionRules seenOnly = defaults.copyWith(std::nullopt, std::nullopt, false);
    const Case cases[] = {
        {"never seen, nothing booked", defaults, 0, std::nullopt, true},
        {"fourteen days", defaults, 0, 14, true},
        {"thirteen days", defaults, 0, 13, false},
        {"long gone but booked", defaults, 1, 40, false},
        {"long gone and booked, bookings not asked about", anyBooking, 1, 40, true},
        {"never seen, booked, bookings not asked about", anyBooking, 2, std::nullopt, true},
        {"never seen left out", seenOnly, 0, std::nullopt, false},
        {"never seen left out, booked", seenOnly.copyWith(std::nullopt, false), 1, std::nullopt, false},
        {"a completed session dated ahead", defaults, 0, -2, false},
        {"a completed session today", defaults, 0, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.rules.lists(c.upcoming, c.days), c.listed) << c.what;
}

TEST(AttentionRules, DescribesTheRulesInOneLine) {
    EXPECT_EQ(AttentionRules().describe(),
              QStringLiteral("no session in 14 days and nothing booked \u2014 and anyone not yet seen"));
    EXPECT_EQ(AttentionRules(30, false, false).describe(),
              QStringLiteral("no session in 30 days, not counting anyone not yet seen"));
    EXPECT_EQ(AttentionRules(1, true, false).describe(),
              QStringLiteral("no session in 1 days and nothing booked, not counting anyone not yet seen"));
}

TEST(AttentionRules, EqualValuesHashAlikeAndCopyWithReplacesOnlyWhatIsGiven) {
    const AttentionRules a(21, false, true);
    EXPECT_EQ(a, AttentionRules().copyWith(21, false));
    EXPECT_EQ(qHash(a), qHash(AttentionRules(21, false, true)));
    EXPECT_NE(a, a.copyWith(std::nullopt, std::nullopt, false));
    const AttentionRules b = a.copyWith(std::nullopt, true);
    EXPECT_EQ(b.quietAfterDays(), 21);
    EXPECT_TRUE(b.requiresNothingBooked());
    EXPECT_TRUE(b.includesNeverSeen());
}

}  // namespace
}  // namespace tvl
