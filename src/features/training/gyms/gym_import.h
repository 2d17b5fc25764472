#pragma once

// Opening a shared gym package from the gym list, and the two small rules of the gym detail screen: how the
// equipment catalogue is grouped into categories and how a category is titled.

#include "data/repositories/training/gym_repository.h"
#include "data/transfer/gym_package.h"
#include "platform/reactive/provider_scope.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tvl {

// The open-a-shared-gym flow: a file dialog, the package read and checked, a question, then the import and one snack
// bar. Every refusal and failure ends in a snack bar; nothing is changed before the user said yes.
void openSharedGym(QWidget* context, ProviderScope& scope);

class TvlDialog;

// The gym name dialog titled `title` ("Rename gym"): answers the name trimmed, or nothing when cancelled.
TvlDialog* askGymName(QWidget* anchor, const QString& title, const std::optional<QString>& currentName,
                      std::function<void(std::optional<QString>)> answer);

// The question's first line: "12 pieces of equipment, 1 Main Street."
QString gymPackageSummary(const GymPayload& payload);
// "Added with 3 pieces of equipment." and, with entries left out, what was left out.
QString gymImportMessage(const GymImportResult& result);

// "Other" for an empty key; otherwise the key with "_" as blanks and its first letter in capitals.
QString equipmentCategoryLabel(const QString& category);
// The catalogue by category, categories by their title and types by name, both without regard to case.
QList<QPair<QString, QList<EquipmentType>>> sortedEquipmentCategories(const QMap<QString, QList<EquipmentType>>& groups);

}  // namespace tvl
