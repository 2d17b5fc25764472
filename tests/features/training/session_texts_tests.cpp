#include "features/training/session/session_muscle_map.h"
#include "features/training/session/session_summary_screen.h"
#include "features/training/session/session_widgets.h"
#include "features/training/session/set_entry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tvl {
namespace {

using namespace std::chrono_literals;

const MeasurementDisplay kKg = MeasurementDisplay::forMass(UnitSystem::metric);
const MeasurementDisplay kLb = MeasurementDisplay::forMass(UnitSystem::usCustomary);
const MeasurementDisplay kKm(QStringLiteral("distance"), QStringLiteral("km"), UnitSystem::metric);
const MeasurementDisplay kMi(QStringLiteral("distance"), QStringLiteral("km"), UnitSystem::usCustomary);

constexpr SetTracks kLift{true, true, false, false};
constexpr SetTracks kHold{false, false, true, false};
constexpr SetTracks kRun{false, false, true, true};
constexpr SetTracks kBodyweightTimed{false, true, true, false};

struct EntryCase {
    const char* name;
    SetTracks tracks;
    SetEntryText text;
    bool us = false;
    std::variant<SetEntry, QString> expected;
};

TEST(SetEntry, ReadsAndChecksWhatTheExerciseRecords) {
    const EntryCase cases[] = {
        {"bodyweight set of 0 kg", kLift, {"0", "8", "", ""}, false, SetEntry{0.0, 8, {}, {}}},
        {"reps of 0", kLift, {"100", "0", "", ""}, false, QStringLiteral("Enter the number of reps you did.")},
        {"no reps", kLift, {"100", " ", "", ""}, false, QStringLiteral("Enter the number of reps you did.")},
        {"reps are checked before the weight", kLift, {"", "", "", ""}, false,
         QStringLiteral("Enter the number of reps you did.")},
        {"no weight, kg", kLift, {"", "5", "", ""}, false,
         QStringLiteral("Enter the weight in kg, or 0 for bodyweight.")},
        {"no weight, lb", kLift, {"", "5", "", ""}, true,
         QStringLiteral("Enter the weight in lb, or 0 for bodyweight.")},
        {"pounds are stored as kilograms", kLift, {"135", "5", "", ""}, true, SetEntry{135 * 0.45359237, 5, {}, {}}},
        {"a weight beyond what a set takes", kLift, {"1000.5", "5", "", ""}, false,
         QStringLiteral("Enter a weight from 0 to 1000 kg.")},
        {"reps beyond what a set takes", kLift, {"20", "1001", "", ""}, false,
         QStringLiteral("Enter a number of reps from 1 to 1000.")},
        {"a time and a distance the lift does not record are left out", kLift, {"20", "10", "5:00", "3"}, false,
         SetEntry{20.0, 10, {}, {}}},
        {"a hold without a time", kHold, {"", "", "", ""}, false, QStringLiteral("Enter how long you held it.")},
        {"a time that does not read", kHold, {"", "", "1:75", ""}, false,
         QStringLiteral("Could not read that time. Try 5:30, or 30 for minutes.")},
        {"a bare number is minutes", kHold, {"", "", "30", ""}, false, SetEntry{{}, {}, 1800, {}}},
        {"minutes and seconds", kHold, {"", "", " 1:05 ", ""}, false, SetEntry{{}, {}, 65, {}}},
        {"a run with neither", kRun, {"", "", "", ""}, false, QStringLiteral("Enter a time, a distance, or both.")},
        {"5 km is 5000 m", kRun, {"", "", "", "5"}, false, SetEntry{{}, {}, {}, 5000.0}},
        {"miles are converted to kilometres first", kRun, {"", "", "", "1"}, true, SetEntry{{}, {}, {}, 1609.344}},
        {"a distance of 0 is kept", kRun, {"", "", "20", "0"}, false, SetEntry{{}, {}, 1200, 0.0}},
        {"a negative distance", kRun, {"", "", "20", "-1"}, false, QStringLiteral("A distance cannot be negative.")},
        {"an exercise that records reps never needs a time", kBodyweightTimed, {"", "12", "", ""}, false,
         SetEntry{{}, 12, {}, {}}},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = readSetEntry(c.tracks, c.text, c.us ? kLb : kKg, c.us ? kMi : kKm);
        if (const QString* message = std::get_if<QString>(&c.expected)) {
            ASSERT_TRUE(std::holds_alternative<QString>(got));
            EXPECT_EQ(std::get<QString>(got), *message);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<SetEntry>(got)) << std::get<QString>(got).toStdString();
        const SetEntry& e = std::get<SetEntry>(got);
        const SetEntry& want = std::get<SetEntry>(c.expected);
        EXPECT_EQ(e.reps, want.reps);
        EXPECT_EQ(e.durationSeconds, want.durationSeconds);
        ASSERT_EQ(e.loadKg.has_value(), want.loadKg.has_value());
        if (want.loadKg) {
            EXPECT_NEAR(*e.loadKg, *want.loadKg, 1e-9);
        }
        ASSERT_EQ(e.distanceMetres.has_value(), want.distanceMetres.has_value());
        if (want.distanceMetres) {
            EXPECT_NEAR(*e.distanceMetres, *want.distanceMetres, 1e-6);
        }
    }
}

TEST(SetEntry, ANumberIsFiniteAndShort) {
    EXPECT_EQ(readNumber(QStringLiteral(" 72.5 ")), 72.5);
    for (const char* bad : {"", ".", "1.2.3", "inf", "nan", "1e400", "1234567890123"}) {
        EXPECT_EQ(readNumber(QLatin1String(bad)), std::nullopt) << bad;
    }
}

TEST(SetTexts, ASetRowJoinsItsValues) {
    auto set = [](std::optional<double> load, std::optional<qint64> reps, std::optional<qint64> secs,
                  std::optional<double> metres) {
        SetLog s{};
        s.loadKg = load;
        s.reps = reps;
        s.durationSeconds = secs;
        s.distanceMetres = metres;
        return s;
    };
    const struct {
        const char* name;
        SetLog set;
        bool tracksWeight;
        bool us;
        QString expected;
    } cases[] = {
        {"weight and reps", set(102.5, 5, {}, {}), true, false, QStringLiteral("102.5 kg \u00d7 5 reps")},
        {"pounds with one decimal", set(100, 5, {}, {}), true, true, QStringLiteral("220.5 lb \u00d7 5 reps")},
        {"a load the exercise does not track", set(20, 12, {}, {}), false, false, QStringLiteral("12 reps")},
        {"time and distance", set({}, {}, 1650, 5000), true, false, QStringLiteral("27:30 \u00d7 5 km")},
        {"miles", set({}, {}, {}, 1609.344), false, true, QStringLiteral("1 mi")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(setValuesText(c.set, c.tracksWeight, c.us ? kLb : kKg, c.us ? kMi : kKm), c.expected) << c.name;
    }
}

TEST(SetTexts, TheRestFollowsTheMechanics) {
    Exercise e{};
    e.mechanics = Mechanics::compound;
    EXPECT_EQ(restAfterSet(e), 180s);
    e.mechanics = Mechanics::isolation;
    EXPECT_EQ(restAfterSet(e), 90s);
    e.mechanics = std::nullopt;
    EXPECT_EQ(restAfterSet(e), 90s);
}

TEST(CardioTexts, ClockAndSpokenForms) {
    const struct {
        std::chrono::seconds elapsed;
        QString clock;
        QString spoken;
    } cases[] = {
        {0s, QStringLiteral("0:00"), QStringLiteral("0 minutes 0 seconds")},
        {5s, QStringLiteral("0:05"), QStringLiteral("0 minutes 5 seconds")},
        {61s, QStringLiteral("1:01"), QStringLiteral("1 minute 1 second")},
        {12min + 30s, QStringLiteral("12:30"), QStringLiteral("12 minutes 30 seconds")},
        {59min + 59s, QStringLiteral("59:59"), QStringLiteral("59 minutes 59 seconds")},
        {1h, QStringLiteral("1:00:00"), QStringLiteral("60 minutes 0 seconds")},
        {1h + 2min + 3s, QStringLiteral("1:02:03"), QStringLiteral("62 minutes 3 seconds")},
        {75min, QStringLiteral("1:15:00"), QStringLiteral("75 minutes 0 seconds")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cardioClockText(c.elapsed), c.clock) << c.elapsed.count();
        EXPECT_EQ(cardioSpokenText(c.elapsed), c.spoken) << c.elapsed.count();
    }
}

TEST(CardioTexts, PaceLines) {
    const struct {
        const char* name;
        std::optional<double> km;
        std::chrono::seconds elapsed;
        bool us;
        QString expected;
    } cases[] = {
        {"5 km in 27:30", 5.0, 27min + 30s, false, QStringLiteral("5:30 per km")},
        {"the same effort in miles", 5.0, 27min + 30s, true, QStringLiteral("8:51 per mi")},
        {"359.6 s per km rounds to 6:00", 5.0, 1798s, false, QStringLiteral("6:00 per km")},
        {"halves round up", 2.0, 11min + 59s, false, QStringLiteral("6:00 per km")},
        {"no distance", std::nullopt, 60s, false, QStringLiteral("Enter a distance for pace")},
        {"a distance of 0", 0.0, 60s, false, QStringLiteral("Enter a distance for pace")},
        {"a clock at zero", 5.0, 0s, false, QStringLiteral("Start the clock for pace")},
        {"a distance too small to show", 1e-320, 60s, false, QStringLiteral("Enter a distance for pace")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cardioPaceLine(c.km, c.elapsed, c.us ? kMi : kKm), c.expected) << c.name;
    }
}

TEST(SessionTexts, ElapsedAndRestTimes) {
    EXPECT_EQ(elapsedText(0ms), QStringLiteral("0:00"));
    EXPECT_EQ(elapsedText(59min + 59s + 999ms), QStringLiteral("59:59"));
    EXPECT_EQ(elapsedText(1h + 5s), QStringLiteral("1:00:05"));
    EXPECT_EQ(restRemainingText(90s), QStringLiteral("1:30"));
    EXPECT_EQ(restRemainingText(5s), QStringLiteral("0:05"));
    EXPECT_EQ(restRemainingText(61min), QStringLiteral("61:00"));
}

TEST(SessionTexts, NewRecords) {
    NewRecord weight{RecordKind::maxWeight, 100, 95, QStringLiteral("Bench press"), RecordUnit::kg};
    EXPECT_EQ(newRecordText(weight, kKg), QStringLiteral("Bench press: heaviest set 100 kg (was 95 kg)"));
    NewRecord reps{RecordKind::maxReps, 12, std::nullopt, QStringLiteral("Pull-up"), RecordUnit::reps};
    EXPECT_EQ(newRecordText(reps, kLb), QStringLiteral("Pull-up: most reps 12 reps"));
}

TEST(SessionShares, DividesTheWorkOverTheRegions) {
    using R = BodyRegion;
    const struct {
        const char* name;
        RegionWork work;
        std::optional<SessionShares> expected;
    } cases[] = {
        {"nothing to divide", {{}, true}, std::nullopt},
        {"a total of zero", {{{"chest", 0.0}}, false}, std::nullopt},
        {"only keys outside the ten regions", {{{"hands", 4.0}}, false}, std::nullopt},
        {"largest first; the largest at full intensity",
         {{{"arms", 400.0}, {"chest", 800.0}}, true},
         SessionShares{{{R::chest, 2.0 / 3}, {R::arms, 1.0 / 3}}, {{R::chest, 1.0}, {R::arms, 0.5}}}},
        {"an unknown key lowers the other shares",
         {{{"hands", 2.0}, {"calves", 2.0}}, false},
         SessionShares{{{R::calves, 0.5}}, {{R::calves, 1.0}}}},
        {"equal shares keep the order of the record",
         {{{"thighs", 1.0}, {"glutes", 1.0}}, false},
         SessionShares{{{R::thighs, 0.5}, {R::glutes, 0.5}}, {{R::thighs, 1.0}, {R::glutes, 1.0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SessionShares> got = sessionShares(c.work);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        ASSERT_EQ(got->rows.size(), c.expected->rows.size());
        for (qsizetype i = 0; i < got->rows.size(); ++i) {
            EXPECT_EQ(got->rows[i].first, c.expected->rows[i].first);
            EXPECT_NEAR(got->rows[i].second, c.expected->rows[i].second, 1e-12);
        }
        EXPECT_EQ(got->intensities.keys(), c.expected->intensities.keys());
        for (R r : c.expected->intensities.keys()) {
            EXPECT_NEAR(got->intensities.value(r), c.expected->intensities.value(r), 1e-12);
        }
    }
}

TEST(SessionShares, PercentTexts) {
    EXPECT_EQ(shareText(2.0 / 3), QStringLiteral("67%"));
    EXPECT_EQ(shareText(0.005), QStringLiteral("1%"));
    EXPECT_EQ(shareText(0.0049), QStringLiteral("<1%"));
    EXPECT_EQ(shareText(1), QStringLiteral("100%"));
}

}  // namespace
}  // namespace tvl
