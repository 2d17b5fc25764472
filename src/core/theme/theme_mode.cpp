/*
 * Converts a theme mode to its stored name and back; parsing compares against the writer's own
 * output, so the two directions cannot drift apart.
 */
#include "core/theme/theme_mode.h"

namespace tvl {

QString themeModeName(ThemeMode mode) {
    switch (mode) {
        case ThemeMode::light: return QStringLiteral("light");
        case ThemeMode::dark: return QStringLiteral("dark");
        case ThemeMode::system: break;
    }
    return QStringLiteral("system");
}

std::optional<ThemeMode> parseThemeMode(const QString& name) {
    // A mode missing from this list could be written but not read back.
    for (const ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark})
        if (name == themeModeName(mode)) return mode;
    return std::nullopt;
}

}  // namespace tvl
