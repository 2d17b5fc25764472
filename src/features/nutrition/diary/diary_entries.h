#pragma once

// The parts of a meal slot in the diary: the block with its heading and buttons, one row per entry (quantity
// steps, edit, save as a recipe, remove) and the box of what the diet plan has for the slot. A block and its rows
// are made once and brought up to date in place when the watched day changes: a row stays the same widget for as
// long as its entry is in the slot, so the control the keyboard is on keeps the focus and the page keeps its
// scroll position.

#include "data/repositories/nutrition/diet_plan_repository.h"
#include "data/repositories/nutrition/nutrition_repository.h"
#include "domain/units/units.h"
#include "platform/reactive/provider_scope.h"
#include "state/nutrition/nutrition_providers.h"

#include <QDateTime>
#include <QHash>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace tvl {

class ClampedLabel;
class IconButton;
class TvlButton;

// One diary entry. Its controls write through NutritionActions; the block then shows the entry as the watched day
// has it after the write.
class DiaryRow final : public QWidget {
    Q_OBJECT
public:
    DiaryRow(ProviderScope& scope, DiaryItem item, UnitSystem units, QWidget* parent = nullptr);

    const DiaryItem& item() const { return item_; }
    // Shows the entry as it is now (the same entry, its quantity or figures changed).
    void setItem(DiaryItem item, UnitSystem units);
    bool isQuickEntry() const { return item_.item.adHocLabel.has_value(); }
    // "1.5 × slice · P 4  C 21  F 2", "150 g · P 31", "Quick entry".
    static QString detailText(const DiaryItem& item, UnitSystem units);
    // The removal question's title, "Remove " + the name + "?", the name cut after maxTitleNameChars characters.
    static constexpr int maxTitleNameChars = 32;
    static QString removalTitle(const QString& name);
    // The detail line as the row shows it: no line break inside an amount ("1.5 × slice") or a macro ("P 4").
    static QString unbrokenDetail(const QString& detail);
    // The menu's items for this entry, as (text, value).
    QList<std::pair<QString, QString>> menuItems() const;
    // Runs a menu item by its value.
    void choose(const QString& value);
    // Steps the quantity by +1 or -1; below 1 asks whether to remove the entry.
    void step(int by);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void remove();
    void openMenu();

    ProviderScope& scope_;
    DiaryItem item_;
    ClampedLabel* name_;
    QLabel* detail_;
    QLabel* quantity_;
    QLabel* energy_;
    IconButton* fewer_;
    IconButton* more_;
    IconButton* menu_;
};

// What the diet plan has for one slot on the plan day the diary lists: each item with a button that logs it, and
// "Log all". Nothing is shown when there is nothing planned.
class PlannedForSlot final : public QWidget {
    Q_OBJECT
public:
    PlannedForSlot(ProviderScope& scope, MealSlotChoice choice, QDateTime date, const DietPlanDetail& plan,
                   int dayIndex, QWidget* parent = nullptr);

    const QList<PlannedItem>& items() const { return items_; }
    // The items of `plan`'s day (the index clamped to its days) whose meals are in `slot`, meal after meal.
    static QList<PlannedItem> itemsFor(const DietPlanDetail& plan, int dayIndex, MealSlot slot);
    void logOne(const PlannedItem& item);
    void logAll();

private:
    ProviderScope& scope_;
    MealSlotChoice choice_;
    QDateTime date_;
    QList<PlannedItem> items_;
    TvlButton* logAll_ = nullptr;
};

// What one block of the day shows.
struct SlotContent {
    QList<DiaryItem> items;
    QDateTime date;
    UnitSystem units = UnitSystem::metric;
    std::shared_ptr<const DietPlanDetail> plan;
    int planDay = 0;
};

// The block of one meal slot: its heading with the energy of its entries, a row per entry, what the plan has for
// it and the buttons that add to it. Without a choice it is the block of the slot "other", which no meal-slot
// choice covers: its entries only, to be seen, changed and removed.
class SlotBlock final : public QWidget {
    Q_OBJECT
public:
    SlotBlock(ProviderScope& scope, std::optional<MealSlotChoice> choice, QWidget* parent = nullptr);

    // Shows `content`: the rows of entries still there stay, new ones are added and gone ones leave.
    void setContent(const SlotContent& content);

private:
    ProviderScope& scope_;
    std::optional<MealSlotChoice> choice_;
    QVBoxLayout* column_;
    QHBoxLayout* heading_;
    QLabel* energy_ = nullptr;
    QHash<QString, DiaryRow*> rows_;
    QVBoxLayout* plannedHolder_;
    PlannedForSlot* planned_ = nullptr;
    // What the planned box was made from (kept, so a new plan can never pass for it).
    std::shared_ptr<const DietPlanDetail> plannedFrom_;
    QDateTime plannedDate_;
    int plannedDay_ = 0;
};

}  // namespace tvl
