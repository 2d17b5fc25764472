/*
 * Compares the built-in workout plan templates with a second, hand-written copy and with the
 * packaged exercise library. The first test checks each template's texts and week by position; the
 * second looks up the slots of each training day by its name, so a day that appears in several
 * templates must be the same in all of them. The last parses the library file and requires the
 * exercise and pattern keys used by the slots to be there. Together they catch a changed week, a
 * changed slot and a key the library does not know.
 */
#include "platform/utf8_text.h"
#include "domain/planning/plan_templates.h"
#include "support/test_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <map>

namespace tvl {
namespace {

// Failure messages are written to standard streams, which print a std::string as plain text.
std::string str(const QString& s) { return s.toStdString(); }

// The pointer leads into the template list, so it is good for as long as that list lives. An
// unknown key gives null, and the caller below dereferences the result at once, so pass a key that
// exists.
const WorkoutPlanTemplate* byKey(const char* key) {
    for (const WorkoutPlanTemplate& t : workoutPlanTemplates()) {
        if (t.key == u8text(key)) return &t;
    }
    return nullptr;
}

TEST(WorkoutPlanTemplates, SixTemplatesWithTheirWeeks) {
    struct Case {
        const char* key;
        const char* name;
        const char* description;
        int trainingDays;
        // The whole week by day name, rest days included, so moving a rest day fails even when the
        // number of training days stays right.
        QStringList days;
    };
    const QString rest = u8text("Rest");
    // Listed in the order of the templates, since the loop below pairs both by index.
    const Case cases[] = {
        {"full_body_2",
         "Full body, two days",
         "Two training days a week, spaced apart. A smaller week for anyone fitting training around "
         "everything else — each day covers the whole body, so missing one costs less.",
         2,
         {u8text("Full body A"), rest, rest, u8text("Full body B"), rest, rest, rest}},
        {"full_body_3",
         "Full body, three days",
         "Three whole-body days with a rest day between each, each shaped around one push, one pull, one "
         "squat or hinge and one trunk pattern.",
         3,
         {u8text("Full body A"), rest, u8text("Full body B"), rest, u8text("Full body C"), rest, rest}},
        {"upper_lower_4",
         "Upper / lower, four days",
         "Two upper-body days and two lower-body days, in two blocks of two with rest between. The second "
         "block repeats the shape with different exercises.",
         4,
         {u8text("Upper A"), u8text("Lower A"), rest, u8text("Upper B"), u8text("Lower B"), rest, rest}},
        {"ppl_3",
         "Push / pull / legs, three days",
         "One push day, one pull day and one leg day a week, each followed by rest, and each already shaped "
         "around the patterns that define it.",
         3,
         {u8text("Push"), rest, u8text("Pull"), rest, u8text("Legs"), rest, rest}},
        {"ppl_6",
         "Push / pull / legs, six days",
         "The same three days run twice, with one rest day. A large weekly commitment; the second run uses "
         "different exercises for the same patterns.",
         6,
         {u8text("Push A"), u8text("Pull A"), u8text("Legs A"), u8text("Push B"), u8text("Pull B"), u8text("Legs B"),
          rest}},
        {"body_part_5",
         "One area a day, five days",
         "A separate day for chest, back, legs, shoulders and arms, then two rest days.",
         5,
         {u8text("Chest"), u8text("Back"), u8text("Legs"), u8text("Shoulders"), u8text("Arms"), rest, rest}},
    };
    const QList<WorkoutPlanTemplate>& templates = workoutPlanTemplates();
    // Fatal, because the loop reads cases[i] for each template and a seventh one would read past
    // the array.
    ASSERT_EQ(templates.size(), 6);
    for (qsizetype i = 0; i < templates.size(); ++i) {
        const WorkoutPlanTemplate& t = templates[i];
        const Case& c = cases[i];
        // Names the template in each failure of this round, since the comparisons carry no message
        // of their own.
        SCOPED_TRACE(c.key);
        EXPECT_EQ(t.key, u8text(c.key));
        EXPECT_EQ(t.name, u8text(c.name));
        EXPECT_EQ(t.description, u8text(c.description));
        // Rest days do not count: full_body_2 has seven entries in its week and two training days.
        EXPECT_EQ(t.trainingDays(), c.trainingDays);
        QStringList names;
        for (const WorkoutTemplateDay& day : t.days) names.append(day.name);
        EXPECT_EQ(names, c.days);
    }
}

// Every day's slots as "pattern → exercise" pairs, written out once more from the programme design so that a
// slip in either copy shows.
TEST(WorkoutPlanTemplates, DaysHaveTheirSlotsWhereverTheyAppear) {
    // Keyed by day name alone. Full body A, Full body B and Legs each occur in two templates but
    // have one entry here; Legs A is a day of its own, without the lunge. In these strings the
    // pattern comes before the exercise.
    const std::map<QString, QStringList> expected = {
        {u8text("Full body A"),
         {u8text("squat goblet_squat"), u8text("horizontal_push dumbbell_bench_press"),
          u8text("horizontal_pull dumbbell_row"), u8text("anti_extension plank")}},
        {u8text("Full body B"),
         {u8text("hinge dumbbell_romanian_deadlift"), u8text("vertical_push dumbbell_shoulder_press"),
          u8text("vertical_pull lat_pulldown"), u8text("anti_rotation pallof_press")}},
        {u8text("Full body C"),
         {u8text("lunge reverse_lunge__dumbbell"), u8text("horizontal_push push_up"), u8text("vertical_pull pull_up"),
          u8text("carry farmers_carry")}},
        {u8text("Upper A"),
         {u8text("horizontal_push dumbbell_bench_press"), u8text("horizontal_pull dumbbell_row"),
          u8text("vertical_push dumbbell_shoulder_press"), u8text("isolation dumbbell_curl")}},
        {u8text("Lower A"),
         {u8text("squat goblet_squat"), u8text("hinge dumbbell_romanian_deadlift"),
          u8text("lunge reverse_lunge__dumbbell"), u8text("isolation single_leg_calf_raise")}},
        {u8text("Upper B"),
         {u8text("vertical_pull pull_up"), u8text("horizontal_push push_up"),
          u8text("horizontal_pull chest_supported_row"), u8text("isolation triceps_pushdown")}},
        {u8text("Lower B"),
         {u8text("hinge conventional_deadlift__dumbbell"), u8text("squat bodyweight_squat"),
          u8text("lunge bulgarian_split_squat__goblet"), u8text("anti_extension plank")}},
        {u8text("Push"),
         {u8text("horizontal_push dumbbell_bench_press"), u8text("vertical_push dumbbell_shoulder_press"),
          u8text("isolation triceps_pushdown")}},
        {u8text("Pull"),
         {u8text("vertical_pull lat_pulldown"), u8text("horizontal_pull dumbbell_row"),
          u8text("isolation dumbbell_curl")}},
        {u8text("Legs"),
         {u8text("squat goblet_squat"), u8text("hinge dumbbell_romanian_deadlift"),
          u8text("lunge reverse_lunge__dumbbell"), u8text("isolation single_leg_calf_raise")}},
        {u8text("Push A"),
         {u8text("horizontal_push dumbbell_bench_press"), u8text("vertical_push dumbbell_shoulder_press"),
          u8text("isolation triceps_pushdown")}},
        {u8text("Pull A"),
         {u8text("vertical_pull lat_pulldown"), u8text("horizontal_pull dumbbell_row"),
          u8text("isolation dumbbell_curl")}},
        {u8text("Legs A"),
         {u8text("squat goblet_squat"), u8text("hinge dumbbell_romanian_deadlift"),
          u8text("isolation single_leg_calf_raise")}},
        {u8text("Push B"),
         {u8text("horizontal_push push_up"), u8text("vertical_push arnold_press"), u8text("isolation lateral_raise")}},
        {u8text("Pull B"),
         {u8text("vertical_pull pull_up"), u8text("horizontal_pull chest_supported_row"),
          u8text("isolation hammer_curl")}},
        {u8text("Legs B"),
         {u8text("lunge bulgarian_split_squat__goblet"), u8text("hinge glute_bridge__single_leg"),
          u8text("anti_extension plank")}},
        {u8text("Chest"),
         {u8text("horizontal_push dumbbell_bench_press"), u8text("horizontal_push push_up"),
          u8text("isolation dumbbell_fly")}},
        {u8text("Back"),
         {u8text("vertical_pull pull_up"), u8text("horizontal_pull dumbbell_row"),
          u8text("isolation straight_arm_pulldown")}},
        {u8text("Shoulders"),
         {u8text("vertical_push dumbbell_shoulder_press"), u8text("isolation lateral_raise"),
          u8text("isolation rear_delt_fly")}},
        {u8text("Arms"),
         {u8text("isolation dumbbell_curl"), u8text("isolation triceps_pushdown"), u8text("isolation hammer_curl")}},
    };
    // Collects the names met, to find entries of the table that no template uses any more.
    QSet<QString> seen;
    for (const WorkoutPlanTemplate& t : workoutPlanTemplates()) {
        for (const WorkoutTemplateDay& day : t.days) {
            SCOPED_TRACE(str(t.key + QStringLiteral(" / ") + day.name));
            // slots() stops at the shorter list, so without this check a surplus pattern or
            // exercise would go unnoticed.
            EXPECT_EQ(day.patterns.size(), day.exerciseKeys.size());
            // Rest days are told apart by name and have no entry in the table; they must carry the
            // flag and yield no slots.
            if (day.name == QStringLiteral("Rest")) {
                EXPECT_TRUE(day.isRest);
                EXPECT_TRUE(day.slots().isEmpty());
                continue;
            }
            EXPECT_FALSE(day.isRest);
            const auto it = expected.find(day.name);
            // Fatal, since it->second must not be read from the end iterator.
            ASSERT_NE(it, expected.end());
            QStringList slots;
            // Builds the same text form as the table, so the order of slots within the day is
            // compared as well.
            for (const WorkoutTemplateSlot& slot : day.slots()) slots.append(slot.pattern + u' ' + slot.exerciseKey);
            EXPECT_EQ(slots, it->second);
            seen.insert(day.name);
        }
    }
    // A day name outside the table has already failed above, so equal counts mean that all 20
    // entries were met. The cast avoids comparing signed with unsigned.
    EXPECT_EQ(seen.size(), static_cast<qsizetype>(expected.size()));

    const QList<WorkoutTemplateSlot> fullBodyA = byKey("full_body_2")->days.first().slots();
    ASSERT_EQ(fullBodyA.size(), 4);
    // The initialiser takes the exercise before the pattern, the reverse of the strings in the
    // table, so this also shows that the two fields are not swapped.
    EXPECT_EQ(fullBodyA.first(), (WorkoutTemplateSlot{u8text("goblet_squat"), u8text("squat")}));
}

TEST(WorkoutTemplateDay, SlotsStopAtTheShorterList) {
    // Two patterns but one exercise: squat pairs with goblet_squat, and hinge, which has no
    // partner, is dropped.
    const WorkoutTemplateDay day{u8text("Odd"), false, {u8text("squat"), u8text("hinge")}, {u8text("goblet_squat")}};
    EXPECT_EQ(day.slots(), (QList<WorkoutTemplateSlot>{{u8text("goblet_squat"), u8text("squat")}}));
}

// The templates fill their slots with packaged exercises by library key; a key the packaged library lacks would
// leave that slot of every new plan empty.
TEST(WorkoutPlanTemplates, EveryExerciseAndPatternIsInThePackagedLibrary) {
    // From the test data folder rather than __FILE__, which a compiler cache may have made relative.
    const QString path = QDir(test::testDataDir())
                             .absoluteFilePath(QStringLiteral("../assets/seed/exercise_library.json"));
    QFile file(path);
    // Stops here if the file cannot be opened, or each key below would be reported as missing.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << str(path);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << str(error.errorString());

    // A list that is absent or not an array reads as empty in Qt's JSON classes, so a renamed list
    // makes the lookups below fail and does not pass quietly.
    auto keysOf = [&](const char* list) {
        QSet<QString> keys;
        for (const QJsonValue& entry : document.object().value(u8text(list)).toArray())
            keys.insert(entry.toObject().value(QStringLiteral("key")).toString());
        return keys;
    };
    const QSet<QString> exercises = keysOf("exercises");
    const QSet<QString> patterns = keysOf("movementPatterns");
    for (const WorkoutPlanTemplate& t : workoutPlanTemplates()) {
        for (const WorkoutTemplateDay& day : t.days) {
            // Rest days need no special case here, since they have no slots.
            for (const WorkoutTemplateSlot& slot : day.slots()) {
                // Expectations and not assertions, so one run reports each key the library lacks.
                EXPECT_TRUE(exercises.contains(slot.exerciseKey)) << str(day.name) << ": " << str(slot.exerciseKey);
                EXPECT_TRUE(patterns.contains(slot.pattern)) << str(day.name) << ": " << str(slot.pattern);
            }
        }
    }
}

}  // namespace
}  // namespace tvl
