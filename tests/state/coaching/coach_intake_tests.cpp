/*
 * Takes clients on from the answers to an intake form and checks what lands in the database, with
 * a new AppScope for every test. The answers go in through takeOnClient, and the outcome is judged
 * by row counts in SQL and by reading the client back. The last test instead listens to the list
 * of intake forms and waits for it to follow two saved templates.
 */
#include "state/coaching/coach_intake_providers.h"

#include "platform/errors.h"
#include "state/coaching/coach_actions.h"
#include "state/coaching/coach_business_actions.h"
#include "state/coaching/coach_providers.h"
#include "support/app_fixture.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::AppScope;
using test::await;
using test::waitUntil;

CheckInAnswers intakeAnswersNamed(const QString& name) {
    CheckInAnswers answers;
    answers.set(QStringLiteral("intake_name"), CheckInAnswer{QStringLiteral("Your name"), CheckInJson(name.toStdString())});
    return answers;
}

// The table name is joined into the statement because SQL cannot bind an identifier as a
// parameter, so pass only fixed names.
qint64 intakeRows(AppScope& app, const char* table) {
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table);
    return await(app.db().run([sql](Connection& c) { return c.selectValue(sql).toInteger(); }));
}

TEST(CoachIntake, TakingSomebodyOnFindsAStoredProfileTheProviderHasNotDelivered) {
    AppScope app;
    ProviderScope& scope = app.scope();
    const QString coach = await(scope.read(coachRepositoryProvider)->ensureProfile(QStringLiteral("Robin")));
    // The profile is stored but the scope does not know it yet; without this state the test would
    // not show that the action looks in the database.
    ASSERT_FALSE(scope.read(coachUuidProvider));
    const QString client = await(scope.read(coachActionsProvider)->takeOnClient(QStringLiteral("form"),
                                                                                 intakeAnswersNamed(QStringLiteral(" Ann "))));
    EXPECT_EQ(intakeRows(app, "coach_profiles"), 1);
    const std::optional<Client> row = await(scope.read(coachRepositoryProvider)->client(client));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->coachUuid, coach);
    // The name went in as " Ann " and is stored trimmed.
    EXPECT_EQ(row->displayName, QStringLiteral("Ann"));
    EXPECT_EQ(intakeRows(app, "client_check_ins"), 1);
}

TEST(CoachIntake, AnswersWithoutANameTakeNobodyOnAndMakeNoProfile) {
    AppScope app;
    CheckInAnswers answers = intakeAnswersNamed(QStringLiteral("   "));
    try {
        await(app.scope().read(coachActionsProvider)->takeOnClient(QStringLiteral("form"), answers));
        // Without this line a call that throws nothing would let the test pass.
        ADD_FAILURE() << "taken on without a name";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("A name is needed to add somebody"));
    }
    // The refusal has to come before the first write, or a profile without a client would stay
    // behind.
    EXPECT_EQ(intakeRows(app, "coach_profiles"), 0);
    EXPECT_EQ(intakeRows(app, "clients"), 0);
}

TEST(CoachIntake, TheIntakeFormsAreTheCoachsFormsOfThatPurposeOnly) {
    AppScope app;
    ProviderScope& scope = app.scope();
    const int listening = scope.listen(intakeFormsProvider, [] {});
    ASSERT_TRUE(waitUntil([&] { return scope.read(intakeFormsProvider).hasData(); }));
    EXPECT_TRUE(scope.read(intakeFormsProvider).value().isEmpty());
    CheckInForm form;
    form.fields = {CheckInField{QStringLiteral("intake_name"), QStringLiteral("Your name")}};
    CoachBusinessActions& actions = *scope.read(coachBusinessActionsProvider);
    await(actions.saveCheckInTemplate(CheckInCadence::weekly, std::nullopt, form, QStringLiteral("Weekly"),
                                      FormPurpose::checkIn, std::nullopt));
    await(actions.saveCheckInTemplate(CheckInCadence::weekly, std::nullopt, form, QStringLiteral("Intake"),
                                      FormPurpose::intake, std::nullopt));
    // An unfiltered list would hold "Weekly" as well and never come down to this single entry.
    EXPECT_TRUE(waitUntil([&] {
        const auto& v = scope.read(intakeFormsProvider);
        return v.hasData() && v.value().size() == 1 && v.value()[0].name == QStringLiteral("Intake");
    }));
    scope.unlisten(intakeFormsProvider, listening);
}

}  // namespace
}  // namespace tvl
