/*
 * Drives the onboarding controller without widgets and checks both the draft it holds and the rows
 * its save leaves in the database. A test walks the steps, changes the draft through the
 * controller's setters, submits it and then counts rows with SQL. The draft and the settings live
 * in the application scope, so the helpers fetch them from there again on each call. The profile,
 * its measurement definitions and the settings are written in one transaction, which the failed
 * save and its retry rely on.
 */
#include "features/onboarding/onboarding_controller.h"
#include "support/app_fixture.h"
#include "profile_tables.g.h"
#include "system_tables.g.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using namespace test;

// googletest builds a new fixture for each test, so drafts and rows from one test are not seen by
// the next.
class Onboarding : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, so no test runs against settings that have not
    // loaded.
    void SetUp() override { ASSERT_TRUE(app.settingsLoaded()); }
    OnboardingController& controller() { return app.scope().notifier(onboardingProvider); }
    const OnboardingDraft& draft() { return app.scope().read(onboardingProvider); }
    // The SQL must yield one numeric value in its first row. The lambda keeps the bare pointer,
    // which is fine for the string literals passed here.
    qint64 count(const char* sql) {
        return await(app.db().run([sql](Connection& c) { return c.selectValue(QString::fromLatin1(sql)).toInteger(); }));
    }
    // Blocks until the save has ended. A failed save comes out of this call as an exception, not
    // as false; false is the answer to a submit made while another is running.
    bool submit() { return await(controller().submit()); }
    // Goes forward only. A step that next() refuses to leave, such as the profile step without a
    // name, would loop forever, so an unchanged step ends the walk as a failure.
    void goTo(OnboardingStep step) {
        while (draft().step != step) {
            const OnboardingStep before = draft().step;
            controller().next();
            if (draft().step == before) FAIL() << "stuck";
        }
    }

    AppScope app;
};

TEST_F(Onboarding, AFreshDraft) {
    const OnboardingDraft& d = draft();
    EXPECT_EQ(d.step, OnboardingStep::welcome);
    EXPECT_EQ(d.workspaceMode, WorkspaceMode::individual);
    EXPECT_TRUE(d.displayName.isEmpty());
    EXPECT_EQ(d.sex, SexValue::unspecified);
    EXPECT_EQ(d.unitSystem, UnitSystemValue::usCustomary);
    EXPECT_FALSE(d.birthDate.has_value());
    EXPECT_FALSE(d.heightCm.has_value());
    EXPECT_EQ(d.enabledMeasurementKeys, (QStringList{"weight", "waist", "chest", "hips", "neck"}));
    EXPECT_FALSE(d.saving);
    const auto& offered = kDefaultMeasurementsForOnboarding();
    // Fatal because the indexed reads below need the list to be this long.
    ASSERT_EQ(offered.size(), 15);
    EXPECT_EQ(offered[0].label, QStringLiteral("Body weight"));
    EXPECT_EQ(offered[7].key, QStringLiteral("upper_arm_left"));
    EXPECT_EQ(offered[7].label, QStringLiteral("Left bicep"));
    EXPECT_EQ(offered.last().key, QStringLiteral("calf_right"));
}

// Shown again for a file that holds no profile although its onboarding was done: it starts where the profile is
// entered, and its save gives the file its primary profile and marks the onboarding done again.
TEST_F(Onboarding, AskedForTheMissingProfileItStartsAtTheProfileStep) {
    await(app.scope().read(settingsRepositoryProvider)->reopenOnboarding());
    app.scope().notifier(profileSetupRequestProvider).request();
    EXPECT_EQ(draft().step, OnboardingStep::profile);
    controller().setDisplayName(QStringLiteral("Sam"));
    // Submitted straight from the profile step: the save does not need the draft to have reached
    // the finish step.
    ASSERT_TRUE(submit());
    EXPECT_EQ(count("SELECT COUNT(*) FROM user_profiles WHERE is_primary = 1 AND display_name = 'Sam'"), 1);
    EXPECT_EQ(count("SELECT onboarding_complete FROM app_settings"), 1);
}

TEST_F(Onboarding, StepsMoveOneAtATimeAndOnlyTheNameHoldsThemBack) {
    // Going back from the first step does nothing, just as next() does nothing on the last one
    // below.
    controller().back();
    EXPECT_EQ(draft().step, OnboardingStep::welcome);
    controller().next();
    controller().next();
    ASSERT_EQ(draft().step, OnboardingStep::profile);
    // A name of nothing but spaces counts as missing, the same as an empty one.
    for (const char* name : {"", "   "}) {
        controller().setDisplayName(QString::fromLatin1(name));
        controller().next();
        EXPECT_EQ(draft().step, OnboardingStep::profile) << '"' << name << '"';
    }
    controller().setDisplayName(QStringLiteral("  Ada  "));
    controller().setHeightCm(170.0);
    controller().setBirthDate(QDateTime(QDate(1990, 4, 7), QTime(0, 0)));
    controller().next();
    EXPECT_EQ(draft().step, OnboardingStep::measurements);
    controller().back();
    // The draft keeps the name exactly as typed, spaces included; they are trimmed when it is
    // saved.
    EXPECT_EQ(draft().displayName, QStringLiteral("  Ada  "));
    EXPECT_EQ(draft().heightCm, 170.0);
    EXPECT_TRUE(draft().birthDate.has_value());
    controller().setUnitSystem(UnitSystemValue::metric);
    EXPECT_EQ(draft().heightCm, 170.0);  // kept in centimetres
    goTo(OnboardingStep::finish);
    controller().next();
    EXPECT_EQ(draft().step, OnboardingStep::finish);

    // Unticking removes the key and ticking it again appends it, so waist moves from second place
    // to the end.
    controller().toggleMeasurement(QStringLiteral("waist"));
    controller().toggleMeasurement(QStringLiteral("waist"));
    EXPECT_EQ(draft().enabledMeasurementKeys, (QStringList{"weight", "chest", "hips", "neck", "waist"}));
}

TEST_F(Onboarding, SubmitCreatesOneProfileWithTheTicksAndBothSettings) {
    controller().next();
    controller().setWorkspaceMode(WorkspaceMode::both);
    controller().next();
    controller().setDisplayName(QStringLiteral("  Ada  "));
    // Starting from weight, waist, chest, hips and neck, adding body_fat and removing neck leaves
    // five ticked keys.
    controller().toggleMeasurement(QStringLiteral("body_fat"));
    controller().toggleMeasurement(QStringLiteral("neck"));
    goTo(OnboardingStep::finish);
    // Read just before the save, so that the difference below is the save's own doing.
    const qint64 revision = await(app.settings().read()).revision;

    EXPECT_TRUE(submit());
    EXPECT_FALSE(draft().saving);
    EXPECT_EQ(draft().step, OnboardingStep::finish);
    EXPECT_EQ(count("SELECT COUNT(*) FROM user_profiles"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM user_profiles WHERE is_primary = 1 AND display_name = 'Ada'"), 1);
    // Definitions are created for 23 measurements, more than the 15 the wizard offers; the ticks
    // decide which are enabled.
    EXPECT_EQ(count("SELECT COUNT(*) FROM measurement_definitions"), 23);
    EXPECT_EQ(count("SELECT COUNT(*) FROM measurement_definitions WHERE enabled = 1 AND builtin_key IN "
                    "('weight','waist','chest','hips','body_fat')"),
              5);
    // The same total without the key filter shows that nothing outside the five, neck included,
    // was enabled.
    EXPECT_EQ(count("SELECT COUNT(*) FROM measurement_definitions WHERE enabled = 1"), 5);
    const AppSetting row = await(app.settings().read());
    EXPECT_TRUE(row.onboardingComplete);
    EXPECT_EQ(row.workspaceMode, WorkspaceMode::both);
    // The save raises the revision by two, with the workspace mode and the completion mark both
    // changed.
    EXPECT_EQ(row.revision, revision + 2);
    // The provider follows the database with a delay, so it is polled instead of read once.
    ASSERT_TRUE(waitUntil([&] { return !app.scope().read(needsOnboardingProvider); }));
}

TEST_F(Onboarding, UntickingEverythingSwitchesTheDefaultsOff) {
    controller().next();
    controller().next();
    controller().setDisplayName(QStringLiteral("Bo"));
    // Loops over a copy, because each toggle changes the draft's own list.
    for (const QString& key : QStringList(draft().enabledMeasurementKeys)) controller().toggleMeasurement(key);
    goTo(OnboardingStep::finish);
    EXPECT_TRUE(submit());
    EXPECT_EQ(count("SELECT COUNT(*) FROM measurement_definitions WHERE enabled = 1"), 0);
}

TEST_F(Onboarding, ASecondPressWhileSavingAddsNothing) {
    controller().next();
    controller().next();
    controller().setDisplayName(QStringLiteral("Cy"));
    goTo(OnboardingStep::finish);
    // Not awaited, so the second submit arrives while this one is running. The saving flag is
    // already set when submit() returns, and that is what turns the second one away.
    QFuture<bool> first = controller().submit();
    EXPECT_TRUE(draft().saving);
    EXPECT_FALSE(await(controller().submit()));
    EXPECT_TRUE(await(first));
    EXPECT_EQ(count("SELECT COUNT(*) FROM user_profiles"), 1);
}

TEST_F(Onboarding, AFailedSaveLeavesNothingBehindAndCanBeRetried) {
    controller().next();
    controller().next();
    controller().setDisplayName(QStringLiteral("Di"));
    goTo(OnboardingStep::finish);
    // Writing the workspace mode fails, after the profile and its definitions were written in the same transaction.
    await(app.db().run([](Connection& c) {
        // RAISE(ABORT) makes the update fail with the given text, which is the message expected
        // from the SqlError below.
        c.customStatement(QStringLiteral("CREATE TRIGGER refuse_mode BEFORE UPDATE OF workspace_mode ON app_settings "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }));
    // Taken after the trigger is in place and compared as a whole row later, so even a changed
    // revision would show up.
    const AppSetting before = await(app.settings().read());
    try {
        submit();
        ADD_FAILURE() << "the save did not fail";
    } catch (const SqlError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("refused"));  // the write's own error reaches the caller
    }
    EXPECT_FALSE(draft().saving);
    EXPECT_EQ(draft().errorMessage, kOnboardingSaveFailedMessage);
    EXPECT_EQ(draft().step, OnboardingStep::finish);
    EXPECT_EQ(draft().displayName, QStringLiteral("Di"));
    // Rows written before the refused update are rolled back with it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM user_profiles"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM measurement_definitions"), 0);
    EXPECT_EQ(await(app.settings().read()), before);

    // The trigger has to go before the retry. The draft still holds the name and the finish step,
    // so submitting again is enough, and success clears the error message.
    await(app.db().run([](Connection& c) { c.customStatement(QStringLiteral("DROP TRIGGER refuse_mode")); }));
    EXPECT_TRUE(submit());
    EXPECT_FALSE(draft().errorMessage.has_value());
    EXPECT_EQ(count("SELECT COUNT(*) FROM user_profiles WHERE is_primary = 1"), 1);
}

// A file whose settings row was lost shows onboarding again. Its primary profile is the user's: it takes the
// details entered this time and keeps everything else, and no second primary profile appears beside it.
TEST_F(Onboarding, OnboardingAgainReusesThePrimaryProfile) {
    controller().next();
    controller().next();
    controller().setDisplayName(QStringLiteral("Ada"));
    goTo(OnboardingStep::finish);
    ASSERT_TRUE(submit());
    ProfileRepository& profiles = *app.scope().read(profileRepositoryProvider);
    // Dereferenced without a check, which relies on the save asserted above having created the
    // profile.
    const UserProfile first = *await(profiles.readPrimary());
    QString pressure, weight;
    for (const MeasurementDefinition& d : await(profiles.readMeasurementDefinitions(first.uuid))) {
        if (d.builtinKey == QStringLiteral("blood_pressure")) pressure = d.uuid;
        if (d.builtinKey == QStringLiteral("weight")) weight = d.uuid;
    }
    // Blood pressure stands for a choice made outside the wizard, and the recorded weight for data
    // that hangs on the old definitions. Both must outlive the second save.
    await(profiles.setMeasurementEnabled(pressure, true));  // not offered by the wizard
    await(profiles.recordMeasurement(weight, first.uuid, app.clock().nowUtc().toLocalTime(), 61.5));

    // The database put a fresh settings row back at its next open, so the wizard runs once more.
    controller().setDisplayName(QStringLiteral("Ada Lovelace"));
    // The first save left the draft on the finish step, so changes can be made and submitted
    // without walking the steps again.
    controller().setUnitSystem(UnitSystemValue::metric);
    controller().toggleMeasurement(QStringLiteral("body_fat"));
    EXPECT_TRUE(submit());

    EXPECT_EQ(count("SELECT COUNT(*) FROM user_profiles"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM measurement_definitions"), 23);
    const UserProfile again = *await(profiles.readPrimary());
    EXPECT_EQ(again.uuid, first.uuid);
    EXPECT_EQ(again.displayName, QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(again.unitSystem, UnitSystemValue::metric);
    EXPECT_EQ(again.createdAt, first.createdAt);
    // Name and units change together in one update, so the revision rises by one.
    EXPECT_EQ(again.revision, first.revision + 1);
    // Body fat was ticked this time; blood pressure stays enabled because the wizard leaves alone
    // what it does not offer.
    EXPECT_EQ(count("SELECT COUNT(*) FROM measurement_definitions WHERE enabled = 1 AND builtin_key IN "
                    "('body_fat', 'blood_pressure')"),
              2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM measurement_records"), 1);
}

}  // namespace
}  // namespace tvl
