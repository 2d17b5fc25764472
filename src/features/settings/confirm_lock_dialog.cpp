/*
 * Builds the entry form, shows it over the anchor's window and turns the way the dialog ends into
 * one optional string. The Confirm button and Enter share one closure that closes the dialog with
 * the typed text, while Cancel closes it without a value. The finished handler maps these two
 * endings to a string or nullopt.
 */
#include "features/settings/confirm_lock_dialog.h"

#include "features/settings/settings_widgets.h"
#include "platform/ui/enter_filter.h"
#include "platform/ui/overlay_host.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tvl {

void openConfirmLockDialog(QWidget* anchor, const QString& title, const QString& message,
                           std::function<void(std::optional<QString>)> done) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("confirmLockContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new StyledLabel(message, &TvlTextTheme::bodyMedium, &TvlPalette::text, content, QStringLiteral("confirmLockMessage")));
    column->addSpacing(8);
    column->addWidget(new StyledLabel(QStringLiteral("PIN or passphrase"), &TvlTextTheme::labelMedium, &TvlPalette::textMuted, content, QStringLiteral("confirmLockLabel")));
    QLineEdit* entry = secretEntry(content, "confirmLockEntry", QStringLiteral("PIN or passphrase"));
    column->addWidget(entry);

    TvlDialog* dialog = OverlayHost::of(anchor).showDialog(content, title);
    QPointer<TvlDialog> guard(dialog);
    // `entry` is a raw pointer into the dialog's content, so the guard is tested before it is
    // read.
    auto confirm = [guard, entry] {
        if (guard) guard->close(QVariant(entry->text()));
    };
    entry->installEventFilter(new EnterFilter(entry, confirm));
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [guard] {
        if (guard) guard->close();
    });
    dialog->addButton(QStringLiteral("Confirm"), TvlDialog::Role::primary, confirm);
    // A QVariant holding an empty QString is still valid, so confirming an empty entry reaches
    // `done` as "" and not as nullopt.
    QObject::connect(dialog, &ModalLayer::finished, dialog, [done = std::move(done)](const QVariant& result) {
        done(result.isValid() ? std::optional<QString>(result.toString()) : std::nullopt);
    });
    entry->setFocus();
}

}  // namespace tvl
