#pragma once

// The clients screen and a client's page over a real database (the page window of tests/support), with helpers to
// make a coach's clients through the repositories and to find what the open dialog or snack bar shows.

#include "data/repositories/coaching/coach_repository.h"
#include "support/local_time.h"
#include "support/page_window.h"

#include <QLabel>

namespace tvl::test {

class ClientsWindowTest : public PageWindowTest {
protected:
    void SetUp() override {
        PageWindowTest::SetUp();
        // Wednesday 11 March 2026, mid-afternoon.
        clock_->setNow(localTime(2026, 3, 11, 15, 30));
    }

    CoachRepository coach() { return CoachRepository(temp_.database(), randomUuids()); }
    QString coachUuid() {
        if (coach_.isEmpty()) coach_ = await(coach().ensureProfile(QStringLiteral("Coach")));
        return coach_;
    }
    QString addClient(const QString& name, std::optional<QString> email = std::nullopt,
                      std::optional<QString> phone = std::nullopt) {
        return await(coach().addClient(coachUuid(), name, std::move(email), std::move(phone)));
    }
    qint64 count(const QString& sql) {
        return await(db().run([sql](Connection& c) { return c.selectValue(sql, {}); })).toInteger();
    }
    void exec(const QString& sql) {
        await(db().run([sql](Connection& c) { c.customStatement(sql); }));
    }

    // Puts `page` at the bottom of the stack and shows the window.
    void open(QWidget* page, int width = 900, int height = 900) {
        window_->setObjectName(QStringLiteral("clientsWindow"));
        if (!showBase(page, width, height)) throw WidgetProblem(QStringLiteral("The window was never shown"));
    }

    bool snackSays(const QString& text) {
        return waitUntil([&] { return host().currentSnackBar() && host().currentSnackBar()->isVisible() && snack() == text; });
    }
    ModalLayer* topLayer() { return host().modalLayers().isEmpty() ? nullptr : host().modalLayers().last(); }
    template <class W = QWidget>
    W* inTopLayer(const QString& name) {
        if (!topLayer()) throw WidgetProblem(QStringLiteral("No sheet or dialog is open"));
        return byName<W>(topLayer(), name);
    }
    bool layerOpen(const QString& name) {
        return waitUntil([&] { return topLayer() && topLayer()->isVisible() && topLayer()->objectName() == name; });
    }
    bool layersClosed() { return waitUntil([&] { return host().modalLayers().isEmpty(); }); }

    QString coach_;
};

}  // namespace tvl::test
