/*
 * Checks what a FoodPacksCard shows for the states of the food library and how that state is
 * worked out. Some cases hand a status straight to display; others put a real database and a
 * library path behind the providers and let the card find the status through its scope. The last
 * test looks for the card inside the settings screen. The helper shown turns the visible part of
 * the card into one string, so a comparison covers the chosen state and its text together.
 */
#include "features/settings/food_library_card.h"

#include "support/app_fixture.h"
#include "support/widget_fixture.h"
#include "core/theme/tvl_theme.h"
#include "data/database/tables/common.h"
#include "features/settings/settings_screen.h"
#include "platform/errors.h"
#include "platform/ui/progress_bar.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/settings/settings_providers.h"
#include "nutrition_tables.g.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using namespace test;

// The library may hold any of the USDA data sets, so the card names none.
const QString kIntro =
    QStringLiteral("Foods from the USDA food composition data, plus anything you have added yourself. ");
// The detail text is kIntro, then the size sentence when there is one, then this.
const QString kOutro =
    QStringLiteral("It came with the application \u2014 there is nothing to download and nothing to install.");
// Used when the library is not attached and no error text says why.
const QString kUnavailable = QStringLiteral("The food library is not available, so only foods you have entered "
                                            "yourself can be searched. Reinstalling the application will replace it.");

const QString kNotShipped = QStringLiteral("No food library came with this copy of Tarvolin, so only foods you have "
                                           "entered yourself can be searched.");

// A food library file: a database with a "foods" table of `foods` rows.
void writeLibrary(const QString& path, int foods) {
    // The row number is padded to eight digits at the front of the uuid: row 1 gets
    // 00000001-0000-4000-8000-000000000000. A test that needs a copy of a library food relies on
    // this pattern. The connection ends with the function, before anything attaches the file.
    std::unique_ptr<Connection> c = Connection::open(path);
    c->customStatement(QStringLiteral("CREATE TABLE foods (uuid TEXT PRIMARY KEY, name TEXT)"));
    for (int i = 0; i < foods; ++i)
        c->customStatement(QStringLiteral("INSERT INTO foods VALUES (?, ?)"),
                           {SqlValue(QStringLiteral("%1-0000-4000-8000-000000000000").arg(i, 8, 10, QLatin1Char('0'))),
                            SqlValue(QStringLiteral("Food %1").arg(i))});
}

class FoodPacksCardTest : public WidgetTest {
protected:
    template <class W = QWidget>
    static W* child(QWidget* card, const char* name) {
        return byName<W>(card, QString::fromLatin1(name));
    }
    // What the card shows: "loading", "available: <count> | <detail>", "problem: <text>" or "note: <text>".
    static QString shown(FoodPacksCard* card) {
        // isVisibleTo tells whether a part would show if the card did, so the card itself need not
        // be on screen.
        const bool loading = child(card, "foodLibraryProgress")->isVisibleTo(card);
        const bool available = child(card, "foodLibraryAvailable")->isVisibleTo(card);
        const bool problem = child(card, "foodLibraryProblem")->isVisibleTo(card);
        const bool note = child(card, "foodLibraryNote")->isVisibleTo(card);
        // The flags add up as numbers. None or several visible parts give "inconsistent", which no
        // test expects, so such a mix fails the comparison.
        if (loading + available + problem + note != 1) return QStringLiteral("inconsistent");
        if (note) return QStringLiteral("note: ") + child<QLabel>(card, "foodLibraryNoteText")->text();
        if (loading) return QStringLiteral("loading");
        if (available)
            return QStringLiteral("available: ") + child<QLabel>(card, "foodLibraryCount")->text() +
                   QStringLiteral(" | ") + child<QLabel>(card, "foodLibraryDetail")->text();
        return QStringLiteral("problem: ") + child<QLabel>(card, "foodLibraryProblemText")->text();
    }
};

// One card runs through all the cases in turn, so each case after the first also checks that the
// part shown before it has gone away.
TEST_F(FoodPacksCardTest, ShowsTheStatusAsTheAttachedFlagDecides) {
    AppScope app;
    FoodPacksCard card(app.scope());
    const auto status = [](bool attached, qint64 count, qint64 bytes, std::optional<QString> error) {
        return AsyncValue<FoodLibraryStatus>::data(FoodLibraryStatus{attached, count, bytes, std::move(error)});
    };
    // Sizes are rounded to whole megabytes of 1,048,576 bytes, and a result of 0 drops the
    // sentence: 419430 is about 0.4 and shows nothing, 1572863 is just below 1.5 and gives 1 MB,
    // 1572864 is exactly 1.5 and gives 2 MB. An attached library wins over an error text, and a
    // failed status wins over a missing pack.
    const struct {
        const char* name;
        AsyncValue<FoodLibraryStatus> status;
        QString expected;
        bool packShipped = true;
    } cases[] = {
        {"loading", AsyncValue<FoodLibraryStatus>::loading(), QStringLiteral("loading")},
        {"failed", AsyncValue<FoodLibraryStatus>::error(std::make_exception_ptr(StateError(QStringLiteral("disk gone")))),
         QStringLiteral("problem: disk gone")},
        {"999 foods, no file", status(true, 999, 0, std::nullopt),
         QStringLiteral("available: 999 foods, searchable now | ") + kIntro + kOutro},
        {"1000 foods, 0.4 MB", status(true, 1000, 419430, std::nullopt),
         QStringLiteral("available: 1,000 foods, searchable now | ") + kIntro + kOutro},
        {"1234567 foods, 1.5 MB", status(true, 1234567, 1572864, std::nullopt),
         QStringLiteral("available: 1,234,567 foods, searchable now | ") + kIntro + QStringLiteral("2 MB on disk. ") +
             kOutro},
        {"just under half a megabyte above 1", status(true, 412530, 1572863, std::nullopt),
         QStringLiteral("available: 412,530 foods, searchable now | ") + kIntro + QStringLiteral("1 MB on disk. ") +
             kOutro},
        {"attached with an error text", status(true, 5, 0, QStringLiteral("Old message")),
         QStringLiteral("available: 5 foods, searchable now | ") + kIntro + kOutro},
        {"not attached, error text", status(false, 3, 0, QStringLiteral("The food library is damaged.")),
         QStringLiteral("problem: The food library is damaged.")},
        {"not attached, no error text", status(false, 3, 0, std::nullopt), QStringLiteral("problem: ") + kUnavailable},
        // A copy without the pack has no library to attach: a note, not a fault.
        {"no pack came with the program", status(false, 3, 0, std::nullopt), QStringLiteral("note: ") + kNotShipped,
         false},
        {"no pack, but the status failed", AsyncValue<FoodLibraryStatus>::error(std::make_exception_ptr(
                                               StateError(QStringLiteral("disk gone")))),
         QStringLiteral("problem: disk gone"), false},
    };
    for (const auto& c : cases) {
        card.display(c.status, c.packShipped);
        EXPECT_EQ(shown(&card), c.expected) << c.name;
    }
    EXPECT_EQ(child<QLabel>(&card, "foodLibraryTitle")->text(), QStringLiteral("Food library"));
    // Error texts reach these labels as they are, and with Qt's default format a text that looks
    // like markup would be rendered as such.
    for (QLabel* label : card.findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

// The own table gets three rows, of which two are live. With five library foods and one live uuid
// present on both sides, the count is 2 + 5 - 1 = 6.
TEST_F(FoodPacksCardTest, CountsOwnFoodsAndLibraryFoodsWithoutTheirCopies) {
    QTemporaryDir dir;
    const QString libraryPath = dir.filePath(QStringLiteral("library.sqlite"));
    writeLibrary(libraryPath, 5);
    TempDatabase temp(libraryPath);
    TvlDatabase& db = temp.db();
    await(db.run([&db](Connection& c) {
        const qint64 now = db.clock().nowMs();
        // One own food, one live copy of library food 1 and a deleted copy of library food 2.
        c.insert(db.foods(), FoodsCompanion::insert(QStringLiteral("9a1b2c3d-1111-4111-8111-111111111111"), now, now,
                                                    QStringLiteral("Mine")));
        // This uuid equals the one writeLibrary makes for row 1, which is what marks the food as a
        // copy.
        c.insert(db.foods(), FoodsCompanion::insert(QStringLiteral("00000001-0000-4000-8000-000000000000"), now, now,
                                                    QStringLiteral("Copy")));
        FoodsCompanion deleted = FoodsCompanion::insert(QStringLiteral("00000002-0000-4000-8000-000000000000"), now,
                                                        now, QStringLiteral("Deleted copy"));
        // Deletion sets a time and keeps the row, so library food 2 has a matching uuid here and
        // must still be counted.
        deleted.deletedAt = now;
        c.insert(db.foods(), deleted);
    }));

    ProviderScope scope;
    // The empty deleter leaves the database to temp, which owns it; a normal shared_ptr would try
    // to delete it as well.
    std::shared_ptr<TvlDatabase> shared(&db, [](TvlDatabase*) {});
    scope.override(databaseProvider.overrideWithValue(shared));
    scope.override(foodLibraryPathProvider.overrideWithValue(libraryPath));
    // This error is passed on in the status, but the card still says "available" because the
    // library is attached.
    scope.override(foodLibraryErrorProvider.overrideWithValue(QStringLiteral("ignored")));
    ASSERT_TRUE(waitUntil([&] { return !scope.read(foodLibraryStatusProvider).isLoading(); }));
    const FoodLibraryStatus status = scope.read(foodLibraryStatusProvider).value();
    EXPECT_TRUE(status.attached);
    EXPECT_EQ(status.foodCount, 2 + 5 - 1);  // the live copy counts once; the deleted one is not subtracted
    EXPECT_EQ(status.bytesOnDisk, QFileInfo(libraryPath).size());
    EXPECT_EQ(status.error, QStringLiteral("ignored"));

    FoodPacksCard card(scope);
    const QString expected = QStringLiteral("available: 6 foods, searchable now | ");
    EXPECT_TRUE(waitUntil([&] { return shown(&card).startsWith(expected); })) << shown(&card).toStdString();
}

TEST_F(FoodPacksCardTest, WithoutTheLibraryOnlyOwnFoodsCountAndThePreparationErrorShows) {
    TempDatabase temp;
    ProviderScope scope;
    std::shared_ptr<TvlDatabase> shared(&temp.db(), [](TvlDatabase*) {});
    scope.override(databaseProvider.overrideWithValue(shared));
    scope.override(
        foodLibraryPathProvider.overrideWithValue(temp.directory() + QStringLiteral("/missing.sqlite")));
    scope.override(
        foodLibraryErrorProvider.overrideWithValue(QStringLiteral("The food library could not be prepared: full")));
    FoodPacksCard card(scope);
    // Checked before any wait, because the loading state is gone once the status arrives.
    EXPECT_EQ(shown(&card), QStringLiteral("loading"));
    EXPECT_TRUE(waitUntil([&] { return shown(&card) != QStringLiteral("loading"); }));
    // The file is missing and the own table is empty, so the flag is false and both numbers are 0.
    EXPECT_EQ(scope.read(foodLibraryStatusProvider).value(),
              (FoodLibraryStatus{false, 0, 0, QStringLiteral("The food library could not be prepared: full")}));
    EXPECT_EQ(shown(&card), QStringLiteral("problem: The food library could not be prepared: full"));
}

TEST_F(FoodPacksCardTest, SitsInTheSettingsScreensFoodLibrariesSection) {
    AppScope app;
    ASSERT_TRUE(app.settingsLoaded());
    QWidget window;
    window.resize(720, 900);
    auto* layout = new QVBoxLayout(&window);
    // The window owns the screen and is destroyed before app, so the scope stays valid for as long
    // as the screen exists.
    auto* screen = new SettingsScreen(app.scope(), &window);
    layout->addWidget(screen);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(waitUntil([&] { return screen->isBuilt(); }));
    auto* slot = byName(screen, QStringLiteral("foodPacksCardSlot"));
    EXPECT_TRUE(slot->isVisibleTo(screen));
    auto* card = slot->findChild<FoodPacksCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisibleTo(screen));
    // Below the privacy card.
    QWidget* privacy = byName(screen, QStringLiteral("privacyCard"));
    // The two widgets may have different parents, so both corners are converted to the settings
    // screen's coordinates before the heights are compared.
    EXPECT_GT(slot->mapTo(screen, QPoint()).y(), privacy->mapTo(screen, QPoint()).y());
}

}  // namespace
}  // namespace tvl
