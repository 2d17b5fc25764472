// The wordings of the plan list, the plan editor and the gym screens, case by case.

#include "platform/utf8_text.h"
#include "features/training/gyms/gym_import.h"
#include "features/training/gyms/gym_texts.h"
#include "features/training/plans/plan_texts.h"

#include "plan_fixture.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::planned;


// Prescriptions numbered in list order, as the repository stores them.
QList<WorkoutSetPrescription> sets(const QList<PrescriptionRecord>& records) {
    // Turns the short records of a test into full prescriptions. Fields that a record does not
    // give keep their value-initialised state.
    QList<WorkoutSetPrescription> out;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const PrescriptionRecord& r = records.at(i);
        WorkoutSetPrescription p{};
        // Set numbers count from 1 while the list counts from 0.
        p.setNumber = i + 1;
        p.setKind = r.kind;
        // Copied only when given, so that a set with no top of its range can be told from one
        // whose top equals its bottom.
        if (r.repsMin) p.repsMin = *r.repsMin;
        if (r.repsMax) p.repsMax = *r.repsMax;
        // A record has a single load, which becomes both ends of the load range. With no load both
        // ends stay empty.
        p.loadMinKg = r.loadKg;
        p.loadMaxKg = r.loadKg;
        out.append(p);
    }
    return out;
}

TEST(PlanTexts, PrescriptionSummaries) {
    const SetKind w = SetKind::working, warm = SetKind::warmUp;
    // The cases pin down three rules. Warm-ups are only counted, and alone they give the same text
    // as no sets at all. Working sets that are all alike fold into "count × reps @ load unit". As
    // soon as one differs in reps or load, every working set is listed and the unit is dropped.
    struct Case {
        const char* what;
        QList<PrescriptionRecord> records;
        UnitSystem units;
        const char* expected;
    } cases[] = {
        {"nothing at all", {}, UnitSystem::metric, "no sets prescribed"},
        {"only warm-ups", {planned(warm, 10, 10, 20.0), planned(warm, 5, 5, 40.0)}, UnitSystem::metric,
         "no sets prescribed"},
        {"two warm-ups, four alike sets",
         {planned(warm, 10, 10, 20.0), planned(warm, 5, 5, 40.0), planned(w, 8, 8, 60.0), planned(w, 8, 8, 60.0),
          planned(w, 8, 8, 60.0), planned(w, 8, 8, 60.0)},
         UnitSystem::metric, "2 warm-ups + 4 × 8 @ 60 kg"},
        {"the same in pounds",
         {planned(warm, 10, 10, 20.0), planned(warm, 5, 5, 40.0), planned(w, 8, 8, 60.0), planned(w, 8, 8, 60.0),
          planned(w, 8, 8, 60.0), planned(w, 8, 8, 60.0)},
         UnitSystem::usCustomary, "2 warm-ups + 4 × 8 @ 132.3 lb"},
        {"one warm-up, a range", {planned(warm, 10, 10), planned(w, 8, 12, 60.0), planned(w, 8, 12, 60.0),
                                  planned(w, 8, 12, 60.0)},
         UnitSystem::metric, "1 warm-up + 3 × 8–12 @ 60 kg"},
        {"alike without a load", {planned(w, 10, 10), planned(w, 10, 10), planned(w, 10, 10)}, UnitSystem::metric,
         "3 × 10"},
        {"a top equal to the bottom is one number", {planned(w, 5, std::nullopt, 100.0)}, UnitSystem::metric,
         "1 × 5 @ 100 kg"},
        {"different loads", {planned(w, 5, 5, 100.0), planned(w, 5, 5, 100.0), planned(w, 3, 3, 110.0)},
         UnitSystem::metric, "5@100 · 5@100 · 3@110"},
        {"different reps without loads", {planned(w, 8, 10), planned(w, 8, 10), planned(w, 6, 6)}, UnitSystem::metric,
         "8–10 · 8–10 · 6"},
        {"a missing load differs from a load", {planned(w, 8, 8, 60.0), planned(w, 8, 8)}, UnitSystem::metric,
         "8@60 · 8"},
        {"a decimal load keeps one place", {planned(w, 5, 5, 22.5), planned(w, 5, 5, 22.5)}, UnitSystem::metric,
         "2 × 5 @ 22.5 kg"},
        {"drop sets count as working sets", {planned(w, 8, 8, 60.0), planned(SetKind::dropSet, 8, 8, 40.0)},
         UnitSystem::metric, "8@60 · 8@40"},
    };
    for (const Case& c : cases) {
        // The 1 asks for at most one decimal: 60 kg is about 132.28 lb and reads "132.3", while 60
        // stays "60" without a trailing zero.
        EXPECT_EQ(prescriptionSummary(sets(c.records), MeasurementDisplay::forMass(c.units, 1)), u8text(c.expected))
            << c.what;
    }
}

TEST(PlanTexts, DaysAndSetsCounts) {
    // Only "day" changes with the number, and just 1 takes the singular, so zero reads "0 training
    // days".
    struct Case {
        int training, rest;
        const char* expected;
    } cases[] = {
        {3, 4, "3 training days, 4 rest"},
        {1, 0, "1 training day, 0 rest"},
        {0, 2, "0 training days, 2 rest"},
        {2, 5, "2 training days, 5 rest"},
    };
    for (const Case& c : cases) EXPECT_EQ(trainingDaysSummary(c.training, c.rest), u8text(c.expected));

    PlanDetail empty;
    EXPECT_EQ(planDaysLine(empty), u8text("No days yet"));
    // A plan with nothing but rest days is not the same as one with no days, and gets counts
    // instead of "No days yet".
    PlanDetail restOnly;
    for (int i = 0; i < 3; ++i) {
        PlannedDay day;
        day.day.isRestDay = true;
        restOnly.days.append(day);
    }
    EXPECT_EQ(planDaysLine(restOnly), u8text("0 training days, 3 rest"));

    // A rest day reads "Rest" whatever else it holds, so no set count is shown for it.
    PlannedDay rest;
    rest.day.isRestDay = true;
    EXPECT_EQ(dayWorkingSetsText(rest), u8text("Rest"));
    // Each inner list is one exercise. Warm-ups are left out and every other kind used here
    // counts, so one working set plus a working and an amrap set make 1 + 2 = 3 across two
    // exercises.
    struct Sets {
        QList<QList<PrescriptionRecord>> exercises;
        const char* expected;
    } days[] = {
        {{}, "0 working sets"},
        {{{planned(SetKind::warmUp, 5, 5), planned(SetKind::working, 5, 5)}}, "1 working set"},
        {{{planned(SetKind::working, 5, 5)}, {planned(SetKind::working, 8, 8), planned(SetKind::amrap, 8, 8)}},
         "3 working sets"},
    };
    for (const Sets& d : days) {
        PlannedDay day;
        day.day.isRestDay = false;
        for (const QList<PrescriptionRecord>& e : d.exercises) {
            PlannedExercise pe;
            // Each exercise is converted by itself, so its set numbers start at 1 again.
            pe.prescriptions = sets(e);
            day.exercises.append(pe);
        }
        EXPECT_EQ(dayWorkingSetsText(day), u8text(d.expected));
    }
}

TEST(PlanTexts, GroupLabelsFollowTheFirstExercisesKind) {
    // The kind is matched exactly, including case, so "Superset" falls back to "GROUPED" just as a
    // missing kind does. Only the superset label adds the note about rest.
    struct Case {
        std::optional<QString> kind;
        int count;
        const char* expected;
    } cases[] = {
        {u8text("superset"), 2, "SUPERSET — 2 exercises, no rest between them"},
        {u8text("circuit"), 3, "CIRCUIT — 3 exercises"},
        {u8text("giant"), 4, "GIANT SET — 4 exercises"},
        {u8text("Superset"), 2, "GROUPED"},
        {std::nullopt, 2, "GROUPED"},
    };
    for (const Case& c : cases) {
        // The exercises after the first are given "circuit", so a label taken from any other row
        // would show up as a wrong text.
        QList<PlannedExercise> group;
        for (int i = 0; i < c.count; ++i) {
            PlannedExercise e;
            // Only the first exercise's kind counts.
            e.row.groupKind = i == 0 ? c.kind : std::optional<QString>(u8text("circuit"));
            group.append(e);
        }
        EXPECT_EQ(groupBlockLabel(group), u8text(c.expected));
    }
}

TEST(PlanTexts, DeleteQuestion) {
    // The singular "1 day" and the plural "0 days" are both checked, as the number goes straight
    // into the sentence.
    EXPECT_EQ(
        deletePlanMessage(u8text("Upper/lower"), 1),
        u8text("\"Upper/lower\" and its 1 day go with it.\n\nSessions you already logged against it are not affected "
               "— they stay in your history exactly as they were."));
    EXPECT_TRUE(deletePlanMessage(u8text("A"), 0).startsWith(u8text("\"A\" and its 0 days go with it.")));
    EXPECT_EQ(noDaysHint(),
              u8text("Add the days you train. A day is a name and a list of exercises — \"Push\", \"Lower body\", "
                "\"Saturday\"."));
}

TEST(GymTexts, FileStems) {
    // A run of white space becomes one dash, but a character not wanted in file names gets a dash
    // of its own. In "Gym/Home: A" the colon and the space each give one, hence the double dash in
    // "gym-home--a".
    struct Case {
        const char* name;
        const char* stem;
    } cases[] = {
        {"Home Garage", "home-garage"},
        {"Gym/Home: A", "gym-home--a"},
        {"a\\b*c?d\"e<f>g|h", "a-b-c-d-e-f-g-h"},
        {"Iron   Works\tDowntown", "iron-works-downtown"},
        {"ÄRZTE Gym", "ärzte-gym"},
        {"plain", "plain"},
    };
    // Lower-casing has to work beyond ASCII, which the name starting with "Ä" checks. The texts go
    // through u8text so that such letters survive.
    for (const Case& c : cases) EXPECT_EQ(gymFileStem(u8text(c.name)), u8text(c.stem)) << c.name;
}

TEST(GymTexts, CardLinesAndSavedMessage) {
    // No detail at all means it is still loading, while a detail with an empty list means that
    // nothing is recorded. The two must not share a wording.
    EXPECT_EQ(gymEquipmentLine(std::nullopt), u8text("Loading equipment…"));
    GymDetail detail{};
    EXPECT_EQ(gymEquipmentLine(detail), u8text("No equipment recorded yet"));
    // Three rows with one available give "1 of 3", so unavailable equipment counts in the total
    // but not in the first number.
    for (const bool available : {false, false, true}) {
        GymEquipmentData row{};
        row.available = available;
        detail.equipment.append(row);
    }
    EXPECT_EQ(gymEquipmentLine(detail), u8text("1 of 3 items available"));
    EXPECT_EQ(gymCoverageLine({12, 40}), u8text("12 of 40 library exercises are possible here"));
    EXPECT_EQ(gymSavedMessage(1), u8text("Saved 1 piece of equipment. No sessions or measurements are in the file."));
    EXPECT_EQ(gymSavedMessage(0), u8text("Saved 0 pieces of equipment. No sessions or measurements are in the file."));
    EXPECT_EQ(gymSavedMessage(7), u8text("Saved 7 pieces of equipment. No sessions or measurements are in the file."));
}

TEST(GymTexts, CategoryTitlesAndTheirOrder) {
    struct Case {
        const char* category;
        const char* label;
    } cases[] = {{"", "Other"}, {"free_weights", "Free weights"}, {"cardio", "Cardio"}, {"bars_and_racks", "Bars and racks"}};
    // Underscores become spaces and just the first letter is raised, so "bars_and_racks" reads
    // "Bars and racks". An empty category is labelled "Other".
    for (const Case& c : cases) EXPECT_EQ(equipmentCategoryLabel(u8text(c.category)), u8text(c.label));

    auto type = [](const char* name, const char* category) {
        EquipmentType t{};
        t.key = u8text(name).toLower();
        t.name = u8text(name);
        t.category = u8text(category);
        return t;
    };
    // QMap walks its keys in order, which would put the empty category first. The expected order
    // has it last, so it cannot come from the map alone.
    QMap<QString, QList<EquipmentType>> groups;
    groups[u8text("free_weights")] = {type("kettlebell", "free_weights"), type("Barbell", "free_weights")};
    groups[u8text("")] = {type("Sandbag", "")};
    groups[u8text("cardio")] = {type("Rower", "cardio"), type("bike", "cardio")};
    QStringList order;
    for (const auto& [category, types] : sortedEquipmentCategories(groups)) {
        QStringList names;
        for (const EquipmentType& t : types) names << t.name;
        order << equipmentCategoryLabel(category) + u8text(": ") + names.join(u8text(", "));
    }
    // Names are sorted without regard to case: "bike" comes before "Rower", though a plain
    // comparison would put the capital R first.
    EXPECT_EQ(order, (QStringList{u8text("Cardio: bike, Rower"), u8text("Free weights: Barbell, kettlebell"),
                                  u8text("Other: Sandbag")}));
}

}  // namespace
}  // namespace tvl
