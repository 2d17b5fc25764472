/*
 * Brings a shared gym from a file into the store and supplies the name dialog, messages and
 * category order for the gym pages. openSharedGym() asks for a file, readPackage() reads it on the
 * pool and turns failures into text, and askToImport() shows what is inside and imports it only on
 * a yes. These steps run one after another through callbacks, so the overlay host and the screen
 * are held by QPointer and tested on arrival. The scope is held by plain pointer and has to
 * outlive the flow.
 */
#include "features/training/gyms/gym_import.h"

#include "features/common/write_action.h"
#include "features/training/plans/plan_sheet_parts.h"
#include "platform/errors.h"
#include "platform/ui/overlay_host.h"
#include "state/services/platform_providers.h"
#include "state/training/gym_actions.h"
#include "platform/futures.h"
#include "platform/text/error_text.h"

#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

// Only a count of exactly 1 drops the "s": 1 gives "1 piece", 0 gives "0 pieces". The word must
// therefore form its plural with a plain "s".
QString importCounted(int count, const QString& word) {
    return QString::number(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
}

// What reading the chosen file gave: the package, or the message that says why not.
struct ReadPackage {
    // Set when the file was read; when it is empty, refusal holds the text for the snack bar.
    std::optional<GymPayload> payload;
    QString refusal;
};

// Runs on a pool thread, so it touches no widget or provider and gets the time as an argument.
// Exceptions become a refusal here, which lets the caller handle a bad file as an ordinary result.
ReadPackage readPackage(const QString& path, const QDateTime& now) {
    try {
        return {GymPayload::readFile(path, now), {}};
    } catch (const GymPackageException& e) {
        // The package's own message is shown as it is, while the two handlers below put "That file
        // could not be read: " before theirs.
        return {std::nullopt, e.message()};
    } catch (const TvlError& e) {
        return {std::nullopt, QStringLiteral("That file could not be read: ") + e.message()};
    } catch (const std::exception& e) {
        return {std::nullopt, QStringLiteral("That file could not be read: ") + QString::fromUtf8(e.what())};
    }
}

bool lessWithoutCase(const QString& a, const QString& b) { return a.toLower() < b.toLower(); }

void askToImport(QWidget* context, ProviderScope& scope, const GymPayload& payload) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("gymImportQuestion"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new StyledLabel(gymPackageSummary(payload), &TvlTextTheme::bodyMedium, &TvlPalette::text, content, QStringLiteral("gymImportSummary")));
    column->addWidget(new StyledLabel(QStringLiteral("This adds a new gym. Nothing you already have is changed, and the file "
                                                "carries no sessions or measurements."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, content));
    OverlayHost& host = OverlayHost::of(context);
    TvlDialog* dialog = host.showDialog(content, payload.name);
    // The order of these two calls decides what the answer means: buttons count from 0, so Cancel
    // gives 0 and "Add it" gives the 1 tested below. Swapping them would make Cancel import the
    // gym.
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text);
    dialog->addButton(QStringLiteral("Add it"), TvlDialog::Role::primary);
    QPointer<OverlayHost> hostGuard(&host);
    ProviderScope* scopePtr = &scope;
    // The payload is copied into the callback because the reference passed in ends with the
    // caller, long before the user answers. With the host as context, the connection goes away
    // together with the host.
    QObject::connect(dialog, &ModalLayer::finished, &host, [hostGuard, scopePtr, payload](const QVariant& result) {
        // The second button answers yes; Cancel and every other way out answer no.
        if (!hostGuard || result != QVariant(1)) return;
        const std::shared_ptr<GymActions> actions = scopePtr->read(gymActionsProvider);
        runAction(*hostGuard, {}, [actions, payload] { return actions->importGym(payload); },
                  [hostGuard](const GymImportResult& imported) {
                      if (hostGuard) hostGuard->showSnackBar(gymImportMessage(imported));
                  });
    });
}

}  // namespace

void openSharedGym(QWidget* context, ProviderScope& scope) {
    OverlayHost& host = OverlayHost::of(context);
    // Host and screen are guarded apart because they are needed for different things: a refusal
    // can be shown as long as the host lives, while the question also needs the screen it was
    // asked from.
    QPointer<OverlayHost> hostGuard(&host);
    QPointer<QWidget> screen(context);
    const std::optional<QString> path = scope.read(platformServicesProvider)
                                            ->openFileName(context, {QStringLiteral("Open a shared gym"), QString(),
                                                                     QStringLiteral("Gym package (*.tvlgym)"), {},
                                                                     QStringLiteral("gym")});
    if (!path) return;
    // The clock is read here on the UI thread, and only the resulting UTC value goes to the pool.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(scope.read(clockProvider)->nowMs(), Qt::UTC);
    // Reading and checking the file happens off the UI thread; the package's size is checked on the file's length
    // before a byte is read.
    ProviderScope* scopePtr = &scope;
    whenDone(
        onPool([p = *path, now] { return readPackage(p, now); }), &host,
        [hostGuard, screen, scopePtr](const ReadPackage& read) {
            if (!hostGuard) return;
            if (!read.payload) {
                hostGuard->showSnackBar(read.refusal);
                return;
            }
            // With the screen gone, a good package is dropped without a word; nothing has been
            // stored at this point.
            if (!screen) return;
            askToImport(screen, *scopePtr, *read.payload);
        },
        [hostGuard](std::exception_ptr error) {
            // Reached only by what readPackage() does not turn into a refusal, such as an
            // exception not derived from the types it catches.
            if (hostGuard) hostGuard->showSnackBar(errorText(error));
        });
}

TvlDialog* askGymName(QWidget* anchor, const QString& title, const std::optional<QString>& currentName,
                      std::function<void(std::optional<QString>)> answer) {
    NameRequest request;
    request.title = title;
    request.hint = QStringLiteral("Home garage, Iron Works, the university gym…");
    // Without a current name the field starts empty and shows the hint.
    request.initial = currentName.value_or(QString());
    request.label = QStringLiteral("Name");
    request.confirm = QStringLiteral("Save");
    return askForName(anchor, request, std::move(answer));
}

QString gymPackageSummary(const GymPayload& payload) {
    QString line = importCounted(static_cast<int>(payload.equipment.size()), QStringLiteral("piece")) +
                   QStringLiteral(" of equipment");
    // A missing address and an empty one are treated alike, so the line never ends in a stray
    // comma: one piece without an address reads "1 piece of equipment."
    if (payload.address && !payload.address->isEmpty()) line += QStringLiteral(", ") + *payload.address;
    return line + QLatin1Char('.');
}

QString gymImportMessage(const GymImportResult& result) {
    QString text = QStringLiteral("Added with ") + importCounted(result.imported, QStringLiteral("piece")) +
                   QStringLiteral(" of equipment.");
    // The second sentence appears only when something was skipped: 3 imported and 2 unknown give
    // "Added with 3 pieces of equipment. 2 kinds this version does not recognise were left out."
    if (result.unknown != 0) {
        text += QLatin1Char(' ') + importCounted(result.unknown, QStringLiteral("kind")) +
                QStringLiteral(" this version does not recognise were left out.");
    }
    return text;
}

QString equipmentCategoryLabel(const QString& category) {
    // This return also protects label[0] below, which needs at least one character. A key such as
    // "free_weights" becomes "Free weights"; only the first letter is raised.
    if (category.isEmpty()) return QStringLiteral("Other");
    QString label = category;
    label.replace(QLatin1Char('_'), QLatin1Char(' '));
    label[0] = label[0].toUpper();
    return label;
}

QList<QPair<QString, QList<EquipmentType>>> sortedEquipmentCategories(
    const QMap<QString, QList<EquipmentType>>& groups) {
    QList<QPair<QString, QList<EquipmentType>>> entries;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) entries.append({it.key(), it.value()});
    // The map is ordered by key, but the user sees labels, so the order is made from those: the
    // empty key comes first in the map yet sorts as "Other", after "machines". The sort is stable,
    // so categories with equal labels stay in key order.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return lessWithoutCase(equipmentCategoryLabel(a.first), equipmentCategoryLabel(b.first));
    });
    for (auto& entry : entries) {
        // Types whose names differ only in case keep the order they had in the catalogue.
        std::stable_sort(entry.second.begin(), entry.second.end(),
                         [](const EquipmentType& a, const EquipmentType& b) { return lessWithoutCase(a.name, b.name); });
    }
    return entries;
}

}  // namespace tvl
