#include "app/bootstrap.h"

#include "app/splash_theme.h"
#include "app/startup_pages.h"
#include "app/tvl_app.h"
#include "data/database/open_gate.h"
#include "data/food_library/food_library.h"
#include "features/training/exercise_picker.h"
#include "platform/ui/theme_host.h"
#include "platform/futures.h"
#include "platform/ui/show_when_parent_shows.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/settings/settings_providers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace tvl {

namespace {

// The food library when it is in place already, found without assembling anything (a small manifest and one file's
// length); nothing when it must be assembled, or when the check fails and the preparation is to say why. A build
// that comes without the food pack is not a failure: there is no library to prepare, and the settings card says that
// only the user's own foods can be searched.
std::optional<FoodLibraryPreparation> assembledFoodLibrary(const QString& assetRoot, const QString& supportDirectory) {
    FoodLibraryPreparation out;
    if (!QFileInfo(assetRoot + QLatin1Char('/') + FoodLibrary::packDirectory).isDir()) return out;
    try {
        FoodLibrary library(assetRoot, supportDirectory);
        if (!library.isAssembled()) return std::nullopt;
        out.libraryPath = library.file();
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

FoodLibraryPreparation prepareFoodLibrary(const QString& assetRoot, const QString& supportDirectory,
                                          const std::function<void(double)>& onProgress) {
    if (std::optional<FoodLibraryPreparation> found = assembledFoodLibrary(assetRoot, supportDirectory)) return *found;
    FoodLibraryPreparation out;
    try {
        out.libraryPath = FoodLibrary(assetRoot, supportDirectory).ensureAssembled(onProgress);
    } catch (const FoodLibraryException& e) {
        out.libraryPath.reset();
        out.libraryError = e.message();
    } catch (const std::exception& e) {
        out.libraryPath.reset();
        out.libraryError = QStringLiteral("The food library could not be prepared: ") + QString::fromUtf8(e.what());
    }
    return out;
}

Bootstrap::Bootstrap(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("bootstrap"));
    splashWrites_.setMaxThreadCount(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The settings are not read yet: the theme the window last showed, else the default theme, dark when the
    // platform is.
    const std::optional<SplashTheme> last = readSplashTheme(options_.supportDirectory);
    ThemeHost::instance().apply(
        last ? last->theme()
             : TvlTheme::fromPalette(buildPalette(TvlThemes::byId(std::nullopt), platformPrefersDark())),
        false);
    // A start that finds its library in place goes straight on: the scope, and with it the database opening on its
    // own thread, is made now, while the rest of the window is still being built, instead of a turn of the event
    // loop later.
    if (std::optional<FoodLibraryPreparation> found =
            assembledFoodLibrary(options_.foodPackRoot, options_.supportDirectory)) {
        finish(std::move(*found));
        constructed_ = true;
        return;
    }
    splash_ = new SplashPage(this);
    splash_->setObjectName(QStringLiteral("bootSplash"));
    splash_->setBarLabel(QStringLiteral("Preparing the food library"));
    splash_->setProgress(std::nullopt);
    layout->addWidget(splash_);

    QPointer<Bootstrap> self(this);
    const QString assets = options_.foodPackRoot;
    const QString support = options_.supportDirectory;
    QFuture<FoodLibraryPreparation> preparing = onPool([self, assets, support] {
        passDataFolderGate();
        return prepareFoodLibrary(assets, support, [self](double fraction) {
            // Progress is reported on the worker; the splash lives on the UI thread.
            QMetaObject::invokeMethod(
                qApp,
                [self, fraction] {
                    if (self) self->onProgress(fraction);
                },
                Qt::QueuedConnection);
        });
    });
    whenDone(
        preparing, this, [this](FoodLibraryPreparation result) { finish(std::move(result)); },
        [this](std::exception_ptr) {
            finish({std::nullopt, QStringLiteral("The food library could not be prepared: unknown error")});
        });
    constructed_ = true;
}

Bootstrap::~Bootstrap() {
    // The frame and every view reading the scope go before the scope itself.
    delete app_;
    app_ = nullptr;
}

void Bootstrap::onProgress(double fraction) {
    if (ready_) return;
    progress_ = fraction;
    splash_->setProgress(fraction);
    splash_->setMessage(fraction > 0 ? std::optional<QString>(
                                           QStringLiteral("Preparing the food library \u2014 first launch only"))
                                     : std::nullopt);
}

void Bootstrap::finish(FoodLibraryPreparation result) {
    if (ready_) return;
    preparation_ = std::move(result);
    ready_ = true;
    scope_ = std::make_unique<ProviderScope>();
    scope_->override(foodLibraryPathProvider.overrideWithValue(preparation_.libraryPath));
    scope_->override(foodLibraryErrorProvider.overrideWithValue(preparation_.libraryError));
    scope_->override(assetRootProvider.overrideWithValue(options_.assetRoot));
    scope_->override(exercisePickerProvider.overrideWith([](Ref& ref) { return makeLibraryExercisePicker(ref.scope()); }));
    if (options_.configureScope) options_.configureScope(*scope_);
    // Every theme the window takes once the settings are read is remembered for the next start's splash (the
    // steps of a blend are not themes of their own).
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        if (!scope_ || ThemeHost::instance().blending() || !scope_->read(settingsProvider).hasData()) return;
        const SplashTheme shown{scope_->read(themeSpecProvider).id(), tvlPalette().isDark,
                                scope_->read(highContrastProvider)};
        splashWrites_.start([directory = options_.supportDirectory, shown] { writeSplashTheme(directory, shown); });
    });
    app_ = new TvlApp(*scope_, this);
    connect(app_->root(), &Root::viewChanged, this, &Bootstrap::noteView);
    layout()->addWidget(app_);
    if (splash_) {
        splash_->hide();
        splash_->deleteLater();
        splash_ = nullptr;
    }
    setShown(app_, true);
    const auto announce = [this] {
        Q_EMIT ready();
        noteView(app_->root()->shown());
    };
    // When the library was in place this runs inside the constructor, before anyone could connect: the signals
    // then follow from the event loop.
    if (constructed_) {
        announce();
    } else {
        QMetaObject::invokeMethod(this, announce, Qt::QueuedConnection);
    }
}

void Bootstrap::noteView(RootView view) {
    if (firstScreen_ || view == RootView::splash || view == RootView::installSplash) return;
    firstScreen_ = true;
    Q_EMIT firstScreenShown();
}

}  // namespace tvl
