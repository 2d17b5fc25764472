#include "features/training/training_page.h"

#include "platform/ui/app_bar.h"
#include "platform/ui/labels.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/text_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tvl {

TrainingPage::TrainingPage(ProviderScope& scope, const QString& name, QWidget* parent)
    : StatePage(scope, name, new AppBar(QString()), &TvlTextTheme::bodyLarge, parent) {
    appBar_ = static_cast<AppBar*>(topBar());
    appBar_->setObjectName(name + QStringLiteral("AppBar"));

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
    setEmptyPage(empty);
}

TrainingPage::~TrainingPage() = default;

void TrainingPage::setEmptyState(const QString& glyphName, const QString& title, const QString& text) {
    delete emptyIcon_;
    emptyIcon_ = glyphLabel(glyphName, &TvlPalette::textSubtle, 48, emptyTitle_->parentWidget());
    qobject_cast<QVBoxLayout*>(emptyTitle_->parentWidget()->layout())->insertWidget(0, emptyIcon_, 0, Qt::AlignHCenter);
    emptyTitle_->setText(title);
    emptyText_->setText(text);
}

bool TrainingPage::leave() {
    PageStack* stack = PageStack::of(this);
    if (!stack || stack->depth() == 0 || stack->top() != this) return false;
    stack->pop();
    return true;
}

void TrainingPage::showEvent(QShowEvent* event) {
    StatePage::showEvent(event);
    PageStack* stack = PageStack::of(this);
    if (stack && stack->base() != this && !appBar_->backButton()) appBar_->setBackAction([this] { leave(); });
}

}  // namespace tvl
