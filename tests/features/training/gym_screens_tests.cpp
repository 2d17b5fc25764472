// The gym list and the gym detail on a real database: adding gyms, ticking equipment, the default gym, archiving
// and saving a gym as a package file.

#include "platform/utf8_text.h"
#include "data/database/tables/common.h"
#include "data/repositories/training/gym_repository.h"
#include "features/training/gyms/gym_detail_screen.h"
#include "features/training/gyms/gyms_screen.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/chips.h"
#include <QToolButton>
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"

#include "plan_fixture.h"
#include "state/training/gym_providers.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::byText;
using test::click;
using test::pressKey;
using test::typeText;
using test::waitUntil;


// Drives the gym list and the gym detail through clicks and typed text, then checks both what the
// widgets show and which rows the database holds. SetUp seeds equipment types and exercises and
// makes the list the base of a page stack; a detail page lands on top, either pushed by a test or
// opened by adding a gym. The screens catch up with a write some time after it, so checks that
// follow one mostly poll with waitUntil. The helpers look pages, cards and layers up afresh at
// each call, because these come and go during a test.
class GymScreensTest : public test::PlanWindowTest {
protected:
    // The scope has to exist before the list is built from it. The seed fixes the coverage numbers
    // used below: of three exercises one needs a barbell, one a cable and one nothing, so a bare
    // gym makes 1 possible and a gym with a barbell makes 2.
    void SetUp() override {
        PlanWindowTest::SetUp();
        makeScope();
        type("barbell", "Barbell", "free_weights");
        type("dumbbell", "Dumbbells", "free_weights");
        type("cable", "Cable station", "machines");
        type("mat", "Mat", "");
        exercise("Back squat", {u8text("barbell")});
        exercise("Cable row", {u8text("cable")});
        exercise("Push-up", {});
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        stack_ = new PageStack(window_.get());
        layout->addWidget(stack_);
        stack_->setBase(new GymsScreen(*scope_));
        ASSERT_TRUE(show(900, 1000));
    }

    TvlDatabase& db() { return data_.temp().db(); }
    GymRepository repo() { return GymRepository(data_.temp().database()); }
    // await returns only when the queued work is done, so the lambda may capture the raw character
    // pointers, even those a caller takes from a local string.
    void type(const char* key, const char* name, const char* category) {
        TvlDatabase* d = &db();
        await(d->run([d, key, name, category](Connection& c) {
            const qint64 now = d->clock().nowMs();
            c.insert(d->equipmentTypes(),
                     EquipmentTypesCompanion::insert(newUuid(), now, now, u8text(key), u8text(name), u8text(category)));
        }));
    }
    // The exercise and its links are written in one run, the exercise first because each link
    // carries its uuid. An empty list writes no link, which makes the exercise possible in every
    // gym.
    void exercise(const char* name, const QStringList& required) {
        TvlDatabase* d = &db();
        await(d->run([d, name, required](Connection& c) {
            const qint64 now = d->clock().nowMs();
            const QString uuid = newUuid();
            c.insert(d->exercises(), ExercisesCompanion::insert(uuid, now, now, u8text(name)));
            for (const QString& key : required) {
                c.insert(d->exerciseEquipmentLinks(), ExerciseEquipmentLinksCompanion::insert(newUuid(), now, now, uuid, key));
            }
        }));
    }
    // There is no filter on deletedAt, so softly deleted rows are returned too. The tests rely on
    // that to tell a deleted row from one that was never written.
    QList<GymEquipmentData> rows(const QString& gymUuid) {
        TvlDatabase* d = &db();
        return await(d->run([d, gymUuid](Connection& c) {
            const GymEquipmentTable& t = d->gymEquipment();
            return c.select(t).where(t.gymUuid.equals(gymUuid)).get();
        }));
    }
    // Adds 1 for each row that has the key and no deletion time. With one deleted and one live
    // barbell row, rows() has two entries and this gives 1.
    int liveRows(const QString& gymUuid, const QString& key) {
        int n = 0;
        for (const GymEquipmentData& r : rows(gymUuid)) n += r.equipmentKey == key && !r.deletedAt;
        return n;
    }

    GymsScreen* gyms() { return qobject_cast<GymsScreen*>(stack_->base()); }
    // Null while the top page is not a gym detail, which the waits below use as the sign that no
    // such page is open yet.
    GymDetailScreen* detail() { return qobject_cast<GymDetailScreen*>(stack_->top()); }
    // Returns right after the Return key, without waiting for the dialog to close or a page to
    // open. Callers wait for whichever result they expect.
    void addGym(const QString& name) {
        clickShown(byName(gyms(), u8text("gymsAddGym")));
        typeText(awaitInLayer<QLineEdit>(u8text("nameField")), name);
        pressKey(byName<QLineEdit>(topLayer(), u8text("nameField")), Qt::Key_Return);
    }
    // Back to the list, once the pushed page shows its arrow.
    void back() {
        // A failed ASSERT in a helper leaves only the helper; the calling test runs on and meets
        // its own checks.
        ASSERT_TRUE(waitUntil([&] {
            QWidget* arrow = detail() ? detail()->appBar()->backButton() : nullptr;
            return arrow && arrow->isVisible();
        }));
        clickShown(detail()->appBar()->backButton());
    }
    // The detail's menu, once no write of the page holds it.
    void openMenu() {
        QWidget* menu = byName(detail()->appBar(), u8text("gymDetailMenu"));
        // Waiting for the layer to be gone matters as much as the enabled button: with an earlier
        // menu or dialog still up, the next awaitInLayer could search that one instead of the new
        // menu.
        ASSERT_TRUE(waitUntil([&] { return menu->isEnabled() && topLayer() == nullptr; }));
        clickShown(menu);
    }
    // Gives null when no card has exactly this name, so a wait can use the result directly as its
    // condition.
    GymCard* card(const QString& name) {
        for (GymCard* c : gyms()->cards()) {
            if (c->gym().name == name) return c;
        }
        return nullptr;
    }

    // Created with the window as its parent, so Qt deletes it together with the window.
    PageStack* stack_ = nullptr;
};

TEST_F(GymScreensTest, AddingGymsOpensThemAndTheFirstIsTheDefault) {
    ASSERT_TRUE(waitUntil([&] { return gyms()->shownState() == u8text("empty"); }));
    // Blanks create nothing.
    addGym(u8text("   "));
    ASSERT_TRUE(waitUntil([&] { return topLayer() == nullptr; }));
    // Depth counts pushed pages without the base, so 0 means that the list is showing and no
    // detail was opened.
    EXPECT_EQ(stack_->depth(), 0);

    addGym(u8text("Home garage"));
    ASSERT_TRUE(waitUntil([&] { return detail() && detail()->shownState() == u8text("content"); }));
    EXPECT_EQ(detail()->appBar()->title(), u8text("Home garage"));
    // A new gym: every chip off, and only the exercise that needs nothing is possible.
    ASSERT_TRUE(waitUntil([&] { return detail()->chip(u8text("barbell")) != nullptr && detail()->showsCoverage(); }));
    for (const char* key : {"barbell", "dumbbell", "cable", "mat"})
        EXPECT_FALSE(detail()->chip(u8text(key))->isChecked());
    // Only the push-up, which has no equipment link, is possible without any equipment.
    EXPECT_EQ(byName<QLabel>(detail(), u8text("gymCoveragePossible"))->text(), u8text("1"));
    EXPECT_EQ(byName<QLabel>(detail(), u8text("gymCoverageTotal"))->text(),
              u8text("of 3 library exercises are possible with this equipment"));
    EXPECT_EQ(detail()->categoryTitles(), (QStringList{u8text("Free weights"), u8text("Machines"), u8text("Other")}));
    back();
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 0 && card(u8text("Home garage")); }));

    addGym(u8text("Iron Works"));
    ASSERT_TRUE(waitUntil([&] { return detail() != nullptr; }));
    back();
    // The page leaving the stack and the list gaining its card are separate events, so both are
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 0 && gyms()->cards().size() == 2; }));
    EXPECT_TRUE(card(u8text("Home garage"))->showsDefaultPill());
    EXPECT_FALSE(card(u8text("Iron Works"))->showsDefaultPill());
    EXPECT_EQ(gyms()->cards().front()->gym().name, u8text("Home garage")) << "the default gym comes first";
    // isVisibleTo asks whether the label would show if its card did, so the result does not depend
    // on whether the card itself is on screen.
    EXPECT_FALSE(byName(card(u8text("Iron Works")), u8text("gymCardAddress"))->isVisibleTo(card(u8text("Iron Works"))));
    ASSERT_TRUE(
        waitUntil([&] { return card(u8text("Iron Works"))->equipmentLine() == u8text("No equipment recorded yet"); }));
    ASSERT_TRUE(waitUntil([&] {
        return card(u8text("Iron Works"))->coverageLine() == u8text("1 of 3 library exercises are possible here");
    }));
}

TEST_F(GymScreensTest, TickingEquipmentWritesOneRowAndUntickingDeletesItSoftly) {
    const QString gym = await(repo().createGym(u8text("Home")));
    stack_->push(new GymDetailScreen(*scope_, gym));
    ASSERT_TRUE(
        waitUntil([&] { return detail()->chip(u8text("barbell")) && detail()->chip(u8text("barbell"))->isVisible(); }));
    TvlChip* barbell = detail()->chip(u8text("barbell"));

    // Two quick clicks: the chip is disabled from the first click until its write is done, so the second one
    // cannot start another write.
    click(barbell);
    EXPECT_FALSE(barbell->isEnabled());
    // Qt drops mouse events sent to a disabled widget, so this click never reaches the chip's
    // handler.
    QTest::mouseClick(barbell, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return barbell->isChecked() && barbell->isEnabled(); }));
    EXPECT_EQ(liveRows(gym, u8text("barbell")), 1);
    // Counts deleted rows as well. Had the second click counted as an untick, the live count above
    // would be 0; had it written another row, this would be 2.
    EXPECT_EQ(rows(gym).size(), 1);
    // The barbell adds the back squat to the push-up, which makes 2.
    ASSERT_TRUE(
        waitUntil([&] { return byName<QLabel>(detail(), u8text("gymCoveragePossible"))->text() == u8text("2"); }));

    click(barbell);
    ASSERT_TRUE(waitUntil([&] { return !barbell->isChecked() && barbell->isEnabled(); }));
    EXPECT_EQ(liveRows(gym, u8text("barbell")), 0);
    EXPECT_EQ(rows(gym).size(), 1) << "unticking keeps the row, deleted";
    click(barbell);
    ASSERT_TRUE(waitUntil([&] { return barbell->isChecked() && barbell->isEnabled(); }));
    EXPECT_EQ(liveRows(gym, u8text("barbell")), 1);
    // Ticking again inserts a new row and leaves the deleted one as it was: one deleted plus one
    // live.
    EXPECT_EQ(rows(gym).size(), 2);

    // A row marked unavailable keeps its chip ticked but counts toward nothing.
    for (const GymEquipmentData& r : rows(gym)) {
        // Skips the row deleted by the untick, so only the live one is marked unavailable.
        if (!r.deletedAt) await(repo().setEquipmentAvailable(r.uuid, false));
    }
    ASSERT_TRUE(
        waitUntil([&] { return byName<QLabel>(detail(), u8text("gymCoveragePossible"))->text() == u8text("1"); }));
    EXPECT_TRUE(barbell->isChecked());
    back();
    ASSERT_TRUE(waitUntil([&] { return gyms()->cards().size() == 1; }));
    // The table holds two rows for this gym, but the deleted one is left out of the total, and the
    // remaining one is unavailable: 0 of 1.
    ASSERT_TRUE(
        waitUntil([&] { return gyms()->cards().front()->equipmentLine() == u8text("0 of 1 items available"); }));
}

TEST_F(GymScreensTest, EveryChipOfACategoryStaysInViewWhenItsRowsWrap) {
    // Enough long names in one category to need several rows at this width.
    for (int i = 0; i < 24; ++i) {
        const std::string key = "plate_" + std::to_string(i);
        const std::string name = "Olympic plate set number " + std::to_string(i);
        type(key.c_str(), name.c_str(), "free_weights");
    }
    const QString gym = await(repo().createGym(u8text("Home")));
    stack_->push(new GymDetailScreen(*scope_, gym));
    ASSERT_TRUE(waitUntil([&] { return detail()->chip(u8text("plate_23")) && detail()->chip(u8text("plate_23"))->isVisible(); }));
    // Each chip lies inside the block that holds its row, so none is cut off or hidden under the next category.
    const auto allInside = [&] {
        // A sample from both ends and the middle of the long category, plus a chip of another
        // category, which the wrapped rows push down.
        for (const QString& key : {u8text("barbell"), u8text("plate_0"), u8text("plate_12"), u8text("plate_23"), u8text("cable")}) {
            // Up to the scrolling page, which is as tall as everything on it.
            for (QWidget* w = detail()->chip(key); w != detail()->findChild<QWidget*>(u8text("gymDetailContent"))->parentWidget();
                 w = w->parentWidget()) {
                // geometry() is in the parent's coordinates, so it compares directly with the
                // parent's rect. Checking every step up to the page content catches a container
                // that is too short at any level, not only the chip's own.
                if (!w->parentWidget()->rect().contains(w->geometry())) return false;
            }
        }
        return true;
    };
    // Polled because wrapping changes heights, and the layouts may need further event loop passes
    // to settle.
    EXPECT_TRUE(waitUntil(allInside));
    // Ticking a chip widens it; the rows it pushes along stay in view.
    click(detail()->chip(u8text("plate_0")));
    ASSERT_TRUE(waitUntil([&] { return detail()->chip(u8text("plate_0"))->isChecked(); }));
    EXPECT_TRUE(waitUntil(allInside));
}

TEST_F(GymScreensTest, MenuMakesDefaultRenamesArchivesAndShares) {
    // The gym created first starts as the default, so making the second one the default has to
    // take the mark away from this one.
    const QString first = await(repo().createGym(u8text("Home")));
    const QString second = await(repo().createGym(u8text("Gym/Home: A")));
    await(repo().addEquipment(u8text("barbell"), second));
    await(repo().addEquipment(u8text("cable"), second));
    stack_->push(new GymDetailScreen(*scope_, second));
    ASSERT_TRUE(waitUntil([&] { return detail()->shownState() == u8text("content"); }));

    openMenu();
    clickShown(awaitInLayer(u8text("gymDefault")));
    ASSERT_TRUE(waitUntil([&] { return await(repo().detail(second))->gym.isDefault; }));
    EXPECT_FALSE(await(repo().detail(first))->gym.isDefault);
    // The default gym's menu offers no way to make it the default, once the page has seen the write.
    ASSERT_TRUE(waitUntil([&] {
        // Two levels can be empty: the provider may have no value yet, and a value may hold no
        // gym.
        const auto& shown = scope_->read(gymDetailProvider(second)).valueOrNull();
        return shown && *shown && (*shown)->gym.isDefault;
    }));
    openMenu();
    // Waiting for the rename entry proves that the menu is open. Without it, the check for a
    // missing default entry would also pass on a menu that had not appeared.
    awaitInLayer(u8text("gymRename"));
    EXPECT_EQ(topLayer()->findChild<QWidget*>(u8text("gymDefault")), nullptr);
    clickShown(byName(topLayer(), u8text("gymRename")));
    // The outer blanks are typed on purpose; the name read back from the package below has none.
    typeText(awaitInLayer<QLineEdit>(u8text("nameField")), u8text("  Gym/Home: A  "));
    pressKey(byName<QLineEdit>(topLayer(), u8text("nameField")), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return topLayer() == nullptr; }));

    // Sharing: the stem from the name, the file written, the count said.
    QTemporaryDir dir;
    const QString path = dir.filePath(u8text("shared.tvlgym"));
    // The reply has to be set before the export is clicked, since the request for a path follows
    // from that click.
    services_->answerSaveFile(path);
    openMenu();
    clickShown(awaitInLayer(u8text("gymExport")));
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    EXPECT_EQ(*snack(), u8text("Saved 2 pieces of equipment. No sessions or measurements are in the file."));
    ASSERT_EQ(services_->saveFileRequests().size(), 1);
    // Letters turn to lower case and the slash, the colon and the space each become one hyphen, so
    // the colon and space together give the double hyphen.
    EXPECT_EQ(services_->saveFileRequests().front().startPath, u8text("gym-home--a.tvlgym"));
    EXPECT_EQ(services_->saveFileRequests().front().filter, u8text("Gym package (*.tvlgym)"));
    ASSERT_TRUE(QFile::exists(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const GymPayload read = GymPayload::decode(file.readAll(), QDateTime::currentDateTimeUtc());
    EXPECT_EQ(read.name, u8text("Gym/Home: A"));
    EXPECT_EQ(read.equipment.size(), 2);

    // A cancelled save writes nothing and says nothing.
    host().showSnackBar(u8text("earlier"));
    openMenu();
    clickShown(awaitInLayer(u8text("gymExport")));
    ASSERT_TRUE(waitUntil([&] { return services_->saveFileRequests().size() == 2; }));
    EXPECT_EQ(snack(), u8text("earlier"));

    // Archiving closes the page and takes the gym off the list.
    openMenu();
    clickShown(awaitInLayer(u8text("gymArchive")));
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 0; }));
    ASSERT_TRUE(waitUntil([&] { return gyms()->cards().size() == 1; }));
    EXPECT_EQ(gyms()->cards().front()->gym().uuid, first);
    // An archived gym can still be read by its uuid, and archiving has also taken the default mark
    // from it.
    EXPECT_FALSE(await(repo().detail(second))->gym.isDefault);
}

TEST_F(GymScreensTest, AGymThatIsGoneSaysSo) {
    stack_->push(new GymDetailScreen(*scope_, u8text("no-such-gym")));
    ASSERT_TRUE(waitUntil([&] { return detail()->message() == u8text("That gym no longer exists."); }));
    // Without a gym the app bar offers no actions, so there is no menu to open.
    EXPECT_TRUE(detail()->appBar()->actionButtons().isEmpty());
}

TEST_F(GymScreensTest, SharingAGymDeletedMeanwhileShowsThePackageMessage) {
    const QString gym = await(repo().createGym(u8text("Home")));
    stack_->push(new GymDetailScreen(*scope_, gym));
    ASSERT_TRUE(waitUntil([&] { return detail()->shownState() == u8text("content"); }));
    TvlDatabase* d = &db();
    // Deletes the gym behind the open page by setting its deletion time directly. The page must
    // have shown its content first, because a page opened on a missing gym has no menu to share
    // from.
    await(d->run([d, gym](Connection& c) {
        GymsCompanion values;
        values.deletedAt = d->clock().nowMs();
        c.update(d->gyms(), d->gyms().uuid.equals(gym), values);
    }));
    openMenu();
    clickShown(awaitInLayer(u8text("gymExport")));
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    EXPECT_EQ(*snack(), u8text("That gym is gone."));
    // The missing gym is noticed before a path is asked for, so no save dialog is requested.
    EXPECT_TRUE(services_->saveFileRequests().isEmpty());
}

}  // namespace
}  // namespace tvl
