#pragma once

// The sheet that changes the planned sets of one planned exercise by hand, set by set, or replaces them all with a
// generated scheme. It closes after a save or a rebuild; a refused row keeps it open with the row's message.

#include "data/repositories/training/plan_repository.h"
#include "features/common/form_sheet.h"
#include "domain/units/measurement_display.h"
#include "platform/reactive/provider_scope.h"
#include "platform/ui/overlay_host.h"

#include <QList>
#include <QPointer>

#include <variant>

class QGridLayout;
class QLabel;

namespace tvl {


class IconButton;
class NumberField;
class StyledLabel;
class TvlButton;

BottomSheet* showEditSetsSheet(QWidget* context, ProviderScope& scope, const QString& exerciseName,
                               const QList<WorkoutSetPrescription>& prescriptions, const QString& plannedExerciseUuid);

// A form of the toolkit over a grid of sets: a refused row says why on the line over the buttons ("setsError"),
// and any edit takes the message away.
class EditSetsSheet final : public FormSheet {
public:
    EditSetsSheet(ProviderScope& scope, QString exerciseName, const QList<WorkoutSetPrescription>& prescriptions,
                  QString plannedExerciseUuid, QWidget* parent = nullptr);
    ~EditSetsSheet() override;

private:
    struct Row {
        SetKind kind = SetKind::working;
        QLabel* number = nullptr;
        NumberField* repsMin = nullptr;
        NumberField* repsMax = nullptr;
        NumberField* load = nullptr;
        NumberField* rest = nullptr;
        IconButton* remove = nullptr;
    };

    void appendRow(SetKind kind, const QString& repsMin, const QString& repsMax, const QString& load,
                   const QString& rest);
    void addSet();
    void removeRow(IconButton* remove);
    void relayRows();
    // The sets as typed, or why a row is refused.
    std::variant<QList<PrescriptionRecord>, QString> records() const;
    void rebuildFromScheme();

    ProviderScope& scope_;

    QString exerciseName_;
    QString plannedExerciseUuid_;
    MeasurementDisplay load_;
    QList<Row> rows_;
    QGridLayout* grid_ = nullptr;
    TvlButton* addSet_ = nullptr;
    TvlButton* rebuild_ = nullptr;
};

}  // namespace tvl
