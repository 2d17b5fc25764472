/*
 * Switches a page between a spinner, a centred message, an optional empty notice and a scrolling
 * column. The constructor puts all but the empty notice into one stack and ends on the spinner;
 * setEmpty adds the notice, so it has to run before showEmpty. The show methods then just change
 * which page of the stack is in front. The add button belongs to no layout, so it is positioned by
 * hand when it is created and again on resize and show events.
 */
#include "features/health/health_page.h"

#include "features/health/health_widgets.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/fab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tvl {

namespace {

constexpr int kPadding = 16;
constexpr int kFabMargin = 16;

// Equal stretches above and below hold the widget at mid height, while the alignment keeps it at
// its own width instead of filling the page.
QWidget* centred(QWidget* inner, QWidget* parent, int padding) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addStretch(1);
    layout->addWidget(inner, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    inner->setParent(page);
    return page;
}

}  // namespace

HealthPage::HealthPage(ProviderScope& scope, const QString& name, QWidget* topBar, QWidget* parent)
    : ConsumerWidget(scope, parent) {
    setObjectName(name);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (topBar) {
        topBar->setParent(this);
        outer->addWidget(topBar);
    }
    auto* body = new QWidget(this);
    states_ = new QStackedLayout(body);
    outer->addWidget(body, 1);

    auto* progress = new CircularProgress(32);
    progress->setObjectName(name + QStringLiteral("Loading"));
    loading_ = centred(progress, body, kPadding);
    states_->addWidget(loading_);

    message_ = healthLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, nullptr,
                           name + QStringLiteral("Message"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    messagePage_ = centred(message_, body, 24);
    states_->addWidget(messagePage_);

    scroll_ = new QScrollArea(body);
    scroll_->setObjectName(name + QStringLiteral("Scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll_);
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(page);
    content->setMaximumWidth(880);
    // The stretches share the width about 1:100:1, so a narrow window goes almost wholly to the
    // content. Past the 880 cap the sides take the rest: at 1200 wide, 320 is left over, 160 on
    // each side.
    centre->addStretch(1);
    centre->addWidget(content, 100);
    centre->addStretch(1);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(kPadding, kPadding, kPadding, spaceForFab);
    column_->setSpacing(8);
    // Keeps a short column at the top instead of spreading its rows over the height of the
    // viewport.
    column_->setAlignment(Qt::AlignTop);
    scroll_->setWidget(page);
    states_->addWidget(scroll_);
    showLoading();
}

QString HealthPage::shownState() const {
    QWidget* shown = states_->currentWidget();
    if (shown == loading_) return QStringLiteral("loading");
    if (shown == messagePage_) return QStringLiteral("message");
    if (emptyPage_ && shown == emptyPage_) return QStringLiteral("empty");
    return QStringLiteral("content");
}

// The label keeps its last text after another state is shown, so the state is checked before that
// text is handed out.
QString HealthPage::message() const { return shownState() == QStringLiteral("message") ? message_->text() : QString(); }

// Replaces all four margins, including the bottom one the constructor set aside for the button.
void HealthPage::setColumnSpacing(const QMargins& margins, int spacing) {
    column_->setContentsMargins(margins);
    column_->setSpacing(spacing);
}

void HealthPage::setEmpty(QWidget* empty) {
    emptyPage_ = centred(empty, states_->parentWidget(), 24);
    states_->addWidget(emptyPage_);
}

void HealthPage::addFab(const QString& label, const QString& name) {
    fab_ = new ExtendedFab(icon(u"add"), label, this);
    fab_->setObjectName(name);
    placeFab();
}

void HealthPage::showLoading() { states_->setCurrentWidget(loading_); }

void HealthPage::showMessage(const QString& text) {
    message_->setText(text);
    states_->setCurrentWidget(messagePage_);
}

void HealthPage::showEmpty() { states_->setCurrentWidget(emptyPage_); }

void HealthPage::showContent() { states_->setCurrentWidget(scroll_); }

void HealthPage::resizeEvent(QResizeEvent* event) {
    ConsumerWidget::resizeEvent(event);
    placeFab();
}

void HealthPage::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    placeFab();
}

// Pins the button to the bottom right corner: on a 400 by 600 page, a 120 by 48 button lands at x
// 264, y 536. Raising it keeps it above the stacked pages, and pages without a button return at
// once.
void HealthPage::placeFab() {
    if (!fab_) return;
    const QSize hint = fab_->sizeHint();
    fab_->setGeometry(width() - hint.width() - kFabMargin, height() - hint.height() - kFabMargin, hint.width(),
                      hint.height());
    fab_->raise();
}

}  // namespace tvl
