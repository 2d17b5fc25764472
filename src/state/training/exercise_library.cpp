/*
 * Keeps the library's search query and feeds the lists and counts drawn from it. A setter or
 * toggle builds a changed copy of the query and stores it as the new state; the list and count
 * providers watch that state and open a new repository stream for it. The library size, the facets
 * and the form options depend on the repository alone, so filtering does not reload them. The rest
 * is fixed choices and label texts for the filters.
 */
#include "state/training/exercise_library.h"

namespace tvl {

namespace {

// The list with `value` taken out when it is there, or added at the end when it is not.
template <class L, class V>
L toggled(L list, const V& value) {
    // removeOne reports whether it found the value, so one search decides both cases. Working on a
    // by-value copy leaves the current state untouched. For example, toggling a in {a, b} gives
    // {b}, and toggling it again gives {b, a}: the value returns at the end, not in its old place.
    // Adding only after a failed removal also keeps each value in the list at most once.
    if (!list.removeOne(value)) list.append(value);
    return list;
}

}  // namespace

ExerciseQuery ExerciseQueryNotifier::build(Ref&) { return ExerciseQuery(); }

// The one route for partial changes. Callers name only the fields they set, and copyWith carries
// the others over from the current query.
void ExerciseQueryNotifier::change(const ExerciseQuery::Changes& changes) { setState(state().copyWith(changes)); }

void ExerciseQueryNotifier::setText(const QString& text) { change({.text = text}); }

void ExerciseQueryNotifier::toggleMuscle(const QString& key) {
    change({.muscleKeys = toggled(state().muscleKeys, key)});
}

void ExerciseQueryNotifier::toggleEquipment(const QString& key) {
    change({.equipmentKeys = toggled(state().equipmentKeys, key)});
}

void ExerciseQueryNotifier::togglePattern(const QString& key) {
    change({.patternKeys = toggled(state().patternKeys, key)});
}

void ExerciseQueryNotifier::toggleTag(const QString& tag) { change({.tags = toggled(state().tags, tag)}); }

void ExerciseQueryNotifier::toggleImpact(const QString& impact) {
    change({.impacts = toggled(state().impacts, impact)});
}

void ExerciseQueryNotifier::toggleKind(ExerciseKind kind) { change({.kinds = toggled(state().kinds, kind)}); }

void ExerciseQueryNotifier::toggleDifficulty(Difficulty difficulty) {
    change({.difficulties = toggled(state().difficulties, difficulty)});
}

void ExerciseQueryNotifier::toggleForce(ForceVector force) { change({.forces = toggled(state().forces, force)}); }

void ExerciseQueryNotifier::setFavouritesOnly(bool on) { change({.favouritesOnly = on}); }

void ExerciseQueryNotifier::setHideVariants(bool on) { change({.hideVariants = on}); }

// Starts from a default query and copies back only the text, so a filter added to ExerciseQuery
// later is cleared here without being listed. It bypasses change(), which would keep whatever is
// not named.
void ExerciseQueryNotifier::clearFilters() {
    ExerciseQuery fresh;
    fresh.text = state().text;
    setState(fresh);
}

// Raises the limit instead of moving the offset, so the list is read again from its start and the
// rows already shown stay in it. With steps of 200, a limit of 200 becomes 400, then 600.
void ExerciseQueryNotifier::showMore() { change({.limit = state().limit + ExerciseQuery::kDefaultLimit}); }

const NotifierProvider<ExerciseQueryNotifier> exerciseQueryProvider("exerciseQueryProvider");

// Each new query replaces the stream, whether the text, a filter or just the limit changed.
const StreamProvider<QList<ExerciseSummary>> exerciseListProvider("exerciseListProvider", [](Ref& ref) {
    const ExerciseQuery& query = ref.watch(exerciseQueryProvider);
    return Stream<QList<ExerciseSummary>>::from(ref.watch(exerciseRepositoryProvider)->watch(query));
});

const StreamProvider<qint64> exerciseCountProvider("exerciseCountProvider", [](Ref& ref) {
    const ExerciseQuery& query = ref.watch(exerciseQueryProvider);
    return Stream<qint64>::from(ref.watch(exerciseRepositoryProvider)->watchCount(query));
});

// Counts with a default query and does not watch the current one, so this total stays put while
// the user filters and can be set against exerciseCountProvider.
const StreamProvider<qint64> exerciseLibrarySizeProvider("exerciseLibrarySizeProvider", [](Ref& ref) {
    return Stream<qint64>::from(ref.watch(exerciseRepositoryProvider)->watchCount(ExerciseQuery()));
});

const FutureProvider<QList<ExerciseFacet>> patternFacetsProvider("patternFacetsProvider", [](Ref& ref) {
    return ref.watch(exerciseRepositoryProvider)->patternFacets();
});

const FutureProvider<QList<ExerciseFacet>> equipmentFacetsProvider("equipmentFacetsProvider", [](Ref& ref) {
    return ref.watch(exerciseRepositoryProvider)->equipmentFacets();
});

const FutureProvider<QList<ExerciseFacet>> muscleFacetsProvider("muscleFacetsProvider", [](Ref& ref) {
    return ref.watch(exerciseRepositoryProvider)->muscleFacets();
});

const FutureProvider<QList<ExerciseOption>> equipmentOptionsProvider("equipmentOptionsProvider", [](Ref& ref) {
    return ref.watch(exerciseRepositoryProvider)->equipmentOptions();
});

const FutureProvider<QList<ExerciseOption>> muscleOptionsProvider("muscleOptionsProvider", [](Ref& ref) {
    return ref.watch(exerciseRepositoryProvider)->muscleOptions();
});

// Built on the first call and kept for the rest of the run, so callers may hold the reference. The
// same goes for the other filter lists below.
const QList<FilterOption<ForceVector>>& forceFilters() {
    static const QList<FilterOption<ForceVector>> options = {
        {ForceVector::push, QStringLiteral("Push"), {}},
        {ForceVector::pull, QStringLiteral("Pull"), {}},
        {ForceVector::staticHold, QStringLiteral("Static hold"), {}},
    };
    return options;
}

const QList<FilterOption<QString>>& impactFilters() {
    static const QList<FilterOption<QString>> options = {
        {QStringLiteral("low"), QStringLiteral("Low impact"), QStringLiteral("No jumping or running")},
        {QStringLiteral("medium"), QStringLiteral("Medium impact"), QStringLiteral("Some ground contact")},
        {QStringLiteral("high"), QStringLiteral("High impact"), QStringLiteral("Jumping, landing or running")},
    };
    return options;
}

const QList<FilterOption<ExerciseKind>>& kindFilters() {
    // Stretching before mobility: the order people look for them in, not the stored enum's order.
    static const QList<FilterOption<ExerciseKind>> options = {
        {ExerciseKind::resistance, QStringLiteral("Resistance"), {}},
        {ExerciseKind::cardio, QStringLiteral("Cardio"), {}},
        {ExerciseKind::stretching, QStringLiteral("Stretching"), {}},
        {ExerciseKind::mobility, QStringLiteral("Mobility"), {}},
        {ExerciseKind::plyometric, QStringLiteral("Plyometric"), {}},
        {ExerciseKind::sport, QStringLiteral("Sport"), {}},
        {ExerciseKind::other, QStringLiteral("Other"), {}},
    };
    return options;
}

// The labels come from difficultyLabel, so the filter and other users of that function show the
// same words.
const QList<FilterOption<Difficulty>>& difficultyFilters() {
    static const QList<FilterOption<Difficulty>> options = {
        {Difficulty::beginner, difficultyLabel(Difficulty::beginner), {}},
        {Difficulty::intermediate, difficultyLabel(Difficulty::intermediate), {}},
        {Difficulty::advanced, difficultyLabel(Difficulty::advanced), {}},
    };
    return options;
}

// Intermediate leaves the switch and shares the last return with any value outside the enum.
QString difficultyLabel(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::beginner:
            return QStringLiteral("Beginner");
        case Difficulty::advanced:
            return QStringLiteral("Advanced");
        case Difficulty::intermediate:
            break;
    }
    return QStringLiteral("Intermediate");
}

// For example, "lower_back" becomes "Lower Back". Only first characters change, so capitals
// further in stay as they are.
QString humaniseKey(const QString& key) {
    QStringList pieces = key.split(QLatin1Char('_'));
    for (QString& piece : pieces) {
        // Two underscores in a row, or one at either end, give an empty piece, which has no first
        // character to change. It still takes part in the join, so "a__b" becomes "A  B" with two
        // spaces.
        if (!piece.isEmpty()) piece[0] = piece[0].toUpper();
    }
    return pieces.join(QLatin1Char(' '));
}

}  // namespace tvl
