#pragma once

// The personal stock list: things the user keeps count of, each with a quantity, an optional reorder point, unit
// cost, place and expiry date. Items at or below their reorder point and expired ones are listed again under
// "NEEDS ATTENTION"; the value on hand heads the list. The same stock is shown in both workspaces. Reads and writes
// are calls on the inventory repository from its provider.

#include "data/repositories/nutrition/inventory_repository.h"
#include "features/common/form_sheet.h"
#include "features/nutrition/nutrition_page.h"

#include <QDate>
#include <QFuture>
#include <QStringList>

#include <optional>

class QLabel;

namespace tvl {

class TvlButton;

class InventoryScreen final : public NutritionPage {
    Q_OBJECT
public:
    explicit InventoryScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~InventoryScreen() override;

    // The quantity as a tile shows it: two decimals, then trailing zeros and a trailing point dropped ("2.5", "3").
    static QString quantityText(double value);
    // The notes line of an item's tile; empty when it has no part.
    static QString notesLine(const InventoryEntry& entry, QDate today);
    static bool needsAttention(const InventoryEntry& entry, QDate today);
    // The total rounded half away from zero to two places, always with both decimals ("12.50").
    static QString moneyText(const Decimal& total);
    // "across 3 items; 1 without a unit cost is not included".
    static QString valueLine(int listed, int unpriced);

protected:
    void rebuild() override;

private:
    QString shownKey_;
};

// The sheet that adds a stock item with its opening quantity, a form of the toolkit. Invalid input is reported
// inside the sheet, which stays open with everything typed: a negative or too large number beside its field, a
// missing name or an unreadable cost on the line over the buttons ("saveError").
class AddInventoryItemSheet final : public FormSheet {
    Q_OBJECT
public:
    explicit AddInventoryItemSheet(ProviderScope& scope, QWidget* parent = nullptr);
    ~AddInventoryItemSheet() override;

    void setExpiry(std::optional<QDate> date);
    std::optional<QDate> expiry() const { return expiry_; }
    // The date the expiry picker opens on, and the range it allows, for `today`.
    static QDate initialExpiry(QDate today);
    static QDate earliestExpiry(QDate today) { return QDate(today.year() - 5, 1, 1); }
    static QDate latestExpiry(QDate today) { return QDate(today.year() + 20, 1, 1); }

private:
    QFuture<QString> write() const;
    QString refusal() const;
    void pickExpiry();
    void showExpiry();

    ProviderScope& scope_;
    TextFormField* name_ = nullptr;
    NumberFormField* quantity_ = nullptr;
    TextFormField* unit_ = nullptr;
    NumberFormField* reorder_ = nullptr;
    TextFormField* cost_ = nullptr;
    TextFormField* place_ = nullptr;
    QLabel* expiryText_ = nullptr;
    TvlButton* clearExpiry_ = nullptr;
    TvlButton* setExpiry_ = nullptr;
    std::optional<QDate> expiry_;
};

}  // namespace tvl
