/*
 * Seeds a temporary database for report cases and hands out a repository that reads it back. The
 * row helpers go through put(), which inserts one row, waits for the insert and returns the uuid,
 * so a parent such as a food, session or entry has to be made before the row that names it. Rows
 * belong to the one profile id unless a case passes another, and creation times come from a manual
 * clock fixed at one moment. Diary days are remembered between calls, and the set and entry
 * counters run on through the whole case.
 */
#pragma once

// A database with one profile and the rows the report figures are read from, written straight into their tables
// so that each case names only the days, weights and sets it is about.

#include "data/repositories/reports/report_repository.h"
#include "support/insert_row.h"
#include "support/local_time.h"
#include "support/temp_database.h"

#include <QUuid>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace tvl::test {

class ReportFixture : public ::testing::Test {
protected:
    // Saturday 19 December 2026, noon.
    ReportFixture() : clock_(std::make_shared<ManualClock>(localTime(2026, 12, 19, 12).toMSecsSinceEpoch())),
                      temp_(clock_) {}

    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
    // Local wall-clock time turned into epoch milliseconds, the form the time columns are filled
    // with; at(2026, 12, 10, 23, 59) is one minute before that local day ends.
    static qint64 at(int y, int m, int d, int h = 0, int min = 0) { return localTime(y, m, d, h, min).toMSecsSinceEpoch(); }
    static DateRange span(QDate from, QDate to) { return DateRange(from, to); }

    // Makes a fresh repository at each call over the same database, so rows put between two calls
    // are there for the second.
    ReportRepository repo() const { return ReportRepository(temp_.database()); }

    // A row of `table` with `columns`; returns its uuid.
    QString put(const QString& table, QVariantMap columns, const QString& name = QStringLiteral("Row")) {
        // A uuid given in `columns` is kept; otherwise a new one is made, and it is written back
        // so that the row and the returned value agree.
        const QString uuid = columns.value(QStringLiteral("uuid"), newId()).toString();
        columns.insert(QStringLiteral("uuid"), uuid);
        const qint64 now = clock_->nowMs();
        // The two timestamps are filled only when the case has not set them, so a case can date a
        // row itself.
        if (!columns.contains(QStringLiteral("created_at"))) columns.insert(QStringLiteral("created_at"), now);
        if (!columns.contains(QStringLiteral("updated_at"))) columns.insert(QStringLiteral("updated_at"), now);
        // The lambda holds copies of its arguments, and waiting here means the row is in place
        // before the caller uses the returned uuid in another row.
        await(temp_.db().run([table, name, columns](Connection& c) { insertRow(c, table, name, columns); }));
        return uuid;
    }

    // --- food --------------------------------------------------------------------------------------------------
    QString food(const QMap<QString, double>& per100g, double basisGrams = 100) {
        // The amounts in `per100g` are really per `basisGrams`: 90 kcal with a basis of 50 means
        // 90 kcal in 50 g, so 25 g of it gives 45 kcal.
        const QString uuid = put(QStringLiteral("foods"), {{QStringLiteral("basis_grams"), basisGrams}},
                                 QStringLiteral("Food"));
        // Writes one row per nutrient, so an empty map leaves a food without any nutrient rows.
        for (auto it = per100g.cbegin(); it != per100g.cend(); ++it) {
            put(QStringLiteral("food_nutrients"), {{QStringLiteral("food_uuid"), uuid},
                                                   {QStringLiteral("nutrient_key"), it.key()},
                                                   {QStringLiteral("amount"), it.value()}});
        }
        return uuid;
    }
    // The profile's diary day of `date`, made on first use.
    QString diaryDay(QDate date, const QString& profile = {}) {
        const QString owner = profile.isEmpty() ? profile_ : profile;
        // The day is keyed by its local midnight, which is also what is stored in for_date.
        const qint64 key = localTime(date.year(), date.month(), date.day()).toMSecsSinceEpoch();
        const QString id = owner + QString::number(key);
        // Two items eaten on one date must share one food_logs row. The map knows nothing of
        // changes made by SQL: a day marked deleted there is still returned here, which lets a
        // case add items to it.
        if (!logs_.contains(id)) {
            logs_.insert(id, put(QStringLiteral("food_logs"),
                                 {{QStringLiteral("profile_uuid"), owner}, {QStringLiteral("for_date"), key}}));
        }
        return logs_.value(id);
    }
    QString eat(QDate date, QVariantMap item) {
        // The log uuid is set from `date` whatever the item holds, while slot and grams are only
        // defaults. Zero grams suits a quick entry, which brings its own energy.
        item.insert(QStringLiteral("food_log_uuid"), diaryDay(date));
        if (!item.contains(QStringLiteral("slot"))) item.insert(QStringLiteral("slot"), QStringLiteral("lunch"));
        if (!item.contains(QStringLiteral("grams_resolved"))) item.insert(QStringLiteral("grams_resolved"), 0.0);
        return put(QStringLiteral("food_log_items"), item);
    }
    QString eatFood(QDate date, const QString& foodUuid, double grams) {
        return eat(date, {{QStringLiteral("food_uuid"), foodUuid}, {QStringLiteral("grams_resolved"), grams}});
    }
    void target(qint64 effectiveFrom, std::optional<double> kcal, std::optional<double> protein = std::nullopt) {
        QVariantMap row{{QStringLiteral("profile_uuid"), profile_}, {QStringLiteral("effective_from"), effectiveFrom}};
        // An empty QVariant stands for a target that is not set, which is different from a target
        // of 0.
        row.insert(QStringLiteral("energy_kcal"), kcal ? QVariant(*kcal) : QVariant());
        row.insert(QStringLiteral("protein_grams"), protein ? QVariant(*protein) : QVariant());
        put(QStringLiteral("macro_goals"), row);
    }

    // --- training ----------------------------------------------------------------------------------------------
    QString exercise(const QString& name) {
        return put(QStringLiteral("exercises"), {{QStringLiteral("name"), name}}, name);
    }
    void muscle(const QString& key, const QString& region, const QString& commonName = {}) {
        // The key doubles as the name, so a muscle put without a common name is labelled by its
        // key.
        put(QStringLiteral("muscles"), {{QStringLiteral("key"), key},
                                        {QStringLiteral("name"), key},
                                        {QStringLiteral("common_name"), commonName},
                                        {QStringLiteral("region_key"), region}});
    }
    void targets(const QString& exerciseUuid, const QString& muscleKey, const QString& role, double weight = 1.0) {
        // Role and weight are stored side by side and neither is worked out from the other: a
        // secondary target has weight 1.0 unless the case passes one.
        put(QStringLiteral("exercise_muscle_targets"), {{QStringLiteral("exercise_uuid"), exerciseUuid},
                                                        {QStringLiteral("muscle_key"), muscleKey},
                                                        {QStringLiteral("role"), role},
                                                        {QStringLiteral("weight"), weight}});
    }
    QString session(qint64 startedAt, std::optional<qint64> endedAt, QVariantMap extra = {}) {
        // These three columns replace anything `extra` says about them.
        extra.insert(QStringLiteral("profile_uuid"), profile_);
        extra.insert(QStringLiteral("started_at"), startedAt);
        extra.insert(QStringLiteral("ended_at"), endedAt ? QVariant(*endedAt) : QVariant());
        // A session counts as completed when it has an end, unless the case states otherwise in
        // `extra`.
        if (!extra.contains(QStringLiteral("completed"))) extra.insert(QStringLiteral("completed"), endedAt ? 1 : 0);
        return put(QStringLiteral("workout_sessions"), extra, QStringLiteral("Session"));
    }
    QString entry(const QString& sessionUuid, const QString& exerciseUuid) {
        // A second call for the same exercise makes a second entry. The order number is not
        // restarted per session, so later entries sort after earlier ones.
        return put(QStringLiteral("exercise_sessions"), {{QStringLiteral("session_uuid"), sessionUuid},
                                                         {QStringLiteral("exercise_uuid"), exerciseUuid},
                                                         {QStringLiteral("sort_order"), ++sortOrder_}});
    }
    // A completed set of `kind` (a SetKind name); a load or reps of none is left empty.
    void set(const QString& entryUuid, const QString& kind, std::optional<double> load, std::optional<int> reps,
             bool completed = true) {
        // Set numbers also run on across entries: they rise within an entry but need not start at
        // 1.
        put(QStringLiteral("set_logs"), {{QStringLiteral("exercise_session_uuid"), entryUuid},
                                         {QStringLiteral("set_number"), ++setNumber_},
                                         {QStringLiteral("set_kind"), kind},
                                         {QStringLiteral("load_kg"), load ? QVariant(*load) : QVariant()},
                                         {QStringLiteral("reps"), reps ? QVariant(*reps) : QVariant()},
                                         {QStringLiteral("completed"), completed ? 1 : 0}});
    }

    // Must stay declared above temp_, because members are built in declaration order and temp_ is
    // constructed from the clock.
    std::shared_ptr<ManualClock> clock_;
    TempDatabase temp_;
    // Only an id: no helper here writes a profile row for it.
    QString profile_ = newId();
    // Owner id followed by the day's midnight in milliseconds, mapped to the uuid of its food_logs
    // row.
    QHash<QString, QString> logs_;
    int sortOrder_ = 0;
    int setNumber_ = 0;
};

}  // namespace tvl::test
