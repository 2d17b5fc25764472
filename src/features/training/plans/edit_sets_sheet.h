#pragma once

// The sheet that changes the planned sets of one planned exercise by hand, set by set, or replaces them all with a
// generated scheme. It closes after a save or a rebuild; a refused row keeps it open with the row's message.

#include "data/repositories/training/plan_repository.h"
#include "domain/units/measurement_display.h"
#include "platform/reactive/provider_scope.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/consumer_widget.h"

#include <QList>
#include <QPointer>

class QGridLayout;
class QLabel;

namespace tvl {


class IconButton;
class NumberField;
class StyledLabel;
class TvlButton;

BottomSheet* showEditSetsSheet(QWidget* context, ProviderScope& scope, const QString& exerciseName,
                               const QList<WorkoutSetPrescription>& prescriptions, const QString& plannedExerciseUuid);

class EditSetsSheet final : public ConsumerWidget {
public:
    EditSetsSheet(ProviderScope& scope, QString exerciseName, const QList<WorkoutSetPrescription>& prescriptions,
                  QString plannedExerciseUuid, QWidget* parent = nullptr);
    ~EditSetsSheet() override;

    void setSheet(BottomSheet* sheet) { sheet_ = sheet; }

protected:
    void rebuild() override {}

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
    void showError(const QString& message);
    void save();
    void rebuildFromScheme();
    void closeSheet();

    QString exerciseName_;
    QString plannedExerciseUuid_;
    MeasurementDisplay load_;
    QList<Row> rows_;
    QPointer<BottomSheet> sheet_;
    QGridLayout* grid_ = nullptr;
    StyledLabel* error_ = nullptr;
    TvlButton* save_ = nullptr;
    TvlButton* addSet_ = nullptr;
    TvlButton* rebuild_ = nullptr;
};

}  // namespace tvl
