/*
 * Reads a profile's records into a portable package, compares a package with what the database
 * holds, and writes a package into a profile. The category readers serve all three paths: full
 * fields when building, keys alone when previewing or matching. An import runs from applyOn
 * through applyCategory, which settles what each record's strategy means, to one writer per
 * category. One ImportRun is shared by those steps and carries the target profile, the owners of
 * known uuids and the name look-ups; readOwners has to run for a category before uuidFor picks
 * uuids in it.
 */
#include "data/repositories/transfer/profile_transfer_repository.h"

#include "data/database/tables/common.h"
#include "data/database/tvl_database.h"
#include "data/repositories/nutrition/recipe_repository.h"
#include "platform/sql/connection.h"
#include "platform/text/text_cut.h"
#include "platform/errors.h"
#include "profile_tables.g.h"
#include "coaching_tables.g.h"
#include "platform/text/number_format.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tvl {

namespace {

using TransferJson = nlohmann::ordered_json;

// ---------------------------------------------------------------------------------------------------------------
// Values from rows into fields

std::string transferUtf8(const QString& s) { return s.toStdString(); }

// An empty object with room for a record's members, so that adding them does not grow it again and again.
TransferJson fieldsObject() {
    // The ordered JSON type keeps members in the order they are added, so a record's fields come
    // out in the order the readers below write them.
    TransferJson out = TransferJson::object();
    out.get_ptr<TransferJson::object_t*>()->reserve(16);
    return out;
}

// Child records gathered under their parent's uuid, each parent's as one JSON list.
class TransferGroups {
public:
    void add(const QString& parent, TransferJson child) {
        // operator[] puts a null value in for a parent met for the first time, and the next line
        // turns it into an array. Children then stay in the order they are added, which the ORDER
        // BY of the reader's query decides.
        TransferJson& list = lists_[parent];
        if (list.is_null()) list = TransferJson::array();
        list.push_back(std::move(child));
    }
    // The parent's list; an empty list when it has no children.
    TransferJson of(const QString& parent) const {
        // Returns a copy, so the group stays intact. A childless parent gets an empty array and
        // not null, so a session's "exercises" or a food's "servings" is written as a list even
        // when it has no entries.
        const auto it = lists_.constFind(parent);
        return it == lists_.constEnd() ? TransferJson::array() : *it;
    }

private:
    QHash<QString, TransferJson> lists_;
};

// The put helpers leave a member out when there is no value instead of writing null. Nothing is
// lost by that, because TransferFields::member treats a missing field and a null one alike.
void putText(TransferJson& out, const char* key, const std::optional<QString>& v) {
    if (v) out[key] = transferUtf8(*v);
}
void putInt(TransferJson& out, const char* key, const std::optional<qint64>& v) {
    if (v) out[key] = *v;
}
void putReal(TransferJson& out, const char* key, const std::optional<double>& v) {
    if (v) out[key] = *v;
}
void putBool(TransferJson& out, const char* key, const std::optional<bool>& v) {
    if (v) out[key] = *v;
}

// ---------------------------------------------------------------------------------------------------------------
// Fields into values: a missing or null field is nothing, a field of another kind than the column's stops the
// import; an integer column takes a number's whole part, and nothing when that lies outside 64 bits.

class TransferFields {
public:
    explicit TransferFields(const TransferJson& fields) : f_(fields) {}

    // Every getter of this class goes through here, which gives them one meaning of "nothing":
    // fields that are not an object, a key that is missing and a null value all yield nullptr. The
    // pointer leads into the record's own JSON and is valid only as long as that is.
    const TransferJson* member(const char* key) const {
        if (!f_.is_object()) return nullptr;
        const auto it = f_.find(key);
        return it == f_.end() || it->is_null() ? nullptr : &*it;
    }
    std::optional<QString> text(const char* key) const {
        const TransferJson* v = member(key);
        if (!v) return std::nullopt;
        // The kind is tested after absence, so an optional field may be left out freely while a
        // number where text belongs throws and ends the import.
        if (!v->is_string()) wrongKind(key);
        return QString::fromStdString(v->get_ref<const std::string&>());
    }
    std::optional<double> real(const char* key) const {
        const TransferJson* v = member(key);
        if (!v) return std::nullopt;
        if (!v->is_number()) wrongKind(key);
        const double d = v->get<double>();
        // A value that is not finite becomes nothing, so the writers use their default or store
        // NULL for it.
        if (!std::isfinite(d)) return std::nullopt;
        return d;
    }
    std::optional<qint64> integer(const char* key) const {
        const TransferJson* v = member(key);
        if (!v) return std::nullopt;
        if (!v->is_number()) wrongKind(key);
        // The JSON library also answers yes to is_number_integer for an unsigned number, so the
        // unsigned case has to come first. Otherwise a value above the signed maximum would be
        // converted to qint64 before its range was checked.
        if (v->is_number_unsigned()) {
            const quint64 u = v->get<quint64>();
            if (u > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
            return qint64(u);
        }
        if (v->is_number_integer()) return v->get<qint64>();
        // Fractions are cut towards zero: 12.9 gives 12 and -12.9 gives -12. A number such as 1e30
        // lies outside 64 bits and gives nothing.
        const double d = std::trunc(v->get<double>());
        // 2^63 is exact as a double, while the largest qint64 is not and would round up to it.
        // Hence the uneven test: 2^63 itself is refused, -2^63 is accepted, and the cast below
        // stays within range.
        constexpr double kTwo63 = 9223372036854775808.0;
        if (!std::isfinite(d) || d >= kTwo63 || d < -kTwo63) return std::nullopt;
        return qint64(d);
    }
    std::optional<bool> boolean(const char* key) const {
        const TransferJson* v = member(key);
        if (!v) return std::nullopt;
        if (!v->is_boolean()) wrongKind(key);
        return v->get<bool>();
    }
    // Unlike the scalar getters, list and object do not throw on another kind: a "sets" field
    // holding a number reads as no sets, and the parent record is still written.
    const TransferJson* list(const char* key) const {
        const TransferJson* v = member(key);
        return v && v->is_array() ? v : nullptr;
    }
    const TransferJson* object(const char* key) const {
        const TransferJson* v = member(key);
        return v && v->is_object() ? v : nullptr;
    }

private:
    [[noreturn]] static void wrongKind(const char* key) {
        // The message promises that nothing was imported. That rests on apply handing the whole
        // import to the database as one transaction, with this exception leaving its body.
        throw ArgumentError(QStringLiteral("A record of that package holds \"") + QString::fromLatin1(key) +
                            QStringLiteral("\" in a form this build does not read, so nothing was imported."));
    }
    // A reference, not a copy: the JSON passed in must outlive this reader. The writers keep to
    // that by building it over record.fields, or over an element of a list inside it, for the
    // length of a call or a loop step.
    const TransferJson& f_;
};

// The sql helpers turn an absent value into a default SqlValue, which is bound as NULL, so an
// optional field missing from a package leaves its column empty.
SqlValue sqlText(const std::optional<QString>& v) { return v ? SqlValue(*v) : SqlValue(); }
SqlValue sqlInt(const std::optional<qint64>& v) { return v ? SqlValue(*v) : SqlValue(); }
SqlValue sqlReal(const std::optional<double>& v) { return v ? SqlValue(*v) : SqlValue(); }
// Booleans are bound as the integers 1 and 0. There is no absent case here, so callers settle a
// default first or bind an empty SqlValue themselves.
SqlValue sqlBool(bool v) { return SqlValue(qint64(v ? 1 : 0)); }

// A name for a column with a length rule: trimmed, `fallback` when empty, cut to `max` UTF-16 code units without
// splitting a surrogate pair.
QString columnName(const std::optional<QString>& given, const QString& fallback, int max) {
    // Length is counted after trimming. With a max of 80, a name of 100 units is cut to at most 80
    // and trimmed once more, since the cut may fall just after a space; a name of blanks alone
    // gives the fallback.
    QString name = given ? given->trimmed() : QString();
    if (name.isEmpty()) name = fallback;
    if (name.size() > max) {
        name = leftWithoutSplitting(name, max).trimmed();
        if (name.isEmpty()) name = fallback;
    }
    return name;
}

// The stored form of a uuid: 36 lower-case characters.
bool wellFormedUuid(const QString& uuid) {
    // Hyphens must stand at 8, 13, 18 and 23 and the other 32 places must be 0-9 or a-f.
    // Upper-case letters fail, so such a uuid counts as malformed and its record is written under
    // a new one. readOwners relies on this alphabet when it builds its JSON list by hand.
    if (uuid.size() != 36) return false;
    bool nil = true;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = uuid[i].unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-') return false;
        } else if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')) {
            // Stays true only while every digit seen so far is zero; one other digit is enough to
            // make the uuid usable.
            nil = nil && c == u'0';
        } else {
            return false;
        }
    }
    return !nil;  // the nil uuid names no record
}

template <std::size_t N>
QString enumNameOr(const QString& text, const char* const (&names)[N], const char* fallback) {
    // The comparison is exact, including case: "warmUp" is kept, while "warmup" or an empty text
    // gives the fallback. Callers pass an empty text for a missing field, so missing and unknown
    // names end up the same.
    for (const char* name : names)
        if (text == QLatin1String(name)) return text;
    return QString::fromLatin1(fallback);
}

// The slots a diary entry can be imported under. writeFoodLogItem stores "other" for a name
// outside this list, so a slot added elsewhere has to be added here too or it is flattened on
// import.
constexpr const char* kMealSlots[] = {"breakfast", "lunch", "dinner", "snack", "preWorkout", "postWorkout", "other"};
constexpr const char* kVerificationLevels[] = {"analysed",   "manufacturerDeclared", "communityContributed",
                                               "calculated", "userEntered",          "unknown"};
constexpr const char* kSetKinds[] = {"warmUp",  "working",  "dropSet", "failure", "amrap",
                                     "emom",    "timed",    "restPause", "myoRep", "backoff",
                                     "topSet",  "pyramid",  "reversePyramid", "cluster"};

// Grams as they appear in a diary entry's natural key. With one decimal, two portions that differ
// by a few hundredths of a gram still count as the same entry.
QString diaryGrams(double grams) { return formatFixed(grams, 1); }

// ---------------------------------------------------------------------------------------------------------------
// Readers: one per category, in the shape a package carries; `keysOnly` reads what matching needs.

QList<PackageRecord> readMeasurements(Connection& c, const QString& profile, bool keysOnly) {
    // The definition is joined in because a package names it by key and name and not by its uuid
    // here. Records come oldest first with the rowid settling ties, which fixes which of several
    // equal keys hereFrom meets first.
    const QList<ResultRow> rows = c.customSelect(
        QStringLiteral("SELECT r.uuid AS uuid, r.recorded_at AS recorded_at, r.value AS value, "
                       "r.value_secondary AS value_secondary, r.value_tertiary AS value_tertiary, r.context AS context, "
                       "r.notes AS notes, d.name AS name, d.builtin_key AS builtin_key, "
                       "d.quantity_kind AS quantity_kind, d.canonical_unit AS canonical_unit, "
                       "d.higher_is_better AS higher_is_better FROM measurement_records r "
                       "JOIN measurement_definitions d ON d.uuid = r.definition_uuid "
                       "WHERE r.profile_uuid = ? AND r.deleted_at IS NULL ORDER BY r.recorded_at, r.rowid"),
        {profile});
    QList<PackageRecord> out;
    out.reserve(rows.size());
    for (const ResultRow& row : rows) {
        PackageRecord r;
        r.uuid = row.readText(QStringLiteral("uuid"));
        const QString name = row.readText(QStringLiteral("name"));
        const std::optional<QString> builtin = row.readOptionalText(QStringLiteral("builtin_key"));
        const qint64 at = row.readInt(QStringLiteral("recorded_at"));
        // A built-in definition is identified by its key, so a renamed one still matches; a user's
        // own one goes by its folded name. A definition named "Waist" measured at 1700000000000
        // gives "waist|1700000000000".
        r.naturalKey = (builtin ? *builtin : ProfileTransferRepository::foldName(name)) + QLatin1Char('|') +
                       QString::number(at);
        // For matching, uuid and natural key are enough. The label, time and fields stay unset,
        // which spares building JSON for rows that are only compared.
        if (!keysOnly) {
            const double value = row.readReal(QStringLiteral("value"));
            const QString unit = row.readText(QStringLiteral("canonical_unit"));
            r.label = name + QLatin1Char(' ') + ProfileTransferRepository::trimNumber(value) + QLatin1Char(' ') + unit;
            r.recordedAt = at;
            TransferJson f = fieldsObject();
            f["definitionName"] = transferUtf8(name);
            putText(f, "builtinKey", builtin);
            f["quantityKind"] = transferUtf8(row.readText(QStringLiteral("quantity_kind")));
            f["canonicalUnit"] = transferUtf8(unit);
            putBool(f, "higherIsBetter", row.readOptionalBool(QStringLiteral("higher_is_better")));
            f["recordedAt"] = at;
            f["value"] = value;
            putReal(f, "valueSecondary", row.readOptionalReal(QStringLiteral("value_secondary")));
            putReal(f, "valueTertiary", row.readOptionalReal(QStringLiteral("value_tertiary")));
            putText(f, "context", row.readOptionalText(QStringLiteral("context")));
            putText(f, "notes", row.readOptionalText(QStringLiteral("notes")));
            r.fields = std::move(f);
        }
        out.append(std::move(r));
    }
    return out;
}

QList<PackageRecord> readMedical(Connection& c, const QString& profile, bool keysOnly) {
    const QList<ResultRow> rows =
        c.customSelect(QStringLiteral("SELECT uuid, name, kind, catalogue_key, active, diagnosed_at, notes "
                                      "FROM health_conditions WHERE profile_uuid = ? AND deleted_at IS NULL "
                                      "ORDER BY rowid"),
                       {profile});
    QList<PackageRecord> out;
    out.reserve(rows.size());
    for (const ResultRow& row : rows) {
        PackageRecord r;
        r.uuid = row.readText(QStringLiteral("uuid"));
        const QString name = row.readText(QStringLiteral("name"));
        const QString kind = row.readText(QStringLiteral("kind"));
        // The kind is part of the key, so two entries of the same name but different kinds are
        // different records. Time is left out: the same entry with another diagnosis date still
        // looks the same.
        r.naturalKey = ProfileTransferRepository::foldName(name) + QLatin1Char('|') + kind;
        if (!keysOnly) {
            r.label = name;
            r.recordedAt = row.readOptionalInt(QStringLiteral("diagnosed_at"));
            TransferJson f = fieldsObject();
            f["name"] = transferUtf8(name);
            f["kind"] = transferUtf8(kind);
            putText(f, "catalogueKey", row.readOptionalText(QStringLiteral("catalogue_key")));
            f["active"] = row.readBool(QStringLiteral("active"));
            putInt(f, "diagnosedAt", r.recordedAt);
            putText(f, "notes", row.readOptionalText(QStringLiteral("notes")));
            r.fields = std::move(f);
        }
        out.append(std::move(r));
    }
    return out;
}

QList<PackageRecord> readGoals(Connection& c, const QString& profile, bool keysOnly) {
    const QList<ResultRow> rows = c.customSelect(
        QStringLiteral("SELECT uuid, title, goal_kind, start_value, current_value, target_value, unit, start_date, "
                       "target_date, achieved, achieved_at, notes FROM user_goals "
                       "WHERE profile_uuid = ? AND deleted_at IS NULL ORDER BY rowid"),
        {profile});
    QList<PackageRecord> out;
    out.reserve(rows.size());
    for (const ResultRow& row : rows) {
        PackageRecord r;
        r.uuid = row.readText(QStringLiteral("uuid"));
        const QString title = row.readText(QStringLiteral("title"));
        const QString kind = row.readText(QStringLiteral("goal_kind"));
        // Title and kind identify a goal. Its values and dates are not in the key, so a goal that
        // has since progressed still matches its earlier self.
        r.naturalKey = ProfileTransferRepository::foldName(title) + QLatin1Char('|') + kind;
        if (!keysOnly) {
            r.label = title;
            r.recordedAt = row.readOptionalInt(QStringLiteral("start_date"));
            TransferJson f = fieldsObject();
            f["title"] = transferUtf8(title);
            f["goalKind"] = transferUtf8(kind);
            putReal(f, "startValue", row.readOptionalReal(QStringLiteral("start_value")));
            putReal(f, "currentValue", row.readOptionalReal(QStringLiteral("current_value")));
            putReal(f, "targetValue", row.readOptionalReal(QStringLiteral("target_value")));
            putText(f, "unit", row.readOptionalText(QStringLiteral("unit")));
            putInt(f, "startDate", r.recordedAt);
            putInt(f, "targetDate", row.readOptionalInt(QStringLiteral("target_date")));
            f["achieved"] = row.readBool(QStringLiteral("achieved"));
            putInt(f, "achievedAt", row.readOptionalInt(QStringLiteral("achieved_at")));
            putText(f, "notes", row.readOptionalText(QStringLiteral("notes")));
            r.fields = std::move(f);
        }
        out.append(std::move(r));
    }
    return out;
}

QList<PackageRecord> readWorkouts(Connection& c, const QString& profile, bool keysOnly) {
    const QList<ResultRow> sessions = c.customSelect(
        QStringLiteral("SELECT uuid, name, started_at, ended_at, duration_seconds_adjusted, session_rpe, completed, "
                       "notes FROM workout_sessions WHERE profile_uuid = ? AND deleted_at IS NULL "
                       "ORDER BY started_at, rowid"),
        {profile});
    QList<PackageRecord> out;
    if (sessions.isEmpty()) return out;
    // The nesting is built from the inside out: sets grouped by exercise entry, then entries by
    // session, then the sessions. The order matters because of() copies a list, so a set added
    // after its entry was built would not appear in it.
    TransferGroups setsByEntry;
    TransferGroups entriesBySession;
    if (!keysOnly) {
        // One query fetches the sets of all the profile's sessions, instead of one query for each
        // exercise. A set whose entry or session is deleted may be read here, but it goes nowhere,
        // because the next query does not return that entry.
        const QList<ResultRow> sets = c.customSelect(
            QStringLiteral("SELECT s.exercise_session_uuid AS entry, s.set_number AS set_number, "
                           "s.set_kind AS set_kind, s.load_kg AS load_kg, s.reps AS reps, s.rpe AS rpe, s.rir AS rir, "
                           "s.duration_seconds AS duration_seconds, s.distance_metres AS distance_metres, "
                           "s.heart_rate_bpm AS heart_rate_bpm, s.completed AS completed, s.notes AS notes "
                           "FROM set_logs s JOIN exercise_sessions e ON e.uuid = s.exercise_session_uuid "
                           "JOIN workout_sessions w ON w.uuid = e.session_uuid "
                           "WHERE w.profile_uuid = ? AND s.deleted_at IS NULL ORDER BY s.set_number, s.rowid"),
            {profile});
        for (const ResultRow& row : sets) {
            TransferJson s = fieldsObject();
            s["setNumber"] = row.readInt(QStringLiteral("set_number"));
            // A set stored without a kind is written out as "working", which is also what
            // writeWorkout falls back to.
            s["setKind"] =
                transferUtf8(row.readOptionalText(QStringLiteral("set_kind")).value_or(QStringLiteral("working")));
            putReal(s, "loadKg", row.readOptionalReal(QStringLiteral("load_kg")));
            putInt(s, "reps", row.readOptionalInt(QStringLiteral("reps")));
            putReal(s, "rpe", row.readOptionalReal(QStringLiteral("rpe")));
            putInt(s, "rir", row.readOptionalInt(QStringLiteral("rir")));
            putInt(s, "durationSeconds", row.readOptionalInt(QStringLiteral("duration_seconds")));
            putReal(s, "distanceMetres", row.readOptionalReal(QStringLiteral("distance_metres")));
            putInt(s, "heartRateBpm", row.readOptionalInt(QStringLiteral("heart_rate_bpm")));
            s["completed"] = row.readBool(QStringLiteral("completed"));
            putText(s, "notes", row.readOptionalText(QStringLiteral("notes")));
            setsByEntry.add(row.readText(QStringLiteral("entry")), std::move(s));
        }
        const QList<ResultRow> entries = c.customSelect(
            QStringLiteral("SELECT e.uuid AS uuid, e.session_uuid AS session_uuid, x.name AS exercise_name, "
                           "e.sort_order AS sort_order, e.skipped AS skipped, e.notes AS notes "
                           "FROM exercise_sessions e JOIN workout_sessions w ON w.uuid = e.session_uuid "
                           "LEFT JOIN exercises x ON x.uuid = e.exercise_uuid "
                           "WHERE w.profile_uuid = ? AND e.deleted_at IS NULL AND w.deleted_at IS NULL "
                           "ORDER BY e.sort_order, e.rowid"),
            {profile});
        for (const ResultRow& row : entries) {
            const std::optional<QString> name = row.readOptionalText(QStringLiteral("exercise_name"));
            // The LEFT JOIN gives no name when the exercise row is gone. The name is how
            // writeWorkout finds the exercise again, so an entry without one could not be placed
            // and is left out with its sets.
            if (!name) continue;
            TransferJson e = fieldsObject();
            e["exerciseName"] = transferUtf8(*name);
            e["sortOrder"] = row.readInt(QStringLiteral("sort_order"));
            e["skipped"] = row.readBool(QStringLiteral("skipped"));
            putText(e, "notes", row.readOptionalText(QStringLiteral("notes")));
            e["sets"] = setsByEntry.of(row.readText(QStringLiteral("uuid")));
            entriesBySession.add(row.readText(QStringLiteral("session_uuid")), std::move(e));
        }
    }
    out.reserve(sessions.size());
    for (const ResultRow& row : sessions) {
        PackageRecord r;
        r.uuid = row.readText(QStringLiteral("uuid"));
        const qint64 started = row.readInt(QStringLiteral("started_at"));
        // The start time alone identifies a session, to the precision stored. Renaming a session
        // or editing its sets does not stop it from matching.
        r.naturalKey = QStringLiteral("session|") + QString::number(started);
        if (!keysOnly) {
            const std::optional<QString> name = row.readOptionalText(QStringLiteral("name"));
            r.label = name && !name->isEmpty() ? *name : QStringLiteral("Workout");
            r.recordedAt = started;
            TransferJson f = fieldsObject();
            putText(f, "name", name);
            f["startedAt"] = started;
            putInt(f, "endedAt", row.readOptionalInt(QStringLiteral("ended_at")));
            putInt(f, "durationSecondsAdjusted", row.readOptionalInt(QStringLiteral("duration_seconds_adjusted")));
            putReal(f, "sessionRpe", row.readOptionalReal(QStringLiteral("session_rpe")));
            f["completed"] = row.readBool(QStringLiteral("completed"));
            putText(f, "notes", row.readOptionalText(QStringLiteral("notes")));
            f["exercises"] = entriesBySession.of(r.uuid);
            r.fields = std::move(f);
        }
        out.append(std::move(r));
    }
    return out;
}

// The user's own foods when building; for matching, the foods an earlier import brought in as well.
QList<PackageRecord> readFoods(Connection& c, bool keysOnly) {
    // The wider condition lets a second import of the same package recognise the foods the first
    // one wrote, since writeFood stores them as 'imported'. Building keeps to 'user', so imported
    // foods are not passed on under the user's name.
    const QString provenance = keysOnly ? QStringLiteral("provenance IN ('user', 'imported')")
                                        : QStringLiteral("provenance = 'user'");
    const QList<ResultRow> foods = c.customSelect(
        QStringLiteral("SELECT uuid, name, category, basis_grams, density_grams_per_ml, ingredients_text, notes, "
                       "verification FROM foods WHERE deleted_at IS NULL AND ") +
        provenance + QStringLiteral(" ORDER BY rowid"));
    QList<PackageRecord> out;
    if (foods.isEmpty()) return out;
    QHash<QString, TransferJson> nutrients;
    TransferGroups servings;
    if (!keysOnly) {
        for (const ResultRow& row : c.customSelect(QStringLiteral(
                 "SELECT n.food_uuid AS food_uuid, n.nutrient_key AS nutrient_key, n.amount AS amount "
                 "FROM food_nutrients n JOIN foods f ON f.uuid = n.food_uuid "
                 "WHERE n.deleted_at IS NULL AND f.deleted_at IS NULL AND f.provenance = 'user' ORDER BY n.rowid"))) {
            // Nutrients become one object keyed by nutrient and not a list, so if a key occurred
            // twice for a food the later row would replace the earlier amount.
            TransferJson& map = nutrients[row.readText(QStringLiteral("food_uuid"))];
            if (map.is_null()) map = TransferJson::object();
            map[transferUtf8(row.readText(QStringLiteral("nutrient_key")))] = row.readReal(QStringLiteral("amount"));
        }
        for (const ResultRow& row : c.customSelect(QStringLiteral(
                 "SELECT s.food_uuid AS food_uuid, s.label AS label, s.unit_kind AS unit_kind, s.unit AS unit, "
                 "s.gram_equivalent AS gram_equivalent, s.is_default AS is_default "
                 "FROM servings s JOIN foods f ON f.uuid = s.food_uuid "
                 "WHERE s.deleted_at IS NULL AND f.deleted_at IS NULL AND f.provenance = 'user' ORDER BY s.rowid"))) {
            TransferJson s = fieldsObject();
            s["label"] = transferUtf8(row.readText(QStringLiteral("label")));
            s["unitKind"] = transferUtf8(row.readText(QStringLiteral("unit_kind")));
            s["unit"] = transferUtf8(row.readText(QStringLiteral("unit")));
            s["gramEquivalent"] = row.readReal(QStringLiteral("gram_equivalent"));
            s["isDefault"] = row.readBool(QStringLiteral("is_default"));
            servings.add(row.readText(QStringLiteral("food_uuid")), std::move(s));
        }
    }
    out.reserve(foods.size());
    for (const ResultRow& row : foods) {
        PackageRecord r;
        r.uuid = row.readText(QStringLiteral("uuid"));
        const QString name = row.readText(QStringLiteral("name"));
        r.naturalKey = ProfileTransferRepository::foldName(name);
        if (!keysOnly) {
            r.label = name;
            TransferJson f = fieldsObject();
            f["name"] = transferUtf8(name);
            putText(f, "category", row.readOptionalText(QStringLiteral("category")));
            f["basisGrams"] = row.readReal(QStringLiteral("basis_grams"));
            putReal(f, "densityGramsPerMl", row.readOptionalReal(QStringLiteral("density_grams_per_ml")));
            putText(f, "ingredientsText", row.readOptionalText(QStringLiteral("ingredients_text")));
            putText(f, "notes", row.readOptionalText(QStringLiteral("notes")));
            f["verification"] = transferUtf8(row.readText(QStringLiteral("verification")));
            // A food without nutrients gets an empty object, the counterpart of the empty list
            // that of() gives for servings.
            const auto n = nutrients.constFind(r.uuid);
            f["nutrients"] = n == nutrients.constEnd() ? TransferJson::object() : *n;
            f["servings"] = servings.of(r.uuid);
            r.fields = std::move(f);
        }
        out.append(std::move(r));
    }
    return out;
}

QList<PackageRecord> readRecipes(Connection& c, bool keysOnly) {
    const QList<ResultRow> recipes = c.customSelect(QStringLiteral(
        "SELECT uuid, name, description, servings, finished_weight_grams, prep_minutes, cook_minutes, instructions, "
        "typed_kcal, typed_protein_g, typed_carb_g, typed_fat_g, notes FROM recipes WHERE deleted_at IS NULL "
        "ORDER BY rowid"));
    QList<PackageRecord> out;
    if (recipes.isEmpty()) return out;
    TransferGroups ingredients;
    if (!keysOnly) {
        // Ingredients are carried by the name of the food or nested recipe, because writeRecipe
        // looks them up by name on the receiving side. The joins do not ask whether the food or
        // recipe is deleted, so a deleted one still supplies its name.
        for (const ResultRow& row : c.customSelect(QStringLiteral(
                 "SELECT i.recipe_uuid AS recipe_uuid, f.name AS food_name, n.name AS nested_name, "
                 "i.quantity AS quantity, i.grams_resolved AS grams_resolved, i.sort_order AS sort_order, "
                 "i.notes AS notes FROM recipe_ingredients i LEFT JOIN foods f ON f.uuid = i.food_uuid "
                 "LEFT JOIN recipes n ON n.uuid = i.nested_recipe_uuid WHERE i.deleted_at IS NULL "
                 "ORDER BY i.sort_order, i.rowid"))) {
            const std::optional<QString> food = row.readOptionalText(QStringLiteral("food_name"));
            const std::optional<QString> nested = row.readOptionalText(QStringLiteral("nested_name"));
            // With neither name there is nothing to look up on the other side, so the row is
            // skipped.
            if (!food && !nested) continue;
            TransferJson i = fieldsObject();
            putText(i, "foodName", food);
            putText(i, "nestedRecipeName", nested);
            i["quantity"] = row.readReal(QStringLiteral("quantity"));
            i["gramsResolved"] = row.readReal(QStringLiteral("grams_resolved"));
            i["sortOrder"] = row.readInt(QStringLiteral("sort_order"));
            putText(i, "notes", row.readOptionalText(QStringLiteral("notes")));
            ingredients.add(row.readText(QStringLiteral("recipe_uuid")), std::move(i));
        }
    }
    out.reserve(recipes.size());
    for (const ResultRow& row : recipes) {
        PackageRecord r;
        r.uuid = row.readText(QStringLiteral("uuid"));
        const QString name = row.readText(QStringLiteral("name"));
        // Only the name identifies a recipe. Profiles play no part, since recipes, like foods, are
        // shared by all profiles on the device.
        r.naturalKey = ProfileTransferRepository::foldName(name);
        if (!keysOnly) {
            r.label = name;
            TransferJson f = fieldsObject();
            f["name"] = transferUtf8(name);
            putText(f, "description", row.readOptionalText(QStringLiteral("description")));
            f["servings"] = row.readReal(QStringLiteral("servings"));
            putReal(f, "finishedWeightGrams", row.readOptionalReal(QStringLiteral("finished_weight_grams")));
            putInt(f, "prepMinutes", row.readOptionalInt(QStringLiteral("prep_minutes")));
            putInt(f, "cookMinutes", row.readOptionalInt(QStringLiteral("cook_minutes")));
            putText(f, "instructions", row.readOptionalText(QStringLiteral("instructions")));
            putReal(f, "typedKcal", row.readOptionalReal(QStringLiteral("typed_kcal")));
            putReal(f, "typedProteinG", row.readOptionalReal(QStringLiteral("typed_protein_g")));
            putReal(f, "typedCarbG", row.readOptionalReal(QStringLiteral("typed_carb_g")));
            putReal(f, "typedFatG", row.readOptionalReal(QStringLiteral("typed_fat_g")));
            putText(f, "notes", row.readOptionalText(QStringLiteral("notes")));
            f["ingredients"] = ingredients.of(r.uuid);
            r.fields = std::move(f);
        }
        out.append(std::move(r));
    }
    return out;
}

QList<PackageRecord> readFoodLog(Connection& c, const TvlDatabase& db, const QString& profile, bool keysOnly) {
    // The four nutrient sub-queries bring a food's figures along with its row. MAX makes each
    // yield exactly one value, NULL when the food has no live amount for that key, which
    // value_or(0) later turns into 0.
    const QList<ResultRow> rows = c.customSelect(
        QStringLiteral(
            "SELECT i.uuid AS uuid, l.for_date AS for_date, i.slot AS slot, i.grams_resolved AS grams, "
            "i.logged_at AS logged_at, i.notes AS notes, i.ad_hoc_label AS ad_hoc_label, i.ad_hoc_kcal AS ad_hoc_kcal, "
            "i.ad_hoc_protein_g AS ad_hoc_protein_g, i.ad_hoc_carb_g AS ad_hoc_carb_g, i.ad_hoc_fat_g AS ad_hoc_fat_g, "
            "i.food_uuid AS food_uuid, i.recipe_uuid AS recipe_uuid, f.name AS food_name, r.name AS recipe_name, "
            "(SELECT MAX(n.amount) FROM food_nutrients n WHERE n.food_uuid = i.food_uuid AND n.deleted_at IS NULL "
            "AND n.nutrient_key = 'energy_kcal') AS food_kcal, "
            "(SELECT MAX(n.amount) FROM food_nutrients n WHERE n.food_uuid = i.food_uuid AND n.deleted_at IS NULL "
            "AND n.nutrient_key = 'protein') AS food_protein, "
            "(SELECT MAX(n.amount) FROM food_nutrients n WHERE n.food_uuid = i.food_uuid AND n.deleted_at IS NULL "
            "AND n.nutrient_key = 'carbohydrate') AS food_carb, "
            "(SELECT MAX(n.amount) FROM food_nutrients n WHERE n.food_uuid = i.food_uuid AND n.deleted_at IS NULL "
            "AND n.nutrient_key = 'fat') AS food_fat "
            "FROM food_log_items i JOIN food_logs l ON l.uuid = i.food_log_uuid "
            "LEFT JOIN foods f ON f.uuid = i.food_uuid LEFT JOIN recipes r ON r.uuid = i.recipe_uuid "
            "WHERE l.profile_uuid = ? AND i.deleted_at IS NULL AND l.deleted_at IS NULL "
            "ORDER BY l.for_date, i.sort_order, i.rowid"),
        {profile});
    QList<PackageRecord> out;
    out.reserve(rows.size());
    // A recipe entry's figures, per 100 g of the finished recipe, as the diary and the reports count them.
    QHash<QString, NutrientMap> recipePer100g;
    for (const ResultRow& row : rows) {
        const std::optional<QString> adHoc = row.readOptionalText(QStringLiteral("ad_hoc_label"));
        const std::optional<QString> food = row.readOptionalText(QStringLiteral("food_name"));
        const std::optional<QString> recipe = row.readOptionalText(QStringLiteral("recipe_name"));
        // The entry's own label wins, then the food's name, then the recipe's. The branches that
        // work out the figures below test in the same order, so label and figures describe the
        // same thing.
        const std::optional<QString> label = adHoc ? adHoc : food ? food : recipe;
        if (!label) continue;
        PackageRecord r;
        r.uuid = row.readText(QStringLiteral("uuid"));
        const qint64 day = row.readInt(QStringLiteral("for_date"));
        const QString slot = row.readText(QStringLiteral("slot"));
        const double grams = row.readReal(QStringLiteral("grams"));
        // Day, slot, folded label and grams together. Oats of 60 g at breakfast on day D give
        // "D|breakfast|oats|60.0"; the same oats at dinner are another entry.
        r.naturalKey = QString::number(day) + QLatin1Char('|') + slot + QLatin1Char('|') +
                       ProfileTransferRepository::foldName(*label) + QLatin1Char('|') + diaryGrams(grams);
        if (!keysOnly) {
            r.label = *label;
            r.recordedAt = day;
            // Energy, protein, carbohydrate and fat, in that order; the key arrays of all three
            // branches and the assignments to the fields below depend on it.
            double figures[4] = {0, 0, 0, 0};
            if (adHoc) {
                // An ad hoc entry stores figures for the whole entry, so they are taken as they
                // stand. Food and recipe figures are per 100 g and are scaled: 52 kcal at 150 g
                // gives 52 * 150 / 100 = 78.
                const char* keys[] = {"ad_hoc_kcal", "ad_hoc_protein_g", "ad_hoc_carb_g", "ad_hoc_fat_g"};
                for (int k = 0; k < 4; ++k)
                    figures[k] = row.readOptionalReal(QString::fromLatin1(keys[k])).value_or(0);
            } else if (food) {
                const char* keys[] = {"food_kcal", "food_protein", "food_carb", "food_fat"};
                for (int k = 0; k < 4; ++k)
                    figures[k] = row.readOptionalReal(QString::fromLatin1(keys[k])).value_or(0) * grams / 100.0;
            } else {
                const QString recipeUuid = row.readText(QStringLiteral("recipe_uuid"));
                auto it = recipePer100g.constFind(recipeUuid);
                if (it == recipePer100g.constEnd()) {
                    // Working out a recipe's detail is done once for each recipe in this read and
                    // kept in the map. A recipe that yields no detail is kept as an empty map, so
                    // it counts as 0 and is not tried again.
                    const std::optional<RecipeDetail> detail = RecipeRepository::detailOn(c, db, recipeUuid);
                    it = recipePer100g.insert(recipeUuid, detail ? detail->per100g() : NutrientMap());
                }
                const QString keys[] = {nutrient::energyKcal, nutrient::protein, nutrient::carbohydrate, nutrient::fat};
                for (int k = 0; k < 4; ++k) figures[k] = nutrientAt(*it, keys[k]).value_or(0) * grams / 100.0;
            }
            // The entry travels with finished figures and a plain label, without a link to its
            // food or recipe. It can therefore be shown on a device that has neither.
            TransferJson f = fieldsObject();
            f["forDate"] = day;
            f["slot"] = transferUtf8(slot);
            f["label"] = transferUtf8(*label);
            f["grams"] = grams;
            f["kcal"] = figures[0];
            f["proteinG"] = figures[1];
            f["carbG"] = figures[2];
            f["fatG"] = figures[3];
            putInt(f, "loggedAt", row.readOptionalInt(QStringLiteral("logged_at")));
            putText(f, "notes", row.readOptionalText(QStringLiteral("notes")));
            r.fields = std::move(f);
        }
        out.append(std::move(r));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------------------
// The import

struct HereRecords {
    QSet<QString> uuids;
    QSet<QString> naturalKeys;
    // The first record here, in the reader's order, for each uuid and natural key: what "Take theirs" replaces.
    QHash<QString, QString> uuidByKey;
};

// Builds the snapshot that previewOn and applyCategory both match against, so the preview and the
// import judge "already here" and "looks the same" by the same data.
HereRecords hereFrom(const QList<PackageRecord>& records) {
    HereRecords here;
    here.uuids.reserve(records.size());
    for (const PackageRecord& r : records) {
        here.uuids.insert(r.uuid);
        here.naturalKeys.insert(r.naturalKey);
        // The test keeps the first uuid, where a plain insert would let a later record with the
        // same key take its place. With two goals of one title and kind, the one the reader
        // returned first is the one replaced.
        if (!here.uuidByKey.contains(r.naturalKey)) here.uuidByKey.insert(r.naturalKey, r.uuid);
    }
    return here;
}

// The uuid a record is written under, and whether no row of its category's table holds that uuid yet, so that no
// row of the same uuid needs clearing away first.
struct RecordTarget {
    // The false default is the cautious one: a writer then issues a DELETE for the uuid, which
    // finds no row when the uuid is freshly made. Only uuidFor sets the flag, after finding no
    // owner for the uuid.
    QString uuid;
    bool unused = false;
};

// The tables the writers below touch, which applyOn reports as changed in one go. A writer that
// starts to fill another table needs that table added here.
constexpr const char* kImportedTables[] = {
    "user_profiles",  "measurement_definitions", "measurement_records", "health_conditions",  "user_goals",
    "workout_sessions", "exercise_sessions",     "set_logs",            "foods",              "food_nutrients",
    "servings",       "recipes",                 "recipe_ingredients",  "food_logs",          "food_log_items"};

// One apply: the target, the clock, and the look-ups built once and kept up to date as the import writes.
class ImportRun {
public:
    ImportRun(Connection& c, const TvlDatabase& db, const UuidGenerator& uuids, QString profile)
        : c_(c), db_(db), uuids_(uuids), profile_(std::move(profile)) {
        // The target profile must exist before anything is written. A profile that is not the
        // primary one is treated as a client's, which limits what the import may do to the shared
        // foods and recipes.
        const QList<ResultRow> rows = c_.customSelect(
            QStringLiteral("SELECT is_primary FROM user_profiles WHERE uuid = ?"), {profile_});
        if (rows.size() != 1) throw StateError(QStringLiteral("The profile to import into is not on this device."));
        forClient_ = !rows.first().readBool(QStringLiteral("is_primary"));
    }

    bool forClient() const { return forClient_; }
    // Foods and recipes carry no profile, so their owner is judged by provenance and not by
    // profile uuid. This is the switch for that distinction in uuidFor, wrote and applyCategory.
    bool sharedTable(ImportCategory category) const {
        return category == ImportCategory::foods || category == ImportCategory::recipes;
    }
    QString newUuid() const { return uuids_(); }
    // Reads the clock at each call. Each writer calls it once and uses that value for both
    // created_at and updated_at, so the two agree within a record though they may differ between
    // records.
    qint64 now() const { return db_.clock().nowMs(); }

    // Reads which of the records' uuids already name a row of the category's table, and that row's owner, in one
    // query; what the category's writes add is noted as they go (wrote).
    void readOwners(ImportCategory category, const QList<PackageRecord>& records) {
        // The map holds one category at a time. Without clearing, a uuid known from another table
        // would be taken for a row of this one.
        owners_.clear();
        QString list = QStringLiteral("[");
        for (const PackageRecord& record : records) {
            if (!wellFormedUuid(record.uuid)) continue;  // never used, so never looked up
            if (list.size() > 1) list += QLatin1Char(',');
            // wellFormedUuid has admitted nothing but hex digits and hyphens, so the uuid can
            // stand between quotes without escaping. One JSON text also means one bound parameter,
            // however many records there are.
            list += QLatin1Char('"') + record.uuid + QLatin1Char('"');
        }
        list += QLatin1Char(']');
        // The queries do not filter on deleted_at: a deleted row still occupies its uuid, so it
        // has to be known here for the writer to clear it before inserting.
        for (const ResultRow& row : c_.customSelect(ownersQuery(category), {list}))
            owners_.insert(row.values().value(0).text(), row.values().value(1));
    }
    // A row of the category's table now holds `uuid`, owned as the import's own rows are.
    void wrote(ImportCategory category, const QString& uuid) {
        // Matters when a package carries the same uuid twice. The second record then finds the
        // uuid owned by this import, is no longer "unused", and its writer deletes the first row
        // before inserting its own.
        owners_.insert(uuid, sharedTable(category) ? SqlValue(QStringLiteral("imported")) : SqlValue(profile_));
    }

    // The uuid a record is written under: its own when that names nothing here but the row it was matched with
    // (or a row of this profile's own, or of the user's own foods and recipes), a new one otherwise.
    RecordTarget uuidFor(ImportCategory category, const PackageRecord& record, const HereRecords& here) {
        // The cases in order: a malformed uuid is replaced; one matched in this category is kept;
        // one owned elsewhere is kept only if the owner allows it; an unknown one is kept and
        // marked unused. A client's import of foods or recipes skips the second case, so a uuid
        // that names any row here gets a new one.
        if (!wellFormedUuid(record.uuid)) return {newUuid()};
        const bool client = forClient_ && sharedTable(category);
        if (!client && here.uuids.contains(record.uuid)) return {record.uuid};
        const auto known = owners_.constFind(record.uuid);
        if (known != owners_.constEnd()) {
            const SqlValue& owner = *known;
            if (client) return {newUuid()};
            // A food or recipe row of the user's own or from an earlier import may be overwritten,
            // such as one that was deleted and so is not in `here`. A built-in or cached row keeps
            // its uuid and the incoming record gets a new one.
            if (sharedTable(category))
                return {owner.isText() && owner.text() != QLatin1String("builtin") &&
                                owner.text() != QLatin1String("cached")
                            ? record.uuid
                            : newUuid()};
            // A row of another profile, or one without an owner such as a built-in medical entry,
            // is left alone. The record then goes in beside it under a new uuid.
            return {owner.isText() && owner.text() == profile_ ? record.uuid : newUuid()};
        }
        return {record.uuid, true};
    }

    // Look-ups by folded name, each built on first use.
    std::optional<QString> exercise(const QString& name) {
        // Names and aliases are filled together, so testing one of the two is enough. Package
        // names are folded the same way as the stored ones, which makes "Bench Press " find "bench
        // press".
        if (!exercises_) {
            exercises_.emplace();
            for (const ResultRow& row : c_.customSelect(QStringLiteral(
                     "SELECT uuid, name FROM exercises WHERE deleted_at IS NULL ORDER BY rowid")))
                exercises_->insert(ProfileTransferRepository::foldName(row.readText(QStringLiteral("name"))),
                                   row.readText(QStringLiteral("uuid")));
            aliases_.emplace();
            for (const ResultRow& row : c_.customSelect(QStringLiteral(
                     "SELECT exercise_uuid, alias FROM exercise_aliases WHERE deleted_at IS NULL ORDER BY rowid")))
                aliases_->insert(ProfileTransferRepository::foldName(row.readText(QStringLiteral("alias"))),
                                 row.readText(QStringLiteral("exercise_uuid")));
        }
        const QString folded = ProfileTransferRepository::foldName(name);
        // Names go before aliases: an exercise actually called so wins over another that merely
        // lists the name as an alias.
        if (const auto it = exercises_->constFind(folded); it != exercises_->constEnd()) return *it;
        if (const auto it = aliases_->constFind(folded); it != aliases_->constEnd()) return *it;
        return std::nullopt;
    }
    QHash<QString, QString>& foods() { return names(foods_, QStringLiteral("foods")); }
    QHash<QString, QString>& recipes() { return names(recipes_, QStringLiteral("recipes")); }

    // The profile's live definitions in table order, read once.
    struct Definition {
        QString uuid;
        std::optional<QString> builtinKey;
        QString folded;
    };
    QList<Definition>& definitions() {
        // The list is returned by reference and writeMeasurement appends to it. A package with 300
        // readings of a definition that is new here therefore creates that definition once.
        if (!definitions_) {
            definitions_.emplace();
            for (const ResultRow& row : c_.customSelect(
                     QStringLiteral("SELECT uuid, builtin_key, name FROM measurement_definitions "
                                    "WHERE profile_uuid = ? AND deleted_at IS NULL ORDER BY rowid"),
                     {profile_}))
                definitions_->append({row.readText(QStringLiteral("uuid")),
                                      row.readOptionalText(QStringLiteral("builtin_key")),
                                      ProfileTransferRepository::foldName(row.readText(QStringLiteral("name")))});
        }
        return *definitions_;
    }

    // The profile's diary day for `day`, made (or brought back, when only a deleted one is left) when needed.
    QString diaryDay(qint64 day) {
        // Deleted days are loaded as well, each with its flag. A look-up limited to live days
        // would try to insert a second row for a day the table already has.
        if (!logs_) {
            logs_.emplace();
            for (const ResultRow& row : c_.customSelect(
                     QStringLiteral("SELECT uuid, for_date, deleted_at FROM food_logs WHERE profile_uuid = ?"),
                     {profile_}))
                logs_->insert(row.readInt(QStringLiteral("for_date")),
                              {row.readText(QStringLiteral("uuid")),
                               row.readOptionalInt(QStringLiteral("deleted_at")).has_value()});
        }
        auto it = logs_->find(day);
        const qint64 t = now();
        // The new day goes into the map as well, so further entries of the same day find it
        // without another query or insert.
        if (it == logs_->end()) {
            const QString uuid = newUuid();
            c_.customStatement(QStringLiteral("INSERT INTO food_logs (uuid, created_at, updated_at, profile_uuid, "
                                              "for_date) VALUES (?, ?, ?, ?, ?)"),
                               {uuid, t, t, profile_, day});
            logs_->insert(day, {uuid, false});
            return uuid;
        }
        if (it->deleted) {
            // A deleted day keeps its place in the unique rule; its items stay hidden as they were.
            c_.customStatement(QStringLiteral("UPDATE food_log_items SET deleted_at = ?, updated_at = ? "
                                              "WHERE food_log_uuid = ? AND deleted_at IS NULL"),
                               {t, t, it->uuid});
            c_.customStatement(QStringLiteral("UPDATE food_logs SET deleted_at = NULL, updated_at = ? WHERE uuid = ?"),
                               {t, it->uuid});
            // Keeps the map in step with the row. Otherwise the next entry of this day would come
            // through here again and delete the items the import had just added.
            it->deleted = false;
        }
        return it->uuid;
    }

    Connection& c() { return c_; }
    const TvlDatabase& db() { return db_; }
    const QString& profile() const { return profile_; }

private:
    // The uuid and owner of each row of the category's table whose uuid is in the JSON list bound to it: the
    // profile of a profile's own row (none for a built-in medical entry), the provenance of a food or recipe.
    static QString ownersQuery(ImportCategory category) {
        // json_each turns the one bound JSON list into rows. Each query gives the uuid first and
        // the owner second, the positions readOwners reads by.
        const QString listed = QStringLiteral(" IN (SELECT value FROM json_each(?))");
        switch (category) {
            case ImportCategory::measurements:
                return QStringLiteral("SELECT uuid, profile_uuid FROM measurement_records WHERE uuid") + listed;
            case ImportCategory::medical:
                // A built-in entry reports no owner even if its row names a profile. uuidFor then
                // fails its isText test and keeps the incoming record off that row.
                return QStringLiteral("SELECT uuid, CASE WHEN provenance = 'builtin' THEN NULL ELSE profile_uuid END "
                                      "FROM health_conditions WHERE uuid") +
                       listed;
            case ImportCategory::goals:
                return QStringLiteral("SELECT uuid, profile_uuid FROM user_goals WHERE uuid") + listed;
            case ImportCategory::workouts:
                return QStringLiteral("SELECT uuid, profile_uuid FROM workout_sessions WHERE uuid") + listed;
            case ImportCategory::foods: return QStringLiteral("SELECT uuid, provenance FROM foods WHERE uuid") + listed;
            case ImportCategory::recipes:
                return QStringLiteral("SELECT uuid, provenance FROM recipes WHERE uuid") + listed;
            case ImportCategory::foodLog:
                // A diary entry does not name its profile, so the owner comes from its day. The
                // LEFT JOIN keeps an entry whose day is gone: it has no owner, but its uuid still
                // counts as taken.
                return QStringLiteral("SELECT i.uuid, l.profile_uuid FROM food_log_items i "
                                      "LEFT JOIN food_logs l ON l.uuid = i.food_log_uuid WHERE i.uuid") +
                       listed;
            case ImportCategory::profile: break;
        }
        // Takes the same single parameter as the other queries but returns no rows, as the bound
        // list is never NULL. The profile has no records that need owners.
        return QStringLiteral("SELECT NULL, NULL WHERE ? IS NULL");
    }
    QHash<QString, QString>& names(std::optional<QHash<QString, QString>>& cache, const QString& table) {
        if (!cache) {
            cache.emplace();
            for (const ResultRow& row : c_.customSelect(QStringLiteral("SELECT uuid, name FROM ") + table +
                                                        QStringLiteral(" WHERE deleted_at IS NULL ORDER BY rowid"))) {
                const QString folded = ProfileTransferRepository::foldName(row.readText(QStringLiteral("name")));
                // The first row of a folded name stays, so of two live foods with the same name
                // the one earlier in the table is found.
                if (!cache->contains(folded)) cache->insert(folded, row.readText(QStringLiteral("uuid")));
            }
        }
        return *cache;
    }

    // A diary day as it stands in food_logs: its uuid, and whether the row is marked deleted and
    // has to be brought back before use.
    struct Day {
        QString uuid;
        bool deleted = false;
    };

    Connection& c_;
    const TvlDatabase& db_;
    // Connection, database and uuid generator are held by reference, so an ImportRun must not
    // outlive the call that made it; applyOn keeps it as a local.
    const UuidGenerator& uuids_;
    QString profile_;
    bool forClient_ = false;
    // An empty optional means "not read yet", which differs from a map that was read and found
    // empty. An import without workouts or diary entries never runs those queries.
    std::optional<QHash<QString, QString>> exercises_;
    std::optional<QHash<QString, QString>> aliases_;
    std::optional<QHash<QString, QString>> foods_;
    std::optional<QHash<QString, QString>> recipes_;
    std::optional<QList<Definition>> definitions_;
    std::optional<QHash<qint64, Day>> logs_;
    QHash<QString, SqlValue> owners_;  // of the category being applied
};

QString missingNamesNote(QStringList names, const std::function<QString(const QString&, qsizetype)>& say) {
    // Duplicates go first, so the count is of distinct names. Seven missing names give the first
    // five in sorted order with an ellipsis, and 7 as the count; `say` builds the sentence around
    // them.
    names.removeDuplicates();
    std::sort(names.begin(), names.end());
    return say(names.mid(0, 5).join(QStringLiteral(", ")) + (names.size() > 5 ? QStringLiteral("\u2026") : QString()),
               names.size());
}

// Finds the definition the reading belongs to, or makes one, and then writes the reading under it.
// The definition's uuid is always one of this device, as the package does not carry it.
std::optional<QString> writeMeasurement(ImportRun& run, const RecordTarget& target, const PackageRecord& record) {
    const QString& uuid = target.uuid;
    const TransferFields f(record.fields);
    const std::optional<QString> builtin = f.text("builtinKey");
    const QString name = columnName(f.text("definitionName"), QStringLiteral("Measurement"), 80);
    const QString kind = f.text("quantityKind").value_or(QStringLiteral("custom"));
    const QString unit = f.text("canonicalUnit").value_or(QString());
    const std::optional<bool> higher = f.boolean("higherIsBetter");
    const qint64 now = run.now();
    QList<ImportRun::Definition>& definitions = run.definitions();
    std::optional<QString> definition;
    // The built-in key is tried before the name, so a reading of a built-in definition lands in
    // the right place even when that definition has been renamed here.
    if (builtin)
        for (const auto& d : definitions)
            if (d.builtinKey == builtin) {
                definition = d.uuid;
                break;
            }
    // Also reached when the package gives a built-in key that no definition here has; the name is
    // then the second chance before a new definition is made.
    if (!definition) {
        const QString folded = ProfileTransferRepository::foldName(name);
        for (const auto& d : definitions)
            if (d.folded == folded) {
                definition = d.uuid;
                break;
            }
    }
    if (!definition) {
        definition = run.newUuid();
        run.c().customStatement(
            QStringLiteral("INSERT INTO measurement_definitions (uuid, created_at, updated_at, profile_uuid, name, "
                           "builtin_key, quantity_kind, canonical_unit, higher_is_better, sort_order, provenance) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'imported')"),
            {*definition, now, now, run.profile(), name, sqlText(builtin), kind, unit,
             higher ? sqlBool(*higher) : SqlValue(), qint64(definitions.size())});
        definitions.append({*definition, builtin, ProfileTransferRepository::foldName(name)});
    }
    // REPLACE clears a row with the same uuid within the statement, which is why this writer has
    // no separate DELETE and does not look at target.unused. A reading without a time is stored at
    // the time of the import.
    run.c().customStatement(
        QStringLiteral("INSERT OR REPLACE INTO measurement_records (uuid, created_at, updated_at, profile_uuid, "
                       "definition_uuid, recorded_at, value, value_secondary, value_tertiary, context, notes) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {uuid, now, now, run.profile(), *definition, f.integer("recordedAt").value_or(now),
         f.real("value").value_or(0.0), sqlReal(f.real("valueSecondary")), sqlReal(f.real("valueTertiary")),
         sqlText(f.text("context")), sqlText(f.text("notes"))});
    return std::nullopt;
}

std::optional<QString> writeMedical(ImportRun& run, const RecordTarget& target, const PackageRecord& record) {
    const QString& uuid = target.uuid;
    const TransferFields f(record.fields);
    const QString name = columnName(f.text("name"), QStringLiteral("Entry"), 160);
    const qint64 now = run.now();
    // A row already holding this uuid, live or deleted, has to go before the INSERT can use it.
    // When uuidFor found the uuid free the DELETE is saved.
    if (!target.unused)
        run.c().customStatement(QStringLiteral("DELETE FROM health_conditions WHERE uuid = ?"), {uuid});
    // The search text is worked out from the name as stored, after trimming and cutting, so the
    // two agree. A record that does not say whether it is active counts as active.
    run.c().customStatement(
        QStringLiteral("INSERT INTO health_conditions (uuid, created_at, updated_at, profile_uuid, catalogue_key, "
                       "name, search_text, kind, active, diagnosed_at, notes, provenance) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'imported')"),
        {uuid, now, now, run.profile(), sqlText(f.text("catalogueKey")), name, normaliseForSearch(name),
         f.text("kind").value_or(QStringLiteral("condition")), sqlBool(f.boolean("active").value_or(true)),
         sqlInt(f.integer("diagnosedAt")), sqlText(f.text("notes"))});
    return std::nullopt;
}

std::optional<QString> writeGoal(ImportRun& run, const RecordTarget& target, const PackageRecord& record) {
    const QString& uuid = target.uuid;
    const TransferFields f(record.fields);
    const qint64 now = run.now();
    if (!target.unused)
        run.c().customStatement(QStringLiteral("DELETE FROM user_goals WHERE uuid = ?"), {uuid});
    // Start, current and target stay NULL when the package has none, so a missing value is not
    // mistaken for 0. A goal that does not say so counts as not achieved.
    run.c().customStatement(
        QStringLiteral("INSERT INTO user_goals (uuid, created_at, updated_at, profile_uuid, title, goal_kind, "
                       "start_value, current_value, target_value, unit, start_date, target_date, achieved, "
                       "achieved_at, notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {uuid, now, now, run.profile(), columnName(f.text("title"), QStringLiteral("Goal"), 160),
         f.text("goalKind").value_or(QStringLiteral("custom")), sqlReal(f.real("startValue")),
         sqlReal(f.real("currentValue")), sqlReal(f.real("targetValue")), sqlText(f.text("unit")),
         sqlInt(f.integer("startDate")), sqlInt(f.integer("targetDate")),
         sqlBool(f.boolean("achieved").value_or(false)), sqlInt(f.integer("achievedAt")), sqlText(f.text("notes"))});
    return std::nullopt;
}

// Marks a session's sets and exercises as deleted. The sub-query takes deleted exercises too, so
// live sets left under them are covered, and rows deleted earlier keep their first deletion time.
// Both a replaced session and one written over an existing uuid pass through here.
void deleteSessionChildren(Connection& c, const QString& session, qint64 now) {
    c.customStatement(QStringLiteral("UPDATE set_logs SET deleted_at = ?, updated_at = ? WHERE deleted_at IS NULL AND "
                                     "exercise_session_uuid IN (SELECT uuid FROM exercise_sessions WHERE session_uuid = ?)"),
                      {now, now, session});
    c.customStatement(QStringLiteral("UPDATE exercise_sessions SET deleted_at = ?, updated_at = ? "
                                     "WHERE session_uuid = ? AND deleted_at IS NULL"),
                      {now, now, session});
}

// Writes the session row first, then each exercise with its sets. An exercise that cannot be found
// is left out and named in the returned note; the session and its other exercises are still
// stored.
std::optional<QString> writeWorkout(ImportRun& run, const RecordTarget& target, const PackageRecord& record) {
    const QString& uuid = target.uuid;
    const TransferFields f(record.fields);
    const qint64 now = run.now();
    const std::optional<QString> name = f.text("name");
    // A session written over a row of the same uuid does not take over that row's exercises and sets.
    deleteSessionChildren(run.c(), uuid, now);
    if (!target.unused)
        run.c().customStatement(QStringLiteral("DELETE FROM workout_sessions WHERE uuid = ?"), {uuid});
    run.c().customStatement(
        QStringLiteral("INSERT INTO workout_sessions (uuid, created_at, updated_at, profile_uuid, name, search_text, "
                       "started_at, ended_at, duration_seconds_adjusted, session_rpe, completed, notes) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {uuid, now, now, run.profile(), sqlText(name), name ? normaliseForSearch(*name) : QString(),
         f.integer("startedAt").value_or(now), sqlInt(f.integer("endedAt")),
         sqlInt(f.integer("durationSecondsAdjusted")), sqlReal(f.real("sessionRpe")),
         sqlBool(f.boolean("completed").value_or(true)), sqlText(f.text("notes"))});
    QStringList missing;
    if (const TransferJson* exercises = f.list("exercises")) {
        for (const TransferJson& element : *exercises) {
            if (!element.is_object()) continue;
            const TransferFields e(element);
            // Read through member and not text, so a name of the wrong kind skips this one
            // exercise, where text would throw and end the import.
            const TransferJson* exerciseName = e.member("exerciseName");
            if (!exerciseName || !exerciseName->is_string()) continue;
            const QString wanted = QString::fromStdString(exerciseName->get_ref<const std::string&>());
            const std::optional<QString> exercise = run.exercise(wanted);
            // Exercises are not created from a package, which carries only their names. The name
            // as written in the package goes into the note, trimmed but not folded, so the user
            // can recognise it.
            if (!exercise) {
                missing << wanted.trimmed();
                continue;
            }
            // Entries and sets carry no uuid in the package, so each gets a new one. The entry's
            // is kept at hand because its sets refer to it.
            const QString entry = run.newUuid();
            run.c().customStatement(
                QStringLiteral("INSERT INTO exercise_sessions (uuid, created_at, updated_at, session_uuid, "
                               "exercise_uuid, sort_order, skipped, notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {entry, now, now, uuid, *exercise, e.integer("sortOrder").value_or(0),
                 sqlBool(e.boolean("skipped").value_or(false)), sqlText(e.text("notes"))});
            const TransferJson* sets = e.list("sets");
            if (!sets) continue;
            for (const TransferJson& item : *sets) {
                if (!item.is_object()) continue;
                const TransferFields s(item);
                // Load, reps and the other measures stay NULL when absent. A set without a number
                // becomes number 1, one without a known kind "working", and one without a
                // completed flag counts as completed.
                run.c().customStatement(
                    QStringLiteral("INSERT INTO set_logs (uuid, created_at, updated_at, exercise_session_uuid, "
                                   "set_number, set_kind, load_kg, reps, rpe, rir, duration_seconds, distance_metres, "
                                   "heart_rate_bpm, completed, notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {run.newUuid(), now, now, entry, s.integer("setNumber").value_or(1),
                     enumNameOr(s.text("setKind").value_or(QString()), kSetKinds, "working"), sqlReal(s.real("loadKg")),
                     sqlInt(s.integer("reps")), sqlReal(s.real("rpe")), sqlInt(s.integer("rir")),
                     sqlInt(s.integer("durationSeconds")), sqlReal(s.real("distanceMetres")),
                     sqlInt(s.integer("heartRateBpm")), sqlBool(s.boolean("completed").value_or(true)),
                     sqlText(s.text("notes"))});
            }
        }
    }
    if (missing.isEmpty()) return std::nullopt;
    return missingNamesNote(missing, [](const QString& names, qsizetype n) {
        if (n == 1)
            return QStringLiteral("No exercise here called \"") + names +
                   QStringLiteral("\", so those sets were left out.");
        return QString::number(n) +
               QStringLiteral(" exercises in that package are not in this library, so their sets were left out: ") +
               names;
    });
}

// Writes the food and then replaces its nutrients and servings as a whole, so a food written over
// an existing uuid ends with the package's lists and not a mixture of both.
std::optional<QString> writeFood(ImportRun& run, const RecordTarget& target, const PackageRecord& record) {
    const QString& uuid = target.uuid;
    const TransferFields f(record.fields);
    const qint64 now = run.now();
    const QString name = columnName(f.text("name"), QStringLiteral("Food"), 300);
    Connection& c = run.c();
    if (!target.unused) c.customStatement(QStringLiteral("DELETE FROM foods WHERE uuid = ?"), {uuid});
    c.customStatement(
        QStringLiteral("INSERT INTO foods (uuid, created_at, updated_at, name, search_text, category, basis_grams, "
                       "density_grams_per_ml, ingredients_text, notes, verification, provenance) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'imported')"),
        {uuid, now, now, name, normaliseForSearch(name), sqlText(f.text("category")),
         f.real("basisGrams").value_or(100.0), sqlReal(f.real("densityGramsPerMl")),
         sqlText(f.text("ingredientsText")), sqlText(f.text("notes")),
         enumNameOr(f.text("verification").value_or(QString()), kVerificationLevels, "unknown")});
    // Nutrient amounts are unique per food and key even among deleted rows, so the old ones go outright.
    c.customStatement(QStringLiteral("DELETE FROM food_nutrients WHERE food_uuid = ?"), {uuid});
    // Old servings are marked deleted instead of removed, unlike the nutrients above. The new ones
    // get new uuids, so the two sets of rows do not collide.
    c.customStatement(QStringLiteral("UPDATE servings SET deleted_at = ?, updated_at = ? "
                                     "WHERE food_uuid = ? AND deleted_at IS NULL"),
                      {now, now, uuid});
    if (const TransferJson* nutrients = f.object("nutrients")) {
        for (auto it = nutrients->begin(); it != nutrients->end(); ++it) {
            // Nutrients are read leniently: an amount that is no finite number, or an empty key,
            // drops that nutrient and keeps the food. Keys are stored as they come, without a
            // check against a list.
            if (!it.value().is_number() || it.key().empty()) continue;
            const double amount = it.value().get<double>();
            if (!std::isfinite(amount)) continue;
            c.customStatement(QStringLiteral("INSERT INTO food_nutrients (uuid, created_at, updated_at, food_uuid, "
                                             "nutrient_key, amount) VALUES (?, ?, ?, ?, ?, ?)"),
                              {run.newUuid(), now, now, uuid, QString::fromStdString(it.key()), amount});
        }
    }
    if (const TransferJson* servings = f.list("servings")) {
        for (const TransferJson& item : *servings) {
            if (!item.is_object()) continue;
            const TransferFields s(item);
            // The weight is the one field a serving cannot do without, so a serving lacking a
            // finite one is skipped. Label and units have defaults: "serving", "mass" and "g".
            const TransferJson* grams = s.member("gramEquivalent");
            if (!grams || !grams->is_number() || !std::isfinite(grams->get<double>())) continue;
            c.customStatement(
                QStringLiteral("INSERT INTO servings (uuid, created_at, updated_at, food_uuid, label, unit_kind, unit, "
                               "gram_equivalent, is_default) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {run.newUuid(), now, now, uuid, s.text("label").value_or(QStringLiteral("serving")),
                 s.text("unitKind").value_or(QStringLiteral("mass")), s.text("unit").value_or(QStringLiteral("g")),
                 grams->get<double>(), sqlBool(s.boolean("isDefault").value_or(false))});
        }
    }
    QHash<QString, QString>& foods = run.foods();
    const QString folded = ProfileTransferRepository::foldName(name);
    if (!foods.contains(folded)) foods.insert(folded, uuid);
    return std::nullopt;
}

// Writes the recipe row, retires the ingredients of an earlier version, and adds those of the
// package by looking up their names among the foods and recipes here. Names that are not found are
// gathered for the note.
std::optional<QString> writeRecipe(ImportRun& run, const RecordTarget& target, const PackageRecord& record) {
    const QString& uuid = target.uuid;
    const TransferFields f(record.fields);
    const qint64 now = run.now();
    const QString name = columnName(f.text("name"), QStringLiteral("Recipe"), 200);
    Connection& c = run.c();
    if (!target.unused) c.customStatement(QStringLiteral("DELETE FROM recipes WHERE uuid = ?"), {uuid});
    // A recipe that does not give its number of servings gets 1. The typed figures stay NULL when
    // absent, so "not typed" remains distinct from a typed 0.
    c.customStatement(
        QStringLiteral("INSERT INTO recipes (uuid, created_at, updated_at, name, search_text, description, servings, "
                       "finished_weight_grams, prep_minutes, cook_minutes, instructions, typed_kcal, typed_protein_g, "
                       "typed_carb_g, typed_fat_g, notes, provenance) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'imported')"),
        {uuid, now, now, name, normaliseForSearch(name), sqlText(f.text("description")),
         f.real("servings").value_or(1.0), sqlReal(f.real("finishedWeightGrams")), sqlInt(f.integer("prepMinutes")),
         sqlInt(f.integer("cookMinutes")), sqlText(f.text("instructions")), sqlReal(f.real("typedKcal")),
         sqlReal(f.real("typedProteinG")), sqlReal(f.real("typedCarbG")), sqlReal(f.real("typedFatG")),
         sqlText(f.text("notes"))});
    c.customStatement(QStringLiteral("UPDATE recipe_ingredients SET deleted_at = ?, updated_at = ? "
                                     "WHERE recipe_uuid = ? AND deleted_at IS NULL"),
                      {now, now, uuid});
    QHash<QString, QString>& recipes = run.recipes();
    const QString folded = ProfileTransferRepository::foldName(name);
    QStringList missing;
    if (const TransferJson* ingredients = f.list("ingredients")) {
        for (const TransferJson& item : *ingredients) {
            if (!item.is_object()) continue;
            const TransferFields i(item);
            // At most one of the two is set for an ingredient, and the other is stored as NULL.
            std::optional<QString> food;
            std::optional<QString> nested;
            // The food's name has priority: when it is given but not found, the ingredient is
            // reported missing even if a nested recipe is named as well. An ingredient with
            // neither name is passed over without a note.
            if (const std::optional<QString> foodName = i.text("foodName")) {
                const auto it = run.foods().constFind(ProfileTransferRepository::foldName(*foodName));
                if (it == run.foods().constEnd()) {
                    missing << foodName->trimmed();
                    continue;
                }
                food = *it;
            } else if (const std::optional<QString> recipeName = i.text("nestedRecipeName")) {
                const auto it = recipes.constFind(ProfileTransferRepository::foldName(*recipeName));
                if (it == recipes.constEnd()) {
                    missing << recipeName->trimmed();
                    continue;
                }
                nested = *it;
            } else {
                continue;
            }
            c.customStatement(
                QStringLiteral("INSERT INTO recipe_ingredients (uuid, created_at, updated_at, recipe_uuid, food_uuid, "
                               "nested_recipe_uuid, quantity, grams_resolved, sort_order, notes) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {run.newUuid(), now, now, uuid, sqlText(food), sqlText(nested), i.real("quantity").value_or(0.0),
                 i.real("gramsResolved").value_or(0.0), i.integer("sortOrder").value_or(0), sqlText(i.text("notes"))});
        }
    }
    if (!recipes.contains(folded)) recipes.insert(folded, uuid);
    if (missing.isEmpty()) return std::nullopt;
    // The wording follows the count: one missing name gives "1 ingredient ... it was left out",
    // three give "3 ingredients ... they were left out".
    return missingNamesNote(missing, [&name](const QString& names, qsizetype n) {
        return QLatin1Char('"') + name + QStringLiteral("\" refers to ") + QString::number(n) +
               QStringLiteral(" ingredient") + (n == 1 ? QString() : QStringLiteral("s")) +
               QStringLiteral(" that are not here, so ") + (n == 1 ? QStringLiteral("it was") : QStringLiteral("they were")) +
               QStringLiteral(" left out: ") + names + QStringLiteral(". Import the foods as well to bring them in.");
    });
}

// Writes the entry as an ad hoc one, with the label and figures the package carries, so it needs
// no food or recipe on this device. Its day is fetched or made first, as the entry refers to it.
std::optional<QString> writeFoodLogItem(ImportRun& run, const RecordTarget& target, const PackageRecord& record) {
    const QString& uuid = target.uuid;
    const TransferFields f(record.fields);
    const std::optional<qint64> day = f.integer("forDate");
    if (!day) return std::nullopt;
    const QString log = run.diaryDay(*day);
    const qint64 now = run.now();
    if (!target.unused)
        run.c().customStatement(QStringLiteral("DELETE FROM food_log_items WHERE uuid = ?"), {uuid});
    // The figures are totals for the whole entry, so quantity and grams are fixed at 1 and 0 and
    // play no part in them. readFoodLog takes ad hoc figures unscaled, so they read back as they
    // were written.
    run.c().customStatement(
        QStringLiteral("INSERT INTO food_log_items (uuid, created_at, updated_at, food_log_uuid, slot, quantity, "
                       "grams_resolved, logged_at, notes, ad_hoc_label, ad_hoc_kcal, ad_hoc_protein_g, ad_hoc_carb_g, "
                       "ad_hoc_fat_g) VALUES (?, ?, ?, ?, ?, 1.0, 0.0, ?, ?, ?, ?, ?, ?, ?)"),
        {uuid, now, now, log, enumNameOr(f.text("slot").value_or(QString()), kMealSlots, "other"),
         sqlInt(f.integer("loggedAt")), sqlText(f.text("notes")),
         f.text("label").value_or(QStringLiteral("Imported entry")), sqlReal(f.real("kcal")),
         sqlReal(f.real("proteinG")), sqlReal(f.real("carbG")), sqlReal(f.real("fatG"))});
    return std::nullopt;
}

// Sends a record to its category's writer and hands back that writer's note, if it has one. The
// profile is not made of records; applyOn gives it to applyProfile instead.
std::optional<QString> writeRecord(ImportRun& run, ImportCategory category, const RecordTarget& target,
                                   const PackageRecord& record) {
    switch (category) {
        case ImportCategory::measurements: return writeMeasurement(run, target, record);
        case ImportCategory::medical: return writeMedical(run, target, record);
        case ImportCategory::goals: return writeGoal(run, target, record);
        case ImportCategory::workouts: return writeWorkout(run, target, record);
        case ImportCategory::foods: return writeFood(run, target, record);
        case ImportCategory::recipes: return writeRecipe(run, target, record);
        case ImportCategory::foodLog: return writeFoodLogItem(run, target, record);
        case ImportCategory::profile: break;
    }
    return std::nullopt;
}

// Marks the record that is being replaced as deleted. If the new record takes the same uuid, its
// writer removes this row altogether; if it takes another, the old row stays behind as a deleted
// one.
void deleteHere(ImportRun& run, ImportCategory category, const QString& uuid) {
    const qint64 now = run.now();
    Connection& c = run.c();
    const char* table = nullptr;
    switch (category) {
        case ImportCategory::measurements: table = "measurement_records"; break;
        case ImportCategory::medical: table = "health_conditions"; break;
        case ImportCategory::goals: table = "user_goals"; break;
        case ImportCategory::foods: table = "foods"; break;
        case ImportCategory::recipes: table = "recipes"; break;
        case ImportCategory::foodLog: table = "food_log_items"; break;
        case ImportCategory::workouts:
            // A session's exercises and sets are retired with it; the other categories change
            // their own row alone.
            deleteSessionChildren(c, uuid, now);
            table = "workout_sessions";
            break;
        case ImportCategory::profile: return;
    }
    // The table name is joined into the SQL because a name cannot be bound as a parameter. It
    // comes from the literals above, not from the package.
    c.customStatement(QStringLiteral("UPDATE ") + QLatin1String(table) +
                          QStringLiteral(" SET deleted_at = ?, updated_at = ? WHERE uuid = ?"),
                      {now, now, uuid});
}

// Called before each record is handled. The stop flag is looked at first, so a cancelled import
// leaves by exception without counting or writing the next record. A null progress means nobody is
// watching, and nothing can be stopped.
void stepProgress(TransferProgress* progress) {
    if (!progress) return;
    if (progress->stop.load()) throw ImportCancelled();
    progress->done.fetch_add(1);
}

CategoryOutcome applyCategory(ImportRun& run, ImportCategory category, const QList<PackageRecord>& records,
                              ImportStrategy strategy, TransferProgress* progress) {
    CategoryOutcome outcome;
    outcome.category = category;
    // Tested before anything is read or written for the category, so a plan asking for a copy
    // where none is allowed fails here and not halfway through the records.
    if (strategy == ImportStrategy::importCopy && !categoryCopyAllowed(category))
        throw ArgumentError(QStringLiteral("Importing a copy is not available for ") + categoryLabel(category) +
                            QLatin1Char('.'));
    // Taken once, before the category's first write, so records of the package do not match one
    // another: two sessions in it with the same start time are both imported if neither was here.
    // The last argument asks for keys alone.
    const HereRecords here = hereFrom(
        ProfileTransferRepository::readCategoryOn(run.c(), run.db(), category, run.profile(), true));
    // A client's import adds to the shared foods and recipes and never replaces what is here.
    const bool addOnly = run.forClient() && run.sharedTable(category);
    run.readOwners(category, records);
    QStringList notes;
    for (const PackageRecord& record : records) {
        stepProgress(progress);
        // Either match is enough. The uuid catches a record that was edited or renamed since, the
        // natural key one that was entered or imported under another uuid.
        const bool isHere = here.uuids.contains(record.uuid) || here.naturalKeys.contains(record.naturalKey);
        std::optional<QString> note;
        // Writing and noting the owner belong together: uuidFor judges later records of this
        // category by what wrote has recorded.
        auto write = [&](const RecordTarget& target) {
            note = writeRecord(run, category, target, record);
            run.wrote(category, target.uuid);
        };
        if (!isHere) {
            write(run.uuidFor(category, record, here));
            ++outcome.imported;
        } else if (strategy == ImportStrategy::keepMine) {
            ++outcome.skipped;
        } else if (strategy == ImportStrategy::importCopy || addOnly) {
            // A copy gets a new uuid in any case, so it cannot fall on the record it was copied
            // from. For a client's foods and recipes "take theirs" also ends here and is counted
            // as imported, since nothing is replaced.
            write({run.newUuid()});
            ++outcome.imported;
        } else {
            // The uuid is the surer match and goes first; the natural key is used when the uuid is
            // unknown here. A record with uuid B that matches a local goal A by title and kind
            // retires A.
            const QString replaced = here.uuids.contains(record.uuid) ? record.uuid
                                                                       : here.uuidByKey.value(record.naturalKey);
            deleteHere(run, category, replaced);
            // Comes after the deletion, so the old record is already out of the live rows when the
            // new one is written. When both share a uuid, the uuid is in `here`, the target is not
            // marked unused, and the writer clears the old row.
            write(run.uuidFor(category, record, here));
            ++outcome.replaced;
        }
        if (note) notes << *note;
    }
    // The same remark from several records is shown once, in sorted order and not in that of the
    // records.
    notes.removeDuplicates();
    std::sort(notes.begin(), notes.end());
    outcome.notes = notes;
    return outcome;
}

// Overwrites the target profile's own fields; no new profile is made. The outcome counts the
// profile as a single record, either skipped or replaced.
CategoryOutcome applyProfile(ImportRun& run, const ProfilePayload& payload, ImportStrategy strategy) {
    CategoryOutcome outcome;
    outcome.category = ImportCategory::profile;
    if (strategy == ImportStrategy::keepMine) {
        outcome.skipped = 1;
        return outcome;
    }
    const PackageProfile& p = payload.profile;
    // Name, birth date, height and notes are written whatever the package holds, so a value
    // missing there clears the one here. Energy unit and activity level are added below only when
    // given and are otherwise left as stored.
    QString sql = QStringLiteral("UPDATE user_profiles SET display_name = ?, birth_date = ?, height_cm = ?, notes = ?");
    QList<SqlValue> args{columnName(p.displayName, QStringLiteral("Profile"), 120), sqlInt(p.birthDate),
                         sqlReal(p.heightCm), sqlText(p.notes)};
    if (p.energyUnit) {
        sql += QStringLiteral(", energy_unit = ?");
        args << *p.energyUnit;
    }
    if (p.activityLevel) {
        sql += QStringLiteral(", activity_level = ?");
        args << *p.activityLevel;
    }
    // The statement grows piece by piece, and its arguments have to be appended in exactly the
    // order of the question marks; the uuid for the WHERE comes last.
    sql += QStringLiteral(", updated_at = ? WHERE uuid = ?");
    args << run.now() << run.profile();
    run.c().customStatement(sql, args);
    outcome.replaced = 1;
    return outcome;
}

// A profile's name is at most 120 characters; a client's may be longer.
constexpr qsizetype kProfileNameLength = 120;

// Notes on the client when a profile was last asked for. Both columns take the same time, which
// the caller passes in.
void touchImport(Connection& c, const TvlDatabase& db, const QString& clientUuid, qint64 now) {
    const ClientsTable& t = db.clients();
    ClientsCompanion write;
    write.lastImportAt = now;
    write.updatedAt = now;
    c.update(t, t.uuid.equals(clientUuid), write);
}

}  // namespace

// The wording a user sees, unlike importStrategyText, which gives a qualified name for each
// strategy. Both return an empty text for a value outside the enumeration.
QString importStrategyLabel(ImportStrategy strategy) {
    switch (strategy) {
        case ImportStrategy::keepMine: return QStringLiteral("Keep mine");
        case ImportStrategy::takeTheirs: return QStringLiteral("Take theirs");
        case ImportStrategy::importCopy: return QStringLiteral("Import a copy");
    }
    return {};
}

QString importStrategyText(ImportStrategy strategy) {
    switch (strategy) {
        case ImportStrategy::keepMine: return QStringLiteral("ImportStrategy.keepMine");
        case ImportStrategy::takeTheirs: return QStringLiteral("ImportStrategy.takeTheirs");
        case ImportStrategy::importCopy: return QStringLiteral("ImportStrategy.importCopy");
    }
    return {};
}

// The one place that decides on copies: previewOn passes the answer on with each category, and
// applyCategory enforces it.
bool categoryCopyAllowed(ImportCategory category) {
    return category != ImportCategory::profile && category != ImportCategory::measurements;
}

qsizetype ImportPreview::totalRecords() const {
    qsizetype n = 0;
    for (const CategoryPreview& c : categories) n += c.inFile;
    return n;
}

// A category that is present but empty does not count, so a package with an empty medical section
// is not announced as carrying health information on its account.
bool ImportPreview::carriesHealthInformation() const {
    for (const CategoryPreview& c : categories)
        if (categoryCarriesHealthInformation(c.category) && c.inFile > 0) return true;
    return false;
}

qsizetype ImportResult::imported() const {
    qsizetype n = 0;
    for (const CategoryOutcome& o : outcomes) n += o.imported;
    return n;
}
qsizetype ImportResult::replaced() const {
    qsizetype n = 0;
    for (const CategoryOutcome& o : outcomes) n += o.replaced;
    return n;
}
qsizetype ImportResult::skipped() const {
    qsizetype n = 0;
    for (const CategoryOutcome& o : outcomes) n += o.skipped;
    return n;
}

// Used for natural keys and for every look-up by name, so a change here alters what counts as the
// same name everywhere. "  Bench Press " becomes "bench press"; spaces inside the name are kept,
// so "Bench  Press" with two stays different.
QString ProfileTransferRepository::foldName(const QString& name) { return name.trimmed().toLower(); }

QString ProfileTransferRepository::trimNumber(double value) {
    // Whole numbers are shown without decimals: 80.0 gives "80", while 72.46 is rounded to one
    // decimal. The bound keeps to the range in which a double still holds every whole number
    // exactly, and makes the cast to qint64 valid; anything else, including infinity, goes to
    // formatFixed.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
        return QString::number(qint64(value));
    return formatFixed(value, 1);
}

// The common entrance to the readers for building, previewing and importing. Foods and recipes are
// read without the profile, as they belong to the whole device. The diary reader also needs the
// database object, to work out recipe details.
QList<PackageRecord> ProfileTransferRepository::readCategoryOn(Connection& c, const TvlDatabase& db,
                                                               ImportCategory category, const QString& profileUuid,
                                                               bool keysOnly) {
    switch (category) {
        case ImportCategory::measurements: return readMeasurements(c, profileUuid, keysOnly);
        case ImportCategory::medical: return readMedical(c, profileUuid, keysOnly);
        case ImportCategory::goals: return readGoals(c, profileUuid, keysOnly);
        case ImportCategory::workouts: return readWorkouts(c, profileUuid, keysOnly);
        case ImportCategory::foods: return readFoods(c, keysOnly);
        case ImportCategory::recipes: return readRecipes(c, keysOnly);
        case ImportCategory::foodLog: return readFoodLog(c, db, profileUuid, keysOnly);
        case ImportCategory::profile: break;
    }
    return {};
}

// Gathers the chosen categories and then the profile's own fields, which are included whether or
// not the profile was chosen. Progress counts categories here, while an import counts records.
ProfilePayload ProfileTransferRepository::buildPackageOn(Connection& c, const TvlDatabase& db,
                                                         const QString& profileUuid,
                                                         const QSet<ImportCategory>& categories,
                                                         TransferProgress* progress) {
    const QList<ResultRow> rows = c.customSelect(
        QStringLiteral("SELECT display_name, sex, birth_date, height_cm, unit_system, energy_unit, activity_level, "
                       "notes FROM user_profiles WHERE uuid = ?"),
        {profileUuid});
    if (rows.size() != 1)
        throw StateError(QStringLiteral("Expected exactly one row from UserProfile, found %1").arg(rows.size()));
    ProfilePayload payload;
    for (ImportCategory category : kImportCategories) {
        if (category == ImportCategory::profile || !categories.contains(category)) continue;
        // Cancelling takes effect between categories; one that is being read is read to its end.
        if (progress && progress->stop.load()) throw ImportCancelled();
        payload.setSection(category, readCategoryOn(c, db, category, profileUuid));
        if (progress) progress->done.fetch_add(1);
    }
    const ResultRow& row = rows.first();
    PackageProfile& p = payload.profile;
    p.displayName = row.readText(QStringLiteral("display_name"));
    p.sex = row.readOptionalText(QStringLiteral("sex"));
    p.birthDate = row.readOptionalInt(QStringLiteral("birth_date"));
    p.heightCm = row.readOptionalReal(QStringLiteral("height_cm"));
    p.unitSystem = row.readOptionalText(QStringLiteral("unit_system"));
    p.energyUnit = row.readOptionalText(QStringLiteral("energy_unit"));
    p.activityLevel = row.readOptionalText(QStringLiteral("activity_level"));
    p.notes = row.readOptionalText(QStringLiteral("notes"));
    payload.generatedAt = db.clock().nowUtc();
    return payload;
}

// Compares without writing. Each record of the package falls into one group: already here by uuid,
// looking the same by natural key, or new, with the labels of up to five new ones kept as
// examples.
ImportPreview ProfileTransferRepository::previewOn(Connection& c, const TvlDatabase& db, const ProfilePayload& payload,
                                                   const QString& profileUuid, const QStringList& unreadSections) {
    ImportPreview preview;
    preview.profile = payload.profile;
    preview.generatedAt = payload.generatedAt;
    preview.unreadSections = unreadSections;
    for (ImportCategory category : kImportCategories) {
        const QList<PackageRecord>* records = payload.section(category);
        // A section the package does not have is left out of the preview, while one that is
        // present but empty is listed with a count of zero and needs no read of the database.
        if (!records) continue;
        CategoryPreview p;
        p.category = category;
        p.inFile = records->size();
        p.copyAllowed = categoryCopyAllowed(category);
        if (!records->isEmpty()) {
            const QList<PackageRecord> hereRecords = readCategoryOn(c, db, category, profileUuid, true);
            const HereRecords here = hereFrom(hereRecords);
            for (const PackageRecord& r : *records) {
                // The uuid is tested first, so a record that matches both ways counts once, as
                // already here. Of 10 records with 4 known uuids and 1 equal key, 5 are new.
                if (here.uuids.contains(r.uuid)) {
                    ++p.alreadyHere;
                } else if (here.naturalKeys.contains(r.naturalKey)) {
                    ++p.lookSame;
                } else if (p.examples.size() < 5) {
                    p.examples << r.label;
                }
            }
        }
        preview.categories.append(std::move(p));
    }
    return preview;
}

// Carries out the plan category by category and returns one outcome for each category chosen. The
// caller provides the transaction: an exception from any step is passed on, and this function
// undoes nothing itself.
ImportResult ProfileTransferRepository::applyOn(Connection& c, const TvlDatabase& db, const UuidGenerator& uuids,
                                                const ProfilePayload& payload, const ImportPlan& plan,
                                                TransferProgress* progress) {
    ImportRun run(c, db, uuids, plan.profileUuid);
    if (progress) {
        // Adds up the categories in the plan and not the whole package, so records the user left
        // out do not count towards the total.
        qint64 total = 0;
        for (const auto& [category, strategy] : plan.strategies) total += payload.countIn(category);
        progress->total.store(total);
    }
    ImportResult result;
    // The order is that of kImportCategories, whatever the order in the plan. The name look-ups
    // make it matter, since a recipe's ingredients are searched among the foods present when the
    // recipe is written.
    for (ImportCategory category : kImportCategories) {
        const auto chosen = plan.strategies.find(category);
        if (chosen == plan.strategies.end()) continue;
        if (category == ImportCategory::profile) {
            result.outcomes.append(applyProfile(run, payload, chosen->second));
            continue;
        }
        const QList<PackageRecord>* records = payload.section(category);
        // A chosen category with nothing in it still gets its outcome, so the result has an entry
        // for each category of the plan.
        if (!records || records->isEmpty()) {
            CategoryOutcome none;
            none.category = category;
            result.outcomes.append(none);
            continue;
        }
        result.outcomes.append(applyCategory(run, category, *records, chosen->second, progress));
    }
    // The writers use plain SQL statements, so the changed tables are named here by hand. The
    // whole list is reported even if only some categories were imported, and after the last write.
    QSet<QString> tables;
    for (const char* t : kImportedTables) tables.insert(QString::fromLatin1(t));
    c.markUpdated(tables);
    return result;
}

QFuture<std::shared_ptr<const ProfilePayload>> ProfileTransferRepository::buildPackage(
    QString profileUuid, QSet<ImportCategory> categories, std::shared_ptr<TransferProgress> progress) const {
    // The lambda holds its own shared pointers to the database and the progress, so both stay
    // alive until the work has run, even if the repository or the caller is gone by then.
    return db_->run([db = db_, profileUuid, categories, progress](Connection& c) {
        // One read transaction: every category comes from the same moment of the database.
        return std::make_shared<const ProfilePayload>(
            c.transaction([&] { return buildPackageOn(c, *db, profileUuid, categories, progress.get()); }));
    });
}

QFuture<ImportPreview> ProfileTransferRepository::preview(std::shared_ptr<const ProfilePayload> payload,
                                                          QString profileUuid, QStringList unreadSections) const {
    // The payload is shared and constant, so the same package can be previewed and then applied
    // without being copied or changed in between.
    return db_->run([db = db_, payload, profileUuid, unreadSections](Connection& c) {
        return previewOn(c, *db, *payload, profileUuid, unreadSections);
    });
}

QFuture<ImportResult> ProfileTransferRepository::apply(std::shared_ptr<const ProfilePayload> payload, ImportPlan plan,
                                                       std::shared_ptr<TransferProgress> progress) const {
    // One transaction around the whole import, which is what lets a cancel or an unreadable field
    // end it partway by throwing. Both the look-ups and the writes happen inside it, so the
    // matches found still hold when the records are written.
    return db_->transaction([db = db_, uuids = uuids_, payload, plan, progress](Connection& c) {
        return applyOn(c, *db, uuids, *payload, plan, progress.get());
    });
}

// Gives the uuid of the profile a client's packages are imported into, making that profile when
// there is none. Look-up, creation and link share one transaction, so a profile is not left behind
// without its link.
QFuture<QString> ProfileTransferRepository::ensureClientProfile(QString clientUuid) const {
    const TvlDatabase* db = db_.get();
    // The uuid is drawn before the work is queued and is simply dropped when the client already
    // has a live profile.
    return db_->run([db, uuid = uuids_(), clientUuid = std::move(clientUuid)](Connection& c) {
        return c.transaction([&] {
            const ClientsTable& clients = db->clients();
            const std::optional<Client> client =
                c.select(clients).where(clients.uuid.equals(clientUuid)).getSingleOrNull();
            if (!client) throw StateError(QStringLiteral("No such client"));
            const qint64 now = db->clock().nowMs();
            const UserProfilesTable& profiles = db->userProfiles();
            if (client->importedProfileUuid) {
                // The link alone is not enough: the profile it names may have been deleted since.
                // In that case a new profile is made below and the link is moved to it.
                const bool live = c.select(profiles)
                                      .where(profiles.uuid.equals(*client->importedProfileUuid) &&
                                             profiles.deletedAt.isNull())
                                      .getSingleOrNull()
                                      .has_value();
                if (live) {
                    touchImport(c, *db, clientUuid, now);
                    return *client->importedProfileUuid;
                }
            }
            // A client's name may exceed what a profile allows, so it is cut to 120 units without
            // splitting a surrogate pair.
            const QString name = leftWithoutSplitting(client->displayName, kProfileNameLength);
            UserProfilesCompanion row = UserProfilesCompanion::insert(uuid, now, now, name);
            row.searchText = name.toLower();
            row.birthDate = client->birthDate;
            // ImportRun reads this flag to recognise a client's profile, and from it follows that
            // such an import adds to the shared foods and recipes without replacing them.
            row.isPrimary = false;
            c.insert(profiles, row);
            // Points the client at the new profile, so the next call finds it and returns the same
            // uuid instead of making another.
            ClientsCompanion link;
            link.importedProfileUuid = uuid;
            link.lastImportAt = now;
            link.updatedAt = now;
            c.update(clients, clients.uuid.equals(clientUuid), link);
            return uuid;
        });
    });
}

}  // namespace tvl
