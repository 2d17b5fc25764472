#include "data/database/tvl_database.h"

#include "data/database/open_gate.h"
#include "data/repositories/nutrition/food_search_cache.h"
#include "platform/files/private_files.h"
#include "coaching_tables.g.h"
#include "nutrition_tables.g.h"
#include "profile_tables.g.h"
#include "system_tables.g.h"
#include "training_tables.g.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStorageInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUuid>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace tvl {

namespace {
// The wait set by setDataFolderGate.
struct DataFolderGate {
    std::mutex mutex;
    std::function<void()> wait;
};
DataFolderGate& dataFolderGate() {
    static DataFolderGate gate;
    return gate;
}
// The searchable tables that have an external-content full-text index over search_text, in creation order.
const char* const kFullTextTables[] = {"exercises", "foods", "knowledge_articles", "clients",
                                       "gyms", "inventory_items", "recipes"};

struct IndexSpec {
    const char* name;
    const char* table;
    const char* columns;
    bool unique;
    const char* where = nullptr;  // a partial index covers only the rows this condition holds for
};

const IndexSpec kIndexes[] = {
    {"idx_exercises_live", "exercises", "deleted_at, archived", false},
    {"idx_foods_live", "foods", "deleted_at, archived", false},
    {"idx_foods_barcode", "foods", "barcode", false},
    {"idx_foods_source", "foods", "provenance, source_id", false},
    {"idx_food_nutrients_food", "food_nutrients", "food_uuid", false},
    {"idx_servings_food", "servings", "food_uuid", false},
    {"idx_ex_targets_ex", "exercise_muscle_targets", "exercise_uuid", false},
    {"idx_ex_targets_muscle", "exercise_muscle_targets", "muscle_key, role", false},
    {"idx_ex_equipment_ex", "exercise_equipment_links", "exercise_uuid", false},
    {"idx_ex_equipment_key", "exercise_equipment_links", "equipment_key", false},
    {"idx_ex_alias_norm", "exercise_aliases", "normalised", false},
    {"idx_food_alias_norm", "food_aliases", "normalised", false},
    {"idx_sessions_profile_date", "workout_sessions", "profile_uuid, started_at", false},
    {"idx_exsessions_session", "exercise_sessions", "session_uuid", false},
    {"idx_exsessions_exercise", "exercise_sessions", "exercise_uuid", false},
    {"idx_setlogs_exsession", "set_logs", "exercise_session_uuid", false},
    {"idx_cardio_profile_date", "cardio_logs", "profile_uuid, started_at", false},
    {"idx_measure_profile_def_date", "measurement_records", "profile_uuid, definition_uuid, recorded_at", false},
    {"idx_lab_panels_profile", "lab_panels", "profile_uuid, collected_at", false},
    {"idx_lab_results_panel", "lab_results", "panel_uuid, sort_order", false},
    {"idx_prs_profile_ex", "personal_records", "profile_uuid, exercise_uuid, record_kind", false},
    {"idx_foodlogs_profile_date", "food_logs", "profile_uuid, for_date", false},
    {"idx_foodlogitems_log", "food_log_items", "food_log_uuid", false},
    {"idx_workout_days_plan", "workout_days", "plan_uuid, slot", false},
    {"idx_workout_exercises_day", "workout_exercises", "day_uuid, sort_order", false},
    {"idx_prescriptions_wex", "workout_set_prescriptions", "workout_exercise_uuid, set_number", false},
    {"idx_clients_coach_status", "clients", "coach_uuid, status", false},
    {"idx_sessions_coach_date", "scheduled_sessions", "coach_uuid, starts_at", false},
    {"idx_invoices_coach_status", "invoices", "coach_uuid, status, due_date", false},
    {"idx_checkins_client_due", "client_check_ins", "client_uuid, due_at", false},
    {"idx_notes_client", "coach_notes", "client_uuid, visibility", false},
    {"idx_program_assign_client", "client_program_assignments", "client_uuid, active", false},
    {"idx_diet_assign_client", "client_diet_assignments", "client_uuid, active", false},
    {"idx_templates_coach_purpose", "check_in_templates", "coach_uuid, purpose, active", false},
    {"idx_payment_methods_coach", "payment_methods", "coach_uuid, sort_order", false},
    {"idx_dashboard_profile", "dashboard_widgets", "profile_uuid, workspace, sort_order", false},
    {"idx_gym_equipment_gym", "gym_equipment", "gym_uuid, equipment_key", false},
    {"idx_inventory_scope", "inventory_items", "owner_scope, archived", false},
    {"idx_inventory_expiry", "inventory_items", "expiration_date", false},
    {"idx_attachments_hash", "attachments", "content_hash", true},
    {"idx_habitlogs_habit_date", "habit_logs", "habit_uuid, for_date", false},
    {"idx_syncrecords_peer", "sync_records", "peer_id, entity_table", false},
    // At most one live primary profile: the program's user. Added by the upgrade to version 15.
    {TvlDatabase::kOnePrimaryProfileIndex, "user_profiles", "is_primary", true, "is_primary = 1 AND deleted_at IS NULL"},
};

// The guarded upgrade steps in the order they run; 14 to 10 in descending order of their bound, then 15.
const int kUpgradeBounds[] = {2, 3, 4, 5, 6, 7, 8, 9, 14, 13, 12, 11, 10, 15};

void createIndex(Connection& c, const IndexSpec& index) {
    c.customStatement(QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)%5")
                          .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), QLatin1String(index.name),
                               QLatin1String(index.table), QLatin1String(index.columns),
                               index.where ? QStringLiteral(" WHERE ") + QLatin1String(index.where) : QString()));
}

const IndexSpec& indexNamed(const char* name) {
    for (const IndexSpec& index : kIndexes)
        if (qstrcmp(index.name, name) == 0) return index;
    throw StateError(QStringLiteral("No index ") + QLatin1String(name));
}

// Files from before the index could hold several live primary profiles (onboarding ran again after the settings
// row was lost). The oldest stays the user's; the others become ordinary profiles, keeping all their data.
void keepOnePrimaryProfile(Connection& c, qint64 now) {
    c.customStatement(QStringLiteral("UPDATE user_profiles SET is_primary = 0, updated_at = ?, revision = revision + 1 "
                                     "WHERE is_primary = 1 AND deleted_at IS NULL AND uuid <> (SELECT uuid FROM "
                                     "user_profiles WHERE is_primary = 1 AND deleted_at IS NULL ORDER BY created_at, "
                                     "uuid LIMIT 1)"),
                      {SqlValue(now)});
}

// The tables an upgrade step creates, by the bound of the step, in creation order. A file recorded below a bound
// lacks them; every other table is in every version.
struct AddedTable {
    int bound;
    const char* name;
};
const AddedTable kAddedTables[] = {
    {3, "fasting_sessions"}, {5, "client_health_conditions"}, {6, "food_favourites"},
    {11, "water_entries"},   {11, "water_goals"},             {12, "medication_schedules"},
};

// Whether a new file can be made in `dir`: the folder must take the journal files SQLite writes beside the
// database. Makes and removes one empty file; used only to explain a failure.
bool canCreateFileIn(const QString& dir) {
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".tarvolin-write-check-XXXXXX")));
    return probe.open();
}

// What keeps `file` from being opened or written, as far as the file system tells.
std::optional<DatabaseProblem> fileSystemProblem(const QString& file) {
    const QFileInfo info(file);
    if (info.isDir()) return DatabaseProblem::pathIsFolder;
    if (info.exists()) {
        // Opening for writing changes nothing: no byte is written and the file is not truncated.
        QFile probe(file);
        if (!probe.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) return DatabaseProblem::readOnlyFile;
    }
    if (!canCreateFileIn(info.absolutePath())) return DatabaseProblem::readOnlyFolder;
    return std::nullopt;
}

// Why a folder that does not exist could not be created: a read-only ancestor, or something else (a file in the
// way, a missing drive).
DatabaseProblem missingFolderProblem(const QString& dir) {
    QFileInfo ancestor(dir);
    while (!ancestor.exists()) {
        const QString parent = ancestor.absolutePath();
        if (parent == ancestor.absoluteFilePath()) return DatabaseProblem::unknown;
        ancestor = QFileInfo(parent);
    }
    if (ancestor.isDir() && !canCreateFileIn(ancestor.absoluteFilePath())) return DatabaseProblem::readOnlyFolder;
    return DatabaseProblem::unknown;
}

// PRAGMA quick_check: the structure of every page, without the slower comparison of indexes with their tables.
// True or false when it ran; a check that could not read the file (an I/O error, a full disk) says nothing about
// damage and rethrows its error.
bool passesQuickCheck(Connection& c) {
    try {
        const QList<ResultRow> rows = c.customSelect(QStringLiteral("PRAGMA quick_check"));
        return rows.size() == 1 && rows.first().values().value(0).toText() == QStringLiteral("ok");
    } catch (const SqlError& e) {
        if (e.primaryCode() == SQLITE_CORRUPT || e.primaryCode() == SQLITE_NOTADB) return false;
        throw;
    }
}

// A folder's disk with less free space than this is taken to be full when a write fails on it.
constexpr qint64 kFullDiskBytes = 1024 * 1024;

// Whether an I/O failure on the connection (or on the file, when there is none) came from a full disk: the error
// SQLite saw beneath it, or no room left on the folder's disk.
bool fullDiskBehind(const SqlError& e, Connection* c, const QString& file) {
    if (e.primaryCode() == SQLITE_FULL) return true;
    if (e.primaryCode() != SQLITE_IOERR && e.primaryCode() != SQLITE_CANTOPEN) return false;
    if (c) {
        const int system = sqlite3_system_errno(c->handle());
        if (system == ENOSPC || system == EDQUOT) return true;
    }
    const qint64 available = QStorageInfo(QFileInfo(file).absolutePath()).bytesAvailable();
    return available >= 0 && available < kFullDiskBytes;
}

// The problem behind an SQLite failure during the open; `c` is the connection when the file did open.
DatabaseProblem openProblemOf(const SqlError& e, Connection* c, const QString& file) {
    switch (e.primaryCode()) {
        case SQLITE_NOTADB: return DatabaseProblem::notADatabase;
        case SQLITE_CORRUPT: return DatabaseProblem::damaged;
        default: break;
    }
    if (fullDiskBehind(e, c, file)) return DatabaseProblem::diskFull;
    if (const std::optional<DatabaseProblem> found = fileSystemProblem(file)) return *found;
    if (e.primaryCode() == SQLITE_READONLY) return DatabaseProblem::readOnlyFile;
    // An I/O error is the disk's or the system's, not a sign of damage; only a check that ran can say that.
    if (c && e.primaryCode() != SQLITE_IOERR) {
        try {
            if (!passesQuickCheck(*c)) return DatabaseProblem::damaged;
        } catch (const SqlError&) {
        }
    }
    return DatabaseProblem::unknown;
}

// The files beside the database that SQLite makes, and the database itself: those a failed open made are removed,
// so that a start on a full disk leaves the folder as it found it.
const char* const kCompanionSuffixes[] = {"", "-wal", "-shm", "-journal"};

QList<bool> presentFiles(const QString& file) {
    QList<bool> present;
    for (const char* suffix : kCompanionSuffixes) present << QFileInfo::exists(file + QLatin1String(suffix));
    return present;
}

// After a failed open (its connection closed): removes what was not there before it. The database file and its
// -wal only when empty (a -wal with frames may hold the only copy of a write), the -shm always: it is an index of
// the -wal that SQLite rebuilds, and no connection holds it now.
void removeWhatTheOpenMade(const QString& file, const QList<bool>& before) {
    for (int i = 0; i < int(std::size(kCompanionSuffixes)); ++i) {
        if (before.value(i)) continue;
        const QString path = file + QLatin1String(kCompanionSuffixes[i]);
        const QFileInfo info(path);
        if (!info.isFile()) continue;
        const bool shm = std::strcmp(kCompanionSuffixes[i], "-shm") == 0;
        if (shm || info.size() == 0) QFile::remove(path);
    }
}

quint32 bigEndian(const QByteArray& b, int at, int bytes) {
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | quint8(b.at(at + i));
    return v;
}
}  // namespace

TvlDatabase::TvlDatabase(Options options)
    : options_(std::move(options)),
      clock_(options_.clock ? options_.clock : systemClock()),
      foodSearchCache_(std::make_unique<FoodSearchCache>()) {}

TvlDatabase::TvlDatabase(std::optional<QString> foodLibraryPath)
    : TvlDatabase(Options{std::move(foodLibraryPath), QString()}) {}

TvlDatabase::~TvlDatabase() { close(); }

QString TvlDatabase::requestedDirectory() const {
    if (!options_.directory.isEmpty()) return options_.directory;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString TvlDatabase::databaseDirectory() const {
    const QString dir = requestedDirectory();
    if (dir.isEmpty()) throw StateError(QStringLiteral("The application-support directory is not available"));
    if (!makePrivateFolder(dir)) throw StateError(QStringLiteral("Could not create the directory ") + dir);
    return QDir(dir).absolutePath();
}

QString TvlDatabase::databaseFile() const {
    return QDir(databaseDirectory()).filePath(QString::fromLatin1(kFileName));
}

void TvlDatabase::keepFilesPrivate() const {
    // SQLite creates the database with 0644 less the umask and gives its -wal, -shm and journal files the database
    // file's own mode; an owner-only database file made before the first open therefore keeps all of them private.
    // The process umask is left alone: it would also apply to the exports and reports the user saves elsewhere,
    // and it cannot be changed for one thread. Folders and files from earlier versions are tightened here too.
    // A file that cannot be made here is left to the open that follows, which reports it with SQLite's reason.
    int open = makePrivateFile(databaseFile()) ? 0 : 1;
    open += restrictTreeToOwner(databaseDirectory());
    if (open > 0) qWarning("%d entries of the data folder could not be made private to the owner", open);
}

void TvlDatabase::checkLength(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return;  // the open that follows says why
    const QByteArray header = f.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0"))) return;
    // A write that is not yet checkpointed may stand in a -wal or a journal beside the file; SQLite reads those.
    for (const char* suffix : {"-wal", "-journal"})
        if (QFileInfo(file + QLatin1String(suffix)).size() > 0) return;
    const quint32 pageSize = bigEndian(header, 16, 2) == 1 ? 65536 : bigEndian(header, 16, 2);
    const quint32 changeCounter = bigEndian(header, 24, 4);
    const quint32 pages = bigEndian(header, 28, 4);
    // The page count is valid only while the counter it was written with matches the file's.
    if (pages == 0 || bigEndian(header, 92, 4) != changeCounter) return;
    const qint64 expected = qint64(pages) * pageSize;
    if (f.size() < expected) {
        throw DatabaseOpenError(DatabaseProblem::damaged,
                                QStringLiteral("The database file is %1 bytes long, but its header says %2: it was cut "
                                               "short")
                                    .arg(f.size())
                                    .arg(expected),
                                file);
    }
}

void setDataFolderGate(std::function<void()> gate) {
    DataFolderGate& g = dataFolderGate();
    const std::lock_guard<std::mutex> lock(g.mutex);
    g.wait = std::move(gate);
}

void passDataFolderGate() {
    std::function<void()> wait;
    {
        DataFolderGate& g = dataFolderGate();
        const std::lock_guard<std::mutex> lock(g.mutex);
        wait = g.wait;
    }
    if (wait) wait();
}

std::unique_ptr<Connection> TvlDatabase::openConnection() {
    passDataFolderGate();
    QString file;
    try {
        file = databaseFile();
    } catch (const StateError& e) {
        const QString dir = requestedDirectory();
        throw DatabaseOpenError(dir.isEmpty() ? DatabaseProblem::unknown : missingFolderProblem(dir), e.message(),
                                dir);
    }
    const QList<bool> before = presentFiles(file);
    try {
        keepFilesPrivate();
        return openChecked(file);
    } catch (...) {
        removeWhatTheOpenMade(file, before);
        throw;
    }
}

bool TvlDatabase::startFromTemplate(const QString& file) const {
    if (!options_.schemaTemplate) return false;
    const QFileInfo info(file);
    // Only a file made for this open: an existing database, or a journal a crashed create left, goes to SQLite.
    if (!info.isFile() || info.size() != 0) return false;
    for (const char* suffix : {"-journal", "-wal"})
        if (QFileInfo::exists(file + QLatin1String(suffix))) return false;
    // Unpacked in memory and written in one piece: unpacked into the file, each of its few hundred runs of bytes
    // would be a write of its own.
    QBuffer image;
    image.open(QIODevice::WriteOnly);
    const bool unpacked = options_.schemaTemplate(image);
    // Written aside and renamed over the empty file (whose owner-only mode it keeps), so that a failed or
    // interrupted write leaves the empty file, never a part of a database.
    QSaveFile out(file);
    if (!unpacked || !out.open(QIODevice::WriteOnly) || out.write(image.data()) != image.size() || !out.commit()) {
        // Not committed, what was written aside goes with `out`.
        qWarning("The new database was made without its template: %s",
                 qPrintable(out.error() == QFileDevice::NoError ? QStringLiteral("the template could not be unpacked")
                                                                 : out.errorString()));
        return false;
    }
    return true;
}

std::unique_ptr<Connection> TvlDatabase::openChecked(const QString& file) {
    std::unique_ptr<Connection> c;
    try {
        checkLength(file);
        startFromTemplate(file);
        c = Connection::open(file);
        if (options_.configureConnection) options_.configureConnection(*c);
        const std::optional<int> starting = checkBeforeWriting(*c, file);
        if (starting != kSchemaVersion) {
            // Create or upgrade, and record the version, in one transaction: a failure leaves the file as it was.
            c->transaction([&] {
                if (starting) {
                    onUpgrade(*c, *starting);
                } else {
                    createSchema(*c);
                }
                c->customStatement(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
            });
        }
        beforeOpen(*c);
        // From here a damaged page is met only by the statement that reads it; it is reported once.
        c->setFailureHook([this, file](const SqlError& e) {
            if (e.primaryCode() != SQLITE_CORRUPT && e.primaryCode() != SQLITE_NOTADB) return;
            // The attached food library is a file of its own, read only under its schema name; damage there is
            // the library's, not the user's data.
            if (e.statement().contains(QLatin1String("library."))) return;
            if (damageReported_.exchange(true) || !options_.onDamage) return;
            options_.onDamage(DatabaseOpenError(DatabaseProblem::damagedPage, e.message(), file));
        });
        return c;
    } catch (const DatabaseOpenError&) {
        throw;
    } catch (const SqlError& e) {
        const DatabaseProblem problem = openProblemOf(e, c.get(), file);
        throw DatabaseOpenError(problem, e.message(),
                                problem == DatabaseProblem::readOnlyFolder ? QFileInfo(file).absolutePath() : file);
    } catch (const std::exception& e) {
        throw DatabaseOpenError(DatabaseProblem::unknown, QString::fromUtf8(e.what()), file);
    }
}

std::optional<int> TvlDatabase::checkBeforeWriting(Connection& c, const QString& file) {
    // Reading the header is the first read: a file that is not a database fails here with SQLITE_NOTADB.
    const qint64 recorded = c.selectValue(QStringLiteral("PRAGMA user_version")).toInteger();
    if (recorded > kSchemaVersion) {
        throw DatabaseOpenError(DatabaseProblem::newerVersion,
                                QStringLiteral("This database was written by a newer version of Tarvolin (schema %1); "
                                               "this version reads schema %2.")
                                    .arg(recorded)
                                    .arg(kSchemaVersion),
                                file);
    }
    if (c.isReadOnly()) {
        throw DatabaseOpenError(DatabaseProblem::readOnlyFile, QStringLiteral("The database file is read-only"), file);
    }
    QSet<QString> tables;
    for (const ResultRow& row : c.customSelect(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'")))
        tables.insert(row.values().value(0).toText());
    if (recorded == 0) {
        // Every file this program made records its version in the transaction that made its tables.
        if (!tables.isEmpty()) {
            throw DatabaseOpenError(DatabaseProblem::notADatabase,
                                    QStringLiteral("The file holds tables but no schema version: it is not a Tarvolin "
                                                   "database"),
                                    file);
        }
        return std::nullopt;
    }
    QStringList missing;
    // By name only: the table objects are made as statements first need them, not all of them at every open.
    for (const char* name : schemaEntityNames()) {
        bool addedLater = false;
        for (const AddedTable& added : kAddedTables)
            addedLater = addedLater || (recorded < added.bound && std::strcmp(name, added.name) == 0);
        if (!addedLater && !tables.contains(QLatin1String(name))) missing << QLatin1String(name);
    }
    if (!missing.isEmpty()) {
        throw DatabaseOpenError(DatabaseProblem::damaged,
                                QStringLiteral("The database lacks tables of its version: ") +
                                    missing.join(QStringLiteral(", ")),
                                file);
    }
    // The quick check reads every page, so it runs only where the open is about to rewrite the schema: a file that
    // is at the current version goes straight on, and SQLite reports a damaged page when it meets one.
    if (recorded < kSchemaVersion && !passesQuickCheck(c)) {
        throw DatabaseOpenError(DatabaseProblem::damaged, QStringLiteral("The database failed its quick check"), file);
    }
    return int(recorded);
}

void TvlDatabase::createSchema(Connection& c) const {
    for (const TableInfo* table : allSchemaEntities()) c.customStatement(table->createTableStatement());
    createFullTextSearch(c);
    createIndexes(c);
}

void TvlDatabase::createFullTextSearch(Connection& c) {
    for (const char* name : kFullTextTables) {
        const QString t = QLatin1String(name);
        const QString fts = t + QStringLiteral("_fts");
        c.customStatement(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(search_text, content=%2, "
                                         "content_rowid=rowid, tokenize=\"porter unicode61 remove_diacritics 2\")")
                              .arg(fts, t));
        c.customStatement(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_ai AFTER INSERT ON %2 BEGIN INSERT INTO "
                                         "%1(rowid, search_text) VALUES (new.rowid, new.search_text); END")
                              .arg(fts, t));
        c.customStatement(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_ad AFTER DELETE ON %2 BEGIN INSERT INTO "
                                         "%1(%1, rowid, search_text) VALUES ('delete', old.rowid, old.search_text); END")
                              .arg(fts, t));
        c.customStatement(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_au AFTER UPDATE ON %2 BEGIN INSERT INTO "
                                         "%1(%1, rowid, search_text) VALUES ('delete', old.rowid, old.search_text); "
                                         "INSERT INTO %1(rowid, search_text) VALUES (new.rowid, new.search_text); END")
                              .arg(fts, t));
    }
}

void TvlDatabase::createIndexes(Connection& c) {
    for (const IndexSpec& index : kIndexes) createIndex(c, index);
}

QList<int> TvlDatabase::upgradeStepsFrom(int from) {
    QList<int> steps;
    for (int bound : kUpgradeBounds) {
        if (from < bound) steps << bound;
    }
    return steps;
}

void TvlDatabase::onUpgrade(Connection& c, int from) {
    for (int bound : upgradeStepsFrom(from)) applyUpgradeStep(c, bound);
}

void TvlDatabase::applyUpgradeStep(Connection& c, int bound) {
    const auto add = [&c](const TableInfo& table, std::initializer_list<const char*> columns) {
        for (const char* column : columns) c.customStatement(table.addColumnStatement(QLatin1String(column)));
    };
    // The step's new tables come first: the rest of a step may fill them.
    for (const AddedTable& added : kAddedTables) {
        if (added.bound != bound) continue;
        for (const TableInfo* table : allSchemaEntities()) {
            if (table->entityName() == QLatin1String(added.name)) c.customStatement(table->createTableStatement());
        }
    }
    switch (bound) {
        case 2: add(appSettings(), {"theme_name", "experience_mode"}); break;
        case 3:
            add(foodLogItems(), {"ad_hoc_label", "ad_hoc_kcal", "ad_hoc_protein_g", "ad_hoc_carb_g", "ad_hoc_fat_g"});
            break;
        case 4: add(recipes(), {"typed_kcal", "typed_protein_g", "typed_carb_g", "typed_fat_g"}); break;
        case 5: add(healthConditions(), {"kind"}); break;
        case 6: copyFavouriteFoods(c); break;
        case 7: add(appSettings(), {"chart_palette", "always_show_focus"}); break;
        case 8:
            add(coachProfiles(), {"quiet_after_days", "quiet_requires_nothing_booked", "quiet_includes_never_seen"});
            break;
        case 9: add(checkInTemplates(), {"purpose"}); break;
        case 14: add(macroGoals(), {"source"}); break;
        case 13: add(measurementPhotos(), {"is_before"}); break;
        case 12:
        case 11: break;
        case 10: runMeasurementBackfill(c, clock_->nowMs()); break;
        case 15:
            keepOnePrimaryProfile(c, clock_->nowMs());
            createIndex(c, indexNamed(kOnePrimaryProfileIndex));
            break;
        default: throw StateError(QStringLiteral("No upgrade step for version %1").arg(bound));
    }
}

void TvlDatabase::copyFavouriteFoods(Connection& c) {
    const QList<ResultRow> favourites =
        c.customSelect(QStringLiteral("SELECT uuid FROM foods WHERE is_favourite = 1 AND deleted_at IS NULL"));
    const qint64 now = clock_->nowMs();
    for (const ResultRow& row : favourites) {
        c.insertOrIgnore(foodFavourites(),
                         FoodFavouritesCompanion::insert(newUuid(), now, now, row.readText(QStringLiteral("uuid"))));
    }
}

void runMeasurementBackfill(Connection& c, qint64 now) {
    c.customStatement(QStringLiteral("UPDATE measurement_definitions SET name = 'Left bicep', updated_at = ? WHERE "
                                     "builtin_key = 'upper_arm_left' AND provenance = 'builtin' AND name = 'Left upper "
                                     "arm'"),
                      {SqlValue(now)});
    c.customStatement(QStringLiteral("UPDATE measurement_definitions SET name = 'Right bicep', updated_at = ? WHERE "
                                     "builtin_key = 'upper_arm_right' AND provenance = 'builtin' AND name = 'Right "
                                     "upper arm'"),
                      {SqlValue(now)});
    c.customStatement(
        QStringLiteral(
            "INSERT INTO measurement_definitions (uuid, created_at, updated_at, profile_uuid, builtin_key, name, "
            "quantity_kind, canonical_unit, enabled, sort_order, provenance) SELECT lower(hex(randomblob(4))) || '-' "
            "|| lower(hex(randomblob(2))) || '-4' || substr(lower(hex(randomblob(2))), 2) || '-a' || "
            "substr(lower(hex(randomblob(2))), 2) || '-' || lower(hex(randomblob(6))), ?, ?, p.uuid, 'chest_under', "
            "'Under bust', 'length', 'cm', 0, (SELECT COALESCE(MAX(sort_order), 0) + 1 FROM measurement_definitions d2 "
            "WHERE d2.profile_uuid = p.uuid), 'builtin' FROM user_profiles p WHERE NOT EXISTS (SELECT 1 FROM "
            "measurement_definitions d WHERE d.profile_uuid = p.uuid AND d.builtin_key = 'chest_under')"),
        {SqlValue(now), SqlValue(now)});
}

void TvlDatabase::beforeOpen(Connection& c) {
    c.customStatement(QStringLiteral("PRAGMA foreign_keys = ON"));
    c.customSelect(QStringLiteral("PRAGMA journal_mode = WAL"));
    c.customStatement(QStringLiteral("PRAGMA synchronous = NORMAL"));
    c.customStatement(QStringLiteral("PRAGMA temp_store = MEMORY"));
    attachFoodLibrary(c);
    // On every open, so that a file which lost its settings row gets it back instead of failing each start.
    const qint64 now = clock_->nowMs();
    c.insertOrIgnore(appSettings(), AppSettingsCompanion::insert(QString::fromLatin1(kSettingsUuid), now, now));
}

void TvlDatabase::attachFoodLibrary(Connection& c) {
    libraryAttached_ = false;
    foodSearchCache_->forgetLibrary();
    if (!options_.foodLibraryPath) return;
    const QString path = *options_.foodLibraryPath;
    if (!QFileInfo(path).isFile()) return;
    try {
        // Immutable: the library is replaced only by a rename, so nothing changes under the attached file, and
        // no statement pays for locking it or checking it for changes.
        c.customStatement(QStringLiteral("ATTACH DATABASE ? AS library"), {SqlValue(Connection::immutableUri(path))});
        c.customSelect(QStringLiteral("SELECT 1 FROM library.foods LIMIT 1"));
        libraryAttached_ = true;
    } catch (const SqlError&) {
        libraryAttached_ = false;
    }
}

}  // namespace tvl
