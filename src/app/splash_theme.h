#pragma once

// A small copy of the theme the window last painted with, kept beside the database, so the very first frame of
// the next start (the splash, before the database has been read) is already in the user's theme: a dark theme
// never flashes white at start-up.

#include "core/theme/tvl_theme.h"

#include <QString>

#include <optional>

namespace tvl {

struct SplashTheme {
    QString themeId;
    bool dark = false;
    bool highContrast = false;
    bool operator==(const SplashTheme&) const = default;

    TvlTheme theme() const;
};

// The file's path in `supportDirectory`.
QString splashThemePath(const QString& supportDirectory);
// The copy kept in `supportDirectory`; none when there is none or it cannot be read (an unknown theme id falls back
// as the settings do).
std::optional<SplashTheme> readSplashTheme(const QString& supportDirectory);
// Replaces the copy, owner-only; a failure is left unsaid (the next start then shows the default look).
void writeSplashTheme(const QString& supportDirectory, const SplashTheme& theme);

}  // namespace tvl
