#pragma once

// The dialogs of the live session: naming the workout, checking a long workout's duration before it is finished,
// and editing a logged set. Each answers once, through its callback, after it has closed; a cancelled dialog
// answers none. The callbacks guard what they touch.

#include "data/repositories/training/workout_repository.h"
#include "domain/units/measurement_display.h"
#include "features/training/session/set_entry.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace tvl {

// "Name this workout": the trimmed text on Save (possibly empty, which clears the name), none on Cancel.
void showRenameSessionDialog(QWidget* from, const QString& currentName,
                             std::function<void(std::optional<QString>)> answer);

// "How long was this workout?": the elapsed time unchanged ("Keep it"), the typed time ("Use this") or none
// ("Cancel").
void showDurationCheckDialog(QWidget* from, std::chrono::milliseconds elapsed,
                             std::function<void(std::optional<std::chrono::milliseconds>)> answer);

// Edits one logged set: every tracked quantity is given (an empty time or distance clears it), the kind only when
// the user picked one. The fields are checked like the logger's before the dialog closes.
void showEditSetDialog(QWidget* from, const SetLog& set, const QString& exerciseName, const SetTracks& tracks,
                       const MeasurementDisplay& mass, const MeasurementDisplay& distance,
                       std::function<void(std::optional<SetLogEdit>)> answer);

}  // namespace tvl
