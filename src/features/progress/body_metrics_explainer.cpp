/*
 * Builds a scrolling page of explanation from a body snapshot taken at construction. The formula
 * label, activity multiplier and activity label are read from the snapshot and spliced into
 * otherwise fixed texts. Each text section becomes a card through one helper, followed by a
 * comparison card and a note about the medical section. The app bar sits outside the scroll area,
 * and its back control is dealt with when the page is shown.
 */
#include "features/progress/body_metrics_explainer.h"

#include "features/progress/progress_layout.h"
#include "platform/text/number_format.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/card.h"
#include "platform/ui/labels.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/text_style.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tvl {

namespace {

// The text of one explanatory card, in display order. The caution is kept without its "Not for:"
// lead-in, which sectionCard adds, so it has to read on from those words.
struct Section {
    QString title;
    QString summary;
    QStringList paragraphs;
    QString caution;
};

// Stacks title, accented summary, paragraphs and caution line in a new card. The labels are
// children of the card and the card is a child of parent, so the caller only has to place it in a
// layout. An empty paragraph list simply leaves the caution directly under the summary.
TvlCard* sectionCard(const Section& s, QWidget* parent) {
    auto* card = new TvlCard(parent);
    card->setPadding(16);
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(8);
    column->addWidget(new StyledLabel(s.title, &TvlTextTheme::titleMedium, &TvlPalette::text, card));
    column->addWidget(new StyledLabel(s.summary, &TvlTextTheme::bodyMedium, &TvlPalette::accent, card));
    for (const QString& p : s.paragraphs) column->addWidget(new StyledLabel(p, &TvlTextTheme::bodyMedium, &TvlPalette::text, card));
    auto* caution = new QHBoxLayout;
    caution->setSpacing(6);
    // Aligned to the top so the mark stays beside the first line when the caution runs over
    // several.
    caution->addWidget(glyphLabel(QStringLiteral("block"), &TvlPalette::textMuted, 16, card), 0, Qt::AlignTop);
    // "Not for:" in semi-bold, then the caution, built from escaped pieces so neither is read as markup.
    auto* line = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card);
    // The format is set explicitly instead of leaving Qt to detect it. Only the fixed span is
    // markup; escaping turns a character such as < in the caution into an entity, so it shows as
    // typed.
    line->setTextFormat(Qt::RichText);
    line->setText(QStringLiteral("<span style=\"font-weight:600\">Not for:</span> ") + s.caution.toHtmlEscaped());
    caution->addWidget(line, 1);
    column->addLayout(caution);
    return card;
}

}  // namespace

BodyMetricsExplainerScreen::BodyMetricsExplainerScreen(BodySnapshot snapshot, QWidget* parent)
    : QWidget(parent), snapshot_(std::move(snapshot)), appBar_(new AppBar(QStringLiteral("BMI, BMR and TDEE"), this)) {
    setObjectName(QStringLiteral("bodyMetricsExplainer"));
    // These read the member, not the parameter: the parameter was moved from in the initialiser
    // list and its contents can no longer be relied on.
    const QString formula = BmrFormulas::label(snapshot_.formula);
    const QString multiplier = shortestRoundTrip(ActivityLevels::multiplier(snapshot_.activity));
    const QString level = ActivityLevels::label(snapshot_.activity);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the scroll area resize the body to the viewport, so the cards follow the window's
    // width. Without it the body would keep its own size.
    scroll->setWidgetResizable(true);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // deletes it. Its layout is installed before that call, as QScrollArea expects.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 48);
    column->setSpacing(16);
    scroll->setWidget(body);

    column->addWidget(new StyledLabel(QStringLiteral(
                               "Three numbers that get mixed up with each other more than any others in training. "
                               "One describes your shape, one describes your body at rest, and one describes your "
                               "day. Using the wrong one is the commonest reason somebody eats several hundred "
                               "calories a day less than they meant to."), &TvlTextTheme::bodyLarge, &TvlPalette::text, body));

    // List order is page order: BMI, then BMR, then TDEE, each text building on the one before.
    // The formula goes into the second section, the multiplier and level into the third. They are
    // joined in as finished strings, so the wording around them must still read well for any
    // label, and the spaces at the joins belong to the fixed pieces.
    const QList<Section> sections{
        {QStringLiteral("BMI — body mass index"), QStringLiteral("Your weight relative to your height. A shape ratio."),
         {QStringLiteral("Weight in kilograms divided by height in metres squared. That is the whole calculation, and "
                         "it is the same number worldwide — the familiar US formula folds the metric conversion into "
                         "a factor of 703 and arrives at exactly the same figure."),
          QStringLiteral("It says nothing whatsoever about what your weight is made of. A heavily muscled lifter and "
                         "an untrained person of the same height and weight get the same BMI, and one of them is "
                         "being described badly. It was designed to describe populations, not to describe you."),
          QStringLiteral("What it is genuinely useful for: watching it move. A BMI that is drifting up over a year is "
                         "telling you something, even though the number on any single day is a blunt instrument.")},
         QStringLiteral("Deciding whether an individual body is healthy. It has no way to know.")},
        {QStringLiteral("BMR — basal metabolic rate"),
         QStringLiteral("The calories your body uses at complete rest, doing nothing."),
         {QStringLiteral("This is what it costs to be alive for a day: breathing, circulation, brain, organs, keeping "
                         "warm. Lying still in bed for twenty-four hours."),
          QStringLiteral("It cannot be measured without a laboratory, so every figure you have ever seen for it is an "
                         "estimate from an equation. This application uses ") +
              formula +
              QStringLiteral(" by default and names the equation next to the number, because the four common "
                             "equations disagree with each other by a few hundred calories on the same person."),
          QStringLiteral("Equations that use body fat — Katch-McArdle, Cunningham — work from lean mass instead of "
                         "total weight, which is why they need a body-fat figure and refuse to produce anything "
                         "without one.")},
         QStringLiteral("Eating to. Nobody spends the day lying still, and eating to your BMR means eating far less "
                        "than you use.")},
        {QStringLiteral("TDEE — total daily energy expenditure"),
         QStringLiteral("What you actually use in a day, including moving about."),
         {QStringLiteral("Your BMR multiplied by an activity factor — currently ") + multiplier +
              QStringLiteral(" for \"") + level +
              QStringLiteral("\". It is the number that matters for eating: to lose weight you eat under it, to gain "
                             "you eat over it."),
          QStringLiteral("The multiplier is the weakest link in the chain. It is a broad band covering very different "
                         "lives, and picking the band above or below yours moves the answer by several hundred "
                         "calories. An estimate built on an estimate."),
          QStringLiteral("Which is why the honest way to use it is as a starting point: eat at it for two or three "
                         "weeks, watch what your weight actually does, and adjust from the evidence rather than from "
                         "the arithmetic.")},
         QStringLiteral("Being treated as exact. It is BMR — already an estimate — multiplied by a rough factor.")},
    };
    for (const Section& s : sections) column->addWidget(sectionCard(s, body));

    auto* compare = new TvlCard(body);
    compare->setPadding(16);
    compare->contentLayout()->addWidget(
        new StyledLabel(QStringLiteral("In one line each"), &TvlTextTheme::titleMedium, &TvlPalette::text, compare));
    // The grid has no parent until addLayout attaches it to the card's layout after the loop. The
    // labels are given the card as parent directly, so they are owned from the start.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    // Each row holds the abbreviation, what it describes and how it is worked out. The loop reads
    // indexes 0 to 2 without checking, so a new row needs all three strings.
    const QList<QStringList> rows{
        {QStringLiteral("BMI"), QStringLiteral("Your shape"), QStringLiteral("Weight ÷ height²")},
        {QStringLiteral("BMR"), QStringLiteral("Your body at rest"),
         QStringLiteral("An equation from weight, height, age, sex")},
        {QStringLiteral("TDEE"), QStringLiteral("Your whole day"), QStringLiteral("BMR × how active you are")},
    };
    for (int r = 0; r < rows.size(); ++r) {
        auto* name = new StyledLabel(rows[r][0], &TvlTextTheme::titleSmall, &TvlPalette::text, compare);
        // A fixed name width makes the first column 56 pixels in every row. With the 12-pixel
        // spacing the descriptions start 68 pixels from the grid's left edge in a left-to-right
        // layout.
        name->setFixedWidth(56);
        grid->addWidget(name, r, 0, Qt::AlignTop);
        // The two descriptions share one grid cell as a nested column, so they keep their own
        // 2-pixel gap while the grid's 10 pixels separate the rows.
        auto* both = new QVBoxLayout;
        both->setSpacing(2);
        both->addWidget(new StyledLabel(rows[r][1], &TvlTextTheme::bodyMedium, &TvlPalette::text, compare));
        both->addWidget(new StyledLabel(rows[r][2], &TvlTextTheme::bodySmall, &TvlPalette::textMuted, compare));
        grid->addLayout(both, r, 1);
    }
    // Spare width goes to the descriptions, as the name column has no stretch of its own.
    grid->setColumnStretch(1, 1);
    compare->contentLayout()->addLayout(grid);
    column->addWidget(compare);

    auto* warning = new TvlCard(body);
    warning->setPadding(16);
    // Same pattern as the caution line in sectionCard: a glyph held at the top, and a label whose
    // stretch of 1 takes the remaining width.
    auto* warningRow = new QHBoxLayout;
    warningRow->setSpacing(10);
    warningRow->addWidget(glyphLabel(QStringLiteral("info_outline"), &TvlPalette::info, 20, warning), 0, Qt::AlignTop);
    warningRow->addWidget(
        new StyledLabel(QStringLiteral("Nothing you record in the medical section changes any of these numbers. That is "
                            "deliberate. A thyroid condition, low testosterone or PCOS can all affect metabolism, but "
                            "there is no published figure for how much they affect a particular person, and adding "
                            "up guesses from several conditions would compound them. The application shows what you "
                            "have recorded beside the figures instead, so that you — or a doctor — can read them "
                            "together."), &TvlTextTheme::bodyMedium, &TvlPalette::text, warning),
        1);
    warning->contentLayout()->addLayout(warningRow);
    column->addWidget(warning);
    // Takes up the spare height when the viewport is taller than the content, so the cards stay
    // together at the top instead of being spread out.
    column->addStretch();

    // The bar is added without stretch and the scroll area with 1, so the bar keeps its height and
    // stays in view while the body scrolls beneath it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar_);
    layout->addWidget(scroll, 1);
}

// Runs at each show, not once at construction, so offerBack is called with the page where it
// stands by then. Qt also sends show events when a minimised window is restored, so the call has
// to tolerate being repeated for the same bar.
void BodyMetricsExplainerScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    offerBack(this, appBar_);
}

}  // namespace tvl
