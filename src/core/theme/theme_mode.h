#pragma once

// Whether the program is light, dark or follows the system, and the names it is stored under.

#include <QString>

#include <optional>

namespace tvl {

enum class ThemeMode { system, light, dark };

// "system", "light" or "dark".
QString themeModeName(ThemeMode mode);
// The mode stored under `name` (exactly as themeModeName writes it); none for any other text.
std::optional<ThemeMode> parseThemeMode(const QString& name);

}  // namespace tvl
