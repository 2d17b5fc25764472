#pragma once

// A food chosen in the food picker's pick mode, with the weight picked for it: what the picker hands back to the
// page that opened it (the diet plan editor's "Add food").

#include <QMetaType>
#include <QString>

namespace tvl {

struct FoodPick {
    QString foodUuid;
    double grams = 0;
};

}  // namespace tvl

Q_DECLARE_METATYPE(tvl::FoodPick)
