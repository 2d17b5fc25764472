#pragma once

// The exercise library as the screens see it: the one query the library and the exercise picker share, the list,
// counts and facets that follow it, the option lists of the custom exercise form, and the fixed option lists of
// the filter sheet. No SQL here: everything comes from ExerciseRepository.
//
// Thread: the UI thread, like every provider.

#include "data/repositories/training/exercise_repository.h"
#include "platform/reactive/provider_scope.h"
#include "state/training/training_providers.h"

#include <QList>
#include <QString>

namespace tvl {

// Holds the query. It lives as long as the scope: leaving the library and coming back keeps the search text, the
// filters, both switches and a raised limit. Every operation builds a new query from the current one; each keeps
// the limit (only clearFilters resets it) and the offset stays 0.
class ExerciseQueryNotifier final : public Notifier<ExerciseQuery> {
public:
    ExerciseQuery build(Ref& ref) override;

    void setText(const QString& text);
    void clearText() { setText(QString()); }

    // Each removes the value when it is in its set, or adds it at the end.
    void toggleMuscle(const QString& key);
    void toggleEquipment(const QString& key);
    void togglePattern(const QString& key);
    void toggleTag(const QString& tag);
    void toggleImpact(const QString& impact);
    void toggleKind(ExerciseKind kind);
    void toggleDifficulty(Difficulty difficulty);
    void toggleForce(ForceVector force);

    void setFavouritesOnly(bool on);
    void setHideVariants(bool on);
    // Keeps the text; every set empty, both switches off, the limit back to the default.
    void clearFilters();
    // Asks for 200 more rows.
    void showMore();

private:
    void change(const ExerciseQuery::Changes& changes);
};

extern const NotifierProvider<ExerciseQueryNotifier> exerciseQueryProvider;
// The rows of the current query; again after every write to the tables the list reads.
extern const StreamProvider<QList<ExerciseSummary>> exerciseListProvider;
// How many exercises the whole current query matches; counted again when the query changes or the library is
// written (a custom exercise added, one archived).
extern const StreamProvider<qint64> exerciseCountProvider;
// How many live, unarchived exercises there are; counted again after every write to the library.
extern const StreamProvider<qint64> exerciseLibrarySizeProvider;
// The facet lists of the filter sheet; read once per repository.
extern const FutureProvider<QList<ExerciseFacet>> patternFacetsProvider;
extern const FutureProvider<QList<ExerciseFacet>> equipmentFacetsProvider;
extern const FutureProvider<QList<ExerciseFacet>> muscleFacetsProvider;
// The choices of the custom exercise form; read once per repository.
extern const FutureProvider<QList<ExerciseOption>> equipmentOptionsProvider;
extern const FutureProvider<QList<ExerciseOption>> muscleOptionsProvider;

// The fixed choices of the filter sheet, in the order they are shown.
template <class V>
struct FilterOption {
    V value;
    QString label;
    QString hint;  // a tooltip; only the impact choices have one
};
const QList<FilterOption<ForceVector>>& forceFilters();
const QList<FilterOption<QString>>& impactFilters();
const QList<FilterOption<ExerciseKind>>& kindFilters();
const QList<FilterOption<Difficulty>>& difficultyFilters();

// "Beginner", "Intermediate" or "Advanced".
QString difficultyLabel(Difficulty difficulty);
// A stored key made readable: split at "_", the first character of each piece upper-cased, joined by spaces.
QString humaniseKey(const QString& key);

}  // namespace tvl
