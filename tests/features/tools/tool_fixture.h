#pragma once

// A tool page in a window, over a scope whose clock stands still until the test moves it, whose platform services
// are scripted and whose unit system is the one the test asks for; it has no profile and no readings unless the
// test adds them to extra_.

#include "platform/clock/clock.h"
#include "platform/reactive/provider_scope.h"
#include "platform/services/scripted_platform_services.h"
#include "state/progress/progress_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"
#include "support/widget_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace tvl::test {

class ToolTest : public WindowTest {
protected:
    // Builds the page of type Screen in a new window over a new scope and shows it; a page opened before goes.
    template <class Screen>
    Screen* open(UnitSystem system = UnitSystem::metric) {
        window_ = std::make_unique<QWidget>();
        scope_ = std::make_unique<ProviderScope>();
        scope_->override(clockProvider.overrideWithValue(std::shared_ptr<const Clock>(clock_)));
        scope_->override(platformServicesProvider.overrideWithValue(std::shared_ptr<PlatformServices>(services_)));
        scope_->override(unitSystemProvider.overrideWithValue(system));
        // No profile and no readings unless a test gives some, so no page reaches for a database.
        scope_->override(primaryProfileProvider.overrideWithValue(std::nullopt));
        scope_->override(latestMeasurementsProvider.overrideWithValue({}));
        for (const ProviderOverride& o : extra_) scope_->override(o);
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* screen = new Screen(*scope_, window_.get());
        layout->addWidget(screen);
        page_ = screen;
        if (!showWindow(900, 1000)) throw WidgetProblem(QStringLiteral("The window was never shown"));
        return screen;
    }

    void TearDown() override {
        closeWindow();
        scope_.reset();
        WindowTest::TearDown();
    }

    QString text(const QString& name) const { return byName<QLabel>(page_, name)->text(); }
    QLineEdit* edit(const QString& field) const { return byName<QLineEdit>(page_, field + QStringLiteral("Edit")); }
    void type(const QString& field, const QString& value) { typeText(edit(field), value); }
    bool shown(const QString& name) const { return byName<QWidget>(page_, name)->isVisible(); }
    void advance(int ms) { clock_->advance(std::chrono::milliseconds(ms)); }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::shared_ptr<ScriptedPlatformServices> services_ = std::make_shared<ScriptedPlatformServices>();
    // Further overrides a test adds before opening its page.
    QList<ProviderOverride> extra_;
    std::unique_ptr<ProviderScope> scope_;
    QWidget* page_ = nullptr;
};

}  // namespace tvl::test
