// The profile form on a real database: how it fills from the stored profile, how the height fields follow the unit
// system, what a save writes (and leaves alone), and how it refuses a blank name, an implausible height and a
// failed write.

#include "platform/utf8_text.h"
#include "features/settings/profile_screen.h"
#include "platform/ui/button.h"
#include "platform/ui/chips.h"
#include "platform/ui/segmented_button.h"
#include "state/profile/profile_providers.h"
#include "support/page_window.h"
#include "support/test_folders.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace tvl {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::byName;
using test::click;
using test::typeText;
using test::waitUntil;


// Tests write the primary profile through the repository, open a screen on the same scope and then
// compare fields with the stored row. One row is reused for a whole test, so tables of cases
// rewrite it and open a fresh screen each time. screen_ is the newest screen; widgets found before
// another openWith() belong to the old one and must be looked up again.
class ProfileScreenTest : public test::PageWindowTest {
protected:
    std::shared_ptr<ProfileRepository> repo() { return scope_->read(profileRepositoryProvider); }

    // Gives the primary profile (created on first use) the request's details and the `extra` columns, then opens a
    // new screen on it, once the scope has the row as written.
    void openWith(const CreateProfileRequest& request, UserProfilesCompanion extra = {}) {
        // Only the first call creates the profile. Later calls change the same row, so there is
        // never a second profile competing to be the primary one.
        if (uuid_.isEmpty()) uuid_ = await(repo()->createProfile(request));
        extra.displayName = request.displayName;
        extra.unitSystem = request.unitSystem;
        // An absent height or birth date is written as an explicit null. Leaving the column out
        // would keep the value from the previous case.
        extra.heightCm = request.heightCm ? Value<double>(*request.heightCm) : Value<double>(std::nullopt);
        extra.birthDate = request.birthDate ? Value<qint64>(request.birthDate->toMSecsSinceEpoch())
                                            : Value<qint64>(std::nullopt);
        await(repo()->updateProfile(uuid_, extra));
        // The provider may still hold the previous row when the update ends. Waiting for this
        // exact revision keeps the new screen from filling itself with old values.
        const qint64 revision = stored().revision;
        ASSERT_TRUE(waitUntil([&] {
            const auto& p = scope_->read(primaryProfileProvider);
            return p.hasData() && p.value() && p.value()->revision == revision;
        }));
        open();
        ASSERT_TRUE(waitUntil([&] { return screen_->isLoaded(); }));
    }
    void open() {
        screen_ = new ProfileScreen(*scope_);
        // The first screen sizes and shows the window; later ones only replace the base page, so
        // they keep whatever size the window has by then.
        if (window_->isVisible()) {
            stack_->setBase(screen_);
        } else {
            ASSERT_TRUE(showBase(screen_, 900, 1000));
        }
    }
    static CreateProfileRequest named(const char* name, std::optional<double> heightCm = std::nullopt,
                                      UnitSystemValue units = UnitSystemValue::metric) {
        CreateProfileRequest r;
        r.displayName = u8text(name);
        r.heightCm = heightCm;
        r.unitSystem = units;
        return r;
    }
    // Reads the row through the repository at each call, so it shows what was really written and
    // not what the form holds. The result is dereferenced, so a profile must exist.
    UserProfile stored() { return *await(repo()->readPrimary()); }

    template <class W = QWidget>
    W* find(const char* name) {
        return byName<W>(screen_, u8text(name));
    }
    TvlButton* saveButton() { return find<TvlButton>("profileSave"); }
    QString cm() { return find<QLineEdit>("profileHeightCm")->text(); }
    QString feet() { return find<QLineEdit>("profileHeightFeet")->text(); }
    QString inches() { return find<QLineEdit>("profileHeightInches")->text(); }
    void chooseUnits(UnitSystemValue units) {
        // Segment 1 is metric and segment 0 is US customary.
        find<SegmentedButton>("profileUnits")->setSelected(units == UnitSystemValue::metric ? 1 : 0);
    }
    // Presses Save and waits for the write to end.
    void saveAndWait() {
        // The revision has to be read before the click, or a quick write could already be counted
        // in it. The wait then needs both signs: the row has a higher revision and the form no
        // longer counts as changed. A refused save never meets this, so tests of refusals click
        // the button themselves.
        const qint64 revision = stored().revision;
        click(saveButton());
        ASSERT_TRUE(waitUntil([&] { return stored().revision > revision && !screen_->isDirty(); }));
    }

    ProfileScreen* screen_ = nullptr;
    QString uuid_;
};

TEST_F(ProfileScreenTest, FillsTheHeightFieldsInTheStoredUnits) {
    // 175 cm is 68.898 in, which is 5 ft 8.898 in and shows as 5 and 8.9. 182.87 cm is 71.996 in,
    // or 5 ft 11.996 in; rounded on its own, the inches would read 12.0, so the fields show 6 and
    // 0.0 instead.
    struct Case {
        UnitSystemValue units;
        std::optional<double> heightCm;
        const char* cm;
        const char* feet;
        const char* inches;
    } const cases[] = {
        {UnitSystemValue::metric, 175.0, "175.0", "", ""},
        {UnitSystemValue::usCustomary, 175.0, "", "5", "8.9"},
        // Inches that would round up to 12 carry into the feet.
        {UnitSystemValue::usCustomary, 182.87, "", "6", "0.0"},
        {UnitSystemValue::metric, std::nullopt, "", "", ""},
    };
    for (const Case& c : cases) {
        // Puts the expected texts into a failure message, so it is clear which case failed.
        SCOPED_TRACE(c.cm + std::string("|") + c.feet + "|" + c.inches);
        openWith(named("Ana", c.heightCm, c.units));
        EXPECT_EQ(cm(), u8text(c.cm));
        EXPECT_EQ(feet(), u8text(c.feet));
        EXPECT_EQ(inches(), u8text(c.inches));
        // Just one set of height fields is on show at a time, and the hidden set is also expected
        // to be empty.
        EXPECT_EQ(find("profileHeightCm")->isVisibleTo(screen_), c.units == UnitSystemValue::metric);
        EXPECT_EQ(find("profileHeightFeet")->isVisibleTo(screen_), c.units != UnitSystemValue::metric);
    }
}

TEST_F(ProfileScreenTest, SwitchingUnitsRewritesTheHeightFields) {
    openWith(named("Ana", std::nullopt, UnitSystemValue::usCustomary));
    // An empty height stays empty either way.
    chooseUnits(UnitSystemValue::metric);
    EXPECT_EQ(cm(), QString());
    chooseUnits(UnitSystemValue::usCustomary);
    EXPECT_EQ(feet(), QString());
    EXPECT_EQ(inches(), QString());

    // 5 ft 10 in is 70 in, and 70 x 2.54 = 177.8 cm. Going back gives 70 in again, now written
    // with one decimal as 10.0.
    typeText(find("profileHeightFeet"), u8text("5"));
    typeText(find("profileHeightInches"), u8text("10"));
    chooseUnits(UnitSystemValue::metric);
    EXPECT_EQ(cm(), u8text("177.8"));
    chooseUnits(UnitSystemValue::usCustomary);
    EXPECT_EQ(feet(), u8text("5"));
    EXPECT_EQ(inches(), u8text("10.0"));
}

TEST_F(ProfileScreenTest, SavesTheHeightTheFieldsHold) {
    // A blank half counts as zero, and inches may exceed 12: 70 in alone is 70 x 2.54 = 177.8 cm,
    // and 5 ft alone is 60 x 2.54 = 152.4 cm.
    struct Case {
        const char* feet;
        const char* inches;
        std::optional<double> heightCm;
    } const cases[] = {
        {"", "70", 177.8},
        {"5", "", 152.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.feet) + "|" + c.inches);
        // Each case starts from 170 cm again, so the typed figures are always a change that can be
        // saved.
        openWith(named("Ana", 170.0, UnitSystemValue::usCustomary));
        typeText(find("profileHeightFeet"), u8text(c.feet));
        typeText(find("profileHeightInches"), u8text(c.inches));
        saveAndWait();
        const std::optional<double> h = stored().heightCm;
        ASSERT_EQ(h.has_value(), c.heightCm.has_value());
        if (h) {
            // The stored figure comes from a multiplication, so it is compared within a tiny
            // tolerance and not for exact equality.
            EXPECT_NEAR(*h, *c.heightCm, 1e-9);
        }
    }
}

TEST_F(ProfileScreenTest, EmptyingTheMetricHeightClearsTheStoredOne) {
    openWith(named("Ana", 175.0));
    // An emptied field is saved as null. That differs from typing 0, which is refused.
    typeText(find("profileHeightCm"), QString());
    saveAndWait();
    EXPECT_FALSE(stored().heightCm.has_value());
}

TEST_F(ProfileScreenTest, AHeightNobodyTypedIsNotRewrittenBySaving) {
    // 175.03 cm shows as 175.0, and as 5 ft 8.9 in; neither may be written back over the stored figure.
    openWith(named("Ana", 175.03));
    // Switching there and back passes through the rounded texts. Were they used as the value, 5 ft
    // 8.9 in would come back as 68.9 x 2.54 = 175.006 cm.
    chooseUnits(UnitSystemValue::usCustomary);
    chooseUnits(UnitSystemValue::metric);
    // Changing the name gives the form something to save while the height stays untouched.
    typeText(find("profileName"), u8text("Ana Maria"));
    saveAndWait();
    const UserProfile row = stored();
    EXPECT_EQ(row.displayName, u8text("Ana Maria"));
    // Exact equality is intended: a height that nobody edited must be the very same number.
    EXPECT_EQ(row.heightCm, 175.03);
    EXPECT_EQ(row.unitSystem, UnitSystemValue::metric);
}

TEST_F(ProfileScreenTest, SaveFollowsChangesAndWritesTheWholeForm) {
    UserProfilesCompanion extra;
    extra.activityLevel = u8text("couchPotato");  // no member has this name
    extra.energyUnit = u8text("kj");
    extra.preferredBmrFormula = u8text("katchMcArdle");
    extra.preferredOneRmFormula = u8text("wathen");
    openWith(named("Ana", 170.0), extra);
    EXPECT_FALSE(saveButton()->isEnabled());
    // A stored level that matches none of the choices is shown as moderate. That alone does not
    // count as a change, so Save is still disabled just above.
    EXPECT_TRUE(find<QRadioButton>("profileActivity_moderate")->isChecked());
    EXPECT_TRUE(find<SegmentedButton>("profileEnergyUnit")->isSelected(1));
    EXPECT_EQ(find<QComboBox>("profileBmrFormula")->currentText(),
              u8text("Katch-McArdle \u2014 needs a body-fat figure"));
    EXPECT_EQ(find<QComboBox>("profileOneRmFormula")->currentText(), u8text("Wathen"));

    const UserProfile before = stored();
    // The spaces around the text are dropped on saving, so the row ends up with "Left knee".
    typeText(find("profileNotes"), u8text("  Left knee  "));
    EXPECT_TRUE(saveButton()->isEnabled());
    click(find<TvlChip>("profileSex_female"));
    click(find<QRadioButton>("profileActivity_veryActive"));
    // The test clock is moved by hand, so that the new updatedAt is strictly later than the old
    // one.
    clock_->advance(60s);
    saveAndWait();
    EXPECT_FALSE(saveButton()->isEnabled());
    EXPECT_EQ(snack(), u8text("Profile saved."));

    const UserProfile after = stored();
    // The three edits go out in one write, so the revision rises by exactly one.
    EXPECT_EQ(after.revision, before.revision + 1);
    EXPECT_GT(after.updatedAt, before.updatedAt);
    EXPECT_EQ(after.notes, u8text("Left knee"));
    EXPECT_EQ(after.sex, SexValue::female);
    EXPECT_EQ(after.activityLevel, u8text("veryActive"));
    // The stored choices the user did not touch must survive the save with their values intact.
    EXPECT_EQ(after.energyUnit, u8text("kj"));
    EXPECT_EQ(after.preferredBmrFormula, u8text("katchMcArdle"));
    EXPECT_EQ(after.preferredOneRmFormula, u8text("wathen"));
    EXPECT_EQ(after.heightCm, 170.0);
    EXPECT_EQ(after.searchText, before.searchText);

    // An unknown level is written as the moderate one at the next save.
    openWith(named("Bo"), extra);
    // Only the name is edited here. The level is still replaced by moderate, unlike an untouched
    // height, which keeps its stored figure.
    typeText(find("profileName"), u8text("Bo B"));
    saveAndWait();
    EXPECT_EQ(stored().activityLevel, u8text("moderate"));
}

TEST_F(ProfileScreenTest, ListsTheLevelsAndEquationsByTheirLabels) {
    openWith(named("Ana"));
    EXPECT_EQ(find<QRadioButton>("profileActivity_sedentary")->text(), u8text("Sedentary  \u00D71.2"));
    // The label is a name, two spaces and the multiplier; splitting at the double space leaves
    // just the multiplier.
    EXPECT_EQ(find<QRadioButton>("profileActivity_light")->text().section(u8text("  "), 1), u8text("\u00D71.375"));
    auto* bmr = find<QComboBox>("profileBmrFormula");
    QStringList items;
    for (int i = 0; i < bmr->count(); ++i) items << bmr->itemText(i);
    EXPECT_EQ(items, (QStringList{u8text("Mifflin-St Jeor"), u8text("Revised Harris-Benedict"),
                                  u8text("Katch-McArdle \u2014 needs a body-fat figure"),
                                  u8text("Cunningham \u2014 needs a body-fat figure")}));
    EXPECT_EQ(find<QComboBox>("profileOneRmFormula")->count(), 5);
}

TEST_F(ProfileScreenTest, ClearingTheBirthDateClearsItWhenSaved) {
    CreateProfileRequest r = named("Ana");
    // The date is local midnight and is stored as milliseconds since the epoch, so it must come
    // back as the same calendar day.
    r.birthDate = QDateTime(QDate(1984, 3, 7), QTime(0, 0));
    openWith(r);
    auto* birth = find<TvlButton>("profileBirthDate");
    EXPECT_EQ(birth->text(), u8text("1984-03-07"));
    click(find<TvlButton>("profileBirthDateClear"));
    // Without a date the button shows a hint in place of the date, and the clear button hides
    // because there is nothing left to clear.
    EXPECT_EQ(birth->text(), u8text("Optional \u2014 used for age-based estimates"));
    EXPECT_FALSE(find("profileBirthDateClear")->isVisible());
    saveAndWait();
    EXPECT_FALSE(stored().birthDate.has_value());
}

TEST_F(ProfileScreenTest, ABlankNameIsRefusedAndNothingIsWritten) {
    openWith(named("Ana"));
    const qint64 revision = stored().revision;
    // A name of spaces only counts as blank.
    typeText(find("profileName"), u8text("   "));
    click(saveButton());
    // The message is checked straight after the click, without a wait, because the name is refused
    // before any write starts.
    EXPECT_EQ(snack(), u8text("A name is needed to save."));
    EXPECT_TRUE(screen_->isDirty());
    // Save stays enabled with a blank name and explains itself when pressed, whereas an
    // implausible height disables it.
    EXPECT_TRUE(saveButton()->isEnabled());
    EXPECT_EQ(stored().revision, revision);
}

TEST_F(ProfileScreenTest, AnImplausibleHeightIsExplainedBesideTheFieldAndNotSaved) {
    openWith(named("Ana", 175.0));
    auto* error = find<QLabel>("profileHeightError");
    // A 0 is no height, not a way to clear one: it is refused like any other implausible figure.
    const struct {
        const char* typed;
        bool refused;
    } cases[] = {{"1750", true}, {"0", true}, {"0.0", true}, {"49.9", true}, {"175.5", false}, {"", false}};
    // The cases run on one screen, so the step from "49.9" to "175.5" also shows that the message
    // goes away and Save comes back once the figure is acceptable.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        typeText(find("profileHeightCm"), u8text(c.typed));
        EXPECT_EQ(error->isVisible(), c.refused);
        if (c.refused) {
            EXPECT_EQ(error->text(), u8text("Enter a height from 50 to 272 cm, or leave it empty."));
        }
        EXPECT_EQ(saveButton()->isEnabled(), !c.refused);
    }
    // Feet and inches of 0 are refused the same way; empty fields clear the height.
    openWith(named("Ana", 170.0, UnitSystemValue::usCustomary));
    typeText(find("profileHeightFeet"), u8text("0"));
    typeText(find("profileHeightInches"), u8text("0"));
    // The label is looked up again because openWith() has put a new screen in place; the pointer
    // above belongs to the earlier one.
    EXPECT_TRUE(find<QLabel>("profileHeightError")->isVisible());
    EXPECT_FALSE(saveButton()->isEnabled());
    typeText(find("profileHeightFeet"), QString());
    typeText(find("profileHeightInches"), QString());
    saveAndWait();
    EXPECT_FALSE(stored().heightCm.has_value());
}

TEST_F(ProfileScreenTest, AFailedWriteIsReportedAndTheFormCanSaveAgain) {
    openWith(named("Ana"));
    // The trigger makes each update of the table fail with this text. It is added after
    // openWith(), which itself updates the row and would fail too. Reads still work, so the stored
    // name can be checked at the end.
    await(db().run([](Connection& c) {
        c.customStatement(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON user_profiles "
                                         "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    }));
    typeText(find("profileName"), u8text("Ana Maria"));
    click(saveButton());
    ASSERT_TRUE(waitUntil([&] { return snack() && snack()->contains(u8text("the disk is full")); }));
    // The message and the return of the Save button are waited for separately, as one may come
    // before the other. The form must keep the edit so that the user can try again.
    ASSERT_TRUE(waitUntil([&] { return saveButton()->isEnabled(); }));
    EXPECT_TRUE(screen_->isDirty());
    EXPECT_TRUE(find("profileName")->isEnabled());
    EXPECT_EQ(stored().displayName, u8text("Ana"));
}

TEST_F(ProfileScreenTest, WithoutAProfileExplainsWhereOneComesFrom) {
    // Calls open() directly because openWith() would create the very profile whose absence is
    // being tested.
    open();
    auto* missing = find<QLabel>("profileMissing");
    ASSERT_TRUE(waitUntil([&] { return missing->isVisible(); }));
    EXPECT_EQ(missing->text(),
              u8text("There is no profile yet. One is created when you finish setting the application up."));
    EXPECT_FALSE(saveButton()->isEnabled());
}

TEST_F(ProfileScreenTest, PutsTheMedicalSectionFromItsFactoryBelowTheForm) {
    uuid_ = await(repo()->createProfile(named("Ana")));
    // The factory is given the parent to use, so the label belongs to the screen's widget tree and
    // is deleted with it.
    screen_ = new ProfileScreen(*scope_, [](QWidget* parent) {
        auto* section = new QLabel(u8text("medical entries"), parent);
        section->setObjectName(u8text("medicalSection"));
        return section;
    });
    ASSERT_TRUE(showBase(screen_));
    // The search covers all descendants, so it finds the section however deeply it is nested. It
    // must be there once the screen is shown, without waiting for the profile to load.
    EXPECT_NE(screen_->findChild<QLabel*>(u8text("medicalSection")), nullptr);
}

TEST_F(ProfileScreenTest, TheFormIsOneCentredColumnWhoseActivityRowsNeverOverlap) {
    openWith(named("Ana"));
    auto* form = find("profileForm");
    // Each activity level's button and its description, top to bottom, as the form places them.
    const auto rows = [&] {
        QList<QWidget*> out;
        // A description is matched to its button by text: the button's accessible description
        // equals the label's. Five levels with two widgets each give the 10 expected below.
        for (QRadioButton* radio : form->findChildren<QRadioButton*>()) {
            out << radio;
            for (QLabel* l : form->findChildren<QLabel*>())
                if (l->text() == radio->accessibleDescription()) out << l;
        }
        return out;
    };
    const auto problems = [&] {
        QStringList out;
        const QList<QWidget*> shown = rows();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            // Positions are mapped into the form's coordinates, since widgets with different
            // parents could not be compared otherwise.
            const QRect r(shown[i]->mapTo(form, QPoint()), shown[i]->size());
            // A label whose text needs more height at its present width than it has been given
            // would show cut-off lines.
            if (auto* l = qobject_cast<QLabel*>(shown[i]); l && l->heightForWidth(l->width()) > l->height())
                out << u8text("cut: ") + l->text();
            // Each widget is compared only with the next in the list, and the last one has no
            // neighbour to compare with.
            if (i + 1 < shown.size() && r.intersects(QRect(shown[i + 1]->mapTo(form, QPoint()), shown[i + 1]->size())))
                out << u8text("overlap: ") + QString::number(i);
        }
        return out;
    };
    for (const int width : {1440, 900, 560, 480}) {
        window_->resize(width, 900);
        ASSERT_TRUE(waitUntil([&] { return screen_->width() == width; }));
        const int page = form->parentWidget()->width();
        // The column is at most 720 wide and otherwise leaves 32 for the margins: a page of 480
        // gives 448, and a page of 900 gives 720.
        EXPECT_TRUE(waitUntil([&] { return form->width() == std::min(720, page - 32); })) << width;
        // Compares the space on the left with the space on the right. A difference of 1 is allowed
        // because an odd remainder cannot be halved in whole pixels.
        EXPECT_LE(std::abs(form->x() - (page - form->x() - form->width())), 1) << width;
        EXPECT_EQ(rows().size(), 10);
        // Wrapped labels may settle their height only after the resize, so the check is repeated
        // until it passes; on failure the remaining problems are printed.
        EXPECT_TRUE(waitUntil([&] { return problems().isEmpty(); }))
            << width << ": " << problems().join(u8text("; ")).toStdString();
    }
}

TEST_F(ProfileScreenTest, Screenshots) {
    CreateProfileRequest r = named("Ana Lima", 168.0);
    r.sex = SexValue::female;
    r.birthDate = QDateTime(QDate(1990, 5, 4), QTime(0, 0));
    struct Size {
        int w, h;
    } const sizes[] = {{1440, 900}, {500, 800}};
    for (const bool dark : {true, false}) {
        applyTheme(dark);
        for (const Size& size : sizes) {
            // Names the picture by size and theme, for example "500x800-dark".
            const QString tag =
                QStringLiteral("%1x%2-%3").arg(size.w).arg(size.h).arg(dark ? u8text("dark") : u8text("light"));
            // Each round opens a new screen on the stored 168 cm, so the height typed in the round
            // before, which was never saved, does not carry over.
            openWith(r);
            // The window is resized after opening, because a screen opened in a visible window
            // takes the size of the previous round.
            window_->resize(size.w, size.h);
            typeText(find("profileHeightCm"), u8text("1680"));  // shows the message beside the field
            saveScreenshot(test::screenshotDir(QStringLiteral("profile")), QStringLiteral("profile-top-") + tag);
            ASSERT_TRUE(find("profileHeightError")->isVisible());
            // Scrolls down to the notes field, so the second picture shows the lower part of a
            // form that may be taller than the window.
            byName<QScrollArea>(screen_, u8text("profileScroll"))->ensureWidgetVisible(find("profileNotes"));
            saveScreenshot(test::screenshotDir(QStringLiteral("profile")), QStringLiteral("profile-bottom-") + tag);
            ASSERT_TRUE(find("profileNotes")->isVisible());
        }
    }
}

}  // namespace
}  // namespace tvl
