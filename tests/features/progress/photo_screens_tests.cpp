// The Photos tab, the compare screen and the before-and-after sheet over a real database and media folder:
// adding photos from files (and a file that is no picture), the pose chips, the before mark, comparing two
// photos, zooming one, and saving the before-and-after picture.

#include "features/progress/photos/before_after_sheet.h"
#include "features/progress/photos/photo_compare_screen.h"
#include "features/progress/photos/photo_texts.h"
#include "features/progress/photos/photo_tile.h"
#include "features/progress/photos/photos_tab.h"
#include "platform/ui/button.h"
#include "platform/ui/chips.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/list_tile.h"

#include "progress_fixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::waitUntil;

// Shared ground for the photo tests. Those about the tab call openTab() and reach photos through
// tiles(); those about a single screen or sheet call show() and build it themselves. stored()
// prepares photos in either case and needs the profile to exist.
class PhotoScreensTest : public test::ProgressWindowTest {
protected:
    // The button is not part of the tab, so it is made here, placed by hand and kept in button_.
    // Tab and button are both in place before the window is shown.
    PhotosTab* openTab() {
        tab_ = new PhotosTab(*scope_);
        stack_->setBase(tab_);
        button_ = makeAddPhotoButton(*scope_, window_.get());
        button_->move(10, 10);
        button_->show();
        if (!show()) throw test::WidgetProblem(QStringLiteral("The window was never shown"));
        return tab_;
    }
    // Leaves out tiles that exist but are hidden. The tests fetch this list anew after each change
    // instead of holding on to tiles, as a tile may be replaced when its photo changes.
    QList<PhotoTile*> tiles() {
        QList<PhotoTile*> shown;
        for (PhotoTile* t : tab_->findChildren<PhotoTile*>()) {
            if (t->isVisible()) shown.append(t);
        }
        return shown;
    }
    // Adds a photo through the button: the pose sheet, then the file dialog answered with `file`.
    void addThroughButton(const QString& pose, const QString& file) {
        // The answer is laid ready before the click, because the file dialog comes up as part of
        // the flow that the click starts.
        services_->answerOpenFile(file);
        click(button_);
        // A failed ASSERT leaves just this helper; the test that called it runs on and then fails
        // at its own wait.
        ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
        click(inTopLayer<ListTile>(QStringLiteral("angle_") + pose));
    }
    // Gives the visible chips in the order the tab holds them, so a comparison checks order and
    // number as well as wording.
    QStringList chipTexts() {
        QStringList texts;
        for (TvlChip* c : tab_->findChildren<TvlChip*>()) {
            if (c->isVisible()) texts.append(c->text());
        }
        return texts;
    }
    // Puts a photo straight into the database, past the button and the dialogs, with the moment it
    // was taken chosen by the caller. Pose and time go into the name of the source picture, so
    // photos of different times do not share one.
    ProgressPhoto stored(const QString& pose, qint64 takenAtMs) {
        QFile file(picture(pose + QString::number(takenAtMs) + QStringLiteral(".png")));
        file.open(QIODevice::ReadOnly);
        return await(progress().addPhoto(file.readAll(), QStringLiteral("p.png"), pose, profile_,
                                         QDateTime::fromMSecsSinceEpoch(takenAtMs)));
    }

    // Null until openTab() has run, which the tests without a tab never call.
    PhotosTab* tab_ = nullptr;
    QAbstractButton* button_ = nullptr;
};

// Builds up from no photo to two, of different poses and three days apart, and then opens the
// compare screen on them.
TEST_F(PhotoScreensTest, TwoPhotosAddedFromFilesCanBeComparedSideBySide) {
    makeProfile();
    openTab();
    EXPECT_TRUE(waitUntil([&] { return byName<QWidget>(tab_, QStringLiteral("noPhotos"))->isVisible(); }));
    addThroughButton(QStringLiteral("front"), picture(QStringLiteral("one.png")));
    ASSERT_TRUE(waitUntil([&] { return tiles().size() == 1; }));
    // One photo: nothing to compare and one pose, so no chips.
    EXPECT_FALSE(byName<QAbstractButton>(tab_, QStringLiteral("photosCompare"))->isVisible());
    EXPECT_FALSE(byName<QWidget>(tab_, QStringLiteral("photoPoses"))->isVisible());

    // The photos take their time from the test clock, so this step is what the compare screen
    // later reports as 3 days apart.
    clock_->advance(std::chrono::hours(24 * 3));
    addThroughButton(QStringLiteral("side"), picture(QStringLiteral("two.png"), 80, 60, Qt::darkMagenta));
    ASSERT_TRUE(waitUntil([&] { return tiles().size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return byName<QWidget>(tab_, QStringLiteral("photoPoses"))->isVisible(); }));
    // The poses come from their own query, which may answer after the tiles.
    EXPECT_TRUE(waitUntil([&] {
        return chipTexts() == QStringList{QStringLiteral("All"), QStringLiteral("Front"), QStringLiteral("Side")};
    })) << chipTexts().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(tiles().front()->photo().row.pose, QStringLiteral("side"));  // newest first

    click(byName<QAbstractButton>(tab_, QStringLiteral("photosCompare")));
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 1; }));
    auto* compare = qobject_cast<PhotoCompareScreen*>(stack_->top());
    ASSERT_NE(compare, nullptr);
    EXPECT_TRUE(compare->isComparing());
    // Both are places in the list, which runs from newest to oldest: the older photo is at 1 and
    // the newer at 0.
    EXPECT_EQ(compare->earlierIndex(), 1);
    EXPECT_EQ(compare->shownIndex(), 0);
    ASSERT_TRUE(waitUntil([&] { return compare->findChild<QLabel*>(QStringLiteral("compareApart")); }));
    EXPECT_EQ(byName<QLabel>(compare, QStringLiteral("compareApart"))->text(), QStringLiteral("3 days apart"));
    EXPECT_EQ(byName<QLabel>(compare, QStringLiteral("comparePoses"))->text(),
              QStringLiteral("Different angles (Front and Side), so these two are not directly comparable."));

    // Single mode keeps the later side as the photo shown, with the strip to step through.
    click(byName<QToolButton>(compare, QStringLiteral("compareToggle")));
    EXPECT_FALSE(compare->isComparing());
    ASSERT_TRUE(waitUntil([&] { return compare->findChild<QLabel*>(QStringLiteral("photoCaption")); }));
    // Checks the end of the caption, the pose, and leaves the text before it open.
    EXPECT_TRUE(byName<QLabel>(compare, QStringLiteral("photoCaption"))->text().endsWith(QStringLiteral(" \u00B7 Side")));
    EXPECT_TRUE(waitUntil([&] { return compare->findChildren<PhotoThumb*>().size() == 2; }));
}

// The name ends in .png but the content is plain text, so the file has to be judged by what is in
// it.
TEST_F(PhotoScreensTest, AFileThatIsNoPictureIsReportedAndAddsNothing) {
    makeProfile();
    openTab();
    const QString path = temp_.directory() + QStringLiteral("/notes.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a picture");
    file.close();
    addThroughButton(QStringLiteral("front"), path);
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    EXPECT_EQ(*snack(), QStringLiteral("That file could not be read as an image."));
    // Asks the database and not the tab, so a photo that was stored but not shown would be noticed
    // too.
    EXPECT_TRUE(await(progress().photos(profile_)).isEmpty());
    // The button can be used again after the failure, so another file can be chosen.
    EXPECT_TRUE(button_->isEnabled());
}

// Follows the mark through three presses on two photos of one pose: set on the older, moved to the
// newer, then taken off.
TEST_F(PhotoScreensTest, TheBeforeMarkMovesWithinAPoseAndOffersTheBeforeAndAfter) {
    makeProfile();
    const qint64 now = clock_->nowMs();
    // 86,400,000 ms are one day, so this photo is ten days old and comes second in the grid.
    stored(QStringLiteral("front"), now - 86'400'000LL * 10);
    stored(QStringLiteral("front"), now);
    openTab();
    ASSERT_TRUE(waitUntil([&] { return tiles().size() == 2; }));
    // This pointer is kept for the whole test, unlike the tiles: the button stays and is shown or
    // hidden with the mark.
    QAbstractButton* saveBeforeAfter = byName<QAbstractButton>(tab_, QStringLiteral("photosBeforeAfter"));
    EXPECT_FALSE(saveBeforeAfter->isVisible());

    click(byName<IconButton>(tiles()[1], QStringLiteral("photoBeforeMark")));
    ASSERT_TRUE(waitUntil([&] { return saveBeforeAfter->isVisible(); }));
    // The size is tested first so that index 1 is not read while the grid is being filled again.
    ASSERT_TRUE(waitUntil([&] { return tiles().size() == 2 && tiles()[1]->photo().row.isBefore; }));
    EXPECT_EQ(byName<IconButton>(tiles()[1], QStringLiteral("photoBeforeMark"))->toolTip(),
              QStringLiteral("Stop using this as the \"before\""));
    // Marking the other photo of the pose moves the mark there.
    click(byName<IconButton>(tiles()[0], QStringLiteral("photoBeforeMark")));
    ASSERT_TRUE(waitUntil([&] { return tiles().size() == 2 && tiles()[0]->photo().row.isBefore; }));
    // Marking the new photo has cleared the old one, so the pose has one before and not two.
    EXPECT_FALSE(tiles()[1]->photo().row.isBefore);
    // Pressing the current before's mark unmarks it.
    click(byName<IconButton>(tiles()[0], QStringLiteral("photoBeforeMark")));
    EXPECT_TRUE(waitUntil([&] { return !saveBeforeAfter->isVisible(); }));
}

// The filter is on side when the one side photo is deleted. The grid goes empty although a front
// photo is still stored.
TEST_F(PhotoScreensTest, AFilterOnAPoseThatLosesItsLastPhotoStaysAndShowsTheEmptyGrid) {
    makeProfile();
    const qint64 now = clock_->nowMs();
    stored(QStringLiteral("front"), now - 1000);
    const ProgressPhoto side = stored(QStringLiteral("side"), now);
    openTab();
    // The chips appear once the poses have been read, so finding this one means that both photos
    // are known to the tab.
    ASSERT_TRUE(waitUntil([&] { return tab_->findChild<TvlChip*>(QStringLiteral("pose_side")); }));
    click(byName<TvlChip>(tab_, QStringLiteral("pose_side")));
    ASSERT_TRUE(waitUntil([&] { return tiles().size() == 1; }));
    // Deleting a photo asks first. The yes has to be ready before the key is pressed.
    services_->answerConfirmation(true);
    tiles().front()->setFocus();
    QTest::keyClick(tiles().front(), Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return byName<QWidget>(tab_, QStringLiteral("noPhotos"))->isVisible(); }));
    // One pose is left, and with one there is nothing to choose between, so the row of chips goes.
    EXPECT_TRUE(waitUntil([&] { return !byName<QWidget>(tab_, QStringLiteral("photoPoses"))->isVisible(); }));
    // The choice outlives its chip: the provider still says side.
    EXPECT_EQ(scope_->read(photoPoseFilterProvider), QStringLiteral("side"));
    EXPECT_EQ(await(progress().photos(profile_)).size(), 1);
}

TEST_F(PhotoScreensTest, TheCompareScreenClampsItsSidesAndShowsAMissingFile) {
    makeProfile();
    const qint64 now = clock_->nowMs();
    QList<ProgressPhoto> photos;
    // The loop runs from the oldest, five days back, to the newest, one day back. Prepending each
    // gives the newest first, so index 4 is the oldest photo.
    for (int i = 0; i < 5; ++i) photos.prepend(stored(QStringLiteral("front"), now - 86'400'000LL * (5 - i)));
    show();
    // From the third tile, then to compare mode: the oldest on the earlier side, the third on the later.
    auto* screen = new PhotoCompareScreen(photos, 2, false);
    stack_->push(screen);
    EXPECT_FALSE(screen->isComparing());
    screen->setComparing(true);
    // The third photo, index 2, stays on the later side, and the earlier side goes to the end of
    // the list.
    EXPECT_EQ(screen->earlierIndex(), 4);
    EXPECT_EQ(screen->shownIndex(), 2);
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<QLabel*>(QStringLiteral("comparePoses")); }));
    EXPECT_EQ(byName<QLabel>(screen, QStringLiteral("comparePoses"))->text(),
              QStringLiteral("Shown as taken \u2014 no cropping, alignment or adjustment."));

    // A list of one: single mode, no toggle and no strip, whatever was asked; a gone file says so.
    ProgressPhoto gone = photos.front();
    // Just this copy is pointed elsewhere; the stored photo and its file are untouched.
    gone.file = temp_.directory() + QStringLiteral("/gone.jpg");
    // The thumbnail gets the same path, so that no picture is left to stand in for the gone one.
    gone.thumbnail = gone.file;
    auto* single = new PhotoCompareScreen({gone}, 0, true);
    stack_->push(single);
    EXPECT_FALSE(single->isComparing());
    EXPECT_EQ(single->findChild<QToolButton*>(QStringLiteral("compareToggle")), nullptr);
    EXPECT_TRUE(single->findChildren<PhotoThumb*>().isEmpty());
    ZoomView* view = byName<ZoomView>(single, QStringLiteral("zoomView"));
    // Loading ends some time after the view is made, so a missing file is found out by waiting
    // too.
    EXPECT_TRUE(waitUntil([&] { return view->isMissing(); }));
}

// A picture of 400 by 400 in a view of 200 by 200 keeps the numbers simple: at zoom 1 it fits the
// view exactly.
TEST_F(PhotoScreensTest, APhotoZoomsUpToFiveTimesAndPansOnlyAsFarAsItOverhangs) {
    makeProfile();
    show();
    ZoomView view(picture(QStringLiteral("zoom.png"), 400, 400));
    view.resize(200, 200);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.isLoaded(); }));
    const QPointF centre(100, 100);
    EXPECT_EQ(view.pictureRect(), QRectF(0, 0, 200, 200));
    // Twenty steps of 1.5 would multiply to more than 3,000, and the fourth already passes 5, so
    // the limit has to hold over repeated steps.
    for (int i = 0; i < 20; ++i) view.zoomBy(1.5, centre);
    EXPECT_DOUBLE_EQ(view.zoom(), ZoomView::maxZoom);
    EXPECT_EQ(view.pictureRect().size(), QSizeF(1000, 1000));
    // At five times the picture overhangs by 400 on each side: a pan stops there.
    view.panBy({10'000, -10'000});
    // 1,000 less 200 is 800 of overhang, half of it on each side. Both directions are tested at
    // once, each against its own sign.
    EXPECT_EQ(view.pan(), QPointF(400, -400));
    view.zoomBy(0.01, centre);
    // 5 times 0.01 would be 0.05; the zoom does not go below the whole picture.
    EXPECT_DOUBLE_EQ(view.zoom(), 1.0);
    EXPECT_EQ(view.pan(), QPointF(0, 0));  // nothing overhangs at the whole picture
    // Zooming about a corner keeps that point of the picture where it was.
    view.zoomBy(2, QPointF(0, 0));
    // At zoom 2 the picture is 400 wide and, centred, would start at -100. It starts at 0 because
    // the zoom also moved the pan by 100, which is just as far as the overhang allows.
    EXPECT_EQ(view.pictureRect().topLeft(), QPointF(0, 0));
    QTest::keyClick(&view, Qt::Key_0);
    EXPECT_DOUBLE_EQ(view.zoom(), 1.0);
}

// The pose has a single photo, which is the before. Saving twice must leave two files, not one
// written over.
TEST_F(PhotoScreensTest, TheBeforeAndAfterOfASinglePhotoIsSavedAsTwoFilesWhenSavedTwice) {
    makeProfile();
    ProgressPhoto only = stored(QStringLiteral("front"), clock_->nowMs());
    await(progress().setPhotoIsBefore(only.row.uuid, true));
    // The copy held here was made before the mark was set in the database, so it is marked by
    // hand; the sheet is given this list.
    only.row.isBefore = true;
    show();
    BottomSheet* sheet = showBeforeAfterSheet(window_.get(), *scope_, {only}, QStringLiteral("front"));
    auto* content = byName<BeforeAfterSheet>(sheet, QStringLiteral("beforeAfterSheet"));
    // One photo of the pose: it stands on both sides and there is nothing to choose.
    ASSERT_TRUE(content->after().has_value());
    EXPECT_EQ(content->after()->row.uuid, only.row.uuid);
    EXPECT_TRUE(content->findChildren<TvlChip*>().isEmpty());

    QStringList files;
    for (int i = 0; i < 2; ++i) {
        // The spy is made before the click so the signal cannot slip past, and anew in each round
        // so that its count starts from 0.
        QSignalSpy ended(content, &BeforeAfterSheet::saveEnded);
        click(byName<QAbstractButton>(content, QStringLiteral("beforeAfterSave")));
        ASSERT_TRUE(waitUntil([&] { return ended.size() == 1; }));
        ASSERT_TRUE(content->savedFile().has_value()) << byName<QLabel>(content, QStringLiteral("beforeAfterStatus"))->text().toStdString();
        files.append(*content->savedFile());
        EXPECT_EQ(byName<QLabel>(content, QStringLiteral("beforeAfterStatus"))->text(),
                  QStringLiteral("Saved to ") + *content->savedFile());
        // Moves the clock on, so the second save does not happen at the same instant as the first.
        clock_->advance(std::chrono::milliseconds(5));
    }
    EXPECT_NE(files[0], files[1]);
    for (const QString& f : files) {
        EXPECT_TRUE(QFileInfo(f).fileName().startsWith(QStringLiteral("before-after-")));
        QImage image(f);
        EXPECT_EQ(image.height(), 1128);  // no readings: the bare layout
    }
}

// Front photos 20, 10 and 0 days old, with the middle one as the before, and a side photo between
// them in age.
TEST_F(PhotoScreensTest, TheAfterStartsAsTheNewestOfThePoseAndAnyOtherPhotoCanBeChosen) {
    makeProfile();
    const qint64 day = 86'400'000LL;
    const qint64 now = clock_->nowMs();
    const ProgressPhoto oldest = stored(QStringLiteral("front"), now - 20 * day);
    ProgressPhoto middle = stored(QStringLiteral("front"), now - 10 * day);
    const ProgressPhoto newest = stored(QStringLiteral("front"), now);
    const ProgressPhoto otherPose = stored(QStringLiteral("side"), now - day);
    // Marked in the copy alone. The database is not told, so the sheet must take the before from
    // the list it is given.
    middle.row.isBefore = true;
    show();
    BottomSheet* sheet =
        showBeforeAfterSheet(window_.get(), *scope_, {newest, otherPose, middle, oldest}, QStringLiteral("front"));
    auto* content = byName<BeforeAfterSheet>(sheet, QStringLiteral("beforeAfterSheet"));
    EXPECT_EQ(content->before()->row.uuid, middle.row.uuid);
    EXPECT_EQ(content->after()->row.uuid, newest.row.uuid);
    // Every photo of the pose but the before, older ones included, in list order; the side photo is not offered.
    const QList<TvlChip*> chips = content->findChildren<TvlChip*>(QStringLiteral("afterChip"));
    // Four photos, less the side one and the before, leave the newest and the oldest.
    ASSERT_EQ(chips.size(), 2);
    EXPECT_TRUE(chips[0]->isChecked());
    EXPECT_EQ(chips[1]->text(), chipDateText(oldest.takenAt().date()));
    click(chips[1]);
    // The after may be older than the before: this one was taken ten days earlier than the middle
    // photo.
    EXPECT_EQ(content->after()->row.uuid, oldest.row.uuid);
    EXPECT_TRUE(chips[1]->isChecked());
    EXPECT_FALSE(chips[0]->isChecked());
}

// The photo is in the database, but the copy given to the sheet names a file that does not exist,
// so the save has to fail on reading it.
TEST_F(PhotoScreensTest, ABeforeAndAfterWithAMissingFileSavesNothingAndSaysWhy) {
    makeProfile();
    ProgressPhoto only = stored(QStringLiteral("front"), clock_->nowMs());
    only.row.isBefore = true;
    only.file = temp_.directory() + QStringLiteral("/gone.jpg");
    show();
    BottomSheet* sheet = showBeforeAfterSheet(window_.get(), *scope_, {only}, QStringLiteral("front"));
    auto* content = byName<BeforeAfterSheet>(sheet, QStringLiteral("beforeAfterSheet"));
    QSignalSpy ended(content, &BeforeAfterSheet::saveEnded);
    click(byName<QAbstractButton>(content, QStringLiteral("beforeAfterSave")));
    // saveEnded comes after a failure as well, so it says that the attempt is over and not that it
    // worked; savedFile() tells which.
    ASSERT_TRUE(waitUntil([&] { return ended.size() == 1; }));
    EXPECT_FALSE(content->savedFile().has_value());
    // Compares the fixed beginning and leaves the reason after it open.
    EXPECT_TRUE(byName<QLabel>(content, QStringLiteral("beforeAfterStatus"))->text().startsWith(QStringLiteral("Nothing was saved: ")));
    // The save button is enabled again after the failure, so the save can be tried once more.
    EXPECT_TRUE(byName<QAbstractButton>(content, QStringLiteral("beforeAfterSave"))->isEnabled());
}

}  // namespace
}  // namespace tvl
