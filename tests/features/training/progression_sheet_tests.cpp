/*
 * Drives the progression sheet through its real widgets and checks both what it shows and what it
 * leaves in the plan repository. A test first creates a profile for the unit system, may store a
 * rule for the fixture's exercise, then opens the sheet, changes fields and closes it with Save or
 * Escape. The closing has to be awaited before the repository is read or the sheet is opened
 * again. An exercise without a stored rule follows the default, so an empty read is an expected
 * result and not an error.
 */
#include "features/training/progression_sheet.h"

#include "platform/ui/button.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"
#include "state/training/training_providers.h"
#include "support/app_fixture.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QUuid>

namespace tvl::test {
namespace {

class ProgressionSheetTest : public WindowTest {
protected:
    void TearDown() override {
        // The inherited window outlives this class's own members, so without the reset its widgets
        // would still exist after app_ and its scope were destroyed.
        window_.reset();
        WindowTest::TearDown();
    }
    PlanRepository& plans() { return *app_.scope().read(planRepositoryProvider); }

    // Creates a profile and waits until the scope reports it as the primary one, so a sheet opened
    // afterwards sees its units. A failed ASSERT here only leaves this helper; the test itself
    // goes on.
    void useUnits(UnitSystemValue units) {
        CreateProfileRequest request;
        request.displayName = QStringLiteral("Alex");
        request.unitSystem = units;
        const QString uuid = await(app_.scope().read(profileRepositoryProvider)->createProfile(request));
        ASSERT_TRUE(waitUntil([&] { return app_.scope().read(primaryProfileUuidProvider) == uuid; }));
    }

    ProgressionSheet* open() {
        if (!showWindow(700, 900)) throw WidgetProblem(QStringLiteral("The window was never shown"));
        showProgressionSheet(window_.get(), app_.scope(), QStringLiteral("Back squat"), exercise_);
        ProgressionSheet* sheet = nullptr;
        // A sheet closed a moment ago may still be there, hidden, until it is deleted.
        EXPECT_TRUE(waitUntil([&] {
            // The loop keeps the last visible sheet, so a test may close the sheet and open it
            // again in the same window.
            for (ProgressionSheet* s : window_->findChildren<ProgressionSheet*>()) {
                if (s->isVisible()) sheet = s;
            }
            return sheet != nullptr;
        }));
        // Save is enabled once the stored rule (or its absence) has been taken into the fields.
        EXPECT_TRUE(waitUntil([&] { return byName<TvlButton>(sheet, QStringLiteral("progressionSave"))->isEnabled(); }));
        return sheet;
    }
    QString text(QWidget* sheet, const char* name) { return byName<QLabel>(sheet, QLatin1String(name))->text(); }
    QComboBox* scheme(QWidget* sheet) { return byName<QComboBox>(sheet, QStringLiteral("progressionScheme")); }
    // Picks a scheme by its visible label, as a user would; a label the box lacks fails here with
    // its text.
    void choose(QWidget* sheet, const QString& label) {
        QComboBox* box = scheme(sheet);
        const int index = box->findText(label);
        ASSERT_GE(index, 0) << label.toStdString();
        box->setCurrentIndex(index);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand for code that listens to it.
        Q_EMIT box->activated(index);
    }
    bool closed() {
        return waitUntil([&] { return OverlayHost::of(window_.get()).modalLayers().isEmpty(); });
    }
    // Reads the rule from the repository and not from the sheet; nullopt means that the exercise
    // has no rule of its own.
    std::optional<ProgressionRule> stored() { return await(plans().progressionRule(exercise_)); }

    AppScope app_;
    QString exercise_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

TEST_F(ProgressionSheetTest, WithoutARuleItShowsTheDefault) {
    useUnits(UnitSystemValue::metric);
    ProgressionSheet* sheet = open();
    EXPECT_EQ(text(sheet, "progressionStatus"),
              QStringLiteral("Using the default: climb the rep range, then add 2.5 kg and start again at the bottom."));
    EXPECT_EQ(scheme(sheet)->currentText(), QStringLiteral("Use the default"));
    EXPECT_EQ(QApplication::focusWidget(), scheme(sheet)) << "the focus starts in the first field";
    EXPECT_EQ(sheet->failuresBeforeDeload(), 2);
    EXPECT_DOUBLE_EQ(sheet->deloadFraction(), 0.1);
    // Nothing is stored, so there is nothing to reset, and the details stay hidden until a scheme
    // of its own is chosen.
    EXPECT_FALSE(byName(sheet, QStringLiteral("progressionReset"))->isVisible());
    EXPECT_FALSE(byName(sheet, QStringLiteral("progressionDetails"))->isVisible());

    choose(sheet, QStringLiteral("Add load every session"));
    EXPECT_EQ(text(sheet, "progressionStatus"), QStringLiteral("Your own rule is in force on this exercise."));
    EXPECT_TRUE(byName(sheet, QStringLiteral("progressionStep"))->isVisible());
    // The step is left empty and only hints at the metric default of 2.5 kg.
    EXPECT_EQ(byName<QLineEdit>(sheet, QStringLiteral("progressionStep"))->placeholderText(), QStringLiteral("2.5"));
    EXPECT_EQ(text(sheet, "progressionFailuresText"),
              QStringLiteral("Sessions short of the range before a deload is suggested: 2"));
    EXPECT_EQ(text(sheet, "progressionFractionText"), QStringLiteral("Deload cut: 10%"));

    // Escape closes the sheet without writing.
    pressKey(scheme(sheet), Qt::Key_Escape);
    ASSERT_TRUE(closed());
    // The status already spoke of an own rule after the choice above, yet that was only a preview:
    // nothing was stored.
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(ProgressionSheetTest, AStoredRuleIsShownAndSavingKeepsASchemeThatIsNotWorkedOut) {
    useUnits(UnitSystemValue::metric);
    // The arguments after the kind are the step in kilograms, the failures before a deload and the
    // deload fraction, which show up below as 5, 3 and 20%.
    await(plans().setProgressionRule(exercise_, ProgressionKind::rpeRegulated, 5.0, 3, 0.2));
    ProgressionSheet* sheet = open();
    EXPECT_EQ(scheme(sheet)->currentText(), QStringLiteral("By how hard it felt \u2014 not worked out here"));
    EXPECT_TRUE(byName(sheet, QStringLiteral("progressionWarning"))->isVisible());
    EXPECT_EQ(byName<QLineEdit>(sheet, QStringLiteral("progressionStep"))->text(), QStringLiteral("5"));
    EXPECT_EQ(byName<QSlider>(sheet, QStringLiteral("progressionFailures"))->value(), 3);
    EXPECT_EQ(text(sheet, "progressionFractionText"), QStringLiteral("Deload cut: 20%"));
    EXPECT_TRUE(byName(sheet, QStringLiteral("progressionReset"))->isVisible());

    // Only the failures change, from 3 to 4, so the checks on kind and step below prove that Save
    // carries the untouched values over.
    byName<QSlider>(sheet, QStringLiteral("progressionFailures"))->setValue(4);
    click(byName<TvlButton>(sheet, QStringLiteral("progressionSave")));
    ASSERT_TRUE(closed());
    const std::optional<ProgressionRule> rule = stored();
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->kind, ProgressionKind::rpeRegulated);
    EXPECT_EQ(rule->failuresBeforeDeload, 4);
    EXPECT_EQ(rule->incrementKg, 5.0);
}

TEST_F(ProgressionSheetTest, TheDefaultAndNoSuggestionsAreSavedAsTheyRead) {
    useUnits(UnitSystemValue::usCustomary);
    // No step is stored, so the field below is empty and its placeholder shows the default for
    // pounds, 5 instead of the metric 2.5.
    await(plans().setProgressionRule(exercise_, ProgressionKind::linearLoad, std::nullopt, 2, 0.1));

    // "No suggestions" hides the step and the sliders and is stored as a rule of its own.
    ProgressionSheet* sheet = open();
    EXPECT_EQ(scheme(sheet)->currentText(), QStringLiteral("Add load every session"));
    EXPECT_EQ(byName<QLineEdit>(sheet, QStringLiteral("progressionStep"))->placeholderText(), QStringLiteral("5"));
    choose(sheet, QStringLiteral("No suggestions for this exercise"));
    EXPECT_FALSE(byName(sheet, QStringLiteral("progressionDetails"))->isVisible());
    EXPECT_TRUE(byName(sheet, QStringLiteral("progressionNoneNote"))->isVisible());
    click(byName<TvlButton>(sheet, QStringLiteral("progressionSave")));
    ASSERT_TRUE(closed());
    // A rule of kind none is a stored rule, unlike the default, which is the absence of one.
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->kind, ProgressionKind::none);

    // A step typed in pounds is stored in kilograms.
    sheet = open();
    choose(sheet, QStringLiteral("Add a set"));
    typeText(byName<QLineEdit>(sheet, QStringLiteral("progressionStep")), QStringLiteral("2.5"));
    click(byName<TvlButton>(sheet, QStringLiteral("progressionSave")));
    ASSERT_TRUE(closed());
    ASSERT_TRUE(stored() && stored()->incrementKg);
    // 2.5 lb times 0.45359237 is about 1.134 kg.
    EXPECT_DOUBLE_EQ(*stored()->incrementKg, 2.5 * 0.45359237);

    // "Use the default" and Save delete the rule, as "Back to the default" does.
    sheet = open();
    choose(sheet, QStringLiteral("Use the default"));
    click(byName<TvlButton>(sheet, QStringLiteral("progressionSave")));
    ASSERT_TRUE(closed());
    // An own rule existed up to this Save, so nullopt shows that it was deleted and not merely
    // left unwritten.
    EXPECT_EQ(stored(), std::nullopt);
}

}  // namespace
}  // namespace tvl::test
