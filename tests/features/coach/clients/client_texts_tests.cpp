// The words of the client cards, the status caption and menu, the session rows and their split at now, and the
// lines of the client page's blocks.

#include "features/coach/clients/client_sections.h"
#include "features/coach/clients/client_texts.h"

#include "support/local_time.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::localTime;

TEST(ClientTexts, TheCardLineSaysStatusLastSessionAndBookings) {
    // Each row varies the status, the days since the last session and the number of bookings.
    // Every status but active is worded "former client" on the card, even lead and onboarding. No
    // value for the days means no completed session, which differs from 0, meaning today.
    struct Case {
        ClientStatus status;
        std::optional<qint64> daysSince;
        qint64 upcoming;
        const char* expected;
    } cases[] = {
        {ClientStatus::active, std::nullopt, 0, "no completed sessions yet"},
        {ClientStatus::active, 0, 0, "last session today"},
        {ClientStatus::active, 1, 0, "last session 1 day ago"},
        {ClientStatus::active, 12, 3, "last session 12 days ago · 3 booked"},
        {ClientStatus::active, std::nullopt, 1, "no completed sessions yet · 1 booked"},
        {ClientStatus::paused, 2, 0, "former client · last session 2 days ago"},
        {ClientStatus::lead, std::nullopt, 0, "former client · no completed sessions yet"},
        {ClientStatus::onboarding, 0, 2, "former client · last session today · 2 booked"},
        {ClientStatus::archived, std::nullopt, 0, "former client · no completed sessions yet"},
        {ClientStatus::former, std::nullopt, 0, "former client · no completed sessions yet"},
    };
    for (const Case& c : cases) {
        // The expected texts hold a middle dot outside ASCII, so they are read as UTF-8.
        EXPECT_EQ(client_texts::cardSubtitle(c.status, c.daysSince, c.upcoming), QString::fromUtf8(c.expected));
    }
    // No notes gives an empty text and not "0 notes", unlike the question counts of the check-in
    // forms.
    EXPECT_EQ(client_texts::noteCount(0), QString());
    EXPECT_EQ(client_texts::noteCount(1), QStringLiteral("1 note"));
    EXPECT_EQ(client_texts::noteCount(4), QStringLiteral("4 notes"));
}

TEST(ClientTexts, ThePanelCaptionDiffersFromTheCardForAPausedClient) {
    // The panel keeps the exact status, while the card line words the same paused client as
    // "former client".
    EXPECT_EQ(client_texts::statusCaption(ClientStatus::paused), QStringLiteral("PAUSED"));
    EXPECT_EQ(client_texts::statusCaption(ClientStatus::former), QStringLiteral("FORMER CLIENT"));
    QStringList menu;
    for (const auto& [text, status] : client_texts::statusMenu()) menu << text;
    // Order and wording are both pinned, as the menu shows its entries in this order.
    EXPECT_EQ(menu, (QStringList{"Mark as a lead", "Mark as onboarding", "Mark as active", "Mark as paused",
                                 "Mark as former", "Archive"}));
}

// Builds a session of 60 minutes with the other fields left at their defaults. Without a location,
// for instance, the subtitle has no place in it.
ScheduledSession clientTextSession(const QString& uuid, const QDateTime& start, SessionStatus status) {
    ScheduledSession s{};
    s.uuid = uuid;
    s.startsAt = start.toMSecsSinceEpoch();
    s.durationMinutes = 60;
    s.status = status;
    return s;
}

TEST(ClientTexts, SessionsSplitAtNowWithTheirMenus) {
    const QDateTime now = localTime(2026, 3, 11, 15, 30);
    QList<ScheduledSession> latestFirst;
    // The input runs from the latest to the earliest start, and splitSessions is called with it in
    // that order. The cancelled session lies in the future, so it belongs to neither half of the
    // result.
    latestFirst << clientTextSession("late", localTime(2026, 3, 12, 18, 0), SessionStatus::scheduled)
                << clientTextSession("gone", localTime(2026, 3, 12, 12, 0), SessionStatus::cancelled)
                << clientTextSession("early", localTime(2026, 3, 12, 9, 0), SessionStatus::scheduled);
    for (int d = 1; d <= 12; ++d) {
        latestFirst << clientTextSession(QStringLiteral("past%1").arg(d), now.addDays(-d), SessionStatus::completed);
    }
    // Index 5 is past3: three future sessions take 0 to 2, then past1 and past2 take 3 and 4. A
    // cancelled session stays in the past list, unlike a cancelled one still ahead.
    latestFirst[5].status = SessionStatus::cancelled;  // the third past one
    const client_texts::SplitSessions split = client_texts::splitSessions(latestFirst, now);
    ASSERT_EQ(split.upcoming.size(), 2);
    // The upcoming half is turned round so that the soonest comes first, 09:00 before 18:00.
    EXPECT_EQ(split.upcoming[0].uuid, QStringLiteral("early"));
    EXPECT_EQ(split.upcoming[1].uuid, QStringLiteral("late"));
    // Twelve past sessions go in and the ten most recent are kept, still latest first, so past11
    // and past12 fall away.
    ASSERT_EQ(split.past.size(), 10);
    EXPECT_EQ(split.past.front().uuid, QStringLiteral("past1"));
    EXPECT_EQ(split.past.back().uuid, QStringLiteral("past10"));

    EXPECT_EQ(client_texts::sessionTitle(split.upcoming[0]), QStringLiteral("12 Mar 2026 at 09:00"));
    ScheduledSession s = split.upcoming[0];
    s.location = QStringLiteral("Studio");
    s.status = SessionStatus::noShow;
    // The status is printed by its enum name, "noShow", and the place stands between the length
    // and the status.
    EXPECT_EQ(client_texts::sessionSubtitle(s), QStringLiteral("60 min · Studio · noShow"));
    // Reduces a menu to its texts, so the checks below compare the wording and order but not the
    // status behind each entry.
    const auto labels = [](const QList<std::pair<QString, SessionStatus>>& menu) {
        QStringList out;
        for (const auto& [text, status] : menu) out << text;
        return out;
    };
    // The second argument tells whether the session is past. One still ahead can only be
    // cancelled; a past one also offers completed and no-show.
    EXPECT_EQ(labels(client_texts::sessionMenu(split.upcoming[0], false)), QStringList{"Cancel"});
    EXPECT_EQ(labels(client_texts::sessionMenu(split.past[0], true)),
              (QStringList{"Mark completed", "Mark no-show", "Cancel"}));
    EXPECT_EQ(split.past[2].uuid, QStringLiteral("past3"));
    // A cancelled session offers nothing, even in the past, so the menu is empty rather than
    // shortened.
    EXPECT_TRUE(client_texts::sessionMenu(split.past[2], true).isEmpty());
}

TEST(ClientTexts, TheBlocksLines) {
    const QDateTime now = localTime(2026, 3, 11, 15, 30);
    ClientCheckIn c{};
    c.dueAt = localTime(2026, 3, 10, 9, 0).toMSecsSinceEpoch();
    // Filled in by checkInSubtitle next to the returned text, so that a row can choose its tone
    // without reading the words.
    bool overdue = false;
    EXPECT_EQ(client_section_texts::checkInSubtitle(c, now, &overdue), QStringLiteral("Was due 10 Mar 2026"));
    EXPECT_TRUE(overdue);
    c.dueAt = localTime(2026, 3, 12, 9, 0).toMSecsSinceEpoch();
    EXPECT_EQ(client_section_texts::checkInSubtitle(c, now, &overdue), QStringLiteral("Due 12 Mar 2026"));
    EXPECT_FALSE(overdue);
    // An answer outweighs the due date: due on 1 March, ten days before now, it still reads
    // "Answered" and not "Was due".
    c.submittedAt = now.toMSecsSinceEpoch();
    c.dueAt = localTime(2026, 3, 1, 9, 0).toMSecsSinceEpoch();
    EXPECT_EQ(client_section_texts::checkInSubtitle(c, now, &overdue), QStringLiteral("Answered"));

    ClientServicePlan plan{};
    plan.billingFrequency = QStringLiteral("monthly");
    ServicePlan offered{};
    // The price is free text: the blanks are trimmed and 120 is written out as €120.00.
    offered.price = QStringLiteral(" 120 ");
    offered.currencyCode = QStringLiteral("EUR");
    EXPECT_EQ(client_section_texts::planSubtitle(plan, offered), QStringLiteral("Monthly · €120.00"));
    // Three ways to have no amount. No price leaves the frequency alone, a price that is not a
    // number shows a dash, and no offered plan again leaves just the frequency.
    offered.price.reset();
    EXPECT_EQ(client_section_texts::planSubtitle(plan, offered), QStringLiteral("Monthly"));
    offered.price = QStringLiteral("a lot");
    EXPECT_EQ(client_section_texts::planSubtitle(plan, offered), QStringLiteral("Monthly · —"));
    EXPECT_EQ(client_section_texts::planSubtitle(plan, std::nullopt), QStringLiteral("Monthly"));

    CoachDocument d{};
    d.category = QStringLiteral("waiver");
    d.signedByName = QStringLiteral("Ana Silva");
    d.signedAt = now.toMSecsSinceEpoch();
    EXPECT_EQ(client_section_texts::documentSubtitle(d), QStringLiteral("Waiver · signed by Ana Silva"));
    d.category.reset();
    // The signer's name is still set here, so it is the signing time that decides whether the
    // document counts as signed.
    d.signedAt.reset();
    EXPECT_EQ(client_section_texts::documentSubtitle(d), QStringLiteral("Uncategorised"));
}

}  // namespace
}  // namespace tvl
