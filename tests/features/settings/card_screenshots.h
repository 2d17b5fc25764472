#pragma once

// Pictures of one settings card as the settings page holds it: wide (1440 x 900) and narrow (500 x 800), light and
// dark, saved below the build directory as <stem>_<width>x<height>_<light|dark>.png. Checks on the way that no
// single-line label is cut shorter than its text.

#include "platform/ui/theme_host.h"
#include "support/screen_check.h"
#include "support/test_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

namespace tvl::test {

inline void saveCardScreenshots(QWidget* card, const QString& stem, const std::function<void(bool dark)>& applyTheme) {
    QDir().mkpath(test::screenshotDir());
    for (const bool dark : {false, true}) {
        applyTheme(dark);
        for (const QSize size : {QSize(1440, 900), QSize(500, 800)}) {
            QWidget page;
            page.setAutoFillBackground(true);
            QPalette colours = page.palette();
            colours.setColor(QPalette::Window, tvlPalette().background);
            page.setPalette(colours);
            auto* layout = new QVBoxLayout(&page);
            layout->setContentsMargins(16, 16, 16, 16);
            layout->addWidget(card);
            layout->addStretch(1);
            page.resize(size);
            page.show();
            QCoreApplication::processEvents();
            for (QLabel* label : card->findChildren<QLabel*>()) {
                if (!label->isVisibleTo(&page) || label->wordWrap()) continue;
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            }
            const QString name = stem + QStringLiteral("_%1x%2_%3.png")
                                            .arg(size.width())
                                            .arg(size.height())
                                            .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            saveCheckedScreenshot(page, QDir(test::screenshotDir()).filePath(name));
            layout->removeWidget(card);
            card->setParent(nullptr);
        }
    }
}

}  // namespace tvl::test
