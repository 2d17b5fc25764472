/*
 * Turns one profile's records into spreadsheets and packs finished sheets into a zip archive held
 * in memory. A request names the wanted sheets by key; a single database job walks the fixed key
 * list and calls one builder per wanted key, each of which queries its tables and fills rows whose
 * cells match the headings by position. The food log differs from the rest, since its nutrient
 * figures come from the nutrition repository instead of the query. Packing is a separate later
 * step that takes the sheets, adds a readme listing them, and needs no database.
 */
#include "data/transfer/data_export.h"

#include "data/repositories/nutrition/nutrition_repository.h"

#include "platform/sql/connection.h"
#include "platform/zip/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tvl {

namespace {

// Keeps the stored type, so integers and reals reach the sheet as numbers and a null as an empty
// cell. Whatever is none of these is written as text.
ExportCell cellOf(const SqlValue& v) {
    if (v.isNull()) return std::monostate{};
    if (v.isInteger()) return v.integer();
    if (v.isReal()) return v.real();
    return v.toText();
}

QString dateText(qint64 ms) {
    const QDate d = QDateTime::fromMSecsSinceEpoch(ms).date();
    // The year is written as a plain number without padding and only month and day go through the
    // format, so 5 March 2024 gives "2024" followed by "-03-05". The day is the one in the local
    // time zone.
    return QString::number(d.year()) + d.toString(QStringLiteral("-MM-dd"));
}

QString dateTimeText(qint64 ms) {
    return dateText(ms) + QDateTime::fromMSecsSinceEpoch(ms).time().toString(QStringLiteral(" HH:mm"));
}

QString isoLocal(qint64 ms) {
    // Local time to the millisecond with no zone offset in the text, for example
    // "2024-03-05T07:08:09.010". The readme uses the same form for its own timestamp.
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

ExportCell optionalDate(const ResultRow& r, const QString& label) {
    const std::optional<qint64> ms = r.readOptionalInt(label);
    // Both branches are wrapped in ExportCell because a text and an empty state have no common
    // type for the conditional to take.
    return ms ? ExportCell(dateText(*ms)) : ExportCell(std::monostate{});
}

QString yesNo(bool v) { return v ? QStringLiteral("yes") : QStringLiteral("no"); }

// Divides a stored number, keeping an absent value absent.
ExportCell divided(const SqlValue& v, double by) {
    // The null test comes first so that a missing figure stays an empty cell and isn't turned into
    // a number. Dividing as a real keeps fractions: 90 seconds divided by 60 gives 1.5 minutes.
    if (v.isNull()) return std::monostate{};
    return v.toReal() / by;
}

ExportSheet measurements(Connection& c, const QString& profile) {
    ExportSheet s{QStringLiteral("measurements.csv"),
                  {"Date", "Measurement", "Value", "Unit", "Second value", "Recorded by", "Notes"},
                  {}};
    // The join leaves out a record whose definition row doesn't exist. Only the record's own
    // deletion mark is tested, so readings of a definition that was marked deleted are still
    // exported under its name. The context column fills the "Recorded by" heading.
    for (const ResultRow& r : c.customSelect(
             QStringLiteral("SELECT r.recorded_at AS at, d.name AS name, d.canonical_unit AS unit, r.value AS value, "
                            "r.value_secondary AS secondary, r.context AS context, r.notes AS notes FROM "
                            "measurement_records r JOIN measurement_definitions d ON d.uuid = r.definition_uuid WHERE "
                            "r.profile_uuid = ? AND r.deleted_at IS NULL ORDER BY r.recorded_at DESC, d.name COLLATE "
                            "NOCASE"),
             {profile}))
        s.rows.append({dateText(r.readInt(QStringLiteral("at"))), cellOf(r.at(QStringLiteral("name"))),
                       cellOf(r.at(QStringLiteral("value"))), cellOf(r.at(QStringLiteral("unit"))),
                       cellOf(r.at(QStringLiteral("secondary"))), cellOf(r.at(QStringLiteral("context"))),
                       cellOf(r.at(QStringLiteral("notes")))});
    return s;
}

// One row per diary item, newest day first, items in the diary's order, with the figures the diary shows for it.
ExportSheet foodLog(Connection& c, const TvlDatabase& db, const QString& profile) {
    ExportSheet s{QStringLiteral("food-log.csv"),
                  {"Date", "Meal", "Item", "Kind", "Quantity", "Grams", "Energy (kcal)", "Protein (g)",
                   "Carbohydrate (g)", "Fat (g)", "Notes"},
                  {}};
    // The uuids of the profile's undeleted logs are gathered first because the diary computation
    // takes a list of logs. The filter is the same as that of the main query below, so both look
    // at the same logs.
    QStringList logs;
    for (const ResultRow& r : c.customSelect(
             QStringLiteral("SELECT uuid FROM food_logs WHERE profile_uuid = ? AND deleted_at IS NULL"), {profile}))
        logs << r.readText(QStringLiteral("uuid"));
    // Nutrients by item uuid, filled once here so that the row loop only looks them up and doesn't
    // run a computation per row.
    QHash<QString, NutrientMap> figures;
    for (const DiaryItem& item : NutritionRepository::diaryItemsOn(c, db, logs))
        figures.insert(item.item.uuid, item.nutrients);

    // A log without undeleted items yields no row. Recipes and foods are joined with LEFT JOIN
    // because an item may refer to just one of them or to neither, and an inner join would drop
    // such items. Their deletion marks aren't tested, so an item keeps the name of a recipe or
    // food that was marked deleted since.
    const QString sql = QStringLiteral(
        "SELECT l.for_date AS day, i.uuid AS item_uuid, i.slot AS slot, i.ad_hoc_label AS ad_hoc, "
        "i.recipe_uuid AS recipe_uuid, r.name AS recipe, f.name AS food, i.quantity AS quantity, "
        "i.grams_resolved AS grams, i.notes AS notes "
        "FROM food_logs l JOIN food_log_items i ON i.food_log_uuid = l.uuid AND i.deleted_at IS NULL "
        "LEFT JOIN recipes r ON r.uuid = i.recipe_uuid LEFT JOIN foods f ON f.uuid = i.food_uuid "
        "WHERE l.profile_uuid = ? AND l.deleted_at IS NULL ORDER BY l.for_date DESC, i.sort_order, i.logged_at");
    for (const ResultRow& r : c.customSelect(sql, {profile})) {
        // The kind is decided in order: an item with an ad hoc label is a quick entry even if it
        // also carries a recipe uuid, then a recipe uuid makes it a recipe, and what remains
        // counts as a food.
        const bool quick = !r.at(QStringLiteral("ad_hoc")).isNull();
        const bool recipe = !quick && !r.at(QStringLiteral("recipe_uuid")).isNull();
        // An item with no computed figures gets an empty map here, which leaves its nutrient cells
        // empty and still exports the row.
        const NutrientMap nutrients = figures.value(r.readText(QStringLiteral("item_uuid")));
        // Tells an unknown amount from a zero one: the test is on presence, so a known 0 is
        // written as 0 and an amount that isn't there gives an empty cell.
        auto figure = [&nutrients](const QString& key) -> ExportCell {
            if (const std::optional<double> amount = nutrientAt(nutrients, key)) return *amount;
            return std::monostate{};
        };
        // The name of a recipe or food is read as optional because the LEFT JOIN gives null when
        // the row it points to is gone. The label is then an empty text, while the kind column
        // still says what the item was.
        const QString label = quick    ? r.readText(QStringLiteral("ad_hoc"))
                              : recipe ? r.readOptionalText(QStringLiteral("recipe")).value_or(QString())
                                       : r.readOptionalText(QStringLiteral("food")).value_or(QString());
        // Grams are left empty for a quick entry whatever is stored, while its quantity is written
        // as it stands.
        s.rows.append({dateText(r.readInt(QStringLiteral("day"))), cellOf(r.at(QStringLiteral("slot"))), label,
                       QString(quick ? QStringLiteral("quick entry") : recipe ? QStringLiteral("recipe")
                                                                               : QStringLiteral("food")),
                       cellOf(r.at(QStringLiteral("quantity"))),
                       quick ? ExportCell(std::monostate{}) : cellOf(r.at(QStringLiteral("grams"))),
                       figure(nutrient::energyKcal), figure(nutrient::protein), figure(nutrient::carbohydrate),
                       figure(nutrient::fat), cellOf(r.at(QStringLiteral("notes")))});
    }
    return s;
}

ExportSheet sets(Connection& c, const QString& profile) {
    ExportSheet s{QStringLiteral("sets.csv"),
                  {"Date", "Exercise", "Set", "Kind", "Load (kg)", "Reps", "RPE", "RIR", "Completed", "Notes"},
                  {}};
    // Each set is reached through its exercise session and that one's workout session, and a
    // deletion mark on any of the three removes it. The exercise's own mark isn't tested, so past
    // sets of a deleted exercise keep their name. The date is the start of the workout, shared by
    // all its sets.
    for (const ResultRow& r : c.customSelect(
             QStringLiteral("SELECT s.started_at AS at, e.name AS exercise, sl.set_number AS n, sl.set_kind AS kind, "
                            "sl.load_kg AS load, sl.reps AS reps, sl.rpe AS rpe, sl.rir AS rir, sl.completed AS "
                            "completed, sl.notes AS notes FROM set_logs sl JOIN exercise_sessions es ON es.uuid = "
                            "sl.exercise_session_uuid JOIN workout_sessions s ON s.uuid = es.session_uuid JOIN "
                            "exercises e ON e.uuid = es.exercise_uuid WHERE s.profile_uuid = ? AND s.deleted_at IS "
                            "NULL AND es.deleted_at IS NULL AND sl.deleted_at IS NULL ORDER BY s.started_at DESC, "
                            "es.sort_order, sl.set_number"),
             {profile}))
        s.rows.append({dateText(r.readInt(QStringLiteral("at"))), cellOf(r.at(QStringLiteral("exercise"))),
                       cellOf(r.at(QStringLiteral("n"))), cellOf(r.at(QStringLiteral("kind"))),
                       cellOf(r.at(QStringLiteral("load"))), cellOf(r.at(QStringLiteral("reps"))),
                       cellOf(r.at(QStringLiteral("rpe"))), cellOf(r.at(QStringLiteral("rir"))),
                       yesNo(r.at(QStringLiteral("completed")).toInteger() == 1), cellOf(r.at(QStringLiteral("notes")))});
    return s;
}

ExportSheet cardio(Connection& c, const QString& profile) {
    ExportSheet s{QStringLiteral("cardio.csv"),
                  {"Date", "Activity", "Duration (minutes)", "Distance (km)", "Average heart rate (bpm)",
                   "Maximum heart rate (bpm)", "Estimated energy (kcal)", "Notes"},
                  {}};
    // Duration and distance are stored in seconds and metres and converted when the row is built
    // to match the headings: 5400 seconds become 90 minutes and 5000 metres become 5 km. A session
    // without a distance leaves that cell empty.
    for (const ResultRow& r : c.customSelect(
             QStringLiteral("SELECT c.started_at AS at, e.name AS exercise, c.duration_seconds AS seconds, "
                            "c.distance_metres AS metres, c.average_heart_rate AS avg_hr, c.max_heart_rate AS max_hr, "
                            "c.estimated_energy_kcal AS kcal, c.notes AS notes FROM cardio_logs c JOIN exercises e ON "
                            "e.uuid = c.exercise_uuid WHERE c.profile_uuid = ? AND c.deleted_at IS NULL ORDER BY "
                            "c.started_at DESC"),
             {profile}))
        s.rows.append({dateText(r.readInt(QStringLiteral("at"))), cellOf(r.at(QStringLiteral("exercise"))),
                       divided(r.at(QStringLiteral("seconds")), 60), divided(r.at(QStringLiteral("metres")), 1000),
                       cellOf(r.at(QStringLiteral("avg_hr"))), cellOf(r.at(QStringLiteral("max_hr"))),
                       cellOf(r.at(QStringLiteral("kcal"))), cellOf(r.at(QStringLiteral("notes")))});
    return s;
}

ExportSheet goals(Connection& c, const QString& profile) {
    ExportSheet s{QStringLiteral("goals.csv"),
                  {"Title", "Kind", "Start", "Current", "Target", "Unit", "Started", "Target date", "Achieved", "Notes"},
                  {}};
    for (const ResultRow& r : c.customSelect(
             QStringLiteral("SELECT title AS title, goal_kind AS kind, start_value AS start, current_value AS current, "
                            "target_value AS target, unit AS unit, start_date AS started, target_date AS due, "
                            "achieved AS achieved, achieved_at AS achieved_at, notes AS notes FROM user_goals WHERE "
                            "profile_uuid = ? AND deleted_at IS NULL ORDER BY created_at DESC"),
             {profile})) {
        // The cell has three outcomes. The flag decides first, so a goal not marked achieved reads
        // "no" even if a date is stored; an achieved goal shows its date, or "yes" when no date
        // was recorded.
        ExportCell achieved = QStringLiteral("no");
        if (r.at(QStringLiteral("achieved")).toInteger() != 0) {
            const std::optional<qint64> at = r.readOptionalInt(QStringLiteral("achieved_at"));
            achieved = at ? dateText(*at) : QStringLiteral("yes");
        }
        s.rows.append({cellOf(r.at(QStringLiteral("title"))), cellOf(r.at(QStringLiteral("kind"))),
                       cellOf(r.at(QStringLiteral("start"))), cellOf(r.at(QStringLiteral("current"))),
                       cellOf(r.at(QStringLiteral("target"))), cellOf(r.at(QStringLiteral("unit"))),
                       optionalDate(r, QStringLiteral("started")), optionalDate(r, QStringLiteral("due")), achieved,
                       cellOf(r.at(QStringLiteral("notes")))});
    }
    return s;
}

ExportSheet medical(Connection& c, const QString& profile) {
    ExportSheet s{QStringLiteral("medical.csv"), {"Name", "Kind", "Current", "Since", "Notes"}, {}};
    // Conditions that are no longer active are exported too, and the "Current" column tells them
    // apart.
    for (const ResultRow& r : c.customSelect(
             QStringLiteral("SELECT name AS name, kind AS kind, active AS active, diagnosed_at AS since, notes AS notes "
                            "FROM health_conditions WHERE profile_uuid = ? AND deleted_at IS NULL ORDER BY name "
                            "COLLATE NOCASE"),
             {profile}))
        s.rows.append({cellOf(r.at(QStringLiteral("name"))), cellOf(r.at(QStringLiteral("kind"))),
                       yesNo(r.at(QStringLiteral("active")).toInteger() != 0), optionalDate(r, QStringLiteral("since")),
                       cellOf(r.at(QStringLiteral("notes")))});
    return s;
}

ExportSheet labs(Connection& c, const QString& profile) {
    ExportSheet s{QStringLiteral("labs.csv"),
                  {"collected (ISO 8601)", "panel", "laboratory", "provider", "test", "value", "value (text)", "unit",
                   "reference low", "reference high", "flag (from the lab report)", "notes"},
                  {}};
    // One row per result, with the panel's details repeated on each. A panel without undeleted
    // results doesn't appear, because the join needs a result.
    for (const ResultRow& r : c.customSelect(
             QStringLiteral("SELECT p.collected_at AS collected_at, p.name AS panel_name, p.laboratory AS laboratory, "
                            "p.provider AS provider, r.name AS test_name, r.value AS value, r.text_value AS value_text, "
                            "r.unit AS unit, r.reference_low AS reference_low, r.reference_high AS reference_high, "
                            "r.flag AS flag, r.notes AS notes FROM lab_panels p JOIN lab_results r ON r.panel_uuid = "
                            "p.uuid AND r.deleted_at IS NULL WHERE p.profile_uuid = ? AND p.deleted_at IS NULL ORDER "
                            "BY p.collected_at DESC, r.sort_order, r.name"),
             {profile})) {
        // The collection time goes in first and needs its own formatting; the other eleven cells
        // are copied unchanged by the loop. Its label list has to follow the order of the headings
        // after the first.
        QList<ExportCell> row{isoLocal(r.readInt(QStringLiteral("collected_at")))};
        for (const char* label : {"panel_name", "laboratory", "provider", "test_name", "value", "value_text", "unit",
                                  "reference_low", "reference_high", "flag", "notes"})
            row.append(cellOf(r.at(QString::fromLatin1(label))));
        s.rows.append(row);
    }
    return s;
}

ExportSheet exportFasting(Connection& c, const QString& profile) {
    ExportSheet s{QStringLiteral("fasting.csv"),
                  {"Started", "Ended", "Kind", "Goal (hours)", "Actual (hours)", "Reached goal", "Notes"},
                  {}};
    for (const ResultRow& r : c.customSelect(
             QStringLiteral("SELECT started_at AS started, ended_at AS ended, kind AS kind, goal_seconds AS goal, "
                            "reached_goal AS reached, notes AS notes FROM fasting_sessions WHERE profile_uuid = ? AND "
                            "deleted_at IS NULL ORDER BY started_at DESC"),
             {profile})) {
        const qint64 started = r.readInt(QStringLiteral("started"));
        const std::optional<qint64> ended = r.readOptionalInt(QStringLiteral("ended"));
        // A fast still running has no end, so both its end and its actual hours stay empty. The
        // goal is stored in seconds and the times in milliseconds, hence the two divisors: a goal
        // of 57600 gives 16 hours, and times 59400000 apart give 16.5. Whether the goal was
        // reached comes from the stored flag and isn't worked out from these hours.
        s.rows.append({dateTimeText(started), ended ? ExportCell(dateTimeText(*ended)) : ExportCell(std::monostate{}),
                       cellOf(r.at(QStringLiteral("kind"))), divided(r.at(QStringLiteral("goal")), 3600),
                       ended ? ExportCell(double(*ended - started) / 3600000.0) : ExportCell(std::monostate{}),
                       yesNo(r.at(QStringLiteral("reached")).toInteger() != 0), cellOf(r.at(QStringLiteral("notes")))});
    }
    return s;
}

using Builder = ExportSheet (*)(Connection&, const QString&);

// Maps a key to its builder, with fasting as the result for whatever matches none of the tests. A
// key added to sheetKeys therefore needs a branch here as well. "food-log" has none because its
// builder takes an extra argument and is chosen by the caller.
Builder builderOf(const QString& key) {
    if (key == QStringLiteral("measurements")) return measurements;
    if (key == QStringLiteral("sets")) return sets;
    if (key == QStringLiteral("cardio")) return cardio;
    if (key == QStringLiteral("goals")) return goals;
    if (key == QStringLiteral("medical")) return medical;
    if (key == QStringLiteral("labs")) return labs;
    return exportFasting;
}

}  // namespace

const QStringList& DataExport::sheetKeys() {
    // The order of this list is the order of the sheets in the result, and so in the readme and
    // the archive built from it.
    static const QStringList keys{"measurements", "food-log", "sets", "cardio", "goals", "medical", "labs", "fasting"};
    return keys;
}

QFuture<QList<ExportSheet>> DataExport::buildSheets(QString profileUuid, QSet<QString> keys) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, profileUuid, keys](Connection& c) {
        QList<ExportSheet> out;
        // Walks the fixed list and not the requested set, since a QSet has no dependable order. A
        // requested key that isn't in the list is ignored, and an empty set gives an empty result.
        for (const QString& key : sheetKeys()) {
            if (!keys.contains(key)) continue;
            // The food log reads the diary through the diary's own computation, which needs the database's tables.
            out.append(key == QStringLiteral("food-log") ? foodLog(c, *db, profileUuid)
                                                         : builderOf(key)(c, profileUuid));
        }
        return out;
    });
}

QString DataExport::readme(const QList<ExportSheet>& sheets, const QDateTime& now) {
    // The time is passed on as milliseconds, so it's shown in local time even if the caller's
    // value is in another zone.
    QString text = QStringLiteral("Tarvolin \u2014 data export\nWritten ") + isoLocal(now.toMSecsSinceEpoch()) +
                   QStringLiteral(
                       "\n\nThese files are for reading your data somewhere else. They cannot be imported back into "
                       "Tarvolin. If what you want is something you can restore from, use Backup in Settings "
                       "instead.\n\nEvery number is in the unit it is stored in, named in the column heading, "
                       "regardless of whether the app is showing you metric or US customary units.\n\nFiles:\n");
    // The count covers data rows only, as the headings are held apart from them. A sheet without
    // rows is still listed, with 0.
    for (const ExportSheet& s : sheets)
        text += QStringLiteral("  ") + s.fileName + QStringLiteral(" \u2014 ") + QString::number(s.rows.size()) +
                QStringLiteral(" rows\n");
    return text;
}

QByteArray DataExport::zipOf(const QList<ExportSheet>& sheets, const QDateTime& now) {
    // The writer works on a path, so the archive is built in a temporary folder and read back. The
    // folder is deleted with this object when the function returns or throws, so the bytes have to
    // be in memory by then.
    QTemporaryDir dir;
    if (!dir.isValid()) throw TvlError(QStringLiteral("Could not create a temporary folder."));
    const QString path = QDir(dir.path()).filePath(QStringLiteral("export.zip"));
    try {
        // The writer lives only inside the try block, so it's gone before the file is opened for
        // reading.
        ZipWriter zip(path);
        for (const ExportSheet& s : sheets) zip.addBytes(s.fileName, s.csv(), now);
        zip.addBytes(QStringLiteral("README.txt"), readme(sheets, now).toUtf8(), now);
        // Closed explicitly so that the archive is finished before it's read, and so that a
        // failure in finishing it is still caught below.
        zip.close();
    } catch (const ZipError& e) {
        // Callers see one error type for archive, folder and file failures, with the archive's own
        // message kept.
        throw TvlError(e.message());
    }
    // Declared after the folder and so destroyed before it, which closes the file first; Windows
    // won't remove a folder holding an open file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw TvlError(QStringLiteral("Could not read ") + path);
    return file.readAll();
}

}  // namespace tvl
