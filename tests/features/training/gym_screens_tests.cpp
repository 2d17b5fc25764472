// The gym list and the gym detail on a real database: adding gyms, ticking equipment, the default gym, archiving
// and saving a gym as a package file.

#include "data/database/tables/common.h"
#include "data/repositories/gym_repository.h"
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

QString s(const char* text) { return QString::fromUtf8(text); }

class GymScreensTest : public test::PlanWindowTest {
protected:
    void SetUp() override {
        PlanWindowTest::SetUp();
        makeScope();
        type("barbell", "Barbell", "free_weights");
        type("dumbbell", "Dumbbells", "free_weights");
        type("cable", "Cable station", "machines");
        type("mat", "Mat", "");
        exercise("Back squat", {s("barbell")});
        exercise("Cable row", {s("cable")});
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
    void type(const char* key, const char* name, const char* category) {
        TvlDatabase* d = &db();
        await(d->run([d, key, name, category](Connection& c) {
            const qint64 now = d->clock().nowMs();
            c.insert(d->equipmentTypes(), EquipmentTypesCompanion::insert(newUuid(), now, now, s(key), s(name), s(category)));
        }));
    }
    void exercise(const char* name, const QStringList& required) {
        TvlDatabase* d = &db();
        await(d->run([d, name, required](Connection& c) {
            const qint64 now = d->clock().nowMs();
            const QString uuid = newUuid();
            c.insert(d->exercises(), ExercisesCompanion::insert(uuid, now, now, s(name)));
            for (const QString& key : required) {
                c.insert(d->exerciseEquipmentLinks(), ExerciseEquipmentLinksCompanion::insert(newUuid(), now, now, uuid, key));
            }
        }));
    }
    QList<GymEquipmentData> rows(const QString& gymUuid) {
        TvlDatabase* d = &db();
        return await(d->run([d, gymUuid](Connection& c) {
            const GymEquipmentTable& t = d->gymEquipment();
            return c.select(t).where(t.gymUuid.equals(gymUuid)).get();
        }));
    }
    int liveRows(const QString& gymUuid, const QString& key) {
        int n = 0;
        for (const GymEquipmentData& r : rows(gymUuid)) n += r.equipmentKey == key && !r.deletedAt;
        return n;
    }

    GymsScreen* gyms() { return qobject_cast<GymsScreen*>(stack_->base()); }
    GymDetailScreen* detail() { return qobject_cast<GymDetailScreen*>(stack_->top()); }
    void addGym(const QString& name) {
        clickShown(byName(gyms(), s("gymsAddGym")));
        typeText(awaitInLayer<QLineEdit>(s("nameField")), name);
        pressKey(byName<QLineEdit>(topLayer(), s("nameField")), Qt::Key_Return);
    }
    // Back to the list, once the pushed page shows its arrow.
    void back() {
        ASSERT_TRUE(waitUntil([&] {
            QWidget* arrow = detail() ? detail()->appBar()->backButton() : nullptr;
            return arrow && arrow->isVisible();
        }));
        clickShown(detail()->appBar()->backButton());
    }
    // The detail's menu, once no write of the page holds it.
    void openMenu() {
        QWidget* menu = byName(detail()->appBar(), s("gymDetailMenu"));
        ASSERT_TRUE(waitUntil([&] { return menu->isEnabled() && topLayer() == nullptr; }));
        clickShown(menu);
    }
    GymCard* card(const QString& name) {
        for (GymCard* c : gyms()->cards()) {
            if (c->gym().name == name) return c;
        }
        return nullptr;
    }

    PageStack* stack_ = nullptr;
};

TEST_F(GymScreensTest, AddingGymsOpensThemAndTheFirstIsTheDefault) {
    ASSERT_TRUE(waitUntil([&] { return gyms()->shownState() == s("empty"); }));
    // Blanks create nothing.
    addGym(s("   "));
    ASSERT_TRUE(waitUntil([&] { return topLayer() == nullptr; }));
    EXPECT_EQ(stack_->depth(), 0);

    addGym(s("Home garage"));
    ASSERT_TRUE(waitUntil([&] { return detail() && detail()->shownState() == s("content"); }));
    EXPECT_EQ(detail()->appBar()->title(), s("Home garage"));
    // A new gym: every chip off, and only the exercise that needs nothing is possible.
    ASSERT_TRUE(waitUntil([&] { return detail()->chip(s("barbell")) != nullptr && detail()->showsCoverage(); }));
    for (const char* key : {"barbell", "dumbbell", "cable", "mat"}) EXPECT_FALSE(detail()->chip(s(key))->isChecked());
    EXPECT_EQ(byName<QLabel>(detail(), s("gymCoveragePossible"))->text(), s("1"));
    EXPECT_EQ(byName<QLabel>(detail(), s("gymCoverageTotal"))->text(),
              s("of 3 library exercises are possible with this equipment"));
    EXPECT_EQ(detail()->categoryTitles(), (QStringList{s("Free weights"), s("Machines"), s("Other")}));
    back();
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 0 && card(s("Home garage")); }));

    addGym(s("Iron Works"));
    ASSERT_TRUE(waitUntil([&] { return detail() != nullptr; }));
    back();
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 0 && gyms()->cards().size() == 2; }));
    EXPECT_TRUE(card(s("Home garage"))->showsDefaultPill());
    EXPECT_FALSE(card(s("Iron Works"))->showsDefaultPill());
    EXPECT_EQ(gyms()->cards().front()->gym().name, s("Home garage")) << "the default gym comes first";
    EXPECT_FALSE(byName(card(s("Iron Works")), s("gymCardAddress"))->isVisibleTo(card(s("Iron Works"))));
    ASSERT_TRUE(waitUntil([&] { return card(s("Iron Works"))->equipmentLine() == s("No equipment recorded yet"); }));
    ASSERT_TRUE(waitUntil(
        [&] { return card(s("Iron Works"))->coverageLine() == s("1 of 3 library exercises are possible here"); }));
}

TEST_F(GymScreensTest, TickingEquipmentWritesOneRowAndUntickingDeletesItSoftly) {
    const QString gym = await(repo().createGym(s("Home")));
    stack_->push(new GymDetailScreen(*scope_, gym));
    ASSERT_TRUE(waitUntil([&] { return detail()->chip(s("barbell")) && detail()->chip(s("barbell"))->isVisible(); }));
    TvlChip* barbell = detail()->chip(s("barbell"));

    // Two quick clicks: the chip is disabled from the first click until its write is done, so the second one
    // cannot start another write.
    click(barbell);
    EXPECT_FALSE(barbell->isEnabled());
    QTest::mouseClick(barbell, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return barbell->isChecked() && barbell->isEnabled(); }));
    EXPECT_EQ(liveRows(gym, s("barbell")), 1);
    EXPECT_EQ(rows(gym).size(), 1);
    ASSERT_TRUE(waitUntil([&] { return byName<QLabel>(detail(), s("gymCoveragePossible"))->text() == s("2"); }));

    click(barbell);
    ASSERT_TRUE(waitUntil([&] { return !barbell->isChecked() && barbell->isEnabled(); }));
    EXPECT_EQ(liveRows(gym, s("barbell")), 0);
    EXPECT_EQ(rows(gym).size(), 1) << "unticking keeps the row, deleted";
    click(barbell);
    ASSERT_TRUE(waitUntil([&] { return barbell->isChecked() && barbell->isEnabled(); }));
    EXPECT_EQ(liveRows(gym, s("barbell")), 1);
    EXPECT_EQ(rows(gym).size(), 2);

    // A row marked unavailable keeps its chip ticked but counts toward nothing.
    for (const GymEquipmentData& r : rows(gym)) {
        if (!r.deletedAt) await(repo().setEquipmentAvailable(r.uuid, false));
    }
    ASSERT_TRUE(waitUntil([&] { return byName<QLabel>(detail(), s("gymCoveragePossible"))->text() == s("1"); }));
    EXPECT_TRUE(barbell->isChecked());
    back();
    ASSERT_TRUE(waitUntil([&] { return gyms()->cards().size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return gyms()->cards().front()->equipmentLine() == s("0 of 1 items available"); }));
}

TEST_F(GymScreensTest, EveryChipOfACategoryStaysInViewWhenItsRowsWrap) {
    // Enough long names in one category to need several rows at this width.
    for (int i = 0; i < 24; ++i) {
        const std::string key = "plate_" + std::to_string(i);
        const std::string name = "Olympic plate set number " + std::to_string(i);
        type(key.c_str(), name.c_str(), "free_weights");
    }
    const QString gym = await(repo().createGym(s("Home")));
    stack_->push(new GymDetailScreen(*scope_, gym));
    ASSERT_TRUE(waitUntil([&] { return detail()->chip(s("plate_23")) && detail()->chip(s("plate_23"))->isVisible(); }));
    // Each chip lies inside the block that holds its row, so none is cut off or hidden under the next category.
    const auto allInside = [&] {
        for (const QString& key : {s("barbell"), s("plate_0"), s("plate_12"), s("plate_23"), s("cable")}) {
            // Up to the scrolling page, which is as tall as everything on it.
            for (QWidget* w = detail()->chip(key); w != detail()->findChild<QWidget*>(s("gymDetailContent"))->parentWidget();
                 w = w->parentWidget()) {
                if (!w->parentWidget()->rect().contains(w->geometry())) return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(waitUntil(allInside));
    // Ticking a chip widens it; the rows it pushes along stay in view.
    click(detail()->chip(s("plate_0")));
    ASSERT_TRUE(waitUntil([&] { return detail()->chip(s("plate_0"))->isChecked(); }));
    EXPECT_TRUE(waitUntil(allInside));
}

TEST_F(GymScreensTest, MenuMakesDefaultRenamesArchivesAndShares) {
    const QString first = await(repo().createGym(s("Home")));
    const QString second = await(repo().createGym(s("Gym/Home: A")));
    await(repo().addEquipment(s("barbell"), second));
    await(repo().addEquipment(s("cable"), second));
    stack_->push(new GymDetailScreen(*scope_, second));
    ASSERT_TRUE(waitUntil([&] { return detail()->shownState() == s("content"); }));

    openMenu();
    clickShown(awaitInLayer(s("gymDefault")));
    ASSERT_TRUE(waitUntil([&] { return await(repo().detail(second))->gym.isDefault; }));
    EXPECT_FALSE(await(repo().detail(first))->gym.isDefault);
    // The default gym's menu offers no way to make it the default, once the page has seen the write.
    ASSERT_TRUE(waitUntil([&] {
        const auto& shown = scope_->read(gymDetailProvider(second)).valueOrNull();
        return shown && *shown && (*shown)->gym.isDefault;
    }));
    openMenu();
    awaitInLayer(s("gymRename"));
    EXPECT_EQ(topLayer()->findChild<QWidget*>(s("gymDefault")), nullptr);
    clickShown(byName(topLayer(), s("gymRename")));
    typeText(awaitInLayer<QLineEdit>(s("nameField")), s("  Gym/Home: A  "));
    pressKey(byName<QLineEdit>(topLayer(), s("nameField")), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return topLayer() == nullptr; }));

    // Sharing: the stem from the name, the file written, the count said.
    QTemporaryDir dir;
    const QString path = dir.filePath(s("shared.tvlgym"));
    services_->answerSaveFile(path);
    openMenu();
    clickShown(awaitInLayer(s("gymExport")));
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    EXPECT_EQ(*snack(), s("Saved 2 pieces of equipment. No sessions or measurements are in the file."));
    ASSERT_EQ(services_->saveFileRequests().size(), 1);
    EXPECT_EQ(services_->saveFileRequests().front().startPath, s("gym-home--a.tvlgym"));
    EXPECT_EQ(services_->saveFileRequests().front().filter, s("Gym package (*.tvlgym)"));
    ASSERT_TRUE(QFile::exists(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const GymPayload read = GymPayload::decode(file.readAll(), QDateTime::currentDateTimeUtc());
    EXPECT_EQ(read.name, s("Gym/Home: A"));
    EXPECT_EQ(read.equipment.size(), 2);

    // A cancelled save writes nothing and says nothing.
    host().showSnackBar(s("earlier"));
    openMenu();
    clickShown(awaitInLayer(s("gymExport")));
    ASSERT_TRUE(waitUntil([&] { return services_->saveFileRequests().size() == 2; }));
    EXPECT_EQ(snack(), s("earlier"));

    // Archiving closes the page and takes the gym off the list.
    openMenu();
    clickShown(awaitInLayer(s("gymArchive")));
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 0; }));
    ASSERT_TRUE(waitUntil([&] { return gyms()->cards().size() == 1; }));
    EXPECT_EQ(gyms()->cards().front()->gym().uuid, first);
    EXPECT_FALSE(await(repo().detail(second))->gym.isDefault);
}

TEST_F(GymScreensTest, AGymThatIsGoneSaysSo) {
    stack_->push(new GymDetailScreen(*scope_, s("no-such-gym")));
    ASSERT_TRUE(waitUntil([&] { return detail()->message() == s("That gym no longer exists."); }));
    EXPECT_TRUE(detail()->appBar()->actionButtons().isEmpty());
}

TEST_F(GymScreensTest, SharingAGymDeletedMeanwhileShowsThePackageMessage) {
    const QString gym = await(repo().createGym(s("Home")));
    stack_->push(new GymDetailScreen(*scope_, gym));
    ASSERT_TRUE(waitUntil([&] { return detail()->shownState() == s("content"); }));
    TvlDatabase* d = &db();
    await(d->run([d, gym](Connection& c) {
        GymsCompanion values;
        values.deletedAt = d->clock().nowMs();
        c.update(d->gyms(), d->gyms().uuid.equals(gym), values);
    }));
    openMenu();
    clickShown(awaitInLayer(s("gymExport")));
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    EXPECT_EQ(*snack(), s("That gym is gone."));
    EXPECT_TRUE(services_->saveFileRequests().isEmpty());
}

}  // namespace
}  // namespace tvl
