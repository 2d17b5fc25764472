#pragma once

// A window holding the Nutrition destination over a NutritionScope, with finders for what the diary shows and for
// the sheets and snack bars that open over it.

#include "features/nutrition/diary/diary_links.h"
#include "features/nutrition/diary/diary_screen.h"
#include "features/nutrition/nutrition_fixture.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "support/widget_fixture.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tvl::test {

class DiaryWindowTest : public WindowTest {
protected:
    explicit DiaryWindowTest(std::optional<QString> libraryPath = std::nullopt) : app(std::move(libraryPath)) {}

    void TearDown() override {
        setDiaryLinks({});
        WindowTest::TearDown();
    }

    // Puts the destination in the window and shows it.
    [[nodiscard]] bool open(int width = 1440, int height = 900) {
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        destination_ = createNutritionDestination(app.scope(), window_.get());
        layout->addWidget(destination_);
        return showWindow(width, height);
    }
    PageStack* stack() { return qobject_cast<PageStack*>(destination_); }
    QWidget* diary() { return byName(window_.get(), QStringLiteral("diaryScreen")); }
    OverlayHost& host() { return OverlayHost::of(window_.get()); }
    std::optional<QString> snack() {
        QWidget* bar = host().currentSnackBar();
        if (!bar) return std::nullopt;
        return bar->findChild<QLabel*>(QStringLiteral("snackBarMessage"))->text();
    }
    QWidget* topLayer() { return host().modalLayers().isEmpty() ? nullptr : host().modalLayers().last(); }
    // The named widget inside the diary's current content once it is there and visible.
    template <class W = QWidget>
    W* awaitIn(QWidget* root, const QString& name) {
        W* found = nullptr;
        waitUntil([&] {
            found = nullptr;
            for (W* w : root->findChildren<W*>(name)) {
                if (w->isVisible()) found = w;
            }
            return found != nullptr;
        });
        if (!found) throw WidgetProblem(QStringLiteral("Nothing named ") + name + QStringLiteral(" came up"));
        return found;
    }
    // The label's text inside the diary content, once the content shows `name` with `text`.
    bool shows(const QString& name, const QString& text, QWidget* root = nullptr) {
        return waitUntil([&] {
            for (QLabel* l : (root ? root : window_.get())->findChildren<QLabel*>(name)) {
                if (l->isVisible() && l->text() == text) return true;
            }
            return false;
        });
    }
    QWidget* sheetNamed(const QString& name) { return awaitIn(window_.get(), name); }

    NutritionScope app;
    QWidget* destination_ = nullptr;
};

}  // namespace tvl::test
