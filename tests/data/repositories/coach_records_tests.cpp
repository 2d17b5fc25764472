/*
 * Checks the coach's other repositories against a real database: each test saves through a
 * repository, then reads the result back through a watched list or straight from the table. The
 * direct read matters because lists leave out deleted rows, while the row helper still finds them.
 * Several tests share one rule for positions, which is that a new row goes after the highest
 * position still listed and gaps are not filled. Where a call must stamp a new time, the manual
 * clock is advanced first, so that an old stamp cannot pass for a new one. Refused calls are
 * followed by a check that nothing was written.
 */
#include "data/repositories/coaching/coach_assignment_repository.h"
#include "data/repositories/coaching/coach_business_repository.h"
#include "data/repositories/coaching/feedback_repository.h"
#include "data/repositories/coaching/payment_method_repository.h"
#include "data/repositories/transfer/profile_transfer_repository.h"
#include "domain/coaching/coach_document_rules.h"
#include "platform/clock/clock.h"
#include "data/repositories/coach_fixture.h"
#include "platform/errors.h"
#include "profile_tables.g.h"
#include "support/local_time.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::failureOf;
using test::localTime;
using test::waitUntil;

using test::kNowhere;


// The coach's other records: documents, service plans and client plans, payment methods, feedback packages,
// programme assignments and the profiles that take a client's imported package.
class CoachRecordsTest : public test::CoachDataTest {
protected:
    // The clock is set first, so that the coach and client rows carry the test's time and not
    // whatever the clock started with.
    void SetUp() override {
        clock->setNow(localTime(2026, 3, 11, 15, 30));
        CoachDataTest::SetUp();
        client = await(coaches.addClient(coach, QStringLiteral("Ann"), std::nullopt, std::nullopt));
    }

    // Loads one row by uuid from the table whose accessor is passed in, for example
    // &TvlDatabase::servicePlans; the row type follows from that accessor. The query does not
    // filter on deletion, so tests can use it to see that a deleted row keeps its place in the
    // table.
    template <class Table>
    typename Table::Row row(const Table& (GeneratedTvlDatabase::*table)() const, const QString& uuid) {
        TvlDatabase* db = &temp.db();
        return await(db->run([db, table, uuid](Connection& c) {
            const Table& t = (db->*table)();
            return c.select(t).where(t.uuid.equals(uuid)).getSingle();
        }));
    }
    // Writes past the repositories, for states they offer no call for, such as planted notes or a
    // client moved to another coach.
    void exec(const QString& sql, const QList<SqlValue>& args = {}) {
        await(temp.db().run([sql, args](Connection& c) { c.customStatement(sql, args); }));
    }
    // A monthly dollar plan without price or session count, for tests that care only about its
    // position or its use.
    QString plan(const char* name, bool active = true) {
        return await(repo.saveServicePlan(active, QStringLiteral("monthly"), coach, QStringLiteral("USD"),
                                          std::nullopt, QString::fromUtf8(name), std::nullopt, std::nullopt));
    }
    // Gives the positions in the order the list came in, so one comparison checks which rows are
    // there and how they are sorted.
    template <class T>
    static QList<qint64> positions(const QList<T>& rows) {
        QList<qint64> out;
        for (const T& r : rows) out << r.sortOrder;
        return out;
    }

    CoachBusinessRepository repo{temp.database(), randomUuids()};
    QString client;
};

// --- documents -----------------------------------------------------------------------------------------------------

TEST_F(CoachRecordsTest, DocumentsAreSavedTrimmedAndKeepTheirSignatureThroughEdits) {
    // A title of nothing but spaces counts as missing, because the title is trimmed before it is
    // checked.
    EXPECT_EQ(failureOf(repo.saveDocument(std::nullopt, std::nullopt, std::nullopt, coach, QStringLiteral("  "))),
              QStringLiteral("A document needs a title"));
    const QString uuid = await(repo.saveDocument(QStringLiteral("I agree."), QStringLiteral("waiver"), client, coach,
                                                 QStringLiteral("  Waiver \u00c9t\u00e9  ")));
    CoachDocument d = row(&TvlDatabase::coachDocuments, uuid);
    EXPECT_EQ(d.title, QStringLiteral("Waiver \u00c9t\u00e9"));
    // The search text is lower-cased and stripped of accents, so "Été" can be found as "ete". The
    // title itself keeps both.
    EXPECT_EQ(d.searchText, QStringLiteral("waiver ete"));
    EXPECT_EQ(d.clientUuid, client);

    // The caller passes the checksum of the body being signed, which ties the signature to that
    // exact text. A blank name is refused first.
    EXPECT_EQ(failureOf(repo.signDocument(uuid, QStringLiteral(" "), documentChecksum(d.body))),
              QStringLiteral("A signature needs a name"));
    // Moves the time on so that signedAt cannot be mistaken for the time the document was created.
    clock->advance(std::chrono::minutes(1));
    await(repo.signDocument(uuid, QStringLiteral("  Ann B  "), documentChecksum(d.body)));
    d = row(&TvlDatabase::coachDocuments, uuid);
    EXPECT_EQ(d.signedByName, QStringLiteral("Ann B"));
    EXPECT_EQ(d.signedAt, clock->nowMs());
    EXPECT_TRUE(matchesSignature(d.body, d.signedDocumentHash));

    // An edit with a new body and no client keeps the signature record, which no longer matches.
    clock->advance(std::chrono::minutes(1));
    // Passing the uuid turns the save into an edit. The edit replaces the whole record: a client
    // or category left out is cleared, not kept.
    await(repo.saveDocument(QStringLiteral("I agree, mostly."), std::nullopt, std::nullopt, coach,
                            QStringLiteral("Waiver"), uuid));
    d = row(&TvlDatabase::coachDocuments, uuid);
    EXPECT_FALSE(d.clientUuid);
    EXPECT_FALSE(d.category);
    EXPECT_EQ(d.signedByName, QStringLiteral("Ann B"));
    EXPECT_FALSE(matchesSignature(d.body, d.signedDocumentHash));

    const QString general = await(repo.saveDocument(std::nullopt, QStringLiteral("policy"), std::nullopt, coach,
                                                    QStringLiteral("Policy")));
    EXPECT_EQ(latest(repo.watchDocuments(coach, std::nullopt)).size(), 2);
    // The edit above took the client off the waiver, and the policy never had one. Documents
    // without a client do not appear in a client's own list.
    EXPECT_EQ(latest(repo.watchDocuments(coach, client)).size(), 0);
    await(repo.deleteDocument(general));
    const QList<CoachDocument> left = latest(repo.watchDocuments(coach, std::nullopt));
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].uuid, uuid);
}

// --- service plans and client plans --------------------------------------------------------------------------------

TEST_F(CoachRecordsTest, ServicePlansCheckNameAndPriceAndTakeTheNextFreePosition) {
    // Returns just the failure message, with a fixed frequency, currency and session count, so
    // each call below varies only the name and price.
    const auto save = [&](const char* name, std::optional<QString> price) {
        return failureOf(repo.saveServicePlan(true, QStringLiteral("weekly"), coach, QStringLiteral("EUR"),
                                              std::nullopt, QString::fromUtf8(name), price, 4));
    };
    EXPECT_EQ(save("   ", std::nullopt), QStringLiteral("A service plan needs a name"));
    // The message quotes the price exactly as typed, leading space included. A decimal comma is
    // refused, not read as a point.
    EXPECT_EQ(save("Plan", QStringLiteral(" 12,5")), QStringLiteral("\" 12,5\" is not an amount"));
    // Both checks come before the write, so neither refused plan left a row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM service_plans")), 0);

    const QString first = await(repo.saveServicePlan(true, QStringLiteral("weekly"), coach, QStringLiteral("EUR"),
                                                     QStringLiteral("Two sessions"), QStringLiteral("  Gold  "),
                                                     QStringLiteral(" 49.50 "), 4));
    ServicePlan p = row(&TvlDatabase::servicePlans, first);
    EXPECT_EQ(p.name, QStringLiteral("Gold"));
    EXPECT_EQ(p.searchText, QStringLiteral("gold"));
    EXPECT_EQ(p.price, QStringLiteral("49.50"));  // as typed, trimmed
    EXPECT_EQ(p.sessionCount, 4);
    // The coach's first plan takes position 0.
    EXPECT_EQ(p.sortOrder, 0);
    const QString blankPrice = await(repo.saveServicePlan(true, QStringLiteral("monthly"), coach, QStringLiteral("USD"),
                                                          std::nullopt, QStringLiteral("Basic"), QStringLiteral("  "),
                                                          std::nullopt));
    // A blank price means no price, and is stored as none where "12,5" was an error.
    EXPECT_FALSE(row(&TvlDatabase::servicePlans, blankPrice).price);

    // A plan made after a deletion goes after the plans still listed.
    exec(QStringLiteral("UPDATE service_plans SET deleted_at = 1 WHERE uuid = ?"), {SqlValue(first)});
    // Gold held position 0 and is deleted, Basic holds 1, so Silver gets 2. Going by the number of
    // listed plans would give 1 and collide with Basic.
    const QString third = plan("Silver");
    EXPECT_EQ(positions(latest(repo.watchServicePlans(coach, true))), (QList<qint64>{1, 2}));

    // An edit keeps position, coach and creation, and clears the notes.
    exec(QStringLiteral("UPDATE service_plans SET notes = 'x' WHERE uuid = ?"), {SqlValue(third)});
    // Keeps the row as it was, so that the position and creation time can be compared after the
    // edit.
    const ServicePlan before = row(&TvlDatabase::servicePlans, third);
    // Without this step a creation time rewritten by the edit would look the same as the original.
    clock->advance(std::chrono::minutes(1));
    await(repo.saveServicePlan(true, QStringLiteral("annual"), coach, QStringLiteral("USD"), std::nullopt,
                               QStringLiteral("Silver+"), std::nullopt, std::nullopt, third));
    p = row(&TvlDatabase::servicePlans, third);
    EXPECT_EQ(p.sortOrder, before.sortOrder);
    EXPECT_EQ(p.createdAt, before.createdAt);
    EXPECT_EQ(p.name, QStringLiteral("Silver+"));
    EXPECT_EQ(p.billingFrequency, QStringLiteral("annual"));
    // The 'x' planted above is gone: the edit resets the notes.
    EXPECT_FALSE(p.notes);

    await(repo.setServicePlanActive(third, false));
    // The flag says whether retired plans are listed too. Silver+ is now retired, so false gives
    // Basic alone and true gives both.
    EXPECT_EQ(latest(repo.watchServicePlans(coach, false)).size(), 1);
    EXPECT_EQ(latest(repo.watchServicePlans(coach, true)).size(), 2);
}

TEST_F(CoachRecordsTest, APlanInUseCannotBeDeletedAndClientPlansRunUntilEnded) {
    // Weekly with 8 sessions, so that both values differ from what the client's plan is expected
    // to hold.
    const QString weekly = await(repo.saveServicePlan(true, QStringLiteral("weekly"), coach, QStringLiteral("USD"),
                                                      std::nullopt, QStringLiteral("Weekly"), std::nullopt, 8));
    const QString taken = await(repo.assignPlan(client, weekly, localTime(2026, 3, 11, 9, 15)));
    ClientServicePlan cp = row(&TvlDatabase::clientServicePlans, taken);
    // The client's plan does not copy these from the service plan: it starts out monthly and
    // without a session count, although the plan is weekly with 8.
    EXPECT_EQ(cp.billingFrequency, QStringLiteral("monthly"));
    EXPECT_FALSE(cp.sessionsRemaining);
    EXPECT_TRUE(cp.active);
    // The start keeps its time of day, 9:15, and is not cut to midnight.
    EXPECT_EQ(cp.startDate, localTime(2026, 3, 11, 9, 15).toMSecsSinceEpoch());

    await(repo.endClientPlan(taken));
    cp = row(&TvlDatabase::clientServicePlans, taken);
    EXPECT_FALSE(cp.active);
    // Ending a plan switches it off and stamps the current time as its end; the row stays.
    EXPECT_EQ(cp.endDate, clock->nowMs());
    EXPECT_EQ(latest(repo.watchClientPlans(client)).size(), 1);  // ended plans stay listed

    // A plan the client has already ended still counts as use, so its history blocks the deletion.
    EXPECT_EQ(failureOf(repo.deleteServicePlan(weekly)), QStringLiteral("That plan is in use by 1 client. Retire it instead."));
    // The number in the message counts client plans: Ann's ended one and this new one make 2.
    await(repo.assignPlan(client, weekly, localTime(2026, 3, 12)));
    EXPECT_EQ(failureOf(repo.deleteServicePlan(weekly)),
              QStringLiteral("That plan is in use by 2 clients. Retire it instead."));
    const QString unused = plan("Unused");
    await(repo.deleteServicePlan(unused));
    // Deletion marks the row and keeps it in the table, which is why it can still be read here.
    EXPECT_TRUE(row(&TvlDatabase::servicePlans, unused).deletedAt);
    EXPECT_EQ(latest(repo.watchServicePlans(coach, true)).size(), 1);
}

// --- payment methods -----------------------------------------------------------------------------------------------

TEST_F(CoachRecordsTest, PaymentMethodsTakeTheNextFreePositionAndYieldTheirQrText) {
    PaymentMethodRepository methods(temp.database());
    // The link comes before the handle in this helper but after it in the draft, so keep the order
    // in mind when adding calls.
    const auto add = [&](PaymentMethodKind kind, const char* link, const char* handle) {
        return await(methods.add(coach, PaymentMethodDraft{QStringLiteral("Method"), QString::fromUtf8(handle),
                                                           QString(), kind, QString::fromUtf8(link), true}));
    };
    const QString a = add(PaymentMethodKind::venmo, "", "@mara");
    // Cash with both a link and a handle, to show that the kind alone can rule out a QR text.
    const QString b = add(PaymentMethodKind::cash, "https://pay.example/mara", "@mara");
    add(PaymentMethodKind::other, "  https://pay.example/m  ", "");
    // Positions run from 0 in the order the methods were added.
    EXPECT_EQ(positions(await(methods.methods(coach))), (QList<qint64>{0, 1, 2}));
    // Leaves positions 1 and 2 in the list. The next method gets 3, one past the highest; taking
    // the count of 2 would clash with an existing row.
    await(methods.remove(a));
    add(PaymentMethodKind::zelle, "   ", "  mara@example.org ");
    const QList<PaymentMethod> listed = latest(methods.watchMethods(coach));
    EXPECT_EQ(positions(listed), (QList<qint64>{1, 2, 3}));
    QList<std::optional<QString>> payloads;
    for (const PaymentMethod& m : listed) payloads << paymentQrPayload(m);
    // Cash gives nothing in spite of its link. The second method gives its link, trimmed, and the
    // third has a blank link and so falls back to its trimmed handle.
    EXPECT_EQ(payloads, (QList<std::optional<QString>>{std::nullopt, QStringLiteral("https://pay.example/m"),
                                                       QStringLiteral("mara@example.org")}));
    EXPECT_TRUE(listed[0].enabled);

    // An update changes kind, texts and switches but never the position or the owner.
    await(methods.update(b, PaymentMethodDraft{QStringLiteral("Renamed"), QString(), QString(),
                                               PaymentMethodKind::other, QStringLiteral("link"), false},
                         false));
    const PaymentMethod updated = row(&TvlDatabase::paymentMethods, b);
    EXPECT_EQ(updated.kind, QStringLiteral("other"));
    EXPECT_EQ(updated.displayName, QStringLiteral("Renamed"));
    EXPECT_FALSE(updated.enabled);
    EXPECT_FALSE(updated.showOnInvoice);
    // The draft carries neither position nor coach, so both stay as they were when the method was
    // added.
    EXPECT_EQ(updated.sortOrder, 1);
    EXPECT_EQ(updated.coachUuid, coach);
    EXPECT_EQ(paymentQrPayload(updated), QStringLiteral("link"));  // enabled or not
    // The removed method is only marked as deleted, and its row is still there.
    EXPECT_TRUE(row(&TvlDatabase::paymentMethods, a).deletedAt);
}

// --- feedback packages ---------------------------------------------------------------------------------------------

TEST_F(CoachRecordsTest, APackageTakesOnlyShareableNotesOfItsClientAndBuildsItsPayload) {
    FeedbackRepository feedback(temp.database());
    const QString other = await(coaches.addClient(coach, QStringLiteral("Bo"), std::nullopt, std::nullopt));
    // Three notes that differ in one respect each: shareable for Ann, private for Ann, and
    // shareable but for another client. Only the first passes both conditions.
    const QString shared = await(coaches.addNote(QStringLiteral("Great squat depth"), client, coach,
                                                 NoteVisibility::shareable));
    const QString secret = await(coaches.addNote(QStringLiteral("Seems tired"), client, coach, NoteVisibility::private_));
    const QString othersNote = await(coaches.addNote(QStringLiteral("Bo's note"), other, coach, NoteVisibility::shareable));
    const QList<CoachNote> offered = await(feedback.shareableNotes(client, coach));
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].uuid, shared);

    const QString package = await(feedback.createPackage(client, coach, localTime(2026, 3, 11), QStringLiteral("Sum"),
                                                         QStringLiteral("March")));
    const QString refused = QStringLiteral("Only a note marked shareable can go into a feedback package");
    // The text is passed along with the note's uuid, but it is the note that decides. A private
    // note, another client's note and an unknown uuid get the same answer.
    EXPECT_EQ(failureOf(feedback.addEntry(package, QStringLiteral("Seems tired"), secret)), refused);
    EXPECT_EQ(failureOf(feedback.addEntry(package, QStringLiteral("Bo's note"), othersNote)), refused);
    EXPECT_EQ(failureOf(feedback.addEntry(package, QStringLiteral("x"), kNowhere)), refused);
    // A refused entry leaves the package empty, so the positions below start from 0.
    EXPECT_TRUE(await(feedback.entries(package)).isEmpty());

    // Without a note uuid the entry is free text and no sharing rule applies. It takes position 0.
    const QString first = await(feedback.addEntry(package, QStringLiteral("  Keep going  ")));
    await(feedback.addEntry(package, QStringLiteral("Great squat depth"), shared));
    // A blank entry is accepted and stored at position 2; it is dropped later, when the payload is
    // built.
    await(feedback.addEntry(package, QStringLiteral("   ")));
    await(feedback.removeEntry(first));
    // Position 0 is free again by now, but the new entry goes to 3, after the highest one in use.
    await(feedback.addEntry(package, QStringLiteral("Sleep more")));
    EXPECT_EQ(positions(latest(feedback.watchEntries(package))), (QList<qint64>{1, 2, 3}));

    // Builds from the three entries at positions 1, 2 and 3. The blank one is skipped, so two
    // items remain, in position order.
    const FeedbackPayload payload = *await(feedback.buildPayload(package));
    QStringList bodies;
    for (const FeedbackItem& item : payload.items) {
        bodies << item.body;
        // Entries taken from a note and entries typed freely both come out as "comment".
        EXPECT_EQ(item.kind, QStringLiteral("comment"));
        EXPECT_FALSE(item.label);
    }
    EXPECT_EQ(bodies, (QStringList{"Great squat depth", "Sleep more"}));
    EXPECT_EQ(payload.coachName, QStringLiteral("Coach"));
    EXPECT_EQ(payload.clientName, QStringLiteral("Ann"));
    EXPECT_EQ(payload.title, QStringLiteral("March"));
    EXPECT_EQ(payload.feedbackDate, localTime(2026, 3, 11));
    // generatedAt is the moment of building, unlike feedbackDate, which the coach chose for the
    // package.
    EXPECT_EQ(payload.generatedAt.toMSecsSinceEpoch(), clock->nowMs());

    // A client row of another coach gives no name; a missing package gives no payload.
    exec(QStringLiteral("UPDATE clients SET coach_uuid = 'someone else' WHERE uuid = ?"), {SqlValue(client)});
    // The payload is still built, with the name left empty, so a package does not give away the
    // name of a client who is no longer this coach's.
    EXPECT_FALSE(await(feedback.buildPayload(package))->clientName);
    EXPECT_FALSE(await(feedback.buildPayload(kNowhere)));

    await(feedback.markExported(package, QStringLiteral("/tmp/a.tvlfeedback")));
    clock->advance(std::chrono::minutes(5));
    // A second export overwrites the first: the row holds the latest time and path, not a history.
    await(feedback.markExported(package, QStringLiteral("/tmp/b.tvlfeedback")));
    const FeedbackPackage exported = row(&TvlDatabase::feedbackPackages, package);
    EXPECT_EQ(exported.exportedAt, clock->nowMs());
    EXPECT_EQ(exported.exportedPath, QStringLiteral("/tmp/b.tvlfeedback"));
}

TEST_F(CoachRecordsTest, AReceivedPackageIsStoredReadBackAndFiledAway) {
    FeedbackRepository feedback(temp.database());
    // No profile row is made under this uuid; the received feedback is stored for it all the same.
    const QString profile = QStringLiteral("00000000-0000-4000-8000-0000000000f1");
    FeedbackPayload payload;
    payload.generatedAt = localTime(2026, 3, 10, 8);
    payload.feedbackDate = localTime(2026, 3, 10);
    payload.coachName = QStringLiteral("Mara");
    payload.items = {{QStringLiteral("comment"), QStringLiteral("Well done"), std::nullopt}};
    const QString a = await(feedback.importPayload(payload, profile));
    payload.feedbackDate = localTime(2026, 3, 11);
    const QString b = await(feedback.importPayload(payload, profile));
    // Each import makes a row of its own. Here the two payloads differ only in their feedback
    // date.
    EXPECT_NE(a, b);

    // The flag says whether archived feedback is listed as well; false leaves it out.
    QList<ReceivedFeedbackData> rows = latest(feedback.watchReceived(profile, false));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].uuid, b);  // latest feedback date first
    EXPECT_FALSE(rows[0].reviewed);
    EXPECT_EQ(rows[0].coachName, QStringLiteral("Mara"));
    // The items are read back from the stored text of the row, so this checks writing and reading
    // together.
    EXPECT_EQ(FeedbackRepository::itemsOf(rows[0]), payload.items);

    // The two marks act differently: reviewed feedback stays in the normal list, archived feedback
    // leaves it. That is why the one row left below is the reviewed one.
    await(feedback.setReviewed(a, true));
    await(feedback.setArchived(b, true));
    rows = latest(feedback.watchReceived(profile, false));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].reviewed);
    EXPECT_EQ(latest(feedback.watchReceived(profile, true)).size(), 2);
    await(feedback.deleteReceived(a));
    // What remains is b, which is archived and therefore seen only with the flag set.
    EXPECT_EQ(latest(feedback.watchReceived(profile, true)).size(), 1);

    // A stored text the reader refuses, or none, gives no items; the row is still listed.
    exec(QStringLiteral("UPDATE received_feedback SET payload_json = '{\"format\": \"other\"}' WHERE uuid = ?"),
         {SqlValue(b)});
    rows = latest(feedback.watchReceived(profile, true));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(FeedbackRepository::itemsOf(rows[0]).isEmpty());
    // Changes just the copy in memory; the database row keeps its text. It stands for a row stored
    // without any payload.
    rows[0].payloadJson = std::nullopt;
    EXPECT_TRUE(FeedbackRepository::itemsOf(rows[0]).isEmpty());
}

// --- programme assignment ------------------------------------------------------------------------------------------

TEST_F(CoachRecordsTest, AProgrammeGoesToTheCoachsClientsOnceEachInOneTransaction) {
    CoachAssignmentRepository assignments(temp.database());
    // Paused clients still belong to the coach and are expected among the assigned ones below.
    const QString paused = await(coaches.addClient(coach, QStringLiteral("Paused"), std::nullopt, std::nullopt));
    await(coaches.setClientStatus(paused, ClientStatus::paused));
    const QString gone = await(coaches.addClient(coach, QStringLiteral("Gone"), std::nullopt, std::nullopt));
    exec(QStringLiteral("UPDATE clients SET deleted_at = 1 WHERE uuid = ?"), {SqlValue(gone)});
    // A live client of another coach, so it is the coach, not a deletion, that keeps this one out.
    const QString elsewhere = await(coaches.addClient(QStringLiteral("00000000-0000-4000-8000-0000000000c2"),
                                                      QStringLiteral("Theirs"), std::nullopt, std::nullopt));
    // No programme is made behind this id; the assignments take the text as given.
    const QString plan = QStringLiteral("00000000-0000-4000-8000-0000000000p1");
    const QDateTime start = localTime(2026, 3, 16, 7, 45);

    // An empty client list is no error and gives a result with all its lists empty.
    EXPECT_EQ(await(assignments.assignProgramToMany({}, coach, plan, start)), BulkAssignmentResult{});
    const BulkAssignmentResult result =
        await(assignments.assignProgramToMany({client, gone, paused, elsewhere, kNowhere, client}, coach, plan, start));
    // Follows the order of the input. Ann is listed twice there: her first entry is assigned, and
    // the second already finds that assignment and lands in alreadyOnPlan, so she appears in both
    // lists.
    EXPECT_EQ(result.assigned, (QStringList{client, paused}));
    EXPECT_EQ(result.alreadyOnPlan, (QStringList{client}));
    // A deleted client, another coach's client and an unknown uuid are reported together and do
    // not stop the rest of the batch.
    EXPECT_EQ(result.notOnBooks, (QStringList{gone, elsewhere, kNowhere}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM client_program_assignments WHERE start_date = ") +
                    QString::number(start.toMSecsSinceEpoch())),
              2);
    // Again with another start: nothing new; another plan: a second assignment.
    EXPECT_FALSE(await(assignments.assignProgram(client, coach, plan, localTime(2026, 4, 1))));
    // What must not repeat is the pair of client and plan: the start date makes no difference, a
    // different plan does. That brings the rows to 2 + 1 = 3.
    EXPECT_TRUE(await(assignments.assignProgram(client, coach, QStringLiteral("another plan"), start)));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM client_program_assignments")), 3);
}

TEST_F(CoachRecordsTest, AFailureInsideTheBatchWritesNoAssignment) {
    CoachAssignmentRepository assignments(temp.database());
    // This client goes second in the batch, so the failure comes after Ann's row has been written.
    const QString second = await(coaches.addClient(coach, QStringLiteral("Bo"), std::nullopt, std::nullopt));
    // The second insert breaks a rule of the table, so the whole batch rolls back.
    exec(QStringLiteral("CREATE TRIGGER refuse_bo BEFORE INSERT ON client_program_assignments WHEN NEW.client_uuid = "
                        "'") + second + QStringLiteral("' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The text comes from the database layer, so the test asks only that some failure was
    // reported.
    EXPECT_NE(failureOf(assignments.assignProgramToMany({client, second}, coach, QStringLiteral("plan"),
                                                        localTime(2026, 3, 16))),
              QStringLiteral("(no failure)"));
    // Zero rows means that Ann's insert, which had gone through, was undone as well.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM client_program_assignments")), 0);
}

// --- client profiles for imported packages -------------------------------------------------------------------------

TEST_F(CoachRecordsTest, AClientsPackageGoesIntoAProfileOfTheirOwnMadeOnce) {
    ProfileTransferRepository transfers(temp.database());
    // Sets a birth date on the client, to see that it is carried over to the new profile.
    exec(QStringLiteral("UPDATE clients SET birth_date = ? WHERE uuid = ?"),
         {SqlValue(localTime(1990, 5, 2).toMSecsSinceEpoch()), SqlValue(client)});
    const QString profile = await(transfers.ensureClientProfile(client));
    const UserProfile made = row(&TvlDatabase::userProfiles, profile);
    EXPECT_EQ(made.displayName, QStringLiteral("Ann"));
    EXPECT_EQ(made.searchText, QStringLiteral("ann"));
    EXPECT_EQ(made.birthDate, localTime(1990, 5, 2).toMSecsSinceEpoch());
    // A profile made for a client is not marked as the primary one.
    EXPECT_FALSE(made.isPrimary);
    Client linked = row(&TvlDatabase::clients, client);
    // The client's row records which profile its packages went into, along with the time of the
    // import.
    EXPECT_EQ(linked.importedProfileUuid, profile);
    EXPECT_EQ(linked.lastImportAt, clock->nowMs());

    // Later packages reuse it and only stamp the client; a renamed client keeps the profile's name.
    clock->advance(std::chrono::hours(1));
    exec(QStringLiteral("UPDATE clients SET display_name = 'Ann B' WHERE uuid = ?"), {SqlValue(client)});
    // The new name does not lead to a new profile: the same uuid comes back.
    EXPECT_EQ(await(transfers.ensureClientProfile(client)), profile);
    linked = row(&TvlDatabase::clients, client);
    EXPECT_EQ(linked.lastImportAt, clock->nowMs());
    EXPECT_EQ(linked.updatedAt, clock->nowMs());
    EXPECT_EQ(row(&TvlDatabase::userProfiles, profile).displayName, QStringLiteral("Ann"));

    // A deleted profile is replaced by a new one; a long name is cut to what a profile holds.
    exec(QStringLiteral("UPDATE user_profiles SET deleted_at = 1 WHERE uuid = ?"), {SqlValue(profile)});
    // Name and birth date change together, so the replacement shows both the cut from 150 to 120
    // characters and a missing birth date staying empty.
    exec(QStringLiteral("UPDATE clients SET display_name = ?, birth_date = NULL WHERE uuid = ?"),
         {SqlValue(QString(150, QLatin1Char('n'))), SqlValue(client)});
    const QString again = await(transfers.ensureClientProfile(client));
    EXPECT_NE(again, profile);
    EXPECT_EQ(row(&TvlDatabase::userProfiles, again).displayName, QString(120, QLatin1Char('n')));
    EXPECT_FALSE(row(&TvlDatabase::userProfiles, again).birthDate);

    EXPECT_EQ(failureOf(transfers.ensureClientProfile(kNowhere)), QStringLiteral("No such client"));
    // Counts the deleted profile and its replacement. The unknown client added none, and the
    // coach's own profile is not kept in this table.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM user_profiles")), 2);
}

}  // namespace
}  // namespace tvl
