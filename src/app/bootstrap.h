#pragma once

// The window's first view: prepares the food library behind a splash, then creates the one provider scope (with
// the library's path and error fixed for its life) around the application frame.

#include "app/tvl_app.h"
#include "platform/reactive/provider_scope.h"
#include "state/database/database_providers.h"

#include <QThreadPool>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tvl {

class SplashPage;
class TvlApp;

struct FoodLibraryPreparation {
    std::optional<QString> libraryPath;
    std::optional<QString> libraryError;
};

// Assembles the packaged food library when it is not assembled yet. Synchronous file work for a worker thread;
// `onProgress` is called on that thread. Every failure becomes a message, never an exception.
FoodLibraryPreparation prepareFoodLibrary(const QString& assetRoot, const QString& supportDirectory,
                                          const std::function<void(double)>& onProgress);

class Bootstrap final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // The packaged libraries are read below it (the scope's assetRootProvider).
        QString assetRoot = defaultAssetRoot();
        // The food library's pack (its manifest and chunks) is read below it.
        QString foodPackRoot = defaultFoodPackRoot();
        QString supportDirectory = defaultSupportDirectory();
        // Lets tests add overrides to the scope before anything reads it.
        std::function<void(ProviderScope&)> configureScope;
    };

    explicit Bootstrap(Options options, QWidget* parent = nullptr);
    ~Bootstrap() override;

    bool isReady() const { return ready_; }
    // Whether the window shows a screen the user works in (onboarding, the shell or the start-up failure page)
    // rather than a splash; it stays true once reached.
    bool hasFirstScreen() const { return firstScreen_; }
    double progress() const { return progress_; }
    const FoodLibraryPreparation& preparation() const { return preparation_; }
    ProviderScope* scope() const { return scope_.get(); }
    TvlApp* app() const { return app_; }
    SplashPage* bootSplash() const { return splash_; }

Q_SIGNALS:
    // Once, when the scope and the application frame have been made (isReady is true from then); from the event
    // loop when that happened in the constructor.
    void ready();
    // Once, when the first screen the user works in has been built (see hasFirstScreen).
    void firstScreenShown();

private:
    void onProgress(double fraction);
    void finish(FoodLibraryPreparation result);
    void noteView(RootView view);

    Options options_;
    double progress_ = 0;
    bool ready_ = false;
    bool firstScreen_ = false;
    bool constructed_ = false;
    FoodLibraryPreparation preparation_;
    SplashPage* splash_ = nullptr;
    std::unique_ptr<ProviderScope> scope_;
    TvlApp* app_ = nullptr;
    // Writes the splash's theme off the UI thread (the write waits for the disk), one at a time and in order; the
    // last one finishes before the bootstrap is gone.
    QThreadPool splashWrites_;
};

}  // namespace tvl
