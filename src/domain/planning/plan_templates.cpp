/*
 * Holds the built-in weekly workout plans and turns their days into exercise slots and readable
 * notes. Days are written once as lists of pattern and exercise pairs, then combined with rest
 * days into templates, which are built on first use and shared from then on. A day keeps its
 * patterns and exercise keys in two parallel lists, so a position in one belongs to the same
 * position in the other. The notes draw on the patterns alone, while the slots need both lists.
 */
#include "platform/utf8_text.h"
#include "domain/planning/plan_templates.h"

#include <QHash>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace tvl {
namespace {


using Slot = std::pair<const char*, const char*>;  // pattern, exercise key

// Splits each pair over the two lists in one pass, so they come out equally long and in the
// written order. That order is the one slots() and templateDayNotes() keep. The isRest flag is not
// set here and keeps the default of the type.
WorkoutTemplateDay trainingDay(const char* name, std::initializer_list<Slot> slots) {
    WorkoutTemplateDay day;
    day.name = u8text(name);
    for (const Slot& slot : slots) {
        day.patterns.append(u8text(slot.first));
        day.exerciseKeys.append(u8text(slot.second));
    }
    return day;
}

// A day name that appears in several templates has the same slots in each, so every day is written once here.
struct Days {
    // Has no patterns or exercises, so slots() returns an empty list for it and templateDayNotes()
    // returns none. All the templates below share this one definition.
    WorkoutTemplateDay rest{u8text("Rest"), true, {}, {}};
    // Used by both full-body templates, as is day B, so a change here alters the two-day and the
    // three-day plan together.
    WorkoutTemplateDay fullBodyA = trainingDay("Full body A", {{"squat", "goblet_squat"},
                                                               {"horizontal_push", "dumbbell_bench_press"},
                                                               {"horizontal_pull", "dumbbell_row"},
                                                               {"anti_extension", "plank"}});
    // Complements day A: hinge instead of squat, and vertical instead of horizontal push and pull,
    // so the two-day plan still covers these patterns over a week.
    WorkoutTemplateDay fullBodyB = trainingDay("Full body B", {{"hinge", "dumbbell_romanian_deadlift"},
                                                               {"vertical_push", "dumbbell_shoulder_press"},
                                                               {"vertical_pull", "lat_pulldown"},
                                                               {"anti_rotation", "pallof_press"}});
    // Appears in the three-day plan only. Its "lunge" and "carry" keys are not in the label table
    // of movementPatternLabel() and are shown as they stand.
    WorkoutTemplateDay fullBodyC = trainingDay("Full body C", {{"lunge", "reverse_lunge__dumbbell"},
                                                               {"horizontal_push", "push_up"},
                                                               {"vertical_pull", "pull_up"},
                                                               {"carry", "farmers_carry"}});
    // Has a vertical push but no vertical pull; upper B has the reverse, so the pair covers both
    // over the week.
    WorkoutTemplateDay upperA = trainingDay("Upper A", {{"horizontal_push", "dumbbell_bench_press"},
                                                        {"horizontal_pull", "dumbbell_row"},
                                                        {"vertical_push", "dumbbell_shoulder_press"},
                                                        {"isolation", "dumbbell_curl"}});
    WorkoutTemplateDay lowerA = trainingDay("Lower A", {{"squat", "goblet_squat"},
                                                        {"hinge", "dumbbell_romanian_deadlift"},
                                                        {"lunge", "reverse_lunge__dumbbell"},
                                                        {"isolation", "single_leg_calf_raise"}});
    WorkoutTemplateDay upperB = trainingDay("Upper B", {{"vertical_pull", "pull_up"},
                                                        {"horizontal_push", "push_up"},
                                                        {"horizontal_pull", "chest_supported_row"},
                                                        {"isolation", "triceps_pushdown"}});
    // Contains the squat, hinge and lunge patterns of lower A with other exercises and with the
    // hinge first; the last slot is a plank instead of calf work.
    WorkoutTemplateDay lowerB = trainingDay("Lower B", {{"hinge", "conventional_deadlift__dumbbell"},
                                                        {"squat", "bodyweight_squat"},
                                                        {"lunge", "bulgarian_split_squat__goblet"},
                                                        {"anti_extension", "plank"}});
    // Has the same slots as push A below but another name. The two are separate entries, so an
    // edit to one does not reach the other.
    WorkoutTemplateDay push = trainingDay("Push", {{"horizontal_push", "dumbbell_bench_press"},
                                                   {"vertical_push", "dumbbell_shoulder_press"},
                                                   {"isolation", "triceps_pushdown"}});
    WorkoutTemplateDay pull = trainingDay("Pull", {{"vertical_pull", "lat_pulldown"},
                                                   {"horizontal_pull", "dumbbell_row"},
                                                   {"isolation", "dumbbell_curl"}});
    // Shared by the three-day push / pull / legs plan and the plan with one area a day, so an edit
    // changes both. Legs A further down is a shorter day without the lunge.
    WorkoutTemplateDay legs = trainingDay("Legs", {{"squat", "goblet_squat"},
                                                   {"hinge", "dumbbell_romanian_deadlift"},
                                                   {"lunge", "reverse_lunge__dumbbell"},
                                                   {"isolation", "single_leg_calf_raise"}});
    WorkoutTemplateDay pushA = trainingDay("Push A", {{"horizontal_push", "dumbbell_bench_press"},
                                                      {"vertical_push", "dumbbell_shoulder_press"},
                                                      {"isolation", "triceps_pushdown"}});
    WorkoutTemplateDay pullA = trainingDay("Pull A", {{"vertical_pull", "lat_pulldown"},
                                                      {"horizontal_pull", "dumbbell_row"},
                                                      {"isolation", "dumbbell_curl"}});
    WorkoutTemplateDay legsA = trainingDay("Legs A", {{"squat", "goblet_squat"},
                                                      {"hinge", "dumbbell_romanian_deadlift"},
                                                      {"isolation", "single_leg_calf_raise"}});
    // Keeps the three patterns of push A in the same order with other exercises; pull B does the
    // same for pull A.
    WorkoutTemplateDay pushB = trainingDay("Push B", {{"horizontal_push", "push_up"},
                                                      {"vertical_push", "arnold_press"},
                                                      {"isolation", "lateral_raise"}});
    WorkoutTemplateDay pullB = trainingDay("Pull B", {{"vertical_pull", "pull_up"},
                                                      {"horizontal_pull", "chest_supported_row"},
                                                      {"isolation", "hammer_curl"}});
    WorkoutTemplateDay legsB = trainingDay("Legs B", {{"lunge", "bulgarian_split_squat__goblet"},
                                                      {"hinge", "glute_bridge__single_leg"},
                                                      {"anti_extension", "plank"}});
    // A pattern may occur twice in a day. The lists keep the repeat, because each entry pairs with
    // its own exercise, and the notes then read "horizontal push, horizontal push, isolation".
    WorkoutTemplateDay chest = trainingDay("Chest", {{"horizontal_push", "dumbbell_bench_press"},
                                                     {"horizontal_push", "push_up"},
                                                     {"isolation", "dumbbell_fly"}});
    WorkoutTemplateDay back = trainingDay("Back", {{"vertical_pull", "pull_up"},
                                                   {"horizontal_pull", "dumbbell_row"},
                                                   {"isolation", "straight_arm_pulldown"}});
    WorkoutTemplateDay shoulders = trainingDay("Shoulders", {{"vertical_push", "dumbbell_shoulder_press"},
                                                             {"isolation", "lateral_raise"},
                                                             {"isolation", "rear_delt_fly"}});
    // Three slots of one pattern, so the notes for this day name "isolation" three times; what
    // sets the slots apart is the exercise key.
    WorkoutTemplateDay arms = trainingDay("Arms", {{"isolation", "dumbbell_curl"},
                                                   {"isolation", "triceps_pushdown"},
                                                   {"isolation", "hammer_curl"}});
};

// Each template lists seven days, rest days included, so the position in the list gives the
// spacing over the week. The number of training days is not stored but counted by trainingDays();
// the titles and descriptions state it in words and must be changed by hand along with the days.
QList<WorkoutPlanTemplate> buildTemplates() {
    // Lives only during this call. The templates hold copies of its days, so nothing refers to it
    // after the return.
    const Days d;
    return {
        {u8text("full_body_2"), u8text("Full body, two days"),
         u8text("Two training days a week, spaced apart. A smaller week for anyone fitting training around everything "
              "else \u2014 each day covers the whole body, so missing one costs less."),
         {d.fullBodyA, d.rest, d.rest, d.fullBodyB, d.rest, d.rest, d.rest}},
        {u8text("full_body_3"), u8text("Full body, three days"),
         u8text("Three whole-body days with a rest day between each, each shaped around one push, one pull, one squat "
              "or hinge and one trunk pattern."),
         {d.fullBodyA, d.rest, d.fullBodyB, d.rest, d.fullBodyC, d.rest, d.rest}},
        {u8text("upper_lower_4"), u8text("Upper / lower, four days"),
         u8text("Two upper-body days and two lower-body days, in two blocks of two with rest between. The second "
              "block repeats the shape with different exercises."),
         {d.upperA, d.lowerA, d.rest, d.upperB, d.lowerB, d.rest, d.rest}},
        {u8text("ppl_3"), u8text("Push / pull / legs, three days"),
         u8text("One push day, one pull day and one leg day a week, each followed by rest, and each already shaped "
              "around the patterns that define it."),
         {d.push, d.rest, d.pull, d.rest, d.legs, d.rest, d.rest}},
        {u8text("ppl_6"), u8text("Push / pull / legs, six days"),
         u8text("The same three days run twice, with one rest day. A large weekly commitment; the second run uses "
              "different exercises for the same patterns."),
         {d.pushA, d.pullA, d.legsA, d.pushB, d.pullB, d.legsB, d.rest}},
        {u8text("body_part_5"), u8text("One area a day, five days"),
         u8text("A separate day for chest, back, legs, shoulders and arms, then two rest days."),
         {d.chest, d.back, d.legs, d.shoulders, d.arms, d.rest, d.rest}},
    };
}

}  // namespace

QList<WorkoutTemplateSlot> WorkoutTemplateDay::slots() const {
    // The shorter list sets the count, so an entry without a partner is left out instead of being
    // read past the end: four patterns with three exercise keys give three slots.
    const qsizetype count = std::min(patterns.size(), exerciseKeys.size());
    QList<WorkoutTemplateSlot> out;
    out.reserve(count);
    // The exercise key comes first here, the reverse of the pairs given to trainingDay(). Both are
    // text, so swapping them would still compile.
    for (qsizetype i = 0; i < count; ++i) out.append(WorkoutTemplateSlot{exerciseKeys.at(i), patterns.at(i)});
    return out;
}

// Counts from the days themselves, so it follows a change of the layout: "ppl_6" gives 6 and
// "full_body_2" gives 2.
int WorkoutPlanTemplate::trainingDays() const {
    return static_cast<int>(
        std::count_if(days.cbegin(), days.cend(), [](const WorkoutTemplateDay& day) { return !day.isRest; }));
}

const QList<WorkoutPlanTemplate>& workoutPlanTemplates() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost no rebuilding. C++ makes this initialisation happen once even
    // when several threads call at the same time.
    static const QList<WorkoutPlanTemplate> templates = buildTemplates();
    return templates;
}

QString movementPatternLabel(const QString& key) {
    // The entries with a hyphen are the ones that need the table, as the fallback would turn
    // "anti_extension" into "anti extension". The others equal what the fallback gives.
    static const QHash<QString, QString> labels{
        {QStringLiteral("horizontal_push"), QStringLiteral("horizontal push")},
        {QStringLiteral("vertical_push"), QStringLiteral("vertical push")},
        {QStringLiteral("horizontal_pull"), QStringLiteral("horizontal pull")},
        {QStringLiteral("vertical_pull"), QStringLiteral("vertical pull")},
        {QStringLiteral("anti_extension"), QStringLiteral("anti-extension")},
        {QStringLiteral("anti_rotation"), QStringLiteral("anti-rotation")},
        {QStringLiteral("anti_lateral_flexion"), QStringLiteral("anti-lateral flexion")},
        {QStringLiteral("trunk_flexion"), QStringLiteral("trunk flexion")},
    };
    if (auto it = labels.constFind(key); it != labels.cend()) return *it;
    // Works on a copy because replace() changes the text in place and the key is const. A key
    // without an underscore, such as "squat", comes back unchanged, so a new pattern gets a
    // readable label without a table entry.
    QString label = key;
    return label.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// Gives none instead of an empty text for a day without patterns, such as the rest day. For the
// pull day the notes begin "Movement slots: vertical pull, horizontal pull, isolation."
std::optional<QString> templateDayNotes(const WorkoutTemplateDay& day) {
    if (day.patterns.isEmpty()) return std::nullopt;
    QStringList labels;
    // Goes through the patterns directly and not through slots(), so a pattern without an exercise
    // key would still be named.
    for (const QString& p : day.patterns) labels.append(movementPatternLabel(p));
    return QStringLiteral("Movement slots: ") + labels.join(QStringLiteral(", ")) +
           QStringLiteral(". Filled with a starting exercise each — swap any of them. The set count is the one you "
                          "asked for, spread across the day; the rep range is the editor's own default. Neither is a "
                          "recommendation.");
}

}  // namespace tvl
