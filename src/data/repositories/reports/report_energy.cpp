// The energy balance of ReportRepository: the profile's details, its weigh-ins and the energy of its completed
// sessions over a span, with the intake its caller read, handed to the energy-balance calculation.

#include "data/repositories/reports/report_repository.h"

namespace tvl {

namespace {

const QString kEnergyProfile =
    QStringLiteral("SELECT sex, birth_date, height_cm FROM user_profiles WHERE uuid = ?");

// The readings of the body-weight measurement, oldest first, so the last reading of a day wins.
const QString kEnergyWeights = QStringLiteral(
    "SELECT r.recorded_at AS recorded_at, r.value AS value\n"
    "  FROM measurement_records r JOIN measurement_definitions d ON d.uuid = r.definition_uuid\n"
    " WHERE r.profile_uuid = ? AND r.deleted_at IS NULL AND d.builtin_key = 'weight'\n"
    "   AND r.recorded_at BETWEEN ? AND ?\n"
    " ORDER BY r.recorded_at");

// Sessions without an estimate are left out here, so the sum per day never meets a NULL.
const QString kEnergySessions = QStringLiteral(
    "SELECT started_at, estimated_energy_kcal FROM workout_sessions\n"
    " WHERE profile_uuid = ? AND deleted_at IS NULL AND completed = 1 AND estimated_energy_kcal IS NOT NULL\n"
    "   AND started_at BETWEEN ? AND ?");

// The day is the local one: 23:30 UTC belongs to the next day where the clock is two hours ahead.
QDate energyLocalDate(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).date(); }

// The match is exact, so a different spelling or letter case also ends as unspecified.
BiologicalSex energySexOf(const QString& stored) {
    if (stored == QStringLiteral("male")) return BiologicalSex::male;
    if (stored == QStringLiteral("female")) return BiologicalSex::female;
    return BiologicalSex::unspecified;
}

}  // namespace

// Runs the calculation twice: first with the profile, weigh-ins and span alone to learn whether an
// estimate is possible, then again with intake and training energy added to the same inputs.
EnergyBalanceSeries ReportRepository::energyBalanceOn(Connection& c, const QString& profileUuid,
                                                      const DateRange& range, EnergyGranularity granularity,
                                                      const QMap<QDate, double>& intakeKcalByDay, QDate today) {
    const QList<ResultRow> profile = c.customSelect(kEnergyProfile, {SqlValue(profileUuid)});
    // Without a profile row there is nothing to estimate from, and the front() below needs a row.
    if (profile.isEmpty()) return EnergyBalanceSeries::unavailable(EnergyBalance::noProfileNote);
    const ResultRow& p = profile.front();

    const auto [lower, upper] = boundsOf(range);
    // Serves both span queries, so their placeholders have to keep this order: profile, lower
    // bound, upper bound.
    const QList<SqlValue> span{SqlValue(profileUuid), SqlValue(lower), SqlValue(upper)};
    EnergyBalanceInputs in;
    in.heightCm = p.readOptionalReal(QStringLiteral("height_cm"));
    if (const std::optional<qint64> birth = p.readOptionalInt(QStringLiteral("birth_date"))) {
        in.birthDate = energyLocalDate(*birth);
    }
    in.sex = energySexOf(p.readText(QStringLiteral("sex")));
    for (const ResultRow& r : c.customSelect(kEnergyWeights, span)) {
        // Inserting replaces the day's earlier reading, so this relies on the query's order: 80.4
        // in the morning and 81.0 in the evening leave 81.0.
        in.weightKgByDay.insert(energyLocalDate(r.readInt(QStringLiteral("recorded_at"))),
                                r.readReal(QStringLiteral("value")));
    }
    // The sessions are read only when the estimate can be made at all.
    in.firstDay = range.from();
    in.lastDay = range.to();
    in.today = today;
    in.granularity = granularity;
    // Needs the span, today and the granularity set above. An unavailable result goes back to the
    // caller as it is.
    const EnergyBalanceSeries probe = EnergyBalance::series(in);
    if (!probe.isAvailable()) return probe;

    in.intakeKcalByDay = intakeKcalByDay;
    for (const ResultRow& r : c.customSelect(kEnergySessions, span)) {
        // Sessions of one day add up: 300 and 250 kcal give 550.
        in.trainingKcalByDay[energyLocalDate(r.readInt(QStringLiteral("started_at")))] +=
            r.readReal(QStringLiteral("estimated_energy_kcal"));
    }
    return EnergyBalance::series(in);
}

QFuture<EnergyBalanceSeries> ReportRepository::energyBalance(QString profileUuid, DateRange range,
                                                             EnergyGranularity granularity,
                                                             QMap<QDate, double> intakeKcalByDay) const {
    // Captured as a plain pointer so the job can reach the clock without using the repository
    // object; the capture itself does not own the database.
    const TvlDatabase* db = db_.get();
    return db_->run([db, profileUuid = std::move(profileUuid), range = std::move(range), granularity,
                     intake = std::move(intakeKcalByDay)](Connection& c) {
        // Today is read when the job runs, not when the call is made.
        return energyBalanceOn(c, profileUuid, range, granularity, intake, db->clock().today());
    });
}

}  // namespace tvl
