#include "platform/ui/ui_resources.h"

#include "platform/ui/focus_visibility.h"

#include <QDir>
#include <QDirIterator>
#include <QFontDatabase>

static void initQrc() { Q_INIT_RESOURCE(tvl_ui_resources); }

namespace tvl {

bool initUiResources() {
    static const bool loaded = [] {
        initQrc();
        // From the first event on, so the very first focus change is shown or not as the input that made it.
        watchFocusVisibility();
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
