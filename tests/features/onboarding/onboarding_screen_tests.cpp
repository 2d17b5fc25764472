#include "features/onboarding/onboarding_screen.h"
#include "support/app_fixture.h"
#include "platform/ui/chips.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/segmented_button.h"
#include "platform/ui/ui_resources.h"
#include "tvl_enums.g.h"
#include "profile_tables.g.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using namespace test;

class OnboardingScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(initUiResources());
        ASSERT_TRUE(app.settingsLoaded());
        window = std::make_unique<QWidget>();
        window->resize(900, 800);
        screen = new OnboardingScreen(app.scope(), window.get());
        screen->resize(window->size());
        window->show();
        settle();
    }
    void TearDown() override { window.reset(); }

    void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void press(QPushButton* b) {
        ASSERT_TRUE(b->isVisible());
        ASSERT_TRUE(b->isEnabled()) << b->text().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    template <class W>
    W* find(const char* name) {
        return screen->stepView()->findChild<W*>(QString::fromLatin1(name));
    }
    QString label(const char* name) { return screen->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        settle();
    }
    const OnboardingDraft& draft() { return app.scope().read(onboardingProvider); }

    AppScope app;
    std::unique_ptr<QWidget> window;
    OnboardingScreen* screen = nullptr;
};

TEST_F(OnboardingScreenTest, WalksThroughTheSteps) {
    EXPECT_EQ(label("stepCount"), QStringLiteral("Step 1 of 6"));
    EXPECT_FALSE(screen->backButton()->isVisible());
    EXPECT_EQ(screen->primaryButton()->text(), QStringLiteral("Continue"));
    press(screen->primaryButton());

    EXPECT_EQ(label("stepCount"), QStringLiteral("Step 2 of 6"));
    QTest::mouseClick(find<QAbstractButton>("workspace_coach"), Qt::LeftButton);
    settle();
    EXPECT_EQ(draft().workspaceMode, WorkspaceMode::coach);
    EXPECT_TRUE(find<QAbstractButton>("workspace_coach")->isChecked());
    EXPECT_FALSE(find<QAbstractButton>("workspace_individual")->isChecked());
    press(screen->primaryButton());

    EXPECT_EQ(label("stepCount"), QStringLiteral("Step 3 of 6"));
    EXPECT_FALSE(screen->primaryButton()->isEnabled());
    type(find<QLineEdit>("nameField"), QStringLiteral("   "));
    EXPECT_FALSE(screen->primaryButton()->isEnabled());
    type(find<QLineEdit>("nameField"), QStringLiteral(" Ada "));
    EXPECT_TRUE(screen->primaryButton()->isEnabled());
    EXPECT_EQ(draft().displayName, QStringLiteral(" Ada "));
    QTest::mouseClick(find<QAbstractButton>("sex_female"), Qt::LeftButton);
    settle();
    EXPECT_EQ(draft().sex, SexValue::female);
    press(screen->primaryButton());

    EXPECT_EQ(label("stepCount"), QStringLiteral("Step 4 of 6"));
    ASSERT_TRUE(screen->skipButton()->isVisible());
    auto* bodyFat = find<QCheckBox>("measure_body_fat");
    QTest::mouseClick(bodyFat, Qt::LeftButton, {}, QPoint(8, bodyFat->height() / 2));
    settle();
    EXPECT_TRUE(draft().enabledMeasurementKeys.contains(QStringLiteral("body_fat")));
    press(screen->skipButton());
    EXPECT_EQ(draft().step, OnboardingStep::privacy);
    EXPECT_TRUE(draft().enabledMeasurementKeys.contains(QStringLiteral("body_fat")));
    press(screen->primaryButton());

    EXPECT_EQ(screen->primaryButton()->text(), QStringLiteral("Finish setup"));
    EXPECT_EQ(screen->stepView()->findChild<QLabel*>(QStringLiteral("summary_Name"))->text(), QStringLiteral("Ada"));
    EXPECT_EQ(screen->stepView()->findChild<QLabel*>(QStringLiteral("summary_Measurements"))->text(),
              QStringLiteral("6 selected"));
    EXPECT_EQ(screen->stepView()->findChild<QLabel*>(QStringLiteral("summary_Height"))->text(),
              QStringLiteral("Not set"));
    EXPECT_EQ(screen->stepView()->findChild<QLabel*>(QStringLiteral("summary_Workspace"))->text(),
              QStringLiteral("Coaching"));
    QTest::mouseClick(screen->primaryButton(), Qt::LeftButton);
    EXPECT_TRUE(draft().saving);
    QCoreApplication::sendPostedEvents(screen, QEvent::MetaCall);  // the screen's rebuild, not the save's result
    EXPECT_EQ(screen->primaryButton()->text(), QStringLiteral("Saving\u2026"));
    EXPECT_FALSE(screen->primaryButton()->isEnabled());
    EXPECT_FALSE(screen->backButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !draft().saving; }));
    ASSERT_TRUE(waitUntil([&] { return !app.scope().read(needsOnboardingProvider); }));
}

TEST_F(OnboardingScreenTest, TheNameFieldHoldsWhatTheProfileCanStoreAndEnterMovesOn) {
    press(screen->primaryButton());
    press(screen->primaryButton());
    auto* name = find<QLineEdit>("nameField");
    const int cap = UserProfilesTable::kDisplayNameLength.maximum;
    const QString face = QStringLiteral("\U0001F600");  // two UTF-16 units
    const std::pair<QString, QString> cases[] = {
        {QString(cap + 10, QLatin1Char('a')), QString(cap, QLatin1Char('a'))},
        // The cap falls between the two halves of the last character, which is left out whole.
        {QString(cap - 1, QLatin1Char('b')) + face, QString(cap - 1, QLatin1Char('b'))},
        {QString(cap - 2, QLatin1Char('c')) + face, QString(cap - 2, QLatin1Char('c')) + face},
    };
    for (const auto& [pasted, kept] : cases) {
        name->setFocus();
        name->selectAll();
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        settle();
        EXPECT_EQ(name->text(), kept) << pasted.size();
        EXPECT_EQ(draft().displayName, kept) << pasted.size();
    }

    type(name, QString(cap + 5, QLatin1Char('z')));
    EXPECT_EQ(draft().displayName.size(), cap);
    QTest::keyClick(name, Qt::Key_Return);
    settle();
    EXPECT_EQ(draft().step, OnboardingStep::profile) << "Enter neither submits nor advances";
    QWidget* focused = QApplication::focusWidget();
    auto* units = find<SegmentedButton>("unitsChoice");
    EXPECT_TRUE(focused && (focused == units || units->isAncestorOf(focused)))
        << (focused ? focused->objectName().toStdString() : "no focus");

    // A name at the cap is saved.
    for (int i = 0; i < 3; ++i) press(screen->primaryButton());
    ASSERT_EQ(draft().step, OnboardingStep::finish);
    QTest::mouseClick(screen->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !draft().saving; }));
    EXPECT_FALSE(draft().errorMessage.has_value());
    const std::optional<UserProfile> saved =
        await(app.scope().read(profileRepositoryProvider)->readPrimary());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->displayName, QString(cap, QLatin1Char('z')));
}

TEST_F(OnboardingScreenTest, HeightsFollowTheUnitSystem) {
    press(screen->primaryButton());
    press(screen->primaryButton());
    auto* units = find<SegmentedButton>("unitsChoice");
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->selectedIndex(), 0);  // a fresh draft is in US units
    units->setSelected(1);
    settle();
    EXPECT_EQ(draft().unitSystem, UnitSystemValue::metric);
    type(find<QLineEdit>("heightCm"), QStringLiteral("180"));
    EXPECT_EQ(draft().heightCm, 180.0);
    units->setSelected(0);
    settle();
    EXPECT_EQ(find<QLineEdit>("heightFeet")->text(), QStringLiteral("5"));
    EXPECT_EQ(find<QLineEdit>("heightInches")->text(), QStringLiteral("10.9"));
    units->setSelected(1);
    settle();
    EXPECT_EQ(find<QLineEdit>("heightCm")->text(), QStringLiteral("180.0"));

    const std::tuple<const char*, const char*, std::optional<double>> us[] = {
        {"5", "", 152.4}, {"", "", std::nullopt}, {"5", "10", 177.8}};
    units->setSelected(0);
    settle();
    for (const auto& [feet, inches, cm] : us) {
        type(find<QLineEdit>("heightFeet"), QString::fromLatin1(feet));
        type(find<QLineEdit>("heightInches"), QString::fromLatin1(inches));
        ASSERT_EQ(draft().heightCm.has_value(), cm.has_value()) << feet << "/" << inches;
        if (cm) {
            EXPECT_NEAR(*draft().heightCm, *cm, 1e-9);
        }
    }
    units->setSelected(1);
    settle();
    for (const char* text : {"0", "1.2.3"}) {
        find<QLineEdit>("heightCm")->setText(QString::fromLatin1(text));
        Q_EMIT find<QLineEdit>("heightCm")->textEdited(QString::fromLatin1(text));
        settle();
        EXPECT_FALSE(draft().heightCm.has_value()) << text;
    }
}

TEST_F(OnboardingScreenTest, TheBirthDateIsPickedInAnInWindowDialog) {
    press(screen->primaryButton());
    press(screen->primaryButton());
    auto* button = find<QPushButton>("birthDateButton");
    EXPECT_EQ(button->text(), QStringLiteral("Optional \u2014 used for age-based estimates"));
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    auto* calendar = window->findChild<QCalendarWidget*>(QStringLiteral("birthDateCalendar"));
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(QDate::currentDate().year() - 30, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate::currentDate());
    calendar->setSelectedDate(QDate(1990, 4, 7));
    auto* dialog = window->findChild<TvlDialog*>(QStringLiteral("birthDateDialog"));
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->buttons().last(), Qt::LeftButton);
    settle();
    EXPECT_EQ(draft().birthDate->date(), QDate(1990, 4, 7));
    EXPECT_EQ(find<QPushButton>("birthDateButton")->text(), QStringLiteral("1990-04-07"));
}

}  // namespace
}  // namespace tvl
