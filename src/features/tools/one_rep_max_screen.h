#pragma once

// Estimates of the heaviest single from a weight and the reps done with it, by five prediction equations at once,
// shown as the range they span. The estimates come from OneRepMax::allFormulas.

#include "domain/training/one_rep_max.h"
#include "features/tools/tool_widgets.h"

class QLabel;
class QVBoxLayout;

namespace tvl {

class OneRepMaxScreen final : public ToolPage {
    Q_OBJECT
public:
    explicit OneRepMaxScreen(ProviderScope& scope, QWidget* parent = nullptr);

    // The estimates shown now, in kilograms.
    const QMap<OneRepMaxFormula, double>& estimates() const { return estimates_; }

protected:
    void rebuild() override;

private:
    QMap<OneRepMaxFormula, double> estimates_;
    ToolField* weight_ = nullptr;
    ToolField* reps_ = nullptr;
    NoteBox* repsNote_ = nullptr;
    NoteBox* beyondNote_ = nullptr;
    QWidget* result_ = nullptr;
    QVBoxLayout* resultLayout_ = nullptr;
};

}  // namespace tvl
