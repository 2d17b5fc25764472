#pragma once

// Converts a number between units of mass, body length, distance, volume and energy with the exact defined
// factors, always through the family's base unit. Reads no settings and stores nothing.

#include "features/tools/tool_widgets.h"

#include <functional>

class QComboBox;
class QLabel;

namespace tvl {

class ChipGroup;

struct UnitFamily {
    QString label;
    QStringList units;
    std::function<double(double value, const QString& unit)> toBase;
    std::function<double(double base, const QString& unit)> fromBase;
};

// Mass, Body length, Distance, Volume and Energy, in that order.
const QList<UnitFamily>& unitFamilies();
// The result text: "0" for zero; otherwise 0 decimals from 1000 up, 1 from 100, 3 from 1 and 5 below, with
// trailing zeros dropped. A result too large for fixed decimals is written in exponent form.
QString formatConverted(double value);

class UnitConverterScreen final : public ToolPage {
    Q_OBJECT
public:
    explicit UnitConverterScreen(ProviderScope& scope, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    void selectFamily(int index);
    void fillUnits();

    int family_ = 0;
    QString from_;
    QString to_;
    ChipGroup* chips_ = nullptr;
    ToolField* value_ = nullptr;
    QComboBox* fromBox_ = nullptr;
    QComboBox* toBox_ = nullptr;
    QLabel* result_ = nullptr;
};

}  // namespace tvl
