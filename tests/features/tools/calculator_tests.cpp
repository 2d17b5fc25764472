#include "features/tools/macro_calculator_screen.h"
#include "features/tools/one_rep_max_screen.h"
#include "features/tools/pace_calculator_screen.h"
#include "features/tools/plate_calculator_screen.h"
#include "features/tools/tool_fixture.h"
#include "features/tools/unit_converter_screen.h"
#include "features/tools/warm_up_screen.h"
#include "platform/ui/chips.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/segmented_button.h"
#include "platform/ui/switch_row.h"

#include <QComboBox>

namespace tvl::test {
namespace {

constexpr UnitSystem kCalculatorMetric = UnitSystem::metric;
constexpr UnitSystem kCalculatorUs = UnitSystem::usCustomary;

class CalculatorTest : public ToolTest {
protected:
    void chooseChip(const QString& name) { click(byName<TvlChip>(page_, name)); }
    void flip(const QString& switchRow) { click(byName<SwitchRow>(page_, switchRow)); }
    void segment(const QString& name, int index) {
        click(byName<SegmentedButton>(page_, name)->findChild<QWidget*>(QStringLiteral("segment_%1").arg(index)));
    }
    // The texts of the visible widgets named name_0, name_1, ...
    QStringList series(const QString& prefix) const {
        QStringList out;
        for (int i = 0;; ++i) {
            auto* w = page_->findChild<QWidget*>(prefix + QString::number(i));
            if (!w || !w->isVisibleTo(page_)) return out;
            out << detail::shownText(w);
        }
    }
};

// --- plate calculator -------------------------------------------------------------------------------------------

TEST_F(CalculatorTest, PlateCalculatorLoadsTheBarOrSaysWhyItCannot) {
    const struct {
        const char* name;
        UnitSystem system;
        const char* target;
        int bar;  // the chip to tap first, or -1 for the bar the page opens with
        bool fractional;
        QStringList perSide;  // empty for "nothing" or no card
        const char* total;    // "" when there is no card
        const char* mismatch;
        const char* tooHeavy;
    } cases[] = {
        {"exact", kCalculatorMetric, "100", -1, false, {"25", "15"}, "Loaded bar: 100 kg", "", ""},
        {"under", kCalculatorMetric, "101", -1, false, {"25", "15"}, "Loaded bar: 100 kg",
         "You asked for 101 kg. These plates cannot make that exactly; this is 1 kg under.", ""},
        {"fractional plates", kCalculatorMetric, "101", -1, true, {"25", "15", "0.5"}, "Loaded bar: 101 kg", "", ""},
        {"the bar alone", kCalculatorMetric, "20", -1, false, {}, "Loaded bar: 20 kg", "", ""},
        {"bar too heavy", kCalculatorMetric, "15", -1, false, {}, "", "",
         "The bar alone is 20 kg, which is already more than the target."},
        {"no bar", kCalculatorMetric, "0", 4, false, {}, "Loaded bar: 0 kg", "", ""},
        {"a lighter bar", kCalculatorMetric, "60", 1, false, {"20", "2.5"}, "Loaded bar: 60 kg", "", ""},
        {"pounds", kCalculatorUs, "135", -1, false, {"45"}, "Loaded bar: 135 lb", "", ""},
        {"pounds, fractional", kCalculatorUs, "137.5", -1, true, {"45", "1.25"}, "Loaded bar: 137.5 lb", "", ""},
        {"pounds, 35 lb bar", kCalculatorUs, "101", 1, false, {"25", "5", "2.5"}, "Loaded bar: 100 lb",
         "You asked for 101 lb. These plates cannot make that exactly; this is 1 lb under.", ""},
        {"empty", kCalculatorMetric, "", -1, false, {}, "", "", ""},
        {"two points", kCalculatorMetric, "1.0.0", -1, false, {}, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open<PlateCalculatorScreen>(c.system);
        if (c.bar >= 0) chooseChip(QStringLiteral("plateBar_%1").arg(c.bar));
        if (c.fractional) flip(QStringLiteral("plateFractional"));
        type(QStringLiteral("plateTarget"), QLatin1String(c.target));
        const bool card = *c.total != 0;
        EXPECT_EQ(shown(QStringLiteral("plateResult")), card);
        EXPECT_EQ(shown(QStringLiteral("plateBarTooHeavy")), *c.tooHeavy != 0);
        if (*c.tooHeavy) {
            EXPECT_EQ(byName<NoteBox>(page_, QStringLiteral("plateBarTooHeavy"))->text(), QLatin1String(c.tooHeavy));
        }
        if (!card) continue;
        EXPECT_EQ(series(QStringLiteral("plate_")), c.perSide);
        EXPECT_EQ(shown(QStringLiteral("plateNothing")), c.perSide.isEmpty());
        EXPECT_EQ(text(QStringLiteral("plateTotal")), QLatin1String(c.total));
        EXPECT_EQ(shown(QStringLiteral("plateMismatch")), *c.mismatch != 0);
        if (*c.mismatch) {
            EXPECT_EQ(text(QStringLiteral("plateMismatch")), QLatin1String(c.mismatch));
        }
    }
}

TEST_F(CalculatorTest, PlateCalculatorOpensOnTheBarOfTheUnitSystem) {
    const struct {
        UnitSystem system;
        const char* selected;
        const char* subtitle;
    } cases[] = {
        {kCalculatorMetric, "20 kg", "0.5 kg and 0.25 kg, for jumps smaller than 2.5 kg"},
        {kCalculatorUs, "45 lb", "1.25 lb and 0.5 lb, for jumps smaller than 5 lb"},
    };
    for (const auto& c : cases) {
        open<PlateCalculatorScreen>(c.system);
        EXPECT_EQ(byName<TvlChip>(page_, QStringLiteral("plateBar_0"))->text(), QLatin1String(c.selected));
        EXPECT_TRUE(byName<TvlChip>(page_, QStringLiteral("plateBar_0"))->isChecked());
        EXPECT_EQ(byName<SwitchRow>(page_, QStringLiteral("plateFractional"))->subtitle(), QLatin1String(c.subtitle));
        EXPECT_EQ(edit(QStringLiteral("plateTarget"))->text(), QStringLiteral("100"));
    }
}

TEST_F(CalculatorTest, PlateCalculatorRefusesTargetsBeyondItsCap) {
    const struct {
        UnitSystem system;
        const char* target;
        const char* note;
    } cases[] = {
        {kCalculatorMetric, "1000", ""},
        {kCalculatorMetric, "1000.5", "Targets above 1000 kg are not worked out."},
        {kCalculatorUs, "99999999999999999999", "Targets above 2500 lb are not worked out."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        auto* screen = open<PlateCalculatorScreen>(c.system);
        type(QStringLiteral("plateTarget"), QLatin1String(c.target));
        EXPECT_EQ(byName<ToolField>(page_, QStringLiteral("plateTarget"))->note(), QLatin1String(c.note));
        EXPECT_EQ(screen->loading().has_value(), *c.note == 0);
        EXPECT_EQ(shown(QStringLiteral("plateResult")), *c.note == 0);
    }
    // Within the cap the plates per side stay few.
    auto* screen = open<PlateCalculatorScreen>(kCalculatorMetric);
    type(QStringLiteral("plateTarget"), QStringLiteral("1000"));
    ASSERT_TRUE(screen->loading());
    EXPECT_EQ(screen->loading()->perSide.size(), 20);
}

// --- warm-up sets -----------------------------------------------------------------------------------------------

TEST(WarmUpSetLabel, NamesRepsAndShare) {
    const struct {
        WarmUpSet set;
        const char* label;
    } cases[] = {
        {{40, 8, 0.4}, "8 reps \u00b7 40%"},
        {{90, 1, 0.9}, "1 rep \u00b7 90%"},
        {{20, 10, 0}, "10 reps \u00b7 empty bar"},
        {{20, 1, 0}, "1 reps \u00b7 empty bar"},
        {{50, 3, 0.625}, "3 reps \u00b7 63%"},
    };
    for (const auto& c : cases) EXPECT_EQ(warmUpSetLabel(c.set), QString::fromUtf8(c.label)) << c.label;
}

TEST_F(CalculatorTest, WarmUpRampsToTheWorkingWeight) {
    open<WarmUpScreen>(kCalculatorMetric);
    EXPECT_EQ(text(QStringLiteral("warmUpPrompt")), QStringLiteral("Enter a working weight to see a ramp."));
    type(QStringLiteral("warmUpWorking"), QStringLiteral("100"));
    const QStringList loads = {"20 kg", "40 kg", "60 kg", "75 kg", "90 kg", "100 kg"};
    const QStringList labels = {"10 reps \u00b7 empty bar", "8 reps \u00b7 40%", "5 reps \u00b7 60%",
                                "3 reps \u00b7 75%", "1 rep \u00b7 90%", "working set"};
    for (int i = 0; i < loads.size(); ++i) {
        const QString row = QStringLiteral("warmUpRow_%1").arg(i + 1);
        EXPECT_EQ(text(row + QStringLiteral("_load")), loads[i]) << i;
        EXPECT_EQ(text(row + QStringLiteral("_label")), labels[i]) << i;
    }
    EXPECT_TRUE(text(QStringLiteral("warmUpNote_0")).startsWith(QStringLiteral("\u00b7 ")));

    // Without a bar the four steps are rows 1 to 4 and the working set row 5; the bar's text waits hidden.
    flip(QStringLiteral("warmUpBarbell"));
    EXPECT_FALSE(shown(QStringLiteral("warmUpBar")));
    EXPECT_EQ(text(QStringLiteral("warmUpRow_1_load")), QStringLiteral("40 kg"));
    EXPECT_EQ(text(QStringLiteral("warmUpRow_5_label")), QStringLiteral("working set"));
    flip(QStringLiteral("warmUpBarbell"));
    EXPECT_EQ(edit(QStringLiteral("warmUpBar"))->text(), QStringLiteral("20"));
}

TEST_F(CalculatorTest, WarmUpShowsWhyThereIsNoRamp) {
    const struct {
        const char* working;
        const char* step;
        const char* note;  // "" for the prompt
    } cases[] = {
        {"", "2.5", ""},
        {".", "2.5", ""},
        {"0", "2.5", "A warm-up ramp needs a working load to ramp towards."},
        {"100", "", "A warm-up ramp needs to know the smallest weight change your equipment can make, so every set "
                    "is one you can actually load."},
        {"100", "0", "A warm-up ramp needs to know the smallest weight change your equipment can make, so every set "
                     "is one you can actually load."},
        {"15", "2.5", "Your working load of 15 kg is lighter than the empty bar of 20 kg, so it cannot be loaded on "
                      "it. Check the bar's weight, or turn off Barbell movement for dumbbells, machines and cables."},
        {"25", "2.5", "Your working load of 25 kg is close enough to the empty bar that a ramp would not add "
                      "anything. Do a set or two at the working weight instead."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.working);
        open<WarmUpScreen>(kCalculatorMetric);
        type(QStringLiteral("warmUpWorking"), QLatin1String(c.working));
        type(QStringLiteral("warmUpStep"), QLatin1String(c.step));
        EXPECT_EQ(page_->findChild<QWidget*>(QStringLiteral("warmUpRow_1")), nullptr);
        if (*c.note) {
            EXPECT_EQ(text(QStringLiteral("warmUpNote_0")), QLatin1String(c.note));
        }
        else EXPECT_TRUE(shown(QStringLiteral("warmUpPrompt")));
    }
}

TEST_F(CalculatorTest, WarmUpReadsPoundsInUsUnits) {
    open<WarmUpScreen>(kCalculatorUs);
    EXPECT_EQ(byName<ToolField>(page_, QStringLiteral("warmUpWorking"))->label(), QStringLiteral("Working weight (lb)"));
    EXPECT_EQ(byName<ToolField>(page_, QStringLiteral("warmUpBar"))->label(), QStringLiteral("Empty bar (lb)"));
    type(QStringLiteral("warmUpWorking"), QStringLiteral("200"));
    EXPECT_EQ(text(QStringLiteral("warmUpRow_1_load")), QStringLiteral("20 lb"));
    EXPECT_TRUE(text(QStringLiteral("warmUpRow_2_load")).endsWith(QStringLiteral(" lb")));
}

// --- one-rep max ------------------------------------------------------------------------------------------------

TEST_F(CalculatorTest, OneRepMaxShowsEveryFormulaAndTheirRange) {
    const struct {
        UnitSystem system;
        const char* weight;
        QStringList values;  // Epley, Brzycki, Lombardi, O'Conner, Wathen
        const char* range;
        const char* spread;
    } cases[] = {
        {kCalculatorMetric,
         "100",
         {"116.7 kg", "112.5 kg", "117.5 kg", "112.5 kg", "116.6 kg"},
         "112.5 \u2013 117.5 kg",
         "a spread of 5 kg between methods"},
        {kCalculatorUs,
         "225",
         {"262.5 lb", "253.1 lb", "264.3 lb", "253.1 lb", "262.3 lb"},
         "253.1 \u2013 264.3 lb",
         "a spread of 11.2 lb between methods"},
    };
    const QStringList rows = {"Epley", "Brzycki", "Lombardi", "OConner", "Wathen"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weight);
        open<OneRepMaxScreen>(c.system);
        type(QStringLiteral("ormWeight"), QLatin1String(c.weight));
        for (int i = 0; i < rows.size(); ++i)
            EXPECT_EQ(text(QStringLiteral("ormRow_") + rows[i] + QStringLiteral("_value")), c.values[i]) << rows[i].toStdString();
        EXPECT_EQ(text(QStringLiteral("ormRange")), QString::fromUtf8(c.range));
        EXPECT_EQ(text(QStringLiteral("ormSpreadLine")), QLatin1String(c.spread));
        EXPECT_FALSE(shown(QStringLiteral("ormRepsNote")));
        EXPECT_FALSE(text(QStringLiteral("ormRow_Epley_citation")).isEmpty());
    }
}

TEST_F(CalculatorTest, CalculatorsRefuseFiguresBeyondWhatTheirKindCanBeBesideTheField) {
    enum class Tool { oneRepMax, macros };
    const struct {
        const char* name;
        Tool tool;
        UnitSystem system;
        const char* field;
        const char* typed;
        const char* note;
        const char* main;  // what the macro result says instead of a split
    } cases[] = {
        {"one-rep max", Tool::oneRepMax, kCalculatorMetric, "ormWeight", "99999",
         "Enter 0 to 1000 kg: heavier than any bar is loaded.", ""},
        {"one-rep max in pounds", Tool::oneRepMax, kCalculatorUs, "ormWeight", "2501",
         "Enter 0 to 2500 lb: heavier than any bar is loaded.", ""},
        {"macro target", Tool::macros, kCalculatorMetric, "macroCalories", "99999999",
         "Enter 0 to 20000: more than anyone eats in a day.", "Type a calorie target."},
        {"macro share", Tool::macros, kCalculatorMetric, "macroProteinPct", "150", "Enter 0 to 100: a share of the day's energy.",
         "Type all three percentages."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tool == Tool::oneRepMax) {
            open<OneRepMaxScreen>(c.system);
        } else {
            open<MacroCalculatorScreen>(c.system);
            type(QStringLiteral("macroCalories"), QStringLiteral("2000"));
        }
        type(QLatin1String(c.field), QLatin1String(c.typed));
        EXPECT_EQ(byName<ToolField>(page_, QLatin1String(c.field))->note(), QLatin1String(c.note));
        if (c.tool == Tool::oneRepMax) {
            EXPECT_EQ(page_->findChild<QWidget*>(QStringLiteral("ormRange")), nullptr);
        } else {
            EXPECT_EQ(text(QStringLiteral("macroMain")), QLatin1String(c.main));
        }
    }
    // Within the range the note goes again.
    open<OneRepMaxScreen>(kCalculatorMetric);
    type(QStringLiteral("ormWeight"), QStringLiteral("99999"));
    type(QStringLiteral("ormWeight"), QStringLiteral("1000"));
    EXPECT_EQ(byName<ToolField>(page_, QStringLiteral("ormWeight"))->note(), QString());
    EXPECT_FALSE(text(QStringLiteral("ormRange")).isEmpty());
}

TEST_F(CalculatorTest, OneRepMaxNotesDependOnTheReps) {
    const struct {
        const char* weight;
        const char* reps;
        const char* note;  // "" for none
        bool estimates;
        bool beyond;
    } cases[] = {
        {"100", "1", "A completed single is a tested maximum, not an estimate. Every formula returns the weight you "
                     "lifted.", true, false},
        {"100", "13", "Above 12 reps these equations were never validated, and the numbers below diverge sharply. "
                      "Treat them as arithmetic, not as a prediction.", true, false},
        {"100", "31", "Above 12 reps these equations were never validated, and the numbers below diverge sharply. "
                      "Treat them as arithmetic, not as a prediction.", false, true},
        {"100", "0", "", false, false},
        {"100", "", "", false, false},
        {"0", "5", "", false, false},
        {"0", "1", "A completed single is a tested maximum, not an estimate. Every formula returns the weight you "
                   "lifted.", false, false},
        {"1.0.0", "13", "Above 12 reps these equations were never validated, and the numbers below diverge sharply. "
                        "Treat them as arithmetic, not as a prediction.", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.weight) + " x " + c.reps);
        auto* screen = open<OneRepMaxScreen>(kCalculatorMetric);
        type(QStringLiteral("ormWeight"), QLatin1String(c.weight));
        type(QStringLiteral("ormReps"), QLatin1String(c.reps));
        EXPECT_EQ(shown(QStringLiteral("ormRepsNote")), *c.note != 0);
        if (*c.note) {
            EXPECT_EQ(byName<NoteBox>(page_, QStringLiteral("ormRepsNote"))->text(), QLatin1String(c.note));
        }
        EXPECT_EQ(!screen->estimates().isEmpty(), c.estimates);
        EXPECT_EQ(shown(QStringLiteral("ormResult")), c.estimates);
        EXPECT_EQ(shown(QStringLiteral("ormBeyondNote")), c.beyond);
    }
    // One rep: every formula gives the weight, and a range without spread.
    open<OneRepMaxScreen>(kCalculatorMetric);
    type(QStringLiteral("ormReps"), QStringLiteral("1"));
    EXPECT_EQ(text(QStringLiteral("ormRange")), QStringLiteral("100 \u2013 100 kg"));
    EXPECT_EQ(page_->findChild<QWidget*>(QStringLiteral("ormSpreadLine")), nullptr);
}

// --- pace and speed ---------------------------------------------------------------------------------------------

TEST(PaceText, RoundsToTheSecondAndNeverWritesHours) {
    const std::pair<double, const char*> cases[] = {
        {90, "1:30"}, {4500, "75:00"}, {298.6, "4:59"}, {299.5, "5:00"}, {0, "0:00"}, {59.4, "0:59"}};
    for (const auto& [s, text] : cases) EXPECT_EQ(paceText(s), QString::fromLatin1(text)) << s;
    EXPECT_EQ(paceText(1e300), std::nullopt);
}

TEST_F(CalculatorTest, PaceWorksOutWhicheverOfTheThreeIsChosen) {
    const struct {
        const char* name;
        UnitSystem system;
        int solve;  // 0 pace, 1 time, 2 distance
        const char* distance;
        const char* h;
        const char* min;
        const char* s;
        const char* paceMin;
        const char* paceS;
        const char* result;
        const char* second;  // "" when hidden
    } cases[] = {
        {"defaults", kCalculatorMetric, 0, "5", "0", "25", "0", "5", "0", "5:00 / km", "12.00 km/h"},
        {"defaults, time", kCalculatorMetric, 1, "5", "0", "25", "0", "5", "0", "25:00", "at 5:00 / km"},
        {"defaults, distance", kCalculatorMetric, 2, "5", "0", "25", "0", "5", "0", "5.00 km", "at 5:00 / km"},
        {"marathon", kCalculatorMetric, 0, "42.195", "3", "30", "0", "5", "0", "4:59 / km", "12.06 km/h"},
        {"half marathon time", kCalculatorMetric, 1, "21.0975", "0", "0", "0", "5", "0", "1:45:29", "at 5:00 / km"},
        {"miles", kCalculatorUs, 0, "3.1", "0", "25", "0", "5", "0", "8:04 / mi", "7.44 mph"},
        {"no time", kCalculatorMetric, 0, "5", "", "0", "", "5", "0", "Fill in the other two.", ""},
        {"no pace", kCalculatorMetric, 1, "5", "0", "25", "0", "0", "0", "Fill in the other two.", ""},
        {"no pace for distance", kCalculatorMetric, 2, "5", "0", "25", "0", "", "", "Fill in the other two.", ""},
        {"zero distance, pace", kCalculatorMetric, 0, "0", "0", "25", "0", "5", "0", "Fill in the other two.", ""},
        {"zero distance, time", kCalculatorMetric, 1, "0", "0", "25", "0", "5", "0", "00:00", "at 5:00 / km"},
        {"ninety seconds a km", kCalculatorMetric, 1, "2", "0", "0", "0", "0", "90", "03:00", "at 1:30 / km"},
        {"too large", kCalculatorMetric, 1, "99999999999999999999", "0", "0", "0", "5", "0", "Too large to work out.",
         "at 5:00 / km"},
        // Thirty billion kilometres: a time beyond what the clock text counts.
        {"time beyond the clock", kCalculatorMetric, 1, "99999999999", "0", "0", "0", "5", "0",
         "Too large to work out.", "at 5:00 / km"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open<PaceCalculatorScreen>(c.system);
        segment(QStringLiteral("paceSolve"), c.solve);
        const std::pair<const char*, const char*> fields[] = {
            {"paceDistance", c.distance}, {"paceTimeHours", c.h},       {"paceTimeMinutes", c.min},
            {"paceTimeSeconds", c.s},     {"pacePaceMinutes", c.paceMin}, {"pacePaceSeconds", c.paceS}};
        for (const auto& [field, value] : fields)
            if (edit(QLatin1String(field))->isVisible()) type(QLatin1String(field), QLatin1String(value));
        EXPECT_EQ(text(QStringLiteral("paceResult")), QLatin1String(c.result));
        EXPECT_EQ(shown(QStringLiteral("paceSecondLine")), *c.second != 0);
        if (*c.second) {
            EXPECT_EQ(text(QStringLiteral("paceSecondLine")), QLatin1String(c.second));
        }
    }
}

TEST_F(CalculatorTest, PaceHidesTheChosenRowAndKeepsItsText) {
    open<PaceCalculatorScreen>(kCalculatorUs);
    EXPECT_FALSE(shown(QStringLiteral("pacePace")));
    EXPECT_EQ(byName<ToolField>(page_, QStringLiteral("paceDistance"))->unit(), QStringLiteral("mi"));
    segment(QStringLiteral("paceSolve"), 2);
    EXPECT_FALSE(shown(QStringLiteral("paceDistance")));
    EXPECT_TRUE(shown(QStringLiteral("pacePace")));
    EXPECT_EQ(page_->findChild<QWidget*>(QStringLiteral("pacePace"))->findChild<QLabel*>()->text(),
              QStringLiteral("PACE PER MI"));
    segment(QStringLiteral("paceSolve"), 0);
    EXPECT_EQ(edit(QStringLiteral("paceDistance"))->text(), QStringLiteral("5"));
}

// --- unit converter ---------------------------------------------------------------------------------------------

TEST_F(CalculatorTest, UnitConverterConvertsThroughTheBaseUnit) {
    const struct {
        int family;
        const char* from;
        const char* to;
        const char* value;
        const char* result;
    } cases[] = {
        {0, "kg", "lb", "1", "2.205"},     {0, "lb", "kg", "1", "0.45359"},  {0, "kg", "lb", "100", "220.5"},
        {0, "st", "kg", "1", "6.35"},      {0, "kg", "kg", "0.001", "0.001"}, {0, "oz", "g", "1", "28.35"},
        {2, "km", "mi", "5", "3.107"},     {2, "mi", "km", "1", "1.609"},    {1, "ft", "cm", "6", "182.9"},
        {1, "cm", "ft", "180", "5.906"},   {3, "cup", "ml", "1", "236.6"},   {3, "tsp", "ml", "0.5", "2.464"},
        {4, "kcal", "kJ", "1000", "4184"}, {4, "kJ", "kcal", "4184", "1000"}, {2, "yd", "m", "0", "0"},
        {0, "kg", "lb", "", "\u2014"},     {0, "kg", "lb", "1.2.3", "\u2014"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " " + c.from + " to " + c.to);
        open<UnitConverterScreen>(kCalculatorMetric);
        chooseChip(QStringLiteral("unitFamily_%1").arg(c.family));
        auto* from = byName<QComboBox>(page_, QStringLiteral("unitFrom"));
        auto* to = byName<QComboBox>(page_, QStringLiteral("unitTo"));
        from->setCurrentIndex(from->findText(QLatin1String(c.from)));
        Q_EMIT from->activated(from->currentIndex());
        to->setCurrentIndex(to->findText(QLatin1String(c.to)));
        Q_EMIT to->activated(to->currentIndex());
        type(QStringLiteral("unitValue"), QLatin1String(c.value));
        EXPECT_EQ(text(QStringLiteral("unitResult")), QString::fromUtf8(c.result));
    }
}

TEST_F(CalculatorTest, UnitConverterSwapsAndResetsUnitsWithTheFamily) {
    open<UnitConverterScreen>(kCalculatorMetric);
    EXPECT_EQ(text(QStringLiteral("unitResult")), QStringLiteral("2.205"));
    click(byName<IconButton>(page_, QStringLiteral("unitSwap")));
    EXPECT_EQ(byName<QComboBox>(page_, QStringLiteral("unitFrom"))->currentText(), QStringLiteral("lb"));
    EXPECT_EQ(text(QStringLiteral("unitResult")), QStringLiteral("0.45359"));
    chooseChip(QStringLiteral("unitFamily_2"));
    EXPECT_EQ(byName<QComboBox>(page_, QStringLiteral("unitFrom"))->currentText(), QStringLiteral("km"));
    EXPECT_EQ(byName<QComboBox>(page_, QStringLiteral("unitTo"))->currentText(), QStringLiteral("mi"));
    chooseChip(QStringLiteral("unitFamily_0"));
    EXPECT_EQ(byName<QComboBox>(page_, QStringLiteral("unitFrom"))->currentText(), QStringLiteral("kg"));
    EXPECT_EQ(edit(QStringLiteral("unitValue"))->text(), QStringLiteral("1"));
}

TEST(FormatConverted, ChoosesDecimalsByMagnitude) {
    const std::pair<double, const char*> cases[] = {
        {0, "0"},       {1234.5, "1235"}, {123.46, "123.5"}, {1.23456, "1.235"}, {0.123456, "0.12346"},
        {-2.5, "-2.5"}, {1e22, "1e+22"},  {2.0, "2"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(formatConverted(v), QLatin1String(text)) << v;
}

// --- macro calculator -------------------------------------------------------------------------------------------

TEST(MacroSplit, ScalesThePercentagesToFillTheTarget) {
    const QString warn = QStringLiteral(
        "%, so they have been scaled to fill the target. The proportions are yours; only the total was adjusted.");
    const struct {
        std::optional<double> kcal, p, c, f;
        const char* main;
        QString note;
        const char* working;
    } cases[] = {
        {2000, 30, 40, 30, "150 g protein \u00b7 200 g carbs \u00b7 67 g fat", {},
         "protein 2000 \u00d7 30% \u00f7 4  \u00b7  carbs 2000 \u00d7 40% \u00f7 4  \u00b7  fat 2000 \u00d7 30% \u00f7 9"},
        {2000, 30, 40, 40, "136 g protein \u00b7 182 g carbs \u00b7 81 g fat", QStringLiteral("Those come to 110") + warn,
         "protein 2000 \u00d7 27% \u00f7 4  \u00b7  carbs 2000 \u00d7 36% \u00f7 4  \u00b7  fat 2000 \u00d7 36% \u00f7 9"},
        {2000, 25, 50, 25.6, nullptr, QStringLiteral("Those come to 101") + warn, nullptr},
        {2000, 25, 50, 25.4, nullptr, {}, nullptr},
        {0, 30, 40, 30, "Type a calorie target.", {}, ""},
        {std::nullopt, 30, 40, 30, "Type a calorie target.", {}, ""},
        {2000, 0, 0, 0, "Those percentages come to nothing.", {}, ""},
        {2000, 30, std::nullopt, 30, "Type all three percentages.", {}, ""},
    };
    for (const auto& c : cases) {
        const MacroResult r = splitTarget(c.kcal, c.p, c.c, c.f);
        if (c.main) {
            EXPECT_EQ(r.main, QString::fromUtf8(c.main));
        }
        EXPECT_EQ(r.note, c.note) << r.main.toStdString();
        if (c.working) {
            EXPECT_EQ(r.working, QString::fromUtf8(c.working));
        }
    }
}

TEST(MacroGrams, AddsTheGivenMacrosUp) {
    const struct {
        std::optional<double> p, c, f;
        const char* main;
        const char* working;
    } cases[] = {
        {150, 200, 67, "2003 kcal", "150 \u00d7 4 = 600  \u00b7  200 \u00d7 4 = 800  \u00b7  67 \u00d7 9 = 603"},
        {std::nullopt, std::nullopt, 10.5, "95 kcal", "11 \u00d7 9 = 95"},
        {std::nullopt, std::nullopt, std::nullopt, "Type some grams.", ""},
    };
    for (const auto& c : cases) {
        const MacroResult r = addUpGrams(c.p, c.c, c.f);
        EXPECT_EQ(r.main, QString::fromUtf8(c.main));
        EXPECT_EQ(r.working, QString::fromUtf8(c.working));
    }
}

TEST_F(CalculatorTest, MacroCalculatorFollowsTypingAndKeepsBothModes) {
    open<MacroCalculatorScreen>(kCalculatorMetric);
    EXPECT_EQ(text(QStringLiteral("macroMain")), QStringLiteral("Type a calorie target."));
    type(QStringLiteral("macroCalories"), QStringLiteral("2000"));
    EXPECT_EQ(text(QStringLiteral("macroMain")), QStringLiteral("150 g protein \u00b7 200 g carbs \u00b7 67 g fat"));
    EXPECT_FALSE(shown(QStringLiteral("macroNote")));
    segment(QStringLiteral("macroMode"), 1);
    EXPECT_FALSE(shown(QStringLiteral("macroCalories")));
    EXPECT_EQ(text(QStringLiteral("macroMain")), QStringLiteral("Type some grams."));
    type(QStringLiteral("macroFatG"), QStringLiteral("10.5"));
    EXPECT_EQ(text(QStringLiteral("macroMain")), QStringLiteral("95 kcal"));
    segment(QStringLiteral("macroMode"), 0);
    EXPECT_EQ(edit(QStringLiteral("macroCalories"))->text(), QStringLiteral("2000"));
    EXPECT_EQ(text(QStringLiteral("macroMain")), QStringLiteral("150 g protein \u00b7 200 g carbs \u00b7 67 g fat"));
}

}  // namespace
}  // namespace tvl::test
