#pragma once

// The shopping lists of the primary profile: every list as a card with how much is left on it, a switch that also
// lists the put-away ones, and "New list", which starts an empty list or builds one from a diet plan over a number
// of days. A list opens in GroceryListScreen: its items by category with tick boxes, and a menu to copy it as text,
// untick everything, put it away or delete it. Every change goes through GroceryActions.

#include "features/nutrition/nutrition_page.h"

#include <QStringList>

class QCheckBox;

namespace tvl {

class RowListView;
class TvlChip;

class GroceryScreen final : public NutritionPage {
    Q_OBJECT
public:
    explicit GroceryScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~GroceryScreen() override;

    void openList(const QString& listUuid);

protected:
    void rebuild() override;

private:
    void newList();

    class Rows;
    TvlChip* showArchived_ = nullptr;
    Rows* rows_ = nullptr;
    RowListView* list_ = nullptr;
    QWidget* empty_ = nullptr;
};

class GroceryListScreen final : public NutritionPage {
    Q_OBJECT
public:
    GroceryListScreen(ProviderScope& scope, QString listUuid, QWidget* parent = nullptr);
    ~GroceryListScreen() override;

    // Runs an entry of the list's menu by its value: "copy", "reset", "archive" or "delete".
    void runMenuEntry(const QString& value);

protected:
    void rebuild() override;

private:
    void openMenu();
    void addItem();

    QString listUuid_;
    QString shownKey_;
};

}  // namespace tvl
