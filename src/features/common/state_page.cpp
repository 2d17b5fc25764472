#include "features/common/state_page.h"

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
}

void StatePage::addFab(TvlIcon glyph, const QString& label, const QString& name) {
    fab_ = new ExtendedFab(glyph, label, this);
    fab_->setObjectName(name);
    fab_->floatInCorner();
}

void StatePage::showLoading() { states_->setCurrentWidget(loadingPage_); }

void StatePage::showMessage(const QString& text, bool selectable) {
    message_->setText(text);
    message_->setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                                 : Qt::NoTextInteraction);
    states_->setCurrentWidget(messagePage_);
}

void StatePage::showEmpty() {
    if (emptyPage_) states_->setCurrentWidget(emptyPage_);
}

void StatePage::showContent() { states_->setCurrentWidget(scroll_); }

}  // namespace tvl
