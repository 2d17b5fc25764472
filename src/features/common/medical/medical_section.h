#pragma once

// A medical record on screen: the entries grouped by kind with their options, an add button and the disclaimer.
// The section reads nothing itself. It is handed the entries, the schedules to show beside them and a record of
// three writes (MedicalActions), so one view serves the primary profile and a coaching client alike.
//
// Thread: the UI thread. Every write runs through the write action helper: the control that started it is disabled
// meanwhile and a failure shows in the window's snack bar; the list changes when the repository's watched query
// emits again.

#include "data/repositories/health/health_repository.h"
#include "features/common/form_sheet.h"
#include "platform/reactive/provider_scope.h"

#include <QFuture>
#include <QHash>
#include <QMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace tvl {

class BottomSheet;
class ClickTracker;
class FlowLayout;
class IconButton;
class ChipGroup;
class StyledLabel;
class TvlButton;

// The three writes of a medical record, bound to its owner.
struct MedicalActions {
    std::function<QFuture<QString>(NewHealthEntry)> add;
    std::function<QFuture<void>(QString entryUuid, HealthEntryChanges changes)> update;
    std::function<QFuture<void>(QString entryUuid)> remove;
};

// The writes of the profile's record, and of a coaching client's.
MedicalActions profileMedicalActions(std::shared_ptr<HealthRepository> repository, QString profileUuid);
MedicalActions clientMedicalActions(std::shared_ptr<HealthRepository> repository, QString clientUuid);

// One entry: its name, the details line and notes under it, and an options button. A click (or Enter) opens the
// entry sheet. The medication sheet it may open reads the health repository from `scope`.
class EntryTile final : public QWidget {
    Q_OBJECT
public:
    EntryTile(ProviderScope& scope, MedicalActions actions, QWidget* parent = nullptr);

    void setEntry(const HealthEntry& entry, const std::optional<MedicationSchedule>& schedule);
    void setActions(MedicalActions actions) { actions_ = std::move(actions); }
    const HealthEntry& entry() const { return entry_; }
    QString titleText() const;
    // Empty when the row has no subtitle.
    QString subtitleText() const;
    // The options menu's items in order, as (text, value) pairs.
    QList<std::pair<QString, QString>> menuItems() const;
    // Does what the menu item of `value` does.
    void choose(const QString& value);
    void openMenu();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProviderScope& scope_;
    MedicalActions actions_;
    HealthEntry entry_;
    StyledLabel* title_ = nullptr;
    StyledLabel* subtitle_ = nullptr;
    IconButton* options_ = nullptr;
    ClickTracker* clicks_ = nullptr;
};

class MedicalSection final : public QWidget {
    Q_OBJECT
public:
    MedicalSection(ProviderScope& scope, MedicalActions actions, QString emptyText, QWidget* parent = nullptr);
    ~MedicalSection() override;

    // Shows `entries` grouped by kind, each group in the order given, with the schedule stored under its uuid.
    void setEntries(const QList<HealthEntry>& entries, const QMap<QString, MedicationSchedule>& schedules);
    // Binds the section to another owner's writes (the tiles shown take them at the next setEntries).
    void setActions(MedicalActions actions) { actions_ = std::move(actions); }
    // The tiles in the order shown.
    QList<EntryTile*> tiles() const;
    // The group headings shown, top to bottom.
    QStringList headings() const;
    bool showsEmptyText() const;

private:
    ProviderScope& scope_;
    MedicalActions actions_;
    QWidget* groups_ = nullptr;
    QHash<QString, QWidget*> lines_;  // the headings and tiles shown, by kind or entry
    StyledLabel* empty_ = nullptr;
    TvlButton* add_ = nullptr;
};

// Opens the entry sheet over `from`'s window: it adds an entry, or edits `existing` when one is given.
// `scope` gives the clock the date picker takes today from.
BottomSheet* showEntrySheet(QWidget* from, ProviderScope& scope, MedicalActions actions,
                            std::optional<HealthEntry> existing = std::nullopt);

// The sheet that adds or edits one entry, with the catalogue's suggestions for the name: a form of the toolkit whose
// Save does nothing while the name is blank.
class EntrySheet final : public FormSheet {
    Q_OBJECT
public:
    EntrySheet(ProviderScope& scope, MedicalActions actions, std::optional<HealthEntry> existing,
               QWidget* parent = nullptr);

    HealthEntryKind kind() const { return kind_; }
    const std::optional<QString>& catalogueKey() const { return catalogueKey_; }
    const std::optional<QDate>& since() const { return since_; }
    // The caption over the suggestions, or the text saying nothing matches; empty when neither shows.
    QString suggestionCaption() const;
    // The labels of the suggestion chips shown, in order.
    QStringList suggestionLabels() const;
    void setSince(std::optional<QDate> day);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QFuture<void> write() const;
    void refresh();
    void fitChips();
    void chooseSuggestion(const HealthCatalogueEntry& entry);

    ProviderScope& scope_;
    MedicalActions actions_;
    std::optional<HealthEntry> existing_;
    HealthEntryKind kind_ = HealthEntryKind::condition;
    std::optional<QString> catalogueKey_;
    std::optional<QDate> since_;
    ChipGroup* kinds_ = nullptr;
    StyledLabel* hint_ = nullptr;
    TextFormField* name_ = nullptr;
    StyledLabel* caption_ = nullptr;
    QWidget* chipScroll_ = nullptr;
    QWidget* chipBox_ = nullptr;
    StyledLabel* date_ = nullptr;
    TvlButton* clearDate_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QList<HealthCatalogueEntry> shownSuggestions_;
};

}  // namespace tvl
