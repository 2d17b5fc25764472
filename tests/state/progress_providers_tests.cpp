/*
 * Checks the progress side of the state layer: measurement tracks, the body snapshot, goals,
 * photos and before-and-after comparisons. Nearly all tests first create a profile and wait until
 * the scope knows it, because the actions do nothing without one. They then write through the
 * actions and read the result with settled(), which waits for a stream provider to show a fitting
 * value; providers that hold a plain value are listened to and polled by hand. The last test needs
 * neither database nor scope and checks only how a value is formatted.
 */
#include "state/progress/progress_providers.h"

#include "state/services/date_range_providers.h"
#include "support/app_fixture.h"
#include "support/local_time.h"

#include <QDir>
#include <QImage>
#include <QBuffer>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::AppScope;
using test::await;
using test::localTime;
using test::waitUntil;

// Encodes a small picture in memory, so the photo tests hand over genuine PNG bytes without
// needing a file on disk.
QByteArray png() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ProgressProviders : public ::testing::Test {
protected:
    AppScope app;
    // Refers into `app`, so it has to be declared after it.
    ProviderScope& scope = app.scope();
    ProgressActions actions() { return scope.read(progressActionsProvider); }

    // Creates the primary profile and waits until the scope knows it.
    QString createProfile(CreateProfileRequest request = {}) {
        // Lets a test fill in just the fields it is about and leave the name out.
        if (request.displayName.isEmpty()) request.displayName = QStringLiteral("Sam");
        const QString uuid = await(scope.read(profileRepositoryProvider)->createProfile(request));
        // The row is stored by now, but the scope learns of it later. An action called in between
        // could still find no profile and quietly do nothing.
        EXPECT_TRUE(waitUntil([&] { return scope.read(primaryProfileUuidProvider) == uuid; }));
        return uuid;
    }

    QList<MeasurementDefinition> definitions(const QString& profile) {
        return await(scope.read(profileRepositoryProvider)->readMeasurementDefinitions(profile, false));
    }
    // Looks the uuid up by its built-in key, since uuids are not known beforehand. An unknown key
    // records a failure and gives an empty string, so the test continues and what fails afterwards
    // may only follow from that.
    QString definition(const QString& profile, const QString& key) {
        for (const MeasurementDefinition& d : definitions(profile))
            if (d.builtinKey == key) return d.uuid;
        ADD_FAILURE() << "no definition " << key.toStdString();
        return {};
    }

    // The value of a stream provider once it has data satisfying `ready`.
    template <class P, class F>
    auto settled(const P& provider, F ready) {
        // Listens only for as long as it waits. The value is copied out before unlistening, so the
        // caller's copy does not depend on the provider staying alive. A timeout is recorded as a
        // failure but does not end the test.
        const int id = scope.listen(provider, [] {});
        EXPECT_TRUE(waitUntil([&] {
            const auto& v = scope.read(provider);
            return v.hasData() && ready(v.value());
        }));
        auto value = scope.read(provider).value();
        scope.unlisten(provider, id);
        return value;
    }

    // The pointer leads into the list passed in, so keep that list in a named variable for as long
    // as the pointer is used. Gives null when no track has the key.
    const MeasurementTrack* trackOf(const QList<MeasurementTrack>& tracks, const QString& key) {
        for (const MeasurementTrack& t : tracks)
            if (t.definition.builtinKey == key) return &t;
        return nullptr;
    }
};

TEST_F(ProgressProviders, WithoutAProfileEverythingIsEmptyAndTheActionsDoNothing) {
    EXPECT_EQ(scope.read(unitSystemProvider), UnitSystem::metric);
    const auto none = [](const QList<MeasurementTrack>& t) { return t.isEmpty(); };
    EXPECT_TRUE(settled(measurementTracksProvider, none).isEmpty());
    EXPECT_TRUE(settled(allMeasurementTracksProvider, none).isEmpty());
    EXPECT_TRUE(scope.read(latestMeasurementsProvider).isEmpty());

    // With nothing known the snapshot still arrives: it falls back to a default formula and
    // activity level and names what it lacks. The list comparison also fixes the order of those
    // phrases.
    const BodySnapshot snapshot = scope.read(bodySnapshotProvider);
    EXPECT_EQ(snapshot.formula, BmrFormula::mifflinStJeor);
    EXPECT_EQ(snapshot.activity, ActivityLevel::moderate);
    EXPECT_FALSE(snapshot.bmi);
    EXPECT_EQ(snapshot.missing, (QStringList{"a body weight reading", "your height",
                                             "a sex for the Mifflin-St Jeor equation", "your date of birth"}));

    EXPECT_EQ(await(actions().createGoal(QStringLiteral("custom"), QStringLiteral("Run a 10k"))), std::nullopt);
    EXPECT_EQ(await(actions().addPhoto(png(), QStringLiteral("a.png"), QStringLiteral("front"),
                                       localTime(2026, 3, 14, 9))),
              std::nullopt);
    await(actions().record(QStringLiteral("nobody's"), localTime(2026, 3, 14, 9), 80.0));  // completes, writes nothing

    ProgressPhoto before{}, after{};
    before.row.takenAt = localTime(2026, 1, 2, 8).toMSecsSinceEpoch();
    after.row.takenAt = localTime(2026, 3, 2, 8).toMSecsSinceEpoch();
    // Only the dates of the two photos are set. The comparison still gets its labels and dates,
    // with no readings on either side.
    const BeforeAfter comparison = await(actions().buildComparison(before, after));
    EXPECT_EQ(comparison.before, (ComparisonSide{"Before", before.takenAt(), {}}));
    EXPECT_EQ(comparison.after, (ComparisonSide{"After", after.takenAt(), {}}));
}

TEST_F(ProgressProviders, TheLatestMapTakesSwitchedOffMeasurementsAndReadingsBeforeTheRange) {
    const QString profile = createProfile();
    const QString weight = definition(profile, QStringLiteral("weight"));
    const QString waist = definition(profile, QStringLiteral("waist"));
    // The default range is the last three months; this weight lies before it.
    await(actions().record(weight, localTime(2025, 6, 1, 8), 84.5));
    // This reading lies inside the default range; it is switching the measurement off that removes
    // it from the enabled tracks, while the latest values keep it.
    await(actions().record(waist, localTime(2026, 3, 10, 8), 90.0));
    await(actions().setMeasurementEnabled(waist, false));

    const QList<MeasurementTrack> enabled = settled(measurementTracksProvider, [&](const QList<MeasurementTrack>& t) {
        return !trackOf(t, QStringLiteral("waist"));
    });
    const MeasurementTrack* weightTrack = trackOf(enabled, QStringLiteral("weight"));
    ASSERT_TRUE(weightTrack);
    // The series is cut to the range and the latest value is not: 84.5 from June 2025 is missing
    // from the one and present in the other.
    EXPECT_TRUE(weightTrack->series.isEmpty());
    ASSERT_TRUE(weightTrack->latest);
    EXPECT_EQ(weightTrack->latest->value, 84.5);

    // The returned list is not needed. The call checks that the full list still carries the waist,
    // now marked as switched off.
    settled(allMeasurementTracksProvider, [&](const QList<MeasurementTrack>& t) {
        const MeasurementTrack* w = trackOf(t, QStringLiteral("waist"));
        return w && !w->definition.enabled;
    });
    // This provider holds a plain map without a loading state, so settled(), which asks for
    // hasData(), cannot be used on it.
    const int id = scope.listen(latestMeasurementsProvider, [] {});
    EXPECT_TRUE(waitUntil([&] { return scope.read(latestMeasurementsProvider).size() == 2; }));
    EXPECT_EQ(scope.read(latestMeasurementsProvider),
              (QMap<QString, double>{{"weight", 84.5}, {"waist", 90.0}}));
    scope.unlisten(latestMeasurementsProvider, id);

    // A wider span brings the old reading into the series.
    scope.notifier(rangeSelectionProvider).set(RangePreset::year);
    // Waits for a filled series, because the list computed for the old range may still be showing.
    // The reading of 1 June 2025 is less than a year old on the clock's date.
    const QList<MeasurementTrack> year = settled(measurementTracksProvider, [&](const QList<MeasurementTrack>& t) {
        const MeasurementTrack* w = trackOf(t, QStringLiteral("weight"));
        return w && !w->series.isEmpty();
    });
    EXPECT_EQ(trackOf(year, QStringLiteral("weight"))->series.size(), 1);
}

TEST_F(ProgressProviders, TheSnapshotFollowsTheProfileAndTheLatestWeight) {
    CreateProfileRequest request;
    request.sex = SexValue::male;
    request.heightCm = 180.0;
    request.birthDate = localTime(1990, 3, 15, 0);
    const QString profile = createProfile(request);
    // Stays listened to until the end of the test, so the weight recorded below reaches the
    // snapshot.
    const int id = scope.listen(bodySnapshotProvider, [] {});
    // Sex, height and birth date come from the profile, so the weight is what is left to supply.
    EXPECT_TRUE(scope.read(bodySnapshotProvider).missing.contains(QStringLiteral("a body weight reading")));

    await(actions().record(definition(profile, QStringLiteral("weight")), localTime(2026, 3, 14, 8), 81.0));
    ASSERT_TRUE(waitUntil([&] { return scope.read(bodySnapshotProvider).bmr.has_value(); }));
    const BodySnapshot snapshot = scope.read(bodySnapshotProvider);
    EXPECT_TRUE(snapshot.missing.isEmpty());
    ASSERT_TRUE(snapshot.bmi);
    // The height enters in metres, so the index is 81 / 3.24 = 25. The resting energy below comes
    // to 810 + 1125 - 175 + 5 = 1765.
    EXPECT_NEAR(snapshot.bmi->value, 81.0 / (1.8 * 1.8), 1e-9);
    // Mifflin-St Jeor for a man of 35 (the clock stands on 14 March 2026, a day before his birthday).
    EXPECT_NEAR(snapshot.bmr->value, 10 * 81.0 + 6.25 * 180.0 - 5 * 35 + 5, 1e-9);
    scope.unlisten(bodySnapshotProvider, id);
}

TEST_F(ProgressProviders, RecordingRefreshesTheBodyFatEstimateOnlyForItsInputs) {
    CreateProfileRequest request;
    request.sex = SexValue::male;
    request.heightCm = 180.0;
    const QString profile = createProfile(request);
    const QString bodyFat = definition(profile, QStringLiteral("body_fat"));
    const QDateTime day1 = localTime(2026, 3, 12, 7);
    const QDateTime day2 = localTime(2026, 3, 13, 7);

    // The estimate needs neck and waist besides the sex and height of the profile, so it can be
    // made once the waist follows on the same day.
    await(actions().record(definition(profile, QStringLiteral("neck")), day1, 38.0));
    await(actions().record(definition(profile, QStringLiteral("waist")), day1, 86.0, std::nullopt,
                           QStringLiteral("after breakfast")));
    // A weight the next day leaves the estimate where it was: weight is no input of it.
    await(actions().record(definition(profile, QStringLiteral("weight")), day2, 80.0));

    // No body fat is recorded in this test, so whatever appears under that definition was derived
    // from the other readings.
    const QList<MeasurementRecord> estimates =
        settled(measurementRecordsProvider(bodyFat), [](const QList<MeasurementRecord>& r) { return !r.isEmpty(); });
    ASSERT_EQ(estimates.size(), 1);
    // The estimate carries the midnight of the day its inputs were taken, not their time of 07:00.
    // Had the weight set it off again, there would be a second record or one dated the 13th.
    EXPECT_EQ(estimates[0].recordedAt, localTime(2026, 3, 12, 0).toMSecsSinceEpoch());
    EXPECT_EQ(estimates[0].context, QStringLiteral("navy-estimate"));

    const QList<MeasurementRecord> waist = settled(measurementRecordsProvider(definition(profile, "waist")),
                                                   [](const QList<MeasurementRecord>& r) { return !r.isEmpty(); });
    EXPECT_EQ(waist[0].notes, QStringLiteral("after breakfast"));
}

TEST_F(ProgressProviders, GoalsFollowRecordingAndDeletingReadings) {
    const QString profile = createProfile();
    const QString weight = definition(profile, QStringLiteral("weight"));
    await(actions().record(weight, localTime(2026, 3, 10, 8), 79.0));

    // The goal is given 80 as its start and 70 as its target, but no current value; that is taken
    // from the 79 recorded above.
    const std::optional<QString> goal =
        await(actions().createGoal(QStringLiteral("measurement"), QStringLiteral("Down to 70"), 80.0, 70.0,
                                   QStringLiteral("kg"), weight, QDate(2026, 6, 1)));
    ASSERT_TRUE(goal);
    // Makes a predicate that fits one goal with the given current value. `value` is captured by
    // copy because it is a parameter and gone by the time the predicate runs.
    const auto currentIs = [&](double value) {
        return [&, value](const QList<UserGoal>& goals) {
            return goals.size() == 1 && goals[0].currentValue == value;
        };
    };
    // Creating it brought it up to the latest reading at once.
    const QList<UserGoal> created = settled(goalsProvider(false), currentIs(79.0));
    EXPECT_EQ(created[0].uuid, *goal);
    EXPECT_EQ(created[0].startDate, app.clock().nowMs());

    await(actions().record(weight, localTime(2026, 3, 14, 8), 78.0));
    settled(goalsProvider(false), currentIs(78.0));

    const QList<MeasurementRecord> records =
        settled(measurementRecordsProvider(weight), [](const QList<MeasurementRecord>& r) { return r.size() == 2; });
    // Records come oldest first, so the last is the 78 of 14 March. With it gone the goal must
    // return to 79, so the current value has to be worked out again from the readings that remain.
    await(actions().deleteRecord(records.last().uuid));  // the newest
    settled(goalsProvider(false), currentIs(79.0));

    // The target date is passed as nullopt, which clears the 1 June set at creation instead of
    // keeping it.
    await(actions().updateGoal(*goal, QStringLiteral("Down to 75"), 79.0, 75.0, std::nullopt));
    const QList<UserGoal> edited = settled(goalsProvider(false), [](const QList<UserGoal>& g) {
        return g.size() == 1 && g[0].title == QStringLiteral("Down to 75");
    });
    EXPECT_EQ(edited[0].targetValue, 75.0);
    EXPECT_EQ(edited[0].targetDate, std::nullopt);

    await(actions().deleteGoal(*goal));
    settled(goalsProvider(true), [](const QList<UserGoal>& g) { return g.isEmpty(); });
}

TEST_F(ProgressProviders, PhotosWaitForTheMediaFolderAndAddingOneListsItsPose) {
    createProfile();
    // Takes whatever value comes first: the point is to have the folder ready before a photo is
    // added.
    const QString folder = settled(mediaDirectoryProvider, [](const QString&) { return true; });
    EXPECT_TRUE(QDir(folder).exists());
    // The folder sits beside the database file, so it belongs to this test's own data.
    EXPECT_EQ(folder, QDir(app.db().databaseDirectory()).filePath(QStringLiteral("media")));

    const std::optional<ProgressPhoto> photo = await(
        actions().addPhoto(png(), QStringLiteral("side.png"), QStringLiteral("side"), localTime(2026, 3, 1, 9)));
    ASSERT_TRUE(photo);
    EXPECT_EQ(settled(posesUsedProvider, [](const QStringList& p) { return !p.isEmpty(); }),
              QStringList{QStringLiteral("side")});
    const auto one = [](const QList<ProgressPhoto>& p) { return p.size() == 1; };
    EXPECT_EQ(settled(progressPhotosProvider(QStringLiteral("side")), one)[0].row.uuid, photo->row.uuid);

    await(actions().setPhotoIsBefore(photo->row.uuid, true));
    settled(progressPhotosProvider(std::nullopt),
            [](const QList<ProgressPhoto>& p) { return p.size() == 1 && p[0].row.isBefore; });
    await(actions().deletePhoto(photo->row.uuid));
    settled(progressPhotosProvider(std::nullopt), [](const QList<ProgressPhoto>& p) { return p.isEmpty(); });
    // The used poses follow from the stored photos, so deleting the only side view takes its pose
    // away too.
    settled(posesUsedProvider, [](const QStringList& p) { return p.isEmpty(); });
}

TEST_F(ProgressProviders, AFailedMediaFolderLeavesThePhotoListsEmpty) {
    // Replaced before anything here has read the provider, so the scope never sees a working
    // folder.
    scope.override(mediaDirectoryProvider.overrideWith([](Ref&) {
        return QtFuture::makeExceptionalFuture<QString>(std::make_exception_ptr(StateError(QStringLiteral("read-only disk"))));
    }));
    // With a profile in place, the empty lists below come from the failed folder and not from a
    // missing profile.
    createProfile();
    EXPECT_TRUE(waitUntil([&] { return scope.read(mediaDirectoryProvider).hasError(); }));
    // Any data will do for the predicate, but it must be data: a list that passed on the folder's
    // error or kept loading would fail here.
    EXPECT_TRUE(settled(progressPhotosProvider(std::nullopt), [](const auto&) { return true; }).isEmpty());
    EXPECT_TRUE(settled(posesUsedProvider, [](const auto&) { return true; }).isEmpty());
}

TEST_F(ProgressProviders, AComparisonTakesEachDaysLatestReadingInTheUnitSystem) {
    CreateProfileRequest request;
    request.unitSystem = UnitSystemValue::usCustomary;
    const QString profile = createProfile(request);
    // The comparison formats in the scope's unit system, which follows the profile with a delay;
    // building it too early could give kilograms.
    ASSERT_TRUE(waitUntil([&] { return scope.read(unitSystemProvider) == UnitSystem::usCustomary; }));
    const QString chest = definition(profile, QStringLiteral("chest"));
    await(actions().record(definition(profile, QStringLiteral("weight")), localTime(2026, 1, 5, 7), 80.0));
    await(actions().record(definition(profile, QStringLiteral("waist")), localTime(2026, 3, 1, 23), 81.28));
    await(actions().record(chest, localTime(2026, 1, 5, 7), 100.0));
    await(actions().setMeasurementEnabled(chest, false));  // switched off: left out of the picture

    ProgressPhoto before{}, after{};
    before.row.takenAt = localTime(2026, 1, 5, 6).toMSecsSinceEpoch();  // before the day's reading, same day
    after.row.takenAt = localTime(2026, 3, 1, 8).toMSecsSinceEpoch();   // the waist came later that day
    const BeforeAfter comparison = await(actions().buildComparison(before, after));
    // The 80 kg make 176.37 lb, shown as 176.4. The waist is missing on this side because it was
    // first measured in March.
    const QList<ComparisonReading> both{{"Body weight", "176.4 lb"}};
    EXPECT_EQ(comparison.before, (ComparisonSide{"Before", before.takenAt(), both}));
    // The weight of January is carried forward, as no later one exists by 1 March, and the waist
    // of 81.28 cm divided by 2.54 gives 32 in.
    EXPECT_EQ(comparison.after,
              (ComparisonSide{"After", after.takenAt(), {{"Body weight", "176.4 lb"}, {"Waist", "32 in"}}}));
}

TEST(ProgressDisplay, DisplayForUsesTheDefinitionsKindAndUnit) {
    // The name is left unset, since the kind and the canonical unit are what choose the display.
    // In metric 5.56 is rounded to one decimal, 5.6, while the US customary display has none.
    MeasurementDefinition glucose{};
    glucose.quantityKind = QStringLiteral("glucose");
    glucose.canonicalUnit = QStringLiteral("mmol/L");
    EXPECT_EQ(displayFor(glucose, UnitSystem::metric).formatWithUnit(5.56), QStringLiteral("5.6 mmol/L"));
    EXPECT_EQ(displayFor(glucose, UnitSystem::usCustomary).decimals(), 0);
    MeasurementDefinition waist{};
    waist.quantityKind = QStringLiteral("length");
    waist.canonicalUnit = QStringLiteral("cm");
    // 81.28 / 2.54 is exactly 32, and a whole number is written without a decimal place.
    EXPECT_EQ(displayFor(waist, UnitSystem::usCustomary).formatWithUnit(81.28), QStringLiteral("32 in"));
}

}  // namespace
}  // namespace tvl
