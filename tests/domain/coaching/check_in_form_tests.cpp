#include "domain/coaching/check_in_form.h"

#include "support/local_time.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::localTime;

CheckInField field(const char* id, CheckInFieldType type, bool required = false) {
    CheckInField f;
    f.id = QString::fromUtf8(id);
    f.label = QString::fromUtf8(id);
    f.type = type;
    f.required = required;
    return f;
}

CheckInAnswer answer(CheckInJson value) { return CheckInAnswer{QStringLiteral("Q"), std::move(value)}; }

// --- the fields_json text ------------------------------------------------------------------------------------------

TEST(CheckInFormFormat, WritesOnlyTheKeysAQuestionUsesInTheirOrder) {
    CheckInField plain = field("a1b2c3d4", CheckInFieldType::text);
    plain.label = QStringLiteral("How was the week?");
    CheckInField full = field("intake_goal", CheckInFieldType::choice, true);
    full.label = QStringLiteral("Goal \"main\"");
    full.options = {QStringLiteral("Strength"), QStringLiteral("Größe")};
    full.help = QString();  // an empty help text is still written
    EXPECT_EQ((CheckInForm{{plain, full}}.encode()),
              QStringLiteral(R"([{"id":"a1b2c3d4","label":"How was the week?","type":"text"},)"
                             R"({"id":"intake_goal","label":"Goal \"main\"","type":"choice","required":true,)"
                             R"("options":["Strength","Größe"],"help":""}])"));
}

TEST(CheckInFormFormat, RoundTripsEveryType) {
    CheckInForm form;
    for (CheckInFieldType type : CheckInFieldTypes::all()) {
        CheckInField f = field(CheckInFieldTypes::name(type).toUtf8().constData(), type, type == CheckInFieldType::scale);
        if (type == CheckInFieldType::choice) f.options = {QStringLiteral("x"), QStringLiteral("y")};
        if (type == CheckInFieldType::longText) f.help = QStringLiteral("A line or two");
        form.fields.append(f);
    }
    EXPECT_EQ(CheckInForm::decode(form.encode()), form);
}

TEST(CheckInFormFormat, UnreadableTextIsTheEmptyForm) {
    const std::string deep(200, '[');
    for (const QString& text : {QString(), QStringLiteral("   "), QStringLiteral("{}"), QStringLiteral("null"),
                                QStringLiteral("[1, 2]"), QStringLiteral("not json"),
                                QStringLiteral(R"([{"id":"a"},{"id":"b","label":7}])"),
                                QStringLiteral(R"([{"id":"a","options":"x"}])"), QStringLiteral(R"([{"help":3}])"),
                                QString::fromStdString(deep)}) {
        EXPECT_TRUE(CheckInForm::decode(text).isEmpty()) << text.toStdString();
    }
}

TEST(CheckInFormFormat, ReadsLenientlyWhereTheFormatAllows) {
    const CheckInForm form = CheckInForm::decode(QStringLiteral(
        R"([{"id":"only"}, 5, {"id":"b","type":"Scale","required":"true","options":["x",1,"y"]},)"
        R"({"id":"c","type":"yesNo","required":true,"label":null,"help":null}])"));
    ASSERT_EQ(form.fields.size(), 3);
    EXPECT_EQ(form.fields[0], (CheckInField{.id = QStringLiteral("only")}));  // empty label, text, no options
    const CheckInField& b = form.fields[1];
    EXPECT_EQ(b.type, CheckInFieldType::text);  // names are exact
    EXPECT_FALSE(b.required);                   // only the literal true
    EXPECT_EQ(b.options, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(form.fields[2].type, CheckInFieldType::yesNo);
    EXPECT_TRUE(form.fields[2].required);
    EXPECT_FALSE(form.fields[2].help);
}

// --- the answers_json text -----------------------------------------------------------------------------------------

TEST(CheckInAnswersFormat, WritesEachAnswerAsLabelThenValueWithRealsKeepingTheirFraction) {
    CheckInAnswers answers;
    answers.set(QStringLiteral("w"), CheckInAnswer{QStringLiteral("Weight"), CheckInJson(3.0)});
    answers.set(QStringLiteral("s"), CheckInAnswer{QStringLiteral("Energy"), CheckInJson(7)});
    answers.set(QStringLiteral("y"), CheckInAnswer{QStringLiteral("Slept well"), CheckInJson(false)});
    answers.set(QStringLiteral("t"), CheckInAnswer{QStringLiteral("Notes"), CheckInJson("tab\tand é")});
    answers.set(QStringLiteral("n"), CheckInAnswer{QStringLiteral("Skipped"), CheckInJson()});
    EXPECT_EQ(answers.encode(),
              QStringLiteral(R"({"w":{"label":"Weight","value":3.0},"s":{"label":"Energy","value":7},)"
                             R"("y":{"label":"Slept well","value":false},"t":{"label":"Notes","value":"tab\tand é"},)"
                             R"("n":{"label":"Skipped","value":null}})"));
    EXPECT_EQ(CheckInAnswers::decode(answers.encode()), answers);
}

TEST(CheckInAnswersFormat, ReplacingAnAnswerKeepsItsPlace) {
    CheckInAnswers answers;
    answers.set(QStringLiteral("a"), answer(1));
    answers.set(QStringLiteral("b"), answer(2));
    answers.set(QStringLiteral("a"), answer(3));
    EXPECT_EQ(answers.encode(), QStringLiteral(R"({"a":{"label":"Q","value":3},"b":{"label":"Q","value":2}})"));
}

TEST(CheckInAnswersFormat, UnreadableTextIsNoAnswers) {
    EXPECT_TRUE(CheckInAnswers::decode(std::nullopt).isEmpty());
    for (const QString& text : {QString(), QStringLiteral("[]"), QStringLiteral("nope"),
                                QStringLiteral(R"({"a":{"label":"A","value":1},"b":{"label":2}})"),
                                QString::fromStdString(std::string(100, '{'))}) {
        EXPECT_TRUE(CheckInAnswers::decode(text).isEmpty()) << text.toStdString();
    }
}

TEST(CheckInAnswersFormat, SkipsEntriesThatAreNotObjectsAndReadsAMissingValueAsNone) {
    const CheckInAnswers answers =
        CheckInAnswers::decode(QStringLiteral(R"({"a":5,"b":{"label":"B"},"c":{"value":[1,{"x":2}]}})"));
    ASSERT_EQ(answers.entries().size(), 2);
    EXPECT_EQ(answers.entries()[0].first, QStringLiteral("b"));
    EXPECT_TRUE(answers.find(QStringLiteral("b"))->value.is_null());
    EXPECT_EQ(answers.find(QStringLiteral("c"))->label, QString());
    EXPECT_EQ(answers.find(QStringLiteral("c"))->value, CheckInJson::parse(R"([1,{"x":2}])"));
}

TEST(CheckInAnswersFormat, MissingRequiredCountsBlankTextAndNullButNotFalseOrZero) {
    CheckInForm form;
    for (const char* id : {"none", "null", "blank", "false", "zero", "real", "list", "text"})
        form.fields.append(field(id, CheckInFieldType::text, true));
    form.fields.append(field("optional", CheckInFieldType::text, false));
    CheckInAnswers answers;
    answers.set(QStringLiteral("null"), answer(CheckInJson()));
    answers.set(QStringLiteral("blank"), answer("  \t"));
    answers.set(QStringLiteral("false"), answer(false));
    answers.set(QStringLiteral("zero"), answer(0));
    answers.set(QStringLiteral("real"), answer(0.0));
    answers.set(QStringLiteral("list"), answer(CheckInJson::array()));
    answers.set(QStringLiteral("text"), answer(" ok "));
    QStringList missing;
    for (const CheckInField& f : form.missingRequired(answers)) missing.append(f.id);
    EXPECT_EQ(missing, (QStringList{QStringLiteral("none"), QStringLiteral("null"), QStringLiteral("blank")}));
}

TEST(CheckInAnswersFormat, ContactFromIntakeTakesTrimmedTextsOnly) {
    CheckInAnswers answers;
    answers.set(QStringLiteral("intake_name"), answer("  Ada Lovelace "));
    answers.set(QStringLiteral("intake_email"), answer(""));
    answers.set(QStringLiteral("intake_phone"), answer(5551234));
    EXPECT_EQ(contactFromIntake(answers), (IntakeContact{QStringLiteral("Ada Lovelace"), std::nullopt, std::nullopt}));
    EXPECT_TRUE(contactFromIntake(answers).hasName());

    CheckInAnswers noName;
    noName.set(QStringLiteral("intake_email"), answer(" a@b.c "));
    const IntakeContact contact = contactFromIntake(noName);
    EXPECT_EQ(contact.name, QString());
    EXPECT_FALSE(contact.hasName());
    EXPECT_EQ(contact.email, QStringLiteral("a@b.c"));
}

// --- keys and the due-date rule ------------------------------------------------------------------------------------

TEST(CheckInCadence, KeysReadExactlyWithTheirDefaults) {
    EXPECT_EQ(CheckInCadences::fromKey(QStringLiteral("biweekly")), CheckInCadence::biweekly);
    EXPECT_EQ(CheckInCadences::fromKey(QStringLiteral("Daily")), CheckInCadence::weekly);
    EXPECT_EQ(CheckInCadences::fromKey(std::nullopt), CheckInCadence::weekly);
    EXPECT_EQ(CheckInFieldTypes::fromKey(QStringLiteral("longText")), CheckInFieldType::longText);
    EXPECT_EQ(FormPurposes::fromKey(QStringLiteral("intake")), FormPurpose::intake);
    EXPECT_EQ(FormPurposes::key(FormPurpose::checkIn), QStringLiteral("checkIn"));
    EXPECT_EQ(CheckInCadences::label(CheckInCadence::biweekly), QStringLiteral("Fortnightly"));
}

TEST(CheckInCadence, NextAfterIsLocalMidnightByTheCalendar) {
    struct Case {
        const char* what;
        CheckInCadence cadence;
        QDateTime from;
        std::optional<qint64> customDays;
        QDateTime expected;
    };
    const Case cases[] = {
        {"weekly from a Wednesday afternoon", CheckInCadence::weekly, localTime(2025, 6, 11, 15, 30), std::nullopt,
         localTime(2025, 6, 18)},
        {"daily from a minute to midnight", CheckInCadence::daily, localTime(2025, 6, 11, 23, 59), std::nullopt,
         localTime(2025, 6, 12)},
        {"custom ten days", CheckInCadence::custom, localTime(2025, 6, 11, 8), 10, localTime(2025, 6, 21)},
        {"custom without days is a week", CheckInCadence::custom, localTime(2025, 6, 11, 8), std::nullopt,
         localTime(2025, 6, 18)},
        {"a cadence's own days win over custom days", CheckInCadence::daily, localTime(2025, 6, 11, 8), 10,
         localTime(2025, 6, 12)},
        {"monthly across the end of January", CheckInCadence::monthly, localTime(2025, 1, 31, 12), std::nullopt,
         localTime(2025, 3, 2)},
        {"monthly into a leap day's March", CheckInCadence::monthly, localTime(2024, 1, 31, 12), std::nullopt,
         localTime(2024, 3, 1)},
        {"fortnightly across the end of the year", CheckInCadence::biweekly, localTime(2025, 12, 25, 9), std::nullopt,
         localTime(2026, 1, 8)},
        // The clocks go forward on 30 March 2025 and back on 26 October 2025 in the test time zone.
        {"weekly across the spring change", CheckInCadence::weekly, localTime(2025, 3, 27, 0, 30), std::nullopt,
         localTime(2025, 4, 3)},
        {"daily across the autumn change", CheckInCadence::daily, localTime(2025, 10, 25, 23), std::nullopt,
         localTime(2025, 10, 26)},
        {"weekly from the autumn change's doubled hour", CheckInCadence::weekly, localTime(2025, 10, 26, 2, 30),
         std::nullopt, localTime(2025, 11, 2)},
    };
    for (const Case& c : cases) {
        const QDateTime next = CheckInCadences::nextAfter(c.cadence, c.from, c.customDays);
        EXPECT_EQ(next, c.expected) << c.what;
        EXPECT_EQ(next.time(), QTime(0, 0)) << c.what;
    }
    // From a UTC time: the date is the local one.
    EXPECT_EQ(CheckInCadences::nextAfter(CheckInCadence::daily, localTime(2025, 6, 11, 0, 30).toUTC(), std::nullopt),
              localTime(2025, 6, 12));
}

}  // namespace
}  // namespace tvl
