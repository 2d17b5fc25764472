/*
 * Turns a lifted weight and a rep count into one-rep-max estimates and shows the range they span,
 * followed by a row per formula. The constructor builds the fixed widgets and ends with rebuild(),
 * and an edit of either field runs rebuild() again. Each pass reads both fields afresh, refills
 * estimates_ in kilograms, and deletes and recreates whatever lies under result_. Kilograms become
 * pounds only when a figure is written, in oneDecimal().
 */
#include "features/tools/one_rep_max_screen.h"

#include "features/tools/plate_calculator_screen.h"

#include "platform/text/number_format.h"
#include "platform/ui/card.h"
#include "state/profile/profile_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

// One decimal with a final ".0" dropped: 116.7, 125.
QString oneDecimal(double kg, bool metric) {
    // The conversion comes before the rounding, so a pound figure is rounded once, from the full
    // value: 100 kg gives 220.462 and is written 220.5.
    QString text = formatFixed(metric ? kg : kg / kKilogramsPerPound, 1);
    if (text.endsWith(QStringLiteral(".0"))) text.chop(2);
    return text;
}

}  // namespace

OneRepMaxScreen::OneRepMaxScreen(ProviderScope& scope, QWidget* parent)
    : ToolPage(scope, QStringLiteral("One-rep max"), QStringLiteral("oneRepMaxScreen"), parent) {
    QVBoxLayout* c = column();
    auto* fields = new QHBoxLayout;
    fields->setSpacing(12);
    weight_ = new ToolField(QStringLiteral("Weight lifted"), ToolField::Kind::decimal, QStringLiteral("ormWeight"), this);
    weight_->setText(QStringLiteral("100"));
    reps_ = new ToolField(QStringLiteral("Reps completed"), ToolField::Kind::whole, QStringLiteral("ormReps"), this);
    reps_->setText(QStringLiteral("5"));
    fields->addWidget(weight_, 1);
    fields->addWidget(reps_, 1);
    c->addLayout(fields);
    for (ToolField* f : {weight_, reps_}) connect(f, &ToolField::edited, this, [this] { rebuild(); });
    repsNote_ = new NoteBox(&TvlPalette::info, QStringLiteral("ormRepsNote"), this);
    c->addWidget(repsNote_);
    // What goes in here is disposable: rebuild() empties this layout and fills it again, so a
    // pointer to a widget inside must not be kept from one pass to the next.
    result_ = new QWidget(this);
    result_->setObjectName(QStringLiteral("ormResult"));
    resultLayout_ = new QVBoxLayout(result_);
    resultLayout_->setContentsMargins(0, 0, 0, 0);
    resultLayout_->setSpacing(12);
    c->addWidget(result_);
    beyondNote_ = new NoteBox(&TvlPalette::warning, QStringLiteral("ormBeyondNote"), this);
    beyondNote_->setText(
        QStringLiteral("Beyond 30 reps no estimate is shown, because there is no defensible one to show."));
    c->addWidget(beyondNote_);
    c->addStretch(1);
    // Comes last because rebuild() uses the fields, both notes and the result layout without
    // checking them for null.
    rebuild();
}

// Works from the fields to the note on the reps, then the estimates, then the rows. With no
// estimates it returns early, but only after the old rows are deleted and result_ is hidden, so no
// stale figures stay on screen.
void OneRepMaxScreen::rebuild() {
    const bool metric = watch(unitSystemProvider) == UnitSystem::metric;
    const QString unit = metric ? QStringLiteral("kg") : QStringLiteral("lb");
    weight_->setUnit(unit);
    // Cleared before readWithin() gets the field, so a remark about an earlier text does not
    // outlive it.
    weight_->setNote(QString());
    // The same ceiling as the plate calculator's: no bar has been loaded heavier.
    const std::optional<double> weight = readWithin(
        *weight_, {0, plateTargetCap(metric ? UnitSystem::metric : UnitSystem::usCustomary),
                   QStringLiteral("heavier than any bar is loaded")});
    const std::optional<qint64> reps = readWhole(reps_->text());

    // Visible for a single and for counts above kReliableReps; hidden in between, for 0 and for an
    // unreadable text. The branches below set the words only in the two visible cases.
    repsNote_->setVisible(reps && *reps >= 1 && (*reps == 1 || *reps > OneRepMax::kReliableReps));
    // An empty optional compares unequal to 1, so this needs no separate check for a missing
    // count.
    if (reps == 1) {
        repsNote_->setTone(&TvlPalette::info);
        repsNote_->setText(QStringLiteral("A completed single is a tested maximum, not an estimate. Every formula "
                                          "returns the weight you lifted."));
    } else if (reps && *reps > OneRepMax::kReliableReps) {
        repsNote_->setTone(&TvlPalette::warning);
        repsNote_->setText(QStringLiteral("Above 12 reps these equations were never validated, and the numbers "
                                          "below diverge sharply. Treat them as arithmetic, not as a prediction."));
    }

    estimates_.clear();
    // The formulas are given kilograms whichever unit is typed: 225 lb goes in as about 102.06 kg.
    if (weight && reps) estimates_ = OneRepMax::allFormulas(*reps, metric ? *weight : Mass::lb(*weight).kg());
    // Does not depend on a readable weight: without one estimates_ is empty too, and the rep count
    // alone brings the note up.
    beyondNote_->setVisible(estimates_.isEmpty() && reps && *reps > OneRepMax::kMaxReps);

    // takeAt() hands over the layout item but leaves its widget a child of result_, so both are
    // deleted. Index 0 is right each time because the remaining items move up, and a null return
    // ends the loop.
    while (QLayoutItem* item = resultLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    result_->setVisible(!estimates_.isEmpty());
    if (estimates_.isEmpty()) return;

    // QMap::values() follows the order of the keys, not of the figures, hence the sort. The early
    // return above guarantees at least one entry for front() and back().
    QList<double> sorted = estimates_.values();
    std::sort(sorted.begin(), sorted.end());
    auto* spread = new TvlCard(result_);
    spread->setObjectName(QStringLiteral("ormSpread"));
    spread->contentLayout()->setSpacing(4);
    spread->contentLayout()->addWidget(toolHeading(QStringLiteral("Estimates range from"), spread));
    spread->contentLayout()->addWidget(new StyledLabel(oneDecimal(sorted.front(), metric) + QStringLiteral(" \u2013 ") +
                                                    oneDecimal(sorted.back(), metric) + QLatin1Char(' ') + unit, &TvlTextTheme::headlineSmall, &TvlPalette::text, spread, QStringLiteral("ormRange")));
    // The difference is taken before rounding, so it can be a tenth off the two figures above it:
    // 112.46 and 116.64 read 112.5 and 116.6, while the spread reads 4.2. It is left out when the
    // estimates agree.
    if (sorted.back() - sorted.front() > 0)
        spread->contentLayout()->addWidget(
            new StyledLabel(QStringLiteral("a spread of ") + oneDecimal(sorted.back() - sorted.front(), metric) +
                         QLatin1Char(' ') + unit + QStringLiteral(" between methods"), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, spread, QStringLiteral("ormSpreadLine")));
    resultLayout_->addWidget(spread);
    spread->show();

    // Rows follow the order of oneRepMaxFormulas(), not the size of the estimates, so they do not
    // change places as the input changes.
    for (OneRepMaxFormula formula : oneRepMaxFormulas()) {
        if (!estimates_.contains(formula)) continue;
        const QString name = QStringLiteral("ormRow_") + oneRepMaxFormulaLabel(formula).remove(QLatin1Char('\''));
        auto* row = new QWidget(result_);
        row->setObjectName(name);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new StyledLabel(oneRepMaxFormulaLabel(formula), &TvlTextTheme::titleSmall, &TvlPalette::text, row, name + QStringLiteral("_label")));
        texts->addWidget(new StyledLabel(oneRepMaxFormulaDescription(formula), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, row, name + QStringLiteral("_description")));
        texts->addWidget(new StyledLabel(oneRepMaxCitation(formula).full(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, row, name + QStringLiteral("_citation")));
        h->addLayout(texts, 1);
        QLabel* value = new StyledLabel(oneDecimal(estimates_.value(formula), metric) + QLatin1Char(' ') + unit, &TvlTextTheme::titleMedium, &TvlPalette::text, row, name + QStringLiteral("_value"));
        value->setWordWrap(false);
        h->addWidget(value, 0, Qt::AlignTop);
        resultLayout_->addWidget(row);
        row->show();
    }
    QLabel* closing = new StyledLabel(QStringLiteral("These are prediction equations fitted to groups of lifters. None of them knows anything about "
                       "you, and the honest reading of the list is the range it covers rather than any one number in "
                       "it."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, result_, QStringLiteral("ormClosing"));
    resultLayout_->addWidget(closing);
    closing->show();
}

}  // namespace tvl
