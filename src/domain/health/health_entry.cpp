#include "domain/health/health_entry.h"

namespace tvl {

namespace {

struct KindTexts {
    const char* id;
    const char* label;
    const char* plural;
    const char* hint;
};

const KindTexts& texts(HealthEntryKind kind) {
    static const KindTexts table[] = {
        {"condition", "Condition", "Conditions", "A diagnosis, or something you are managing."},
        {"allergy", "Allergy", "Allergies", "Something that causes an allergic reaction."},
        {"intolerance", "Intolerance", "Intolerances", "Something you do not tolerate well, without an allergy."},
        {"medication", "Medication", "Medications", "Anything you take regularly, including supplements."},
        {"injury", "Injury", "Injuries", "Past or current, and anything it stops you doing."},
    };
    return table[static_cast<int>(kind)];
}

}  // namespace

const QList<HealthEntryKind>& HealthEntryKinds::all() {
    static const QList<HealthEntryKind> kinds{HealthEntryKind::condition, HealthEntryKind::allergy,
                                              HealthEntryKind::intolerance, HealthEntryKind::medication,
                                              HealthEntryKind::injury};
    return kinds;
}

QString HealthEntryKinds::id(HealthEntryKind kind) { return QString::fromLatin1(texts(kind).id); }
QString HealthEntryKinds::label(HealthEntryKind kind) { return QString::fromLatin1(texts(kind).label); }
QString HealthEntryKinds::plural(HealthEntryKind kind) { return QString::fromLatin1(texts(kind).plural); }
QString HealthEntryKinds::hint(HealthEntryKind kind) { return QString::fromLatin1(texts(kind).hint); }

HealthEntryKind HealthEntryKinds::byId(const QString& id) {
    for (HealthEntryKind k : all()) {
        if (HealthEntryKinds::id(k) == id) return k;
    }
    return HealthEntryKind::condition;
}

}  // namespace tvl
