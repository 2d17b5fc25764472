/*
 * Asks which check-in form to send and schedules the chosen one for a client. The forms held by
 * the provider become clickable rows in a dialog; a click closes the dialog and starts the write,
 * whose result decides whether a message follows. Dialog and host are reached through guarded
 * pointers, because the click and the end of the write come after this function has returned.
 */
#include "features/coach/check_ins/send_check_in.h"

#include "features/common/write_action.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "state/coaching/coach_business_actions.h"
#include "state/coaching/coach_providers.h"

#include <QPointer>
#include <memory>
#include <QVBoxLayout>

namespace tvl {

TvlDialog* sendCheckIn(QWidget* from, ProviderScope& scope, const QString& clientUuid) {
    OverlayHost& host = OverlayHost::of(from);
    const std::optional<QList<CheckInTemplate>>& held = scope.read(checkInTemplatesProvider).valueOrNull();
    // A list that is still loading or could not be read has no value and is treated like an empty
    // one. The copy keeps the forms fixed while the rows are built.
    const QList<CheckInTemplate> forms = held ? *held : QList<CheckInTemplate>();
    if (forms.isEmpty()) {
        host.showSnackBar(QStringLiteral("Write a check-in form first, under Clients."), SnackBarOptions{{}, {}, 4000});
        return nullptr;
    }
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("whichFormContent"));
    content->setMinimumWidth(260);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    // The options are in place before the dialog measures its content; they close it once it is there.
    auto guard = std::make_shared<QPointer<TvlDialog>>();
    QPointer<OverlayHost> hostGuard(&host);
    // Read once here and shared by the rows' handlers, so that a click does not need the scope.
    std::shared_ptr<CoachBusinessActions> actions = scope.read(coachBusinessActionsProvider);
    for (int i = 0; i < forms.size(); ++i) {
        auto* option = new ListTile(TvlIcon(), forms[i].name, QString(), content);
        option->setObjectName(QStringLiteral("whichForm_") + QString::number(i));
        option->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);  // a long name wraps, uncut
        col->addWidget(option);
        // Each handler copies its own form's uuid, since the loop index and the list are gone by
        // the time of a click.
        QObject::connect(option, &ListTile::clicked, content,
                         [guard, hostGuard, actions, clientUuid, formUuid = forms[i].uuid] {
                             // The pointer is shared because the handlers are built before the
                             // dialog exists; it is filled right after showDialog and read at the
                             // click. The form uuid is also the dialog's result, but the
                             // scheduling below does not wait for that result.
                             if (*guard) (*guard)->close(QVariant(formUuid));
                             if (!hostGuard) return;
                             // No controls are passed, as the rows leave with the closing dialog.
                             runAction(*hostGuard, {},
                                       [actions, clientUuid, formUuid] {
                                           return actions->scheduleCheckIn(clientUuid, formUuid);
                                       },
                                       [hostGuard](const std::optional<QString>& made) {
                                           // A returned uuid means a check-in was created and
                                           // nothing is said. An empty result is the duplicate
                                           // case and is the one that gets a message.
                                           if (made || !hostGuard) return;
                                           hostGuard->showSnackBar(
                                               QStringLiteral("They already have one of these outstanding, so a "
                                                              "second was not added."),
                                               SnackBarOptions{{}, {}, 4000});
                                       });
                         });
    }
    TvlDialog* dialog = host.showDialog(content, QStringLiteral("Which form?"));
    dialog->setObjectName(QStringLiteral("whichFormDialog"));
    *guard = dialog;
    // Lets the keyboard start on the first form.
    if (QWidget* first = content->findChild<ListTile*>()) first->setFocus(Qt::OtherFocusReason);
    return dialog;
}

}  // namespace tvl
