#pragma once

// Typing a laboratory report in: a panel for the primary profile, then one result at a time. Both sheets check
// their fields when Save is pressed, show what is wrong beside the field, and close after the write. The
// reference range is only ever what the user copies from the report.

#include "features/common/form_sheet.h"
#include "platform/reactive/provider_scope.h"

#include <QDateTime>
#include <QLineEdit>
#include <QWidget>

#include <optional>

namespace tvl {

class BottomSheet;
class ChipGroup;
class StyledLabel;

// A one-line field for a printed bound: only the digits 0 to 9 and the full stop get in, typed or pasted.
class LabBoundField final : public QLineEdit {
    Q_OBJECT
public:
    explicit LabBoundField(QWidget* parent = nullptr);
};

// Creates a panel for the primary profile, which it keeps watching; Save does nothing until that profile is there.
// A form of the toolkit: the name is refused beside its field.
class AddPanelSheet final : public FormSheet {
    Q_OBJECT
public:
    explicit AddPanelSheet(ProviderScope& scope, QWidget* parent = nullptr);
    ~AddPanelSheet() override;

    const QDateTime& collectedAt() const { return collectedAt_; }
    void setCollectedDay(const QDate& day);
    std::optional<bool> fasting() const { return fasting_; }
    // The error shown, or empty.
    QString errorText() const;

private:
    ProviderScope& scope_;
    int profileListener_ = 0;
    QDateTime collectedAt_;
    std::optional<bool> fasting_;
    TextFormField* name_ = nullptr;
    TextFormField* laboratory_ = nullptr;
    TextFormField* provider_ = nullptr;
    StyledLabel* collected_ = nullptr;
    ChipGroup* fastingChips_ = nullptr;
};

// Adds one result to a panel. A form of the toolkit: what is wrong is said beside its field.
class AddResultSheet final : public FormSheet {
    Q_OBJECT
public:
    AddResultSheet(ProviderScope& scope, QString panelUuid, QWidget* parent = nullptr);

    // The first message shown, or empty.
    QString errorText() const;

private:
    ProviderScope& scope_;
    QString panelUuid_;
};

BottomSheet* showAddPanelSheet(QWidget* from, ProviderScope& scope);
BottomSheet* showAddResultSheet(QWidget* from, ProviderScope& scope, const QString& panelUuid);

}  // namespace tvl
