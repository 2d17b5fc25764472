#pragma once

// The fixed catalogue of diet-plan templates the new-plan sheet offers, and the 63 foods of the food library
// they are filled with. A template describes one day; every day of a plan made from it gets the same meals.

#include "tvl_enums.g.h"

#include <QList>
#include <QString>

#include <optional>

namespace tvl {

struct DietTemplateItem {
    QString foodKey;  // a TemplateFood key
    double grams = 0;
    bool operator==(const DietTemplateItem&) const = default;
};

struct DietTemplateMeal {
    MealSlot slot = MealSlot::other;
    QString name;
    QList<DietTemplateItem> items;
    bool operator==(const DietTemplateMeal&) const = default;
};

struct DietPlanTemplate {
    QString key;
    QString name;
    QString description;
    int dayCount = 1;
    QList<DietTemplateMeal> meals;
    bool operator==(const DietPlanTemplate&) const = default;
};

struct TemplateFood {
    QString key;
    qint64 fdcId = 0;  // the library number; LibraryFoodId::uuidOf gives the food's identifier
    QString name;
    bool operator==(const TemplateFood&) const = default;
};

// The 28 templates in the order the sheet lists them.
const QList<DietPlanTemplate>& dietPlanTemplates();
// The 63 template foods.
const QList<TemplateFood>& templateFoods();
// The first template food with the key.
std::optional<TemplateFood> templateFood(const QString& key);

}  // namespace tvl
