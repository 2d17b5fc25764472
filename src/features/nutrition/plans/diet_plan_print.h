#pragma once

// The printed diet plan: one or more plans as a PDF in one of four layouts. Building is a pure function of its
// input; nothing is read from the database here.

#include "data/repositories/nutrition/diet_plan_repository.h"
#include "domain/units/units.h"
#include "features/common/pdf/page_flow.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace tvl {

enum class DietPrintLayout { reference, checklist, weekGrid, shoppingList };

// In the order the print sheet offers them.
QList<DietPrintLayout> allDietPrintLayouts();
QString dietPrintLayoutTitle(DietPrintLayout layout);
QString dietPrintLayoutDescription(DietPrintLayout layout);

struct DietPrintData {
    QList<DietPlanDetail> plans;  // in print order
    DietPrintLayout layout = DietPrintLayout::reference;
    UnitSystem units = UnitSystem::metric;
    QDateTime printedAt;  // local
    std::optional<QString> profileName;
};

// A weight as printed: "143 g", or "3.5 oz" in US customary units.
QString dietPrintWeight(double grams, UnitSystem units);
// "512 kcal  P 30  C 41  F 20"; the parts present only, empty with none.
QString dietMacroLine(std::optional<double> kcal, std::optional<double> protein, std::optional<double> carb,
                      std::optional<double> fat);
// "Breakfast" for "breakfast" ... "Other" for a name it does not know.
QString dietSlotLabel(const QString& slotName);

pdf::Document buildDietPlanDocument(const DietPrintData& data);
// The document's PDF bytes, made on a worker thread.
QFuture<QByteArray> buildDietPlanPdf(DietPrintData data);

}  // namespace tvl
