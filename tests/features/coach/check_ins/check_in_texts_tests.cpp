/*
 * Checks the wording and parsing behind the check-in and intake forms by calling free functions
 * directly, with no window or database. Typed text goes one way, through checkInChoicesFrom and
 * checkInNumberFrom. Stored values go the other way, through checkInValueText,
 * checkInScalePosition and checkInValuesFrom. Answers and the intake draft also pass through
 * encode, so the stored text is pinned as well as the words on screen. The tests share no state
 * and can run in any order.
 */
#include "features/coach/check_ins/check_in_texts.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(CheckInTexts, CountsAndSubtitles) {
    // Only a count of exactly 1 takes the singular, so 0 reads "0 questions". The cadence has its
    // own wording: biweekly shows as "Fortnightly".
    EXPECT_EQ(checkInFormSubtitle(1, CheckInCadence::weekly), QStringLiteral("1 question · Weekly"));
    EXPECT_EQ(checkInFormSubtitle(11, CheckInCadence::biweekly), QStringLiteral("11 questions · Fortnightly"));
    EXPECT_EQ(checkInFormSubtitle(0, CheckInCadence::custom), QStringLiteral("0 questions · Custom"));
    EXPECT_EQ(checkInStillToAnswer(1), QStringLiteral("1 question still to answer."));
    EXPECT_EQ(checkInStillToAnswer(3), QStringLiteral("3 questions still to answer."));
    EXPECT_EQ(checkInIntervalText(45), QStringLiteral("Every 45 days"));
    CheckInField scale{QStringLiteral("a"), QStringLiteral("Energy"), CheckInFieldType::scale, true};
    EXPECT_EQ(checkInFieldSubtitle(scale), QStringLiteral("Scale of 1 to 10 · required"));
    // The same field with just the flag flipped, so the lost "· required" ending can come from
    // nothing else.
    scale.required = false;
    EXPECT_EQ(checkInFieldSubtitle(scale), QStringLiteral("Scale of 1 to 10"));
}

TEST(CheckInTexts, ChoicesAreTrimmedWithoutEmptyPiecesKeepingOrderAndRepeats) {
    // Split at the commas this is six pieces, two of them empty (the double comma and the trailing
    // one). Four stay, and the second Gym is kept because repeats are not merged.
    EXPECT_EQ(checkInChoicesFrom(QStringLiteral(" Gym , Home,, Park ,Gym,")),
              (QStringList{QStringLiteral("Gym"), QStringLiteral("Home"), QStringLiteral("Park"), QStringLiteral("Gym")}));
    EXPECT_TRUE(checkInChoicesFrom(QString()).isEmpty());
    // Pieces holding just blanks count as empty, so trimming has to come before the test for
    // emptiness.
    EXPECT_TRUE(checkInChoicesFrom(QStringLiteral(" , ,")).isEmpty());
}

TEST(CheckInTexts, NumberAnswersReadOnlyWhatIsANumber) {
    // A text is read whole or not at all: "1.2.3" and "1-" give nothing rather than their leading
    // 1. Nothing typed is also no value, which differs from a typed 0.
    const struct {
        const char* typed;
        std::optional<double> read;
    } cases[] = {
        {"", std::nullopt},   {"-", std::nullopt}, {"1.2.3", std::nullopt}, {" 0 ", 0.0},
        {"-2.5", -2.5},       {"3", 3.0},          {".5", 0.5},             {"1-", std::nullopt},
        {"99999999999999999999999999999999", 1e32},
    };
    for (const auto& c : cases) {
        const std::optional<double> got = checkInNumberFrom(QString::fromLatin1(c.typed));
        // Stops the test on a mismatch, so the dereference of c.read below is reached only when
        // both sides hold a number.
        ASSERT_EQ(got.has_value(), c.read.has_value()) << c.typed;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.read) << c.typed;
        }
    }
    // A number answer is stored as a real: 3 reads 3.0 again.
    EXPECT_EQ(checkInValueText(CheckInJson(3.0)), QStringLiteral("3.0"));
    EXPECT_EQ(checkInValueText(CheckInJson(std::string("spaces "))), QStringLiteral("spaces "));
}

TEST(CheckInTexts, TheScaleStandsWithinOneToTenAndAtFiveWithoutANumber) {
    EXPECT_EQ(checkInScalePosition(CheckInJson()), 5);
    // A number kept as text is not converted, so "7" stands at the default 5. Real numbers are
    // rounded and then held to the range: 7.6 gives 8, 0 gives 1 and 42 gives 10.
    EXPECT_EQ(checkInScalePosition(CheckInJson(std::string("7"))), 5);
    EXPECT_EQ(checkInScalePosition(CheckInJson(7)), 7);
    EXPECT_EQ(checkInScalePosition(CheckInJson(7.6)), 8);
    EXPECT_EQ(checkInScalePosition(CheckInJson(0)), 1);
    EXPECT_EQ(checkInScalePosition(CheckInJson(42)), 10);
}

TEST(CheckInTexts, AnswersFollowTheFormsOrderAndLabelsAndLeaveOutStrayIds) {
    CheckInForm form;
    form.fields = {CheckInField{QStringLiteral("b"), QStringLiteral("Second asked first")},
                   CheckInField{QStringLiteral("a"), QStringLiteral("First")},
                   CheckInField{QStringLiteral("c"), QStringLiteral("Unanswered")}};
    // Inserted in another order than the form asks, with one id the form does not have. The
    // encoded text must follow form.fields, b before a, and drop both "gone" and the null under c.
    CheckInValues values;
    values.insert(QStringLiteral("a"), CheckInJson(false));
    values.insert(QStringLiteral("gone"), CheckInJson(1));
    values.insert(QStringLiteral("b"), CheckInJson(std::string("x")));
    values.insert(QStringLiteral("c"), CheckInJson());  // a number that did not read
    const CheckInAnswers answers = checkInAnswersFrom(form, values);
    EXPECT_EQ(answers.encode(),
              QStringLiteral(R"({"b":{"label":"Second asked first","value":"x"},"a":{"label":"First","value":false}})"));
    EXPECT_EQ(checkInValuesFrom(answers).value(QStringLiteral("a")), CheckInJson(false));
}

TEST(CheckInTexts, TheIntakeButtonSaysWhatItWillDo) {
    EXPECT_EQ(intakeAddLabel(IntakeContact{QStringLiteral("Ann"), {}, {}}, false), QStringLiteral("Add Ann"));
    EXPECT_EQ(intakeAddLabel(IntakeContact{QStringLiteral("  "), {}, {}}, false),
              QStringLiteral("A name is needed to add somebody"));
    // Saving wins over the name: the same contact that read "Add Ann" now shows the progress text.
    EXPECT_EQ(intakeAddLabel(IntakeContact{QStringLiteral("Ann"), {}, {}}, true), QStringLiteral("Saving…"));
}

TEST(CheckInTexts, TheIntakeDraftAsksElevenQuestionsWithTheContactIdsFirst) {
    const CheckInForm draft = intakeDraftForm();
    // An assertion rather than an expectation, because the lines below index into the list up to
    // 8.
    ASSERT_EQ(draft.fields.size(), 11);
    EXPECT_EQ(draft.fields[0].id, QStringLiteral("intake_name"));
    EXPECT_EQ(draft.fields[1].id, QStringLiteral("intake_email"));
    EXPECT_EQ(draft.fields[2].id, QStringLiteral("intake_phone"));
    QStringList required;
    for (const CheckInField& f : draft.fields) {
        if (f.required) required << f.id;
        EXPECT_TRUE(f.options.isEmpty());
    }
    EXPECT_EQ(required, (QStringList{QStringLiteral("intake_name"), QStringLiteral("intake_goal")}));
    EXPECT_EQ(draft.fields[5].type, CheckInFieldType::number);
    EXPECT_EQ(draft.fields[8].type, CheckInFieldType::yesNo);
    // The stored text reads back as the same form.
    EXPECT_EQ(CheckInForm::decode(draft.encode()), draft);
}

}  // namespace
}  // namespace tvl
