/*
 * Builds a scrolling column of cards from one static table and opens the matching page when a card
 * is clicked. A card's click handler keeps just its row index, and openTool looks that index up in
 * the same table, so the order of the entries ties cards to pages. A page is made at click time by
 * the entry's factory, with the scope this screen was given, and is pushed over the list, which
 * stays as the base of the page stack. Keyboard focus is placed last, once the page has been
 * pushed.
 */
#include "features/tools/tools_screen.h"

#include "features/tools/body_calculators_screen.h"
#include "features/tools/interval_timer_screen.h"
#include "features/tools/macro_calculator_screen.h"
#include "features/tools/one_rep_max_screen.h"
#include "features/tools/pace_calculator_screen.h"
#include "features/tools/plate_calculator_screen.h"
#include "features/tools/rest_timer_screen.h"
#include "features/tools/stopwatch_screen.h"
#include "features/tools/unit_converter_screen.h"
#include "features/tools/warm_up_screen.h"
#include "platform/ui/card.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tvl {

namespace {

// Returns a factory, not a page: nothing is built until the factory is called, so the table can
// name a page class without having a scope. The new page has no parent yet; openTool hands it to
// the page stack straight away.
template <class Screen>
std::function<QWidget*(ProviderScope&)> opens() {
    return [](ProviderScope& scope) -> QWidget* { return new Screen(scope); };
}

// The list under the destination's header.
class ToolList final : public QWidget {
public:
    explicit ToolList(QWidget* parent) : QWidget(parent) {}

protected:
    // The palette is read at paint time, so the list takes on new colours at its next repaint.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), tvlPalette().background);
    }
};

}  // namespace

const QList<ToolEntry>& toolEntries() {
    // Built on the first call and kept until the program ends, so references to the list and
    // indices into it stay valid between building the cards and opening a page.
    static const QList<ToolEntry> entries = {
        {QStringLiteral("Interval timer"), QStringLiteral("Rounds, work and rest \u2014 EMOM, Tabata or your own."),
         QStringLiteral("timer_outlined"), QStringLiteral("toolIntervalTimer"), opens<IntervalTimerScreen>()},
        {QStringLiteral("Rest timer"), QStringLiteral("The same timer the session logger uses, on its own."),
         QStringLiteral("hourglass_bottom_outlined"), QStringLiteral("toolRestTimer"), opens<RestTimerScreen>()},
        {QStringLiteral("Stopwatch"), QStringLiteral("Elapsed time with laps."), QStringLiteral("av_timer"),
         QStringLiteral("toolStopwatch"), opens<StopwatchScreen>()},
        {QStringLiteral("Plate calculator"),
         QStringLiteral("What to put on each side, for your bar and your smallest plates."),
         QStringLiteral("fitness_center_outlined"), QStringLiteral("toolPlates"), opens<PlateCalculatorScreen>()},
        {QStringLiteral("Warm-up sets"), QStringLiteral("A ramp to your working weight, in weights you can actually load."),
         QStringLiteral("stacked_line_chart"), QStringLiteral("toolWarmUp"), opens<WarmUpScreen>()},
        {QStringLiteral("Macro calculator"), QStringLiteral("Split a calorie target into grams, or add grams back up."),
         QStringLiteral("pie_chart_outline"), QStringLiteral("toolMacros"), opens<MacroCalculatorScreen>()},
        {QStringLiteral("One-rep max"), QStringLiteral("Estimates from several formulas, with the spread between them."),
         QStringLiteral("trending_up"), QStringLiteral("toolOneRepMax"), opens<OneRepMaxScreen>()},
        {QStringLiteral("Body calculators"), QStringLiteral("BMI, calorie needs and circumference body fat."),
         QStringLiteral("calculate_outlined"), QStringLiteral("toolBody"), opens<BodyCalculatorsScreen>()},
        {QStringLiteral("Pace and speed"), QStringLiteral("Distance, time and pace \u2014 change any two."),
         QStringLiteral("directions_run_outlined"), QStringLiteral("toolPace"), opens<PaceCalculatorScreen>()},
        {QStringLiteral("Unit converter"), QStringLiteral("Mass, length, distance, volume and energy."),
         QStringLiteral("swap_horiz"), QStringLiteral("toolUnits"), opens<UnitConverterScreen>()},
    };
    return entries;
}

ToolsScreen::ToolsScreen(ProviderScope& scope, QWidget* parent) : QWidget(parent), scope_(scope) {
    setObjectName(QStringLiteral("toolsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new PageStack(this);
    layout->addWidget(pages_);

    // Created without a parent, because setBase hands it to the page stack once the list is
    // complete.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("toolsScroll"));
    // The list follows the width of the viewport. With the horizontal bar switched off, this is
    // what makes the cards fit instead of running out of sight.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new ToolList(scroll);
    list->setObjectName(QStringLiteral("toolsList"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    const QList<ToolEntry>& entries = toolEntries();
    for (int i = 0; i < entries.size(); ++i) {
        const ToolEntry& entry = entries[i];
        auto* card = new TvlCard(list);
        card->setObjectName(entry.name);
        card->setClickable(true);
        card->setAccessibleName(entry.title);
        card->setAccessibleDescription(entry.description);
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        row->addWidget(glyphLabel(entry.icon, &TvlPalette::accent, 24, card));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new StyledLabel(entry.title, &TvlTextTheme::titleMedium, &TvlPalette::text, card);
        title->setObjectName(entry.name + QStringLiteral("Title"));
        auto* description = new StyledLabel(entry.description, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card);
        texts->addWidget(title);
        texts->addWidget(description);
        // The stretch gives the texts the spare width and so pushes the chevron to the card's
        // right edge.
        row->addLayout(texts, 1);
        row->addWidget(glyphLabel(QStringLiteral("chevron_right"), &TvlPalette::textMuted, 24, card));
        card->contentLayout()->addLayout(row);
        column->addWidget(card);
        // The index is captured by value, so the handler keeps its own number after the loop ends:
        // the third card holds 2 and opens the Stopwatch entry.
        connect(card, &TvlCard::clicked, this, [this, i] { openTool(i); });
    }
    // Takes up the spare height, so the cards keep to the top of a tall window.
    column->addStretch(1);
    // Set after the layout is in place, as QScrollArea requires; it also takes ownership of the
    // list.
    scroll->setWidget(list);
    pages_->setBase(scroll);
}

void ToolsScreen::openTool(int index) {
    const QList<ToolEntry>& entries = toolEntries();
    // An index outside the table does nothing, so a caller need not check it first.
    if (index < 0 || index >= entries.size()) return;
    // A new page is made on each call, so a tool opened again does not reuse the earlier widget.
    QWidget* page = entries[index].open(scope_);
    pages_->push(page);
    // The first field of a calculator takes the focus when it opens; a timer's page takes it itself.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        // The focus chain is a ring through the whole window, so widgets outside the page must be
        // skipped, and the loop ends when it comes back to the page. isVisibleTo asks whether the
        // field would show if the page did, which works even before the page is on screen.
        if (page->isAncestorOf(w) && w->inherits("QLineEdit") && w->isVisibleTo(page) && w->isEnabled()) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Reached when the page has no enabled, unhidden line edit; focus then moves to the page
    // itself instead of staying on the card.
    page->setFocus(Qt::OtherFocusReason);
}

}  // namespace tvl
