/*
 * Runs fileDialogStart over a table of start paths, modes and remembered folders, and compares the
 * folder and file name it picks. The folders lie under a temporary root, two of them created and
 * two only named, so the file system itself decides which exist.
 */
#include "platform/services/platform_services.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tvl {
namespace {

// Where a file dialog opens: a folder that exists, the one last used for the kind first, and a file name only when
// saving, never the last part of a folder that does not exist.
TEST(FileDialogStart, OpensInAFolderThatExistsAndSuggestsANameOnlyWhenSaving) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString documents = root.filePath(QStringLiteral("Documents"));
    const QString backups = root.filePath(QStringLiteral("Backups"));
    const QString home = root.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(backups));
    ASSERT_TRUE(QDir().mkpath(home));
    const QString missing = root.filePath(QStringLiteral("gone"));
    // The order matters: documents is tried first and passed over, which makes home the result
    // when neither the remembered folder nor the start path offers an existing one.
    const QStringList fallbacks{documents, home};  // the documents folder does not exist here

    // For export.zip the start path lies in the missing documents folder and backups is
    // remembered, so the result is backups with export.zip as the name. In the last row the whole
    // path is an existing folder, so its last part is not taken for a file name even when saving.
    const struct {
        const char* name;
        QString startPath;
        FileDialogMode mode;
        QString remembered;
        FileDialogStart start;
    } cases[] = {
        {"a folder that does not exist names no file", documents, FileDialogMode::folder, {}, {home, {}}},
        {"nor when opening", documents, FileDialogMode::open, {}, {home, {}}},
        {"an existing start folder", backups, FileDialogMode::open, {}, {backups, {}}},
        {"the kind's last folder comes first", home, FileDialogMode::open, backups, {backups, {}}},
        {"a remembered folder that is gone is passed over", backups, FileDialogMode::open, missing, {backups, {}}},
        {"saving suggests the name in its folder", QDir(backups).filePath(QStringLiteral("Plan 2026-12-19.pdf")),
         FileDialogMode::save, {}, {backups, QStringLiteral("Plan 2026-12-19.pdf")}},
        {"and keeps the name in the remembered folder", QDir(documents).filePath(QStringLiteral("export.zip")),
         FileDialogMode::save, backups, {backups, QStringLiteral("export.zip")}},
        {"a bare name is saved in a fallback", QStringLiteral("gym.tvlgym"), FileDialogMode::save, {},
         {home, QStringLiteral("gym.tvlgym")}},
        {"an existing folder given for saving names no file", backups, FileDialogMode::save, {}, {backups, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileDialogRequest request{QStringLiteral("Choose"), c.startPath, {}, {}, QStringLiteral("backup")};
        const FileDialogStart start = fileDialogStart(request, c.mode, c.remembered, fallbacks);
        // Made absolute with QDir, as the function's result is expected to be, so that the
        // comparison is between full paths.
        EXPECT_EQ(start.folder, QDir(c.start.folder).absolutePath());
        EXPECT_EQ(start.fileName, c.start.fileName);
    }
}

}  // namespace
}  // namespace tvl
