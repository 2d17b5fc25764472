#include "domain/planning/plan_templates.h"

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

QString text(const char* utf8) { return QString::fromUtf8(utf8); }
std::string str(const QString& s) { return s.toStdString(); }

const WorkoutPlanTemplate* byKey(const char* key) {
    for (const WorkoutPlanTemplate& t : workoutPlanTemplates()) {
        if (t.key == text(key)) return &t;
    }
    return nullptr;
}

TEST(WorkoutPlanTemplates, SixTemplatesWithTheirWeeks) {
    struct Case {
        const char* key;
        const char* name;
        const char* description;
        int trainingDays;
        QStringList days;
    };
    const QString rest = text("Rest");
    const Case cases[] = {
        {"full_body_2", "Full body, two days",
         "Two training days a week, spaced apart. A smaller week for anyone fitting training around "
         "everything else — each day covers the whole body, so missing one costs less.",
         2,
         {text("Full body A"), rest, rest, text("Full body B"), rest, rest, rest}},
        {"full_body_3", "Full body, three days",
         "Three whole-body days with a rest day between each, each shaped around one push, one pull, one "
         "squat or hinge and one trunk pattern.",
         3,
         {text("Full body A"), rest, text("Full body B"), rest, text("Full body C"), rest, rest}},
        {"upper_lower_4", "Upper / lower, four days",
         "Two upper-body days and two lower-body days, in two blocks of two with rest between. The second "
         "block repeats the shape with different exercises.",
         4,
         {text("Upper A"), text("Lower A"), rest, text("Upper B"), text("Lower B"), rest, rest}},
        {"ppl_3", "Push / pull / legs, three days",
         "One push day, one pull day and one leg day a week, each followed by rest, and each already shaped "
         "around the patterns that define it.",
         3,
         {text("Push"), rest, text("Pull"), rest, text("Legs"), rest, rest}},
        {"ppl_6", "Push / pull / legs, six days",
         "The same three days run twice, with one rest day. A large weekly commitment; the second run uses "
         "different exercises for the same patterns.",
         6,
         {text("Push A"), text("Pull A"), text("Legs A"), text("Push B"), text("Pull B"), text("Legs B"), rest}},
        {"body_part_5", "One area a day, five days",
         "A separate day for chest, back, legs, shoulders and arms, then two rest days.",
         5,
         {text("Chest"), text("Back"), text("Legs"), text("Shoulders"), text("Arms"), rest, rest}},
    };
    const QList<WorkoutPlanTemplate>& templates = workoutPlanTemplates();
    ASSERT_EQ(templates.size(), 6);
    for (qsizetype i = 0; i < templates.size(); ++i) {
        const WorkoutPlanTemplate& t = templates[i];
        const Case& c = cases[i];
        SCOPED_TRACE(c.key);
        EXPECT_EQ(t.key, text(c.key));
        EXPECT_EQ(t.name, text(c.name));
        EXPECT_EQ(t.description, text(c.description));
        EXPECT_EQ(t.trainingDays(), c.trainingDays);
        QStringList names;
        for (const WorkoutTemplateDay& day : t.days) names.append(day.name);
        EXPECT_EQ(names, c.days);
    }
}

// Every day's slots as "pattern → exercise" pairs, written out once more from the programme design so that a
// slip in either copy shows.
TEST(WorkoutPlanTemplates, DaysHaveTheirSlotsWhereverTheyAppear) {
    const std::map<QString, QStringList> expected = {
        {text("Full body A"), {text("squat goblet_squat"), text("horizontal_push dumbbell_bench_press"),
                               text("horizontal_pull dumbbell_row"), text("anti_extension plank")}},
        {text("Full body B"), {text("hinge dumbbell_romanian_deadlift"), text("vertical_push dumbbell_shoulder_press"),
                               text("vertical_pull lat_pulldown"), text("anti_rotation pallof_press")}},
        {text("Full body C"), {text("lunge reverse_lunge__dumbbell"), text("horizontal_push push_up"),
                               text("vertical_pull pull_up"), text("carry farmers_carry")}},
        {text("Upper A"), {text("horizontal_push dumbbell_bench_press"), text("horizontal_pull dumbbell_row"),
                           text("vertical_push dumbbell_shoulder_press"), text("isolation dumbbell_curl")}},
        {text("Lower A"), {text("squat goblet_squat"), text("hinge dumbbell_romanian_deadlift"),
                           text("lunge reverse_lunge__dumbbell"), text("isolation single_leg_calf_raise")}},
        {text("Upper B"), {text("vertical_pull pull_up"), text("horizontal_push push_up"),
                           text("horizontal_pull chest_supported_row"), text("isolation triceps_pushdown")}},
        {text("Lower B"), {text("hinge conventional_deadlift__dumbbell"), text("squat bodyweight_squat"),
                           text("lunge bulgarian_split_squat__goblet"), text("anti_extension plank")}},
        {text("Push"), {text("horizontal_push dumbbell_bench_press"), text("vertical_push dumbbell_shoulder_press"),
                        text("isolation triceps_pushdown")}},
        {text("Pull"), {text("vertical_pull lat_pulldown"), text("horizontal_pull dumbbell_row"),
                        text("isolation dumbbell_curl")}},
        {text("Legs"), {text("squat goblet_squat"), text("hinge dumbbell_romanian_deadlift"),
                        text("lunge reverse_lunge__dumbbell"), text("isolation single_leg_calf_raise")}},
        {text("Push A"), {text("horizontal_push dumbbell_bench_press"), text("vertical_push dumbbell_shoulder_press"),
                          text("isolation triceps_pushdown")}},
        {text("Pull A"), {text("vertical_pull lat_pulldown"), text("horizontal_pull dumbbell_row"),
                          text("isolation dumbbell_curl")}},
        {text("Legs A"), {text("squat goblet_squat"), text("hinge dumbbell_romanian_deadlift"),
                          text("isolation single_leg_calf_raise")}},
        {text("Push B"), {text("horizontal_push push_up"), text("vertical_push arnold_press"),
                          text("isolation lateral_raise")}},
        {text("Pull B"), {text("vertical_pull pull_up"), text("horizontal_pull chest_supported_row"),
                          text("isolation hammer_curl")}},
        {text("Legs B"), {text("lunge bulgarian_split_squat__goblet"), text("hinge glute_bridge__single_leg"),
                          text("anti_extension plank")}},
        {text("Chest"), {text("horizontal_push dumbbell_bench_press"), text("horizontal_push push_up"),
                         text("isolation dumbbell_fly")}},
        {text("Back"), {text("vertical_pull pull_up"), text("horizontal_pull dumbbell_row"),
                        text("isolation straight_arm_pulldown")}},
        {text("Shoulders"), {text("vertical_push dumbbell_shoulder_press"), text("isolation lateral_raise"),
                             text("isolation rear_delt_fly")}},
        {text("Arms"), {text("isolation dumbbell_curl"), text("isolation triceps_pushdown"),
                        text("isolation hammer_curl")}},
    };
    QSet<QString> seen;
    for (const WorkoutPlanTemplate& t : workoutPlanTemplates()) {
        for (const WorkoutTemplateDay& day : t.days) {
            SCOPED_TRACE(str(t.key + QStringLiteral(" / ") + day.name));
            EXPECT_EQ(day.patterns.size(), day.exerciseKeys.size());
            if (day.name == QStringLiteral("Rest")) {
                EXPECT_TRUE(day.isRest);
                EXPECT_TRUE(day.slots().isEmpty());
                continue;
            }
            EXPECT_FALSE(day.isRest);
            const auto it = expected.find(day.name);
            ASSERT_NE(it, expected.end());
            QStringList slots;
            for (const WorkoutTemplateSlot& slot : day.slots()) slots.append(slot.pattern + u' ' + slot.exerciseKey);
            EXPECT_EQ(slots, it->second);
            seen.insert(day.name);
        }
    }
    EXPECT_EQ(seen.size(), static_cast<qsizetype>(expected.size()));

    const QList<WorkoutTemplateSlot> fullBodyA = byKey("full_body_2")->days.first().slots();
    ASSERT_EQ(fullBodyA.size(), 4);
    EXPECT_EQ(fullBodyA.first(), (WorkoutTemplateSlot{text("goblet_squat"), text("squat")}));
}

TEST(WorkoutTemplateDay, SlotsStopAtTheShorterList) {
    const WorkoutTemplateDay day{text("Odd"), false, {text("squat"), text("hinge")}, {text("goblet_squat")}};
    EXPECT_EQ(day.slots(), (QList<WorkoutTemplateSlot>{{text("goblet_squat"), text("squat")}}));
}

// The templates fill their slots with packaged exercises by library key; a key the packaged library lacks would
// leave that slot of every new plan empty.
TEST(WorkoutPlanTemplates, EveryExerciseAndPatternIsInThePackagedLibrary) {
    // From the test data folder rather than __FILE__, which a compiler cache may have made relative.
    const QString path = QDir(QStringLiteral(TVL_TEST_DATA_DIR))
                             .absoluteFilePath(QStringLiteral("../assets/seed/exercise_library.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << str(path);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << str(error.errorString());

    auto keysOf = [&](const char* list) {
        QSet<QString> keys;
        for (const QJsonValue& entry : document.object().value(text(list)).toArray())
            keys.insert(entry.toObject().value(QStringLiteral("key")).toString());
        return keys;
    };
    const QSet<QString> exercises = keysOf("exercises");
    const QSet<QString> patterns = keysOf("movementPatterns");
    for (const WorkoutPlanTemplate& t : workoutPlanTemplates()) {
        for (const WorkoutTemplateDay& day : t.days) {
            for (const WorkoutTemplateSlot& slot : day.slots()) {
                EXPECT_TRUE(exercises.contains(slot.exerciseKey)) << str(day.name) << ": " << str(slot.exerciseKey);
                EXPECT_TRUE(patterns.contains(slot.pattern)) << str(day.name) << ": " << str(slot.pattern);
            }
        }
    }
}

}  // namespace
}  // namespace tvl
