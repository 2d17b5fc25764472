#include "features/training/training_page.h"

#include "platform/ui/app_bar.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/fab.h"
#include "platform/ui/labels.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/text_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tvl {

namespace {

constexpr int kFabMargin = 16;
constexpr int kPadding = 16;
constexpr int kMessagePadding = 24;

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

TrainingPage::TrainingPage(ProviderScope& scope, const QString& name, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(name);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    appBar_ = new AppBar(QString(), this);
    appBar_->setObjectName(name + QStringLiteral("AppBar"));
    outer->addWidget(appBar_);

    auto* body = new QWidget(this);
    states_ = new QStackedLayout(body);
    outer->addWidget(body, 1);

    progress_ = new CircularProgress(32);
    progress_->setObjectName(name + QStringLiteral("Loading"));
    loadingPage_ = centred(progress_, body, kPadding);
    states_->addWidget(loadingPage_);

    message_ = new StyledLabel(QString(), &TvlTextTheme::bodyLarge, &TvlPalette::textMuted);
    message_->setObjectName(name + QStringLiteral("Message"));
    message_->setAlignment(Qt::AlignCenter);
    messagePage_ = centred(message_, body, kMessagePadding);
    states_->addWidget(messagePage_);

    auto* empty = new QWidget;
    empty->setObjectName(name + QStringLiteral("Empty"));
    empty->setMaximumWidth(520);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(8);
    emptyIcon_ = glyphLabel(QString(), &TvlPalette::textSubtle, 48, empty);
    emptyColumn->addWidget(emptyIcon_, 0, Qt::AlignHCenter);
    emptyTitle_ = new StyledLabel(QString(), &TvlTextTheme::titleLarge, &TvlPalette::text, empty);
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle_);
    emptyText_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, empty);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText_);
    emptyPage_ = centred(empty, body, kMessagePadding);
    states_->addWidget(emptyPage_);

    scroll_ = new QScrollArea(body);
    scroll_->setObjectName(name + QStringLiteral("Scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll_);
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(page);
    content->setObjectName(name + QStringLiteral("Content"));
    content->setMaximumWidth(maxContentWidth);
    centre->addStretch(1);
    centre->addWidget(content, 100);
    centre->addStretch(1);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(kPadding, kPadding, kPadding, spaceForFab);
    column_->setSpacing(8);
    column_->setAlignment(Qt::AlignTop);
    scroll_->setWidget(page);
    states_->addWidget(scroll_);
    showLoading();
}

TrainingPage::~TrainingPage() = default;

QString TrainingPage::shownState() const {
    QWidget* shown = states_->currentWidget();
    if (shown == loadingPage_) return QStringLiteral("loading");
    if (shown == messagePage_) return QStringLiteral("message");
    if (shown == emptyPage_) return QStringLiteral("empty");
    return QStringLiteral("content");
}

QString TrainingPage::message() const { return shownState() == QStringLiteral("message") ? message_->text() : QString(); }

void TrainingPage::setBottomSpace(int px) {
    const QMargins m = column_->contentsMargins();
    column_->setContentsMargins(m.left(), m.top(), m.right(), px);
}

void TrainingPage::setEmptyState(const QString& glyphName, const QString& title, const QString& text) {
    delete emptyIcon_;
    emptyIcon_ = glyphLabel(glyphName, &TvlPalette::textSubtle, 48, emptyTitle_->parentWidget());
    qobject_cast<QVBoxLayout*>(emptyTitle_->parentWidget()->layout())->insertWidget(0, emptyIcon_, 0, Qt::AlignHCenter);
    emptyTitle_->setText(title);
    emptyText_->setText(text);
}

void TrainingPage::addFab(TvlIcon glyph, const QString& label, const QString& name) {
    fab_ = new ExtendedFab(glyph, label, this);
    fab_->setObjectName(name);
    placeFab();
}

void TrainingPage::showLoading() {
    states_->setCurrentWidget(loadingPage_);
}

void TrainingPage::showMessage(const QString& text, bool selectable) {
    message_->setText(text);
    message_->setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                                 : Qt::NoTextInteraction);
    states_->setCurrentWidget(messagePage_);
}

void TrainingPage::showEmpty() { states_->setCurrentWidget(emptyPage_); }

void TrainingPage::showContent() { states_->setCurrentWidget(scroll_); }

bool TrainingPage::leave() {
    PageStack* stack = PageStack::of(this);
    if (!stack || stack->depth() == 0 || stack->top() != this) return false;
    stack->pop();
    return true;
}

void TrainingPage::resizeEvent(QResizeEvent* event) {
    ConsumerWidget::resizeEvent(event);
    placeFab();
}

void TrainingPage::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    PageStack* stack = PageStack::of(this);
    if (stack && stack->base() != this && !appBar_->backButton()) appBar_->setBackAction([this] { leave(); });
    placeFab();
}

void TrainingPage::placeFab() {
    if (!fab_) return;
    const QSize hint = fab_->sizeHint();
    fab_->setGeometry(width() - hint.width() - kFabMargin, height() - hint.height() - kFabMargin, hint.width(),
                      hint.height());
    fab_->raise();
}

}  // namespace tvl
