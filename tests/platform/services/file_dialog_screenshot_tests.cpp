// Qt's own file dialog, which the program shows where the platform offers no system dialog, set up as the program
// sets it up: pictures of it saving a backup and opening a picture over a wide and a narrow window, dark and light
// (build/screenshots/platform/), each held to the screen check. It starts in a folder that exists, suggests a
// file name only when saving, and in a narrow window gives the names the whole width.

#include "platform/services/platform_services.h"
#include "support/screen_check.h"
#include "support/test_folders.h"
#include "support/widget_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace tvl {
namespace {

class FileDialogScreenshots : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
        QDir(folder_.path()).mkpath(QStringLiteral("Backups from the old laptop"));
        for (const char* name : {"tarvolin-backup-2026-11-30.tvlbackup", "progress photo, front, March.jpg",
                                 "a file with a name long enough to need the whole column and more.pdf"}) {
            QFile file(QDir(folder_.path()).filePath(QLatin1String(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("tarvolin");
        }
    }

    QTemporaryDir folder_;
};

TEST_F(FileDialogScreenshots, SavingABackupAndOpeningAPicture) {
    const struct {
        const char* name;
        FileDialogMode mode;
        FileDialogRequest request;
    } dialogs[] = {
        {"save_backup", FileDialogMode::save,
         {QStringLiteral("Save a backup"), QStringLiteral("tarvolin-backup-2026-12-19.tvlbackup"),
          QStringLiteral("Tarvolin backups (*.tvlbackup)"), QStringLiteral("Save backup"), QStringLiteral("backup")}},
        {"open_picture", FileDialogMode::open,
         {QStringLiteral("Add a photo"), QString(), QStringLiteral("Pictures (*.jpg *.jpeg *.png)"), {},
          QStringLiteral("photo")}},
    };
    for (const bool dark : {true, false}) {
        applyTheme(dark);
        for (const QSize size : {QSize(1440, 900), QSize(500, 800)}) {
            ASSERT_TRUE(showWindow(size.width(), size.height()));
            for (const auto& d : dialogs) {
                const FileDialogStart start = fileDialogStart(d.request, d.mode, {}, {folder_.path()});
                QFileDialog dialog(window_.get());
                dialog.setOption(QFileDialog::DontUseNativeDialog);
                prepareFileDialog(dialog, window_.get(), d.request, d.mode, start);
                dialog.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
                // It starts in the folder asked for, suggesting a name only when saving.
                EXPECT_EQ(QDir(dialog.directory()).absolutePath(), QDir(folder_.path()).absolutePath());
                auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                EXPECT_EQ(name->text(), d.mode == FileDialogMode::save ? start.fileName : QString());
                ASSERT_TRUE(test::waitUntil([&] { return dialog.findChildren<QPushButton*>().size() >= 2; }));
                // Narrow, the names have the whole width; wide, size, type and date stand beside them.
                auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
                ASSERT_NE(files, nullptr);
                const int columns = files->header()->count() - files->header()->hiddenSectionCount();
                EXPECT_EQ(columns, size.width() < 1000 ? 1 : 4) << size.width();
                test::saveCheckedScreenshot(dialog, test::screenshotDir(QStringLiteral("platform/file_dialog_%1_%2x%3_%4.png"))
                                                        .arg(QLatin1String(d.name))
                                                        .arg(size.width())
                                                        .arg(size.height())
                                                        .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
                dialog.reject();
            }
        }
    }
}

}  // namespace
}  // namespace tvl
