// The library query's operations, the texts built from a query or a row, the facet sections of the filter sheet
// and the search debounce.

#include "features/training/library/exercise_filter_sheet.h"
#include "features/training/library/exercise_list_view.h"
#include "features/training/library/library_widgets.h"
#include "features/common/search_debounce.h"
#include "platform/ui/chips.h"
#include "state/training/exercise_library.h"
#include "support/widget_fixture.h"

#include <QLabel>
#include <QLineEdit>

namespace tvl::test {
namespace {

// A notifier in a scope of its own, so its operations run as in the program.
class QueryOperations : public ::testing::Test {
protected:
    ExerciseQueryNotifier& n() { return scope_.notifier(exerciseQueryProvider); }
    // Reads the provider anew on each call, so an assertion sees the state left by the last
    // operation.
    const ExerciseQuery& q() { return scope_.read(exerciseQueryProvider); }
    // Each test gets a new fixture and so a new scope, which is why every test here starts from
    // the default query.
    ProviderScope scope_;
};

TEST_F(QueryOperations, StartsFromTheDefaultQuery) {
    EXPECT_EQ(q(), ExerciseQuery());
    EXPECT_EQ(q().limit, 200);
}

TEST_F(QueryOperations, ToggleAddsAtTheEndOrRemovesAndKeepsTheLimit) {
    // Each call raises the limit by 200, so two calls take it from 200 to 600. They come first so
    // that the later toggles have a raised limit to preserve.
    n().showMore();
    n().showMore();
    n().toggleMuscle(QStringLiteral("chest"));
    n().toggleMuscle(QStringLiteral("lats"));
    n().toggleMuscle(QStringLiteral("chest"));
    n().toggleMuscle(QStringLiteral("chest"));
    // Traced: chest, then chest and lats, then lats alone, then lats and chest. A value that is
    // switched back on goes to the end, not to its old place.
    EXPECT_EQ(q().muscleKeys, (QStringList{QStringLiteral("lats"), QStringLiteral("chest")}));
    n().toggleDifficulty(Difficulty::advanced);
    n().toggleKind(ExerciseKind::stretching);
    n().toggleKind(ExerciseKind::resistance);
    n().toggleForce(ForceVector::pull);
    n().toggleImpact(QStringLiteral("high"));
    n().toggleTag(QStringLiteral("legs"));
    n().toggleEquipment(QStringLiteral("barbell"));
    n().togglePattern(QStringLiteral("squat"));
    n().setFavouritesOnly(true);
    n().setHideVariants(true);
    n().setText(QStringLiteral("press"));
    EXPECT_EQ(q().limit, 600);
    EXPECT_EQ(q().offset, 0);
    // Two muscles, two kinds, and one each of difficulty, force, impact, tag, equipment and
    // pattern make ten; the two switches make twelve. The search text and the limit are not
    // counted.
    EXPECT_EQ(q().activeFilterCount(), 12);
    // The query keeps the order of toggling; the fixed display order is applied later, by
    // activeFilters().
    EXPECT_EQ(q().kinds, (QList<ExerciseKind>{ExerciseKind::stretching, ExerciseKind::resistance}));

    // Clearing keeps only the text and brings the limit back.
    n().clearFilters();
    // Comparing with a whole default query plus the text catches any field that clearFilters()
    // leaves set, including the limit.
    ExerciseQuery expected;
    expected.text = QStringLiteral("press");
    EXPECT_EQ(q(), expected);
    n().showMore();
    n().clearText();
    EXPECT_EQ(q().text, QString());
    // 200 plus one showMore() is 400: unlike clearFilters(), clearText() leaves the limit alone.
    EXPECT_EQ(q().limit, 400);
}

TEST(ActiveFilterChipOrder, FollowsTheSetsThenTheOptionListsThenTheSwitches) {
    ExerciseQuery query;
    // Kinds and impacts are given in reverse of their display order, so the expected labels show
    // that these follow the option lists and not the query.
    query.kinds = {ExerciseKind::stretching, ExerciseKind::resistance};
    // Lats comes before Chest here but after it in the facet list below. The labels keep the
    // query's order, so only the names are taken from the facets.
    query.muscleKeys = {QStringLiteral("lats"), QStringLiteral("chest")};
    query.equipmentKeys = {QStringLiteral("barbell")};
    query.impacts = {QStringLiteral("high"), QStringLiteral("low")};
    query.tags = {QStringLiteral("legs")};
    query.favouritesOnly = true;
    query.hideVariants = true;
    const auto muscles = AsyncValue<QList<ExerciseFacet>>::data(
        {{QStringLiteral("chest"), QStringLiteral("Chest"), 4}, {QStringLiteral("lats"), QStringLiteral("Lats"), 2}});
    // Neither a failed nor a loading list can supply a name, so the barbell chip falls back to its
    // key instead of disappearing.
    const auto failed = AsyncValue<QList<ExerciseFacet>>::error(std::make_exception_ptr(StateError(QStringLiteral("x"))));
    const auto loading = AsyncValue<QList<ExerciseFacet>>::loading();
    QStringList labels;
    for (const ActiveFilter& f : activeFilters(query, muscles, failed, loading)) labels << f.label;
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Lats"), QStringLiteral("Chest"), QStringLiteral("barbell"),
                                   QStringLiteral("Resistance"), QStringLiteral("Stretching"),
                                   QStringLiteral("Low impact"), QStringLiteral("High impact"), QStringLiteral("legs"),
                                   QStringLiteral("Favourites"), QStringLiteral("Base movements only")}));

    // Each chip removes exactly its own value.
    ProviderScope scope;
    ExerciseQueryNotifier& n = scope.notifier(exerciseQueryProvider);
    n.toggleKind(ExerciseKind::stretching);
    n.toggleKind(ExerciseKind::resistance);
    n.setFavouritesOnly(true);
    // Gives Resistance, Stretching, Favourites, although stretching was toggled first. The facet
    // lists may all be loading because these three labels do not need them.
    const QList<ActiveFilter> chips = activeFilters(scope.read(exerciseQueryProvider), loading, loading, loading);
    // ASSERT, because the code below indexes into the list.
    ASSERT_EQ(chips.size(), 3);
    chips[1].remove(n);  // "Stretching"
    EXPECT_EQ(scope.read(exerciseQueryProvider).kinds, QList<ExerciseKind>{ExerciseKind::resistance});
    // The index is still 2 after the first removal: remove() changes the notifier's query, while
    // this list stays as it was built.
    chips[2].remove(n);  // "Favourites"
    EXPECT_FALSE(scope.read(exerciseQueryProvider).favouritesOnly);
    // Search text is not a filter, so a query holding only text gives no chips.
    EXPECT_TRUE(activeFilters(ExerciseQuery{.text = QStringLiteral("only text")}, loading, loading, loading).isEmpty());
}

TEST(LibraryEmptyTexts, PickedBySearchTextAndFilters) {
    // Two questions pick the text: is there search text, and is a filter on? Three spaces count as
    // no search text, yet "curlz " is quoted with its trailing space, so trimming affects the
    // choice and not the title.
    struct Case {
        QString text;
        bool filter;
        QString title;
        QString messageStart;
    } cases[] = {
        {QStringLiteral("curlz "), true, QStringLiteral("Nothing matches \u201ccurlz \u201d with these filters"),
         QStringLiteral("Try clearing a filter")},
        {QStringLiteral("curlz"), false, QStringLiteral("Nothing matches \u201ccurlz\u201d"),
         QStringLiteral("Check the spelling, or try a shorter word \u2014 \u201ccurl\u201d instead of \u201cbiceps "
                        "curls\u201d.")},
        {QString(), true, QStringLiteral("No exercises match these filters"),
         QStringLiteral("The combination you have chosen has no movements in it.")},
        {QStringLiteral("   "), false, QStringLiteral("The exercise library is empty"),
         QStringLiteral("This usually means the bundled library has not finished installing.")},
    };
    for (const Case& c : cases) {
        ExerciseQuery query;
        query.text = c.text;
        // One switch is enough to stand for the filters, as the text depends on whether there are
        // any.
        if (c.filter) query.favouritesOnly = true;
        const EmptyTexts t = emptyTexts(query);
        EXPECT_EQ(t.title, c.title);
        EXPECT_TRUE(t.message.startsWith(c.messageStart)) << t.message.toStdString();
    }
}

TEST(LibraryRowTexts, SubtitleJoinsPatternDifficultyAndAMarkedImpact) {
    // The parts are joined with a dot only where they exist, so a missing pattern leaves no
    // leading separator. Medium impact is left out, and so is a value that is not known, such as
    // "odd".
    struct Case {
        std::optional<QString> pattern;
        Difficulty difficulty;
        QString impact;
        QString subtitle;
    } cases[] = {
        {QStringLiteral("horizontal_push"), Difficulty::beginner, QStringLiteral("high"),
         QStringLiteral("Horizontal Push \u00b7 Beginner \u00b7 High impact")},
        {std::nullopt, Difficulty::intermediate, QStringLiteral("medium"), QStringLiteral("Intermediate")},
        {QStringLiteral("squat"), Difficulty::advanced, QStringLiteral("low"),
         QStringLiteral("Squat \u00b7 Advanced \u00b7 Low impact")},
        {QStringLiteral("hinge"), Difficulty::advanced, QStringLiteral("odd"), QStringLiteral("Hinge \u00b7 Advanced")},
    };
    for (const Case& c : cases) {
        ExerciseSummary e;
        e.movementPatternKey = c.pattern;
        e.difficulty = c.difficulty;
        e.impact = c.impact;
        EXPECT_EQ(exerciseSubtitle(e), c.subtitle);
    }
    // Each underscore becomes one space, so a double underscore gives two.
    EXPECT_EQ(humaniseKey(QStringLiteral("single_arm__row")), QStringLiteral("Single Arm  Row"));
    // Only the first letter of a word is raised; the rest keep their case, so "hIP" becomes "HIP"
    // and not "Hip".
    EXPECT_EQ(humaniseKey(QStringLiteral("hIP_thrust")), QStringLiteral("HIP Thrust"));
}

TEST(SearchDebounceTiming, SendsOnlyTheLastTextAfterTheQuietPeriod) {
    // Time moves only through advance(), so the test needs no real waiting and the steps are
    // exact.
    auto clock = std::make_shared<ManualClock>();
    QStringList sent;
    SearchDebounce debounce(clock, [&](const QString& t) { sent << t; });
    debounce.schedule(QStringLiteral("b"));
    clock->advance(std::chrono::milliseconds(150));
    // A new text replaces the held one and restarts the quiet period. At the first poll "b" would
    // be 300 ms old, but "be" is only 150 ms old, so nothing goes out.
    debounce.schedule(QStringLiteral("be"));
    clock->advance(std::chrono::milliseconds(150));
    debounce.poll();  // 150 ms after the last change: too early
    EXPECT_TRUE(sent.isEmpty());
    // Brings the time since the last change to 200 ms, which is enough to send.
    clock->advance(std::chrono::milliseconds(50));
    debounce.poll();
    EXPECT_EQ(sent, QStringList{QStringLiteral("be")});
    // Sending empties the held text, so another poll must not send it twice.
    debounce.poll();
    EXPECT_EQ(sent.size(), 1);
    debounce.schedule(QStringLiteral("bench"));
    // Cancelling drops the held text, so even a much later poll finds nothing to send.
    debounce.cancel();
    clock->advance(std::chrono::milliseconds(1000));
    debounce.poll();
    EXPECT_EQ(sent.size(), 1);
}

class FacetSections : public WindowTest {
protected:
    // The section is a child of the window, which owns it; section_ only points to it. Its
    // callback just records the key, so the chosen state changes only through the next
    // setFacets(). The window must be shown, because isVisible() is false for a widget in a hidden
    // window.
    FacetSection* make(const QString& title) {
        section_ = new FacetSection(title, QString(), [this](const QString& key) { toggled_ << key; }, window_.get());
        section_->resize(600, 400);
        if (!showWindow(640, 480)) throw WidgetProblem(QStringLiteral("The window was never shown"));
        return section_;
    }
    static AsyncValue<QList<ExerciseFacet>> facets(int n) {
        QList<ExerciseFacet> out;
        // The counts run 0 to 4 and repeat, so some facets have no exercises and must still be
        // listed.
        for (int i = 0; i < n; ++i) out.append({QStringLiteral("k%1").arg(i), QStringLiteral("Facet %1").arg(i), i % 5});
        return AsyncValue<QList<ExerciseFacet>>::data(out);
    }
    FacetSection* section_ = nullptr;
    QStringList toggled_;
};

TEST_F(FacetSections, ANameFieldOnlyFromTwentyFourFacets) {
    struct Case {
        int facets;
        bool field;
    } cases[] = {{23, false}, {24, true}, {30, true}};
    // One section serves all the cases, so the step from 23 to 24 also checks that the field
    // appears when a list grows.
    make(QStringLiteral("Muscle"));
    for (const Case& c : cases) {
        section_->setFacets(facets(c.facets), {});
        EXPECT_EQ(section_->nameField()->isVisible(), c.field) << c.facets;
        EXPECT_EQ(section_->shownKeys().size(), c.facets);
    }
    // The count comes from the last case, and the section title appears in lower case in the hint.
    EXPECT_EQ(section_->nameField()->placeholderText(), QStringLiteral("Search 30 muscle options"));
}

TEST_F(FacetSections, TheNameFieldNarrowsByNameButKeepsChosenFacets) {
    make(QStringLiteral("Muscle"));
    QList<ExerciseFacet> list;
    // 28 fillers plus the two below make 30, enough for the name field to be shown. None of the
    // filler names contains "che".
    for (int i = 0; i < 28; ++i) list.append({QStringLiteral("m%1").arg(i), QStringLiteral("Muscle %1").arg(i), 3});
    list.append({QStringLiteral("chest"), QStringLiteral("Upper Chest"), 2});
    list.append({QStringLiteral("lats"), QStringLiteral("Lats"), 0});
    section_->setFacets(AsyncValue<QList<ExerciseFacet>>::data(list), {QStringLiteral("lats")});
    // Matching ignores case and looks inside the name, so "CHE" finds "Upper Chest". Lats does not
    // match and stays only because it is chosen.
    typeText(section_->nameField(), QStringLiteral("CHE"));
    EXPECT_EQ(section_->shownKeys(), (QStringList{QStringLiteral("chest"), QStringLiteral("lats")}));
    // The chosen facet with no exercises shows chosen and does not react.
    TvlChip* lats = section_->chip(QStringLiteral("lats"));
    EXPECT_TRUE(lats->isChecked());
    EXPECT_FALSE(lats->isEnabled());
    click(section_->chip(QStringLiteral("chest")));
    EXPECT_EQ(toggled_, QStringList{QStringLiteral("chest")});

    // With nothing chosen, no facet is exempt from the search, so the next text can empty the
    // list.
    section_->setFacets(AsyncValue<QList<ExerciseFacet>>::data(list), {});
    typeText(section_->nameField(), QStringLiteral(" zz "));
    EXPECT_TRUE(section_->shownKeys().isEmpty());
    EXPECT_TRUE(section_->note()->isVisible());
    // The note quotes the text as typed, outer spaces included.
    EXPECT_EQ(section_->note()->text(), QStringLiteral("Nothing matches \u201c zz \u201d."));
    click(byName(section_, QStringLiteral("facetSearchClear")));
    // Clearing the field brings back all 30 facets without another setFacets().
    EXPECT_EQ(section_->shownKeys().size(), 30);
}

TEST_F(FacetSections, LoadingFailedAndEmptyLists) {
    make(QStringLiteral("Equipment"));
    // While loading there is no note, so a list that has not arrived is not mistaken for an empty
    // one.
    section_->setFacets(AsyncValue<QList<ExerciseFacet>>::loading(), {});
    EXPECT_FALSE(section_->note()->isVisible());
    section_->setFacets(
        AsyncValue<QList<ExerciseFacet>>::error(std::make_exception_ptr(StateError(QStringLiteral("disk gone")))), {});
    EXPECT_TRUE(section_->note()->isVisible());
    // The note adds the error's own message after a fixed prefix.
    EXPECT_EQ(section_->note()->text(), QStringLiteral("Could not load: disk gone"));
    section_->setFacets(AsyncValue<QList<ExerciseFacet>>::data({}), {});
    // An empty list uses the same note as a search without matches, so with no search text the
    // quotes enclose nothing.
    EXPECT_EQ(section_->note()->text(), QStringLiteral("Nothing matches \u201c\u201d."));
}

}  // namespace
}  // namespace tvl::test
