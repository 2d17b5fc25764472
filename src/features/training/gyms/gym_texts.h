#pragma once

// The short texts of the gym list and the gym detail, as plain functions of their input.

#include "data/repositories/training/gym_repository.h"

#include <QString>

#include <optional>

namespace tvl {

// The file stem a shared gym is offered under: characters no file system takes become "-", every run of white
// space one "-", the whole lower-cased. "Gym/Home: A" gives "gym-home--a".
QString gymFileStem(const QString& gymName);
// The card's equipment line: "Loading equipment…", "No equipment recorded yet" or "3 of 5 items available".
QString gymEquipmentLine(const std::optional<GymDetail>& detail);
// ... for a gym that records `recorded` pieces, `available` of them marked available.
QString gymEquipmentLine(int recorded, int available);
// "12 of 40 library exercises are possible here".
QString gymCoverageLine(const GymCoverage& coverage);
// After a gym was saved to a file: "Saved 3 pieces of equipment. No sessions or measurements are in the file."
QString gymSavedMessage(int pieces);

}  // namespace tvl
