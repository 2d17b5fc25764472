#include "features/settings/set_lock_dialog.h"

#include "features/settings/settings_widgets.h"
#include "platform/ui/enter_filter.h"
#include "platform/ui/overlay_host.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tvl {

void openSetLockDialog(QWidget* anchor, std::function<void(std::optional<QString>)> done) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("setLockContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(styledLabel(QStringLiteral("PIN or passphrase"), content, "newLockLabel",
                                  &TvlTextTheme::labelMedium, &TvlPalette::textMuted));
    QLineEdit* first = secretEntry(content, "newLockEntry", QStringLiteral("PIN or passphrase"));
    column->addWidget(first);
    column->addWidget(styledLabel(QStringLiteral("A phrase is far stronger than four digits."), content,
                                  "newLockHelper", &TvlTextTheme::bodySmall, &TvlPalette::textMuted));
    column->addSpacing(8);
    column->addWidget(styledLabel(QStringLiteral("Again"), content, "againLabel", &TvlTextTheme::labelMedium,
                                  &TvlPalette::textMuted));
    QLineEdit* second = secretEntry(content, "againEntry", QStringLiteral("Again"));
    column->addWidget(second);
    QLabel* error = styledLabel(QString(), content, "setLockError", &TvlTextTheme::bodySmall, &TvlPalette::danger);
    error->hide();
    column->addWidget(error);
    column->addSpacing(8);
    column->addWidget(styledLabel(
        QStringLiteral("There is no way to recover this. Nothing about it leaves the device, so nobody — including "
                       "us — can reset it for you. If you forget it, the way back in is a backup you made "
                       "beforehand."),
        content, "setLockWarning", &TvlTextTheme::bodySmall, &TvlPalette::danger));
    for (QLineEdit* e : {first, second}) e->installEventFilter(new EnterFilter(e, {}));

    TvlDialog* dialog = OverlayHost::of(anchor).showDialog(content, QStringLiteral("Set a lock"));
    QPointer<TvlDialog> guard(dialog);
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [guard] {
        if (guard) guard->close();
    });
    dialog->addButton(QStringLiteral("Set it"), TvlDialog::Role::primary, [guard, first, second, error] {
        if (!guard) return;
        QString message;
        if (first->text().length() < 4) {
            message = QStringLiteral("At least 4 characters.");
        } else if (second->text() != first->text()) {
            message = QStringLiteral("Those do not match.");
        }
        if (message.isEmpty()) {
            guard->close(QVariant(first->text()));
            return;
        }
        error->setText(message);
        error->show();
    });
    QObject::connect(dialog, &ModalLayer::finished, dialog, [done = std::move(done)](const QVariant& result) {
        done(result.isValid() ? std::optional<QString>(result.toString()) : std::nullopt);
    });
    first->setFocus();
}

}  // namespace tvl
