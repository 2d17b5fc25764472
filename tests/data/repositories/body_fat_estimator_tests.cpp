/*
 * Checks an estimator that derives a profile's body-fat percentage from tape measurements and
 * stores it among the profile's readings. The database tests create a profile, record inputs on
 * fixed days, call refresh for one day and read the live body-fat rows back. The profile has to
 * come first, because creating it also fills the key-to-uuid map that recording and reading depend
 * on. A stored estimate is told from a typed reading by its context, which is empty for the typed
 * one.
 */
#include "data/repositories/progress/body_fat_estimator.h"

#include "profile_tables.g.h"
#include "support/local_time.h"
#include "support/temp_database.h"

#include <QHash>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::localTime;
using test::TempDatabase;

// 2026-03-08 is a Sunday; the week runs to Wednesday 11 March.
QDateTime sunday() { return localTime(2026, 3, 8, 19, 0); }
QDateTime tuesday() { return localTime(2026, 3, 10, 7, 30); }
QDateTime wednesday() { return localTime(2026, 3, 11, 21, 0); }

class BodyFatEstimatorTest : public ::testing::Test {
protected:
    QString makeProfile(SexValue sex, std::optional<double> heightCm) {
        CreateProfileRequest request;
        request.displayName = QStringLiteral("Sam");
        request.sex = sex;
        request.heightCm = heightCm;
        const QString uuid = await(profiles.createProfile(request));
        // Remembers definition uuids by built-in key so tests can name a measurement. Definitions
        // without a key are skipped, and a later profile overwrites entries under the same key.
        for (const MeasurementDefinition& d : await(profiles.readMeasurementDefinitions(uuid)))
            if (d.builtinKey) definitions.insert(*d.builtinKey, d.uuid);
        return uuid;
    }
    void record(const QString& profile, const char* key, const QDateTime& day, double value) {
        await(profiles.recordMeasurement(definitions.value(QString::fromLatin1(key)), profile, day, value));
    }
    // The profile's live body-fat readings as (day, value, context).
    QList<std::tuple<QDate, double, std::optional<QString>>> bodyFat(const QString& profile) {
        TvlDatabase* db = &temp.db();
        const QString definition = definitions.value(QStringLiteral("body_fat"));
        // Ascending recordedAt makes the first row the oldest. The stored milliseconds are turned
        // back into a local date, which is what the tests compare.
        return await(db->run([db, profile, definition](Connection& c) {
            const MeasurementRecordsTable& t = db->measurementRecords();
            QList<std::tuple<QDate, double, std::optional<QString>>> out;
            for (const MeasurementRecord& r :
                 c.select(t)
                     .where(t.profileUuid.equals(profile) && t.definitionUuid.equals(definition) && t.deletedAt.isNull())
                     .orderBy({t.recordedAt.asc()})
                     .get())
                out.append({QDateTime::fromMSecsSinceEpoch(r.recordedAt).date(), r.value, r.context});
            return out;
        }));
    }
    std::optional<double> refresh(const QString& profile, const QDateTime& day) {
        return await(estimator.refresh(profile, day));
    }

    // Must stay ahead of the repository and the estimator: both are built from it, and reverse
    // destruction lets the database outlive them.
    TempDatabase temp;
    ProfileRepository profiles{temp.database(), randomUuids()};
    BodyFatEstimator estimator{temp.database()};
    QHash<QString, QString> definitions;  // built-in key -> definition uuid
    const std::optional<QString> estimate = BodyFatEstimator::estimateContext;
};

TEST(BodyFatEstimatorInputs, WaistNeckAndHipsOnly) {
    for (const char* key : {"waist", "neck", "hips"}) EXPECT_TRUE(BodyFatEstimator::isInput(QString::fromLatin1(key)));
    for (const char* key : {"body_fat", "chest", "Waist", "hip", ""})
        EXPECT_FALSE(BodyFatEstimator::isInput(QString::fromLatin1(key))) << key;
    EXPECT_FALSE(BodyFatEstimator::isInput(std::nullopt));
}

TEST_F(BodyFatEstimatorTest, UsesTheLatestInputsOnOrBeforeTheDayAndStoresTheDaysEstimate) {
    const QString man = makeProfile(SexValue::male, 180);
    record(man, "neck", sunday(), 38);
    record(man, "waist", tuesday(), 85);
    const std::optional<double> stored = refresh(man, tuesday());
    ASSERT_TRUE(stored);
    // Waist minus neck is 85 - 38 = 47 cm, or 18.504 in, and 180 cm is 70.866 in; 86.010 *
    // log10(18.504) - 70.041 * log10(70.866) + 36.76 gives 16.15.
    EXPECT_NEAR(*stored, 16.15, 0.005);
    const auto rows = bodyFat(man);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(std::get<0>(rows[0]), tuesday().date());
    EXPECT_EQ(std::get<2>(rows[0]), estimate);

    // A later waist of the same day replaces the day's estimate; a reading after the day is not used.
    record(man, "neck", wednesday(), 45);
    record(man, "waist", tuesday(), 90);
    ASSERT_TRUE(refresh(man, tuesday()));
    const auto again = bodyFat(man);
    ASSERT_EQ(again.size(), 1);
    // The first estimate rested on 85 - 38 = 47 and this one on 90 - 38 = 52, so it must rise.
    // Wednesday's neck of 45 would have given 90 - 45 = 45 and a lower figure. Both waists carry
    // the same timestamp, so the second one recorded has to win.
    EXPECT_GT(std::get<1>(again[0]), *stored);
}

TEST_F(BodyFatEstimatorTest, ATypedReadingOfTheDayIsLeftAlone) {
    const QString man = makeProfile(SexValue::male, 180);
    record(man, "neck", sunday(), 38);
    record(man, "body_fat", tuesday(), 12.5);
    record(man, "waist", tuesday(), 85);
    // An empty result means nothing was stored: the typed 12.5 holds the day, although the inputs
    // would allow an estimate.
    EXPECT_FALSE(refresh(man, tuesday()));
    EXPECT_EQ(bodyFat(man), (QList<std::tuple<QDate, double, std::optional<QString>>>{
                                {tuesday().date(), 12.5, std::nullopt}}));

    record(man, "waist", wednesday(), 86);
    ASSERT_TRUE(refresh(man, wednesday()));
    const auto rows = bodyFat(man);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(std::get<0>(rows[1]), wednesday().date());
    EXPECT_EQ(std::get<2>(rows[1]), estimate);
}

TEST_F(BodyFatEstimatorTest, ADeletedReadingOfTheDayDoesNotBlockAnEstimate) {
    const QString man = makeProfile(SexValue::male, 180);
    record(man, "neck", sunday(), 38);
    record(man, "waist", tuesday(), 85);
    record(man, "body_fat", tuesday(), 12.5);
    // Has to run before refresh, because the statement marks rows by definition and would hide an
    // estimate as well. The row itself stays in the table; bodyFat filters it out by deletedAt.
    await(temp.db().run([&](Connection& c) {
        c.customStatement(QStringLiteral("UPDATE measurement_records SET deleted_at = 1 WHERE definition_uuid = ?"),
                          {SqlValue(definitions.value(QStringLiteral("body_fat")))}, {QStringLiteral("measurement_records")});
    }));
    ASSERT_TRUE(refresh(man, tuesday()));
    const auto rows = bodyFat(man);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(std::get<2>(rows[0]), estimate);
}

TEST_F(BodyFatEstimatorTest, SwitchedOffBodyFatStillGetsEstimates) {
    const QString woman = makeProfile(SexValue::female, 165);
    await(profiles.setMeasurementEnabled(definitions.value(QStringLiteral("body_fat")), false));
    record(woman, "neck", tuesday(), 32);
    record(woman, "waist", tuesday(), 75);
    EXPECT_FALSE(refresh(woman, tuesday()));  // a woman's estimate needs the hips
    record(woman, "hips", tuesday(), 100);
    const std::optional<double> stored = refresh(woman, tuesday());
    ASSERT_TRUE(stored);
    // For a woman the girth is waist plus hips minus neck, 75 + 100 - 32 = 143 cm or 56.299 in;
    // 163.205 * log10(56.299) - 97.684 * log10(64.961) - 78.387 gives 30.24.
    EXPECT_NEAR(*stored, 30.24, 0.005);
}

TEST_F(BodyFatEstimatorTest, NoEstimateWithoutHeightSexOrInputs) {
    struct Case {
        const char* name;
        SexValue sex;
        std::optional<double> height;
        bool neck;
    };
    // Each row takes away one requirement and keeps the others, so an empty result can be put down
    // to that one.
    const Case cases[] = {
        {"sex unspecified", SexValue::unspecified, 180.0, true},
        {"no height", SexValue::male, std::nullopt, true},
        {"no neck reading", SexValue::male, 180.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString profile = makeProfile(c.sex, c.height);
        if (c.neck) record(profile, "neck", sunday(), 38);
        record(profile, "waist", tuesday(), 85);
        EXPECT_FALSE(refresh(profile, tuesday()));
        EXPECT_TRUE(bodyFat(profile).isEmpty());
    }
    EXPECT_FALSE(refresh(QStringLiteral("00000000-0000-4000-8000-000000000000"), tuesday()));
}

}  // namespace
}  // namespace tvl
