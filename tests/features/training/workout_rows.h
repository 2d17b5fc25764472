#pragma once

// Rows the live-workout tests start from: a primary profile made through the profile repository, exercise rows
// written directly, and the muscles an exercise works.

#include "features/training/session/set_entry.h"
#include "platform/reactive/provider_scope.h"
#include "state/profile/profile_providers.h"
#include "support/widget_fixture.h"
#include "training_tables.g.h"

#include <QUuid>

namespace tvl::test {

struct ExerciseSpec {
    QString name = QStringLiteral("Bench press");
    std::optional<Mechanics> mechanics = Mechanics::compound;
    ExerciseKind kind = ExerciseKind::resistance;
    SetTracks tracks;
};

// A cardio exercise that records a time and a distance.
inline ExerciseSpec timedDistance(const QString& name) {
    return {name, std::nullopt, ExerciseKind::cardio, {false, false, true, true}};
}

// Makes a profile and waits until the scope has it as the primary one.
inline QString createPrimaryProfile(ProviderScope& scope, UnitSystemValue units = UnitSystemValue::metric) {
    CreateProfileRequest request;
    request.displayName = QStringLiteral("Alex");
    request.unitSystem = units;
    const QString uuid = await(scope.read(profileRepositoryProvider)->createProfile(request));
    EXPECT_TRUE(waitUntil([&] { return scope.read(primaryProfileUuidProvider) == uuid; }));
    return uuid;
}

inline QString insertExerciseRow(TvlDatabase& db, const ExerciseSpec& spec = {}) {
    TvlDatabase* d = &db;
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    await(d->run([d, uuid, spec](Connection& c) {
        const qint64 now = d->clock().nowMs();
        ExercisesCompanion row = ExercisesCompanion::insert(uuid, now, now, spec.name);
        row.mechanics = spec.mechanics;
        row.kind = spec.kind;
        row.tracksWeight = spec.tracks.weight;
        row.tracksReps = spec.tracks.reps;
        row.tracksDuration = spec.tracks.duration;
        row.tracksDistance = spec.tracks.distance;
        c.insert(d->exercises(), row);
    }));
    return uuid;
}

// A muscle of `region` that `exercise` works in `role`.
inline void insertMuscleTarget(TvlDatabase& db, const QString& exercise, const QString& muscle, const QString& region,
                               MuscleRole role) {
    TvlDatabase* d = &db;
    await(d->run([d, exercise, muscle, region, role](Connection& c) {
        const qint64 now = d->clock().nowMs();
        auto id = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
        c.insert(d->muscles(), MusclesCompanion::insert(id(), now, now, muscle, region, muscle));
        c.insert(d->exerciseMuscleTargets(),
                 ExerciseMuscleTargetsCompanion::insert(id(), now, now, exercise, muscle, role));
    }));
}

}  // namespace tvl::test
