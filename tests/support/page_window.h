#pragma once

// A window holding a page stack, over a provider scope on a database in a temporary directory, with a manual clock
// and scripted platform services: for screens that open pages of their own and report through snack bars.

#include "platform/clock/clock.h"
#include "platform/reactive/provider_scope.h"
#include "platform/services/scripted_platform_services.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "state/database/database_providers.h"
#include "state/services/platform_providers.h"
#include "support/temp_database.h"
#include "support/widget_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace tvl::test {

class PageWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        scope_ = std::make_unique<ProviderScope>();
        scope_->override(databaseProvider.overrideWithValue(temp_.database()));
        scope_->override(clockProvider.overrideWithValue(std::shared_ptr<const Clock>(clock_)));
        scope_->override(platformServicesProvider.overrideWithValue(std::shared_ptr<PlatformServices>(services_)));
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        stack_ = new PageStack(window_.get());
        layout->addWidget(stack_);
    }
    void TearDown() override {
        closeWindow();
        scope_.reset();
        WindowTest::TearDown();
    }

    // Puts `page` at the bottom of the stack and shows the window.
    [[nodiscard]] bool showBase(QWidget* page, int width = 900, int height = 900) {
        stack_->setBase(page);
        return showWindow(width, height, true);
    }
    TvlDatabase& db() { return temp_.db(); }
    OverlayHost& host() { return OverlayHost::of(window_.get()); }
    // The text of the snack bar shown, if any.
    std::optional<QString> snack() {
        QWidget* bar = host().currentSnackBar();
        if (!bar) return std::nullopt;
        return bar->findChild<QLabel*>(QStringLiteral("snackBarMessage"))->text();
    }
    // Saves what the window shows as `folder`/`name`.png.
    // Clicks `widget` once it is shown and enabled (a write that holds it gives it back when done).
    void clickShown(QWidget* widget) {
        QPointer<QWidget> guard(widget);
        waitUntil([&] { return guard && guard->isVisible() && guard->isEnabled(); });
        if (!guard) throw WidgetProblem(QStringLiteral("The widget to click went away"));
        click(guard);
    }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    TempDatabase temp_{clock_};
    std::shared_ptr<ScriptedPlatformServices> services_ = std::make_shared<ScriptedPlatformServices>();
    std::unique_ptr<ProviderScope> scope_;
    PageStack* stack_ = nullptr;
};

}  // namespace tvl::test
