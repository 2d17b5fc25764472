#include "features/common/evidence_badge.h"
#include "features/tools/body_calculators_screen.h"
#include "features/tools/tool_fixture.h"
#include "platform/text/number_format.h"
#include "platform/ui/chips.h"
#include "platform/ui/segmented_button.h"
#include "support/screen_check.h"

#include <QCoreApplication>
#include <QDir>

namespace tvl::test {
namespace {

constexpr UnitSystem kBodyMetric = UnitSystem::metric;
constexpr UnitSystem kBodyUs = UnitSystem::usCustomary;

// --- the unit rule of prefilled fields ----------------------------------------------------------------------------

TEST(BodyFieldSync, FollowsTheUnitSystemAndFillsFromStoredValuesOnlyWhenItMust) {
    using Rule = std::optional<UnitSystem> (*)(QString&, std::optional<UnitSystem>, UnitSystem, std::optional<double>);
    const struct {
        const char* name;
        Rule rule;
        const char* text;
        std::optional<UnitSystem> previous;
        UnitSystem current;
        std::optional<double> stored;
        const char* expectedText;
        std::optional<UnitSystem> remembered;
    } cases[] = {
        {"a stored height fills a field never written", syncLengthField, "", std::nullopt, kBodyMetric, 180.4, "180",
         kBodyMetric},
        {"a stored weight, one decimal", syncMassField, "", std::nullopt, kBodyMetric, 80, "80.0", kBodyMetric},
        {"nothing stored leaves the field unwritten", syncLengthField, "", std::nullopt, kBodyMetric, std::nullopt, "",
         std::nullopt},
        {"text typed before the stored value arrives is replaced", syncMassField, "95", std::nullopt, kBodyMetric, 80,
         "80.0", kBodyMetric},
        {"centimetres become inches", syncLengthField, "180", kBodyMetric, kBodyUs, 180.4, "70.9", kBodyUs},
        {"kilograms become pounds", syncMassField, "80.0", kBodyMetric, kBodyUs, 80, "176.4", kBodyUs},
        {"inches back to centimetres", syncLengthField, "70.9", kBodyUs, kBodyMetric, 180.4, "180", kBodyMetric},
        {"pounds back to kilograms", syncMassField, "176.4", kBodyUs, kBodyMetric, 80, "80.0", kBodyMetric},
        {"an emptied field refills from the stored value", syncMassField, "", kBodyMetric, kBodyUs, 80, "176.4",
         kBodyUs},
        {"a field that holds no number refills too", syncLengthField, ".", kBodyMetric, kBodyUs, 84.6, "33.3", kBodyUs},
        {"a stored waist in inches", syncLengthField, "", std::nullopt, kBodyUs, 84.6, "33.3", kBodyUs},
        {"a stored waist in centimetres", syncLengthField, "", std::nullopt, kBodyMetric, 84.6, "85", kBodyMetric},
        {"the same system leaves typed text alone", syncMassField, "72.5", kBodyMetric, kBodyMetric, 80, "72.5",
         kBodyMetric},
        {"no number and nothing stored keeps the old system", syncMassField, "", kBodyMetric, kBodyUs, std::nullopt, "",
         kBodyMetric},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = QLatin1String(c.text);
        EXPECT_EQ(c.rule(text, c.previous, c.current, c.stored), c.remembered);
        EXPECT_EQ(text, QLatin1String(c.expectedText));
    }
}

// --- the screen ----------------------------------------------------------------------------------------------------

// The unit system, the primary profile and the latest readings as the test sets them; the profile loads only when
// the test delivers it.
class UnitsNotifier final : public Notifier<UnitSystem> {
public:
    UnitSystem build(Ref&) override { return kBodyMetric; }
    void set(UnitSystem system) { setState(system); }
};
class LatestNotifier final : public Notifier<QMap<QString, double>> {
public:
    QMap<QString, double> build(Ref&) override { return {}; }
    void set(QMap<QString, double> latest) { setState(std::move(latest)); }
};
const NotifierProvider<UnitsNotifier> testUnits("testUnits");
const NotifierProvider<LatestNotifier> testLatest("testLatest");

struct ProfileFeed {
    std::function<void(const std::optional<UserProfile>&)> push;
};

UserProfile profileOf(std::optional<double> heightCm, SexValue sex, std::optional<QDate> birth = std::nullopt) {
    UserProfile p{};
    p.uuid = QStringLiteral("p1");
    p.heightCm = heightCm;
    p.sex = sex;
    if (birth) p.birthDate = QDateTime(*birth, QTime(12, 0)).toMSecsSinceEpoch();
    return p;
}

class BodyCalculatorsTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        clock_->setNow(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
        extra_.append(unitSystemProvider.overrideWith([](Ref& ref) { return ref.watch(testUnits); }));
        extra_.append(latestMeasurementsProvider.overrideWith([](Ref& ref) { return ref.watch(testLatest); }));
        auto feed = feed_;
        extra_.append(primaryProfileProvider.overrideWith([feed](Ref&) {
            return Stream<std::optional<UserProfile>>{
                [feed](QObject*, std::function<void(const std::optional<UserProfile>&)> onData,
                       std::function<void(std::exception_ptr)>) {
                    feed->push = std::move(onData);
                    return std::shared_ptr<void>();
                }};
        }));
    }

    BodyCalculatorsScreen* openOn(BodyCalculatorsScreen::Tab tab, UnitSystem system = kBodyMetric) {
        auto* screen = open<BodyCalculatorsScreen>();
        setUnits(system);
        if (tab != BodyCalculatorsScreen::Tab::bmi)
            click(byName<SegmentedButton>(page_, QStringLiteral("bodyTabs"))
                      ->findChild<QWidget*>(QStringLiteral("segment_%1").arg(static_cast<int>(tab))));
        settle();
        return screen;
    }
    void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    void setUnits(UnitSystem system) {
        scope_->notifier(testUnits).set(system);
        settle();
    }
    void setLatest(QMap<QString, double> latest) {
        scope_->notifier(testLatest).set(std::move(latest));
        settle();
    }
    void deliver(const std::optional<UserProfile>& profile) {
        ASSERT_TRUE(feed_->push);
        feed_->push(profile);
        settle();
    }
    QString field(const QString& name) const { return edit(name)->text(); }
    void chip(const QString& name) { click(byName<TvlChip>(page_, name)); }
    // The visible text of a label named `name`, or "" when there is none shown.
    QString shownLabel(const QString& name) const {
        for (QLabel* l : page_->findChildren<QLabel*>(name))
            if (l->isVisibleTo(page_)) return l->text();
        return {};
    }

    std::shared_ptr<ProfileFeed> feed_ = std::make_shared<ProfileFeed>();
};

TEST_F(BodyCalculatorsTest, BmiFollowsTheProfileAndTheUnitSystem) {
    openOn(BodyCalculatorsScreen::Tab::bmi);
    // Typed while the profile loads: replaced once the stored values arrive.
    type(QStringLiteral("bmiWeight"), QStringLiteral("95"));
    deliver(profileOf(180.4, SexValue::male));
    setLatest({{QStringLiteral("weight"), 80}});
    const struct {
        UnitSystem system;
        const char* height;
        const char* weight;
        const char* heightUnit;
    } steps[] = {
        {kBodyMetric, "180", "80.0", "cm"}, {kBodyUs, "70.9", "176.4", "in"}, {kBodyMetric, "180", "80.0", "cm"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.height);
        setUnits(s.system);
        EXPECT_EQ(field(QStringLiteral("bmiHeight")), QLatin1String(s.height));
        EXPECT_EQ(field(QStringLiteral("bmiWeight")), QLatin1String(s.weight));
        EXPECT_EQ(byName<ToolField>(page_, QStringLiteral("bmiHeight"))->unit(), QLatin1String(s.heightUnit));
        EXPECT_EQ(shownLabel(QStringLiteral("bigNumberValue")), QStringLiteral("24.7"));
        EXPECT_EQ(shownLabel(QStringLiteral("bigNumberCaption")), QStringLiteral("Healthy range"));
    }
    EXPECT_EQ(byName<EvidenceStrengthBadge>(page_, QStringLiteral("evidenceBadge"))->label(),
              QStringLiteral("App estimate"));

    // Typed afterwards: kept, and the figure comes from the fields.
    type(QStringLiteral("bmiWeight"), QStringLiteral("150"));
    type(QStringLiteral("bmiHeight"), QStringLiteral("190"));
    EXPECT_EQ(shownLabel(QStringLiteral("bigNumberValue")), QStringLiteral("41.6"));
    EXPECT_EQ(shownLabel(QStringLiteral("bigNumberCaption")), QStringLiteral("Obese class III"));

    // An emptied weight refills from the stored reading when the units change.
    type(QStringLiteral("bmiWeight"), QString());
    EXPECT_FALSE(shown(QStringLiteral("bmiTabResult")));
    setUnits(kBodyUs);
    EXPECT_EQ(field(QStringLiteral("bmiWeight")), QStringLiteral("176.4"));
}

TEST_F(BodyCalculatorsTest, BmiFromTypedFiguresOrNoneWithTheReasonBesideTheField) {
    const struct {
        const char* name;
        UnitSystem system;
        const char* weight;
        const char* height;
        const char* bmi;  // "" for no result
        const char* caption;
        const char* heightNote;
        const char* weightNote = "";
    } cases[] = {
        {"metric", kBodyMetric, "80", "180", "24.7", "Healthy range", ""},
        {"pounds and inches", kBodyUs, "200", "70", "28.7", "Overweight", ""},
        {"zero height", kBodyMetric, "80", "0", "", "", "Enter 50 to 272 cm: the span of adult heights."},
        {"a height of 5 cm", kBodyMetric, "80", "5", "", "", "Enter 50 to 272 cm: the span of adult heights."},
        {"a height of 10 in", kBodyUs, "200", "10", "", "", "Enter 19.7 to 107.1 in: the span of adult heights."},
        {"a weight of 9999 kg", kBodyMetric, "9999", "180", "", "", "",
         "Enter 20 to 650 kg: the span of adult body weights."},
        {"a lone point", kBodyMetric, "80", ".", "", "", "That is not a number."},
        {"no weight", kBodyMetric, "", "180", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openOn(BodyCalculatorsScreen::Tab::bmi, c.system);
        deliver(std::nullopt);
        type(QStringLiteral("bmiWeight"), QLatin1String(c.weight));
        type(QStringLiteral("bmiHeight"), QLatin1String(c.height));
        EXPECT_EQ(shown(QStringLiteral("bmiTabResult")), *c.bmi != 0);
        if (*c.bmi) {
            EXPECT_EQ(shownLabel(QStringLiteral("bigNumberValue")), QLatin1String(c.bmi));
            EXPECT_EQ(shownLabel(QStringLiteral("bigNumberCaption")), QLatin1String(c.caption));
        }
        EXPECT_EQ(byName<ToolField>(page_, QStringLiteral("bmiHeight"))->note(), QLatin1String(c.heightNote));
        EXPECT_EQ(byName<ToolField>(page_, QStringLiteral("bmiWeight"))->note(), QLatin1String(c.weightNote));
    }
}

TEST_F(BodyCalculatorsTest, BmiWithoutHeightOrWeightShowsNothing) {
    openOn(BodyCalculatorsScreen::Tab::bmi);
    deliver(profileOf(std::nullopt, SexValue::unspecified));
    EXPECT_EQ(field(QStringLiteral("bmiWeight")), QString());
    EXPECT_EQ(field(QStringLiteral("bmiHeight")), QString());
    EXPECT_FALSE(shown(QStringLiteral("bmiTabResult")));
}

TEST_F(BodyCalculatorsTest, EnergyShowsEveryEquationTheInputsAllow) {
    struct Row {
        const char* key;
        const char* resting;
        const char* active;
    };
    const struct {
        const char* name;
        UnitSystem system;
        int sex;  // chip index: male, female, prefer not to say
        const char* weight;
        const char* height;
        const char* age;
        const char* bodyFat;
        int activity;  // chip index
        QList<Row> rows;
        const char* prompt;
        bool sexNote;
    } cases[] = {
        {"man, moderately active", kBodyMetric, 0, "80", "180", "30", "", 2,
         {{"mifflinStJeor", "1780", "2759"}, {"revisedHarrisBenedict", "1854", "2873"}}, "", false},
        {"with a body-fat figure", kBodyMetric, 0, "80", "180", "30", "20", 2,
         {{"mifflinStJeor", "1780", "2759"},
          {"revisedHarrisBenedict", "1854", "2873"},
          {"katchMcArdle", "1752", "2716"},
          {"cunningham", "1908", "2957"}},
         "", false},
        {"woman, sedentary", kBodyMetric, 1, "60", "165", "40", "", 0,
         {{"mifflinStJeor", "1270", "1524"}, {"revisedHarrisBenedict", "1340", "1608"}}, "", false},
        {"pounds and inches", kBodyUs, 0, "176.4", "70.9", "30", "", 2,
         {{"mifflinStJeor", "1781", "2760"}, {"revisedHarrisBenedict", "1854", "2874"}}, "", false},
        {"no sex and no body fat", kBodyMetric, 2, "80", "180", "30", "", 2, {},
         "None of the equations can be evaluated from what has been entered. Add a sex, or a body-fat percentage.",
         true},
        {"no sex, lean-mass equations only", kBodyMetric, 2, "80", "180", "30", "20", 2,
         {{"katchMcArdle", "1752", "2716"}, {"cunningham", "1908", "2957"}}, "", true},
        {"age 0", kBodyMetric, 0, "80", "180", "0", "", 2, {}, "Enter weight, height and age.", false},
        {"no age", kBodyMetric, 0, "80", "180", "", "", 2, {}, "Enter weight, height and age.", false},
        {"body fat 100 leaves out the lean-mass rows", kBodyMetric, 0, "80", "180", "30", "100", 2,
         {{"mifflinStJeor", "1780", "2759"}, {"revisedHarrisBenedict", "1854", "2873"}}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openOn(BodyCalculatorsScreen::Tab::energy, c.system);
        deliver(std::nullopt);
        chip(QStringLiteral("energySex_%1").arg(c.sex));
        chip(QStringLiteral("energyActivity_%1").arg(c.activity));
        type(QStringLiteral("energyWeight"), QLatin1String(c.weight));
        type(QStringLiteral("energyHeight"), QLatin1String(c.height));
        type(QStringLiteral("energyAge"), QLatin1String(c.age));
        type(QStringLiteral("energyBodyFat"), QLatin1String(c.bodyFat));
        QStringList shownKeys;
        for (const char* key : {"mifflinStJeor", "revisedHarrisBenedict", "katchMcArdle", "cunningham"}) {
            auto* row = page_->findChild<QWidget*>(QStringLiteral("bmrRow_") + QLatin1String(key));
            if (row && row->isVisibleTo(page_)) shownKeys << QLatin1String(key);
        }
        QStringList expectedKeys;
        for (const Row& r : c.rows) {
            expectedKeys << QLatin1String(r.key);
            const QString name = QStringLiteral("bmrRow_") + QLatin1String(r.key);
            EXPECT_EQ(shownLabel(name + QStringLiteral("Resting")), QLatin1String(r.resting)) << r.key;
            EXPECT_EQ(shownLabel(name + QStringLiteral("Active")), QLatin1String(r.active)) << r.key;
        }
        EXPECT_EQ(shownKeys, expectedKeys);
        EXPECT_EQ(shownLabel(QStringLiteral("energyPrompt")), QLatin1String(c.prompt));
        EXPECT_EQ(!shownLabel(QStringLiteral("energyFootnote")).isEmpty(), !c.rows.isEmpty());
        EXPECT_EQ(shown(QStringLiteral("energySexNote")), c.sexNote);
    }
}

TEST_F(BodyCalculatorsTest, EnergyPrefillsAgeSexAndBodyFatOnce) {
    const struct {
        const char* name;
        QDate birth;
        const char* age;
    } cases[] = {
        {"birthday already this year", QDate(1990, 3, 1), "36"},
        {"birthday later this year", QDate(1990, 9, 1), "35"},
        {"born less than a year ago", QDate(2025, 9, 1), ""},
        {"born in the future", QDate(2027, 1, 1), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openOn(BodyCalculatorsScreen::Tab::energy);
        setLatest({{QStringLiteral("body_fat"), 18.25}});
        deliver(profileOf(180, SexValue::female, c.birth));
        EXPECT_EQ(field(QStringLiteral("energyAge")), QLatin1String(c.age));
        EXPECT_EQ(field(QStringLiteral("energyBodyFat")), QStringLiteral("18.3"));
        EXPECT_TRUE(byName<TvlChip>(page_, QStringLiteral("energySex_1"))->isChecked());
        EXPECT_FALSE(shown(QStringLiteral("energySexNote")));
    }
    // A reading that arrives after the profile has been read fills nothing.
    openOn(BodyCalculatorsScreen::Tab::energy);
    deliver(profileOf(180, SexValue::male));
    setLatest({{QStringLiteral("body_fat"), 22}});
    EXPECT_EQ(field(QStringLiteral("energyBodyFat")), QString());
    EXPECT_TRUE(byName<TvlChip>(page_, QStringLiteral("energySex_0"))->isChecked());
}

TEST_F(BodyCalculatorsTest, BodyFatByTheNavyMethodOrTheReasonThereIsNone) {
    const struct {
        const char* name;
        int sex;
        const char* height;
        const char* neck;
        const char* waist;
        const char* hip;
        const char* figure;  // "" for none
        const char* text;    // the text shown in its place
        const char* textName;
    } cases[] = {
        {"man", 0, "180", "38", "85", "", "16.2", "", ""},
        {"woman", 1, "165", "32", "70", "95", "25.1", "", ""},
        {"man whose waist equals his neck", 0, "180", "38", "38", "", "",
         "Those measurements do not produce a plausible result. Check that the neck is smaller than the abdomen and "
         "that each was taken with the tape level and snug.",
         "bodyFatWarning"},
        {"woman without a hip", 1, "165", "32", "70", "", "", "Enter height, neck and waist and hip.",
         "bodyFatPrompt"},
        {"man without a neck", 0, "180", "", "85", "", "", "Enter height, neck and abdomen.", "bodyFatPrompt"},
        {"no sex chosen", 2, "165", "32", "70", "95", "",
         "The Navy equation is sex-stratified: there is one formula for men and another for women, and no third "
         "version to fall back on. Without a selection there is no number to show.",
         "bodyFatSexNote"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openOn(BodyCalculatorsScreen::Tab::bodyFat);
        deliver(std::nullopt);
        chip(QStringLiteral("bodyFatSex_%1").arg(c.sex));
        EXPECT_EQ(shown(QStringLiteral("bodyFatHip")), c.sex == 1);
        type(QStringLiteral("bodyFatHeight"), QLatin1String(c.height));
        type(QStringLiteral("bodyFatNeck"), QLatin1String(c.neck));
        type(QStringLiteral("bodyFatWaist"), QLatin1String(c.waist));
        if (c.sex == 1) type(QStringLiteral("bodyFatHip"), QLatin1String(c.hip));
        EXPECT_EQ(shownLabel(QStringLiteral("bigNumberValue")), QLatin1String(c.figure));
        if (*c.figure) {
            EXPECT_EQ(shownLabel(QStringLiteral("bigNumberCaption")), QStringLiteral("estimated body fat"));
            EXPECT_FALSE(shownLabel(QStringLiteral("bodyFatEvidenceSource_0")).isEmpty());
        } else {
            EXPECT_EQ(shownLabel(QLatin1String(c.textName)), QLatin1String(c.text));
        }
    }
}

TEST_F(BodyCalculatorsTest, BodyFatStartsFromTheReadingsInEitherUnit) {
    for (UnitSystem system : {kBodyUs, kBodyMetric}) {
        openOn(BodyCalculatorsScreen::Tab::bodyFat, system);
        setLatest({{QStringLiteral("waist"), 84.6}, {QStringLiteral("neck"), 38}, {QStringLiteral("hips"), 99}});
        deliver(profileOf(180, SexValue::male));
        EXPECT_TRUE(byName<TvlChip>(page_, QStringLiteral("bodyFatSex_0"))->isChecked());
        EXPECT_EQ(field(QStringLiteral("bodyFatWaist")),
                  system == kBodyUs ? QStringLiteral("33.3") : QStringLiteral("85"));
        // The hip is kept while hidden.
        EXPECT_FALSE(shown(QStringLiteral("bodyFatHip")));
        chip(QStringLiteral("bodyFatSex_1"));
        EXPECT_EQ(field(QStringLiteral("bodyFatHip")),
                  system == kBodyUs ? QStringLiteral("39.0") : QStringLiteral("99"));
    }
    // Metric: the estimate uses the 85 in the field, not the stored 84.6.
    chip(QStringLiteral("bodyFatSex_0"));
    EXPECT_EQ(shownLabel(QStringLiteral("bigNumberValue")),
              formatFixed(BodyMetrics::navyBodyFat(BiologicalSex::male, 180, 38, 85)->value, 1));
}

TEST_F(BodyCalculatorsTest, ATabShownAgainStartsAfresh) {
    openOn(BodyCalculatorsScreen::Tab::bmi);
    deliver(std::nullopt);
    type(QStringLiteral("bmiWeight"), QStringLiteral("70"));
    auto* tabs = byName<SegmentedButton>(page_, QStringLiteral("bodyTabs"));
    click(tabs->findChild<QWidget*>(QStringLiteral("segment_2")));
    EXPECT_EQ(static_cast<BodyCalculatorsScreen*>(page_)->tabPage()->objectName(), QStringLiteral("bodyFatTab"));
    click(tabs->findChild<QWidget*>(QStringLiteral("segment_0")));
    settle();
    EXPECT_EQ(static_cast<BodyCalculatorsScreen*>(page_)->tabPage()->objectName(), QStringLiteral("bmiTab"));
    EXPECT_EQ(field(QStringLiteral("bmiWeight")), QString());
}

// Pictures of the three tabs with figures filled in, wide and narrow, dark and light: build/screenshots/tools.
TEST_F(BodyCalculatorsTest, Screenshots) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots/tools");
    ASSERT_TRUE(QDir().mkpath(dir));
    const struct {
        int w, h;
    } sizes[] = {{1440, 900}, {500, 800}};
    const char* tabs[] = {"bmi", "energy", "bodyfat"};
    for (int tab = 0; tab < 3; ++tab) {
        for (bool dark : {true, false}) {
            applyTheme(dark);
            for (const auto& size : sizes) {
                openOn(static_cast<BodyCalculatorsScreen::Tab>(tab));
                setLatest({{QStringLiteral("weight"), 80}, {QStringLiteral("body_fat"), 20},
                           {QStringLiteral("neck"), 38}, {QStringLiteral("waist"), 85}});
                deliver(profileOf(180, SexValue::male, QDate(1990, 3, 1)));
                window_->resize(size.w, size.h);
                ASSERT_TRUE(waitUntil([&] { return window_->width() == size.w; }));
                for (int pass = 0; pass < 4; ++pass) {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                    QCoreApplication::processEvents();
                }
                const QString file = dir + QStringLiteral("/body_%1_%2x%3_%4.png")
                                               .arg(QLatin1String(tabs[tab]))
                                               .arg(size.w)
                                               .arg(size.h)
                                               .arg(dark ? "dark" : "light");
                test::saveCheckedScreenshot(*window_, file);
                if (tab == 0) {
                    // A height no adult has, refused beside its field.
                    type(QStringLiteral("bmiHeight"), QStringLiteral("5"));
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                    QCoreApplication::processEvents();
                    const QString refused = dir + QStringLiteral("/body_bmi_refused_%1x%2_%3.png")
                                                      .arg(size.w)
                                                      .arg(size.h)
                                                      .arg(dark ? "dark" : "light");
                    test::saveCheckedScreenshot(*window_, refused);
                }
            }
        }
    }
}

}  // namespace
}  // namespace tvl::test
