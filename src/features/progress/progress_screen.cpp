/*
 * Puts the five progress tabs behind one tab bar and shows the body figures in a clickable header.
 * ProgressScreen makes a tab's page the first time it is selected and keeps it, whereas the
 * floating button is replaced at every selection. Pages other than the measurements come from
 * factories in ProgressTabs, so this code needs no knowledge of their classes. BodyMetricsHeader
 * keeps the last snapshot it displayed and passes that same one to the explainer when opened.
 * createProgressDestination() wraps the screen in a PageStack, onto which the explainer can be
 * pushed.
 */
#include "features/progress/progress_screen.h"

#include "features/progress/body_metrics_explainer.h"
#include "features/progress/measurements_tab.h"
#include "features/progress/progress_layout.h"
#include "platform/text/number_format.h"
#include "platform/ui/card.h"
#include "platform/ui/fab.h"
#include "platform/ui/focus_visibility.h"
#include "platform/ui/labels.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/tab_bar.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/progress/progress_providers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tvl {

namespace {

// The order must agree with the tab constants used in showTab(), and the number of labels decides
// how many holders the constructor makes.
const QStringList& tabLabels() {
    static const QStringList labels{QStringLiteral("Measurements"), QStringLiteral("Photos"), QStringLiteral("Goals"),
                                    QStringLiteral("Lab results"), QStringLiteral("Medical")};
    return labels;
}

// A tab whose screen the composition root did not hand in.
QWidget* blankPage() {
    // Being a real widget, it fills the tab's slot in made_, so showTab() does not try to make
    // that page again.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("blankTab"));
    return page;
}

// One of the header's three figures: a caption over the value and its unit.
QWidget* figure(const QString& caption, QLabel*& value, QWidget* parent) {
    // The value label is handed back through the reference so that rebuild() can fill it later.
    // The object name comes from the caption: "BMI" gives "figure_bmi".
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new StyledLabel(caption, &TvlTextTheme::labelSmall, &TvlPalette::textMuted, box));
    value = new StyledLabel(QString(), &TvlTextTheme::titleMedium, &TvlPalette::text, box);
    value->setWordWrap(false);
    value->setObjectName(QStringLiteral("figure_") + caption.toLower());
    column->addWidget(value);
    return box;
}

// A figure that is not known becomes a dash, without a unit. BMI is asked for with one decimal and
// no unit, BMR and TDEE with none and "kcal".
QString figureText(const std::optional<Estimated<double>>& value, int decimals, bool withUnit) {
    if (!value) return QStringLiteral("—");
    QString text = formatFixed(value->value, decimals);
    if (withUnit) text += QStringLiteral(" kcal");
    return text;
}

}  // namespace

// --- ProgressScreen --------------------------------------------------------------------------------------------

ProgressScreen::ProgressScreen(ProviderScope& scope, ProgressTabs tabs, QWidget* parent)
    : QWidget(parent),
      scope_(scope),
      tabs_(std::move(tabs)),
      tabBar_(new TvlTabBar(tabLabels(), this)),
      pages_(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("progressScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabBar_);
    layout->addWidget(pages_, 1);
    // Every tab gets an empty holder at once, so an index means the same in the bar, in pages_ and
    // in made_ even though the pages are made later and in whatever order they are visited.
    for (int i = 0; i < tabLabels().size(); ++i) {
        made_.append(nullptr);
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("tabHolder_%1").arg(i));
        auto* l = new QVBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        pages_->addWidget(holder);
    }
    connect(tabBar_, &TvlTabBar::currentChanged, this, &ProgressScreen::showTab);
    // Called directly so that the first page exists without waiting for a change signal from the
    // bar.
    showTab(0);
}

ProgressScreen::~ProgressScreen() = default;

int ProgressScreen::currentTab() const { return tabBar_->currentIndex(); }

// Goes through the bar, whose signal leads to showTab(), so the highlighted tab and the visible
// page stay together.
void ProgressScreen::setCurrentTab(int index) { tabBar_->setCurrentIndex(index); }

// Null for a tab that has not been selected yet and for an index out of range.
QWidget* ProgressScreen::page(int index) const { return made_.value(index); }

// An index outside the tabs is ignored. Otherwise the page is made if needed and brought to the
// front, and then the floating button is exchanged.
void ProgressScreen::showTab(int index) {
    if (index < 0 || index >= made_.size()) return;
    if (!made_[index]) {
        QWidget* made = nullptr;
        // An empty factory yields null, which the blank page replaces below.
        const auto from = [&](const ProgressTabs::Page& make) { return make ? make(scope_) : nullptr; };
        switch (index) {
        case measurements: made = new MeasurementsTab(scope_); break;
        case photos: made = from(tabs_.photos); break;
        case goals: made = from(tabs_.goals); break;
        case labs: made = from(tabs_.labs); break;
        case medical: made = from(tabs_.medical); break;
        default: break;
        }
        if (!made) made = blankPage();
        made_[index] = made;
        // Adding the page to the holder's layout also makes the holder its parent, which then owns
        // it.
        pages_->widget(index)->layout()->addWidget(made);
    }
    pages_->setCurrentIndex(index);

    // The floating button belongs to the tab: a new one each time its tab is selected.
    if (fab_) {
        // deleteLater() acts only once control is back in the event loop, so the old button is
        // hidden now to keep it from showing together with the new one.
        fab_->hide();
        fab_->deleteLater();
    }
    fab_ = nullptr;
    if (index == photos && tabs_.addPhotoButton) {
        fab_ = tabs_.addPhotoButton(scope_);
    } else if (index == goals) {
        auto* newGoal = new ExtendedFab(icon(u"flag"), QStringLiteral("New goal"));
        newGoal->setObjectName(QStringLiteral("newGoalButton"));
        connect(newGoal, &QAbstractButton::clicked, this, [this] {
            if (tabs_.openGoalSheet) tabs_.openGoalSheet(scope_, this);
        });
        fab_ = newGoal;
    }
    if (fab_) {
        // The buttons are made without a parent. setParent() leaves a widget hidden, so show() has
        // to come after it. Only an ExtendedFab can place itself in the corner.
        fab_->setParent(this);
        fab_->show();
        if (auto* floating = qobject_cast<ExtendedFab*>(fab_.data())) floating->floatInCorner();
    }
}

// --- BodyMetricsHeader -----------------------------------------------------------------------------------------

BodyMetricsHeader::BodyMetricsHeader(ProviderScope& scope, QWidget* parent)
    : ConsumerWidget(scope, parent),
      line_(new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this)),
      card_(new TvlCard(this)) {
    setObjectName(QStringLiteral("bodyMetricsHeader"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    line_->setObjectName(QStringLiteral("bodyMetricsMissing"));
    // The line and the card let mouse events through, so a click anywhere on them reaches the
    // header, which handles it in mouseReleaseEvent().
    line_->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The cast holds because the initializer list creates card_ as a TvlCard.
    auto* card = static_cast<TvlCard*>(card_);
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // Equal stretches give the three figures the same share of the width, while the help mark
    // takes only the room it needs.
    row->addWidget(figure(QStringLiteral("BMI"), bmi_, card_), 1);
    row->addWidget(figure(QStringLiteral("BMR"), bmr_, card_), 1);
    row->addWidget(figure(QStringLiteral("TDEE"), tdee_, card_), 1);
    row->addWidget(glyphLabel(QStringLiteral("help_outline"), &TvlPalette::textMuted, 18, card_), 0, Qt::AlignTop);
    card->contentLayout()->addLayout(row);
    formula_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card_);
    formula_->setObjectName(QStringLiteral("bodyMetricsFormula"));
    card->contentLayout()->addWidget(formula_);

    auto* layout = new QVBoxLayout(this);
    // These 2 pixels stay free for the focus outline, which would otherwise lie under the card.
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(line_);
    layout->addWidget(card_);
    rebuild();
}

// Joins the missing items as in a sentence: height alone stays "height", while height, weight and
// age become "height, weight and age". The last item is kept out of the comma join and added after
// "and".
QString BodyMetricsHeader::missingLine(const QStringList& missing) {
    if (missing.isEmpty()) return QStringLiteral("BMI, BMR and TDEE appear here once there is enough recorded.");
    QString joined = missing.last();
    if (missing.size() > 1) joined = missing.first(missing.size() - 1).join(QStringLiteral(", ")) +
                                     QStringLiteral(" and ") + missing.last();
    return QStringLiteral("BMI, BMR and TDEE need ") + joined + QStringLiteral(". Tap to read what they are.");
}

QString BodyMetricsHeader::formulaLine(const BodySnapshot& s) {
    return BmrFormulas::label(s.formula) + QStringLiteral(" · ×") +
           shortestRoundTrip(ActivityLevels::multiplier(s.activity)) + QStringLiteral(" for ") +
           ActivityLevels::label(s.activity).toLower();
}

// Either BMI or BMR is enough to show the card; a figure still missing appears in it as a dash.
// Without both, the line naming what is needed takes the card's place. The accessible name follows
// whichever is visible.
void BodyMetricsHeader::rebuild() {
    shown_ = watch(bodySnapshotProvider);
    const bool figures = shown_.bmi || shown_.bmr;
    line_->setVisible(!figures);
    card_->setVisible(figures);
    if (!figures) {
        line_->setText(missingLine(shown_.missing));
        setAccessibleName(line_->text());
        return;
    }
    bmi_->setText(figureText(shown_.bmi, 1, false));
    bmr_->setText(figureText(shown_.bmr, 0, true));
    tdee_->setText(figureText(shown_.tdee, 0, true));
    formula_->setText(formulaLine(shown_));
    // Read from the labels, so this must follow the setText calls. Passing all three texts to one
    // arg() call fills the places together, so a percent sign in one text cannot be taken for a
    // place.
    setAccessibleName(QStringLiteral("BMI %1, BMR %2, TDEE %3").arg(bmi_->text(), bmr_->text(), tdee_->text()));
}

// Works on a copy, so a rebuild set off by a receiver of the signal cannot change what the
// explainer shows. The signal is sent even when there is no PageStack to push onto.
void BodyMetricsHeader::open() {
    const BodySnapshot snapshot = shown_;
    Q_EMIT opened(snapshot);
    if (PageStack* stack = PageStack::of(this)) stack->push(new BodyMetricsExplainerScreen(snapshot));
}

void BodyMetricsHeader::mouseReleaseEvent(QMouseEvent* event) {
    // The release must still be inside the header, so dragging off before letting go cancels the
    // click.
    if (rect().contains(event->position().toPoint()) && event->button() == Qt::LeftButton) open();
    ConsumerWidget::mouseReleaseEvent(event);
}

void BodyMetricsHeader::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        open();
        // Accepting the key keeps it from travelling on to the parent widgets.
        event->accept();
        return;
    }
    ConsumerWidget::keyPressEvent(event);
}

void BodyMetricsHeader::paintEvent(QPaintEvent* event) {
    ConsumerWidget::paintEvent(event);
    if (!showsFocus(*this)) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tvlPalette().accent, 2));
    // The pen is 2 wide and centred on a rectangle inset by 1, so the outline covers the outer 2
    // pixels and is not cut off at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), TvlCard::radius, TvlCard::radius);
}

// The screen is created without a parent and handed to the stack as its base page. Tabs inside it
// find this stack through PageStack::of() when they open another page.
QWidget* createProgressDestination(ProviderScope& scope, ProgressTabs tabs, QWidget* parent) {
    auto* stack = new PageStack(parent);
    stack->setObjectName(QStringLiteral("screen_progress"));
    stack->setBase(new ProgressScreen(scope, std::move(tabs)));
    return stack;
}

}  // namespace tvl
