#pragma once

// The goal and photo screens over a real database: a primary profile with its built-in measurements, a window
// holding a page stack over a provider scope whose clock and platform services the test controls, and small
// pictures written to disk for the photo flows.

#include "data/repositories/profile/profile_repository.h"
#include "data/repositories/progress/progress_repository.h"
#include "platform/clock/clock.h"
#include "platform/reactive/provider_scope.h"
#include "platform/services/scripted_platform_services.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"
#include "support/temp_database.h"
#include "support/widget_fixture.h"

#include "support/page_window.h"

#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace tvl::test {

class ProgressWindowTest : public PageWindowTest {
protected:
    QString makeProfile(UnitSystemValue units = UnitSystemValue::metric) {
        CreateProfileRequest request;
        request.displayName = QStringLiteral("Sam Doe");
        request.unitSystem = units;
        profile_ = await(profiles().createProfile(request));
        EXPECT_TRUE(waitUntil([&] { return scope_->read(primaryProfileUuidProvider).has_value(); }));
        return profile_;
    }
    ProfileRepository profiles() { return ProfileRepository(temp_.database(), randomUuids()); }
    ProgressRepository progress() {
        std::shared_ptr<AttachmentStore> store = scope_->read(attachmentStoreProvider);
        return ProgressRepository(temp_.database(), randomUuids(), [store] { return store; });
    }
    // The profile's measurement definition with this built-in key.
    MeasurementDefinition definition(const QString& key) {
        for (const MeasurementDefinition& d : await(profiles().readMeasurementDefinitions(profile_))) {
            if (d.builtinKey == key) return d;
        }
        throw WidgetProblem(QStringLiteral("No measurement ") + key);
    }
    // A picture of `w` by `h` pixels in one colour, written as PNG under the test's folder.
    QString picture(const QString& name, int w = 60, int h = 80, QColor colour = Qt::darkCyan) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = temp_.directory() + QLatin1Char('/') + name;
        image.save(path, "PNG");
        return path;
    }

    bool show(int width = 900, int height = 900) { return showWindow(width, height, true); }
    template <class W = QWidget>
    W* inTopLayer(const QString& name) {
        if (host().modalLayers().isEmpty()) throw WidgetProblem(QStringLiteral("No sheet is open"));
        return byName<W>(host().modalLayers().last(), name);
    }

    QString profile_;
};

}  // namespace tvl::test
