#pragma once

// The set-up the kit's widget tests share: the embedded fonts, a theme applied the way the program applies it, the
// platform's text size, and for most a fresh window to put the widgets under test in.

#include "platform/ui/theme_host.h"
#include "platform/ui/ui_resources.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tvl {

class UiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        initUiResources();
        applyGraphite(true);
    }
    // A test that changes the text scale cannot leak it into the next one.
    void SetUp() override { ThemeHost::instance().setTextScaleOverride(std::nullopt); }
    void TearDown() override { ThemeHost::instance().setTextScaleOverride(std::nullopt); }

    // The graphite theme, dark or light, without the cross-fade.
    static void applyGraphite(bool dark) {
        ThemeHost::instance().apply(TvlTheme::fromPalette(buildPalette(TvlThemes::byId(std::nullopt), dark)), false);
    }
};

class UiWindowTest : public UiTest {
protected:
    // Resizes the window, shows it and waits until it is exposed or, with `active`, until it is the active window.
    [[nodiscard]] bool showWindow(int width, int height, bool active = false) {
        window_->resize(width, height);
        window_->show();
        if (!active) return QTest::qWaitForWindowExposed(window_.get());
        window_->activateWindow();
        return QTest::qWaitForWindowActive(window_.get());
    }

    std::unique_ptr<QWidget> window_ = std::make_unique<QWidget>();
};

}  // namespace tvl
