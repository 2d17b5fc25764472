/*
 * Checks the rules that turn typed text and templates into stored training data, and stored data
 * back into text. The first tests are tables of input and expected result for set rows, set
 * schemes, plan shapes and pattern names, and most need no store. The NewPlanFromTemplate tests
 * run createPlanFromTemplate() against a temporary database and read the plan back, including a
 * run that is made to fail halfway. The last tests cover the wording of gym imports and the order
 * of equipment categories. Loads are kept in kilograms throughout, so cases in pounds expect
 * converted values.
 */
#include "features/training/gyms/gym_import.h"
#include "features/training/plans/new_plan_sheet.h"
#include "features/training/plans/set_entry.h"
#include "state/training/plan_actions.h"

#include "plan_fixture.h"


#include <gtest/gtest.h>

#include <variant>

namespace tvl {
namespace {

using test::await;

// readSetRow() returns either a message or a record, and these rows all have to give the message.
// Fields are checked as bottom reps, top reps, then weight, and the first failure wins.
// 99999999999 is all digits but does not fit a 32-bit integer, so it counts as not a number. Signs
// and exponents are refused in a weight, which is why "-5" and "1e5" fail.
TEST(EditSetsRows, RefuseTheFirstFaultyFieldWithItsMessage) {
    const MeasurementDisplay kg = MeasurementDisplay::forMass(UnitSystem::metric);
    const struct {
        // The set's number as the user sees it, starting at 1; it appears at the start of the
        // message.
        int number;
        SetRowText row;
        const char* message;
    } cases[] = {
        {2, {QStringLiteral("12"), QStringLiteral("8"), {}, {}}, "Set 2: the rep range runs backwards — 12 to 8."},
        {1, {QStringLiteral("0"), {}, {}, {}}, "Set 1: reps have to be at least 1."},
        {3, {QStringLiteral("99999999999"), {}, {}, {}}, "Set 3: that rep count is not a number."},
        {1, {QStringLiteral("8"), QStringLiteral("99999999999"), {}, {}}, "Set 1: the top of the rep range is not a number."},
        {1, {QStringLiteral("8"), {}, QStringLiteral("1.2.3"), {}}, "Set 1: that weight is not a number."},
        {1, {QStringLiteral("8"), {}, QStringLiteral("."), {}}, "Set 1: that weight is not a number."},
        {1, {QStringLiteral("8"), {}, QStringLiteral("1e5"), {}}, "Set 1: that weight is not a number."},
        {1, {QStringLiteral("8"), {}, QStringLiteral("-5"), {}}, "Set 1: that weight is not a number."},
        // The first check that fails decides, in the order of the fields.
        {4, {QStringLiteral("0"), QStringLiteral("x"), QStringLiteral("."), {}}, "Set 4: reps have to be at least 1."},
    };
    for (const auto& c : cases) {
        const auto result = readSetRow(c.number, SetKind::working, c.row, kg);
        // Has to stop the test on failure, since std::get on the wrong alternative throws.
        ASSERT_TRUE(std::holds_alternative<QString>(result)) << c.message;
        EXPECT_EQ(std::get<QString>(result), QString::fromUtf8(c.message));
    }
}

// Blanks around a number are ignored, and an empty top takes the value of the bottom, so " 10 "
// becomes 10 to 10. The reverse does not hold: a top alone leaves the bottom unset. A wholly empty
// row is accepted as a set without targets. Unlike a bad weight, a rest that cannot be read does
// not refuse the row; it is left unset.
TEST(EditSetsRows, TurnAcceptedRowsIntoPrescriptions) {
    const MeasurementDisplay kg = MeasurementDisplay::forMass(UnitSystem::metric);
    const MeasurementDisplay lb = MeasurementDisplay::forMass(UnitSystem::usCustomary);
    const struct {
        const char* what;
        SetRowText row;
        // A reference to kg or lb above, so both have to be declared before the table and outlive
        // it.
        const MeasurementDisplay& load;
        PrescriptionRecord record;
    } cases[] = {
        {"a fixed count repeats the bottom", {QStringLiteral(" 10 "), {}, {}, {}}, kg,
         test::planned(SetKind::warmUp, 10, 10)},
        {"a range, a load and a rest", {QStringLiteral("8"), QStringLiteral("12"), QStringLiteral("62.5"), QStringLiteral("90")},
         kg, test::planned(SetKind::warmUp, 8, 12, 62.5, 90)},
        {"pounds are stored as kilograms", {QStringLiteral("5"), {}, QStringLiteral("100"), {}}, lb,
         test::planned(SetKind::warmUp, 5, 5, 45.359237)},
        {"only a top", {{}, QStringLiteral("12"), {}, {}}, kg, test::planned(SetKind::warmUp, std::nullopt, 12)},
        {"nothing at all", {}, kg, test::planned(SetKind::warmUp, std::nullopt, std::nullopt)},
        {"a rest that does not read is dropped", {QStringLiteral("5"), {}, {}, QStringLiteral("99999999999")}, kg,
         test::planned(SetKind::warmUp, 5, 5)},
    };
    for (const auto& c : cases) {
        const auto result = readSetRow(1, SetKind::warmUp, c.row, c.load);
        ASSERT_TRUE(std::holds_alternative<PrescriptionRecord>(result)) << c.what;
        const PrescriptionRecord& r = std::get<PrescriptionRecord>(result);
        EXPECT_EQ(r.kind, c.record.kind) << c.what;
        EXPECT_EQ(r.repsMin, c.record.repsMin) << c.what;
        EXPECT_EQ(r.repsMax, c.record.repsMax) << c.what;
        EXPECT_EQ(r.restSeconds, c.record.restSeconds) << c.what;
        // Both loads must be present or both absent before either is dereferenced below.
        ASSERT_EQ(r.loadKg.has_value(), c.record.loadKg.has_value()) << c.what;
        if (r.loadKg) {
            // Converted loads are compared with a tolerance because they are floating point: 100
            // lb x 0.45359237 = 45.359237 kg.
            EXPECT_NEAR(*r.loadKg, *c.record.loadKg, 1e-9) << c.what;
        }
        EXPECT_FALSE(r.notes.has_value()) << c.what;
    }
}

// The way back from storage to the edit fields. 45.359237 kg opens as "100" in pounds, without
// decimals, and 62.25 kg opens as "62.3", rounded to one decimal. A top is filled in just when it
// differs from the bottom, which matches readSetRow() taking an empty top as a repeat.
TEST(EditSetsRows, OpenStoredSetsInTheUsersUnit) {
    test::PlanData data;
    const QString plan = data.plan(QStringLiteral("P"));
    const QString day = data.day(plan, QStringLiteral("D"));
    data.planned(day, data.exercise(QStringLiteral("Squat")),
                 {test::planned(SetKind::working, 8, 8, 45.359237, 60), test::planned(SetKind::working, 6, 10, 62.25)});
    // The tests below rely on the sets coming back in the order they were planned: index 0 has the
    // rest, index 1 the range.
    const QList<WorkoutSetPrescription> sets = data.detail(plan).days.front().exercises.front().prescriptions;
    const SetRowText us = setRowText(sets[0], MeasurementDisplay::forMass(UnitSystem::usCustomary));
    EXPECT_EQ(us.load, QStringLiteral("100"));
    EXPECT_EQ(us.repsMin, QStringLiteral("8"));
    EXPECT_EQ(us.repsMax, QString()) << "a top equal to the bottom stays empty";
    EXPECT_EQ(us.rest, QStringLiteral("60"));
    const SetRowText metric = setRowText(sets[1], MeasurementDisplay::forMass(UnitSystem::metric));
    EXPECT_EQ(metric.repsMax, QStringLiteral("10"));
    EXPECT_EQ(metric.load, QStringLiteral("62.3"));
    EXPECT_EQ(metric.rest, QString());
}

// Returns nothing when the set count is zero or a rep field is empty, since no sets could be made
// from that. A load that does not read is treated as no load and the rest of the scheme is kept.
// 225 lb becomes 225 x 0.45359237 = 102.05828325 kg.
TEST(SetSchemes, ReadTheFieldsOrNothing) {
    const struct {
        const char* what;
        // The texts are in the order sets, bottom reps, top reps, load, rest.
        SetSpecText text;
        UnitSystem units;
        std::optional<SetSpec> spec;
    } cases[] = {
        {"the defaults", {"3", "8", "12", {}, "120"}, UnitSystem::metric,
         SetSpec{SetStructure::straight, 3, 8, 12, std::nullopt, 120, false}},
        {"no sets", {"0", "8", "12", {}, {}}, UnitSystem::metric, std::nullopt},
        {"an empty rep field", {"3", "", "12", {}, {}}, UnitSystem::metric, std::nullopt},
        {"a backwards range passes", {"3", "12", "8", {}, {}}, UnitSystem::metric,
         SetSpec{SetStructure::straight, 3, 12, 8, std::nullopt, std::nullopt, false}},
        {"pounds become kilograms", {"3", "5", "5", "225", {}}, UnitSystem::usCustomary,
         SetSpec{SetStructure::straight, 3, 5, 5, 102.05828325, std::nullopt, false}},
        {"two points are no load", {"3", "5", "5", "1.2.3", {}}, UnitSystem::metric,
         SetSpec{SetStructure::straight, 3, 5, 5, std::nullopt, std::nullopt, false}},
    };
    for (const auto& c : cases) {
        const std::optional<SetSpec> spec = readSetSpec(SetStructure::straight, c.text, false, c.units);
        ASSERT_EQ(spec.has_value(), c.spec.has_value()) << c.what;
        // The assertion above made sure both sides agree, so here nothing was expected either and
        // there are no fields to compare.
        if (!spec) continue;
        EXPECT_EQ(spec->sets, c.spec->sets) << c.what;
        EXPECT_EQ(spec->repsMin, c.spec->repsMin) << c.what;
        EXPECT_EQ(spec->repsMax, c.spec->repsMax) << c.what;
        EXPECT_EQ(spec->restSeconds, c.spec->restSeconds) << c.what;
        ASSERT_EQ(spec->topLoadKg.has_value(), c.spec->topLoadKg.has_value()) << c.what;
        if (spec->topLoadKg) {
            EXPECT_NEAR(*spec->topLoadKg, *c.spec->topLoadKg, 1e-9) << c.what;
        }
    }
}

// A default SetSpec is three straight sets of 8 to 12 without a load. The warm-up ramp is worked
// out from the top load: 100 kg gives 8 reps at 50, 5 at 70 and 3 at 85, and the numbering runs
// on, so the working set is number 4. Without a load there is nothing to scale and the ramp is
// left out.
TEST(SetSchemes, PreviewTheSetsTheyMake) {
    const struct {
        const char* what;
        SetSpec spec;
        UnitSystem units;
        QStringList lines;
    } cases[] = {
        {"straight sets without a load", SetSpec{}, UnitSystem::metric,
         {QStringLiteral("1. 8–12 reps"), QStringLiteral("2. 8–12 reps"), QStringLiteral("3. 8–12 reps")}},
        {"a single count has no dash", SetSpec{SetStructure::straight, 1, 10, 10, std::nullopt, std::nullopt, false},
         UnitSystem::metric, {QStringLiteral("1. 10 reps")}},
        {"the warm-up ramp comes first and is marked",
         SetSpec{SetStructure::straight, 1, 5, 5, 100.0, 120, true},
         UnitSystem::metric,
         {QStringLiteral("1. 8 reps at 50 kg  (warm-up)"), QStringLiteral("2. 5 reps at 70 kg  (warm-up)"),
          QStringLiteral("3. 3 reps at 85 kg  (warm-up)"), QStringLiteral("4. 5 reps at 100 kg")}},
        {"no ramp without a load, even when asked for", SetSpec{SetStructure::straight, 1, 5, 5, std::nullopt, 120, true},
         UnitSystem::metric, {QStringLiteral("1. 5 reps")}},
        {"pounds in US units, rounded to their plates", SetSpec{SetStructure::straight, 1, 5, 5, 102.05828325, 120, false},
         UnitSystem::usCustomary, {QStringLiteral("1. 5 reps at 225 lb")}},
    };
    for (const auto& c : cases) EXPECT_EQ(setSpecPreview(c.spec, c.units), c.lines) << c.what;

    // One drop set makes two lines, the set itself and its drop. Just the ending of the second is
    // checked, so the size of the drop can change without breaking this test.
    SetSpec drop{SetStructure::dropSet, 1, 8, 8, 60.0, 90, false};
    const QStringList dropLines = setSpecPreview(drop, UnitSystem::metric);
    ASSERT_EQ(dropLines.size(), 2);
    EXPECT_TRUE(dropLines[1].endsWith(QStringLiteral("  (drop, no rest)"))) << dropLines[1].toStdString();
}

// The plates have to follow the user's units, because loads are rounded to what those plates can
// make; kilogram plates would turn a 225 lb set into an uneven number of pounds.
TEST(SetSchemes, AskTheGeneratorForThePlatesOfTheUnitSystem) {
    const SetSpec spec{SetStructure::pyramid, 4, 6, 10, 80.0, 90, true};
    const SetGeneration us = setGenerationOf(spec, UnitSystem::usCustomary);
    EXPECT_EQ(us.plates, PlateRounding::forSystem(UnitSystem::usCustomary));
    EXPECT_NEAR(us.plates->barKg, PlateSets::poundBar, 1e-9);
    EXPECT_EQ(setGenerationOf(spec, UnitSystem::metric).plates, PlateRounding::forSystem(UnitSystem::metric));
    // The count stays at 4 although a warm-up is asked for: the ramp is passed on as a flag and
    // not added to the sets.
    EXPECT_EQ(us.sets, 4);
    EXPECT_EQ(us.structure, SetStructure::pyramid);
    EXPECT_TRUE(us.includeWarmUp);
}

// Returns a reference into the list behind workoutPlanTemplates(), which therefore has to live as
// long as the caller uses it. A missing key throws, so the tests fail with a clear reason instead
// of working on the wrong template.
const WorkoutPlanTemplate& fullBody2() {
    for (const WorkoutPlanTemplate& t : workoutPlanTemplates()) {
        if (t.key == QStringLiteral("full_body_2")) return t;
    }
    throw std::runtime_error("no full_body_2 template");
}

// The fullest day has four slots at three sets each, hence 12. Fewer sets use fewer slots: 6 fill
// two and 2 fill one. Sets beyond 12 go to the first slots, so 13 reads 4, 3, 3, 3. The wording
// changes to "sets each" when all counts are equal and to the singular for one.
TEST(NewPlanShapes, SummariseHowTheSetsFillTheFullestDay) {
    const WorkoutPlanTemplate& t = fullBody2();
    EXPECT_EQ(templateSets(t), 12);
    EXPECT_EQ(templateDaysSummary(t), QStringLiteral("2 training days, 5 rest"));
    const struct {
        int sets;
        const char* summary;
    } cases[] = {
        {12, "4 exercises, 3 sets each"}, {13, "4 exercises, 4, 3, 3, 3 sets"}, {2, "1 exercise, 2 sets each"},
        {1, "1 exercise, 1 set each"},    {6, "2 exercises, 3 sets each"},
    };
    for (const auto& c : cases) EXPECT_EQ(planShapeSummary(t, c.sets), QString::fromUtf8(c.summary)) << c.sets;

    // A copy, so that turning its days into rest days leaves the shared template as it was for the
    // other tests.
    WorkoutPlanTemplate restOnly = t;
    for (WorkoutTemplateDay& d : restOnly.days) d.isRest = true;
    EXPECT_EQ(templateSets(restOnly), 0);
    EXPECT_EQ(planShapeSummary(restOnly, 12), QStringLiteral("Nothing to fill."));
}

// Underscores become blanks, except the one after "anti", which becomes a hyphen:
// "anti_lateral_flexion" gives "anti-lateral flexion".
TEST(NewPlanShapes, NameMovementPatternsInWords) {
    const struct {
        const char* key;
        const char* label;
    } cases[] = {
        {"horizontal_push", "horizontal push"}, {"anti_lateral_flexion", "anti-lateral flexion"},
        {"anti_extension", "anti-extension"},   {"trunk_flexion", "trunk flexion"},
        {"squat", "squat"},                     {"hip_hinge_variant", "hip hinge variant"},
    };
    for (const auto& c : cases) EXPECT_EQ(movementPatternLabel(QLatin1String(c.key)), QLatin1String(c.label));
}

// Sets up the exercise library a template refers to and creates plans from it. installLibrary()
// has to run before create(), because a key with no exercise in the store leaves its slot empty.
class NewPlanFromTemplate : public ::testing::Test {
protected:
    // The library exercises of the template's keys, leaving out `missing`.
    void installLibrary(const QStringList& missing = {}) {
        for (const WorkoutTemplateDay& d : fullBody2().days) {
            for (const QString& key : d.exerciseKeys) {
                // A key can occur on more than one day. Checking installed_ first gives it one
                // exercise, so the id expected for a key stays the same throughout the plan.
                if (!missing.contains(key) && !installed_.contains(key)) {
                    installed_.insert(key, data_.exercise(QStringLiteral("Exercise ") + key, key));
                }
            }
        }
    }
    PlanDetail create(int sets) {
        // Works on the same temporary database as data_, so that it finds the exercises
        // installLibrary() has added.
        ExerciseRepository exercises(data_.temp().database(), [] { return newUuid(); });
        const QString uuid =
            await(createPlanFromTemplate(data_.plans(), exercises, QStringLiteral("Full body"), fullBody2(), sets));
        return data_.detail(uuid);
    }
    static QList<int> setsPerExercise(const PlannedDay& day) {
        QList<int> out;
        for (const PlannedExercise& e : day.exercises) out.append(static_cast<int>(e.prescriptions.size()));
        return out;
    }

    test::PlanData data_;
    // Template key to the uuid of its exercise. Keys that were left out are absent, and value()
    // gives an empty string for them.
    QMap<QString, QString> installed_;
};

TEST_F(NewPlanFromTemplate, LaysOutTheDaysAndFillsEverySlot) {
    installLibrary();
    const PlanDetail plan = create(12);
    QStringList names;
    for (const PlannedDay& d : plan.days) names.append(d.day.name);
    QStringList expected;
    for (const WorkoutTemplateDay& d : fullBody2().days) expected.append(d.name);
    EXPECT_EQ(names, expected);
    // The loop uses one index for both the plan and the template, so the number of days has to be
    // right before it starts.
    ASSERT_EQ(plan.days.size(), 7);
    for (int i = 0; i < plan.days.size(); ++i) {
        const PlannedDay& d = plan.days[i];
        EXPECT_EQ(d.day.isRestDay, fullBody2().days[i].isRest);
        if (d.day.isRestDay) {
            EXPECT_FALSE(d.day.notes.has_value());
            EXPECT_TRUE(d.exercises.isEmpty());
        } else {
            // Stops here when there are no notes, because the next line dereferences them.
            ASSERT_TRUE(d.day.notes.has_value());
            EXPECT_TRUE(d.day.notes->startsWith(QStringLiteral("Movement slots: ")));
            // 12 sets over four slots are three each.
            EXPECT_EQ(setsPerExercise(d), (QList<int>{3, 3, 3, 3}));
            EXPECT_EQ(d.exercises.front().row.exerciseUuid, installed_.value(fullBody2().days[i].exerciseKeys.front()));
        }
    }
}

// Six sets give the first two slots three each; the remaining slots get no planned exercise at
// all, not one with zero sets.
TEST_F(NewPlanFromTemplate, FewerSetsFillTheFirstSlots) {
    installLibrary();
    const PlanDetail plan = create(6);
    for (int i = 0; i < plan.days.size(); ++i) {
        const PlannedDay& d = plan.days[i];
        if (d.day.isRestDay) continue;
        EXPECT_EQ(setsPerExercise(d), (QList<int>{3, 3}));
        const QStringList keys = fullBody2().days[i].exerciseKeys;
        EXPECT_EQ(d.exercises[0].row.exerciseUuid, installed_.value(keys[0]));
        EXPECT_EQ(d.exercises[1].row.exerciseUuid, installed_.value(keys[1]));
    }
}

TEST_F(NewPlanFromTemplate, AMissingExerciseLeavesItsSlotEmptyAndTheOthersTheirSets) {
    // The second slot of the first day, so there are filled slots on both sides of the gap and a
    // shift in order would show.
    const QString missing = fullBody2().days.front().exerciseKeys.at(1);
    installLibrary({missing});
    const PlanDetail plan = create(12);
    for (int i = 0; i < plan.days.size(); ++i) {
        if (plan.days[i].day.isRestDay) continue;
        QStringList expected;
        for (const QString& key : fullBody2().days[i].exerciseKeys) {
            // The key is skipped on each day that uses it, not just the first. Ids are compared in
            // order, so the other exercises have to keep their sequence.
            if (key != missing) expected.append(installed_.value(key));
        }
        QStringList planned;
        for (const PlannedExercise& e : plan.days[i].exercises) {
            planned.append(e.row.exerciseUuid);
            // Still three each: the sets of the empty slot are not shared out among the others.
            EXPECT_EQ(e.prescriptions.size(), 3);
        }
        EXPECT_EQ(planned, expected) << plan.days[i].day.name.toStdString();
    }
}

// A write that fails in the middle (the fifth planned exercise meets a full disk) takes the whole plan back with it:
// no plan, day, planned exercise or set of it stays behind.
TEST_F(NewPlanFromTemplate, AFailureMidwayLeavesNothingBehind) {
    installLibrary();
    TvlDatabase* db = &data_.temp().db();
    // The trigger counts the rows already stored: four inserts pass, the fifth sees 4 and is
    // refused. With four exercises a day, one whole training day has been written by then. ABORT
    // undoes just the failing statement, so the earlier rows disappear only if the whole creation
    // runs in one transaction that is rolled back. A TEMP trigger belongs to the connection that
    // made it, so the plan has to be written over that same connection.
    await(db->run([](Connection& c) {
        c.customStatement(QStringLiteral("CREATE TEMP TRIGGER refuse_fifth_exercise BEFORE INSERT ON workout_exercises "
                                         "WHEN (SELECT COUNT(*) FROM workout_exercises) >= 4 "
                                         "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    }));
    ExerciseRepository exercises(data_.temp().database(), [] { return newUuid(); });
    EXPECT_THROW(await(createPlanFromTemplate(data_.plans(), exercises, QStringLiteral("Full body"), fullBody2(), 12)),
                 SqlError);
    // Nothing was planned before the call, so zero rows in all four tables means that the whole
    // plan is gone, including the day that had been finished. The library exercises are not
    // counted here.
    for (const char* table : {"workout_plans", "workout_days", "workout_exercises", "workout_set_prescriptions"}) {
        const qint64 rows = await(db->run([table](Connection& c) {
            return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInteger();
        }));
        EXPECT_EQ(rows, 0) << table;
    }
}

TEST(GymImportTexts, CountPiecesAndLeftOutKinds) {
    const struct {
        // The second value is the number of pieces added and the third the number of kinds left
        // out. The sentence about kinds appears when the third is above zero.
        GymImportResult result;
        const char* text;
    } cases[] = {
        {{QString(), 3, 0}, "Added with 3 pieces of equipment."},
        {{QString(), 1, 0}, "Added with 1 piece of equipment."},
        {{QString(), 0, 1}, "Added with 0 pieces of equipment. 1 kind this version does not recognise were left out."},
        {{QString(), 2, 3}, "Added with 2 pieces of equipment. 3 kinds this version does not recognise were left out."},
    };
    for (const auto& c : cases) EXPECT_EQ(gymImportMessage(c.result), QString::fromUtf8(c.text));

    GymPayload payload;
    payload.name = QStringLiteral("Iron Works");
    // A blank entry is enough, since the summary depends on the number of entries and not on what
    // they hold.
    payload.equipment = {GymEquipmentEntry{}};
    EXPECT_EQ(gymPackageSummary(payload), QStringLiteral("1 piece of equipment."));
    payload.address = QStringLiteral("1 Main Street");
    EXPECT_EQ(gymPackageSummary(payload), QStringLiteral("1 piece of equipment, 1 Main Street."));
    payload.equipment.append(GymEquipmentEntry{});
    // An empty address drops the comma along with the text, so the sentence ends right after the
    // count.
    payload.address = QString();
    EXPECT_EQ(gymPackageSummary(payload), QStringLiteral("2 pieces of equipment."));
}

// A key becomes a title by turning underscores into blanks and raising the first letter; the empty
// key is titled "Other".
TEST(GymCategories, AreTitledAndSortedWithoutRegardToCase) {
    EXPECT_EQ(equipmentCategoryLabel(QString()), QStringLiteral("Other"));
    EXPECT_EQ(equipmentCategoryLabel(QStringLiteral("free_weights")), QStringLiteral("Free weights"));
    EXPECT_EQ(equipmentCategoryLabel(QStringLiteral("cardio")), QStringLiteral("Cardio"));

    auto type = [](const char* name) {
        EquipmentType t{};
        t.name = QLatin1String(name);
        return t;
    };
    QMap<QString, QList<EquipmentType>> groups;
    // The groups are filled in mixed order, with the empty key among them. QMap itself sorts by
    // key and would put the empty one first.
    groups[QStringLiteral("racks")] = {type("Squat rack")};
    groups[QString()] = {type("Kettlebell"), type("dip belt")};
    groups[QStringLiteral("free_weights")] = {type("Barbell")};
    groups[QStringLiteral("machines")] = {type("Leg press")};
    QStringList order, other;
    for (const auto& entry : sortedEquipmentCategories(groups)) {
        order.append(equipmentCategoryLabel(entry.first));
        if (entry.first.isEmpty()) {
            for (const EquipmentType& t : entry.second) other.append(t.name);
        }
    }
    // The order follows the titles, not the keys: "Other" stands between "Machines" and "Racks"
    // although its key is empty.
    EXPECT_EQ(order, (QStringList{QStringLiteral("Free weights"), QStringLiteral("Machines"), QStringLiteral("Other"),
                                  QStringLiteral("Racks")}));
    // Plain character order would put the capital K before the small d, so this order shows that
    // case is ignored within a category too.
    EXPECT_EQ(other, (QStringList{QStringLiteral("dip belt"), QStringLiteral("Kettlebell")}));
}

}  // namespace
}  // namespace tvl
