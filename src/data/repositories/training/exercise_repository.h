#pragma once

// The exercise library: the filtered and searched list the library screen shows with its facet counts, one
// exercise with everything its detail page shows, the favourite flag, the user's own exercises, the option lists
// of the custom exercise form, and built-in exercises looked up by their library key.

#include "data/database/tvl_database.h"
#include "data/repositories/profile/profile_repository.h"
#include "training_tables.g.h"

#include <QFuture>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace tvl {

// What the library screen asks for. The sets keep the order in which their items were chosen, each item once;
// items of one set combine by OR, different sets by AND.
struct ExerciseQuery {
    static constexpr int kDefaultLimit = 200;

    QString text = {};               // the search text as typed
    QStringList muscleKeys = {};     // a muscle group also finds exercises recorded against its heads
    QStringList equipmentKeys = {};  // a generic key also finds exercises on equipment that satisfies it
    QStringList patternKeys = {};
    QList<ExerciseKind> kinds = {};
    QList<Difficulty> difficulties = {};
    QStringList impacts = {};  // as stored in exercises.impact
    QList<ForceVector> forces = {};
    QStringList tags = {};  // whole stored items, without regard to ASCII case
    bool favouritesOnly = false;
    bool hideVariants = false;  // base movements only
    int limit = kDefaultLimit;  // most rows the list returns; "show more" raises it, there is no paging
    int offset = 0;             // always 0

    // The replaceable parts of copyWith; an absent value keeps the current one.
    struct Changes {
        std::optional<QString> text = std::nullopt;
        std::optional<QStringList> muscleKeys = std::nullopt;
        std::optional<QStringList> equipmentKeys = std::nullopt;
        std::optional<QStringList> patternKeys = std::nullopt;
        std::optional<QList<ExerciseKind>> kinds = std::nullopt;
        std::optional<QList<Difficulty>> difficulties = std::nullopt;
        std::optional<QStringList> impacts = std::nullopt;
        std::optional<QList<ForceVector>> forces = std::nullopt;
        std::optional<QStringList> tags = std::nullopt;
        std::optional<bool> favouritesOnly = std::nullopt;
        std::optional<bool> hideVariants = std::nullopt;
        std::optional<int> limit = std::nullopt;
        std::optional<int> offset = std::nullopt;  // accepted and ignored: the copy's offset is always 0
    };

    // No search text (after trimming), no set item and neither flag; the limit plays no part.
    bool isEmpty() const;
    // The number of chosen set items plus one for each flag that is on; the text is not counted.
    int activeFilterCount() const;
    // A copy with the given parts replaced; sets given here keep the first occurrence of each item.
    ExerciseQuery copyWith(const Changes& changes) const;

    friend bool operator==(const ExerciseQuery&, const ExerciseQuery&) = default;
};

// One row of the library list.
struct ExerciseSummary {
    QString uuid;
    QString name;
    ExerciseKind kind = ExerciseKind::resistance;      // an unknown stored name reads as resistance
    Difficulty difficulty = Difficulty::intermediate;  // an unknown stored name reads as intermediate
    QString impact;
    bool isFavourite = false;
    std::optional<QString> movementPatternKey;
    bool isVariant = false;  // a generated variation of a base movement
    bool hasResearch = false;

    friend bool operator==(const ExerciseSummary&, const ExerciseSummary&) = default;
};

// One entry of a filter section: a movement pattern, equipment type or muscle group with its exercise count.
struct ExerciseFacet {
    QString key;
    QString name;
    qint64 count = 0;

    friend bool operator==(const ExerciseFacet&, const ExerciseFacet&) = default;
};

// One research note of an exercise with the literature behind it.
struct ResearchNoteView {
    EvidenceStrengthValue strength = EvidenceStrengthValue::established;
    QString headline;
    QString body;
    QString practical;              // the practical take-away
    QList<ResearchSource> sources;  // in the order of the note's source links

    friend bool operator==(const ResearchNoteView&, const ResearchNoteView&) = default;
};

// An exercise with everything its detail page shows.
struct ExerciseDetail {
    struct Target {
        Muscle muscle;
        ExerciseMuscleTarget target;
        friend bool operator==(const Target&, const Target&) = default;
    };
    struct Equipment {
        ExerciseEquipmentLink link;
        EquipmentType type;
        friend bool operator==(const Equipment&, const Equipment&) = default;
    };
    struct Substitution {
        ExerciseSubstitution sub;
        Exercise target;  // the substitute
        friend bool operator==(const Substitution&, const Substitution&) = default;
    };

    Exercise exercise;
    QStringList aliases;
    QList<Target> targets;                  // primary, then secondary, then stabiliser
    QList<Equipment> equipment;             // required links first, then by type name
    QList<Substitution> substitutions;      // live substitutes only, most similar first
    QList<ResearchNoteView> researchNotes;  // notes with at least one source, in the exercise's note order

    QList<Muscle> primaryMuscles() const;
    QList<Muscle> secondaryMuscles() const;
    QList<Muscle> stabiliserMuscles() const;

    friend bool operator==(const ExerciseDetail&, const ExerciseDetail&) = default;
};

// One choice of the custom exercise form.
struct ExerciseOption {
    QString key;
    QString name;
    friend bool operator==(const ExerciseOption&, const ExerciseOption&) = default;
};

// What the custom exercise form hands over. Muscle and equipment keys are stored as given, unchecked.
struct NewCustomExercise {
    QString name = {};  // trimmed before it is stored; blank is refused
    QStringList primaryMuscleKeys = {};
    QStringList secondaryMuscleKeys = {};
    std::optional<QString> primaryEquipmentKey = std::nullopt;
    std::optional<QString> setup = std::nullopt;
    std::optional<QString> execution = std::nullopt;
    std::optional<QString> notes = std::nullopt;
    bool tracksWeight = true;
    bool tracksReps = true;
    bool tracksDuration = false;
    bool tracksDistance = false;
};

// The text of one library statement with its bound values, in placeholder order.
struct LibraryStatement {
    QString sql;
    QList<SqlValue> args;
};

class ExerciseRepository {
public:
    ExerciseRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids)
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // --- browsing -----------------------------------------------------------------------------------------------
    // The library list for `query`: live, unarchived exercises, favourites first, then base movements before
    // variations, then by name without regard to ASCII case; at most `query.limit` rows. Runs again after every
    // write to exercises, their muscle targets, equipment links or research-note links.
    Watched<QList<ExerciseSummary>> watch(ExerciseQuery query) const;
    // How many exercises the query finds, without the row limit.
    QFuture<qint64> count(ExerciseQuery query) const;
    // The count of `query`, counted again after every write to the tables the library list reads.
    Watched<qint64> watchCount(ExerciseQuery query) const;
    // Movement patterns with at least one live, unarchived exercise, by name.
    QFuture<QList<ExerciseFacet>> patternFacets() const;
    // Equipment types (inventory-only ones left out) with at least one directly linked exercise, by name.
    QFuture<QList<ExerciseFacet>> equipmentFacets() const;
    // Every live muscle group, by name, counting exercises on the group or on its heads; groups without any
    // exercise are listed with 0.
    QFuture<QList<ExerciseFacet>> muscleFacets() const;

    // The list form (or, with `countOnly`, the count form) of the library statement. Every piece of the query
    // reaches SQL as a bound value.
    static LibraryStatement buildSelect(const ExerciseQuery& query, bool countOnly = false);
    // The full-text query of a search text: its terms, folded as the search column is, each quoted, the last
    // one as a prefix, joined by AND. A text without any term gives the empty phrase, which matches nothing.
    static QString ftsQuery(const QString& text);

    // --- one exercise -------------------------------------------------------------------------------------------
    // The live exercise (archived or not) with its aliases, targets, equipment, substitutions and research
    // notes; none for an unknown or deleted uuid.
    QFuture<std::optional<ExerciseDetail>> detail(QString uuid) const;
    // The exercise row whatever its state, or none; again after every write to exercises.
    Watched<std::optional<Exercise>> watchExercise(QString uuid) const;
    // Sets the flag on the row with that uuid, deleted or archived alike; an unknown uuid changes nothing.
    QFuture<void> setFavourite(QString uuid, bool favourite) const;
    // Stores a user exercise with its muscle targets (primary weight 1.0, secondary 0.5) and its equipment link
    // in one transaction and returns its uuid. A blank name fails with ArgumentError "An exercise needs a name."
    // before anything is written.
    QFuture<QString> createCustomExercise(NewCustomExercise exercise) const;

    // --- option lists and lookups -------------------------------------------------------------------------------
    // Every live equipment type, inventory-only ones included, by lower-cased name.
    QFuture<QList<ExerciseOption>> equipmentOptions() const;
    // Every live muscle, groups and heads alike, labelled by its common name where it has one, by lower-cased
    // label.
    QFuture<QList<ExerciseOption>> muscleOptions() const;
    // Live exercises (archived ones included) by their library key; keys without a row are absent. An empty list
    // reads nothing.
    QFuture<QMap<QString, Exercise>> bySourceIds(QStringList sourceIds) const;
    // bySourceIds inside the caller's job.
    static QMap<QString, Exercise> bySourceIdsIn(Connection& c, const TvlDatabase& db, const QStringList& sourceIds);

    const std::shared_ptr<TvlDatabase>& database() const { return db_; }

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
