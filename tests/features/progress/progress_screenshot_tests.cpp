// Pictures of the goal and photo screens at a wide and a narrow window in both themes, saved under the build tree
// (screenshots/progress/) for a person to look at. The checks make sure each picture shows what its name says.

#include "features/progress/goals/goal_sheet.h"
#include "features/progress/goals/goals_tab.h"
#include "features/progress/goals/trophy_screen.h"
#include "features/progress/photos/before_after_sheet.h"
#include "features/progress/photos/photo_compare_screen.h"
#include "features/progress/photos/photo_tile.h"
#include "features/progress/photos/photos_tab.h"
#include "features/progress/goals/goal_card.h"
#include "features/progress/log_measurement_sheet.h"
#include "features/progress/measurement_detail_screen.h"
#include "features/progress/measurements_tab.h"

#include "progress_fixture.h"
#include "support/test_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::waitUntil;

// Gives the picture tests their shared steps: a target folder, a check that a sheet has come to
// rest, a way back to the base screen, and photos stored under a chosen pose and time. Each
// picture follows one pattern: open a screen, wait until something that proves its content is
// there, save, then clear what was opened so that it cannot satisfy the next wait.
class ProgressScreenshots : public test::ProgressWindowTest {
protected:
    static QString folder() {
        const QString dir = test::screenshotDir(QStringLiteral("progress"));
        // mkpath also creates missing parent folders and succeeds when the folder exists, so
        // calling this for every picture does no harm.
        QDir().mkpath(dir);
        return dir;
    }
    void save(const QString& name) { saveScreenshot(folder(), name); }
    // True only when the last modal layer is a bottom sheet that has finished sliding in. Waiting
    // for any sheet at all would let a picture catch it half way. The empty check must come first,
    // because last() needs a non-empty list.
    bool sheetUp() {
        const QList<ModalLayer*> layers = host().modalLayers();
        return !layers.isEmpty() && qobject_cast<BottomSheet*>(layers.last()) &&
               qobject_cast<BottomSheet*>(layers.last())->slide() >= 1.0;
    }
    // The base screen does not count towards the depth: one page opened above it gives depth 1, so
    // this loop stops with the base still in place.
    void popAll() {
        while (stack_->depth() > 0) stack_->pop();
    }
    // Paints a picture file in one colour, reads its bytes back and adds them as a photo of the
    // current profile. Pose and time both go into the file name, so the two "front" photos of
    // different days get separate files.
    ProgressPhoto stored(const QString& pose, qint64 takenAtMs, QColor colour, int w, int h) {
        QFile file(picture(pose + QString::number(takenAtMs) + QStringLiteral(".png"), w, h, colour));
        file.open(QIODevice::ReadOnly);
        return await(progress().addPhoto(file.readAll(), QStringLiteral("p.png"), pose, profile_,
                                         QDateTime::fromMSecsSinceEpoch(takenAtMs)));
    }
};

TEST_F(ProgressScreenshots, GoalsAndPhotos) {
    makeProfile();
    // One day in milliseconds: 24 x 60 x 60 x 1000.
    const qint64 day = 86'400'000LL;
    const qint64 now = clock_->nowMs();
    const MeasurementDefinition weight = definition(QStringLiteral("weight"));
    // The reading lies between the goal's start of 92 and its target of 80: 4 of 12 kg are done, a
    // third of the way.
    await(profiles().recordMeasurement(weight.uuid, profile_, QDateTime::fromMSecsSinceEpoch(now - 30 * day), 88));
    NewGoal g;
    g.profileUuid = profile_;
    g.startDate = QDateTime::fromMSecsSinceEpoch(now - 30 * day);
    g.title = QStringLiteral("Body weight to 80 kg before the summer holidays start, with a title long enough to wrap");
    g.kind = QStringLiteral("measurement");
    g.targetRefUuid = weight.uuid;
    g.unit = QStringLiteral("kg");
    g.startValue = 92;
    g.targetValue = 80;
    g.targetDate = QDate(2026, 6, 1);
    await(progress().createGoal(g));
    // This goal gets no start value, so no progress fraction can be worked out for it. The
    // pictures thus hold a card of that sort next to one with a known start.
    NewGoal lift;
    lift.profileUuid = profile_;
    lift.startDate = QDateTime::fromMSecsSinceEpoch(now);
    lift.title = QStringLiteral("Squat 140");
    lift.kind = QStringLiteral("strength");
    lift.unit = QStringLiteral("kg");
    lift.targetValue = 140;
    lift.targetDate = QDate(2026, 3, 10);
    await(progress().createGoal(lift));
    NewGoal fast;
    fast.profileUuid = profile_;
    fast.startDate = QDateTime::fromMSecsSinceEpoch(now - 40 * day);
    fast.title = QStringLiteral("Waist to 84 cm");
    fast.kind = QStringLiteral("custom");
    fast.startValue = 90;
    fast.targetValue = 84;
    const QString reached = await(progress().createGoal(fast));
    // The new value equals the target, which turns this goal into a reached one. Three goals are
    // created, yet the goals tab is expected to show two cards; this third one gives the trophy
    // page something to count.
    await(progress().updateGoalProgress(reached, 84));
    // Has to follow both the recorded weight and the goal that refers to it by uuid.
    await(progress().refreshMeasurementGoals(profile_));
    QList<ProgressPhoto> photos;
    photos.append(stored(QStringLiteral("front"), now - 60 * day, QColor(70, 110, 140), 300, 400));
    photos.append(stored(QStringLiteral("side"), now - 30 * day, QColor(140, 90, 70), 300, 400));
    // The only landscape photo, 400 by 300 against 300 by 400 for the others, so the photo screens
    // are pictured with mixed shapes.
    photos.append(stored(QStringLiteral("front"), now, QColor(90, 140, 90), 400, 300));
    // Index 0 follows the order of the appends above, so the front photo from 60 days ago is the
    // one marked as "before".
    await(progress().setPhotoIsBefore(photos[0].row.uuid, true));
    photos = await(progress().photos(profile_));

    const struct {
        int w, h;
        const char* size;
    } sizes[] = {{1440, 900, "wide"}, {500, 800, "narrow"}};
    // Two themes and two window sizes make four rounds of eight pictures. The tag keeps their
    // names apart, as in goals_tab_wide_dark and goals_tab_narrow_light. The screens are built
    // anew in each round, after the theme is set.
    for (bool dark : {true, false}) {
        applyTheme(dark);
        for (const auto& s : sizes) {
            const QString tag = QString::fromLatin1(s.size) + (dark ? QStringLiteral("_dark") : QStringLiteral("_light"));
            ASSERT_TRUE(showWindow(s.w, s.h, true));
            auto* goals = new GoalsTab(*scope_);
            stack_->setBase(goals);
            // The cards are not assumed to exist as soon as the tab is set. Saving before both are
            // there could picture an unfinished list.
            ASSERT_TRUE(waitUntil([&] { return goals->findChildren<GoalCard*>().size() == 2; }));
            save(QStringLiteral("goals_tab_") + tag);
            openGoalSheet(goals, *scope_, goals->findChildren<GoalCard*>().front()->goal());
            ASSERT_TRUE(waitUntil([&] { return sheetUp(); }));
            save(QStringLiteral("goal_sheet_edit_") + tag);
            // The sheet must be gone before the next one opens. Otherwise sheetUp() could be
            // satisfied by the old sheet, and the picture would show the wrong one.
            closeModalLayers();
            // Without a goal argument the same function opens the sheet for a new goal instead of
            // an edit.
            openGoalSheet(goals, *scope_);
            ASSERT_TRUE(waitUntil([&] { return sheetUp(); }));
            save(QStringLiteral("goal_sheet_new_") + tag);
            closeModalLayers();
            goals->openTrophies();
            ASSERT_TRUE(waitUntil([&] { return stack_->top()->findChild<QLabel*>(QStringLiteral("trophyCount")); }));
            save(QStringLiteral("trophies_") + tag);
            popAll();

            auto* tab = new PhotosTab(*scope_);
            stack_->setBase(tab);
            // The count is part of the condition because all_of is true for an empty list: without
            // it, a tab with no tiles yet would pass.
            ASSERT_TRUE(waitUntil([&] {
                const QList<PhotoTile*> tiles = tab->findChildren<PhotoTile*>();
                return tiles.size() == 3 && std::all_of(tiles.cbegin(), tiles.cend(), [](PhotoTile* t) { return t->showsPicture(); });
            }));
            save(QStringLiteral("photos_tab_") + tag);
            tab->openPhoto(0, true);
            // Until the depth is 1, top() need not be the comparison page, so the search for its
            // label waits for this.
            ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 1; }));
            QCoreApplication::processEvents();
            ASSERT_TRUE(waitUntil([&] { return stack_->top()->findChild<QLabel*>(QStringLiteral("compareApart")); }));
            save(QStringLiteral("photo_compare_") + tag);
            popAll();
            tab->openPhoto(1, false);
            // The view may not exist at first, hence the null check, and its picture may arrive
            // later than the view itself.
            ASSERT_TRUE(waitUntil([&] {
                auto* view = stack_->top()->findChild<ZoomView*>();
                return view && view->isLoaded();
            }));
            save(QStringLiteral("photo_single_") + tag);
            popAll();
            tab->openBeforeAfter();
            ASSERT_TRUE(waitUntil([&] { return sheetUp(); }));
            save(QStringLiteral("before_after_") + tag);
            closeModalLayers();
        }
    }
}

// The history of an estimated body-fat figure, and the log sheet refusing a weight no one weighs.
TEST_F(ProgressScreenshots, AnEstimateAndAnImplausibleWeight) {
    makeProfile(UnitSystemValue::usCustomary);
    const qint64 day = 86'400'000LL;
    const qint64 now = clock_->nowMs();
    const MeasurementDefinition fat = definition(QStringLiteral("body_fat"));
    MeasurementReadingExtras estimate;
    // This context is what makes the history name the estimation method, as the subtitle check
    // below expects.
    estimate.context = QStringLiteral("navy-estimate");
    await(profiles().recordMeasurement(fat.uuid, profile_, QDateTime::fromMSecsSinceEpoch(now - 7 * day), 24.1,
                                       estimate));
    await(profiles().recordMeasurement(fat.uuid, profile_, QDateTime::fromMSecsSinceEpoch(now), 23.4, estimate));
    const struct {
        int w, h;
        const char* size;
    } sizes[] = {{1440, 900, "wide"}, {500, 800, "narrow"}};
    for (bool dark : {true, false}) {
        applyTheme(dark);
        for (const auto& s : sizes) {
            const QString tag = QString::fromLatin1(s.size) + (dark ? QStringLiteral("_dark") : QStringLiteral("_light"));
            ASSERT_TRUE(showWindow(s.w, s.h, true));
            auto* detail = new MeasurementDetailScreen(*scope_, fat.uuid);
            stack_->setBase(detail);
            ASSERT_TRUE(waitUntil([&] { return detail->readings()->count() == 2; }));
            EXPECT_TRUE(detail->readings()->subtitle(0).endsWith(
                QStringLiteral("estimated by the Navy circumference method")));
            save(QStringLiteral("estimate_history_") + tag);
            BottomSheet* layer = LogMeasurementSheet::open(*scope_, detail, definition(QStringLiteral("weight")));
            // findChild searches descendants, not the object itself. When the layer's content is
            // the log sheet, the search finds nothing and the cast is used; when the sheet sits
            // inside a wrapper, the search finds it.
            auto* sheet = layer->content()->findChild<LogMeasurementSheet*>()
                              ? layer->content()->findChild<LogMeasurementSheet*>()
                              : static_cast<LogMeasurementSheet*>(layer->content());
            // Implausible in either unit system: 9999 lb is about 4,535 kg.
            test::typeText(sheet->valueField(), QStringLiteral("9999"));
            test::click(sheet->saveButton());
            // The error must show while the sheet is fully up, so this also proves that the
            // refused entry left the sheet open.
            ASSERT_TRUE(waitUntil([&] { return !sheet->errorText().isEmpty() && sheetUp(); }));
            save(QStringLiteral("implausible_weight_") + tag);
            closeModalLayers();
        }
    }
}

TEST_F(ProgressScreenshots, TheMeasurementsTabWithNothingSwitchedOn) {
    // Without a profile no measurement is switched on: the tab shows the kit's empty state and its one button.
    auto* tab = new MeasurementsTab(*scope_);
    stack_->setBase(tab);
    ASSERT_TRUE(showWindow(1440, 900, true));
    ASSERT_TRUE(waitUntil([&] { return tab->shownState() == QStringLiteral("empty"); }));
    // Goes through the window sizes itself, so this test needs no loop of its own.
    saveEverySize(folder(), QStringLiteral("measurements_empty"));
}

}  // namespace
}  // namespace tvl
