#pragma once

// The small dialogs of the plan editor: renaming a plan, adding or renaming a day, and choosing the exercises of a
// superset. None of them writes; each answers its caller, or answers nothing when cancelled or dismissed.

#include "data/repositories/training/plan_repository.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace tvl {

class TvlDialog;

// "Rename this plan", opening with the whole current name selected; answers the text trimmed.
TvlDialog* askPlanName(QWidget* anchor, const QString& currentName, std::function<void(std::optional<QString>)> answer);

struct DayAnswer {
    QString name;  // trimmed
    bool restDay = false;
    friend bool operator==(const DayAnswer&, const DayAnswer&) = default;
};
// "Add a day" without a current name, "Rename this day" with one; a name field and a rest-day switch.
TvlDialog* askDay(QWidget* anchor, const std::optional<QString>& currentName, bool restDay,
                  std::function<void(std::optional<DayAnswer>)> answer);

// "Superset which exercises?": one check box per planned exercise; answers the uuids of the ticked ones in the
// order they were ticked, once at least two are.
TvlDialog* askSuperset(QWidget* anchor, const QList<PlannedExercise>& exercises,
                       std::function<void(std::optional<QStringList>)> answer);

}  // namespace tvl
