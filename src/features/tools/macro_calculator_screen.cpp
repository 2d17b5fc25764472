/*
 * Converts between daily energy and grams of protein, carbohydrate and fat, in either direction.
 * Two free functions do the arithmetic and return a MacroResult holding the main line, a note, the
 * working and whether the main line is merely a prompt for input. The screen reads its fields,
 * passes them to the function for the current mode and shows what comes back. Each edit and each
 * change of mode goes through rebuild(), which recomputes everything from the field texts.
 */
#include "features/tools/macro_calculator_screen.h"

#include "domain/nutrition/macro_balance.h"
#include "platform/text/number_format.h"
#include "platform/ui/card.h"
#include "platform/ui/segmented_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>

namespace tvl {

namespace {


QString factor(double f) { return formatTrimmed(f, 0); }

}  // namespace

// Gives each macro its share of the energy and divides by its energy per gram. With 2000 kcal at
// 30/40/30 and factors of 4, 4 and 9, that is 600 / 4 = 150 g protein, 800 / 4 = 200 g carbs and
// 600 / 9, about 67 g fat. Missing input returns a prompt, with calories asked for first.
MacroResult splitTarget(std::optional<double> calories, std::optional<double> proteinPct,
                        std::optional<double> carbsPct, std::optional<double> fatPct) {
    if (!calories || *calories <= 0) return {QStringLiteral("Type a calorie target."), {}, {}, true};
    // An empty field is not taken as zero: a split without fat needs a typed 0.
    if (!proteinPct || !carbsPct || !fatPct) return {QStringLiteral("Type all three percentages."), {}, {}, true};
    const double sum = *proteinPct + *carbsPct + *fatPct;
    // Guards the divisions by sum below. Written as a negation so that a sum that is not a number
    // is refused as well.
    if (!(sum > 0)) return {QStringLiteral("Those percentages come to nothing."), {}, {}, true};
    const double p = MacroBalance::kcalPerGramProtein, c = MacroBalance::kcalPerGramCarb,
                 f = MacroBalance::kcalPerGramFat;
    MacroResult r;
    // Dividing by the sum instead of by 100 makes the shares fill the target whatever the
    // percentages add up to. Typed as 30/40/50, they sum to 120 and protein gets 30 / 120 = 25%.
    r.main = wholeNumberText(*calories * (*proteinPct / sum) / p) + QStringLiteral(" g protein \u00b7 ") +
             wholeNumberText(*calories * (*carbsPct / sum) / c) + QStringLiteral(" g carbs \u00b7 ") +
             wholeNumberText(*calories * (*fatPct / sum) / f) + QStringLiteral(" g fat");
    // The scaling happens in any case; this decides whether to mention it. Three times 33.3 makes
    // 99.9 and passes without a note, while three times 33 makes 99 and gets one.
    if (std::abs(sum - 100) > 0.5)
        r.note = QStringLiteral("Those come to ") + wholeNumberText(sum) +
                 QStringLiteral("%, so they have been scaled to fill the target. The proportions are yours; only the "
                                "total was adjusted.");
    // Shows the scaled share and not the typed one, so that the working agrees with the grams
    // above it: 30 out of a sum of 120 appears as 25%.
    auto piece = [&](const char* name, double pct, double k) {
        return QString::fromLatin1(name) + QLatin1Char(' ') + wholeNumberText(*calories) + QStringLiteral(" \u00d7 ") +
               wholeNumberText(pct / sum * 100) + QStringLiteral("% \u00f7 ") + factor(k);
    };
    r.working = piece("protein", *proteinPct, p) + QStringLiteral("  \u00b7  ") + piece("carbs", *carbsPct, c) +
                QStringLiteral("  \u00b7  ") + piece("fat", *fatPct, f);
    return r;
}

// Multiplies each amount by its energy per gram and adds up: 150 g protein, 200 g carbs and 70 g
// fat give 600 + 800 + 630 = 2030 kcal. The total comes from MacroTargets, while the terms of the
// working are computed here from the MacroBalance factors.
MacroResult addUpGrams(std::optional<double> proteinG, std::optional<double> carbsG, std::optional<double> fatG) {
    const MacroTargets targets{std::nullopt, proteinG, carbsG, fatG};
    const std::optional<double> energy = targets.macroEnergy();
    if (!energy) return {QStringLiteral("Type some grams."), {}, {}, true};
    QStringList parts;
    const std::pair<std::optional<double>, double> macros[] = {{proteinG, MacroBalance::kcalPerGramProtein},
                                                               {carbsG, MacroBalance::kcalPerGramCarb},
                                                               {fatG, MacroBalance::kcalPerGramFat}};
    // A macro left empty gets no term, whereas a typed 0 does. The product uses the typed amount,
    // not the whole number shown beside it.
    for (const auto& [grams, k] : macros)
        if (grams)
            parts << wholeNumberText(*grams) + QStringLiteral(" \u00d7 ") + factor(k) + QStringLiteral(" = ") + wholeNumberText(*grams * k);
    return {wholeNumberText(*energy) + QStringLiteral(" kcal"), {}, parts.join(QStringLiteral("  \u00b7  ")), false};
}

MacroCalculatorScreen::MacroCalculatorScreen(ProviderScope& scope, QWidget* parent)
    : ToolPage(scope, QStringLiteral("Macro calculator"), QStringLiteral("macroCalculatorScreen"), parent) {
    QVBoxLayout* c = column();
    modeSwitch_ = new SegmentedButton(this);
    modeSwitch_->setObjectName(QStringLiteral("macroMode"));
    modeSwitch_->addSegment(QStringLiteral("Split a target"));
    modeSwitch_->addSegment(QStringLiteral("Add up grams"));
    // Set before the signal is connected, as rebuild() uses fields that are created further down.
    modeSwitch_->setSelected(0);
    connect(modeSwitch_, &SegmentedButton::changed, this, [this] {
        // The switch can report that no segment is selected. The current mode is selected again
        // then, so the page does not end up without one.
        if (modeSwitch_->selectedIndex() < 0) {
            modeSwitch_->setSelected(static_cast<int>(mode_));
            return;
        }
        // The segment's index is used directly as the Mode value, so segments must be added in the
        // order in which Mode numbers its values.
        mode_ = static_cast<Mode>(modeSwitch_->selectedIndex());
        rebuild();
    });
    c->addWidget(modeSwitch_);

    auto field = [this](const QString& label, const QString& name, const QString& text, QWidget* parent) {
        auto* f = new ToolField(label, ToolField::Kind::decimal, name, parent);
        // The text goes in before the connection is made. Otherwise a prefilled field could set
        // off rebuild() while later fields are still null.
        f->setText(text);
        connect(f, &ToolField::edited, this, [this] { rebuild(); });
        return f;
    };
    split_ = new QWidget(this);
    split_->setObjectName(QStringLiteral("macroSplitInputs"));
    auto* splitLayout = new QVBoxLayout(split_);
    splitLayout->setContentsMargins(0, 0, 0, 0);
    splitLayout->setSpacing(12);
    calories_ = field(QStringLiteral("Calories a day"), QStringLiteral("macroCalories"), QString(), split_);
    splitLayout->addWidget(calories_);
    auto* pctRow = new QHBoxLayout;
    pctRow->setSpacing(12);
    // The three prefilled shares add up to 100. Calories start empty, so the page opens with the
    // prompt for a target.
    proteinPct_ = field(QStringLiteral("Protein %"), QStringLiteral("macroProteinPct"), QStringLiteral("30"), split_);
    carbsPct_ = field(QStringLiteral("Carbs %"), QStringLiteral("macroCarbsPct"), QStringLiteral("40"), split_);
    fatPct_ = field(QStringLiteral("Fat %"), QStringLiteral("macroFatPct"), QStringLiteral("30"), split_);
    for (ToolField* f : {proteinPct_, carbsPct_, fatPct_}) pctRow->addWidget(f, 1);
    splitLayout->addLayout(pctRow);
    c->addWidget(split_);

    grams_ = new QWidget(this);
    grams_->setObjectName(QStringLiteral("macroGramInputs"));
    auto* gramRow = new QHBoxLayout(grams_);
    gramRow->setContentsMargins(0, 0, 0, 0);
    gramRow->setSpacing(12);
    proteinG_ = field(QStringLiteral("Protein g"), QStringLiteral("macroProteinG"), QString(), grams_);
    carbsG_ = field(QStringLiteral("Carbs g"), QStringLiteral("macroCarbsG"), QString(), grams_);
    fatG_ = field(QStringLiteral("Fat g"), QStringLiteral("macroFatG"), QString(), grams_);
    for (ToolField* f : {proteinG_, carbsG_, fatG_}) gramRow->addWidget(f, 1);
    c->addWidget(grams_);

    auto* card = new TvlCard(this);
    card->setObjectName(QStringLiteral("macroResult"));
    card->contentLayout()->setSpacing(6);
    main_ = new StyledLabel(QString(), &TvlTextTheme::titleMedium, &TvlPalette::text, card, QStringLiteral("macroMain"));
    note_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::warning, card, QStringLiteral("macroNote"));
    working_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card, QStringLiteral("macroWorking"));
    card->contentLayout()->addWidget(main_);
    card->contentLayout()->addWidget(note_);
    card->contentLayout()->addWidget(working_);
    c->addWidget(card);
    // The factors in this text are written out by hand, while the arithmetic takes them from
    // MacroBalance. The two have to be changed together.
    c->addWidget(new StyledLabel(QStringLiteral("Uses the general Atwater factors \u2014 4 kcal a gram for protein and carbohydrate, 9 for fat. "
                       "They are the same factors a nutrition label is built on, and they are an approximation: they "
                       "ignore fibre, alcohol, and the specific-factor corrections used for individual foods."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this, QStringLiteral("macroFactors")));
    c->addWidget(new StyledLabel(QStringLiteral("Nothing here suggests a split. The figures above are whatever you typed, "
                                         "worked out."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this, QStringLiteral("macroNoAdvice")));
    c->addStretch(1);
    // Last, once all the fields and result labels exist. It also hides the inputs of the mode not
    // in use.
    rebuild();
}

void MacroCalculatorScreen::rebuild() {
    const bool split = mode_ == Mode::fromPercentages;
    // Hiding leaves the texts in place, so going back to a mode finds its figures as they were
    // left.
    split_->setVisible(split);
    grams_->setVisible(!split);
    // Figures no day's eating reaches are refused beside their field rather than worked out.
    const ToolRange energy{0, 20000, QStringLiteral("more than anyone eats in a day")};
    // Limits each percentage by itself. The sum may still exceed 100, which splitTarget handles by
    // scaling.
    const ToolRange share{0, 100, QStringLiteral("a share of the day's energy")};
    const ToolRange grams{0, 2000, QStringLiteral("more than anyone eats in a day")};
    // Clears the notes of both modes before the fields are read again, so that a refusal does not
    // outlast the figure that caused it.
    for (ToolField* f : {calories_, proteinPct_, carbsPct_, fatPct_, proteinG_, carbsG_, fatG_}) f->setNote(QString());
    const MacroResult r =
        split ? splitTarget(readWithin(*calories_, energy), readWithin(*proteinPct_, share),
                            readWithin(*carbsPct_, share), readWithin(*fatPct_, share))
              : addUpGrams(readWithin(*proteinG_, grams), readWithin(*carbsG_, grams), readWithin(*fatG_, grams));
    main_->setText(r.main);
    // A prompt is set small and muted so that it is not mistaken for a result. A split puts three
    // amounts on the line and gets a smaller style than the single total of the other mode.
    if (r.prompt) followTextStyle(*main_, &TvlTextTheme::bodySmall, &TvlPalette::textMuted);
    else followTextStyle(*main_, split ? &TvlTextTheme::titleMedium : &TvlTextTheme::headlineSmall, &TvlPalette::text);
    note_->setText(r.note);
    // An empty label is hidden so that it takes no row or spacing in the card.
    note_->setVisible(!r.note.isEmpty());
    working_->setText(r.working);
    working_->setVisible(!r.working.isEmpty());
}

}  // namespace tvl
