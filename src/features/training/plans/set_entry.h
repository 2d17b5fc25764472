#pragma once

// Reading the set fields of the plan sheets: one set typed by hand (edit-sets sheet) and a whole set scheme
// (set-structure sheet), with what each turns into.

#include "data/repositories/training/plan_repository.h"
#include "domain/training/set_structure.h"
#include "domain/units/measurement_display.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace tvl {

// The four texts of one row of the edit-sets sheet, as typed.
struct SetRowText {
    QString repsMin;
    QString repsMax;
    QString load;
    QString rest;
};

// Row `number` (from 1) as a prescription, or the message that says what is wrong with it ("Set 2: the rep range
// runs backwards — 12 to 8."). Loads are read in `load`'s unit and stored in kilograms.
std::variant<PrescriptionRecord, QString> readSetRow(int number, SetKind kind, const SetRowText& row,
                                                     const MeasurementDisplay& load);
// The texts a stored prescription opens with.
SetRowText setRowText(const WorkoutSetPrescription& prescription, const MeasurementDisplay& load);

// A set scheme as the set-structure sheet gives it back.
struct SetSpec {
    SetStructure structure = SetStructure::straight;
    int sets = 3;
    int repsMin = 8;
    int repsMax = 12;
    std::optional<double> topLoadKg;
    std::optional<int> restSeconds;
    bool includeWarmUp = false;
    friend bool operator==(const SetSpec&, const SetSpec&) = default;
};

// The texts of the set-structure sheet's fields.
struct SetSpecText {
    QString sets;
    QString repsMin;
    QString repsMax;
    QString load;
    QString rest;
};

// One decimal with a trailing ".0" dropped: 12.5, 12.
QString trimLoad(double value);
// The scheme the fields describe, or none while the set count is not above 0 or a rep field is not a number.
std::optional<SetSpec> readSetSpec(SetStructure structure, const SetSpecText& text, bool warmUp, UnitSystem units);
// The sets a scheme makes, one line each: "1. 8–12 reps at 60 kg  (warm-up)".
QStringList setSpecPreview(const SetSpec& spec, UnitSystem units);
// What a scheme asks of the plan repository's set generator, with the plates of the unit system.
SetGeneration setGenerationOf(const SetSpec& spec, UnitSystem units);

}  // namespace tvl
