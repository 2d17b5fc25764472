#pragma once

// The kinds of personal record a session can set, and the unit each is kept in.

#include <QString>

#include <optional>

namespace tvl {

enum class RecordKind { maxWeight, maxReps, maxVolume, estimatedOneRm };
enum class RecordUnit { kg, reps };

// The name a record is stored under: "maxWeight", "maxReps", "maxVolume" or "estimatedOneRm".
QString recordKindName(RecordKind kind);
// The kind stored under `name`; none for any other text.
std::optional<RecordKind> parseRecordKind(const QString& name);

// Repetitions for the most reps; kilograms for every other kind.
RecordUnit unitOf(RecordKind kind);
// "kg" or "reps", as stored.
QString recordUnitName(RecordUnit unit);

}  // namespace tvl
