/*
 * Finds the plates for one side of a bar from a typed target, a chosen bar and the plate sizes on
 * hand, and shows them as chips with the total reached. Edits, the fractional switch and a click
 * on a bar lead to rebuild(), which renews the unit-dependent parts when the system differs from
 * shownSystem_, recomputes loading_ and calls showResult(). barKg_ and loading_ are in kilograms
 * under both systems; a typed pound target is converted on the way in, and fmt() converts back for
 * display.
 */
#include "features/tools/plate_calculator_screen.h"

#include "platform/text/number_format.h"
#include "platform/ui/card.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/switch_row.h"
#include "state/profile/profile_providers.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace tvl {

namespace {

// A bar on offer. The label is in the user's unit, while the weight is in kilograms even when the
// label says pounds.
struct BarChoice {
    QString label;
    double kg;
};

// The position in this list is also the index of the chip: showBars() turns a clicked index into a
// weight by it, and rebuild() turns the weight back into an index. "No bar" is simply a weight of
// 0.
QList<BarChoice> barChoices(UnitSystem system) {
    if (system == UnitSystem::metric)
        return {{QStringLiteral("20 kg"), 20}, {QStringLiteral("15 kg"), 15}, {QStringLiteral("10 kg"), 10},
                {QStringLiteral("7 kg"), 7}, {QStringLiteral("No bar"), 0}};
    return {{QStringLiteral("45 lb"), PlateSets::poundBar},
            {QStringLiteral("35 lb"), Mass::lb(35).kg()},
            {QStringLiteral("25 lb"), Mass::lb(25).kg()},
            {QStringLiteral("15 lb"), Mass::lb(15).kg()},
            {QStringLiteral("No bar"), 0}};
}

QList<double> plateSizes(UnitSystem system, bool fractional) {
    QList<double> sizes = PlateSets::forSystem(system);
    if (fractional) {
        if (system == UnitSystem::metric) sizes << 0.5 << 0.25;
        else sizes << Mass::lb(1.25).kg() << Mass::lb(0.5).kg();
    }
    return sizes;
}

QString unitWord(UnitSystem system) { return system == UnitSystem::metric ? QStringLiteral("kg") : QStringLiteral("lb"); }

// Two decimals, then trailing zeros and a bare point dropped: 20.5, 100, 1.25, 0.
QString fmt(double kg, UnitSystem system) {
    // Undoes the conversion made by Mass::lb(); the rounding to two decimals then hides any
    // residue of the round trip, so a 35 lb bar reads 35.
    const double shown = system == UnitSystem::metric ? kg : kg / kKilogramsPerPound;
    return formatTrimmed(shown, 2);
}

}  // namespace

// Each cap is a round figure in its own unit and not a conversion of the other: 2500 lb is about
// 1134 kg. The one-rep max page uses the same limits, so a change here moves its ceiling too.
double plateTargetCap(UnitSystem system) { return system == UnitSystem::metric ? 1000 : 2500; }

PlateCalculatorScreen::PlateCalculatorScreen(ProviderScope& scope, QWidget* parent)
    : ToolPage(scope, QStringLiteral("Plate calculator"), QStringLiteral("plateCalculatorScreen"), parent),
      // The bar of the user's plates: 20 kg in metric, the 45 lb bar in US units, so the first result is one
      // the user's own bar gives.
      barKg_(PlateSets::barFor(read(unitSystemProvider))) {
    QVBoxLayout* c = column();
    target_ = new ToolField(QStringLiteral("Target weight"), ToolField::Kind::decimal, QStringLiteral("plateTarget"),
                            this);
    target_->setText(QStringLiteral("100"));
    connect(target_, &ToolField::edited, this, [this] { rebuild(); });
    c->addWidget(target_);

    c->addWidget(toolHeading(QStringLiteral("Bar"), this));
    // This container holds the place in the column, so the chips stay under their heading however
    // often showBars() replaces them.
    barsHolder_ = new QWidget(this);
    auto* barsLayout = new QVBoxLayout(barsHolder_);
    barsLayout->setContentsMargins(0, 0, 0, 0);
    c->addWidget(barsHolder_);

    fractional_ = new SwitchRow(QStringLiteral("I have fractional plates"), QString(), this);
    fractional_->setObjectName(QStringLiteral("plateFractional"));
    connect(fractional_, &SwitchRow::toggled, this, [this] { rebuild(); });
    c->addWidget(fractional_);

    tooHeavy_ = new NoteBox(&TvlPalette::warning, QStringLiteral("plateBarTooHeavy"), this);
    c->addWidget(tooHeavy_);

    auto* card = new TvlCard(this);
    card->setObjectName(QStringLiteral("plateResult"));
    card_ = card;
    QVBoxLayout* inner = card->contentLayout();
    inner->setSpacing(8);
    inner->addWidget(toolHeading(QStringLiteral("Per side"), card));
    nothing_ = new StyledLabel(QStringLiteral("Nothing \u2014 the bar on its own."), &TvlTextTheme::bodyMedium, &TvlPalette::text, card, QStringLiteral("plateNothing"));
    inner->addWidget(nothing_);
    plates_ = new QWidget(card);
    plates_->setObjectName(QStringLiteral("platePerSide"));
    new FlowLayout(plates_, 6, 6);
    plates_->layout()->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(plates_);
    total_ = new StyledLabel(QString(), &TvlTextTheme::titleLarge, &TvlPalette::text, card, QStringLiteral("plateTotal"));
    inner->addWidget(total_);
    mismatch_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::warning, card, QStringLiteral("plateMismatch"));
    inner->addWidget(mismatch_);
    c->addWidget(card_);
    order_ = new StyledLabel(QStringLiteral("Plates are listed in the order they go on the sleeve, heaviest against the "
                                     "collar. Both sides are the same."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this, QStringLiteral("plateOrder"));
    c->addWidget(order_);
    c->addStretch(1);
    rebuild();
}

// Replaces the row of bar chips and points bars_ at the new group. It checks no chip itself;
// rebuild() does that straight afterwards.
void PlateCalculatorScreen::showBars(UnitSystem system) {
    if (bars_) {
        // Later, not now: the change may arrive while one of these chips is handling a click.
        auto* oldRow = static_cast<QWidget*>(bars_->parent());
        // Hidden at once, because deleteLater() leaves the row alive until control is back in the
        // event loop.
        oldRow->hide();
        // Old and new chips exist side by side for a while, so the old ones give up their names
        // and a lookup by name finds the new ones.
        for (TvlChip* chip : bars_->chips()) chip->setObjectName(QString());
        // The old group is a child of this row and goes with it, so bars_ must get its new value
        // below before it is used again.
        oldRow->deleteLater();
    }
    QStringList labels;
    const QList<BarChoice> choices = barChoices(system);
    for (const BarChoice& b : choices) labels << b.label;
    // The callback keeps its own copy of choices, since it runs long after this function has
    // returned.
    bars_ = addChoiceChips(static_cast<QVBoxLayout*>(barsHolder_->layout()), labels, QStringLiteral("plateBar_"),
                           [this, choices](int i) {
                               barKg_ = choices[i].kg;
                               rebuild();
                           },
                           barsHolder_);
}

// Brings the page in line with the unit system, target, bar and switch. loading_ is emptied first
// and set only for a readable target within the cap, so loading() returns none after any other
// text.
void PlateCalculatorScreen::rebuild() {
    const UnitSystem system = watch(unitSystemProvider);
    // Also true on the first pass, because an empty optional differs from any value. That is what
    // creates bars_ before setCheckedIndex() uses it below.
    if (shownSystem_ != system) {
        shownSystem_ = system;
        showBars(system);
        target_->setUnit(unitWord(system));
        fractional_->setSubtitle(system == UnitSystem::metric
                                     ? QStringLiteral("0.5 kg and 0.25 kg, for jumps smaller than 2.5 kg")
                                     : QStringLiteral("1.25 lb and 0.5 lb, for jumps smaller than 5 lb"));
    }
    const QList<BarChoice> choices = barChoices(system);
    // Stays -1, with no chip checked, when the bar is not among this system's choices. A bar
    // picked under the other system need not be: 15 kg matches no pound bar, 35 lb being about
    // 15.88 kg. barKg_ keeps its value until a chip is clicked.
    int selected = -1;
    // Compared with a tolerance because the pound bars come from a floating-point conversion; 1e-6
    // kg is far less than the gap between two bars.
    for (int i = 0; i < choices.size(); ++i)
        if (std::abs(choices[i].kg - barKg_) <= 1e-6) selected = i;
    bars_->setCheckedIndex(selected);

    loading_.reset();
    target_->setNote(QString());
    if (const std::optional<double> typed = readDecimal(target_->text())) {
        // Compared in the unit typed, before any conversion. A target equal to the cap is still
        // worked out.
        if (*typed > plateTargetCap(system)) {
            target_->setNote(QStringLiteral("Targets above ") + formatTrimmed(plateTargetCap(system), 0) +
                                 QLatin1Char(' ') + unitWord(system) + QStringLiteral(" are not worked out."),
                             ToolField::NoteTone::warning);
        } else {
            const double targetKg = system == UnitSystem::metric ? *typed : Mass::lb(*typed).kg();
            loading_ = PlateMath::load(plateSizes(system, fractional_->isChecked()), barKg_, targetKg);
        }
    }
    showResult(system);
}

// Words the outcome held in loading_. Without a loading the card, the order line and the warning
// are all hidden; a bar heavier than the target shows the warning alone; otherwise the card and
// the order line appear.
void PlateCalculatorScreen::showResult(UnitSystem system) {
    const QString unit = unitWord(system);
    const bool tooHeavy = loading_ && loading_->barTooHeavy();
    tooHeavy_->setVisible(tooHeavy);
    card_->setVisible(loading_ && !tooHeavy);
    order_->setVisible(loading_ && !tooHeavy);
    if (!loading_) return;
    const BarLoading& l = *loading_;
    if (tooHeavy) {
        tooHeavy_->setText(QStringLiteral("The bar alone is ") + fmt(l.barKg, system) + QLatin1Char(' ') + unit +
                           QStringLiteral(", which is already more than the target."));
        return;
    }
    // An empty list is a valid outcome, not an error, and swaps the row of chips for a sentence.
    nothing_->setVisible(l.perSide.isEmpty());
    plates_->setVisible(!l.perSide.isEmpty());
    // Deleted at once, unlike the bar chips: these let the mouse through and take no focus, so a
    // click on one cannot be what led here. Only direct children are collected, which keeps
    // anything a chip owns out of the list.
    qDeleteAll(plates_->findChildren<TvlChip*>(QString(), Qt::FindDirectChildrenOnly));
    for (int i = 0; i < l.perSide.size(); ++i) {
        auto* chip = new TvlChip(fmt(l.perSide[i], system), TvlChip::Kind::action, plates_);
        chip->setObjectName(QStringLiteral("plate_%1").arg(i));
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setAttribute(Qt::WA_TransparentForMouseEvents);
        plates_->layout()->addWidget(chip);
        chip->show();
    }
    total_->setText(QStringLiteral("Loaded bar: ") + fmt(l.totalKg, system) + QLatin1Char(' ') + unit);
    mismatch_->setVisible(!l.isExact());
    if (!l.isExact()) {
        // The size of the difference and its direction are worded separately: a total of 100 kg
        // for a target of 101 kg reads 1 kg under.
        mismatch_->setText(QStringLiteral("You asked for ") + fmt(l.targetKg, system) + QLatin1Char(' ') + unit +
                           QStringLiteral(". These plates cannot make that exactly; this is ") +
                           fmt(std::abs(l.difference()), system) + QLatin1Char(' ') + unit +
                           (l.totalKg >= l.targetKg ? QStringLiteral(" over.") : QStringLiteral(" under.")));
    }
}

}  // namespace tvl
