#include "platform/ui/ui_resources.h"

#include "platform/ui/focus_visibility.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <thread>

#ifdef TVL_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

static void initQrc() { Q_INIT_RESOURCE(tvl_ui_resources); }

namespace tvl {

namespace {

// The thread reading the font configuration ahead; joined by the first initUiResources(), else at exit.
struct FontConfigurationReader {
    std::thread thread;
    void wait() {
        if (thread.joinable()) thread.join();
    }
    ~FontConfigurationReader() { wait(); }
};

FontConfigurationReader& fontConfigurationReader() {
    static FontConfigurationReader reader;
    return reader;
}

// The faces the packaged font files hold, by file name. Linux distributions install the very files the program
// embeds; a face the system already has is not registered again, which would read and parse its file at every start.
// A packaged file missing here is always registered.
struct PackagedFace {
    QString file;
    QString family;
    QString style;
};

const PackagedFace* knownFace(const QString& file) {
    static const PackagedFace faces[] = {
        {QStringLiteral("Inter-Regular.otf"), QStringLiteral("Inter"), QStringLiteral("Regular")},
        {QStringLiteral("Inter-Medium.otf"), QStringLiteral("Inter"), QStringLiteral("Medium")},
        {QStringLiteral("Inter-SemiBold.otf"), QStringLiteral("Inter"), QStringLiteral("Semi Bold")},
        {QStringLiteral("Inter-Bold.otf"), QStringLiteral("Inter"), QStringLiteral("Bold")},
        {QStringLiteral("MaterialIcons-Regular.ttf"), QStringLiteral("Material Icons"), QStringLiteral("Regular")},
    };
    const auto* it = std::find_if(std::begin(faces), std::end(faces), [&](const auto& f) { return f.file == file; });
    return it == std::end(faces) ? nullptr : it;
}

// The families a packaged file gives the program: the system's own face where it has it, else the file registered.
QStringList familiesOf(const QFileInfo& file) {
    if (const PackagedFace* face = knownFace(file.fileName());
        face && QFontDatabase::styles(face->family).contains(face->style)) {
        return {face->family};
    }
    const int id = QFontDatabase::addApplicationFont(file.filePath());
    return id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
}

}  // namespace

void readFontConfigurationAhead() {
#ifdef TVL_HAVE_FONTCONFIG
    FontConfigurationReader& reader = fontConfigurationReader();
    // Fontconfig keeps the configuration it reads first as the current one; the font database then finds it there
    // instead of reading it again on the UI thread.
    // The display connection takes the launcher's start-up notification token out of the environment while the
    // application object is made, and fontconfig reads the environment: with a token present, that would race, so
    // the configuration is read on the UI thread when the first font is asked for, as without the reader.
    if (qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID") || qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN")) return;
    if (!reader.thread.joinable()) reader.thread = std::thread([] { (void)FcInit(); });
#endif
}

bool initUiResources() {
    static const bool loaded = [] {
        // Both would read the configuration at once, each for itself: the font database waits for the one read
        // ahead.
        fontConfigurationReader().wait();
        initQrc();
        // From the first event on, so the very first focus change is shown or not as the input that made it.
        watchFocusVisibility();
        bool inter = false;
        bool icons = false;
        QDirIterator it(QStringLiteral(":/fonts"), QDir::Files);
        while (it.hasNext()) {
            it.next();
            const QStringList families = familiesOf(it.fileInfo());
            inter = inter || families.contains(QStringLiteral("Inter"));
            icons = icons || families.contains(QStringLiteral("Material Icons"));
        }
        return inter && icons;
    }();
    return loaded;
}

}  // namespace tvl
