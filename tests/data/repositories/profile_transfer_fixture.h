/*
 * Sets up the state the profile transfer tests work on and wraps the asynchronous repository in
 * calls that return plain values. A TransferCopy opens its database and adds its primary profile;
 * a test then writes rows, builds, previews or applies a package, and reads the result back by
 * query or snapshot. Each of these steps waits for its result, so a test reads as straight-line
 * code. `populate` is meant to run inside `write`, and the tests work out their expected figures
 * from the numbers it stores.
 */
#pragma once

// Two copies of the program for the profile package tests: each a real database file with its own clock, a primary
// profile and the transfer repository. `here` also holds a second, non-primary profile (a coach's client) and a
// packaged exercise; `populate` fills a profile with one record or more of every category.

#include "data/repositories/transfer/profile_transfer_repository.h"
#include "platform/clock/clock.h"
#include "platform/sql/connection.h"
#include "support/insert_row.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <QVariantMap>

namespace tvl::test {


// insertRow for every table: tables without a search column get their row without one.
inline void putRow(Connection& c, const QString& table, const QString& name, QVariantMap columns = {}) {
    // The schema itself decides the path: a table with a `search_text` column goes to insertRow,
    // and for other tables the statement is put together below.
    if (c.selectValue(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = 'search_text'"), {table})
            .toInteger() > 0) {
        insertRow(c, table, name, std::move(columns));
        return;
    }
    // A uuid given by the caller is kept, so a test can name a row first and refer to it from
    // others. The column is always part of the INSERT, so this path suits only tables that have
    // one.
    columns.insert(QStringLiteral("uuid"), columns.value(QStringLiteral("uuid"), newUuid()));
    // `notnull` is quoted because SQLite also knows NOTNULL as an operator.
    for (const ResultRow& col : c.customSelect(
             QStringLiteral("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?)"), {table})) {
        const QString column = col.readText(QStringLiteral("name"));
        // Only a column that would make the INSERT fail is filled: required, without a default and
        // not given by the caller. Nullable columns stay NULL, so a test sees them as not set.
        if (columns.contains(column) || col.readInt(QStringLiteral("notnull")) == 0 ||
            col.readOptionalText(QStringLiteral("dflt_value")))
            continue;
        const QString type = col.readText(QStringLiteral("type")).toUpper();
        // The match is on part of the declared type, so a required BIGINT column gets 1 as well.
        // Whatever is neither integer nor real gets `name`, which is why callers pass a readable
        // one where it matters.
        columns.insert(column, type.contains(QStringLiteral("INT"))    ? QVariant(qint64{1})
                               : type.contains(QStringLiteral("REAL")) ? QVariant(1.0)
                                                                       : QVariant(name));
    }
    QStringList names;
    QList<SqlValue> values;
    // Names and values are gathered in the same pass, so the placeholders line up with the columns
    // whatever order the map keeps.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << it.key();
        const QVariant& v = it.value();
        // Whatever is not null, text or a double goes through toLongLong, so integers and booleans
        // end here. Numbers meant as REAL must be written as doubles, such as 1.0.
        values << (v.isNull() ? SqlValue()
                   : v.typeId() == QMetaType::QString ? SqlValue(v.toString())
                   : v.typeId() == QMetaType::Double  ? SqlValue(v.toDouble())
                                                      : SqlValue(v.toLongLong()));
    }
    // Table and column names cannot be bound as parameters and are put into the text; the values
    // are bound. Three columns give "?,?,?".
    c.customStatement(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(table, names.join(u','), QStringList(names.size(), QStringLiteral("?")).join(u',')),
                      values);
}

// One program's data, with the calls the tests make on it. Two of these in one test stand for two
// devices, since neither shares a database or a clock with the other.
struct TransferCopy {
    explicit TransferCopy(const QString& name) {
        // Set before the job starts, because the lambda reads it through `this`. The database is
        // ready by now: members are initialised before the constructor body runs.
        primary = newUuid();
        await(temp.db().run([this, name](Connection& c) {
            insertRow(c, QStringLiteral("user_profiles"), name, {{"uuid", primary}, {"display_name", name}});
        }));
    }
    template <class F>
    void write(F&& body) {
        // Capturing `body` by reference holds only because await does not return before the job
        // has finished with it.
        await(temp.db().run([&body](Connection& c) { body(c); }));
    }
    qint64 count(const QString& sql, const QList<SqlValue>& args = {}) {
        return await(temp.db().run([sql, args](Connection& c) { return c.selectValue(sql, args).toInteger(); }));
    }
    QString text(const QString& sql, const QList<SqlValue>& args = {}) {
        return await(temp.db().run([sql, args](Connection& c) { return c.selectValue(sql, args).toText(); }));
    }
    // Every row of every table an import writes, column by column, in a fixed order: equal snapshots mean the
    // import changed nothing.
    QString snapshot() {
        // Rows marked deleted are included, so a soft delete shows up as a difference too. A table
        // that is not in this list can change unnoticed, so one that an import starts to write has
        // to be added here.
        return await(temp.db().run([](Connection& c) {
            QString out;
            for (const char* table : {"user_profiles", "measurement_definitions", "measurement_records",
                                      "health_conditions", "user_goals", "workout_sessions", "exercise_sessions",
                                      "set_logs", "foods", "food_nutrients", "servings", "recipes",
                                      "recipe_ingredients", "food_logs", "food_log_items", "exercises"}) {
                out += QString::fromLatin1(table) + QLatin1Char('\n');
                // Without ORDER BY the row order is not fixed, and two snapshots of the same data
                // could differ. Every listed table therefore needs a `uuid` column.
                for (const ResultRow& row :
                     c.customSelect(QStringLiteral("SELECT * FROM ") + QLatin1String(table) +
                                    QStringLiteral(" ORDER BY uuid"))) {
                    QStringList cells;
                    for (const SqlValue& v : row.values()) cells << v.debugText();
                    out += cells.join(u'|') + QLatin1Char('\n');
                }
            }
            return out;
        }));
    }
    // Returns a copy of the payload the repository hands back by pointer, so a test may alter it
    // freely. A failed build comes out of await as an exception.
    ProfilePayload build(const QString& profile, QSet<ImportCategory> categories) {
        return *await(repo.buildPackage(profile, std::move(categories)));
    }
    // The payload is copied into a new shared object, which leaves the caller's own free to be
    // changed or used again; `apply` does the same.
    ImportPreview preview(const ProfilePayload& payload, const QString& profile, QStringList unread = {}) {
        return await(repo.preview(std::make_shared<ProfilePayload>(payload), profile, std::move(unread)));
    }
    // `strategies` selects as well as decides: a package may hold more categories than the map
    // names, as when foods are imported without the recipes beside them.
    ImportResult apply(const ProfilePayload& payload, const QString& profile,
                       std::map<ImportCategory, ImportStrategy> strategies) {
        return await(repo.apply(std::make_shared<ProfilePayload>(payload), ImportPlan{profile, std::move(strategies)}));
    }

    // The declaration order matters: `temp` is built from `clock` and `repo` from `temp`, and
    // members are initialised in this order and destroyed in reverse.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TempDatabase temp{clock};
    ProfileTransferRepository repo{temp.database()};
    QString primary;
};

inline QSet<ImportCategory> everyCategory() {
    return QSet<ImportCategory>(kImportCategories.begin(), kImportCategories.end());
}

inline std::map<ImportCategory, ImportStrategy> everyCategoryWith(ImportStrategy strategy) {
    std::map<ImportCategory, ImportStrategy> out;
    // The repository refuses a copy of a measurement and the whole plan with it, so measurements
    // fall back to keepMine when every other category is copied.
    for (ImportCategory c : kImportCategories)
        out[c] = c == ImportCategory::measurements && strategy == ImportStrategy::importCopy ? ImportStrategy::keepMine
                                                                                              : strategy;
    return out;
}

// The day the fixtures log on: 5 March 2026 at local midnight.
inline qint64 kDay() { return QDateTime(QDate(2026, 3, 5), QTime(0, 0)).toMSecsSinceEpoch(); }

// One or more records of every category for `profile`, with an exercise named "Bench Press" (alias "Flat bench")
// for its workout, a food "Apple" (52 kcal, 0.3 g protein per 100 g), a recipe "Apple bowl" of 200 g of it, and
// diary entries of each kind.
inline void populate(Connection& c, const QString& profile) {
    const QString definition = newUuid();
    putRow(c, QStringLiteral("measurement_definitions"), QStringLiteral("Body weight"),
              {{"uuid", definition}, {"profile_uuid", profile}, {"builtin_key", "weight"}, {"name", "Body weight"},
               {"quantity_kind", "mass"}, {"canonical_unit", "kg"}, {"higher_is_better", qint64(0)}});
    // 80.25 has two decimals on purpose: the label built from it shows 80.3, which reveals the
    // rounding.
    putRow(c, QStringLiteral("measurement_records"), QString(),
              {{"profile_uuid", profile}, {"definition_uuid", definition}, {"recorded_at", kDay()}, {"value", 80.25},
               {"notes", "morning"}});
    insertRow(c, QStringLiteral("health_conditions"), QStringLiteral("Asthma"),
              {{"profile_uuid", profile}, {"name", "Asthma"}, {"kind", "condition"}, {"diagnosed_at", kDay()}});
    putRow(c, QStringLiteral("user_goals"), QStringLiteral("Lose 5 kg"),
              {{"profile_uuid", profile}, {"title", "Lose 5 kg"}, {"goal_kind", "measurement"}, {"start_value", 85.0},
               {"target_value", 80.0}, {"unit", "kg"}});
    QString exercise = c.selectValue(QStringLiteral("SELECT uuid FROM exercises WHERE name = 'Bench Press'")).toText();
    if (exercise.isEmpty()) {
        exercise = newUuid();
        insertRow(c, QStringLiteral("exercises"), QStringLiteral("Bench Press"),
                  {{"uuid", exercise}, {"name", "Bench Press"}, {"provenance", "builtin"}});
        putRow(c, QStringLiteral("exercise_aliases"), QStringLiteral("Flat bench"),
                  {{"exercise_uuid", exercise}, {"alias", "Flat bench"}, {"normalised", "flat bench"}});
    }
    const QString session = newUuid();
    // Starts an hour after midnight (3600000 ms), so the session's time differs from the day
    // itself.
    putRow(c, QStringLiteral("workout_sessions"), QString(),
              {{"uuid", session}, {"profile_uuid", profile}, {"started_at", kDay() + 3600000}, {"completed", qint64(1)}});
    const QString entry = newUuid();
    putRow(c, QStringLiteral("exercise_sessions"), QString(),
              {{"uuid", entry}, {"session_uuid", session}, {"exercise_uuid", exercise}, {"sort_order", qint64(0)}});
    for (qint64 n = 1; n <= 2; ++n)
        putRow(c, QStringLiteral("set_logs"), QString(),
                  {{"exercise_session_uuid", entry}, {"set_number", n}, {"set_kind", "working"}, {"load_kg", 60.0},
                   {"reps", qint64(8)}, {"completed", qint64(1)}});
    QString food = c.selectValue(QStringLiteral("SELECT uuid FROM foods WHERE name = 'Apple'")).toText();
    // Food and recipe are made together, so a test must not add a food named "Apple" beforehand:
    // the recipe would then be missing for the diary entry below.
    if (food.isEmpty()) {
        food = newUuid();
        insertRow(c, QStringLiteral("foods"), QStringLiteral("Apple"),
                  {{"uuid", food}, {"name", "Apple"}, {"provenance", "user"}, {"verification", "userEntered"}});
        // Carbohydrate and fat are left out, so tests can see how a missing nutrient is reported.
        for (const auto& [key, amount] : {std::pair{"energy_kcal", 52.0}, std::pair{"protein", 0.3}})
            putRow(c, QStringLiteral("food_nutrients"), QString(),
                      {{"food_uuid", food}, {"nutrient_key", key}, {"amount", amount}});
        putRow(c, QStringLiteral("servings"), QString(),
                  {{"food_uuid", food}, {"label", "medium"}, {"unit_kind", "mass"}, {"unit", "g"},
                   {"gram_equivalent", 182.0}, {"is_default", qint64(1)}});
        const QString recipe = newUuid();
        insertRow(c, QStringLiteral("recipes"), QStringLiteral("Apple bowl"),
                  {{"uuid", recipe}, {"name", "Apple bowl"}, {"servings", 1.0}});
        putRow(c, QStringLiteral("recipe_ingredients"), QString(),
                  {{"recipe_uuid", recipe}, {"food_uuid", food}, {"quantity", 1.0}, {"grams_resolved", 200.0}});
    }
    // Looked up again because the uuid above is local to the branch, and a later call skips that
    // branch.
    const QString recipe = c.selectValue(QStringLiteral("SELECT uuid FROM recipes WHERE name = 'Apple bowl'")).toText();
    const QString log = newUuid();
    // One day holds all three entries. They are numbered 0 to 2 by `sort_order`, the order in
    // which the tests index them.
    putRow(c, QStringLiteral("food_logs"), QString(), {{"uuid", log}, {"profile_uuid", profile}, {"for_date", kDay()}});
    putRow(c, QStringLiteral("food_log_items"), QString(),
              {{"food_log_uuid", log}, {"slot", "breakfast"}, {"food_uuid", food}, {"quantity", 1.0},
               {"grams_resolved", 150.0}, {"sort_order", qint64(0)}});
    // The whole bowl is 200 g and 104 kcal, so these 100 g come to 52 kcal.
    putRow(c, QStringLiteral("food_log_items"), QString(),
              {{"food_log_uuid", log}, {"slot", "lunch"}, {"recipe_uuid", recipe}, {"quantity", 1.0},
               {"grams_resolved", 100.0}, {"sort_order", qint64(1)}});
    // A quick entry has neither a food nor a recipe, so its figures can only come from the typed
    // values; carbohydrate and fat are not given.
    putRow(c, QStringLiteral("food_log_items"), QString(),
              {{"food_log_uuid", log}, {"slot", "snack"}, {"quantity", 1.0}, {"grams_resolved", 0.0},
               {"ad_hoc_label", "Bar"}, {"ad_hoc_kcal", 210.0}, {"ad_hoc_protein_g", 10.0}, {"sort_order", qint64(2)}});
}

}  // namespace tvl::test
