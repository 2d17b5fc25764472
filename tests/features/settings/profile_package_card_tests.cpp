/*
 * Drives the package card and the import screen it opens as live widgets over a database, then
 * checks the sentences those screens show. The fixture seeds one profile with one health condition
 * and one goal, and places the card at the base of a page stack. File dialogs are answered in
 * advance, so a click on the card carries straight on to writing or reading a file. Import tests
 * build a payload, write it to a temporary folder and open it from the card, which puts the import
 * screen at depth 1; when depth returns to 0 the outcome is read from the card. The text functions
 * are also tested directly, without widgets.
 */
#include "features/settings/profile_package_card.h"

#include "features/common/import_screen.h"
#include "features/common/page_navigation.h"
#include "features/settings/card_screenshots.h"
#include "platform/ui/button.h"
#include "platform/ui/chips.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "support/app_fixture.h"
#include "support/screen_check.h"
#include "support/test_folders.h"
#include "support/widget_fixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using namespace test;
using Json = nlohmann::ordered_json;

// The card is held as a plain pointer and reached through the stack, so it must not be used once
// the stack is reset. A dialog answer has to be set before the click that opens the dialog.
class ProfilePackageCardTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        ASSERT_TRUE(out.isValid());
        // The clock is fixed because the suggested file name carries the date: this day gives
        // "sam-lee-2026-03-04.tvlprofile".
        app.clock().setNow(QDateTime(QDate(2026, 3, 4), QTime(9, 5)));
        stack = std::make_unique<PageStack>();
        card = new ProfilePackageCard(app.scope());
        stack->setBase(card);
        stack->resize(700, 800);
        stack->show();
        // The card is already on show when these rows are inserted, so it has to pick up the
        // profile afterwards; the wait at the end of the set-up allows for that.
        await(app.db().run([](Connection& c) {
            c.customStatement(QStringLiteral("INSERT INTO user_profiles (uuid, created_at, updated_at, display_name) "
                                             "VALUES ('p', 1, 1, 'Sam Lee')"),
                              {}, {QStringLiteral("user_profiles")});
            // Packages in the tests below reuse the uuid 'h', which is what makes their medical
            // entry count as already here.
            c.customStatement(QStringLiteral("INSERT INTO health_conditions (uuid, created_at, updated_at, "
                                             "profile_uuid, name) VALUES ('h', 1, 1, 'p', 'Asthma')"));
            c.customStatement(QStringLiteral("INSERT INTO user_goals (uuid, created_at, updated_at, profile_uuid, "
                                             "title, goal_kind) VALUES ('g', 1, 1, 'p', 'Run 5 km', 'custom')"));
        }));
        // A fatal failure in SetUp skips the test body, so no test clicks a card that never became
        // ready.
        ASSERT_TRUE(waitUntil([this] { return button("openPackage")->isEnabled(); }));
    }
    void TearDown() override {
        // The widgets go first, since the card was built on the scope that app owns.
        stack.reset();
        WidgetTest::TearDown();
    }
    QWidget* button(const char* name) { return byName(stack.get(), QString::fromLatin1(name)); }
    // A hidden label reads as empty even if it still holds old text. Visibility is asked relative
    // to the card, so the answer stays right while another page covers it.
    QString shown(const char* name) {
        auto* label = byName<QLabel>(card, QString::fromLatin1(name));
        return label->isVisibleTo(card) ? label->text() : QString();
    }
    // Writes a package of `payload` into the temporary folder.
    QString packageFile(const QByteArray& bytes) {
        // The bytes go to disk as given, so a test can pass edited JSON as well as the output of
        // encode().
        const QString path = QDir(out.path()).filePath(QStringLiteral("in.tvlprofile"));
        ProfilePayload::writeFile(path, bytes);
        return path;
    }
    // Answers the dialog, opens the package and returns the import screen. The checks are EXPECT
    // because ASSERT needs a function returning void; callers therefore assert the returned
    // pointer themselves.
    ImportScreen* open(const QString& path) {
        app.services().answerOpenFile(path);
        click(button("openPackage"));
        EXPECT_TRUE(waitUntil([this] { return stack->depth() == 1; }));
        auto* screen = qobject_cast<ImportScreen*>(stack->top());
        EXPECT_TRUE(screen);
        // Callers look up ticks and tiles at once, so reaching depth 1 is not enough: the apply
        // button must exist too.
        EXPECT_TRUE(waitUntil([screen] { return screen->findChild<QWidget*>(QStringLiteral("importApply")); }));
        return screen;
    }

    AppScope app;
    QTemporaryDir out;
    std::unique_ptr<PageStack> stack;
    ProfilePackageCard* card = nullptr;
};

TEST_F(ProfilePackageCardTest, StartsWithoutTheMedicalFileAndNeedsACategoryToCreate) {
    EXPECT_FALSE(card->included().contains(ImportCategory::medical));
    EXPECT_FALSE(card->included().contains(ImportCategory::profile));
    EXPECT_EQ(card->included().size(), 6);
    EXPECT_TRUE(button("createPackage")->isEnabled());
    // These are the six categories ticked at the start, so each click unticks one and the last
    // leaves nothing to put in a package.
    for (const char* key : {"measurements", "goals", "workouts", "foods", "recipes", "food-log"})
        click(byName(card, QStringLiteral("packageInclude-") + QLatin1String(key)));
    EXPECT_FALSE(button("createPackage")->isEnabled());
}

TEST_F(ProfilePackageCardTest, CreatesAPackageThatSaysWhenItHoldsHealthInformation) {
    // Medical joins the six default categories, which gives the 7 in the message below. The 2
    // records are the seeded condition and goal; the profile itself is not counted.
    click(byName(card, QStringLiteral("packageInclude-medical")));
    const QString path = QDir(out.path()).filePath(QStringLiteral("sam.tvlprofile"));
    app.services().answerSaveFile(path);
    click(button("createPackage"));
    ASSERT_TRUE(waitUntil([this] { return !shown("packageMessage").isEmpty(); }));
    // Only the last path segment is compared, so the folder the dialog starts in does not matter.
    EXPECT_EQ(app.services().saveFileRequests().last().startPath.section(u'/', -1),
              QStringLiteral("sam-lee-2026-03-04.tvlprofile"));
    EXPECT_EQ(shown("packageMessage"), QStringLiteral("2 records across 7 categories, saved to ") +
                                           QDir::toNativeSeparators(path) +
                                           QStringLiteral(". This file contains health information."));
    // Reading the file back shows that it can be decoded, and that the display name travels
    // although the profile category is not ticked.
    const ProfilePayload p = ProfilePayload::decode(ProfilePayload::readFileBytes(path), QDateTime());
    EXPECT_EQ(p.profile.displayName, QStringLiteral("Sam Lee"));
    EXPECT_TRUE(button("createPackage")->isEnabled());

    // A save into a folder that is not there is reported, and nothing is left behind.
    app.services().answerSaveFile(QDir(out.path()).filePath(QStringLiteral("gone/x.tvlprofile")));
    click(button("createPackage"));
    ASSERT_TRUE(waitUntil([this] { return !shown("packageError").isEmpty(); }));
    // Only the fixed start and end are compared; between them stands whatever reason the failed
    // write gave.
    EXPECT_TRUE(shown("packageError").startsWith(QStringLiteral("The package was not written: ")));
    EXPECT_TRUE(shown("packageError").endsWith(QStringLiteral(". Nothing was changed.")));
    EXPECT_TRUE(button("createPackage")->isEnabled());
    // A cancelled dialog changes nothing and shows nothing.
    app.services().answerSaveFile(std::nullopt);
    click(button("createPackage"));
    // There is no wait here: the error from the failed save must be gone as soon as the click has
    // been handled.
    EXPECT_TRUE(shown("packageError").isEmpty());
    EXPECT_TRUE(button("createPackage")->isEnabled());
}

TEST_F(ProfilePackageCardTest, ARefusedPackageShowsItsOwnMessage) {
    // The repeated letter cannot match the document's real checksum. The document has no records
    // either, yet the checksum message is the one expected.
    Json doc = Json{{"format", "tarvolin.profile"}, {"formatVersion", 1}, {"checksum", std::string(64, 'a')}};
    const std::string text = doc.dump(2);
    app.services().answerOpenFile(packageFile(QByteArray(text.data(), qsizetype(text.size()))));
    click(button("openPackage"));
    ASSERT_TRUE(waitUntil([this] { return !shown("packageError").isEmpty(); }));
    EXPECT_EQ(shown("packageError"),
              QStringLiteral("That package does not match its own checksum, so it has been changed or damaged since "
                             "it was made. Nothing was read from it. Ask for another copy."));
    // A refused file never gets as far as an import screen, so the card stays on top and can be
    // used again.
    EXPECT_EQ(stack->depth(), 0);
    EXPECT_TRUE(button("openPackage")->isEnabled());
}

TEST_F(ProfilePackageCardTest, ImportsTheTickedCategoriesAndReportsTheResult) {
    ProfilePayload p;
    p.profile.displayName = QStringLiteral("Coach copy");
    // Noon UTC is still 5 March after conversion to local time in zones from UTC-12 to UTC+11,
    // which keeps the date expected below steady.
    p.generatedAt = QDateTime(QDate(2025, 3, 5), QTime(12, 0), Qt::UTC);
    // No stored goal has this uuid or title, so it counts as new.
    PackageRecord goal{QStringLiteral("0f7c1a52-3f7e-4c5b-9a63-0a8c7d6e5f41"), QStringLiteral("swim|custom"),
                       QStringLiteral("Swim"), std::nullopt, Json{{"title", "Swim"}, {"goalKind", "custom"}}};
    p.setSection(ImportCategory::goals, {goal});
    p.setSection(ImportCategory::medical, {PackageRecord{QStringLiteral("h"), QStringLiteral("asthma|condition"),
                                                         QStringLiteral("Asthma"), std::nullopt, Json::object()}});
    // A section that is present but empty still gets a tile, with its tick disabled.
    p.setSection(ImportCategory::recipes, {});
    Json doc = Json::parse(p.encode().toStdString());
    // Adding a section would make the checksum wrong and the file would be refused. A file without
    // a checksum is still read.
    doc.erase("checksum");
    // No category has this name, so it is listed as unread and adds nothing to the record count.
    doc["records"]["later"] = Json::array();
    const std::string text = doc.dump(2);
    ImportScreen* screen = open(packageFile(QByteArray(text.data(), qsizetype(text.size()))));
    ASSERT_TRUE(screen);

    // The date is written day first: 5/3/2025 is 5 March.
    EXPECT_EQ(byName<QLabel>(screen, QStringLiteral("importMade"))->text(), QStringLiteral("Made 5/3/2025 \u00b7 2 records"));
    EXPECT_TRUE(byName(screen, QStringLiteral("importHealth"))->isVisibleTo(screen));
    EXPECT_EQ(byName<QLabel>(screen, QStringLiteral("importUnread"))->text(),
              QStringLiteral("This build did not recognise 1 section of the file (later), so nothing from it will be "
                             "imported. A newer version may read it."));
    auto* recipes = byName<QCheckBox>(screen, QStringLiteral("importTick-recipes"));
    EXPECT_FALSE(recipes->isEnabled());
    auto* apply = byName<TvlButton>(screen, QStringLiteral("importApply"));
    EXPECT_EQ(apply->text(), QStringLiteral("Choose what to bring in"));
    EXPECT_FALSE(apply->isEnabled());

    // The medical entry is here already (same uuid): ticking it shows the strategies, without a copy for nothing.
    click(byName(screen, QStringLiteral("importTick-medical")));
    // Strategy buttons have the same object names in each tile, so they are looked up inside the
    // tile and not in the whole screen.
    QWidget* medical = byName(screen, QStringLiteral("importTile-medical"));
    EXPECT_TRUE(byName(medical, QStringLiteral("importStrategy-takeTheirs"))->isVisibleTo(screen));
    // Ticking alone must not overwrite anything: keeping the local entry is the default until
    // another strategy is chosen.
    EXPECT_EQ(screen->strategies().at(ImportCategory::medical), ImportStrategy::keepMine);
    click(byName(screen, QStringLiteral("importTick-goals")));
    // The goal clashes with nothing stored, so there is no choice to offer.
    EXPECT_FALSE(byName(byName(screen, QStringLiteral("importTile-goals")), QStringLiteral("importStrategy-keepMine"))
                     ->isVisibleTo(screen));
    EXPECT_EQ(apply->text(), QStringLiteral("Import 2 categories"));
    click(byName(medical, QStringLiteral("importStrategy-takeTheirs")));
    EXPECT_EQ(screen->strategies().at(ImportCategory::medical), ImportStrategy::takeTheirs);
    click(apply);
    ASSERT_TRUE(waitUntil([this] { return stack->depth() == 0; }));
    // The goal is the one brought in and the condition the one replaced, since its strategy was
    // changed to takeTheirs.
    EXPECT_EQ(shown("packageMessage"), QStringLiteral("1 brought in, 1 replaced, 0 left alone."));
    // The goal must hang on the local profile 'p', although the package was made from a profile
    // called "Coach copy".
    EXPECT_EQ(await(app.db().run([](Connection& c) {
                  return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM user_goals WHERE title = 'Swim' AND "
                                                      "profile_uuid = 'p'"))
                      .toInteger();
              })),
              1);
}

TEST_F(ProfilePackageCardTest, NotesComeInADialogBeforeTheScreenCloses) {
    ProfilePayload p;
    p.profile.displayName = QStringLiteral("Sam");
    p.generatedAt = QDateTime(QDate(2025, 3, 5), QTime(12, 0), Qt::UTC);
    // The exercise named here is not in the database. The session itself is still imported and
    // only its sets are dropped, so the final count is 1 brought in.
    p.setSection(ImportCategory::workouts,
                 {PackageRecord{QStringLiteral("w"), QStringLiteral("session|1"), QStringLiteral("Legs"), 1,
                                Json{{"startedAt", 1}, {"exercises", Json::array({Json{{"exerciseName", "Moon squat"}}})}}}});
    ImportScreen* screen = open(packageFile(p.encode()));
    ASSERT_TRUE(screen);
    click(byName(screen, QStringLiteral("importTick-workouts")));
    click(byName(screen, QStringLiteral("importApply")));
    ASSERT_TRUE(waitUntil([this] { return !OverlayHost::of(stack.get()).modalLayers().isEmpty(); }));
    // The import screen has to stay underneath until the dialog is closed; the card reports the
    // result only after that.
    EXPECT_EQ(stack->depth(), 1);
    auto* note = byName<QLabel>(OverlayHost::of(stack.get()).modalLayers().first(), QStringLiteral("importNote"));
    EXPECT_EQ(note->text(), QStringLiteral("\u2022 No exercise here called \"Moon squat\", so those sets were left out."));
    click(byText(OverlayHost::of(stack.get()).modalLayers().first(), QStringLiteral("Close")));
    ASSERT_TRUE(waitUntil([this] { return stack->depth() == 0; }));
    EXPECT_EQ(shown("packageMessage"), QStringLiteral("1 brought in, 0 replaced, 0 left alone."));
}

TEST_F(ProfilePackageCardTest, Screenshots) {
    ProfilePayload p;
    p.profile.displayName = QStringLiteral("Sam Lee");
    p.generatedAt = QDateTime(QDate(2025, 3, 5), QTime(12, 0), Qt::UTC);
    QList<PackageRecord> goals;
    // Seven new goals, a condition already stored, an empty section and an unread one put the
    // different tile states into one picture.
    for (int i = 0; i < 7; ++i)
        goals << PackageRecord{QStringLiteral("g%1").arg(i), QStringLiteral("k%1").arg(i), QStringLiteral("Goal %1").arg(i),
                               std::nullopt, Json::object()};
    p.setSection(ImportCategory::medical, {PackageRecord{QStringLiteral("h"), QStringLiteral("asthma|condition"),
                                                         QStringLiteral("Asthma"), std::nullopt, Json::object()}});
    p.setSection(ImportCategory::goals, goals);
    p.setSection(ImportCategory::measurements, {});
    Json doc = Json::parse(p.encode().toStdString());
    doc.erase("checksum");
    doc["records"]["later"] = Json::array();
    const std::string text = doc.dump(2);
    ImportScreen* screen = open(packageFile(QByteArray(text.data(), qsizetype(text.size()))));
    ASSERT_TRUE(screen);
    click(byName(screen, QStringLiteral("importTick-medical")));
    click(byName(screen, QStringLiteral("importTick-goals")));
    QDir().mkpath(test::screenshotDir());
    for (const bool dark : {false, true}) {
        applyTheme(dark);
        for (const QSize size : {QSize(1440, 900), QSize(500, 800)}) {
            stack->resize(size);
            // Lets the pending layout events run, so the picture shows the new size and not the
            // previous one.
            QCoreApplication::processEvents();
            const QString name = QStringLiteral("import_screen_%1x%2_%3.png")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            test::saveCheckedScreenshot(*stack, QDir(test::screenshotDir()).filePath(name));
        }
    }
    // The page is closed without importing, so the database still holds just the seeded rows.
    popPage(screen);
    ASSERT_TRUE(waitUntil([this] { return stack->depth() == 0; }));
    auto standalone = std::make_unique<ProfilePackageCard>(app.scope());
    ASSERT_TRUE(waitUntil([&] { return byName(standalone.get(), QStringLiteral("openPackage"))->isEnabled(); }));
    // This card has not been shown, so the box is set directly instead of being clicked.
    byName<QAbstractButton>(standalone.get(), QStringLiteral("packageInclude-medical"))->setChecked(true);
    saveCardScreenshots(standalone.get(), QStringLiteral("profile_package_card"), [](bool dark) { applyTheme(dark); });
}

TEST(ImportTexts, SummariesButtonsAndUnreadSections) {
    CategoryPreview p;
    p.category = ImportCategory::goals;
    // With no records in the file the counts are replaced by one sentence.
    EXPECT_EQ(import_texts::summary(p), QStringLiteral("Nothing in the file"));
    p.inFile = 12;
    p.alreadyHere = 2;
    p.lookSame = 1;
    // New is what remains after the other two groups: 12 - 2 - 1 = 9.
    EXPECT_EQ(import_texts::summary(p), QStringLiteral("12 in the file \u00b7 9 new \u00b7 2 already here \u00b7 1 look the same"));
    p.alreadyHere = 0;
    p.lookSame = 0;
    p.examples = QStringList{"a", "b"};
    // Groups of zero are left out of the line instead of being shown as 0.
    EXPECT_EQ(import_texts::summary(p), QStringLiteral("12 in the file \u00b7 12 new"));
    // The ellipsis says there are more records than examples: 12 in the file against 2 named. With
    // 2 in the file, below, it goes away.
    EXPECT_EQ(import_texts::examples(p), QStringLiteral("For example: a, b\u2026"));
    p.inFile = 2;
    EXPECT_EQ(import_texts::examples(p), QStringLiteral("For example: a, b"));

    // Each row is the number of ticked categories, whether an import is running, and the label. A
    // running import wins over the count.
    const std::tuple<int, bool, QString> buttons[] = {
        {0, false, QStringLiteral("Choose what to bring in")},
        {1, false, QStringLiteral("Import 1 category")},
        {2, false, QStringLiteral("Import 2 categories")},
        {2, true, QStringLiteral("Importing\u2026")},
    };
    for (const auto& [n, importing, text] : buttons) EXPECT_EQ(import_texts::importButton(n, importing), text);
    // An empty list gives no sentence at all. For several sections "it" becomes "them", both for
    // what is skipped and for what a newer version may read.
    EXPECT_EQ(import_texts::unreadSections({}), QString());
    EXPECT_EQ(import_texts::unreadSections({QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("This build did not recognise 2 sections of the file (a, b), so nothing from them will be "
                             "imported. A newer version may read them."));
    // Only the part that differs by category is compared: measurements have their own noun, while
    // the profile is called a record.
    EXPECT_TRUE(import_texts::noCopy(ImportCategory::measurements).contains(QStringLiteral("one measurement at")));
    EXPECT_TRUE(import_texts::noCopy(ImportCategory::profile).contains(QStringLiteral("one record at")));
}

}  // namespace
}  // namespace tvl
