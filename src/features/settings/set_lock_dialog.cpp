/*
 * Builds the dialog that asks for a new lock twice and hands the agreed text to the caller. A
 * press on "Set it" checks the entries, disables the controls and calls `submit`; the reply then
 * closes the dialog with a valid result, or enables it again and shows the failure. The reply can
 * arrive after the dialog is gone, so it tests a QPointer before touching any widget.
 */
#include "features/settings/set_lock_dialog.h"

#include "features/settings/settings_widgets.h"
#include "platform/ui/enter_filter.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"

#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QVBoxLayout>

namespace tvl {

// `submit` can run several times, once for each press that passes the checks. It has to call its
// reply in the end, on failure too, or the dialog stays disabled and cannot be dismissed.
void openSetLockDialog(QWidget* anchor, const QString& notice, std::function<void(const QString&, SetLockReply)> submit,
                       std::function<void()> cancelled) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("setLockContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new StyledLabel(QStringLiteral("PIN or passphrase"), &TvlTextTheme::labelMedium, &TvlPalette::textMuted, content, QStringLiteral("newLockLabel")));
    QLineEdit* first = secretEntry(content, "newLockEntry", QStringLiteral("PIN or passphrase"));
    column->addWidget(first);
    column->addWidget(new StyledLabel(QStringLiteral("A phrase is far stronger than four digits."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, content, QStringLiteral("newLockHelper")));
    column->addSpacing(8);
    column->addWidget(new StyledLabel(QStringLiteral("Again"), &TvlTextTheme::labelMedium, &TvlPalette::textMuted, content, QStringLiteral("againLabel")));
    QLineEdit* second = secretEntry(content, "againEntry", QStringLiteral("Again"));
    column->addWidget(second);
    QLabel* error = new StyledLabel(notice, &TvlTextTheme::bodySmall, &TvlPalette::danger, content, QStringLiteral("setLockError"));
    error->setVisible(!notice.isEmpty());
    reserveMessageLine(*error);  // a refusal appears without moving the warning and the buttons
    column->addWidget(error);
    column->addSpacing(8);
    column->addWidget(new StyledLabel(QStringLiteral("There is no way to recover this. Nothing about it leaves the device, so nobody — including "
                       "us — can reset it for you. If you forget it, the way back in is a backup you made "
                       "beforehand."), &TvlTextTheme::bodySmall, &TvlPalette::danger, content, QStringLiteral("setLockWarning")));

    TvlDialog* dialog = OverlayHost::of(anchor).showDialog(content, QStringLiteral("Set a lock"));
    QPointer<TvlDialog> guard(dialog);
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [guard] {
        if (guard) guard->close();
    });
    // Dismissal is blocked along with the controls: closing during a pending submit would end
    // without a result and run `cancelled`, although the lock might still be stored.
    auto busy = [guard, first, second](bool on) {
        if (!guard) return;
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second)}) w->setEnabled(!on);
        for (QPushButton* b : guard->buttons()) b->setEnabled(!on);
        guard->setDismissible(!on);
    };
    dialog->addButton(QStringLiteral("Set it"), TvlDialog::Role::primary,
                      [guard, first, second, error, busy, submit = std::move(submit)] {
        if (!guard) return;
        QString message;
        // Length is tested first, so "123" and "12" give only the length message, while "1234" and
        // "1243" give the mismatch. Spaces count, as nothing is trimmed.
        if (first->text().length() < 4) {
            message = QStringLiteral("At least 4 characters.");
        } else if (second->text() != first->text()) {
            message = QStringLiteral("Those do not match.");
        }
        if (!message.isEmpty()) {
            error->setText(message);
            error->show();
            return;
        }
        error->hide();
        busy(true);
        submit(first->text(), [guard, error, busy](const std::optional<QString>& failure) {
            if (!guard) return;
            if (!failure) {
                // This value is what tells the finished handler below that a lock was stored.
                guard->close(QVariant(true));
                return;
            }
            // Has to come before setFocus below, since a disabled button cannot take the focus.
            busy(false);
            error->setText(*failure);
            error->show();
            // The primary button again, so Enter tries once more.
            guard->buttons().last()->setFocus(Qt::OtherFocusReason);
        });
    });
    // Enter in the first entry goes on to the second; in the second it is "Set it".
    first->installEventFilter(new EnterFilter(first, [second] { second->setFocus(Qt::TabFocusReason); }));
    // Relies on "Set it" being the last button added, as does the focus change after a failure.
    TvlButton* setIt = dialog->buttons().last();
    second->installEventFilter(new EnterFilter(second, [setIt] {
        if (setIt->isEnabled()) setIt->click();
    }));
    QObject::connect(dialog, &ModalLayer::finished, dialog, [cancelled = std::move(cancelled)](const QVariant& result) {
        // Closing through Cancel carries no value, so the result is invalid and counts as
        // cancelled. `cancelled` itself may be empty.
        if (!result.isValid() && cancelled) cancelled();
    });
    first->setFocus();
}

}  // namespace tvl
