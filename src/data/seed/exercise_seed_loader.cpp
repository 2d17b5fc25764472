#include "data/seed/exercise_seed_loader.h"

#include "data/database/tables/common.h"
#include "data/repositories/common/audit_log.h"
#include "data/repositories/common/data_packs.h"
#include "data/seed/seed_json.h"
#include "system_tables.g.h"
#include "training_tables.g.h"
#include "platform/utf8_text.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QUuid>

#include <cmath>
#include <limits>

namespace tvl {

namespace {

using ExerciseJson = SeedJson;

const QString kBuiltinExercise = QStringLiteral("builtin");
const QString kExerciseLibrary = QStringLiteral("exercise library");

// What the user set on a built-in exercise, carried over to the reinstalled row.
struct UserMarks {
    bool isFavourite = false;
    bool archived = false;
    std::optional<QString> notes;
};

struct InstallCounts {
    qint64 exercises = 0;
    qint64 muscleTargets = 0;
    qint64 substitutions = 0;
};

// An exercise entry reduced to what insertLinks reads. The long texts only the exercise row needs are most of the
// document, so letting them go once the row is made keeps the install's memory to about one copy of the library.
void keepOnlyLinkMembers(ExerciseJson& entry) {
    static const char* const kLinkMembers[] = {"key",           "aliases",           "muscles",      "equipment",
                                               "optionalEquipment", "evidenceNotes", "substitutions"};
    ExerciseJson kept = ExerciseJson::object();
    for (const char* member : kLinkMembers) {
        const auto it = entry.find(member);
        if (it != entry.end()) kept[member] = std::move(*it);
    }
    entry = std::move(kept);
}

class ExerciseInstaller {
public:
    // `top` reads `document`, which the install trims as it goes.
    ExerciseInstaller(Connection& c, const TvlDatabase& db, ExerciseJson& document, const Entry& top, QString version,
              qint64 startedMs)
        : c_(c), db_(db), document_(document), top_(top), version_(std::move(version)), startedMs_(startedMs) {}

    SeedInstallResult run();

private:
    void insertLookups(const QList<Entry>& regions, const QList<Entry>& muscles, const QList<Entry>& patterns,
                       const QList<Entry>& equipment);
    ExercisesCompanion exerciseRow(const Entry& e, const ExerciseJson& metValues,
                                   const QHash<QString, UserMarks>& marks);
    void insertResearch(const ExerciseJson& notes);
    void insertLinks(const QList<Entry>& exercises, const ExerciseJson& notes);
    template <class T>
    void fillSourced(T& row) const {
        row.provenance = Provenance::builtin;
        row.sourceRelease = release_;
    }

    Connection& c_;
    const TvlDatabase& db_;
    ExerciseJson& document_;
    const Entry& top_;
    QString version_;
    const qint64 startedMs_;  // on the database clock's monotonic clock
    qint64 now_ = 0;
    QString release_;
    QHash<QString, QString> exerciseUuids_;
};

SeedInstallResult ExerciseInstaller::run() {
    now_ = db_.clock().nowMs();
    release_ = QStringLiteral("tvl_exercise_library:") + version_;

    const QList<Entry> regions = requiredSection(top_, "muscleRegions");
    const QList<Entry> muscles = requiredSection(top_, "muscles");
    const QList<Entry> patterns = requiredSection(top_, "movementPatterns");
    const QList<Entry> equipment = requiredSection(top_, "equipment");
    const QList<Entry> exercises = requiredSection(top_, "exercises");
    const ExerciseJson& metValues = optionalSection(top_, "metValues");
    const ExerciseJson& notes = optionalSection(top_, "evidenceNotes");

    std::optional<QString> attribution;
    if (const std::optional<Entry> a = top_.optionalObject("attribution")) attribution = a->optionalText("exerciseContent");

    InstallCounts counts;
    counts.exercises = exercises.size();
    for (const Entry& e : exercises) {
        if (const ExerciseJson* m = e.get("muscles"); m && m->is_array()) counts.muscleTargets += qint64(m->size());
        if (const ExerciseJson* s = e.get("substitutions"); s && s->is_array())
            counts.substitutions += qint64(s->size());
    }

    qint64 elapsedMs = 0;
    c_.transaction([&] {
        const ExercisesTable& ex = db_.exercises();
        const QList<SqlValue> builtin{kBuiltinExercise};

        // 1. User exercises, deleted and archived ones included, for the audit line.
        const qint64 userExercises =
            c_.selectValue(QStringLiteral("SELECT COUNT(*) FROM exercises WHERE provenance <> ?"), builtin)
                .toInteger();

        // 2. What the user set on the built-in exercises about to be replaced.
        QHash<QString, UserMarks> marks;
        for (const Exercise& row : c_.select(ex).where(ex.provenance.equals(Provenance::builtin)).get())
            marks.insert(row.uuid, UserMarks{row.isFavourite, row.archived, row.notes});

        // 3. The built-in exercises and everything hanging off them, whoever added it.
        if (!marks.isEmpty()) {
            const Expr ofBuiltin = Expr::raw(
                QStringLiteral("exercise_uuid IN (SELECT uuid FROM exercises WHERE provenance = ?)"), builtin);
            c_.deleteWhere(db_.exerciseAliases(), ofBuiltin);
            c_.deleteWhere(db_.exerciseMuscleTargets(), ofBuiltin);
            c_.deleteWhere(db_.exerciseEquipmentLinks(), ofBuiltin);
            c_.deleteWhere(db_.exerciseSubstitutions(), ofBuiltin);
            c_.deleteWhere(db_.exerciseResearchNotes(), ofBuiltin);
            c_.deleteWhere(ex, ex.provenance.equals(Provenance::builtin));
        }
        // 4.-6. Research links, built-in notes and sources, built-in lookup rows.
        c_.deleteWhere(db_.researchNoteSources(), Expr::raw(QStringLiteral("1 = 1")));
        c_.deleteWhere(db_.researchNotes(), db_.researchNotes().provenance.equals(Provenance::builtin));
        c_.deleteWhere(db_.researchSources(), db_.researchSources().provenance.equals(Provenance::builtin));
        c_.deleteWhere(db_.muscleRegions(), db_.muscleRegions().provenance.equals(Provenance::builtin));
        c_.deleteWhere(db_.muscles(), db_.muscles().provenance.equals(Provenance::builtin));
        c_.deleteWhere(db_.movementPatterns(), db_.movementPatterns().provenance.equals(Provenance::builtin));
        c_.deleteWhere(db_.equipmentTypes(), db_.equipmentTypes().provenance.equals(Provenance::builtin));

        // 7.
        insertLookups(regions, muscles, patterns, equipment);

        // 8.-9. The key map covers every entry first, so a substitution may name an exercise listed after it.
        for (const Entry& e : exercises) {
            const QString key = e.requiredText("key");
            exerciseUuids_.insert(key, ExerciseSeedLoader::deterministicUuid(key));
        }
        // Rows go out a batch at a time as they are made, so the install never holds them all.
        BatchInsert<ExercisesTable> exerciseRows(c_, ex);
        ExerciseJson& exerciseEntries = document_["exercises"];
        for (qsizetype i = 0; i < exercises.size(); ++i) {
            exerciseRows.add(exerciseRow(exercises.at(i), metValues, marks));
            keepOnlyLinkMembers(exerciseEntries.at(std::size_t(i)));
        }
        exerciseRows.finish();

        // 10.-11.
        insertResearch(notes);
        insertLinks(exercises, notes);

        // 12.-13.
        writeInstalledDataPack(c_, db_,
                               DataPackInstall{ExerciseSeedLoader::deterministicUuid(QStringLiteral("pack:exercise_library")),
                                               ExerciseSeedLoader::packKey, QStringLiteral("Exercise library"),
                                               QStringLiteral("exercise"), version_, attribution, counts.exercises,
                                               now_, std::nullopt});
        recordAuditEvent(c_, db_,
                         AuditEntry{now_, QStringLiteral("dataPackChange"),
                                    QStringLiteral("Installed exercise library %1 (%2 exercises, %3 user exercises "
                                                   "preserved)")
                                        .arg(version_)
                                        .arg(counts.exercises)
                                        .arg(userExercises),
                                    QStringLiteral("exercises"), counts.exercises});
        // 14. The time covers the work, not the commit.
        elapsedMs = db_.clock().monotonicMs() - startedMs_;
    });

    SeedInstallResult result;
    result.installed = true;
    result.libraryVersion = version_;
    result.exerciseCount = counts.exercises;
    result.muscleTargetCount = counts.muscleTargets;
    result.substitutionCount = counts.substitutions;
    result.elapsedMs = elapsedMs;
    return result;
}

void ExerciseInstaller::insertLookups(const QList<Entry>& regions, const QList<Entry>& muscles,
                                      const QList<Entry>& patterns, const QList<Entry>& equipment) {
    BatchInsert<MuscleRegionsTable> regionRows(c_, db_.muscleRegions());
    for (const Entry& e : regions) {
        MuscleRegionsCompanion row =
            MuscleRegionsCompanion::insert(newUuid(), now_, now_, e.requiredText("key"), e.requiredText("name"));
        fillSourced(row);
        row.sortOrder = e.optionalInteger("sortOrder", 0);
        regionRows.add(row);
    }
    regionRows.finish();
    BatchInsert<MusclesTable> muscleRows(c_, db_.muscles());
    for (const Entry& e : muscles) {
        const QString name = e.requiredText("name");
        const std::optional<QString> common = e.optionalText("common");
        MusclesCompanion row = MusclesCompanion::insert(newUuid(), now_, now_, e.requiredText("key"),
                                                        e.requiredText("region"), name);
        fillSourced(row);
        row.parentKey = e.optionalText("parent");
        row.commonName = common;
        row.frontSvgId = e.optionalText("front");
        row.backSvgId = e.optionalText("back");
        row.sortOrder = e.optionalInteger("sortOrder", 0);
        row.searchText = normaliseForSearch(name + QLatin1Char(' ') + common.value_or(QString()));
        muscleRows.add(row);
    }
    muscleRows.finish();
    BatchInsert<MovementPatternsTable> patternRows(c_, db_.movementPatterns());
    for (const Entry& e : patterns) {
        MovementPatternsCompanion row =
            MovementPatternsCompanion::insert(newUuid(), now_, now_, e.requiredText("key"), e.requiredText("name"));
        fillSourced(row);
        row.description = e.optionalText("description");
        patternRows.add(row);
    }
    patternRows.finish();
    BatchInsert<EquipmentTypesTable> equipmentRows(c_, db_.equipmentTypes());
    for (const Entry& e : equipment) {
        const QString name = e.requiredText("name");
        EquipmentTypesCompanion row = EquipmentTypesCompanion::insert(newUuid(), now_, now_, e.requiredText("key"),
                                                                      name, e.requiredText("category"));
        fillSourced(row);
        row.sortOrder = e.optionalInteger("sortOrder", 0);
        row.satisfies = distinct(e.optionalTexts("satisfies"));
        row.brands = distinct(e.optionalTexts("brands"));
        row.inventoryOnly = e.optionalBool("inventoryOnly", false);
        row.searchText = normaliseForSearch(name);
        equipmentRows.add(row);
    }
    equipmentRows.finish();
}

ExercisesCompanion ExerciseInstaller::exerciseRow(const Entry& e, const ExerciseJson& metValues,
                                          const QHash<QString, UserMarks>& marks) {
    const QString key = e.requiredText("key");
    const QString name = e.requiredText("name");
    const QString uuid = exerciseUuids_.value(key);
    ExercisesCompanion row = ExercisesCompanion::insert(uuid, now_, now_, name);
    fillSourced(row);
    row.sourceId = key;

    const QString kindText = e.optionalText("kind").value_or(QStringLiteral("resistance"));
    row.kind = enumByName<ExerciseKind>(kindText).value_or(ExerciseKind::other);
    row.countsAsVolume = kindText == QStringLiteral("resistance");
    row.movementPatternKey = e.optionalText("pattern");
    row.mechanics = enumByName<Mechanics>(e.optionalText("mechanics"));
    row.force = enumByName<ForceVector>(e.optionalText("force"));
    row.laterality = enumByName<Laterality>(e.optionalText("laterality")).value_or(Laterality::bilateral);
    row.difficulty = enumByName<Difficulty>(e.optionalText("difficulty")).value_or(Difficulty::intermediate);

    const QStringList equipment = e.optionalTexts("equipment");
    row.primaryEquipmentKey = equipment.isEmpty() ? std::optional<QString>() : equipment.first();
    row.setupText = e.optionalText("setup");
    row.executionText = e.optionalText("execution");
    row.breathingText = e.optionalText("breathing");
    row.commonMistakesText = e.optionalText("mistakes");
    row.safetyText = e.optionalText("safety");
    row.progressionText = e.optionalText("progression");

    const std::optional<QString> met = e.optionalText("met");
    row.metCode = met;
    std::optional<double> metValue;
    if (met) {
        const auto it = metValues.find(met->toStdString());
        if (it != metValues.end() && !it->is_null())
            metValue = Entry(*it, QStringLiteral("metValues.") + *met, kExerciseLibrary).optionalNumber("met");
    }
    row.metValue = metValue;

    const std::optional<Entry> tracks = e.optionalObject("tracks");
    const auto track = [&](const char* member, bool fallback) {
        return tracks ? tracks->optionalBool(member, fallback) : fallback;
    };
    row.tracksWeight = track("weight", true);
    row.tracksReps = track("reps", true);
    row.tracksDuration = track("duration", false);
    row.tracksDistance = track("distance", false);
    row.tracksElevation = track("elevation", false);
    row.tracksHeartRate = track("heartRate", false);

    row.impact = e.optionalText("impact").value_or(QStringLiteral("medium"));
    row.groupKey = e.optionalText("group");
    row.generatedFromKey = e.optionalText("generatedFrom");
    // Every row sets the same columns (null or the default where the entry has nothing), so the whole list goes
    // out in full multi-row batches.
    const std::optional<Entry> origin = e.optionalObject("origin");
    row.originNote = origin ? origin->optionalText("note") : std::nullopt;
    row.originSourceTitle = origin ? origin->optionalText("sourceTitle") : std::nullopt;
    row.originSourceUrl = origin ? origin->optionalText("sourceUrl") : std::nullopt;
    row.tags = distinct(e.optionalTexts("tags"));
    row.searchText = e.optionalText("searchText").value_or(normaliseForSearch(name));

    // A favourite, an archive mark or a note on a built-in exercise is the user's, not the package's.
    const UserMarks mark = marks.value(uuid);
    row.isFavourite = mark.isFavourite;
    row.archived = mark.archived;
    row.notes = mark.notes;
    return row;
}

void ExerciseInstaller::insertResearch(const ExerciseJson& notes) {
    QList<ResearchSourcesCompanion> sources;
    QList<ResearchNotesCompanion> noteRows;
    QList<ResearchNoteSourcesCompanion> links;
    QSet<QString> seenSources;
    for (auto it = notes.begin(); it != notes.end(); ++it) {
        const QString noteKey = textFromUtf8(it.key());
        const Entry note(it.value(), QStringLiteral("evidenceNotes.") + noteKey, kExerciseLibrary);
        const QList<Entry> cited = note.optionalObjects("sources");
        if (cited.isEmpty()) continue;  // a note without literature is not installed

        const EvidenceStrengthValue strength =
            enumByName<EvidenceStrengthValue>(note.requiredText("strength")).value_or(EvidenceStrengthValue::preliminary);
        ResearchNotesCompanion row = ResearchNotesCompanion::insert(
            ExerciseSeedLoader::deterministicUuid(QStringLiteral("note:") + noteKey), now_, now_, noteKey, strength,
            note.requiredText("headline"), note.requiredText("body"), note.requiredText("practical"));
        fillSourced(row);
        noteRows.append(row);

        qint64 position = 0;
        for (const Entry& source : cited) {
            const QString sourceKey = source.requiredText("key");
            if (!seenSources.contains(sourceKey)) {
                // Only the first citation of a source describes it.
                seenSources.insert(sourceKey);
                const double year = source.requiredNumber("year");
                if (!(std::fabs(year) < 1e15)) source.wrongType("year", "a year");
                ResearchSourcesCompanion s = ResearchSourcesCompanion::insert(
                    ExerciseSeedLoader::deterministicUuid(QStringLiteral("source:") + sourceKey), now_, now_,
                    sourceKey, source.requiredText("authors"), qint64(std::trunc(year)), source.requiredText("title"),
                    source.requiredText("journal"));
                fillSourced(s);
                s.pmid = source.optionalText("pmid");
                s.doi = source.optionalText("doi");
                sources.append(s);
            }
            ResearchNoteSourcesCompanion link = ResearchNoteSourcesCompanion::insert(
                ExerciseSeedLoader::deterministicUuid(QStringLiteral("notesrc:") + noteKey + QLatin1Char(':') +
                                                      sourceKey),
                now_, now_, noteKey, sourceKey);
            link.sortOrder = position++;
            links.append(link);
        }
    }
    c_.insertAll(db_.researchSources(), sources);
    c_.insertAll(db_.researchNotes(), noteRows);
    c_.insertAll(db_.researchNoteSources(), links);
}

void ExerciseInstaller::insertLinks(const QList<Entry>& exercises, const ExerciseJson& notes) {
    // Every row here points at rows already written (exercises, lookups, notes), so the five tables may go out
    // batch by batch in any interleaving.
    BatchInsert<ExerciseAliasesTable> aliases(c_, db_.exerciseAliases());
    BatchInsert<ExerciseMuscleTargetsTable> targets(c_, db_.exerciseMuscleTargets());
    BatchInsert<ExerciseEquipmentLinksTable> equipmentLinks(c_, db_.exerciseEquipmentLinks());
    BatchInsert<ExerciseSubstitutionsTable> substitutions(c_, db_.exerciseSubstitutions());
    BatchInsert<ExerciseResearchNotesTable> noteLinks(c_, db_.exerciseResearchNotes());

    for (const Entry& e : exercises) {
        const QString key = e.requiredText("key");
        const QString uuid = exerciseUuids_.value(key);

        for (const QString& alias : e.optionalTexts("aliases")) {
            ExerciseAliasesCompanion row =
                ExerciseAliasesCompanion::insert(newUuid(), now_, now_, uuid, alias, normaliseForSearch(alias));
            fillSourced(row);
            aliases.add(row);
        }

        QSet<QPair<QString, QString>> takenTargets;
        for (const Entry& target : e.optionalObjects("muscles")) {
            const QString muscle = target.requiredText("muscle");
            const QString role = target.requiredText("role");
            if (takenTargets.contains({muscle, role})) continue;
            takenTargets.insert({muscle, role});
            targets.add(ExerciseMuscleTargetsCompanion::insert(
                newUuid(), now_, now_, uuid, muscle, enumByName<MuscleRole>(role).value_or(MuscleRole::secondary)));
        }

        const QStringList required = distinct(e.optionalTexts("equipment"));
        for (const QString& item : required) {
            ExerciseEquipmentLinksCompanion row =
                ExerciseEquipmentLinksCompanion::insert(newUuid(), now_, now_, uuid, item);
            row.required = true;
            equipmentLinks.add(row);
        }
        for (const QString& item : distinct(e.optionalTexts("optionalEquipment"))) {
            if (required.contains(item)) continue;
            ExerciseEquipmentLinksCompanion row =
                ExerciseEquipmentLinksCompanion::insert(newUuid(), now_, now_, uuid, item);
            row.required = false;
            equipmentLinks.add(row);
        }

        // A listed note without an entry is skipped but keeps its position, so sort orders may have gaps.
        const QStringList listedNotes = e.optionalTexts("evidenceNotes");
        for (qsizetype i = 0; i < listedNotes.size(); ++i) {
            if (!notes.contains(listedNotes[i].toStdString())) continue;
            ExerciseResearchNotesCompanion row = ExerciseResearchNotesCompanion::insert(
                ExerciseSeedLoader::deterministicUuid(QStringLiteral("exnote:") + key + QLatin1Char(':') +
                                                      listedNotes[i]),
                now_, now_, uuid, listedNotes[i]);
            row.sortOrder = qint64(i);
            noteLinks.add(row);
        }

        QSet<QString> takenSubstitutes;
        for (const Entry& sub : e.optionalObjects("substitutions")) {
            const QString substitute = sub.requiredText("key");
            if (takenSubstitutes.contains(substitute) || !exerciseUuids_.contains(substitute)) continue;
            takenSubstitutes.insert(substitute);
            ExerciseSubstitutionsCompanion row = ExerciseSubstitutionsCompanion::insert(
                newUuid(), now_, now_, uuid, exerciseUuids_.value(substitute));
            fillSourced(row);
            row.similarity = sub.requiredNumber("similarity");
            row.rationale = sub.optionalText("rationale");
            substitutions.add(row);
        }
    }
    aliases.finish();
    targets.finish();
    equipmentLinks.finish();
    substitutions.finish();
    noteLinks.finish();
}

}  // namespace

QString SeedInstallResult::toString() const {
    if (!installed)
        return QStringLiteral("Exercise library not installed: ") + reason.value_or(QString());
    return QStringLiteral("Installed exercise library %1: %2 exercises, %3 muscle targets, %4 substitutions in %5 ms")
        .arg(libraryVersion)
        .arg(exerciseCount)
        .arg(muscleTargetCount)
        .arg(substitutionCount)
        .arg(elapsedMs);
}

ExerciseSeedLoader::AssetReader ExerciseSeedLoader::fileAssetReader(QString assetRoot) {
    return [root = std::move(assetRoot)](const QString& path, qint64 maxBytes) {
        QFile file(root + QLatin1Char('/') + path);
        if (!file.open(QIODevice::ReadOnly))
            throw SeedReadError(QStringLiteral("The packaged file ") + path + QStringLiteral(" could not be read: ") +
                                file.errorString());
        return maxBytes == wholeAsset ? file.readAll() : file.read(maxBytes);
    };
}

QString ExerciseSeedLoader::deterministicUuid(const QString& name) {
    // Version 5 in the DNS namespace: SHA-1 over the namespace's 16 bytes and the name's UTF-8 bytes.
    static const QUuid dnsNamespace(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8"));
    return QUuid::createUuidV5(dnsNamespace, name.toUtf8()).toString(QUuid::WithoutBraces);
}

ExerciseSeedLoader::ExerciseSeedLoader(TvlDatabase& db, AssetReader reader) : db_(db), reader_(std::move(reader)) {}

QFuture<SeedInstallResult> ExerciseSeedLoader::installIfNeeded() {
    // The job owns copies: the loader object may be gone before the worker gets to it.
    TvlDatabase* db = &db_;
    AssetReader reader = reader_;
    return db_.run([db, reader](Connection& c) { return ExerciseSeedLoader(*db, reader).installIfNeeded(c); });
}

SeedInstallResult ExerciseSeedLoader::installIfNeeded(Connection& c) {
    const qint64 started = db_.clock().monotonicMs();

    std::optional<DataPack> pack;
    bool packRead = false;
    const auto skipIfInstalled = [&](const QString& version) -> std::optional<SeedInstallResult> {
        if (!packRead) pack = findDataPack(c, db_, packKey);
        packRead = true;
        if (!isInstalledVersion(pack, version)) return std::nullopt;
        SeedInstallResult skipped;
        skipped.libraryVersion = version;
        skipped.exerciseCount = pack->recordCount;
        skipped.elapsedMs = db_.clock().monotonicMs() - started;
        skipped.reason = alreadyInstalledReason(version);
        return skipped;
    };
    // A warm start usually ends here, with the version read from the file's first bytes: the half megabyte that
    // follows it is neither read nor decoded.
    if (const std::optional<QString> early = seedLeadingVersion(readSeedBytes(reader_, assetPath, seedHeadBytes))) {
        if (std::optional<SeedInstallResult> skipped = skipIfInstalled(*early)) return *skipped;
    }

    QByteArray bytes = readSeedBytes(reader_, assetPath);
    ExerciseJson document = parseSeedDocument(bytes, kExerciseLibrary);
    bytes.clear();  // the document holds everything the install reads
    const Entry top(document, QStringLiteral("the document"), kExerciseLibrary);
    const QString version = seedLibraryVersion(top);
    if (std::optional<SeedInstallResult> skipped = skipIfInstalled(version)) return *skipped;
    const PageCacheLimit cache(c, seedInstallCacheKib);
    return ExerciseInstaller(c, db_, document, top, version, started).run();
}

}  // namespace tvl
