/*
 * Checks the business side of a coach's records: tasks, check-in forms, the check-ins scheduled
 * from them, and leads that turn into clients. The tests call the repository, then read the raw
 * row by uuid or take the latest list from a watch query, so stored values and visible lists are
 * checked separately. Time comes from the fixture's adjustable clock, which is moved by hand where
 * due dates, stamps or order matter. A form must be saved before a check-in can be scheduled from
 * it, and a scheduled check-in stays open until answers are submitted.
 */
#include "data/repositories/coaching/coach_business_repository.h"

#include "coach_fixture.h"
#include "platform/errors.h"
#include "support/local_time.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::failureOf;
using test::localTime;

using test::kOtherCoach;
using test::kNowhere;


CheckInForm oneQuestion() {
    CheckInField f;
    f.id = QStringLiteral("q1");
    f.label = QStringLiteral("How was the week?");
    return CheckInForm{{f}};
}

class CoachBusinessTest : public test::CoachDataTest {
protected:
    void SetUp() override {
        // Set before the base SetUp and addClient run, so anything they stamp already carries this
        // time. The expected due dates of scheduled check-ins are counted from this day.
        clock->setNow(localTime(2026, 3, 11, 15, 30));  // a Wednesday afternoon
        CoachDataTest::SetUp();
        client = await(coaches.addClient(coach, QStringLiteral("Ann"), std::nullopt, std::nullopt));
    }

    // Reads one row by uuid from the table that a member function of the generated database class
    // returns, so one helper serves tasks, forms, check-ins and leads. It does not filter on
    // deletedAt, which lets tests inspect rows that the lists already hide.
    template <class Table>
    typename Table::Row row(const Table& (GeneratedTvlDatabase::*table)() const, const QString& uuid) {
        TvlDatabase* db = &temp.db();
        return await(db->run([db, table, uuid](Connection& c) {
            const Table& t = (db->*table)();
            return c.select(t).where(t.uuid.equals(uuid)).getSingle();
        }));
    }
    // Saves a one-question form for the coach and gives back its uuid. No existing uuid is passed,
    // so this helper is for creating forms, not for rewriting them.
    QString form(const char* name, CheckInCadence cadence = CheckInCadence::weekly,
                 std::optional<qint64> days = std::nullopt, FormPurpose purpose = FormPurpose::checkIn) {
        return await(repo.saveCheckInTemplate(coach, std::nullopt, oneQuestion(), QString::fromUtf8(name), purpose,
                                              cadence, days));
    }
    // Keeps the order of the rows, so comparing the result checks the sorting as well as the
    // membership.
    template <class T>
    static QStringList uuidsOf(const QList<T>& rows) {
        QStringList out;
        for (const T& r : rows) out.append(r.uuid);
        return out;
    }

    CoachBusinessRepository repo{temp.database(), randomUuids()};
    QString client;
};

// --- tasks ---------------------------------------------------------------------------------------------------------

TEST_F(CoachBusinessTest, ATaskNeedsATitleAndIsStoredTrimmed) {
    // Spaces and tabs are trimmed before the check, so this title counts as empty and is refused
    // before a row is written.
    EXPECT_EQ(failureOf(repo.addTask(coach, std::nullopt, QStringLiteral(" \t "))), QStringLiteral("A task needs a title"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM coach_tasks")), 0);
    const QString uuid = await(repo.addTask(coach, localTime(2026, 3, 20), QStringLiteral("  Call Ann  ")));
    const CoachTask t = row(&TvlDatabase::coachTasks, uuid);
    EXPECT_EQ(t.title, QStringLiteral("Call Ann"));
    EXPECT_EQ(t.dueAt, localTime(2026, 3, 20).toMSecsSinceEpoch());
    EXPECT_EQ(t.priority, 1);
    EXPECT_FALSE(t.completed);
    EXPECT_FALSE(t.completedAt);
    EXPECT_FALSE(t.clientUuid);
    EXPECT_FALSE(t.details);
}

TEST_F(CoachBusinessTest, TasksListUndatedFirstThenByDueThenPriority) {
    const QString later = await(repo.addTask(coach, localTime(2026, 3, 25), QStringLiteral("later")));
    const QString soonLow = await(repo.addTask(coach, localTime(2026, 3, 20), QStringLiteral("soon, low")));
    const QString soonHigh = await(repo.addTask(coach, localTime(2026, 3, 20), QStringLiteral("soon, high")));
    const QString undated = await(repo.addTask(coach, std::nullopt, QStringLiteral("whenever")));
    await(repo.addTask(kOtherCoach, std::nullopt, QStringLiteral("not mine")));
    // addTask takes no priority and stores 1, so the tie on 20 March is broken by raising one row
    // directly. The larger number sorts first: soonHigh with 3 comes ahead of soonLow with 1,
    // although it was added later.
    await(temp.db().run([soonHigh](Connection& c) {
        c.customStatement(QStringLiteral("UPDATE coach_tasks SET priority = 3 WHERE uuid = ?"), {SqlValue(soonHigh)});
    }));
    EXPECT_EQ(uuidsOf(latest(repo.watchTasks(coach, false))), (QStringList{undated, soonHigh, soonLow, later}));

    // Moving the clock separates the completion stamp from the creation stamp. The calls return
    // the number of rows changed, which is why an unknown uuid gives 0 further down.
    clock->advance(std::chrono::minutes(2));
    EXPECT_EQ(await(repo.setTaskComplete(soonLow, true)), 1);
    EXPECT_EQ(row(&TvlDatabase::coachTasks, soonLow).completedAt, clock->nowMs());
    EXPECT_EQ(uuidsOf(latest(repo.watchTasks(coach, false))), (QStringList{undated, soonHigh, later}));
    EXPECT_EQ(uuidsOf(latest(repo.watchTasks(coach, true))), (QStringList{undated, soonHigh, soonLow, later}));
    EXPECT_EQ(await(repo.setTaskComplete(soonLow, false)), 1);
    EXPECT_FALSE(row(&TvlDatabase::coachTasks, soonLow).completedAt);

    EXPECT_EQ(await(repo.deleteTask(later)), 1);
    EXPECT_EQ(uuidsOf(latest(repo.watchTasks(coach, true))), (QStringList{undated, soonHigh, soonLow}));
    // Deleting sets deletedAt and keeps the row, so it can still be read by uuid.
    EXPECT_TRUE(row(&TvlDatabase::coachTasks, later).deletedAt);
    EXPECT_EQ(await(repo.deleteTask(kNowhere)), 0);
}

// --- forms ---------------------------------------------------------------------------------------------------------

TEST_F(CoachBusinessTest, AFormNeedsANameFirstAndThenQuestions) {
    struct Case {
        const char* name;
        CheckInForm form;
        const char* message;
    };
    // The first row breaks both rules, with a blank name and no questions, and gets the name
    // message; that is what fixes the order of the two checks.
    const Case cases[] = {
        {"   ", CheckInForm{}, "A form needs a name"},
        {"", oneQuestion(), "A form needs a name"},
        {"Weekly", CheckInForm{}, "A form with no questions is not a form"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf(repo.saveCheckInTemplate(coach, std::nullopt, c.form, QString::fromUtf8(c.name),
                                                     FormPurpose::checkIn)),
                  QString::fromUtf8(c.message))
            << c.name;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM check_in_templates")), 0);
}

TEST_F(CoachBusinessTest, FormsAreSavedTrimmedListedByPurposeAndNameAndDeletedSoftly) {
    const QString weekly = form("  Weekly  ");
    const QString intake = form("Intake", CheckInCadence::weekly, std::nullopt, FormPurpose::intake);
    const QString daily = form("Daily", CheckInCadence::custom, 3);
    await(repo.saveCheckInTemplate(kOtherCoach, std::nullopt, oneQuestion(), QStringLiteral("Theirs"),
                                   FormPurpose::checkIn));
    const CheckInTemplate stored = row(&TvlDatabase::checkInTemplates, weekly);
    EXPECT_EQ(stored.name, QStringLiteral("Weekly"));
    EXPECT_EQ(stored.fieldsJson, oneQuestion().encode());
    EXPECT_EQ(stored.cadence, QStringLiteral("weekly"));
    EXPECT_FALSE(stored.customIntervalDays);
    EXPECT_FALSE(stored.description);
    EXPECT_TRUE(stored.active);
    EXPECT_EQ(row(&TvlDatabase::checkInTemplates, daily).customIntervalDays, 3);
    // Without a purpose the list holds check-in forms, so the intake form is absent. Daily
    // precedes Weekly by name, although Weekly was saved first.
    EXPECT_EQ(uuidsOf(latest(repo.watchCheckInTemplates(coach))), (QStringList{daily, weekly}));
    EXPECT_EQ(uuidsOf(latest(repo.watchCheckInTemplates(coach, false, FormPurpose::intake))), (QStringList{intake}));

    await(repo.deleteCheckInTemplate(weekly));
    EXPECT_EQ(uuidsOf(latest(repo.watchCheckInTemplates(coach))), (QStringList{daily}));
    // Saving a deleted form rewrites it but leaves it deleted.
    clock->advance(std::chrono::minutes(1));
    // Passing an existing uuid as the last argument updates that row and returns the same uuid.
    // createdAt survives while updatedAt moves on, which the one-minute step makes visible.
    EXPECT_EQ(await(repo.saveCheckInTemplate(coach, std::nullopt, oneQuestion(), QStringLiteral("Renamed"),
                                             FormPurpose::checkIn, CheckInCadence::daily, std::nullopt, weekly)),
              weekly);
    const CheckInTemplate rewritten = row(&TvlDatabase::checkInTemplates, weekly);
    EXPECT_EQ(rewritten.name, QStringLiteral("Renamed"));
    EXPECT_EQ(rewritten.cadence, QStringLiteral("daily"));
    EXPECT_EQ(rewritten.updatedAt, clock->nowMs());
    EXPECT_EQ(rewritten.createdAt, stored.createdAt);
    EXPECT_TRUE(rewritten.deletedAt);
    EXPECT_EQ(uuidsOf(latest(repo.watchCheckInTemplates(coach))), (QStringList{daily}));
}

// --- check-ins -----------------------------------------------------------------------------------------------------

TEST_F(CoachBusinessTest, ACheckInIsDueAtLocalMidnightOneCadenceAfterToday) {
    const QString other = await(coaches.addClient(coach, QStringLiteral("Bob"), std::nullopt, std::nullopt));
    struct Case {
        const char* what;
        CheckInCadence cadence;
        std::optional<qint64> days;
        QDateTime due;
    };
    // Counted from Wednesday 11 March: 11 + 7 = 18, 11 + 10 = 21, and custom without a number of
    // days falls back to seven. Monthly means 30 days, which lands on 10 April and not 11 April.
    // These are calendar days: 30 times 24 hours from a midnight before the clock change would end
    // at 01:00, not at midnight.
    const Case cases[] = {
        {"weekly", CheckInCadence::weekly, std::nullopt, localTime(2026, 3, 18)},
        {"custom ten days", CheckInCadence::custom, 10, localTime(2026, 3, 21)},
        {"custom without days", CheckInCadence::custom, std::nullopt, localTime(2026, 3, 18)},
        // The clocks go forward on 29 March 2026 in the test time zone.
        {"monthly, across the spring change", CheckInCadence::monthly, std::nullopt, localTime(2026, 4, 10)},
    };
    for (const Case& c : cases) {
        // A new form per case keeps the rule of one open check-in per client and form from
        // refusing the second one.
        const QString uuid = await(repo.scheduleCheckIn(other, form(c.what, c.cadence, c.days))).value();
        const ClientCheckIn made = row(&TvlDatabase::clientCheckIns, uuid);
        EXPECT_EQ(made.dueAt, c.due.toMSecsSinceEpoch()) << c.what;
        EXPECT_EQ(made.createdAt, clock->nowMs());
        EXPECT_FALSE(made.submittedAt);
        EXPECT_FALSE(made.answersJson);
    }
}

TEST_F(CoachBusinessTest, OneOpenCheckInPerClientAndForm) {
    const QString weekly = form("Weekly");
    const QString first = await(repo.scheduleCheckIn(client, weekly)).value();
    // An open check-in for the same client and form yields an empty result and adds no row.
    // Submitting answers closes it, and the same form can then be scheduled again.
    EXPECT_FALSE(await(repo.scheduleCheckIn(client, weekly)));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM client_check_ins")), 1);
    CheckInAnswers answers;
    answers.set(QStringLiteral("q1"), CheckInAnswer{QStringLiteral("How was the week?"), CheckInJson("Good")});
    await(repo.submitCheckIn(first, answers));
    EXPECT_TRUE(await(repo.scheduleCheckIn(client, weekly)));

    EXPECT_EQ(failureOf(repo.scheduleCheckIn(client, kNowhere)), QStringLiteral("No such check-in form"));
    // A deleted form is still found.
    const QString gone = form("Gone");
    await(repo.deleteCheckInTemplate(gone));
    EXPECT_TRUE(await(repo.scheduleCheckIn(client, gone)));
}

TEST_F(CoachBusinessTest, SubmittingAndReplyingOverwriteWhatWasThere) {
    const QString uuid = await(repo.scheduleCheckIn(client, form("Weekly"))).value();
    CheckInAnswers first;
    first.set(QStringLiteral("q1"), CheckInAnswer{QStringLiteral("Q"), CheckInJson(1)});
    await(repo.submitCheckIn(uuid, first));
    // The five minutes let submittedAt show that the second submission replaced the first stamp,
    // just as 2.5 replaced 1 in the answers.
    clock->advance(std::chrono::minutes(5));
    CheckInAnswers second;
    second.set(QStringLiteral("q1"), CheckInAnswer{QStringLiteral("Q"), CheckInJson(2.5)});
    await(repo.submitCheckIn(uuid, second));
    await(repo.respondToCheckIn(uuid, QString()));
    ClientCheckIn stored = row(&TvlDatabase::clientCheckIns, uuid);
    EXPECT_EQ(stored.answersJson, second.encode());
    EXPECT_EQ(stored.submittedAt, clock->nowMs());
    // An optional equals a plain string only if it holds a value, so this reply is stored as one.
    // Passing no value instead clears the column, as the next call shows.
    EXPECT_EQ(stored.coachResponse, QString());
    EXPECT_EQ(stored.respondedAt, clock->nowMs());
    await(repo.respondToCheckIn(uuid, std::nullopt));
    EXPECT_FALSE(row(&TvlDatabase::clientCheckIns, uuid).coachResponse);
    EXPECT_EQ(CheckInAnswers::decode(row(&TvlDatabase::clientCheckIns, uuid).answersJson), second);
}

TEST_F(CoachBusinessTest, OverdueCheckInsAreOpenAndPastDueForTheCoachsLiveClients) {
    EXPECT_TRUE(await(CoachBusinessRepository(temp.database(), randomUuids()).overdueCheckIns(kOtherCoach)).isEmpty());
    // Sets up clients on both sides of the rule: a former client still counts, while a deleted one
    // and another coach's do not. The form recorded as completed is answered from the start, so it
    // is never open.
    const QString former = await(coaches.addClient(coach, QStringLiteral("Former"), std::nullopt, std::nullopt));
    await(coaches.setClientStatus(former, ClientStatus::former));
    const QString gone = await(coaches.addClient(coach, QStringLiteral("Gone"), std::nullopt, std::nullopt));
    const QString theirs = await(coaches.addClient(kOtherCoach, QStringLiteral("Theirs"), std::nullopt, std::nullopt));
    const QString daily = form("Daily", CheckInCadence::daily);
    const QString weekly = form("Weekly", CheckInCadence::weekly);
    const QString annDaily = await(repo.scheduleCheckIn(client, daily)).value();       // due 12 March
    const QString annWeekly = await(repo.scheduleCheckIn(client, weekly)).value();     // due 18 March
    const QString formerDaily = await(repo.scheduleCheckIn(former, daily)).value();    // due 12 March
    await(repo.scheduleCheckIn(gone, daily));
    await(repo.scheduleCheckIn(theirs, daily));
    const QString intake = await(repo.recordCompletedForm(client, weekly, CheckInAnswers()));
    // Both statements go straight to the tables. The 60000 is in milliseconds and moves the former
    // client's due time from midnight on 12 March to 23:59 on 11 March.
    await(temp.db().run([gone](Connection& c) {
        c.customStatement(QStringLiteral("UPDATE clients SET deleted_at = 1 WHERE uuid = ?"), {SqlValue(gone)});
        // The former client's check-in falls due a minute earlier, so it comes first.
        c.customStatement(QStringLiteral("UPDATE client_check_ins SET due_at = due_at - 60000 WHERE client_uuid IN "
                                         "(SELECT uuid FROM clients WHERE display_name = 'Former')"));
    }));

    // Just past the daily check-ins' due midnight they are overdue; the weekly one is not yet.
    clock->setNow(localTime(2026, 3, 12, 0, 0, 1));
    QList<OverdueCheckIn> overdue = await(repo.overdueCheckIns(coach));
    ASSERT_EQ(overdue.size(), 2);
    EXPECT_EQ(overdue[0].checkIn.uuid, formerDaily);
    EXPECT_EQ(overdue[0].clientName, QStringLiteral("Former"));
    EXPECT_EQ(overdue[1].checkIn.uuid, annDaily);
    EXPECT_EQ(overdue[1].clientName, QStringLiteral("Ann"));

    // Setting the clock back is enough, since overdue is judged at the time of the call. At
    // 23:59:30 the former client's 23:59:00 has passed and Ann's midnight has not.
    clock->setNow(localTime(2026, 3, 11, 23, 59, 30));
    EXPECT_EQ(await(repo.overdueCheckIns(coach)).size(), 1);  // only the one moved a minute earlier

    clock->setNow(localTime(2026, 3, 20));
    await(repo.submitCheckIn(annDaily, CheckInAnswers()));
    QStringList uuids;
    for (const OverdueCheckIn& o : await(repo.overdueCheckIns(coach))) uuids.append(o.checkIn.uuid);
    EXPECT_EQ(uuids, (QStringList{formerDaily, annWeekly}));
    EXPECT_FALSE(uuids.contains(intake));
}

TEST_F(CoachBusinessTest, ACompletedFormIsDueAndAnsweredAtOnceAndListedWithTheCheckIns) {
    const QString intakeForm = form("Intake", CheckInCadence::weekly, std::nullopt, FormPurpose::intake);
    const QString open = await(repo.scheduleCheckIn(client, form("Weekly"))).value();
    CheckInAnswers answers;
    answers.set(QStringLiteral("intake_name"), CheckInAnswer{QStringLiteral("Name"), CheckInJson("Ann")});
    clock->advance(std::chrono::hours(1));
    const QString done = await(repo.recordCompletedForm(client, intakeForm, answers));
    const ClientCheckIn stored = row(&TvlDatabase::clientCheckIns, done);
    EXPECT_EQ(stored.dueAt, clock->nowMs());
    EXPECT_EQ(stored.submittedAt, clock->nowMs());
    EXPECT_EQ(stored.createdAt, clock->nowMs());
    EXPECT_EQ(stored.updatedAt, clock->nowMs());
    EXPECT_EQ(stored.templateUuid, intakeForm);
    EXPECT_EQ(stored.answersJson, answers.encode());
    // Latest due first: the open weekly one is due next week.
    EXPECT_EQ(uuidsOf(latest(repo.watchCheckIns(client))), (QStringList{open, done}));
    // Thirty days on, both due times have passed, but the completed form was submitted when it was
    // recorded and stays out.
    clock->advance(std::chrono::hours(24 * 30));
    QStringList overdue;
    for (const OverdueCheckIn& o : await(repo.overdueCheckIns(coach))) overdue.append(o.checkIn.uuid);
    EXPECT_EQ(overdue, (QStringList{open}));
}

// --- leads ---------------------------------------------------------------------------------------------------------

TEST_F(CoachBusinessTest, ALeadNeedsANameAndKeepsItsFirstContact) {
    EXPECT_EQ(failureOf(repo.saveLead(coach, LeadDraft{.name = QStringLiteral("  ")})), QStringLiteral("A lead needs a name"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM leads")), 0);
    const QString uuid = await(repo.saveLead(
        coach, LeadDraft{.name = QStringLiteral("  Émile Z "), .email = QStringLiteral("e@z.org"),
                         .source = QStringLiteral("Gym"), .followUpAt = localTime(2026, 3, 20)}));
    const Lead made = row(&TvlDatabase::leads, uuid);
    EXPECT_EQ(made.name, QStringLiteral("Émile Z"));
    // The search text is the trimmed name in lower case with its accents removed, É becoming e.
    EXPECT_EQ(made.searchText, QStringLiteral("emile z"));
    EXPECT_EQ(made.status, LeadStatus::newLead);
    EXPECT_EQ(made.firstContactAt, made.createdAt);
    EXPECT_EQ(made.followUpAt, localTime(2026, 3, 20).toMSecsSinceEpoch());

    clock->advance(std::chrono::hours(2));
    // Saving with a uuid replaces the lead's editable fields as a whole: the email, source and
    // follow-up that the draft leaves out are cleared, so a caller changing one field has to send
    // the rest as well. First contact is not part of that and keeps its original time.
    EXPECT_EQ(await(repo.saveLead(coach, LeadDraft{.name = QStringLiteral("Emile"), .status = LeadStatus::contacted},
                                  uuid)),
              uuid);
    const Lead edited = row(&TvlDatabase::leads, uuid);
    EXPECT_EQ(edited.name, QStringLiteral("Emile"));
    EXPECT_FALSE(edited.email);  // none clears
    EXPECT_FALSE(edited.source);
    EXPECT_FALSE(edited.followUpAt);
    EXPECT_EQ(edited.status, LeadStatus::contacted);
    EXPECT_EQ(edited.firstContactAt, made.firstContactAt);
    EXPECT_EQ(edited.updatedAt, clock->nowMs());
}

TEST_F(CoachBusinessTest, LeadsListUndatedNewestFirstThenByFollowUpAndHideClosedOnes) {
    // Steps the clock for each lead because undated leads are ordered by creation time, and equal
    // stamps would leave their order open.
    const auto save = [&](const char* name, std::optional<QDateTime> followUp, LeadStatus status = LeadStatus::newLead) {
        clock->advance(std::chrono::minutes(1));
        return await(repo.saveLead(coach, LeadDraft{.name = QString::fromUtf8(name), .status = status,
                                                    .followUpAt = followUp}));
    };
    const QString olderUndated = save("older undated", std::nullopt);
    const QString later = save("later", localTime(2026, 4, 2));
    const QString earlier = save("earlier", localTime(2026, 3, 20));
    const QString newerUndated = save("newer undated", std::nullopt);
    const QString lost = save("lost", std::nullopt, LeadStatus::notInterested);
    const QString deleted = save("deleted", std::nullopt);
    await(repo.saveLead(kOtherCoach, LeadDraft{.name = QStringLiteral("theirs")}));
    EXPECT_EQ(await(repo.deleteLead(deleted)), 1);
    // Undated leads come first, the newer ahead of the older, then 20 March before 2 April even
    // though the later one was saved first. The lost lead is closed and the deleted one is gone.
    EXPECT_EQ(uuidsOf(latest(repo.watchLeads(coach, false))),
              (QStringList{newerUndated, olderUndated, earlier, later}));
    EXPECT_EQ(await(repo.setLeadStatus(earlier, LeadStatus::notInterested)), 1);
    EXPECT_EQ(uuidsOf(latest(repo.watchLeads(coach, false))), (QStringList{newerUndated, olderUndated, later}));
    // With closed leads included, lost comes first as the newest undated one, and earlier returns
    // to its place by date. The deleted lead stays out.
    EXPECT_EQ(uuidsOf(latest(repo.watchLeads(coach, true))),
              (QStringList{lost, newerUndated, olderUndated, earlier, later}));
    EXPECT_EQ(await(repo.setLeadStatus(kNowhere, LeadStatus::contacted)), 0);
}

TEST_F(CoachBusinessTest, ConvertingMakesOneOnboardingClientAndLinksTheLead) {
    const QString lead = await(repo.saveLead(
        coach, LeadDraft{.name = QStringLiteral("Dee"), .email = QStringLiteral("d@e.org"),
                         .phone = QStringLiteral("555"), .source = QStringLiteral("Referral"),
                         .notes = QStringLiteral("Wants to run"), .followUpAt = localTime(2026, 3, 20)}));
    const QString clientUuid = await(repo.convertLead(coach, lead));
    // A repeated conversion must not create a second client: it returns the uuid already linked to
    // the lead.
    EXPECT_EQ(await(repo.convertLead(coach, lead)), clientUuid);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM clients WHERE display_name = 'Dee'")), 1);
    const Client made = await(coaches.client(clientUuid)).value();
    EXPECT_EQ(made.coachUuid, coach);
    EXPECT_EQ(made.status, ClientStatus::onboarding);
    EXPECT_EQ(made.email, QStringLiteral("d@e.org"));
    EXPECT_EQ(made.phone, QStringLiteral("555"));
    EXPECT_EQ(made.notes, QStringLiteral("Wants to run"));
    EXPECT_EQ(made.searchText, QStringLiteral("dee"));
    EXPECT_FALSE(made.startDate);
    // Contact details and notes are carried over, but the lead's source is not copied to the
    // referral source and stays on the lead.
    EXPECT_FALSE(made.referralSource);
    EXPECT_TRUE(made.tags.isEmpty());
    const Lead converted = row(&TvlDatabase::leads, lead);
    EXPECT_EQ(converted.status, LeadStatus::converted);
    EXPECT_EQ(converted.convertedClientUuid, clientUuid);
    EXPECT_EQ(converted.source, QStringLiteral("Referral"));

    // Saved back to an open status, the link stays and converting answers the same client.
    await(repo.saveLead(coach, LeadDraft{.name = QStringLiteral("Dee")}, lead));
    EXPECT_EQ(row(&TvlDatabase::leads, lead).convertedClientUuid, clientUuid);
    // The link, not the status, decides whether a client already exists.
    EXPECT_EQ(await(repo.convertLead(coach, lead)), clientUuid);

    EXPECT_EQ(failureOf(repo.convertLead(coach, kNowhere)), QStringLiteral("No such lead"));
}

TEST_F(CoachBusinessTest, AConversionTheClientTableRefusesLeavesBothTablesAsTheyWere) {
    // A lead accepts 161 characters but a client does not, so this conversion fails at the client
    // table; 160 is the longest name that passes.
    const QString tooLong = await(repo.saveLead(coach, LeadDraft{.name = QString(161, QLatin1Char('n'))}));
    const QString longest = await(repo.saveLead(coach, LeadDraft{.name = QString(160, QLatin1Char('n'))}));
    const qint64 clientsBefore = count(QStringLiteral("SELECT COUNT(*) FROM clients"));
    EXPECT_THROW(await(repo.convertLead(coach, tooLong)), InvalidDataException);
    // Creating the client and marking the lead take effect together or not at all, so after the
    // failure the client count is unchanged and the lead is still new and unlinked.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM clients")), clientsBefore);
    const Lead untouched = row(&TvlDatabase::leads, tooLong);
    EXPECT_EQ(untouched.status, LeadStatus::newLead);
    EXPECT_FALSE(untouched.convertedClientUuid);
    EXPECT_TRUE(await(coaches.client(await(repo.convertLead(coach, longest)))));
}

}  // namespace
}  // namespace tvl
