#pragma once

// The sheet that composes a set scheme (structure, sets, rep range, top load, rest, warm-up ramp), shows the sets it
// will make as they are typed and answers the scheme without writing anything.

#include "features/common/form_sheet.h"
#include "features/training/plans/set_entry.h"
#include "platform/reactive/provider_scope.h"

#include <QPointer>

#include <functional>
#include <optional>

class QLabel;

namespace tvl {

class BottomSheet;
class ChipGroup;
class StyledLabel;
class SwitchRow;

// Opens the sheet over `context`'s window; `answer` gets the scheme, or nothing when the sheet is dismissed.
BottomSheet* showSetStructureSheet(QWidget* context, ProviderScope& scope, const std::optional<SetSpec>& start,
                                   const QString& title, const QString& actionLabel,
                                   std::function<void(std::optional<SetSpec>)> answer);

// A form of the toolkit that writes nothing: Save answers the scheme once the fields read as one, and does nothing
// while they do not. Nothing is refused beside a field; the preview shows what the fields make.
class SetStructureSheet final : public FormSheet {
public:
    SetStructureSheet(ProviderScope& scope, const std::optional<SetSpec>& start, const QString& title,
                      const QString& actionLabel, QWidget* parent = nullptr);
    ~SetStructureSheet() override;

    // The scheme the fields describe now, in the current unit system.
    std::optional<SetSpec> current() const;

    // Runs when the button is pressed with a readable scheme, once the sheet is closed.
    std::function<void(const SetSpec&)> onSave;

private:
    SetStructure structure() const;
    void refresh();

    ProviderScope& scope_;
    int unitsListener_ = 0;
    ChipGroup* chips_ = nullptr;
    StyledLabel* description_ = nullptr;
    NumberFormField* sets_ = nullptr;
    NumberFormField* repsMin_ = nullptr;
    NumberFormField* repsMax_ = nullptr;
    NumberFormField* load_ = nullptr;
    NumberFormField* rest_ = nullptr;
    QLabel* loadSuffix_ = nullptr;
    SwitchRow* warmUp_ = nullptr;
    QWidget* previewBox_ = nullptr;
    StyledLabel* preview_ = nullptr;
};

}  // namespace tvl
