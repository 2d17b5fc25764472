#pragma once

// Profiles of the people whose training and body data the program keeps, the measurements each profile tracks,
// and the writing of readings: at most one per profile, measurement and local calendar day.

#include "data/database/tvl_database.h"
#include "profile_tables.g.h"

#include <QDateTime>
#include <QFuture>
#include <QList>

#include <functional>
#include <optional>

namespace tvl {

using UuidGenerator = std::function<QString()>;
// Random version-4 UUIDs in their 36-character form.
UuidGenerator randomUuids();

// One built-in measurement of the catalogue every new profile starts with.
struct DefaultMeasurement {
    QString key;  // stored as `builtin_key`; built-in measurements are found by it, never by name
    QString name;
    QString quantityKind;
    QString canonicalUnit;
    bool enabled = false;  // switched on in a new profile

    bool operator==(const DefaultMeasurement&) const = default;
};

// What onboarding knows about the person when it creates the primary profile.
struct CreateProfileRequest {
    QString displayName;
    SexValue sex = SexValue::unspecified;
    std::optional<QDateTime> birthDate;  // stored as the instant, whatever its time zone
    std::optional<double> heightCm;
    UnitSystemValue unitSystem = UnitSystemValue::metric;

    bool operator==(const CreateProfileRequest&) const = default;
};

// The optional parts of a reading.
struct MeasurementReadingExtras {
    std::optional<double> valueSecondary = std::nullopt;  // the diastolic pressure of a blood-pressure reading
    std::optional<QString> context = std::nullopt;        // how the reading came about; none for one the user typed
    std::optional<QString> notes = std::nullopt;
};

class ProfileRepository {
public:
    ProfileRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids)
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // The 23 built-in measurements in catalogue order; a definition's `sort_order` is its index here.
    static const QList<DefaultMeasurement>& defaultMeasurements();

    // The live profile marked primary, or none; again after every change to `user_profiles`. The database allows
    // at most one (a partial unique index); should a file hold more, the oldest by creation time, then uuid.
    Watched<std::optional<UserProfile>> watchPrimary() const;
    QFuture<std::optional<UserProfile>> readPrimary() const;

    // Inserts a profile and its 23 built-in definitions in one transaction and returns the profile's uuid. The new
    // profile is the primary one when no live primary profile exists, else an ordinary one: the primary profile
    // stays the user's. The `In` form runs inside the caller's job (a savepoint when the caller is already in a
    // transaction), so a caller can add its own writes to the same transaction.
    QFuture<QString> createProfile(CreateProfileRequest request) const;
    QString createProfileIn(Connection& c, const CreateProfileRequest& request) const;
    // Onboarding's write: gives the live primary profile the request's details (name, sex, birth date, height and
    // unit system; its other columns, definitions and readings stay) and returns its uuid, or creates the primary
    // profile when there is none. Runs inside the caller's job, in one transaction.
    QString savePrimaryProfileIn(Connection& c, const CreateProfileRequest& request) const;

    // Writes the present columns of `changes` to the profile, raising its revision and setting `updated_at`.
    // Fails with StateError when no row (deleted or not) has that uuid; nothing is written then.
    QFuture<void> updateProfile(QString profileUuid, UserProfilesCompanion changes) const;

    // The profile's live definitions by `sort_order`; with `enabledOnly`, only the switched-on ones.
    QFuture<QList<MeasurementDefinition>> readMeasurementDefinitions(QString profileUuid,
                                                                      bool enabledOnly = false) const;
    QList<MeasurementDefinition> readMeasurementDefinitionsIn(Connection& c, const QString& profileUuid,
                                                              bool enabledOnly = false) const;
    // The same query for any holder of the database (the measurement tracks read definitions with it).
    static QList<MeasurementDefinition> selectDefinitions(Connection& c, const MeasurementDefinitionsTable& t,
                                                          const QString& profileUuid, bool enabledOnly);

    // Switches one definition on or off; only `enabled` and `updated_at` change. An unknown uuid changes nothing.
    QFuture<void> setMeasurementEnabled(QString definitionUuid, bool enabled) const;
    void setMeasurementEnabledIn(Connection& c, const QString& definitionUuid, bool enabled) const;

    // Stores `value` (in the definition's canonical unit) as the reading of `day`'s local calendar day. A row for
    // that day, even a deleted one, is updated and revived instead of a second one being inserted.
    QFuture<void> recordMeasurement(QString definitionUuid, QString profileUuid, QDateTime day, double value,
                                    MeasurementReadingExtras extras = {}) const;
    void recordMeasurementIn(Connection& c, const QString& definitionUuid, const QString& profileUuid,
                             const QDateTime& day, double value, const MeasurementReadingExtras& extras = {}) const;

    // The key a reading of `day` is stored under: local midnight of the calendar day `day` is expressed in, in
    // milliseconds since the epoch.
    static qint64 readingDayKey(const QDateTime& day);

    const std::shared_ptr<TvlDatabase>& database() const { return db_; }

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
