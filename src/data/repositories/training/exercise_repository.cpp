/*
 * Searches, reads and extends the exercise library. buildSelect turns an ExerciseQuery into SQL
 * text with its bound values, and the list, the count and their watched forms run such a
 * statement, so a filter means the same in each. The facet counts use fixed statements of their
 * own. One exercise is put together from several tables within one job, and a custom exercise has
 * its name checked and its identifiers drawn before its job starts. Results are copied into plain
 * values inside the job and reach the caller through a QFuture or a Watched.
 */
#include "data/repositories/training/exercise_repository.h"

#include "data/database/tables/common.h"
#include "platform/ordered_set.h"
#include "training_tables.g.h"

#include <QHash>

#include <algorithm>

namespace tvl {

namespace {

// The separator StringSetConverter writes between the items of a stored set, as SQL text.
const QString kDelim = QStringLiteral("CHAR(31)");
// The same character as kDelim (0x1F is 31), here for the bound value. The two must stay equal, or
// no stored item would match its pattern.
const QChar kAliasSeparator(0x1F);

QString exerciseTableName(const char* name) { return QString::fromLatin1(name); }

template <class E>
QStringList namesOf(const QList<E>& values) {
    // The enum value serves as the index into its list of names, so the names must stand in the
    // order of the enum's values.
    QStringList out;
    for (E v : values) out << EnumNames<E>::names().at(static_cast<int>(v));
    return out;
}

// A stored set holds an item exactly when the set, wrapped in separators, contains the item between two
// separators. The item is escaped so that "%" and "_" in a tag or key match only themselves.
QString setItemCondition(QLatin1StringView column) {
    // Writing | for the separator, a stored set of push and core becomes |push|core|. The pattern
    // %|core|% finds it and %|cor|% does not. The outer separators let the first and last items
    // match like those in between. A null column makes the whole concatenation null, so such a row
    // does not match.
    return QLatin1Char('(') + kDelim + QStringLiteral(" || ") + column + QStringLiteral(" || ") + kDelim +
           QStringLiteral(") LIKE ? ESCAPE '\\'");
}
// Gives the value for the one placeholder that setItemCondition writes. The backslash named in its
// ESCAPE clause has to be the one escapeLike puts before special characters.
SqlValue setItemPattern(const QString& item) {
    return SqlValue(QLatin1Char('%') + kAliasSeparator + escapeLike(item) + kAliasSeparator + QLatin1Char('%'));
}

// Keeps a row readable when its text names no value of E: the caller's fallback is used instead of
// failing the whole list.
template <class E>
E exerciseEnumOr(const QString& text, E fallback) {
    return tryEnumFromName<E>(text).value_or(fallback);
}

// The names read here are the aliases given in kSummaryColumns, so a column renamed in one place
// must be renamed in the other. is_variant and has_research are read as plain integers because IS
// NOT NULL and EXISTS yield 0 or 1, never null.
ExerciseSummary exerciseSummaryFrom(const ResultRow& row) {
    ExerciseSummary s;
    s.uuid = row.readText(QStringLiteral("uuid"));
    s.name = row.readText(QStringLiteral("name"));
    s.kind = exerciseEnumOr(row.readOptionalText(QStringLiteral("kind")).value_or(QString()), ExerciseKind::resistance);
    s.difficulty = exerciseEnumOr(row.readOptionalText(QStringLiteral("difficulty")).value_or(QString()),
                                  Difficulty::intermediate);
    s.impact = row.readOptionalText(QStringLiteral("impact")).value_or(QString());
    s.isFavourite = row.readOptionalInt(QStringLiteral("is_favourite")).value_or(0) != 0;
    s.movementPatternKey = row.readOptionalText(QStringLiteral("movement_pattern_key"));
    s.isVariant = row.readInt(QStringLiteral("is_variant")) != 0;
    s.hasResearch = row.readInt(QStringLiteral("has_research")) != 0;
    return s;
}

// The statement must return columns called key, name and n. It is run without bound values, so
// callers pass fixed text only.
QList<ExerciseFacet> readFacets(Connection& c, const QString& sql) {
    QList<ExerciseFacet> out;
    for (const ResultRow& r : c.customSelect(sql)) {
        out << ExerciseFacet{r.readText(QStringLiteral("key")), r.readText(QStringLiteral("name")),
                             r.readInt(QStringLiteral("n"))};
    }
    return out;
}

// Options by their lower-cased label in plain code-unit order; equal labels keep their read order.
void sortOptions(QList<ExerciseOption>& options) {
    // toLower also folds letters outside ASCII, which NOCASE in SQL does not. The order is still
    // by code unit, so a label starting with "é" comes after one starting with "z".
    std::stable_sort(options.begin(), options.end(), [](const ExerciseOption& a, const ExerciseOption& b) {
        return a.name.toLower() < b.name.toLower();
    });
}

// Keeps the order of `targets` within the chosen role.
QList<Muscle> musclesWithRole(const QList<ExerciseDetail::Target>& targets, MuscleRole role) {
    QList<Muscle> out;
    for (const ExerciseDetail::Target& t : targets) {
        if (t.target.role == role) out << t.muscle;
    }
    return out;
}

// The research notes of an exercise that can show where they come from.
QList<ResearchNoteView> readResearchNotes(Connection& c, const TvlDatabase& db, const QString& uuid) {
    // Works in three reads: the exercise's links, the notes they name, and the sources of those
    // notes. The results are then matched in memory by note key, with the links setting the order
    // of the output.
    const auto& links = db.exerciseResearchNotes();
    const QList<ExerciseResearchNote> noteLinks =
        c.select(links)
            .where(links.exerciseUuid.equals(uuid) && links.deletedAt.isNull())
            .orderBy({links.sortOrder.asc()})
            .get();
    // Without links there are no keys to look up, so the other two reads are skipped.
    if (noteLinks.isEmpty()) return {};
    QStringList keys;
    for (const ExerciseResearchNote& l : noteLinks) keys << l.noteKey;

    const auto& notes = db.researchNotes();
    QHash<QString, ResearchNote> noteByKey;
    for (const ResearchNote& n : c.select(notes).where(notes.noteKey.isIn(keys) && notes.deletedAt.isNull()).get()) {
        noteByKey.insert(n.noteKey, n);
    }

    const auto& noteSources = db.researchNoteSources();
    const auto& sources = db.researchSources();
    QHash<QString, QList<ResearchSource>> sourcesByKey;
    const QList<JoinedRow> rows =
        c.select(noteSources)
            .join(JoinKind::inner, sources, sources.sourceKey.equalsColumn(noteSources.sourceKey))
            .where(noteSources.noteKey.isIn(keys) && noteSources.deletedAt.isNull())
            .orderBy({noteSources.sortOrder.asc()})
            .getJoined();
    for (const JoinedRow& r : rows) {
        // The rows arrive sorted by sort order across all notes together. Appending each to the
        // list of its own key keeps that order within every note.
        sourcesByKey[r.readTable(noteSources).noteKey] << r.readTable(sources);
    }

    QList<ResearchNoteView> out;
    for (const ExerciseResearchNote& l : noteLinks) {
        const auto note = noteByKey.constFind(l.noteKey);
        const QList<ResearchSource> list = sourcesByKey.value(l.noteKey);
        // A link is dropped when its note is absent or deleted, or when the note has no source.
        // With links to A, B and C where B has no source, the result is A, then C.
        if (note == noteByKey.constEnd() || list.isEmpty()) continue;
        out << ResearchNoteView{note->strength, note->headline, note->body, note->practical, list};
    }
    return out;
}

// The research mark asks only whether a live note link exists, so the look-up stops at the first one rather than
// counting them all.
const QString kSummaryColumns = QStringLiteral(
    "e.uuid AS uuid, e.name AS name, e.kind AS kind, e.difficulty AS difficulty, e.impact AS impact, "
    "e.is_favourite AS is_favourite, e.movement_pattern_key AS movement_pattern_key, "
    "e.generated_from_key IS NOT NULL AS is_variant, "
    "EXISTS (SELECT 1 FROM exercise_research_notes r WHERE r.exercise_uuid = e.uuid AND r.deleted_at IS NULL) "
    "AS has_research");

// Favourites first, then base movements (is_variant 0) before variations, then by name without regard to ASCII
// case. The keys name result columns, so each row goes into the sort with its key values stored once rather than
// again beside the columns.
const QString kOrder = QStringLiteral(" ORDER BY is_favourite DESC, is_variant, name COLLATE NOCASE");

}  // namespace

// --- ExerciseQuery ---------------------------------------------------------------------------------------------

bool ExerciseQuery::isEmpty() const {
    // The text is trimmed here as it is in buildSelect, so a search of blanks counts as no search
    // in both.
    return text.trimmed().isEmpty() && muscleKeys.isEmpty() && equipmentKeys.isEmpty() && patternKeys.isEmpty() &&
           kinds.isEmpty() && difficulties.isEmpty() && impacts.isEmpty() && forces.isEmpty() && tags.isEmpty() &&
           !favouritesOnly && !hideVariants;
}

int ExerciseQuery::activeFilterCount() const {
    // With two muscles, one tag and favouritesOnly set, the sum is 3 and the result 4.
    const qsizetype sets = muscleKeys.size() + equipmentKeys.size() + patternKeys.size() + kinds.size() +
                           difficulties.size() + impacts.size() + forces.size() + tags.size();
    return int(sets) + (favouritesOnly ? 1 : 0) + (hideVariants ? 1 : 0);
}

// An absent part and an empty one differ: an absent list keeps the current set, while a present
// but empty list clears it.
ExerciseQuery ExerciseQuery::copyWith(const Changes& changes) const {
    ExerciseQuery q = *this;
    if (changes.text) q.text = *changes.text;
    // Repeats are taken out because activeFilterCount counts items and buildSelect binds one value
    // or more for each; a muscle given twice would otherwise count as two filters.
    if (changes.muscleKeys) q.muscleKeys = distinctInOrder(*changes.muscleKeys);
    if (changes.equipmentKeys) q.equipmentKeys = distinctInOrder(*changes.equipmentKeys);
    if (changes.patternKeys) q.patternKeys = distinctInOrder(*changes.patternKeys);
    if (changes.kinds) q.kinds = distinctInOrder(*changes.kinds);
    if (changes.difficulties) q.difficulties = distinctInOrder(*changes.difficulties);
    if (changes.impacts) q.impacts = distinctInOrder(*changes.impacts);
    if (changes.forces) q.forces = distinctInOrder(*changes.forces);
    if (changes.tags) q.tags = distinctInOrder(*changes.tags);
    if (changes.favouritesOnly) q.favouritesOnly = *changes.favouritesOnly;
    if (changes.hideVariants) q.hideVariants = *changes.hideVariants;
    if (changes.limit) q.limit = *changes.limit;
    q.offset = 0;
    return q;
}

// --- ExerciseDetail --------------------------------------------------------------------------------------------

QList<Muscle> ExerciseDetail::primaryMuscles() const { return musclesWithRole(targets, MuscleRole::primary); }
QList<Muscle> ExerciseDetail::secondaryMuscles() const { return musclesWithRole(targets, MuscleRole::secondary); }
QList<Muscle> ExerciseDetail::stabiliserMuscles() const { return musclesWithRole(targets, MuscleRole::stabiliser); }

// --- statement building ----------------------------------------------------------------------------------------

QString ExerciseRepository::ftsQuery(const QString& text) {
    // Folding the text as the search column was folded lets "développé" find "developpe".
    return fullTextQuery(text);
}

// The SQL text and the value list grow side by side. Placeholders are bound by position, so each
// block must append its values in the order of its question marks and before the next block adds
// any. For a list with only the text "press" and the default limit, the values are the full-text
// query, 200 and 0.
LibraryStatement ExerciseRepository::buildSelect(const ExerciseQuery& query, bool countOnly) {
    // Written head first into one string: the statement is made again for every keystroke of a search.
    const QString text = query.text.trimmed();
    // A text search starts from the full-text index and joins each hit's row, rather than testing every live row
    // against a list of hits built first.
    const QLatin1StringView from =
        text.isEmpty() ? QLatin1StringView(" FROM exercises e WHERE ")
                       : QLatin1StringView(" FROM exercises_fts JOIN exercises e ON e.rowid = exercises_fts.rowid WHERE ");
    QString sql;
    sql.reserve(1024);
    if (countOnly) {
        sql += QLatin1StringView("SELECT COUNT(*) AS n");
    } else {
        sql += QLatin1StringView("SELECT ");
        sql += kSummaryColumns;
    }
    sql += from;
    QList<SqlValue> args;
    // Muscle and equipment keys are bound twice each, hence the factor 2. The 4 leaves room for
    // the search text, the limit and the offset. A text, two muscles and one tag reserve 4 + 4 + 1
    // = 9 places, and the list form fills 1 + 4 + 1 + 2 = 8.
    args.reserve(4 + 2 * (query.muscleKeys.size() + query.equipmentKeys.size()) + query.patternKeys.size() +
                 query.kinds.size() + query.difficulties.size() + query.impacts.size() + query.forces.size() +
                 query.tags.size());
    bool firstCondition = true;
    // Puts AND before each condition but the first. `from` already ends in WHERE, so at least one
    // condition must follow; the test for deleted rows is added in every case.
    const auto condition = [&sql, &firstCondition](QLatin1StringView conditionText) {
        if (!firstCondition) sql += QLatin1StringView(" AND ");
        firstCondition = false;
        sql += conditionText;
    };
    // For n = 3 this writes "?,?,?". It binds nothing; the caller adds the values.
    const auto placeholders = [&sql](qsizetype n) {
        for (qsizetype i = 0; i < n; ++i) sql += i ? QLatin1StringView(",?") : QLatin1StringView("?");
    };
    // An empty set means no restriction, so it must add no condition at all: an empty IN list
    // would match no row. Once a set is given, rows with a null in that column drop out.
    const auto inFilter = [&](QLatin1StringView column, const QStringList& set) {
        if (set.isEmpty()) return;
        condition(column);
        sql += QLatin1StringView(" IN (");
        placeholders(set.size());
        sql += QLatin1Char(')');
        for (const QString& v : set) args << SqlValue(v);
    };
    // Writes the alternatives without brackets around them. AND binds tighter than OR, so the
    // caller must bracket the group or the other conditions would apply to one alternative only.
    const auto setItems = [&sql](QLatin1StringView column, qsizetype n) {
        for (qsizetype i = 0; i < n; ++i) {
            if (i) sql += QLatin1StringView(" OR ");
            sql += setItemCondition(column);
        }
    };

    // These two tests hold for every library statement, whatever the query asks for.
    condition(QLatin1StringView("e.deleted_at IS NULL"));
    condition(QLatin1StringView("e.archived = 0"));
    if (query.favouritesOnly) condition(QLatin1StringView("e.is_favourite = 1"));
    if (query.hideVariants) condition(QLatin1StringView("e.generated_from_key IS NULL"));

    if (!text.isEmpty()) {
        condition(QLatin1StringView("exercises_fts MATCH ?"));
        // The user's text goes through ftsQuery first, because MATCH reads its value as a query
        // language in which quotes and words such as OR have a meaning.
        args << SqlValue(ftsQuery(text));
    }

    if (!query.muscleKeys.isEmpty()) {
        // EXISTS keeps one row per exercise even when several of its targets match; a plain join
        // would repeat the exercise and raise the count. The brackets opened here are closed by
        // the ")))" below: the second IN list, the OR group and the EXISTS.
        condition(QLatin1StringView(
            "EXISTS (SELECT 1 FROM exercise_muscle_targets t JOIN muscles m ON m.key = t.muscle_key WHERE "
            "t.exercise_uuid = e.uuid AND t.deleted_at IS NULL AND (t.muscle_key IN ("));
        placeholders(query.muscleKeys.size());
        sql += QLatin1StringView(") OR m.parent_key IN (");
        placeholders(query.muscleKeys.size());
        sql += QLatin1StringView(")))");
        // The same keys fill both IN lists, first as the muscle itself and then as its parent.
        // Keys A and B are bound as A, B, A, B.
        for (const QString& k : query.muscleKeys) args << SqlValue(k);
        for (const QString& k : query.muscleKeys) args << SqlValue(k);
    }

    if (!query.equipmentKeys.isEmpty()) {
        // An exercise passes when one linked type is a chosen key or lists a chosen key in its
        // `satisfies` set. With a key K chosen, a link to another type counts too if that type's
        // set holds K.
        condition(QLatin1StringView(
            "EXISTS (SELECT 1 FROM exercise_equipment_links l JOIN equipment_types q ON q.key = l.equipment_key "
            "WHERE l.exercise_uuid = e.uuid AND l.deleted_at IS NULL AND (l.equipment_key IN ("));
        placeholders(query.equipmentKeys.size());
        sql += QLatin1StringView(") OR ");
        setItems(QLatin1StringView("q.satisfies"), query.equipmentKeys.size());
        sql += QLatin1StringView("))");
        // The plain keys belong to the IN list and the patterns to the LIKE tests after it, so the
        // two loops cannot be merged into one that alternates.
        for (const QString& k : query.equipmentKeys) args << SqlValue(k);
        for (const QString& k : query.equipmentKeys) args << setItemPattern(k);
    }

    inFilter(QLatin1StringView("e.movement_pattern_key"), query.patternKeys);
    // Enum filters compare with the stored names, so the values are turned into text first.
    inFilter(QLatin1StringView("e.kind"), namesOf(query.kinds));
    inFilter(QLatin1StringView("e.difficulty"), namesOf(query.difficulties));
    inFilter(QLatin1StringView("e.impact"), query.impacts);
    inFilter(QLatin1StringView("e.force"), namesOf(query.forces));

    if (!query.tags.isEmpty()) {
        // Opens the bracket through `condition` so that AND lands before it; the tag tests inside
        // are joined by OR.
        condition(QLatin1StringView("("));
        setItems(QLatin1StringView("e.tags"), query.tags.size());
        sql += QLatin1Char(')');
        for (const QString& tag : query.tags) args << setItemPattern(tag);
    }

    // A count needs neither order nor limit. With LIMIT and OFFSET on the one row of a COUNT, the
    // limit would not restrict what is counted, and an offset could skip the result itself.
    if (!countOnly) {
        sql += kOrder;
        sql += QLatin1StringView(" LIMIT ? OFFSET ?");
        args << SqlValue(qint64(query.limit)) << SqlValue(qint64(query.offset));
    }
    return {sql, args};
}

// --- browsing --------------------------------------------------------------------------------------------------

namespace {

// The tables the library list and its counts read.
QSet<QString> libraryListTables() {
    return {exerciseTableName(ExercisesTable::kName), exerciseTableName(ExerciseMuscleTargetsTable::kName),
            exerciseTableName(ExerciseEquipmentLinksTable::kName), exerciseTableName(ExerciseResearchNotesTable::kName)};
}

qint64 countLibraryRows(Connection& c, const LibraryStatement& statement) {
    const QList<ResultRow> rows = c.customSelect(statement.sql, statement.args);
    return rows.isEmpty() ? qint64(0) : rows.first().readInt(QStringLiteral("n"));
}

}  // namespace

Watched<QList<ExerciseSummary>> ExerciseRepository::watch(ExerciseQuery query) const {
    // The statement is built once, when the watch is asked for, and the reader holds its own copy.
    // Each new run repeats the same SQL and values; a changed query needs a new watch.
    const LibraryStatement statement = buildSelect(query);
    return db_->watch<QList<ExerciseSummary>>(
        libraryListTables(),
        [statement](Connection& c) {
            QList<ExerciseSummary> out;
            for (const ResultRow& r : c.customSelect(statement.sql, statement.args)) out << exerciseSummaryFrom(r);
            return out;
        });
}

QFuture<qint64> ExerciseRepository::count(ExerciseQuery query) const {
    const LibraryStatement statement = buildSelect(query, true);
    return db_->run([statement](Connection& c) { return countLibraryRows(c, statement); });
}

Watched<qint64> ExerciseRepository::watchCount(ExerciseQuery query) const {
    const LibraryStatement statement = buildSelect(query, true);
    return db_->watch<qint64>(libraryListTables(), [statement](Connection& c) { return countLibraryRows(c, statement); });
}

QFuture<QList<ExerciseFacet>> ExerciseRepository::patternFacets() const {
    return db_->run([](Connection& c) {
        // The tests on the exercise stand in the ON clause, and COUNT(e.uuid) passes over the null
        // of an unmatched pattern. Such a pattern counts 0 and HAVING removes it.
        return readFacets(c, QStringLiteral("SELECT p.key AS key, p.name AS name, COUNT(e.uuid) AS n "
                                            "FROM movement_patterns p LEFT JOIN exercises e ON "
                                            "e.movement_pattern_key = p.key AND e.deleted_at IS NULL AND "
                                            "e.archived = 0 WHERE p.deleted_at IS NULL GROUP BY p.key, p.name "
                                            "HAVING n > 0 ORDER BY p.name COLLATE NOCASE"));
    });
}

QFuture<QList<ExerciseFacet>> ExerciseRepository::equipmentFacets() const {
    return db_->run([](Connection& c) {
        // DISTINCT counts an exercise once per type even if it has several live links to it. Links
        // to a type that merely satisfies this one are not added here, unlike in the equipment
        // filter of buildSelect.
        return readFacets(c, QStringLiteral("SELECT q.key AS key, q.name AS name, COUNT(DISTINCT l.exercise_uuid) "
                                            "AS n FROM equipment_types q LEFT JOIN exercise_equipment_links l ON "
                                            "l.equipment_key = q.key AND l.deleted_at IS NULL WHERE q.deleted_at "
                                            "IS NULL AND q.inventory_only = 0 GROUP BY q.key, q.name HAVING n > 0 "
                                            "ORDER BY q.name COLLATE NOCASE"));
    });
}

QFuture<QList<ExerciseFacet>> ExerciseRepository::muscleFacets() const {
    return db_->run([](Connection& c) {
        // Only muscles without a parent are listed, and the inner SELECT brings in their heads. An
        // exercise aimed at two heads of one group counts once through DISTINCT. The deletion test
        // must stay in the ON clause: in WHERE it would remove a group whose targets are all
        // deleted, instead of showing it with 0.
        return readFacets(c, QStringLiteral("SELECT m.key AS key, m.name AS name, COUNT(DISTINCT t.exercise_uuid) "
                                            "AS n FROM muscles m LEFT JOIN exercise_muscle_targets t ON "
                                            "(t.muscle_key = m.key OR t.muscle_key IN (SELECT key FROM muscles "
                                            "WHERE parent_key = m.key)) AND t.deleted_at IS NULL WHERE "
                                            "m.deleted_at IS NULL AND m.parent_key IS NULL GROUP BY m.key, m.name "
                                            "ORDER BY m.name COLLATE NOCASE"));
    });
}

// --- one exercise ----------------------------------------------------------------------------------------------

QFuture<std::optional<ExerciseDetail>> ExerciseRepository::detail(QString uuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, uuid](Connection& c) -> std::optional<ExerciseDetail> {
        const auto& exercises = db->exercises();
        const std::optional<Exercise> exercise =
            c.select(exercises).where(exercises.uuid.equals(uuid) && exercises.deletedAt.isNull()).getSingleOrNull();
        // Ends the job before the reads of the related tables when there is no live exercise.
        if (!exercise) return std::nullopt;

        ExerciseDetail d;
        d.exercise = *exercise;

        const auto& aliases = db->exerciseAliases();
        // No order is asked for, so callers should not rely on the sequence of the aliases.
        for (const ExerciseAliase& a :
             c.select(aliases).where(aliases.exerciseUuid.equals(uuid) && aliases.deletedAt.isNull()).get()) {
            d.aliases << a.alias;
        }

        const auto& targets = db->exerciseMuscleTargets();
        const auto& muscles = db->muscles();
        // The role is the only sort key; targets of the same role come in no promised order. The
        // inner join leaves out a target whose muscle has no row.
        for (const JoinedRow& r : c.select(targets)
                                      .join(JoinKind::inner, muscles, muscles.key.equalsColumn(targets.muscleKey))
                                      .where(targets.exerciseUuid.equals(uuid) && targets.deletedAt.isNull())
                                      .orderBy({targets.role.asc()})
                                      .getJoined()) {
            d.targets << ExerciseDetail::Target{r.readTable(muscles), r.readTable(targets)};
        }

        const auto& links = db->exerciseEquipmentLinks();
        const auto& types = db->equipmentTypes();
        for (const JoinedRow& r : c.select(links)
                                      .join(JoinKind::inner, types, types.key.equalsColumn(links.equipmentKey))
                                      .where(links.exerciseUuid.equals(uuid) && links.deletedAt.isNull())
                                      .orderBy({links.required.desc(), types.name.asc()})
                                      .getJoined()) {
            d.equipment << ExerciseDetail::Equipment{r.readTable(links), r.readTable(types)};
        }

        const auto& subs = db->exerciseSubstitutions();
        // The substitute is itself an exercise, so its table is joined under the name "sub". The
        // join, the deletion test and the reading of the row must all go through this alias, as
        // the joined columns carry its name.
        const ExercisesTable substitutes = exercises.createAlias(QStringLiteral("sub"));
        for (const JoinedRow& r :
             c.select(subs)
                 .join(JoinKind::inner, substitutes, substitutes.uuid.equalsColumn(subs.substituteUuid))
                 .where(subs.exerciseUuid.equals(uuid) && subs.deletedAt.isNull() && substitutes.deletedAt.isNull())
                 .orderBy({subs.similarity.desc()})
                 .getJoined()) {
            d.substitutions << ExerciseDetail::Substitution{r.readTable(subs), r.readTable(substitutes)};
        }

        d.researchNotes = readResearchNotes(c, *db, uuid);
        return d;
    });
}

Watched<std::optional<Exercise>> ExerciseRepository::watchExercise(QString uuid) const {
    const TvlDatabase* db = db_.get();
    // The watch is on the table, not on the row, so a write to a different exercise runs this read
    // again too.
    return db_->watch<std::optional<Exercise>>({exerciseTableName(ExercisesTable::kName)}, [db, uuid](Connection& c) {
        const auto& exercises = db->exercises();
        return c.select(exercises).where(exercises.uuid.equals(uuid)).getSingleOrNull();
    });
}

QFuture<void> ExerciseRepository::setFavourite(QString uuid, bool favourite) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, uuid, favourite](Connection& c) {
        // The companion carries just the flag and the time of change, so the exercise's other
        // columns are not part of the update.
        ExercisesCompanion change;
        change.isFavourite = favourite;
        change.updatedAt = db->clock().nowMs();
        c.update(db->exercises(), db->exercises().uuid.equals(uuid), change);
    });
}

QFuture<QString> ExerciseRepository::createCustomExercise(NewCustomExercise exercise) const {
    const QString name = exercise.name.trimmed();
    if (name.isEmpty()) {
        // A blank name comes back as a failed future instead of a thrown exception, so the caller
        // handles it in the same place as a failed write.
        return QtFuture::makeExceptionalFuture<QString>(
            std::make_exception_ptr(ArgumentError(QStringLiteral("An exercise needs a name."))));
    }
    // Repeats must go before the identifiers are counted below. Each list is treated by itself, so
    // a key chosen as both primary and secondary stays in both.
    exercise.primaryMuscleKeys = distinctInOrder(exercise.primaryMuscleKeys);
    exercise.secondaryMuscleKeys = distinctInOrder(exercise.secondaryMuscleKeys);
    // The identifiers are drawn here, on the caller's thread, so the generator need not be shareable.
    const QString uuid = uuids_();
    QStringList targetUuids;
    const qsizetype targetCount = exercise.primaryMuscleKeys.size() + exercise.secondaryMuscleKeys.size();
    // One identifier for each target: two primary muscles and one secondary give three, which the
    // job uses at positions 0, 1 and 2.
    for (qsizetype i = 0; i < targetCount; ++i) targetUuids << uuids_();
    // The empty string is never stored, since the job inserts a link only under this same
    // condition.
    const QString linkUuid = exercise.primaryEquipmentKey ? uuids_() : QString();

    const TvlDatabase* db = db_.get();
    // `exercise` is moved into the job, so everything needed from it on this side has to be taken
    // before this point.
    return db_->run([db, exercise = std::move(exercise), name, uuid, targetUuids, linkUuid](Connection& c) {
        // Read once, so that the exercise, its targets and its link all carry the same time.
        const qint64 now = db->clock().nowMs();
        c.transaction([&] {
            ExercisesCompanion row = ExercisesCompanion::insert(uuid, now, now, name);
            // Stored in folded form because search terms are folded as well; the name as typed
            // stays in its own column.
            row.searchText = normaliseForSearch(name);
            row.provenance = Provenance::user;
            // With no movement pattern, the exercise is not found by a patternKeys filter and does
            // not count in patternFacets.
            row.movementPatternKey = std::nullopt;
            row.primaryEquipmentKey = exercise.primaryEquipmentKey;
            row.setupText = exercise.setup;
            row.executionText = exercise.execution;
            row.notes = exercise.notes;
            row.tracksWeight = exercise.tracksWeight;
            row.tracksReps = exercise.tracksReps;
            row.tracksDuration = exercise.tracksDuration;
            row.tracksDistance = exercise.tracksDistance;
            c.insert(db->exercises(), row);

            // Shared by both addTargets calls, so the secondary targets go on where the primary
            // ones stopped and no identifier is used twice.
            qsizetype next = 0;
            const auto addTargets = [&](const QStringList& keys, MuscleRole role, double weight) {
                for (const QString& key : keys) {
                    ExerciseMuscleTargetsCompanion target =
                        ExerciseMuscleTargetsCompanion::insert(targetUuids.at(next++), now, now, uuid, key, role);
                    target.weight = weight;
                    c.insert(db->exerciseMuscleTargets(), target);
                }
            };
            addTargets(exercise.primaryMuscleKeys, MuscleRole::primary, 1.0);
            addTargets(exercise.secondaryMuscleKeys, MuscleRole::secondary, 0.5);

            // The key is already in the exercise row, but the equipment filter, the equipment
            // facets and `detail` read the link table. Without this row the exercise would be
            // missing there.
            if (exercise.primaryEquipmentKey) {
                c.insert(db->exerciseEquipmentLinks(), ExerciseEquipmentLinksCompanion::insert(
                                                           linkUuid, now, now, uuid, *exercise.primaryEquipmentKey));
            }
        });
        return uuid;
    });
}

// --- option lists and lookups ----------------------------------------------------------------------------------

QFuture<QList<ExerciseOption>> ExerciseRepository::equipmentOptions() const {
    const TvlDatabase* db = db_.get();
    return db_->run([db](Connection& c) {
        const auto& types = db->equipmentTypes();
        QList<ExerciseOption> out;
        for (const EquipmentType& t : c.select(types).where(types.deletedAt.isNull()).get())
            out << ExerciseOption{t.key, t.name};
        // Sorted after reading, so that this list and muscleOptions follow the same rule for upper
        // and lower case.
        sortOptions(out);
        return out;
    });
}

QFuture<QList<ExerciseOption>> ExerciseRepository::muscleOptions() const {
    const TvlDatabase* db = db_.get();
    return db_->run([db](Connection& c) {
        const auto& muscles = db->muscles();
        QList<ExerciseOption> out;
        for (const Muscle& m : c.select(muscles).where(muscles.deletedAt.isNull()).get()) {
            // The label is settled before sorting, so a muscle stands where its shown name belongs
            // and not where its other name would put it.
            out << ExerciseOption{m.key, m.commonName.value_or(m.name)};
        }
        sortOptions(out);
        return out;
    });
}

QFuture<QMap<QString, Exercise>> ExerciseRepository::bySourceIds(QStringList sourceIds) const {
    // Answers at once without putting a job on the database.
    if (sourceIds.isEmpty()) return QtFuture::makeReadyFuture(QMap<QString, Exercise>());
    const TvlDatabase* db = db_.get();
    return db_->run([db, sourceIds](Connection& c) { return bySourceIdsIn(c, *db, sourceIds); });
}

QMap<QString, Exercise> ExerciseRepository::bySourceIdsIn(Connection& c, const TvlDatabase& db,
                                                          const QStringList& sourceIds) {
    QMap<QString, Exercise> out;
    // Tested again for callers that come here directly from a job of their own.
    if (sourceIds.isEmpty()) return out;
    const auto& exercises = db.exercises();
    for (const Exercise& e :
         c.select(exercises).where(exercises.sourceId.isIn(sourceIds) && exercises.deletedAt.isNull()).get()) {
        // The optional can be read without a test because a null source id never satisfies the IN
        // condition. If two live rows share an id, the one read later replaces the earlier.
        out.insert(*e.sourceId, e);
    }
    return out;
}

}  // namespace tvl
