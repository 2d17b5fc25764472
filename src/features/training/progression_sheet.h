#pragma once

// The sheet that edits the progression rule of one planned exercise: which scheme the next-session suggestions
// follow, the smallest load step, after how many sessions short of the rep range a deload is suggested and how deep
// it cuts. Without a stored rule the suggestions use the default scheme; the sheet says so and offers only the
// schemes the suggestions work out.

#include "data/repositories/training/plan_repository.h"
#include "features/common/form_sheet.h"
#include "platform/reactive/provider_scope.h"

#include <QFuture>

#include <optional>

class QComboBox;
class QLabel;
class QSlider;

namespace tvl {

class NumberField;
class TvlButton;

// The live rule of a planned exercise, or none.
extern const ProviderFamily<QString, StreamProvider<std::optional<ProgressionRule>>> progressionRuleProvider;

// "Add load every session" ...; every scheme has a label, offered or not.
QString progressionKindLabel(ProgressionKind kind);
// The schemes the suggestions work out, in the order the sheet offers them.
const QList<ProgressionKind>& offeredProgressionKinds();

// A form of the toolkit: "Back to the default" at the start of its closing row, and Save held until the stored rule
// has been read, so that nothing the user never saw is overwritten.
class ProgressionSheet final : public FormSheet {
    Q_OBJECT
public:
    ProgressionSheet(ProviderScope& scope, QString workoutExerciseUuid, QString subtitle, QWidget* parent = nullptr);
    ~ProgressionSheet() override;

    std::optional<ProgressionKind> kind() const { return kind_; }
    int failuresBeforeDeload() const { return failures_; }
    double deloadFraction() const { return fraction_; }

    void clear();

private:
    void rebuild();
    QFuture<void> write() const;
    void fillKinds();
    void syncVisibility();

    ProviderScope& scope_;
    int unitsListener_ = 0;
    int ruleListener_ = 0;

    QString workoutExerciseUuid_;
    std::optional<ProgressionKind> kind_;
    int failures_ = 2;
    double fraction_ = 0.1;
    bool loaded_ = false;
    bool hasRule_ = false;
    QString defaultStatus_;

    QLabel* status_ = nullptr;
    QComboBox* scheme_ = nullptr;
    QLabel* warning_ = nullptr;
    QWidget* details_ = nullptr;
    QLabel* stepLabel_ = nullptr;
    NumberField* step_ = nullptr;
    QLabel* failuresLabel_ = nullptr;
    QSlider* failuresSlider_ = nullptr;
    QLabel* fractionLabel_ = nullptr;
    QSlider* fractionSlider_ = nullptr;
    QLabel* noneNote_ = nullptr;
    TvlButton* reset_ = nullptr;
};

// Opens the sheet over `from`'s window; it closes by itself after a write, or on Cancel or Escape without one.
void showProgressionSheet(QWidget* from, ProviderScope& scope, const QString& subtitle,
                          const QString& workoutExerciseUuid);

}  // namespace tvl
