/*
 * Translates an experience mode to its stored key, its label and its description, and a stored key
 * back to a mode. Basic is the fallback in both directions, so an unknown text never stops the
 * caller.
 */
#include "state/settings/experience_mode.h"

namespace tvl {

// Kept by hand: a mode added to the enum must be added here too.
const QList<ExperienceMode>& allExperienceModes() {
    static const QList<ExperienceMode> modes{ExperienceMode::lite, ExperienceMode::basic, ExperienceMode::advanced};
    return modes;
}

QString experienceModeKey(ExperienceMode mode) {
    switch (mode) {
        case ExperienceMode::lite: return QStringLiteral("lite");
        case ExperienceMode::basic: return QStringLiteral("basic");
        case ExperienceMode::advanced: return QStringLiteral("advanced");
    }
    // Reached only by a value outside the enum. With no default case, the compiler can warn when a
    // new mode lacks a key.
    return QStringLiteral("basic");
}

QString experienceModeLabel(ExperienceMode mode) {
    switch (mode) {
        case ExperienceMode::lite: return QStringLiteral("Lite");
        case ExperienceMode::basic: return QStringLiteral("Basic");
        case ExperienceMode::advanced: return QStringLiteral("Advanced");
    }
    return QStringLiteral("Basic");
}

QString experienceModeDescription(ExperienceMode mode) {
    switch (mode) {
        case ExperienceMode::lite:
            return QStringLiteral("Log workouts and food. Everything else is out of the way until you want it.");
        case ExperienceMode::basic:
            return QStringLiteral("The whole app, with the specialist sections tucked behind More.");
        case ExperienceMode::advanced:
            return QStringLiteral("Everything on screen, including gyms, inventory and coaching.");
    }
    return {};
}

ExperienceMode experienceModeFromKey(const std::optional<QString>& key) {
    // An empty optional equals no text, so it falls through to basic. The match is case-sensitive:
    // "Lite" gives basic.
    if (key == QStringLiteral("lite")) return ExperienceMode::lite;
    if (key == QStringLiteral("advanced")) return ExperienceMode::advanced;
    return ExperienceMode::basic;
}

}  // namespace tvl
