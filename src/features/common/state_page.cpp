#include "features/common/state_page.h"

#include "platform/ui/circular_progress.h"
#include "platform/ui/fab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

constexpr int kPadding = 16;
constexpr int kMessagePadding = 24;

// `inner` in the middle of a page. A widget that wraps text takes the page's whole width (and centres its lines
// itself): one centred by alignment would get only its preferred width while the page reserved the height of the
// full width, and its last lines would be cut off.
QWidget* centred(QWidget* inner, QWidget* parent, int padding, bool fullWidth) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addStretch(1);
    if (fullWidth) {
        layout->addWidget(inner);
    } else {
        layout->addWidget(inner, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    inner->setParent(page);
    return page;
}

}  // namespace

StatePage::StatePage(ProviderScope& scope, const QString& name, QWidget* topBar, TextStyleRole messageStyle,
                     QWidget* parent)
    : ConsumerWidget(scope, parent), topBar_(topBar) {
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
    loadingPage_ = centred(progress, body, kPadding, false);
    states_->addWidget(loadingPage_);

    message_ = new StyledLabel(QString(), messageStyle, &TvlPalette::textMuted);
    message_->setObjectName(name + QStringLiteral("Message"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    messagePage_ = centred(message_, body, kMessagePadding, true);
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
    content_ = content;
    content->setObjectName(name + QStringLiteral("Content"));
    content->setMaximumWidth(maxContentWidth);
    centre->addStretch(1);
    // The column sits at the top, as tall as its content at its width: aligning the item rather than the column's
    // own layout keeps rows that wrap (chips, flowing text) at the height they need.
    centre->addWidget(content, 100, Qt::AlignTop);
    centre->addStretch(1);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(kPadding, kPadding, kPadding, spaceForFab);
    column_->setSpacing(8);
    scroll_->setWidget(page);
    states_->addWidget(scroll_);
    showLoading();
}

StatePage::~StatePage() = default;

QString StatePage::shownState() const {
    QWidget* shown = states_->currentWidget();
    if (shown == loadingPage_) return QStringLiteral("loading");
    if (shown == messagePage_) return QStringLiteral("message");
    if (emptyPage_ && shown == emptyPage_) return QStringLiteral("empty");
    return QStringLiteral("content");
}

QString StatePage::message() const { return shownState() == QStringLiteral("message") ? message_->text() : QString(); }

void StatePage::setColumnSpacing(const QMargins& margins, int spacing) {
    column_->setContentsMargins(margins);
    column_->setSpacing(spacing);
}

void StatePage::setBottomSpace(int px) {
    const QMargins m = column_->contentsMargins();
    column_->setContentsMargins(m.left(), m.top(), m.right(), px);
}

void StatePage::setMaxContentWidth(int px) { content_->setMaximumWidth(px); }

void StatePage::setEmptyPage(QWidget* empty) {
    const bool shown = emptyPage_ && states_->currentWidget() == emptyPage_;
    if (emptyPage_) {
        states_->removeWidget(emptyPage_);
        emptyPage_->deleteLater();
    }
    emptyPage_ = centred(empty, states_->parentWidget(), kMessagePadding, true);
    states_->addWidget(emptyPage_);
    if (shown) states_->setCurrentWidget(emptyPage_);
    keepClearOfFab();
}

void StatePage::addFab(TvlIcon glyph, const QString& label, const QString& name) {
    auto* fab = new ExtendedFab(glyph, label, this);
    fab->setObjectName(name);
    setFab(fab);
}

void StatePage::setFab(ExtendedFab* fab) {
    fab_ = fab;
    fab_->setParent(this);
    fab_->floatInCorner();
}

void StatePage::addAboveStates(QWidget* widget) {
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->insertWidget(outer->indexOf(states_->parentWidget()), widget);
}

void StatePage::showLoading() { states_->setCurrentWidget(loadingPage_); }

void StatePage::showMessage(const QString& text, bool selectable) {
    message_->setText(text);
    message_->setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                                 : Qt::NoTextInteraction);
    states_->setCurrentWidget(messagePage_);
}

void StatePage::showEmpty() {
    keepClearOfFab();
    if (emptyPage_) states_->setCurrentWidget(emptyPage_);
}

void StatePage::showContent() { states_->setCurrentWidget(scroll_); }

void StatePage::showContent(QWidget* content) {
    const int scrolled = scroll_->verticalScrollBar()->value();
    if (madeContent_) retireWidget(madeContent_);
    content->setParent(content_);
    column_->addWidget(content);
    madeContent_ = content;
    showContent();
    // Laid out at the column's width now, not once the event loop turns: a row never shows first at its own narrower
    // width, its texts cut.
    content->show();
    column_->activate();
    scroll_->verticalScrollBar()->setValue(scrolled);
}

void StatePage::keepClearOfFab() {
    if (!fab_) return;
    // The message and the empty state do not scroll: they keep clear of the button's row, which grows with the
    // text scale.
    for (QWidget* page : {messagePage_, emptyPage_}) {
        if (!page) continue;
        QMargins margins = page->layout()->contentsMargins();
        margins.setBottom(std::max(kMessagePadding, fab_->roomTaken() + ExtendedFab::margin));
        page->layout()->setContentsMargins(margins);
    }
}

}  // namespace tvl
