#pragma once

#include <QList>
#include <QString>

namespace tvl {

// The five kinds of entry in a medical record, in the order of the kind chooser and the groups on screen.
enum class HealthEntryKind { condition, allergy, intolerance, medication, injury };

struct HealthEntryKinds final {
    HealthEntryKinds() = delete;
    static const QList<HealthEntryKind>& all();
    static QString id(HealthEntryKind kind);
    static QString label(HealthEntryKind kind);
    static QString plural(HealthEntryKind kind);
    static QString hint(HealthEntryKind kind);
    // The kind whose id equals `id` exactly; condition for any other text.
    static HealthEntryKind byId(const QString& id);
};

}  // namespace tvl
