#pragma once

// The sheet that composes a set scheme (structure, sets, rep range, top load, rest, warm-up ramp), shows the sets it
// will make as they are typed and answers the scheme without writing anything.

#include "features/training/plans/set_entry.h"
#include "platform/reactive/provider_scope.h"
#include "platform/ui/consumer_widget.h"

#include <QPointer>

#include <functional>
#include <optional>

class QLabel;

namespace tvl {

class BottomSheet;
class ChipGroup;
class NumberField;
class StyledLabel;
class SwitchRow;
class TvlButton;

// Opens the sheet over `context`'s window; `answer` gets the scheme, or nothing when the sheet is dismissed.
BottomSheet* showSetStructureSheet(QWidget* context, ProviderScope& scope, const std::optional<SetSpec>& start,
                                   const QString& title, const QString& actionLabel,
                                   std::function<void(std::optional<SetSpec>)> answer);

class SetStructureSheet final : public ConsumerWidget {
public:
    SetStructureSheet(ProviderScope& scope, const std::optional<SetSpec>& start, const QString& title,
                      const QString& actionLabel, QWidget* parent = nullptr);
    ~SetStructureSheet() override;

    // The scheme the fields describe now, in the current unit system.
    std::optional<SetSpec> current() const;

    // Runs when the button is pressed with a readable scheme.
    std::function<void(const SetSpec&)> onSave;

protected:
    void rebuild() override;

private:
    SetStructure structure() const;

    ChipGroup* chips_ = nullptr;
    StyledLabel* description_ = nullptr;
    NumberField* sets_ = nullptr;
    NumberField* repsMin_ = nullptr;
    NumberField* repsMax_ = nullptr;
    NumberField* load_ = nullptr;
    NumberField* rest_ = nullptr;
    QLabel* loadSuffix_ = nullptr;
    SwitchRow* warmUp_ = nullptr;
    QWidget* previewBox_ = nullptr;
    StyledLabel* preview_ = nullptr;
    TvlButton* save_ = nullptr;
};

}  // namespace tvl
