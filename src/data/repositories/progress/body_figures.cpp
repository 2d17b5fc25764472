/*
 * Turns stored profile details and measurement tracks into the inputs of a body snapshot. The
 * tracks are first reduced to a map from built-in key to newest value, and the snapshot inputs are
 * then read from that map and the profile.
 */
#include "data/repositories/progress/body_figures.h"

#include "domain/body/profile_summary.h"

namespace tvl {

QMap<QString, double> latestMeasurementsOf(const QList<MeasurementTrack>& tracks) {
    QMap<QString, double> out;
    for (const MeasurementTrack& track : tracks) {
        if (track.definition.builtinKey && track.latest) out.insert(*track.definition.builtinKey, track.latest->value);
    }
    return out;
}

BiologicalSex biologicalSexOf(SexValue sex) {
    switch (sex) {
    case SexValue::male: return BiologicalSex::male;
    case SexValue::female: return BiologicalSex::female;
    // Leaves the switch for the return below, which also covers a value outside the enumerators.
    case SexValue::unspecified: break;
    }
    return BiologicalSex::unspecified;
}

BodySnapshotInputs bodySnapshotInputsOf(const std::optional<UserProfile>& profile,
                                        const QMap<QString, double>& latest, const QDate& today) {
    BodySnapshotInputs in;
    const auto value = [&](const char* key) -> std::optional<double> {
        const auto it = latest.constFind(QString::fromLatin1(key));
        // A missing key gives none instead of zero, so an unmeasured weight is not taken for a
        // weight of 0.
        if (it == latest.constEnd()) return std::nullopt;
        return *it;
    };
    in.weightKg = value("weight");
    in.bodyFatPercent = value("body_fat");
    // Weight and body fat are already filled in here, so readings passed without a profile are
    // still returned.
    if (!profile) return in;
    if (profile->birthDate) {
        // The stored instant is read as a local calendar date before the age is counted against
        // `today`.
        in.ageYears = ageInYears(QDateTime::fromMSecsSinceEpoch(*profile->birthDate, Qt::LocalTime).date(), today);
    }
    in.heightCm = profile->heightCm;
    in.sex = biologicalSexOf(profile->sex);
    in.formula = BmrFormulas::byName(profile->preferredBmrFormula).value_or(BmrFormula::mifflinStJeor);
    in.activity = ActivityLevels::byName(profile->activityLevel).value_or(ActivityLevel::moderate);
    return in;
}

}  // namespace tvl
