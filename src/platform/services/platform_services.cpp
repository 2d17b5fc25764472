#include "platform/services/platform_services.h"

#include "platform/ui/overlay_host.h"
#include "platform/ui/text_style.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvl {

namespace {

std::optional<QString> chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return path;
}

}  // namespace

SystemPlatformServices::SystemPlatformServices() : storage_(std::make_shared<KeychainSecureStorage>()) {}

bool SystemPlatformServices::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

std::optional<QString> SystemPlatformServices::openFileName(QWidget* parent, const FileDialogRequest& request) {
    return chosen(QFileDialog::getOpenFileName(parent, request.title, request.startPath, request.filter));
}

std::optional<QString> SystemPlatformServices::saveFileName(QWidget* parent, const FileDialogRequest& request) {
    return chosen(QFileDialog::getSaveFileName(parent, request.title, request.startPath, request.filter));
}

std::optional<QString> SystemPlatformServices::existingDirectory(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dialog(parent, request.title, request.startPath);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (!request.confirmLabel.isEmpty()) dialog.setLabelText(QFileDialog::Accept, request.confirmLabel);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return chosen(dialog.selectedFiles().constFirst());
}

bool SystemPlatformServices::print(QWidget* parent, const PrintRequest& request) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(request.documentName);
    printer.setPageLayout(request.pageLayout);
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
        if (answer) answer(result.isValid() && result.toInt() == 1);
    });
}

void SystemPlatformServices::alert(AlertStrength) { QApplication::beep(); }

}  // namespace tvl
