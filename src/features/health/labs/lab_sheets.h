#pragma once

// Typing a laboratory report in: a panel for the primary profile, then one result at a time. Both sheets check
// their fields when Save is pressed, show the first thing wrong above the button, and close with an answer after
// the write. The reference range is only ever what the user copies from the report.

#include "platform/ui/consumer_widget.h"

#include <QDateTime>
#include <QLineEdit>
#include <QWidget>

#include <optional>

namespace tvl {

class BottomSheet;
class ChipGroup;
class StyledLabel;
class TvlButton;

// A one-line field for a printed bound: only the digits 0 to 9 and the full stop get in, typed or pasted.
class LabBoundField final : public QLineEdit {
    Q_OBJECT
public:
    explicit LabBoundField(QWidget* parent = nullptr);
};

// Creates a panel for the primary profile, which it keeps watching. Closes with the new panel's uuid.
class AddPanelSheet final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit AddPanelSheet(ProviderScope& scope, QWidget* parent = nullptr);

    const QDateTime& collectedAt() const { return collectedAt_; }
    void setCollectedDay(const QDate& day);
    std::optional<bool> fasting() const { return fasting_; }
    // The error shown, or empty.
    QString errorText() const;
    void save();

protected:
    void rebuild() override;
    void showEvent(QShowEvent* event) override;

private:
    ProviderScope& scope_;
    QDateTime collectedAt_;
    std::optional<bool> fasting_;
    QLineEdit* name_ = nullptr;
    QLineEdit* laboratory_ = nullptr;
    QLineEdit* provider_ = nullptr;
    StyledLabel* collected_ = nullptr;
    ChipGroup* fastingChips_ = nullptr;
    StyledLabel* error_ = nullptr;
    TvlButton* save_ = nullptr;
    bool focusedOnce_ = false;
};

// Adds one result to a panel. Closes with true.
class AddResultSheet final : public QWidget {
    Q_OBJECT
public:
    AddResultSheet(ProviderScope& scope, QString panelUuid, QWidget* parent = nullptr);

    QString errorText() const;
    void save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fail(const QString& message);

    ProviderScope& scope_;
    QString panelUuid_;
    QLineEdit* analyte_ = nullptr;
    QLineEdit* result_ = nullptr;
    QLineEdit* unit_ = nullptr;
    LabBoundField* low_ = nullptr;
    LabBoundField* high_ = nullptr;
    StyledLabel* error_ = nullptr;
    TvlButton* save_ = nullptr;
    bool focusedOnce_ = false;
};

BottomSheet* showAddPanelSheet(QWidget* from, ProviderScope& scope);
BottomSheet* showAddResultSheet(QWidget* from, ProviderScope& scope, const QString& panelUuid);

}  // namespace tvl
