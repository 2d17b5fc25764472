/*
 * Converts between the texts of the set fields and the set data behind them. readSetRow checks one
 * set typed by hand and answers a record or the message for the first problem, while setRowText
 * goes the other way; readSetSpec reads a whole scheme and answers nothing if it cannot. Loads are
 * typed and shown in the user's unit but held in kilograms. A finished SetSpec goes to
 * setSpecPreview for its lines or to setGenerationOf for the repository's generator, and both
 * derive the plates from the unit system they are given.
 */
#include "features/training/plans/set_entry.h"

#include "domain/training/plate_math.h"
#include "platform/text/number_format.h"

#include <cmath>
#include <limits>

namespace tvl {

namespace {

// Whole numbers a field can hold; longer texts would overflow an int.
std::optional<int> parseInt(const QString& text) {
    // The conversion accepts a sign, so "-3" comes back as -3 and the range checks are left to the
    // callers. An empty text fails and gives none.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<double> parseDecimal(const QString& text) {
    // Digits with at most one point; the C conversion alone would take exponents and signs.
    int points = 0, digits = 0;
    for (QChar c : text) {
        // isDigit alone also accepts the digits of other scripts; the bound on the character code
        // leaves 0 to 9.
        if (c == QLatin1Char('.')) {
            ++points;
        } else if (c.isDigit() && c.unicode() < 128) {
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    // Counting digits refuses an empty text and a lone point, while ".5" passes this check.
    if (points > 1 || digits == 0) return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QString setMessage(int number, const QString& what) { return QStringLiteral("Set ") + QString::number(number) + what; }

}  // namespace

std::variant<PrescriptionRecord, QString> readSetRow(int number, SetKind kind, const SetRowText& row,
                                                     const MeasurementDisplay& load) {
    const QString minText = row.repsMin.trimmed(), maxText = row.repsMax.trimmed();
    const QString loadText = row.load.trimmed(), restText = row.rest.trimmed();
    const std::optional<int> repsMin = parseInt(minText);
    // An empty top copies the bottom, so "8" alone is stored as 8 to 8, a fixed count.
    const std::optional<int> repsMax = maxText.isEmpty() ? repsMin : parseInt(maxText);
    const std::optional<double> loadValue = loadText.isEmpty() ? std::nullopt : parseDecimal(loadText);
    const std::optional<int> rest = restText.isEmpty() ? std::nullopt : parseInt(restText);

    if (!minText.isEmpty() && !repsMin) return setMessage(number, QStringLiteral(": that rep count is not a number."));
    if (repsMin && *repsMin < 1) return setMessage(number, QStringLiteral(": reps have to be at least 1."));
    if (!maxText.isEmpty() && !repsMax) {
        return setMessage(number, QStringLiteral(": the top of the rep range is not a number."));
    }
    // Both ends must be there to compare; a row with neither reps nor load is accepted and leaves
    // those values unset.
    if (repsMin && repsMax && *repsMax < *repsMin) {
        return setMessage(number, QStringLiteral(": the rep range runs backwards — ") + QString::number(*repsMin) +
                                      QStringLiteral(" to ") + QString::number(*repsMax) + QStringLiteral("."));
    }
    if (!loadText.isEmpty() && !loadValue) return setMessage(number, QStringLiteral(": that weight is not a number."));
    if (loadValue && *loadValue < 0) return setMessage(number, QStringLiteral(": a weight cannot be negative."));

    PrescriptionRecord record;
    record.kind = kind;
    // An empty load stays absent instead of becoming 0, so a set without a load differs from one
    // typed as "0".
    record.loadKg = loadValue ? std::optional<double>(load.toCanonical(*loadValue)) : std::nullopt;
    record.repsMin = repsMin;
    record.repsMax = repsMax;
    record.restSeconds = rest;
    return record;
}

SetRowText setRowText(const WorkoutSetPrescription& p, const MeasurementDisplay& load) {
    SetRowText row;
    if (p.repsMin) row.repsMin = QString::number(*p.repsMin);
    // Mirrors readSetRow: 8 to 8 opens as "8" with an empty top, and reading that again gives 8 to
    // 8.
    if (p.repsMax && p.repsMax != p.repsMin) row.repsMax = QString::number(*p.repsMax);
    if (p.loadMinKg) row.load = load.trim(load.toDisplay(*p.loadMinKg));
    if (p.restSeconds) row.rest = QString::number(*p.restSeconds);
    return row;
}

QString trimLoad(double value) { return formatTrimmed(value, 1); }

std::optional<SetSpec> readSetSpec(SetStructure structure, const SetSpecText& text, bool warmUp, UnitSystem units) {
    const std::optional<int> sets = parseInt(text.sets.trimmed());
    const std::optional<int> repsMin = parseInt(text.repsMin.trimmed());
    const std::optional<int> repsMax = parseInt(text.repsMax.trimmed());
    // Both rep fields are required here, unlike in readSetRow, where an empty top takes the
    // bottom's value.
    if (!sets || *sets <= 0 || !repsMin || !repsMax) return std::nullopt;
    SetSpec spec;
    spec.structure = structure;
    spec.sets = *sets;
    spec.repsMin = *repsMin;
    spec.repsMax = *repsMax;
    // The load is optional: an empty field leaves topLoadKg unset and the scheme still counts. In
    // pounds, 100 is held as about 45.36 kg.
    if (const std::optional<double> load = parseDecimal(text.load.trimmed())) {
        spec.topLoadKg = units == UnitSystem::metric ? *load : *load * kKilogramsPerPound;
    }
    spec.restSeconds = text.rest.trimmed().isEmpty() ? std::nullopt : parseInt(text.rest.trimmed());
    spec.includeWarmUp = warmUp;
    return spec;
}

QStringList setSpecPreview(const SetSpec& spec, UnitSystem units) {
    const PlateRounding plates = PlateRounding::forSystem(units);
    QList<SetPrescription> sets;
    if (spec.includeWarmUp && spec.topLoadKg) sets = SetStructures::warmUp(plates, *spec.topLoadKg);
    SetStructureRequest request;
    request.structure = spec.structure;
    request.sets = spec.sets;
    request.repsMin = spec.repsMin;
    request.repsMax = spec.repsMax;
    request.topLoadKg = spec.topLoadKg;
    request.restSeconds = spec.restSeconds;
    request.plates = plates;
    sets.append(SetStructures::build(request));
    QStringList lines;
    for (int i = 0; i < sets.size(); ++i) {
        const SetPrescription& s = sets[i];
        QString line = QString::number(i + 1) + QStringLiteral(". ") + s.repsLabel() + QStringLiteral(" reps");
        if (s.loadKg) {
            const bool metric = units == UnitSystem::metric;
            // Division undoes the multiplication in readSetSpec, so a load typed as 100 lb is
            // shown as 100 lb again, unless building the sets has changed it.
            line += QStringLiteral(" at ") + trimLoad(metric ? *s.loadKg : *s.loadKg / kKilogramsPerPound) +
                    (metric ? QStringLiteral(" kg") : QStringLiteral(" lb"));
        }
        if (s.isWarmUp) line += QStringLiteral("  (warm-up)");
        if (s.isDrop) line += QStringLiteral("  (drop, no rest)");
        lines.append(line);
    }
    return lines;
}

// Passes the warm-up choice on as a flag instead of building the ramp as setSpecPreview does.
// `units` should be the system the preview was made with, or the plates will differ from those
// shown.
SetGeneration setGenerationOf(const SetSpec& spec, UnitSystem units) {
    SetGeneration g;
    g.sets = spec.sets;
    g.repsMin = spec.repsMin;
    g.repsMax = spec.repsMax;
    g.structure = spec.structure;
    g.topLoadKg = spec.topLoadKg;
    g.restSeconds = spec.restSeconds;
    g.includeWarmUp = spec.includeWarmUp;
    g.plates = PlateRounding::forSystem(units);
    return g;
}

}  // namespace tvl
