#include "domain/training/record_kind.h"

namespace tvl {

namespace {

constexpr RecordKind kKinds[] = {RecordKind::maxWeight, RecordKind::maxReps, RecordKind::maxVolume,
                                 RecordKind::estimatedOneRm};

}  // namespace

QString recordKindName(RecordKind kind) {
    switch (kind) {
        case RecordKind::maxWeight: return QStringLiteral("maxWeight");
        case RecordKind::maxReps: return QStringLiteral("maxReps");
        case RecordKind::maxVolume: return QStringLiteral("maxVolume");
        case RecordKind::estimatedOneRm: break;
    }
    return QStringLiteral("estimatedOneRm");
}

std::optional<RecordKind> parseRecordKind(const QString& name) {
    for (const RecordKind kind : kKinds)
        if (name == recordKindName(kind)) return kind;
    return std::nullopt;
}

RecordUnit unitOf(RecordKind kind) { return kind == RecordKind::maxReps ? RecordUnit::reps : RecordUnit::kg; }

QString recordUnitName(RecordUnit unit) { return unit == RecordUnit::reps ? QStringLiteral("reps") : QStringLiteral("kg"); }

}  // namespace tvl
