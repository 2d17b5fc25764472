/*
 * Converts the typed number in two steps, from the source unit to the family's base unit and from
 * there to the target unit, so a unit needs one pair of conversions and not a factor for each
 * partner. The families form a static table; the screen keeps an index into it and the names of
 * the two chosen units. Choosing a family resets both names, refills the boxes and recomputes,
 * while swapping or picking a unit changes the names and recomputes. The calculation reads the
 * names and not the boxes, so a handler must update the names before it calls rebuild.
 */
#include "features/tools/unit_converter_screen.h"

#include "domain/units/units.h"
#include "platform/text/number_format.h"
#include "platform/ui/chips.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/theme_host.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tvl {

namespace {

// A unit's position in its family; a unit that matches none counts as the last.
int unitIndex(const QStringList& units, const QString& unit) {
    // The fallback matches the default branches of the switches below, which handle the last unit:
    // in the mass list both "st" and an unknown name give 4. The list must not be empty, or the
    // result would be -1.
    const qsizetype i = units.indexOf(unit);
    return static_cast<int>(i < 0 ? units.size() - 1 : i);
}

// A family whose units each convert to the base by one factor (value × factor) and back by dividing by it.
UnitFamily byFactors(const QString& label, const QList<std::pair<QString, double>>& units) {
    // Splits the pairs into two lists with matching positions. Both functions below capture
    // copies, so they stay valid after the argument is gone.
    QStringList names;
    QList<double> factors;
    for (const auto& [name, factor] : units) {
        names << name;
        factors << factor;
    }
    // The base is whichever unit has the factor 1, not necessarily the first one listed. For 10 yd
    // to km, 10 × 0.9144 gives 9.144 m, and 9.144 / 1000 gives 0.009144 km.
    return {label, names,
            [names, factors](double v, const QString& u) { return v * factors[unitIndex(names, u)]; },
            [names, factors](double b, const QString& u) { return b / factors[unitIndex(names, u)]; }};
}

// The box the result sits in: tinted, with rounded corners.
class ResultBox final : public QLabel {
public:
    explicit ResultBox(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setObjectName(QStringLiteral("unitResult"));
        setContentsMargins(12, 8, 12, 8);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        followTextStyle(*this, &TvlTextTheme::titleLarge, &TvlPalette::text);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // The inner block ends this painter before QLabel starts its own, since a widget may
            // have just one active painter at a time.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(tvlPalette().surfaceSunken);
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        // Drawn after the box, so the text lies on top of the tint.
        QLabel::paintEvent(event);
    }
};

}  // namespace

const QList<UnitFamily>& unitFamilies() {
    // The lambda runs once, on the first call. The order of the appends is also the order of the
    // chips, whose index selects the family.
    static const QList<UnitFamily> families = [] {
        QList<UnitFamily> list;
        const QStringList mass = {QStringLiteral("kg"), QStringLiteral("lb"), QStringLiteral("g"), QStringLiteral("oz"),
                                  QStringLiteral("st")};
        list.append(UnitFamily{
            QStringLiteral("Mass"), mass,
            [mass](double v, const QString& u) {
                // The case numbers are positions in the mass list above. Reordering that list
                // means changing this switch and the one for the way back together.
                switch (unitIndex(mass, u)) {
                    case 0: return v;
                    case 1: return Mass::lb(v).kg();
                    case 2: return Mass::grams(v).kg();
                    case 3: return Mass::ounces(v).kg();
                    // A stone is 14 pounds, so 2 st goes through 28 lb. The way back divides by
                    // the pound factor and then by 14.
                    default: return Mass::lb(v * 14).kg();
                }
            },
            [mass](double kg, const QString& u) {
                switch (unitIndex(mass, u)) {
                    case 0: return kg;
                    case 1: return kg / kKilogramsPerPound;
                    case 2: return kg * 1000;
                    case 3: return Mass(kg).ounces();
                    default: return kg / kKilogramsPerPound / 14;
                }
            }});
        const QStringList length = {QStringLiteral("cm"), QStringLiteral("in"), QStringLiteral("m"),
                                    QStringLiteral("ft")};
        list.append(UnitFamily{QStringLiteral("Body length"), length,
                               [length](double v, const QString& u) {
                                   switch (unitIndex(length, u)) {
                                       case 0: return v;
                                       case 1: return Length::inches(v).cm();
                                       case 2: return Length::metres(v).cm();
                                       // The value may hold a fraction of a foot, so the separate
                                       // inches argument is zero.
                                       default: return Length::feetInches(v, 0).cm();
                                   }
                               },
                               [length](double cm, const QString& u) {
                                   switch (unitIndex(length, u)) {
                                       case 0: return cm;
                                       case 1: return cm / kCentimetresPerInch;
                                       case 2: return cm / 100;
                                       // Centimetres become inches first and then feet: 30.48 /
                                       // 2.54 is 12, and 12 / 12 is 1 ft.
                                       default: return cm / kCentimetresPerInch / 12;
                                   }
                               }});
        // The base here is the metre, although km and mi come first because selectFamily starts
        // with the first two units.
        list.append(byFactors(QStringLiteral("Distance"), {{QStringLiteral("km"), 1000},
                                                           {QStringLiteral("mi"), kMetresPerMile},
                                                           {QStringLiteral("m"), 1},
                                                           {QStringLiteral("yd"), 0.9144}}));
        // The base is the millilitre. The spoon and cup factors agree with each other: 3 tsp make
        // 1 tbsp and 16 tbsp make 1 cup, so 1 cup converts to 16 tbsp.
        list.append(byFactors(QStringLiteral("Volume"), {{QStringLiteral("ml"), 1},
                                                         {QStringLiteral("fl oz"), kMillilitresPerFluidOunce},
                                                         {QStringLiteral("l"), 1000},
                                                         {QStringLiteral("cup"), 236.5882365},
                                                         {QStringLiteral("tbsp"), 14.78676478125},
                                                         {QStringLiteral("tsp"), 4.92892159375}}));
        // The base is the kilocalorie, so kilojoules are divided on the way in and multiplied on
        // the way out: 100 kJ is 23.901 kcal as shown.
        const QStringList energy = {QStringLiteral("kcal"), QStringLiteral("kJ")};
        list.append(UnitFamily{QStringLiteral("Energy"), energy,
                               [energy](double v, const QString& u) { return unitIndex(energy, u) == 0 ? v : v / 4.184; },
                               [energy](double kcal, const QString& u) {
                                   return unitIndex(energy, u) == 0 ? kcal : kcal * 4.184;
                               }});
        return list;
    }();
    return families;
}

QString formatConverted(double value) {
    // Negative zero compares equal to zero as well, so it never shows a minus sign.
    if (value == 0) return QStringLiteral("0");
    // An overflow to infinity or a result that is not a number is shown as a dash.
    if (!std::isfinite(value)) return QStringLiteral("\u2014");
    const double magnitude = std::abs(value);
    if (magnitude >= 1e21) return shortestRoundTrip(value);
    // The band is chosen from the size without the sign, so -2.2 and 2.2 get the same precision.
    // It is also chosen before rounding: 999.96 falls in the one-decimal band, becomes "1000.0"
    // and is trimmed to "1000".
    const int decimals = magnitude >= 1000 ? 0 : magnitude >= 100 ? 1 : magnitude >= 1 ? 3 : 5;
    return trimTrailingZeros(formatFixed(value, decimals));
}

UnitConverterScreen::UnitConverterScreen(ProviderScope& scope, QWidget* parent)
    : ToolPage(scope, QStringLiteral("Unit converter"), QStringLiteral("unitConverterScreen"), parent) {
    QVBoxLayout* c = column();
    QStringList labels;
    for (const UnitFamily& f : unitFamilies()) labels << f.label;
    // The labels are in table order, so the index passed to the callback can be used for
    // unitFamilies() as it is.
    chips_ = addChoiceChips(c, labels, QStringLiteral("unitFamily_"), [this](int i) { selectFamily(i); }, this);

    auto* fromRow = new QHBoxLayout;
    fromRow->setSpacing(12);
    value_ = new ToolField(QStringLiteral("From"), ToolField::Kind::decimal, QStringLiteral("unitValue"), this);
    // Filled before the signal is connected, so this text cannot start a rebuild while the result
    // label does not exist yet.
    value_->setText(QStringLiteral("1"));
    connect(value_, &ToolField::edited, this, [this] { rebuild(); });
    fromBox_ = new QComboBox(this);
    fromBox_->setObjectName(QStringLiteral("unitFrom"));
    fromBox_->setAccessibleName(QStringLiteral("From unit"));
    fromRow->addWidget(value_, 3);
    fromRow->addWidget(fromBox_, 2, Qt::AlignBottom);
    c->addLayout(fromRow);

    auto* swap = new IconButton(icon(u"swap_vert"), QStringLiteral("Swap units"), this);
    swap->setObjectName(QStringLiteral("unitSwap"));
    connect(swap, &QToolButton::clicked, this, [this] {
        // Just the unit names change places; the typed number stays. With 1 typed, kg to lb shows
        // 2.205, and after the swap lb to kg shows 0.45359.
        std::swap(from_, to_);
        fillUnits();
        rebuild();
    });
    c->addWidget(swap, 0, Qt::AlignHCenter);

    auto* toRow = new QHBoxLayout;
    toRow->setSpacing(12);
    result_ = new ResultBox(this);
    result_->setAccessibleName(QStringLiteral("Result"));
    toBox_ = new QComboBox(this);
    toBox_->setObjectName(QStringLiteral("unitTo"));
    toBox_->setAccessibleName(QStringLiteral("To unit"));
    toRow->addWidget(result_, 3);
    toRow->addWidget(toBox_, 2);
    c->addLayout(toRow);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // fillUnits can move the selection without setting off these handlers.
    connect(fromBox_, &QComboBox::activated, this, [this](int i) {
        if (i >= 0) from_ = fromBox_->itemText(i);
        rebuild();
    });
    connect(toBox_, &QComboBox::activated, this, [this](int i) {
        if (i >= 0) to_ = toBox_->itemText(i);
        rebuild();
    });

    c->addWidget(new StyledLabel(QStringLiteral("Conversions use the exact defined factors \u2014 a pound is 0.45359237 kg, an "
                                         "inch is 2.54 cm, a kilocalorie is 4.184 kJ. Only the display is rounded, so "
                                         "converting back returns what you started with."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this, QStringLiteral("unitClosing")));
    c->addStretch(1);
    // Must come last, because it uses the chips, both boxes, the input field and the result label.
    selectFamily(0);
}

// The index must be a valid position in unitFamilies(), and a family needs at least two units,
// since the first two become the starting pair: kg to lb for Mass, kcal to kJ for Energy.
void UnitConverterScreen::selectFamily(int index) {
    family_ = index;
    const UnitFamily& f = unitFamilies()[index];
    from_ = f.units[0];
    to_ = f.units[1];
    // The constructor also comes through here without a click, so the chip has to be marked from
    // code.
    chips_->setCheckedIndex(index);
    fillUnits();
    rebuild();
}

void UnitConverterScreen::fillUnits() {
    const QStringList& units = unitFamilies()[family_].units;
    for (auto [box, unit] : {std::pair{fromBox_, from_}, std::pair{toBox_, to_}}) {
        QStringList shown;
        for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
        // The items are replaced just when the family has changed. After a swap the lists are
        // equal, and the selection alone moves.
        if (shown != units) {
            box->clear();
            box->addItems(units);
        }
        // Both names come from this family's list, so the lookup finds them; a missing name would
        // give -1, which leaves a QComboBox with nothing selected.
        box->setCurrentIndex(static_cast<int>(units.indexOf(unit)));
    }
}

void UnitConverterScreen::rebuild() {
    const UnitFamily& f = unitFamilies()[family_];
    const std::optional<double> value = readDecimal(value_->text());
    // Without a readable number the result is a dash. Otherwise the unrounded base value goes from
    // one function to the other, and rounding happens in formatConverted alone: 1 kg is 1 /
    // 0.45359237, or 2.20462 lb, shown as "2.205".
    result_->setText(value ? formatConverted(f.fromBase(f.toBase(*value, from_), to_)) : QStringLiteral("\u2014"));
}

}  // namespace tvl
