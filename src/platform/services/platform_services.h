#pragma once

// Everything the program asks of the desktop beyond drawing its own window: opening a web page, the file dialogs,
// the keychain, the print dialog with its printer, the yes-or-no questions put to the user and the alert sound. Screens reach it
// through one provider (platformServicesProvider), so a test answers every question with a scripted fake and never
// needs a person, a real dialog, a browser or the system keychain.
//
// Thread: the UI thread. The dialogs are modal and return when the user has answered; confirm() answers later.

#include "platform/secure_storage/secure_storage.h"

#include <QHash>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

class QFileDialog;

namespace tvl {

// What a file dialog shows: its title, where it starts (a folder, or for saving a folder with a suggested file
// name) and the filter ("PDF (*.pdf)"; empty for every file).
struct FileDialogRequest {
    QString title;
    QString startPath;
    QString filter;
    // The confirm button's text, when it should say more than the platform's "Open" or "Save".
    QString confirmLabel = {};
    // The kind of file ("backup", "pdf"): dialogs of one kind start in the folder the last of them was answered in.
    QString kind = {};

    bool operator==(const FileDialogRequest&) const = default;
};

enum class FileDialogMode { open, save, folder };

// Where a file dialog opens: an existing folder and, for saving only, the suggested file name.
struct FileDialogStart {
    QString folder;
    QString fileName;
    bool operator==(const FileDialogStart&) const = default;
};

// The start of a dialog for `request`: the folder `remembered` for its kind when it still exists, else the request's
// start folder when it exists, else the first of `fallbacks` that exists (the documents folder, then home). Only a
// save dialog suggests a name: the last part of a start path that is not an existing folder.
FileDialogStart fileDialogStart(const FileDialogRequest& request, FileDialogMode mode, const QString& remembered,
                                const QStringList& fallbacks);

// Sets `dialog` up as the program asks with it: its mode, `start`'s folder and suggested name, the request's filter
// and confirm label, and a size and columns that fit `parent`'s window.
void prepareFileDialog(QFileDialog& dialog, QWidget* parent, const FileDialogRequest& request, FileDialogMode mode,
                       const FileDialogStart& start);

// A document for the print dialog. `print` runs once the user confirmed the dialog, with the printer as the user
// set it up; it answers whether the document was printed and may throw when the printer fails.
struct PrintRequest {
    QString documentName;
    QPageLayout pageLayout;
    std::function<bool(QPrinter& printer)> print;
};

// A question the user answers with yes or no.
struct ConfirmationRequest {
    QString title;
    QString message;
    QString confirmLabel = QStringLiteral("OK");
    QString cancelLabel = QStringLiteral("Cancel");
    // Whether yes does something that cannot be undone (deletes, discards, replaces): then the confirm button is
    // drawn in the danger colour and no is the default, pressed by Enter. Only a harmless question sets it false.
    bool destructive = true;

    bool operator==(const ConfirmationRequest&) const = default;
};

// How strongly a cue should be felt. A desktop has no haptics: both are the platform's alert sound.
enum class AlertStrength { medium, heavy };

class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // Hands `url` to the desktop's browser; false when nothing could open it.
    virtual bool openUrl(const QUrl& url) = 0;
    // The chosen file, or none when the user cancelled.
    virtual std::optional<QString> openFileName(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual std::optional<QString> saveFileName(QWidget* parent, const FileDialogRequest& request) = 0;
    // The chosen folder (the request's filter is not used), or none when the user cancelled.
    virtual std::optional<QString> existingDirectory(QWidget* parent, const FileDialogRequest& request) = 0;
    // Shows the print dialog and, once confirmed, prints through request.print; false when the user cancelled.
    virtual bool print(QWidget* parent, const PrintRequest& request) = 0;
    // The store for small secrets; the same object for the life of the services.
    virtual std::shared_ptr<SecureStorage> secureStorage() = 0;
    // Asks in a dialog over `parent`'s window; `answer` gets true for the confirm button, false for cancel or a
    // dismissed dialog. It is called exactly once, later, on the UI thread.
    virtual void confirm(QWidget* parent, const ConfirmationRequest& request, std::function<void(bool)> answer) = 0;
    // A short cue that something happened without the user looking (a timer's phase changed).
    virtual void alert(AlertStrength strength) = 0;
};

// The desktop's own: QDesktopServices, QFileDialog, QPrintDialog, the system keychain and an in-window dialog.
class SystemPlatformServices final : public PlatformServices {
public:
    SystemPlatformServices();

    bool openUrl(const QUrl& url) override;
    std::optional<QString> openFileName(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> saveFileName(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> existingDirectory(QWidget* parent, const FileDialogRequest& request) override;
    bool print(QWidget* parent, const PrintRequest& request) override;
    std::shared_ptr<SecureStorage> secureStorage() override { return storage_; }
    void confirm(QWidget* parent, const ConfirmationRequest& request, std::function<void(bool)> answer) override;
    void alert(AlertStrength strength) override;

private:
    // Shows the dialog, in the platform's own form where it has one, and remembers the folder of the answer.
    std::optional<QString> ask(QWidget* parent, const FileDialogRequest& request, FileDialogMode mode);

    std::shared_ptr<SecureStorage> storage_;
    // The folder each kind of file was last chosen in, for this run.
    QHash<QString, QString> lastFolders_;
};

// Shows the confirmation dialog the system services use: the message as plain text, a text button for cancel and
// a filled one for confirm (in the danger colour when destructive). Escape and a click on the scrim cancel; Enter
// cancels a destructive question and confirms a harmless one, unless the focus is on the other button.
void showConfirmationDialog(QWidget* parent, const ConfirmationRequest& request, std::function<void(bool)> answer);

}  // namespace tvl
