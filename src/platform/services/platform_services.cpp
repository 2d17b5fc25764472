/*
 * Sets up and runs the desktop's dialogs and turns the user's answer into a return value or a
 * callback. The three file choosers differ only in the mode they pass to ask(), which works out
 * the start folder, runs the dialog and stores the folder of the answer under the request's kind.
 * The next dialog of that kind starts there, whichever mode it has. File and print dialogs block
 * until answered, while a confirmation reports later through its callback.
 */
#include "platform/services/platform_services.h"

#include "platform/ui/overlay_host.h"
#include "platform/ui/text_style.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

constexpr int kFileDialogWidth = 960;
constexpr int kFileDialogHeight = 600;
constexpr int kFileDialogMargin = 48;
// Compared with the dialog's width, not the window's: with the margin of 48 taken off, a window
// less than 768 wide gets the names-only form.
constexpr int kFileDialogNamesOnlyBelow = 720;

// A file dialog in the program's window: as large as fits in it, its columns wide enough for their headings. In a
// narrow window the names take the whole width: the size, type and date columns and the list of places beside
// the files would leave them a few letters each.
void fitFileDialog(QFileDialog& dialog, QWidget* parent) {
    const QSize room = parent ? parent->window()->size() - QSize(kFileDialogMargin, kFileDialogMargin)
                              : QSize(kFileDialogWidth, kFileDialogHeight);
    // An 800 by 600 window leaves room for 752 by 552, which still counts as wide; a window 760
    // wide leaves 712 and is narrow.
    dialog.resize(std::min(kFileDialogWidth, room.width()), std::min(kFileDialogHeight, room.height()));
    const bool narrow = dialog.width() < kFileDialogNamesOnlyBelow;
    // Narrow, the folder's path gets the room of the history and view buttons too.
    for (const char* name : {"sidebar", "backButton", "forwardButton", "listModeButton", "detailModeButton"}) {
        // The names belong to widgets inside Qt's own dialog, so a part that is not found is
        // skipped.
        if (auto* part = dialog.findChild<QWidget*>(QLatin1String(name))) part->setVisible(!narrow);
    }
    if (auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = files->header();
        // Left on, the last section would stretch too; the spare width is meant for the names in
        // column 0.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column) {
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
            header->setSectionHidden(column, narrow);
        }
    }
}

}  // namespace

FileDialogStart fileDialogStart(const FileDialogRequest& request, FileDialogMode mode, const QString& remembered,
                                const QStringList& fallbacks) {
    const auto isFolder = [](const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); };
    FileDialogStart start;
    QString given = request.startPath;
    // Only a save splits the path: "/docs/report.pdf" suggests "report.pdf" and tries "/docs". In
    // the other modes a start path naming a file is no folder, and the loop below passes over it.
    if (mode == FileDialogMode::save && !given.isEmpty() && !isFolder(given)) {
        const QFileInfo file(given);
        start.fileName = file.fileName();
        // QFileInfo gives "." as the path of a bare "report.pdf". Kept, it would count as an
        // existing folder and put the process's working directory ahead of the fallbacks. A start
        // path written "./report.pdf" names that directory itself and keeps it.
        given = file.path() == QLatin1String(".") && !given.contains(u'/') ? QString() : file.path();
    }
    // A remembered folder beats the request's, yet a name taken from the start path still stands.
    // When no candidate exists the folder stays empty and prepareFileDialog() sets no directory.
    for (const QString& folder : QStringList{remembered, given} + fallbacks) {
        if (isFolder(folder)) {
            start.folder = QDir(folder).absolutePath();
            break;
        }
    }
    return start;
}

void prepareFileDialog(QFileDialog& dialog, QWidget* parent, const FileDialogRequest& request, FileDialogMode mode,
                       const FileDialogStart& start) {
    dialog.setWindowTitle(request.title);
    if (!request.filter.isEmpty()) dialog.setNameFilter(request.filter);
    if (!start.folder.isEmpty()) dialog.setDirectory(start.folder);
    dialog.setAcceptMode(mode == FileDialogMode::save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(mode == FileDialogMode::folder ? QFileDialog::Directory
                       : mode == FileDialogMode::open ? QFileDialog::ExistingFile
                                                      : QFileDialog::AnyFile);
    if (mode == FileDialogMode::folder) dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (!start.fileName.isEmpty()) {
        dialog.selectFile(start.fileName);
        // With "report.pdf" suggested, a name typed as "summary" comes back as "summary.pdf".
        const QString suffix = QFileInfo(start.fileName).suffix();
        if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
    }
    if (!request.confirmLabel.isEmpty()) dialog.setLabelText(QFileDialog::Accept, request.confirmLabel);
    fitFileDialog(dialog, parent);
}

SystemPlatformServices::SystemPlatformServices() : storage_(std::make_shared<KeychainSecureStorage>()) {}

bool SystemPlatformServices::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

std::optional<QString> SystemPlatformServices::ask(QWidget* parent, const FileDialogRequest& request,
                                                   FileDialogMode mode) {
    const QStringList fallbacks{QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath()};
    // Nothing is stored under an empty kind, so its lookup gives an empty string, which
    // fileDialogStart() skips.
    const FileDialogStart start = fileDialogStart(request, mode, lastFolders_.value(request.kind), fallbacks);
    QFileDialog dialog(parent);
    prepareFileDialog(dialog, parent, request, mode, start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty()) return std::nullopt;
    if (!request.kind.isEmpty()) {
        // A chosen file leaves its folder, "/docs/a.pdf" giving "/docs"; a cancelled dialog has
        // returned by now and changes nothing.
        lastFolders_.insert(request.kind, mode == FileDialogMode::folder ? path : QFileInfo(path).absolutePath());
    }
    return path;
}

std::optional<QString> SystemPlatformServices::openFileName(QWidget* parent, const FileDialogRequest& request) {
    return ask(parent, request, FileDialogMode::open);
}

std::optional<QString> SystemPlatformServices::saveFileName(QWidget* parent, const FileDialogRequest& request) {
    return ask(parent, request, FileDialogMode::save);
}

std::optional<QString> SystemPlatformServices::existingDirectory(QWidget* parent, const FileDialogRequest& request) {
    return ask(parent, request, FileDialogMode::folder);
}

bool SystemPlatformServices::print(QWidget* parent, const PrintRequest& request) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(request.documentName);
    printer.setPageLayout(request.pageLayout);
    // The dialog works on this printer, so the layout set above is its starting value and the
    // user's choices are in place when request.print runs. The printer ends with this call, so the
    // callback must not keep the reference.
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    return request.print ? request.print(printer) : false;
}

void SystemPlatformServices::confirm(QWidget* parent, const ConfirmationRequest& request,
                                     std::function<void(bool)> answer) {
    showConfirmationDialog(parent, request, std::move(answer));
}

void showConfirmationDialog(QWidget* parent, const ConfirmationRequest& request, std::function<void(bool)> answer) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("confirmationContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* message = new StyledLabel(request.message, &TvlTextTheme::bodyMedium, &TvlPalette::text, content);
    message->setObjectName(QStringLiteral("confirmationMessage"));
    column->addWidget(message);
    TvlDialog* dialog = OverlayHost::of(parent).showDialog(content, request.title);
    dialog->setObjectName(QStringLiteral("confirmationDialog"));
    // Without onClick each button closes the dialog with its index; the confirm button is the second.
    TvlButton* cancel = dialog->addButton(request.cancelLabel, TvlDialog::Role::text);
    cancel->setObjectName(QStringLiteral("confirmationCancel"));
    dialog->addButton(request.confirmLabel, request.destructive ? TvlDialog::Role::danger : TvlDialog::Role::primary)
        ->setObjectName(QStringLiteral("confirmationConfirm"));
    if (request.destructive) dialog->setDefaultButton(cancel);
    QObject::connect(dialog, &ModalLayer::finished, dialog, [answer = std::move(answer)](const QVariant& result) {
        // Cancel gives 0 and an invalid result also means no, so the order of the two addButton()
        // calls decides what counts as yes.
        if (answer) answer(result.isValid() && result.toInt() == 1);
    });
}

void SystemPlatformServices::alert(AlertStrength) { QApplication::beep(); }

}  // namespace tvl
