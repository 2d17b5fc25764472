#include "app/splash_theme.h"

#include "core/theme/tvl_themes.h"
#include "platform/files/private_files.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace tvl {

namespace {

// Three short lines: the theme id, "dark" or "light", "contrast" or "normal". Nothing else is in the file.
constexpr qint64 kMaxBytes = 256;

}  // namespace

TvlTheme SplashTheme::theme() const {
    BuildPaletteOptions options;
    options.highContrast = highContrast;
    return TvlTheme::fromPalette(buildPalette(TvlThemes::byId(themeId), dark, options));
}

QString splashThemePath(const QString& supportDirectory) {
    return QDir(supportDirectory).filePath(QStringLiteral("splash_theme"));
}

std::optional<SplashTheme> readSplashTheme(const QString& supportDirectory) {
    if (supportDirectory.isEmpty()) return std::nullopt;
    QFile file(splashThemePath(supportDirectory));
    if (file.size() > kMaxBytes || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.read(kMaxBytes)).split(QLatin1Char('\n'));
    if (lines.size() < 3) return std::nullopt;
    const QString brightness = lines.at(1).trimmed();
    const QString contrast = lines.at(2).trimmed();
    if (brightness != QLatin1String("dark") && brightness != QLatin1String("light")) return std::nullopt;
    if (contrast != QLatin1String("contrast") && contrast != QLatin1String("normal")) return std::nullopt;
    return SplashTheme{lines.at(0).trimmed(), brightness == QLatin1String("dark"),
                       contrast == QLatin1String("contrast")};
}

void writeSplashTheme(const QString& supportDirectory, const SplashTheme& theme) {
    if (supportDirectory.isEmpty() || !makePrivateFolder(supportDirectory)) return;
    if (readSplashTheme(supportDirectory) == theme) return;
    const QString path = splashThemePath(supportDirectory);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    const QString text = theme.themeId + QLatin1Char('\n') +
                         (theme.dark ? QStringLiteral("dark") : QStringLiteral("light")) + QLatin1Char('\n') +
                         (theme.highContrast ? QStringLiteral("contrast") : QStringLiteral("normal")) +
                         QLatin1Char('\n');
    file.write(text.toUtf8());
    if (file.commit()) restrictToOwner(path);
}

}  // namespace tvl
