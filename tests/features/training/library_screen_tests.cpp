// The exercise library screen driven as a user drives it: searching, filtering, choosing in pick mode, favourites
// and the longer list.

#include "features/training/library/exercise_filter_sheet.h"
#include "features/training/library/library_widgets.h"
#include "library_fixture.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/chips.h"
#include "platform/ui/fab.h"
#include "platform/ui/overlay_host.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>

namespace tvl::test {
namespace {

// Drives the library screen over a small seeded library and checks both what it shows and what it
// puts into the shared exercise query. Typed text passes through a debounce before it reaches the
// query, while filter chips change the query directly; the query then decides which rows the list
// shows. A test opens the screen, for browsing or picking, before it uses the helpers that look
// widgets up by name. Text that depends on loaded data is mostly polled, because it may arrive
// after the action that caused it. The later suites test the row builder alone and lists long
// enough to reach the row limit.
class LibraryScreen : public LibraryTest {
protected:
    // The base is set up before anything is seeded. The screen is not opened here, so a test can
    // still change the query or replace a provider first.
    void SetUp() override {
        LibraryTest::SetUp();
        seed();
    }
    // Looked up anew on each call, so it follows screen_ when a test opens the screen several
    // times, as the pick mode test does.
    QLineEdit* search() const { return byName<QLineEdit>(screen_, QStringLiteral("librarySearch")); }
    QString header() const { return byName<QLabel>(screen_, QStringLiteral("libraryResultHeader"))->text(); }
};

TEST_F(LibraryScreen, OpensOnEveryExerciseWithTheLibrarySizeInTheHint) {
    openLibrary();
    // The names are expected in alphabetical order; the favourites test below shows what changes
    // that order.
    EXPECT_TRUE(listShows({QStringLiteral("Back Squat"), QStringLiteral("Bench Press"), QStringLiteral("Box Jump"),
                           QStringLiteral("Front Squat"), QStringLiteral("Rowing Intervals")}));
    EXPECT_TRUE(waitUntil([this] { return header() == QStringLiteral("5 exercises"); }));
    EXPECT_TRUE(waitUntil([this] {
        return search()->placeholderText() == QStringLiteral("Search 5 exercises \u2014 try \u201cRDL\u201d or "
                                                             "\u201cpushups\u201d");
    }));
    EXPECT_EQ(byName<AppBar>(screen_, QStringLiteral("libraryAppBar"))->title(), QStringLiteral("Exercise library"));
    EXPECT_TRUE(byName<ExtendedFab>(screen_, QStringLiteral("libraryNewExercise"))->isVisible());
    // No filter is active, so there is no chip row and the filter button says so.
    EXPECT_FALSE(byName(screen_, QStringLiteral("activeFilterChips"))->isVisible());
    EXPECT_EQ(byName(screen_, QStringLiteral("libraryFilters"))->toolTip(), QStringLiteral("Filters"));
    // The field has the focus from the start, so a user can type without clicking it first.
    EXPECT_TRUE(search()->hasFocus());
}

TEST_F(LibraryScreen, TypingReachesTheQueryOnceTwoHundredMillisecondsAfterTheLastKey) {
    openLibrary();
    QStringList texts;
    // Every change is recorded, not just the last value, so a "squ" that slipped through would
    // show up as an extra entry.
    scope().listen(exerciseQueryProvider, [&] { texts << currentQuery().text; });
    typeText(search(), QStringLiteral("squ"));
    afterQuiet(150);
    typeText(search(), QStringLiteral("squat"));  // the field's text is replaced key by key
    // By now 150 + 199 = 349 ms have passed since "squ" was typed. A pause that was not restarted
    // by the second text would have ended long ago, and the check for an empty list would fail.
    afterQuiet(199);
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_TRUE(screen_->debounce().isPending());
    // This completes the 200 ms counted from "squat", so exactly one change arrives and it holds
    // the final text.
    afterQuiet(1);
    EXPECT_EQ(texts, QStringList{QStringLiteral("squat")});
    EXPECT_TRUE(listShows({QStringLiteral("Back Squat"), QStringLiteral("Front Squat")}));
    // With a search in force the header gives matches and total; without one it gives the total
    // alone.
    EXPECT_TRUE(waitUntil([this] { return header() == QStringLiteral("2 of 5 exercises"); }));
}

TEST_F(LibraryScreen, ClearingEmptiesTheQueryAtOnceAndDropsTheTextStillHeldBack) {
    openLibrary();
    typeText(search(), QStringLiteral("squat"));
    afterQuiet(200);
    ASSERT_TRUE(listShows({QStringLiteral("Back Squat"), QStringLiteral("Front Squat")}));
    // There is no quiet time after this, so the query still holds "squat" while "bench" waits in
    // the debounce. Clearing has to deal with both.
    typeText(search(), QStringLiteral("bench"));
    click(byName(screen_, QStringLiteral("librarySearchClear")));
    // Read without waiting: clearing goes past the debounce and changes the query during the click
    // itself.
    EXPECT_EQ(currentQuery().text, QString());
    EXPECT_EQ(search()->text(), QString());
    // Five times the pause, so a "bench" left waiting would have reached the query by now.
    afterQuiet(1000);
    EXPECT_EQ(currentQuery().text, QString());
    EXPECT_TRUE(waitUntil([this] { return shownNames().size() == 5; }));
    EXPECT_FALSE(byName(screen_, QStringLiteral("librarySearchClear"))->isVisible());
}

TEST_F(LibraryScreen, SearchWithoutAnyMatchSaysSoAndTheFieldKeepsTheFocus) {
    openLibrary();
    typeText(search(), QStringLiteral("zzz"));
    afterQuiet(200);
    auto* state = byName<LibraryStateView>(screen_, QStringLiteral("libraryState"));
    ASSERT_TRUE(waitUntil([&] { return state->isVisible(); }));
    EXPECT_EQ(state->title(), QStringLiteral("Nothing matches \u201czzz\u201d"));
    // The button is for filters. A search text alone is undone in the field, so nothing is offered
    // here, unlike in the test where a filter finds nothing.
    EXPECT_FALSE(byName(screen_, QStringLiteral("libraryClearFilters"))->isVisible());
    EXPECT_TRUE(search()->hasFocus());
}

// The list provider answers every query through a stream the test delivers by hand, so an old query's rows can
// arrive after a newer query's.
TEST_F(LibraryScreen, RowsOfAReplacedQueryNeverReplaceThoseOfTheNewerOne) {
    // Maps each query text to the callback that delivers its rows. The map is shared because the
    // provider's closures keep using it after this statement, and the test calls the callbacks
    // from it later.
    auto deliveries = std::make_shared<QHash<QString, std::function<void(const QList<ExerciseSummary>&)>>>();
    // Replaced before the screen is built, so the screen listens to this provider from the start.
    // Watching the query makes the provider run again for each new text and return a new stream.
    scope().override(exerciseListProvider.overrideWith([deliveries](Ref& ref) {
        const QString text = ref.watch(exerciseQueryProvider).text;
        return Stream<QList<ExerciseSummary>>{
            [deliveries, text](QObject*, std::function<void(const QList<ExerciseSummary>&)> onData,
                               std::function<void(std::exception_ptr)>) {
                deliveries->insert(text, std::move(onData));
                // The empty handle does nothing when it is dropped, so the callback stored for
                // "old" can still be called after the query has moved on.
                return std::shared_ptr<void>();
            }};
    }));
    auto rows = [](const QString& name) {
        ExerciseSummary e;
        e.uuid = name;
        e.name = name;
        return QList<ExerciseSummary>{e};
    };
    openStack();
    screen_ = new ExerciseLibraryScreen(scope(), false);
    stack_->push(screen_);
    // Set on the query itself, past the field and its debounce, so that both texts get a stream of
    // their own.
    query().setText(QStringLiteral("old"));
    query().setText(QStringLiteral("new"));
    ASSERT_TRUE(deliveries->contains(QStringLiteral("old")) && deliveries->contains(QStringLiteral("new")));
    deliveries->value(QStringLiteral("new"))(rows(QStringLiteral("Newer rows")));
    ASSERT_TRUE(listShows({QStringLiteral("Newer rows")}));
    deliveries->value(QStringLiteral("old"))(rows(QStringLiteral("Stale rows")));
    // Gives an update queued by the late rows the chance to reach the list. Without it the check
    // could pass only because it ran too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(listShows({QStringLiteral("Newer rows")}));
}

TEST_F(LibraryScreen, FilterSheetChipsNarrowTheListAndShowAsRemovableChips) {
    openLibrary();
    click(byName(screen_, QStringLiteral("libraryFilters")));
    auto* sheet = byName<ExerciseFilterSheet>(window_.get(), QStringLiteral("exerciseFilterSheet"));
    EXPECT_TRUE(waitUntil([&] { return sheet->title() == QStringLiteral("Filters \u2014 5 matching"); }));
    EXPECT_FALSE(byName(sheet, QStringLiteral("filterSheetClearAll"))->isEnabled());
    // The focus has to move into the sheet, as the Escape further down is sent to whichever widget
    // holds it.
    EXPECT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()));

    click(byText<TvlChip>(sheet, QStringLiteral("Low impact")));
    // The query stores the key "low", not the label on the chip.
    EXPECT_EQ(currentQuery().impacts, QStringList{QStringLiteral("low")});
    EXPECT_TRUE(listShows({QStringLiteral("Back Squat"), QStringLiteral("Rowing Intervals")}));
    EXPECT_TRUE(waitUntil([&] { return sheet->title() == QStringLiteral("Filters \u2014 2 matching"); }));
    EXPECT_TRUE(byName(sheet, QStringLiteral("filterSheetClearAll"))->isEnabled());

    // The muscle chips may come later than the sheet itself, and chip() gives null until this one
    // exists.
    ASSERT_TRUE(waitUntil([&] { return sheet->muscles()->chip(QStringLiteral("quadriceps")) != nullptr; }));
    click(sheet->muscles()->chip(QStringLiteral("quadriceps")));
    // Filters of different kinds must both match: of the two low impact exercises only Back Squat
    // also has quadriceps.
    EXPECT_TRUE(listShows({QStringLiteral("Back Squat")}));
    EXPECT_TRUE(sheet->muscles()->chip(QStringLiteral("quadriceps"))->isChecked());
    // The count is of chosen values: one muscle and one impact make 2.
    EXPECT_EQ(byName(screen_, QStringLiteral("libraryFilters"))->toolTip(), QStringLiteral("2 filters active"));

    // Escape closes the sheet without touching the query; the chip row names each filter.
    pressKey(QApplication::focusWidget(), Qt::Key_Escape);
    auto* chips = byName<ActiveFilterChips>(screen_, QStringLiteral("activeFilterChips"));
    ASSERT_TRUE(waitUntil([&] { return chips->isVisible(); }));
    // The muscle comes before the impact although the impact was chosen first, so the chips do not
    // follow the order of choosing.
    EXPECT_EQ(chips->labels(), (QStringList{QStringLiteral("Quadriceps"), QStringLiteral("Low impact")}));
    EXPECT_EQ(currentQuery().activeFilterCount(), 2);

    // Deleting a chip takes out exactly its value.
    TvlChip* quads = byText<TvlChip>(chips, QStringLiteral("Quadriceps"));
    EXPECT_EQ(quads->toolTip(), QStringLiteral("Remove Quadriceps filter"));
    pressKey(quads, Qt::Key_Delete);
    EXPECT_TRUE(currentQuery().muscleKeys.isEmpty());
    // Low impact is still in force, so the list goes back to two rows and not to all five.
    EXPECT_TRUE(listShows({QStringLiteral("Back Squat"), QStringLiteral("Rowing Intervals")}));
    click(byText<TvlChip>(chips, QStringLiteral("Clear all")));
    EXPECT_EQ(currentQuery().activeFilterCount(), 0);
    EXPECT_TRUE(waitUntil([&] { return !chips->isVisible() && shownNames().size() == 5; }));
}

TEST_F(LibraryScreen, FiltersThatFindNothingOfferToClearThem) {
    // Set before the screen exists, so the screen has to take up a filter that is already in the
    // query. None of the seeded exercises is a sport.
    query().toggleKind(ExerciseKind::sport);
    openStack();
    screen_ = new ExerciseLibraryScreen(scope(), false);
    stack_->push(screen_);
    auto* state = byName<LibraryStateView>(screen_, QStringLiteral("libraryState"));
    ASSERT_TRUE(waitUntil([&] { return state->isVisible(); }));
    EXPECT_EQ(state->title(), QStringLiteral("No exercises match these filters"));
    click(byName(screen_, QStringLiteral("libraryClearFilters")));
    EXPECT_TRUE(waitUntil([this] { return listShown() && shownNames().size() == 5; }));
}

TEST_F(LibraryScreen, PickModeAnswersTheChosenExercise) {
    // Three outcomes are told apart: no value while the picker is open, an empty list when the
    // user leaves without choosing, and a list with the uuid when one is chosen.
    std::optional<QStringList> chosen;
    openPicker(chosen);
    EXPECT_EQ(byName<AppBar>(screen_, QStringLiteral("libraryAppBar"))->title(), QStringLiteral("Choose an exercise"));
    EXPECT_EQ(screen_->findChild<ExtendedFab*>(), nullptr);
    clickRow(QStringLiteral("Bench Press"));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QStringList{uuidOf(QStringLiteral("Bench Press"))});
    // Depth 0 means the picker has taken itself off the stack and the base page is showing again.
    EXPECT_EQ(stack_->depth(), 0);
}

TEST_F(LibraryScreen, PickModeByKeyboardAndLeavingWithoutChoosing) {
    std::optional<QStringList> chosen;
    openPicker(chosen);
    // Down in the search field goes to the list, on its first row; Enter there picks the exercise under the
    // keyboard.
    typeText(search(), QStringLiteral("squat"));
    afterQuiet(200);
    ASSERT_TRUE(listShows({QStringLiteral("Back Squat"), QStringLiteral("Front Squat")}));
    pressKey(search(), Qt::Key_Down);
    EXPECT_TRUE(list()->hasFocus());
    EXPECT_EQ(list()->currentIndex().row(), 0);
    // The first Down only entered the list on row 0, Back Squat. This one moves to row 1, so
    // Return picks Front Squat.
    pressKey(list(), Qt::Key_Down);
    pressKey(list(), Qt::Key_Return);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QStringList{uuidOf(QStringLiteral("Front Squat"))});

    // Enter in the search field picks the first exercise at once, even before the pause after typing is over.
    chosen.reset();
    openPicker(chosen);
    typeText(search(), QStringLiteral("front"));
    // The query still holds "squat" from the first visit, whose first row is Back Squat. Enter
    // must therefore put "front" into the query before it picks, or it would answer the wrong
    // exercise.
    ASSERT_TRUE(screen_->debounce().isPending());
    pressKey(search(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return chosen.has_value(); }));
    EXPECT_EQ(*chosen, QStringList{uuidOf(QStringLiteral("Front Squat"))});

    chosen.reset();
    openPicker(chosen);
    // The search of the last visit is still in force and shown.
    EXPECT_EQ(search()->text(), QStringLiteral("front"));
    EXPECT_TRUE(listShows({QStringLiteral("Front Squat")}));
    typeText(search(), QStringLiteral("fro"));
    // Leaving can destroy the screen and its debounce with it. The guarded pointer then turns
    // null, so the checks below can ask whether it is still there.
    QPointer<SearchDebounce> held(&screen_->debounce());
    ASSERT_TRUE(held->isPending());
    pressKey(search(), Qt::Key_Escape);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_TRUE(chosen->isEmpty());
    // The text typed just before leaving never reaches the query.
    EXPECT_TRUE(!held || !held->isPending());
    // If the debounce outlives the screen's exit, it is given 500 ms, well over its pause, and
    // polled by hand. The query must keep "front" even then.
    app_->clock().advance(std::chrono::milliseconds(500));
    if (held) held->poll();
    EXPECT_EQ(currentQuery().text, QStringLiteral("front"));
}

TEST_F(LibraryScreen, FavouriteStarMovesTheExerciseToTheTop) {
    openLibrary();
    ASSERT_TRUE(listShows({QStringLiteral("Back Squat"), QStringLiteral("Bench Press"), QStringLiteral("Box Jump"),
                           QStringLiteral("Front Squat"), QStringLiteral("Rowing Intervals")}));
    // This index and the rectangle taken from it hold only for the present order. Starring
    // re-sorts the list, so the row is looked up again further down.
    const QModelIndex rower = rowOf(QStringLiteral("Rowing Intervals"));
    const QRect r = list()->visualRect(rower);
    auto* tiles = list()->tileDelegate();
    const LibraryRow& row = list()->rows()->at(rower.row());
    // The star is the last control of the row.
    QPoint star(r.right() - 28, r.center().y());
    // Checked before the click, so a changed tile layout fails here and not as a click that seems
    // to do nothing.
    ASSERT_EQ(tiles->zoneAt(row, r, star), ExerciseTileDelegate::Zone::favourite);
    EXPECT_EQ(tiles->tooltipFor(row, ExerciseTileDelegate::Zone::favourite, r, star),
              QStringLiteral("Add Rowing Intervals to favourites"));
    // Sent to the viewport, because visualRect() gives its rectangle in viewport coordinates.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, star);
    EXPECT_TRUE(listShows({QStringLiteral("Rowing Intervals"), QStringLiteral("Back Squat"), QStringLiteral("Bench Press"),
                           QStringLiteral("Box Jump"), QStringLiteral("Front Squat")}));
    // F on the row under the keyboard takes it out of the favourites again.
    list()->setFocus();
    list()->setCurrentIndex(rowOf(QStringLiteral("Rowing Intervals")));
    pressKey(list(), Qt::Key_F);
    EXPECT_TRUE(listShows({QStringLiteral("Back Squat"), QStringLiteral("Bench Press"), QStringLiteral("Box Jump"),
                           QStringLiteral("Front Squat"), QStringLiteral("Rowing Intervals")}));
}

TEST_F(LibraryScreen, BrowseRowsOpenTheExerciseAndOfferAPlanOnlyWithSomethingToTakeIt) {
    openLibrary();
    QStringList opened, planned;
    screen_->setOpenExercise([&](QWidget*, const QString& uuid, const QString&) { opened << uuid; });
    clickRow(QStringLiteral("Box Jump"));
    EXPECT_EQ(opened, QStringList{uuidOf(QStringLiteral("Box Jump"))});

    const QModelIndex jump = rowOf(QStringLiteral("Box Jump"));
    const QRect r = list()->visualRect(jump);
    // This point lies 40 pixels to the left of the one the favourites test uses for the star. It
    // is used twice: while no plan handler is set it belongs to the row, and once one is set the
    // same point adds to a plan.
    const QPoint beforeStar(r.right() - 68, r.center().y());
    EXPECT_EQ(list()->tileDelegate()->zoneAt(list()->rows()->at(jump.row()), r, beforeStar),
              ExerciseTileDelegate::Zone::row);
    // Setting the handler is what makes the tile offer the plan button; the click right after it
    // relies on the tile using it at once.
    screen_->setAddToPlan([&](QWidget*, const QString& uuid, const QString& name) { planned << uuid << name; });
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, beforeStar);
    EXPECT_EQ(planned, (QStringList{uuidOf(QStringLiteral("Box Jump")), QStringLiteral("Box Jump")}));
}

TEST(LibraryRows, ShowMoreEndsOnlyAFullList) {
    QList<ExerciseSummary> two(2);
    two[0].uuid = QStringLiteral("a");
    two[1].uuid = QStringLiteral("b");
    struct Case {
        // With a limit of 3, two exercises do not fill the list and give 2 rows. With a limit of 2
        // they fill it exactly, so there may be more, and the extra row makes 3. With a limit of 1
        // both are still kept, as nothing is cut off here.
        int limit;
        qsizetype rows;
        bool showMore;
    } cases[] = {{3, 2, false}, {2, 3, true}, {1, 3, true}};
    for (const Case& c : cases) {
        const QList<LibraryRow> out = libraryRows(two, c.limit);
        EXPECT_EQ(out.size(), c.rows) << c.limit;
        EXPECT_EQ(out.last().isShowMore(), c.showMore) << c.limit;
    }
}

// Leaves out the five seeded exercises, so that each test can seed exactly the number of rows it
// needs.
class LongLibrary : public LibraryTest {};

TEST_F(LongLibrary, TheNewExerciseButtonNeverCoversTheLastRow) {
    QList<Ex> many;
    // The numbers are padded to three digits so that alphabetical order is also numeric order: 002
    // sorts before 010.
    for (int i = 0; i < 40; ++i) many.append({.name = QStringLiteral("Exercise %1").arg(i, 3, 10, QLatin1Char('0'))});
    seed(many);
    openLibrary();
    ASSERT_TRUE(waitUntil([this] { return shownNames().size() == 40; }));
    list()->scrollToBottom();
    QCoreApplication::processEvents();
    const QRect lastRow = list()->visualRect(list()->rows()->index(39));
    // Moves the row's rectangle from viewport to screen coordinates, so that it can be compared
    // with the button's geometry.
    const QRect onScreen(list()->viewport()->mapTo(screen_, lastRow.topLeft()), lastRow.size());
    const QWidget* fab = byName(screen_, QStringLiteral("libraryNewExercise"));
    // A hidden button could not cover anything a user sees, and the check below would then prove
    // nothing.
    ASSERT_TRUE(fab->isVisible());
    EXPECT_FALSE(onScreen.intersects(fab->geometry())) << "row " << onScreen.y() << "-" << onScreen.bottom()
                                                       << ", button from " << fab->geometry().y();
}

TEST_F(LongLibrary, ShowMoreAsksForTwoHundredMoreRowsAndGoesWhenAllAreThere) {
    QList<Ex> many;
    // Exactly as many as the first limit. The list is full, so it cannot tell that nothing
    // follows, and Show more makes a 201st row.
    for (int i = 0; i < 200; ++i) many.append({.name = QStringLiteral("Exercise %1").arg(i, 3, 10, QLatin1Char('0'))});
    seed(many);
    openLibrary();
    ASSERT_TRUE(waitUntil([this] { return shownNames().size() == 201; }));
    EXPECT_EQ(shownNames().last(), QStringLiteral("Show more"));
    const QModelIndex more = list()->rows()->index(200);
    list()->setFocus();
    list()->setCurrentIndex(more);
    pressKey(list(), Qt::Key_Return);
    // 200 + 200. The 200 exercises no longer fill the limit, so Show more goes and 200 rows
    // remain.
    EXPECT_EQ(currentQuery().limit, 400);
    EXPECT_TRUE(waitUntil([this] { return shownNames().size() == 200; }));
    EXPECT_EQ(shownNames().last(), QStringLiteral("Exercise 199"));
}

}  // namespace
}  // namespace tvl::test
