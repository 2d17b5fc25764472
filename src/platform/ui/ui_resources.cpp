#include "platform/ui/ui_resources.h"

#include "platform/ui/focus_visibility.h"

#include <QDir>
#include <QDirIterator>
#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <utility>

static void initQrc() { Q_INIT_RESOURCE(tvl_ui_resources); }

namespace tvl {

namespace {

// Whether the system's fonts already hold every face the program packages. Linux distributions install the very
// files the program embeds; registering them again would read and parse each one at every start.
bool systemHasPackagedFaces() {
    const std::pair<QString, QStringList> packaged[] = {
        {QStringLiteral("Inter"),
         {QStringLiteral("Regular"), QStringLiteral("Medium"), QStringLiteral("Semi Bold"), QStringLiteral("Bold")}},
        {QStringLiteral("Material Icons"), {QStringLiteral("Regular")}},
    };
    return std::all_of(std::begin(packaged), std::end(packaged), [](const auto& family) {
        const QStringList styles = QFontDatabase::styles(family.first);
        return std::all_of(family.second.begin(), family.second.end(),
                           [&styles](const QString& style) { return styles.contains(style); });
    });
}

}  // namespace

bool initUiResources() {
    static const bool loaded = [] {
        initQrc();
        // From the first event on, so the very first focus change is shown or not as the input that made it.
        watchFocusVisibility();
        if (systemHasPackagedFaces()) return true;
        bool inter = false;
        bool icons = false;
        QDirIterator it(QStringLiteral(":/fonts"), QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            const int id = QFontDatabase::addApplicationFont(path);
            if (id < 0) continue;
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            inter = inter || families.contains(QStringLiteral("Inter"));
            icons = icons || families.contains(QStringLiteral("Material Icons"));
        }
        return inter && icons;
    }();
    return loaded;
}

}  // namespace tvl
