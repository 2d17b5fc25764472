/*
 * Checks the functions that parse a typed set and those that word its values, clocks, paces,
 * records and region shares. Many tests are tables: a row names its situation and holds the input
 * and the exact expected result, and one loop runs them all. The tests share only the constant
 * displays and tracking flags at the top. Wording is compared as whole strings, so a changed
 * message or rounding rule needs its rows changed too.
 */
#include "features/training/session/session_muscle_map.h"
#include "features/training/session/summary_texts.h"
#include "features/training/session/session_widgets.h"
#include "features/training/session/set_entry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tvl {
namespace {

using namespace std::chrono_literals;

// Sets are stored in kilograms and metres; a display decides only how they are typed and shown.
// kMi names km just like kKm, and its US system makes it miles.
const MeasurementDisplay kKg = MeasurementDisplay::forMass(UnitSystem::metric);
const MeasurementDisplay kLb = MeasurementDisplay::forMass(UnitSystem::usCustomary);
const MeasurementDisplay kKm(QStringLiteral("distance"), QStringLiteral("km"), UnitSystem::metric);
const MeasurementDisplay kMi(QStringLiteral("distance"), QStringLiteral("km"), UnitSystem::usCustomary);

// The flags are weight, reps, time and distance, the same order as the texts of a SetEntryText and
// the values of a SetEntry.
constexpr SetTracks kLift{true, true, false, false};
constexpr SetTracks kHold{false, false, true, false};
constexpr SetTracks kRun{false, false, true, true};
constexpr SetTracks kBodyweightTimed{false, true, true, false};

struct EntryCase {
    const char* name;
    SetTracks tracks;
    SetEntryText text;
    bool us = false;
    // A SetEntry means the texts are accepted, a QString is the message they are refused with.
    std::variant<SetEntry, QString> expected;
    SetEntryUse use = SetEntryUse::log;
};

TEST(SetEntry, ReadsAndChecksWhatTheExerciseRecords) {
    // 135 lb is stored as 135 × 0.45359237 = 61.23496995 kg, a bare 30 is 30 × 60 = 1800 s, and 1
    // mile is 1.609344 km, so 1609.344 m. An empty text is not a 0: a load or distance of 0 is
    // kept, but an empty weight is refused for a lift, and an empty time beside a distance is left
    // unset.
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
        {"a typed distance that does not read is refused, not dropped", kRun, {"", "", "20", "1.2.3"}, false,
         QStringLiteral("Could not read that distance. Try 5, or 2.5.")},
        {"a lone point is no distance either", kRun, {"", "", "", "."}, false,
         QStringLiteral("Could not read that distance. Try 5, or 2.5."), SetEntryUse::edit},
        {"an edit may clear both the time and the distance", kRun, {"", "", "", ""}, false,
         SetEntry{{}, {}, {}, {}}, SetEntryUse::edit},
        {"an edit still checks the reps", kLift, {"80", "", "", ""}, false,
         QStringLiteral("Enter the number of reps you did."), SetEntryUse::edit},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = readSetEntry(c.tracks, c.text, c.us ? kLb : kKg, c.us ? kMi : kKm, c.use);
        // A refused row ends in this branch, because got then holds a message and
        // std::get<SetEntry> further down would throw.
        if (const QString* message = std::get_if<QString>(&c.expected)) {
            ASSERT_TRUE(std::holds_alternative<QString>(got));
            EXPECT_EQ(std::get<QString>(got), *message);
            continue;
        }
        // The message is streamed only on failure, when got does hold a QString, so std::get does
        // not throw for a good row.
        ASSERT_TRUE(std::holds_alternative<SetEntry>(got)) << std::get<QString>(got).toStdString();
        const SetEntry& e = std::get<SetEntry>(got);
        const SetEntry& want = std::get<SetEntry>(c.expected);
        EXPECT_EQ(e.reps, want.reps);
        EXPECT_EQ(e.durationSeconds, want.durationSeconds);
        // Presence is settled first, since the comparison with a tolerance needs plain doubles and
        // an empty optional must not be dereferenced.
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
    // 1e400 is above the largest double, about 1.8e308, so it cannot be finite. The last text is
    // an ordinary finite number and is refused for its 13 characters.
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
    // 100 kg is 220.46 lb, shown with one decimal as 220.5, and 1650 s is 27 × 60 + 30, so 27:30.
    // A load appears only if the exercise tracks weight and the set has one: the 20 kg row shows
    // its reps alone, and the timed row tracks weight but has none to show.
    const struct {
        const char* name;
        SetLog set{};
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
    // Unknown mechanics fall back to the shorter rest, the same 90 s as isolation.
    e.mechanics = std::nullopt;
    EXPECT_EQ(restAfterSet(e), 90s);
}

TEST(CardioTexts, ClockAndSpokenForms) {
    // The two forms part at one hour. The clock gains an hours field and pads the minutes, so 1 h
    // 2 min 3 s is 1:02:03, while the spoken form goes on counting minutes: 60 + 2 gives 62. Only
    // 1 takes the singular; 0 is plural.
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
    // Pace is elapsed seconds over distance, rounded to whole seconds. 1650 s / 5 km = 330 s, or
    // 5:30, and per mile 330 × 1.609344 = 531.1 s, or 8:51. The distance is passed in kilometres
    // even when miles are shown. 719 s / 2 km = 359.5 rounds up to 360, which has to carry into
    // 6:00 and not read 5:60.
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
    // For the smallest distance, 60 / 1e-320 overflows to infinity, which has no clock form, so
    // that row expects the prompt for a missing distance.
    for (const auto& c : cases) {
        EXPECT_EQ(cardioPaceLine(c.km, c.elapsed, c.us ? kMi : kKm), c.expected) << c.name;
    }
}

TEST(SessionTexts, ElapsedAndRestTimes) {
    EXPECT_EQ(elapsedText(0ms), QStringLiteral("0:00"));
    // Fractions of a second are cut, not rounded: one millisecond short of an hour still reads
    // 59:59.
    EXPECT_EQ(elapsedText(59min + 59s + 999ms), QStringLiteral("59:59"));
    EXPECT_EQ(elapsedText(1h + 5s), QStringLiteral("1:00:05"));
    EXPECT_EQ(restRemainingText(90s), QStringLiteral("1:30"));
    EXPECT_EQ(restRemainingText(5s), QStringLiteral("0:05"));
    // The rest text has no hours field, unlike the elapsed text, so 61 minutes stay 61:00.
    EXPECT_EQ(restRemainingText(61min), QStringLiteral("61:00"));
}

TEST(SummaryTexts, Records) {
    // The first number is the new value, the second the one it beats.
    const NewRecord reps{RecordKind::maxReps, 12, 10, QStringLiteral("Bench press"), RecordUnit::reps};
    const NewRecord oneRm{RecordKind::estimatedOneRm, 102.5, 100, QStringLiteral("Squat"), RecordUnit::kg};
    const NewRecord halfRep{RecordKind::maxReps, 7.5, 7.25, QStringLiteral("Dip"), RecordUnit::reps};
    const NewRecord heaviest{RecordKind::maxWeight, 60, 55, QStringLiteral("Row"), RecordUnit::kg};
    const NewRecord volume{RecordKind::maxVolume, 800, 640, QStringLiteral("Row"), RecordUnit::kg};
    // 102.5 kg is 225.97 lb, which rounds to 226.0 and loses the zero, and 7.25 reps round up to
    // 7.3. The unit follows the new value but not the old one in brackets.
    const struct {
        NewRecord record;
        const MeasurementDisplay& mass;
        const char* expected;
    } lines[] = {
        {reps, kKg, "Bench press — most reps 12 (was 10)"},
        {oneRm, kKg, "Squat — estimated 1RM 102.5 kg (was 100)"},
        {oneRm, kLb, "Squat — estimated 1RM 226 lb (was 220.5)"},
        {halfRep, kKg, "Dip — most reps 7.5 (was 7.3)"},
        {heaviest, kKg, "Row — heaviest set 60 kg (was 55)"},
        {volume, kKg, "Row — most volume 800 kg (was 640)"},
    };
    for (const auto& c : lines) EXPECT_EQ(brokenRecordText(c.record, c.mass), QString::fromUtf8(c.expected));

    // A record without a previous value is a first one: it beat nothing, so it is worded as a
    // baseline.
    NewRecord firstBench{RecordKind::maxWeight, 80, std::nullopt, QStringLiteral("Bench press"), RecordUnit::kg};
    NewRecord firstBenchReps{RecordKind::maxReps, 8, std::nullopt, QStringLiteral("Bench press"), RecordUnit::reps};
    NewRecord firstCurl{RecordKind::maxWeight, 12, std::nullopt, QStringLiteral("Curl"), RecordUnit::kg};
    const QString baseline =
        QStringLiteral(" logged for the first time — these become the baseline to beat, not a record broken.");
    // The heading counts broken records and uses the first-time wording when there are none, so
    // reps with firstCurl reads 1 although the list holds two. Names come from the first records
    // alone, in list order; Bench press has two of them, for weight and for reps, and is named
    // once.
    const struct {
        const char* name;
        QList<NewRecord> records;
        QString heading;
        QString first;
    } panels[] = {
        {"one broken and one first", {reps, firstCurl}, QStringLiteral("1 personal record"),
         QStringLiteral("Curl") + baseline},
        {"only first records, each exercise once", {firstBench, firstBenchReps, firstCurl},
         QStringLiteral("First time logged"), QStringLiteral("Bench press, Curl") + baseline},
        {"only broken records", {reps, oneRm, heaviest}, QStringLiteral("3 personal records"), QString()},
    };
    for (const auto& c : panels) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recordsHeading(c.records), c.heading);
        EXPECT_EQ(firstRecordsText(c.records), c.first);
    }
}

TEST(SummaryTexts, ExerciseLinesAndMinutes) {
    auto set = [](SetKind kind, std::optional<double> load, std::optional<qint64> reps,
                  std::optional<qint64> seconds = std::nullopt, std::optional<double> metres = std::nullopt,
                  bool completed = true) {
        SetLog s{};
        s.setKind = kind;
        s.loadKg = load;
        s.reps = reps;
        s.durationSeconds = seconds;
        s.distanceMetres = metres;
        s.completed = completed;
        return s;
    };
    // Load and reps together go without a unit, 80×5, while a load alone keeps its unit and so
    // cannot be taken for a rep count. 1530 s is 25 × 60 + 30, so 25:30. AMRAP and back-off sets
    // count like working ones.
    const struct {
        const char* name;
        QList<SetLog> sets;
        bool us;
        const char* expected;
    } cases[] = {
        {"load and reps, bodyweight reps and a load alone",
         {set(SetKind::working, 80, 5), set(SetKind::amrap, std::nullopt, 12), set(SetKind::working, 20, std::nullopt)},
         false, "80×5, 12, 20 kg"},
        {"warm-ups and sets not completed do not count",
         {set(SetKind::warmUp, 40, 10), set(SetKind::working, 100, 3, std::nullopt, std::nullopt, false),
          set(SetKind::backoff, 60, 8)},
         false, "60×8"},
        {"a timed run with its distance", {set(SetKind::working, std::nullopt, std::nullopt, 1530, 5000)}, false,
         "25:30 · 5 km"},
        {"pounds and miles", {set(SetKind::working, 100, 5), set(SetKind::working, std::nullopt, std::nullopt, 600, 1609.344)},
         true, "220.5×5, 10:00 · 1 mi"},
        {"only warm-ups show nothing", {set(SetKind::warmUp, 40, 10)}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionExercise e{};
        e.sets = c.sets;
        EXPECT_EQ(exerciseLineText(e, c.us ? kLb : kKg, c.us ? kMi : kKm), QString::fromUtf8(c.expected));
    }

    // Start, end and the second argument are in milliseconds, the corrected length in seconds.
    // Minutes are cut, not rounded: 7,200,000 ms give 120, 2759 s give 45 and 3,599,999 ms give
    // 59.
    SessionDetail d{};
    d.session.startedAt = 0;
    d.session.endedAt = 2 * 3600 * 1000;
    EXPECT_EQ(summaryMinutes(d, 0), 120);
    d.session.durationSecondsAdjusted = 45 * 60 + 59;
    EXPECT_EQ(summaryMinutes(d, 0), 45) << "a corrected length wins over the start and end";
    // Both have to be cleared: a corrected length would win again, and an end would be used
    // instead of the passed time.
    d.session.durationSecondsAdjusted.reset();
    d.session.endedAt.reset();
    EXPECT_EQ(summaryMinutes(d, 59 * 60 * 1000 + 59999), 59) << "an open session runs to now";
}

TEST(SessionShares, DividesTheWorkOverTheRegions) {
    using R = BodyRegion;
    // A share is a region's work over the total: 800 / 1200 = 2/3 and 400 / 1200 = 1/3. Intensity
    // is measured against the largest known region, so arms get 400 / 800 = 0.5. An unknown key
    // still counts in the total: hands 2 and calves 2 leave calves a share of 2 / 4 = 0.5, yet
    // full intensity. Without a known region or with a total of zero there is no result.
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
        // The loop below visits the expected regions only, so an extra region in the result would
        // go unnoticed without this comparison.
        EXPECT_EQ(got->intensities.keys(), c.expected->intensities.keys());
        for (R r : c.expected->intensities.keys()) {
            EXPECT_NEAR(got->intensities.value(r), c.expected->intensities.value(r), 1e-12);
        }
    }
}

TEST(SessionShares, PercentTexts) {
    EXPECT_EQ(shareText(2.0 / 3), QStringLiteral("67%"));
    EXPECT_EQ(shareText(0.005), QStringLiteral("1%"));
    // 0.49% would round to 0% and read as no work at all, hence the separate form; 0.5% already
    // rounds up to 1%.
    EXPECT_EQ(shareText(0.0049), QStringLiteral("<1%"));
    EXPECT_EQ(shareText(1), QStringLiteral("100%"));
}

}  // namespace
}  // namespace tvl
