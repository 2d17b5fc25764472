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

// One suggestion of the built-in catalogue of common entries; its key is stored with an entry made from it.
struct HealthCatalogueEntry {
    QString key;
    QString label;
    HealthEntryKind kind = HealthEntryKind::condition;
    bool operator==(const HealthCatalogueEntry&) const = default;
};

// The 102 entries: conditions, then allergies, intolerances and injuries, each kind in order of its labels.
const QList<HealthCatalogueEntry>& healthCatalogue();
// The entries of one kind in catalogue order (none for medications).
QList<HealthCatalogueEntry> healthCatalogueFor(HealthEntryKind kind);
// The entries whose label has a word starting with the typed text (case ignored), then those whose label merely
// contains it; all of them for a blank text. A word starts at the beginning and after any character outside
// a-z, A-Z and 0-9, and the typed text may run on across words ("type 1").
QList<HealthCatalogueEntry> matchCatalogue(const QList<HealthCatalogueEntry>& entries, const QString& typed);

}  // namespace tvl
