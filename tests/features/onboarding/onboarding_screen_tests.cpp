/*
 * Shows the onboarding screen in a window and works it through clicks, keys and pasted text,
 * checking what the widgets show against the draft behind them. Input goes from a widget to the
 * controller's draft, and the screen then rebuilds itself from the draft a little later, so most
 * checks on the screen poll for their result. Widgets are looked up by object name inside the
 * current step. Some tests go on to the save, its failure and its retry, while others look at
 * drawing, focus and theme colours.
 */
#include "features/onboarding/choice_card.h"
#include "features/onboarding/onboarding_screen.h"
#include "support/app_fixture.h"
#include "support/widget_fixture.h"
#include "platform/ui/chips.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/segmented_button.h"
#include "profile_tables.g.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace tvl {
namespace {

using namespace test;

// Adds an application scope and the screen under test to the window that WindowTest provides.
class OnboardingScreenTest : public WindowTest {
protected:
    // The order matters: the base class makes the window that becomes the screen's parent, and the
    // settings must be loaded before the screen is built from the scope.
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(app.settingsLoaded());
        // The window is the Qt parent and deletes the screen, so the fixture keeps a plain
        // pointer.
        screen = new OnboardingScreen(app.scope(), window_.get());
        screen->resize(900, 800);
        ASSERT_TRUE(showWindow(900, 800));
    }

    QString stepCount() { return byName<QLabel>(screen, QStringLiteral("stepCount"))->text(); }
    // Presses `b` and waits until the screen shows step `step` of six.
    void pressTo(QPushButton* b, int step) {
        click(b);
        // The step count is polled because the screen follows the draft after the click has
        // returned. A fatal failure leaves this helper only, and the calling test continues.
        ASSERT_TRUE(waitUntil([&] { return stepCount() == QStringLiteral("Step %1 of 6").arg(step); }))
            << "still at " << stepCount().toStdString();
    }
    template <class W>
    W* find(const char* name) {
        // Searches the step view of the moment, so call it again after a step change instead of
        // keeping a pointer from the step before.
        return byName<W>(screen->stepView(), QString::fromLatin1(name));
    }
    const OnboardingDraft& draft() { return app.scope().read(onboardingProvider); }

    AppScope app;
    OnboardingScreen* screen = nullptr;
};

TEST_F(OnboardingScreenTest, WalksThroughTheSteps) {
    EXPECT_EQ(stepCount(), QStringLiteral("Step 1 of 6"));
    EXPECT_FALSE(screen->backButton()->isVisible());
    EXPECT_EQ(screen->primaryButton()->text(), QStringLiteral("Continue"));
    pressTo(screen->primaryButton(), 2);

    // The clicked card checks itself at once; the screen unchecks the other one when it has caught up.
    click(find<QAbstractButton>("workspace_coach"));
    // Both cards are looked up again on each poll, so a rebuild in between cannot leave a stale
    // pointer.
    EXPECT_TRUE(waitUntil([&] {
        return find<QAbstractButton>("workspace_coach")->isChecked() &&
               !find<QAbstractButton>("workspace_individual")->isChecked();
    }));
    EXPECT_EQ(draft().workspaceMode, WorkspaceMode::coach);
    pressTo(screen->primaryButton(), 3);

    // The draft has no name yet, and Continue stays disabled until one with more than spaces is
    // typed.
    EXPECT_FALSE(screen->primaryButton()->isEnabled());
    typeText(find<QLineEdit>("nameField"), QStringLiteral("   "));
    // Waits for the spaces to reach the draft first; otherwise the disabled button would prove
    // nothing about them.
    ASSERT_TRUE(waitUntil([&] { return draft().displayName == QStringLiteral("   "); }));
    EXPECT_FALSE(screen->primaryButton()->isEnabled());
    typeText(find<QLineEdit>("nameField"), QStringLiteral(" Ada "));
    ASSERT_TRUE(waitUntil([&] { return screen->primaryButton()->isEnabled(); }));
    EXPECT_EQ(draft().displayName, QStringLiteral(" Ada "));
    click(find<QAbstractButton>("sex_female"));
    ASSERT_TRUE(waitUntil([&] { return draft().sex == SexValue::female; }));
    pressTo(screen->primaryButton(), 4);

    ASSERT_TRUE(screen->skipButton()->isVisible());
    auto* bodyFat = find<QCheckBox>("measure_body_fat");
    // Pressed 8 pixels from the left edge at mid height, where the box itself is drawn. The middle
    // of a wide check box can lie beyond its label, where a click does not toggle it.
    QTest::mouseClick(bodyFat, Qt::LeftButton, {}, QPoint(8, bodyFat->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return draft().enabledMeasurementKeys.contains(QStringLiteral("body_fat")); }));
    // Skip moves on without undoing anything: the tick made just before is still in the draft on
    // the next step.
    pressTo(screen->skipButton(), 5);
    EXPECT_EQ(draft().step, OnboardingStep::privacy);
    EXPECT_TRUE(draft().enabledMeasurementKeys.contains(QStringLiteral("body_fat")));
    pressTo(screen->primaryButton(), 6);

    EXPECT_EQ(screen->primaryButton()->text(), QStringLiteral("Finish setup"));
    // The summary shows the trimmed name, although the draft still holds the spaces around it.
    EXPECT_EQ(find<QLabel>("summary_Name")->text(), QStringLiteral("Ada"));
    // The five measurements ticked by default and body fat.
    EXPECT_EQ(find<QLabel>("summary_Measurements")->text(), QStringLiteral("6 selected"));
    EXPECT_EQ(find<QLabel>("summary_Height")->text(), QStringLiteral("Not set"));
    EXPECT_EQ(find<QLabel>("summary_Workspace")->text(), QStringLiteral("Coaching"));
    // From here until the saving state has been checked, the event loop must not run freely, or
    // the save could finish before its busy look is seen. Delivering just the screen's queued
    // calls brings the rebuild and nothing else.
    QTest::mouseClick(screen->primaryButton(), Qt::LeftButton);
    EXPECT_TRUE(draft().saving);
    QCoreApplication::sendPostedEvents(screen, QEvent::MetaCall);  // the screen's rebuild, not the save's result
    EXPECT_EQ(screen->primaryButton()->text(), QStringLiteral("Saving\u2026"));
    EXPECT_TRUE(screen->primaryButton()->isBusy());
    EXPECT_FALSE(screen->primaryButton()->isEnabled());
    EXPECT_FALSE(screen->backButton()->isEnabled());
    // Once the save has ended, the settings still have to reach the provider, hence the second
    // wait.
    ASSERT_TRUE(waitUntil([&] { return !draft().saving; }));
    ASSERT_TRUE(waitUntil([&] { return !app.scope().read(needsOnboardingProvider); }));
}

TEST_F(OnboardingScreenTest, AFailedSaveSaysWhyAndLetsTheUserTryAgain) {
    // Goes to the last step through the controller, since the walk by clicks is tested above; the
    // screen has to catch up before its button is pressed.
    OnboardingController& controller = app.scope().notifier(onboardingProvider);
    controller.next();
    controller.next();
    controller.setDisplayName(QStringLiteral("Di"));
    while (draft().step != OnboardingStep::finish) controller.next();
    ASSERT_TRUE(waitUntil([&] { return stepCount() == QStringLiteral("Step 6 of 6"); }));
    // The refused column is the completion mark, so onboarding must still count as needed after
    // the failure. The trigger's text is what the snack bar has to show.
    await(app.db().run([](Connection& c) {
        c.customStatement(QStringLiteral("CREATE TRIGGER refuse_onboarding BEFORE UPDATE OF onboarding_complete ON "
                                         "app_settings BEGIN SELECT RAISE(ABORT, 'the disk is read-only'); END"));
    }));
    click(screen->primaryButton());
    OverlayHost& host = OverlayHost::of(window_.get());
    ASSERT_TRUE(waitUntil([&] { return host.currentSnackBar() != nullptr; }));
    EXPECT_EQ(byName<QLabel>(host.currentSnackBar(), QStringLiteral("snackBarMessage"))->text(),
              QStringLiteral("the disk is read-only"));
    // The snack bar gives the database's own reason, while the banner carries the fixed message
    // and stays on the screen.
    ASSERT_TRUE(waitUntil([&] { return byName<QWidget>(screen, QStringLiteral("onboardingError"))->isVisible(); }));
    // The banner is made by the failure: it takes its place between the step and the navigation bar.
    auto* banner = byName<QWidget>(screen, QStringLiteral("onboardingError"));
    // A widget just added sits at the top until the layout has run, so its position is not
    // compared before it has moved down.
    ASSERT_TRUE(waitUntil([&] { return banner->geometry().top() > 0; }));
    const QRect step = byName<QWidget>(screen, QStringLiteral("onboardingScroll"))->geometry();
    const QRect nav = byName<QWidget>(screen, QStringLiteral("onboardingNav"))->geometry();
    EXPECT_GE(banner->geometry().top(), step.bottom());
    EXPECT_LE(banner->geometry().bottom(), nav.top());
    const QList<QLabel*> labels = banner->findChildren<QLabel*>();
    // The banner may hold other labels as well, so one visible label with the message is enough.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* l) {
        return l->isVisible() && l->text() == kOnboardingSaveFailedMessage;
    }));
    // The buttons were disabled during the save and must come back, or the user could not try
    // again.
    for (QPushButton* b : {screen->primaryButton(), screen->backButton()})
        EXPECT_TRUE(waitUntil([&] { return b->isEnabled(); })) << b->text().toStdString();
    EXPECT_EQ(screen->primaryButton()->text(), QStringLiteral("Finish setup"));
    EXPECT_TRUE(app.scope().read(needsOnboardingProvider));

    // With the cause gone, the same button saves the same draft.
    await(app.db().run([](Connection& c) { c.customStatement(QStringLiteral("DROP TRIGGER refuse_onboarding")); }));
    click(screen->primaryButton());
    ASSERT_TRUE(waitUntil([&] { return !app.scope().read(needsOnboardingProvider); }));
}

TEST_F(OnboardingScreenTest, TheNameFieldHoldsWhatTheProfileCanStoreAndEnterMovesOn) {
    pressTo(screen->primaryButton(), 2);
    pressTo(screen->primaryButton(), 3);
    auto* name = find<QLineEdit>("nameField");
    // Taken from the profile table's own limit, so the field and the database are held to one
    // number.
    const int cap = UserProfilesTable::kDisplayNameLength.maximum;
    const QString face = QStringLiteral("\U0001F600");  // two UTF-16 units
    // Lengths count UTF-16 units. With a cap of 10, nine letters and the face make 11 units, and
    // cutting at 10 would leave half a character, so nine letters stay. Eight letters and the face
    // make exactly 10 and are kept whole.
    const std::pair<QString, QString> cases[] = {
        {QString(cap + 10, QLatin1Char('a')), QString(cap, QLatin1Char('a'))},
        // The cap falls between the two halves of the last character, which is left out whole.
        {QString(cap - 1, QLatin1Char('b')) + face, QString(cap - 1, QLatin1Char('b'))},
        {QString(cap - 2, QLatin1Char('c')) + face, QString(cap - 2, QLatin1Char('c')) + face},
    };
    for (const auto& [pasted, kept] : cases) {
        name->setFocus();
        // Selecting the old text makes the paste replace it, so each case starts from an empty
        // field.
        name->selectAll();
        QGuiApplication::clipboard()->setText(pasted);
        pressKey(name, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(name->text(), kept) << pasted.size();
        // The name is copied into the lambda because a structured binding cannot be captured by
        // reference in C++17.
        EXPECT_TRUE(waitUntil([&, kept = kept] { return draft().displayName == kept; })) << pasted.size();
    }

    name->selectAll();
    // Typing past the cap is cut as pasting is: five more letters than fit are offered.
    typeText(name, QString(cap + 5, QLatin1Char('z')));
    EXPECT_TRUE(waitUntil([&] { return draft().displayName.size() == cap; }));
    pressKey(name, Qt::Key_Return);
    EXPECT_EQ(draft().step, OnboardingStep::profile) << "Enter neither submits nor advances";
    // Focus may land on the units control itself or on one of its segments, so either is accepted.
    QWidget* focused = QApplication::focusWidget();
    auto* units = find<SegmentedButton>("unitsChoice");
    EXPECT_TRUE(focused && (focused == units || units->isAncestorOf(focused)))
        << (focused ? focused->objectName().toStdString() : "no focus");

    // A name at the cap is saved.
    for (int step = 4; step <= 6; ++step) {
        // The button is enabled when the screen has caught up with the draft; a press before that
        // would be lost. The message names the step being left.
        ASSERT_TRUE(waitUntil([&] { return screen->primaryButton()->isEnabled(); })) << "at step " << step - 1;
        pressTo(screen->primaryButton(), step);
    }
    ASSERT_EQ(draft().step, OnboardingStep::finish);
    QTest::mouseClick(screen->primaryButton(), Qt::LeftButton);
    // The saving flag is set during the click itself, so this wait cannot pass before the save has
    // begun.
    ASSERT_TRUE(waitUntil([&] { return !draft().saving; }));
    EXPECT_FALSE(draft().errorMessage.has_value());
    const std::optional<UserProfile> saved =
        await(app.scope().read(profileRepositoryProvider)->readPrimary());
    ASSERT_TRUE(saved.has_value());
    // Comparing the whole string shows that the longest name allowed is stored uncut.
    EXPECT_EQ(saved->displayName, QString(cap, QLatin1Char('z')));
}

TEST_F(OnboardingScreenTest, HeightsFollowTheUnitSystem) {
    pressTo(screen->primaryButton(), 2);
    pressTo(screen->primaryButton(), 3);
    auto* units = find<SegmentedButton>("unitsChoice");
    EXPECT_EQ(units->selectedIndex(), 0);  // a fresh draft is in US units
    // Picks a unit system and waits until the fields for it are shown.
    auto pick = [&](int index, const char* field) {
        // Index 0 is feet and inches, index 1 is centimetres.
        units->setSelected(index);
        ASSERT_TRUE(waitUntil([&] { return find<QLineEdit>(field)->isVisible(); })) << field;
    };
    pick(1, "heightCm");
    EXPECT_EQ(draft().unitSystem, UnitSystemValue::metric);
    typeText(find<QLineEdit>("heightCm"), QStringLiteral("180"));
    EXPECT_EQ(draft().heightCm, 180.0);
    pick(0, "heightFeet");
    // 180 cm is 70.866 inches, which is 5 feet and 10.866 inches, shown as 10.9.
    EXPECT_EQ(find<QLineEdit>("heightFeet")->text(), QStringLiteral("5"));
    EXPECT_EQ(find<QLineEdit>("heightInches")->text(), QStringLiteral("10.9"));
    pick(1, "heightCm");
    // The field is filled from the centimetres in the draft, not from the rounded feet and inches.
    // Converting 5 ft 10.9 in back would give 180.1.
    EXPECT_EQ(find<QLineEdit>("heightCm")->text(), QStringLiteral("180.0"));

    // Empty inches count as zero, so 5 feet alone is 60 x 2.54 = 152.4 cm; 5 ft 10 in is 70 x 2.54
    // = 177.8 cm. With both fields empty there is no height at all.
    const std::tuple<const char*, const char*, std::optional<double>> us[] = {
        {"5", "", 152.4}, {"", "", std::nullopt}, {"5", "10", 177.8}};
    pick(0, "heightFeet");
    for (const auto& [feet, inches, cm] : us) {
        typeText(find<QLineEdit>("heightFeet"), QString::fromLatin1(feet));
        typeText(find<QLineEdit>("heightInches"), QString::fromLatin1(inches));
        // Fatal, so that the draft's height is not dereferenced below when it is missing.
        ASSERT_EQ(draft().heightCm.has_value(), cm.has_value()) << feet << "/" << inches;
        if (cm) {
            EXPECT_NEAR(*draft().heightCm, *cm, 1e-9);
        }
    }
    pick(1, "heightCm");
    for (const char* text : {"0", "1.2.3"}) {
        // setText() does not emit textEdited, so the signal is sent by hand. This way the text
        // reaches the handler without depending on what the field lets a keyboard enter.
        find<QLineEdit>("heightCm")->setText(QString::fromLatin1(text));
        Q_EMIT find<QLineEdit>("heightCm")->textEdited(QString::fromLatin1(text));
        // The 177.8 cm entered before must be cleared, not kept, when the new text gives no usable
        // height.
        EXPECT_FALSE(draft().heightCm.has_value()) << text;
    }
}

TEST_F(OnboardingScreenTest, TheBirthDateIsPickedInAnInWindowDialog) {
    pressTo(screen->primaryButton(), 2);
    pressTo(screen->primaryButton(), 3);
    auto* button = find<QPushButton>("birthDateButton");
    EXPECT_EQ(button->text(), QStringLiteral("Optional \u2014 used for age-based estimates"));
    click(button);
    // Searched from the window and not with find(), because the dialog lies over the screen and is
    // not part of the step view.
    auto* calendar = byName<QCalendarWidget>(window_.get(), QStringLiteral("birthDateCalendar"));
    // Without a birth date the calendar opens on 1 January thirty years back, and it does not go
    // past today. Both follow the application's clock, not the system's.
    EXPECT_EQ(calendar->selectedDate(), QDate(app.clock().today().year() - 30, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), app.clock().today());
    calendar->setSelectedDate(QDate(1990, 4, 7));
    click(byText<QPushButton>(byName<TvlDialog>(window_.get(), QStringLiteral("birthDateDialog")),
                              QStringLiteral("OK")));
    // The button is looked up on each poll and shows the chosen date in ISO form in place of the
    // hint.
    ASSERT_TRUE(
        waitUntil([&] { return find<QPushButton>("birthDateButton")->text() == QStringLiteral("1990-04-07"); }));
    EXPECT_EQ(draft().birthDate->date(), QDate(1990, 4, 7));
}

TEST_F(OnboardingScreenTest, TheWorkspaceCardsLookSelectedExactlyAsTheDraftSays) {
    pressTo(screen->primaryButton(), 2);
    const std::pair<const char*, WorkspaceMode> cards[] = {{"workspace_individual", WorkspaceMode::individual},
                                                           {"workspace_coach", WorkspaceMode::coach},
                                                           {"workspace_both", WorkspaceMode::both}};
    // Every card's look, settled, against the draft's mode: only that card is drawn selected.
    auto looksFollowTheDraft = [&] {
        for (const auto& [name, mode] : cards) {
            auto* card = find<ChoiceCard>(name);
            const bool selected = mode == draft().workspaceMode;
            // The look runs between 0.0 and 1.0, so a value in between means that a card is still
            // changing and the poll goes on.
            if (card->isChecked() != selected || card->selectedLook() != (selected ? 1.0 : 0.0)) return false;
        }
        return true;
    };
    EXPECT_TRUE(waitUntil(looksFollowTheDraft)) << "the preselected card";
    // Each click goes to a card that is not selected at that moment, beginning from the
    // preselected individual one. Both is reached twice, from two different cards.
    for (const char* name : {"workspace_coach", "workspace_both", "workspace_individual", "workspace_both"}) {
        SCOPED_TRACE(name);
        click(find<ChoiceCard>(name));
        // Agreement with the draft is not enough here: had the click been lost, the old card and
        // the old mode would still agree. The clicked card must be checked too.
        EXPECT_TRUE(waitUntil([&] { return find<ChoiceCard>(name)->isChecked() && looksFollowTheDraft(); }));
    }
    // A change that does not come from a click (the controller, as Back and Continue restore it) shows as well.
    app.scope().notifier(onboardingProvider).setWorkspaceMode(WorkspaceMode::coach);
    EXPECT_TRUE(waitUntil(looksFollowTheDraft));
}

TEST_F(OnboardingScreenTest, AnImplausibleHeightIsRefusedBesideTheField) {
    pressTo(screen->primaryButton(), 2);
    pressTo(screen->primaryButton(), 3);
    auto* units = find<SegmentedButton>("unitsChoice");
    units->setSelected(1);
    ASSERT_TRUE(waitUntil([&] { return find<QLineEdit>("heightCm")->isVisible(); }));
    auto* error = find<QLabel>("heightError");
    // Both ends of the range are accepted, 50 and 272, while 49.9 and 273 fall outside. Accepted
    // heights sit between refused ones, so the error has to disappear as well as appear.
    const struct {
        const char* typed;
        std::optional<double> kept;
    } cases[] = {{"9999", std::nullopt}, {"180", 180.0}, {"49.9", std::nullopt}, {"50", 50.0},
                 {"272", 272.0},        {"273", std::nullopt}, {"0", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        typeText(find<QLineEdit>("heightCm"), QString::fromLatin1(c.typed));
        EXPECT_EQ(draft().heightCm, c.kept);
        // An empty field gives no height either, but the height is optional, so that is not an
        // error.
        const bool refused = !c.kept && QByteArray(c.typed) != "";
        EXPECT_EQ(error->isVisible(), refused);
        // The property marks the field itself as wrong and has to change together with the message
        // beside it.
        EXPECT_EQ(find<QLineEdit>("heightCm")->property("tvlError").toBool(), refused);
        if (refused) {
            EXPECT_EQ(error->text(), QStringLiteral("Enter a height from 50 to 272 cm, or leave it empty."));
        }
    }
    // In feet and inches the range is said in feet and inches.
    units->setSelected(0);
    ASSERT_TRUE(waitUntil([&] { return find<QLineEdit>("heightFeet")->isVisible(); }));
    // 328 feet is 9997.44 cm, far above the limit.
    typeText(find<QLineEdit>("heightFeet"), QStringLiteral("328"));
    EXPECT_FALSE(draft().heightCm.has_value());
    // The limits are the same ones converted: 50 cm is 19.7 inches, rounded to 1 ft 8 in, and 272
    // cm is 107.1 inches, rounded to 8 ft 11 in.
    EXPECT_EQ(error->text(), QStringLiteral("Enter a height from 1 ft 8 in to 8 ft 11 in, or leave it empty."));
    typeText(find<QLineEdit>("heightFeet"), QStringLiteral("6"));
    EXPECT_FALSE(error->isVisible());
    // 6 feet is 72 x 2.54 = 182.88 cm. A missing height reads as 0 and fails the check instead of
    // being dereferenced.
    EXPECT_NEAR(draft().heightCm.value_or(0), 182.88, 1e-9);
}

TEST_F(OnboardingScreenTest, TheUnitsControlKeepsItsRoundedEnds) {
    pressTo(screen->primaryButton(), 2);
    pressTo(screen->primaryButton(), 3);
    auto* units = find<SegmentedButton>("unitsChoice");
    for (const int selected : {0, 1}) {
        SCOPED_TRACE(selected);
        units->setSelected(selected);
        // Drawn as the window draws it: outside the pill's rounded ends the control paints nothing, not even a
        // background of its own, so the page shows through.
        QImage picture(units->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it is cleared first; a pixel left alone then keeps
        // an alpha of 0.
        picture.fill(Qt::transparent);
        // Passing DrawChildren alone leaves out DrawWindowBackground, which render() uses by
        // default and which would fill the corners.
        units->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        const int right = picture.width() - 1, bottom = picture.height() - 1;
        for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)}) {
            EXPECT_EQ(picture.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
        }
        // Above the label, inside the selected segment.
        EXPECT_EQ(picture.pixelColor(selected == 0 ? picture.width() / 4 : picture.width() * 3 / 4, 5),
                  tvlPalette().accent);
    }
}

TEST_F(OnboardingScreenTest, EnterGoesOnFromAFieldAndPicksTheDateInTheCalendar) {
    pressTo(screen->primaryButton(), 2);
    pressTo(screen->primaryButton(), 3);
    typeText(find<QLineEdit>("nameField"), QStringLiteral("Ada"));
    // Enter on the height field stands for Continue, so the button must be enabled before that
    // part of the test is reached.
    ASSERT_TRUE(waitUntil([&] { return screen->primaryButton()->isEnabled(); }));

    // Enter in the date picker is its OK.
    click(find<QPushButton>("birthDateButton"));
    auto* calendar = byName<QCalendarWidget>(window_.get(), QStringLiteral("birthDateCalendar"));
    calendar->setSelectedDate(QDate(1990, 4, 7));
    // The calendar's grid of days is an item view inside it, and that is the widget that receives
    // the key.
    QWidget* days = calendar->findChild<QAbstractItemView*>();
    ASSERT_NE(days, nullptr);
    pressKey(days, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return draft().birthDate.has_value(); }));
    EXPECT_EQ(draft().birthDate->date(), QDate(1990, 4, 7));
    // The dialog must be gone before typing goes on in the step below it.
    ASSERT_TRUE(waitUntil([&] { return OverlayHost::of(window_.get()).modalLayers().isEmpty(); }));
    // Enter was used up by the dialog; the step underneath did not move on with it.
    EXPECT_EQ(draft().step, OnboardingStep::profile);

    // Enter in a height field is Continue.
    find<SegmentedButton>("unitsChoice")->setSelected(1);
    ASSERT_TRUE(waitUntil([&] { return find<QLineEdit>("heightCm")->isVisible(); }));
    typeText(find<QLineEdit>("heightCm"), QStringLiteral("170"));
    // Unlike Enter in the name field, which moves the focus to the units, this one leaves the
    // step.
    pressKey(find<QLineEdit>("heightCm"), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return stepCount() == QStringLiteral("Step 4 of 6"); }));
}

// The palette roles onboarding draws text in; a label's colour names its role.
const std::pair<const char*, QColor TvlPalette::*> kTextRoles[] = {
    {"text", &TvlPalette::text},         {"textMuted", &TvlPalette::textMuted},
    {"textSubtle", &TvlPalette::textSubtle}, {"accent", &TvlPalette::accent},
    {"danger", &TvlPalette::danger},
};

TEST_F(OnboardingScreenTest, EveryStepsLabelsAndGlyphsFollowTheTheme) {
    // No theme id is given, so both palettes come from the same default theme and differ in being
    // dark or light.
    const TvlPalette dark = buildPalette(TvlThemes::byId(std::nullopt), true);
    const TvlPalette light = buildPalette(TvlThemes::byId(std::nullopt), false);
    // Built under the dark theme, switched to light and back, on every step.
    auto check = [&](int step) {
        SCOPED_TRACE(step);
        QList<QLabel*> texts, glyphs;
        QList<QColor TvlPalette::*> roles;
        QList<QImage> pictures;
        for (QLabel* label : screen->findChildren<QLabel*>()) {
            if (!label->isVisible()) continue;
            // A label with a picture is a glyph. It has no text colour to compare, so its image is
            // kept now and must differ after the switch.
            if (!label->pixmap().isNull()) {
                glyphs << label;
                pictures << label->pixmap().toImage();
                continue;
            }
            if (label->text().isEmpty()) continue;
            // Style sheet colours reach the palette when a widget is polished, so this is done
            // before the colour is read.
            label->ensurePolished();
            const QColor shown = label->palette().color(QPalette::WindowText);
            // Finds the role by colour: the first entry in the table whose dark value equals the
            // label's. The light value of that same role is then expected after the switch.
            auto role = std::find_if(std::begin(kTextRoles), std::end(kTextRoles),
                                     [&](const auto& r) { return dark.*r.second == shown; });
            ASSERT_NE(role, std::end(kTextRoles)) << label->text().toStdString() << " is not in a palette colour";
            texts << label;
            roles << role->second;
        }
        // Without a single text label the loops below would pass without checking anything.
        ASSERT_FALSE(texts.isEmpty());
        applyTheme(false);
        for (int i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i]->palette().color(QPalette::WindowText), light.*roles[i])
                << texts[i]->text().left(40).toStdString();
        }
        // A glyph is a finished picture and does not change colour by itself, so an unchanged
        // image means that it was not drawn again.
        for (int i = 0; i < glyphs.size(); ++i) EXPECT_NE(glyphs[i]->pixmap().toImage(), pictures[i]) << i;
        // Going back to dark tests the other direction and also prepares the next step, whose
        // roles are again looked up among the dark colours.
        applyTheme(true);
        for (int i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i]->palette().color(QPalette::WindowText), dark.*roles[i]);
        }
    };
    check(1);
    pressTo(screen->primaryButton(), 2);
    check(2);
    pressTo(screen->primaryButton(), 3);
    check(3);
    // The profile step cannot be left without a name, so one is entered after its colours have
    // been checked.
    typeText(find<QLineEdit>("nameField"), QStringLiteral("Ada"));
    ASSERT_TRUE(waitUntil([&] { return screen->primaryButton()->isEnabled(); }));
    for (int step = 4; step <= 6; ++step) {
        pressTo(screen->primaryButton(), step);
        check(step);
    }
}

}  // namespace
}  // namespace tvl
