/*
 * Gives tests and the screens they drive one shared set of dependencies. SetUp overrides the
 * database, clock and platform service providers in scope_ with the objects held here, so a row
 * written through health() or labs() is the row a screen built on the scope reads. A test normally
 * calls makeProfile, writes its data, builds a page on scope_ and passes it to open. From there it
 * checks what the page shows, or reads the database back through the stored helpers. Those that
 * filter by profile_ need makeProfile to have run first.
 */
#pragma once

// The medical record and lab screens over a real database: a primary profile made through the profile repository,
// and a window holding a page stack over a provider scope whose database, clock and platform services the test
// chooses.

#include "data/repositories/health/health_repository.h"
#include "data/repositories/health/lab_repository.h"
#include "data/database/tvl_database.h"
#include "data/repositories/profile/profile_repository.h"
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

#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace tvl::test {

class HealthWindowTest : public WindowTest {
protected:
    // The overrides go in before a test can build a page on the scope, so no screen reads a
    // provider's default value. The page stack fills the window with no margins, which makes the
    // size passed to open the size of the page as well.
    void SetUp() override {
        WindowTest::SetUp();
        scope_ = std::make_unique<ProviderScope>();
        scope_->override(databaseProvider.overrideWithValue(temp_->database()));
        scope_->override(clockProvider.overrideWithValue(std::shared_ptr<const Clock>(clock_)));
        scope_->override(platformServicesProvider.overrideWithValue(std::shared_ptr<PlatformServices>(services_)));
        auto* column = new QVBoxLayout(window_.get());
        column->setContentsMargins(0, 0, 0, 0);
        stack_ = new PageStack(window_.get());
        column->addWidget(stack_);
    }
    // Users go before what they use. Pages in the window were built with a reference to the scope,
    // and the scope's override refers to the database, so the window closes first, then the scope
    // is dropped, then the database.
    void TearDown() override {
        closeWindow();
        scope_.reset();
        temp_.reset();
        WindowTest::TearDown();
    }

    QString makeProfile() {
        CreateProfileRequest request;
        request.displayName = QStringLiteral("Sam Doe");
        profile_ = await(ProfileRepository(temp_->database(), randomUuids()).createProfile(request));
        return profile_;
    }
    HealthRepository health() { return HealthRepository(temp_->database(), randomUuids()); }
    LabRepository labs() { return LabRepository(temp_->database()); }

    // The profile's live entries as stored, in the order written.
    QList<HealthEntry> storedEntries() {
        // Taken as a plain pointer so that the callback does not capture the fixture. It stays
        // valid because await does not return until the callback has delivered its result.
        TvlDatabase* db = &temp_->db();
        return await(temp_->db().run([db, profile = profile_](Connection& c) {
            const HealthConditionsTable& t = db->healthConditions();
            QList<HealthEntry> out;
            for (const HealthCondition& row :
                 c.select(t).where(t.profileUuid.equals(profile) && t.deletedAt.isNull()).get()) {
                out.append(HealthRepository::entryFromRow(row));
            }
            return out;
        }));
    }
    // The profile's live panels as stored.
    QList<LabPanel> storedPanels() {
        TvlDatabase* db = &temp_->db();
        // Deletion marks a row through deletedAt, so the filter is what makes a deleted panel
        // disappear from this list.
        return await(temp_->db().run([db, profile = profile_](Connection& c) {
            const LabPanelsTable& t = db->labPanels();
            return c.select(t).where(t.profileUuid.equals(profile) && t.deletedAt.isNull()).get();
        }));
    }
    // Reads a single value, so the statement should be of the SELECT COUNT(*) kind. It adds no
    // filter of its own: rows of other profiles and deleted rows count unless the SQL excludes
    // them.
    qint64 count(const QString& sql) {
        return await(temp_->db().run([sql](Connection& c) { return c.selectValue(sql, {}); })).toInteger();
    }
    // The panel must exist, because the lookup's result is dereferenced without a check.
    QList<LabResult> storedResults(const QString& panel) { return await(labs().panel(panel))->results; }

    // Puts `page` at the bottom of the stack and shows the window.
    void open(QWidget* page, int width = 900, int height = 900) {
        stack_->setBase(page);
        window_->setObjectName(QStringLiteral("healthWindow"));
        // Throws because a googletest ASSERT would only return from this helper and let the test
        // carry on with a hidden window.
        if (!showWindow(width, height, true)) throw WidgetProblem(QStringLiteral("The window was never shown"));
    }

    // The colour a label draws its text in now.
    static QColor textColour(QLabel* label) {
        // Qt may apply style and palette changes only when a widget is polished, so without this a
        // label not yet drawn could report an outdated colour.
        label->ensurePolished();
        return label->palette().color(QPalette::WindowText);
    }

    OverlayHost& host() { return OverlayHost::of(window_.get()); }
    std::optional<QString> snack() {
        QWidget* bar = host().currentSnackBar();
        if (!bar) return std::nullopt;
        return bar->findChild<QLabel*>(QStringLiteral("snackBarMessage"))->text();
    }
    // The last layer in the host's list counts as the topmost. With a date picker open over a
    // sheet, this is the picker until it closes.
    ModalLayer* topLayer() { return host().modalLayers().isEmpty() ? nullptr : host().modalLayers().last(); }
    // The widget named `name` inside the topmost sheet or dialog.
    template <class W = QWidget>
    W* inTopLayer(const QString& name) {
        if (!topLayer()) throw WidgetProblem(QStringLiteral("No sheet is open"));
        return byName<W>(topLayer(), name);
    }
    // Polls, since a layer may become visible only after events have been processed. The result
    // must be checked by the caller, as a timeout merely gives false.
    bool layerOpen() { return waitUntil([&] { return topLayer() && topLayer()->isVisible(); }); }
    bool layersClosed() { return waitUntil([&] { return host().modalLayers().isEmpty(); }); }

    // Must stay declared above temp_: members are initialised in declaration order, and the
    // database is constructed with this clock.
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::unique_ptr<TempDatabase> temp_ = std::make_unique<TempDatabase>(std::shared_ptr<const Clock>(clock_));
    std::shared_ptr<ScriptedPlatformServices> services_ = std::make_shared<ScriptedPlatformServices>();
    std::unique_ptr<ProviderScope> scope_;
    // Not owned here. The window is its Qt parent and deletes it.
    PageStack* stack_ = nullptr;
    QString profile_;
};

}  // namespace tvl::test
