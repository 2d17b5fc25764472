/*
 * Builds the app bar and empty state that plan and gym pages share, and ties the back arrow to the
 * page stack the page sits on.
 */
#include "features/training/training_page.h"

#include "platform/ui/app_bar.h"
#include "platform/ui/empty_state.h"
#include "platform/ui/labels.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/text_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tvl {

TrainingPage::TrainingPage(ProviderScope& scope, const QString& name, QWidget* parent)
    : StatePage(scope, name, new AppBar(QString()), &TvlTextTheme::bodyLarge, parent) {
    // The cast relies on the bar handed to StatePage above being an AppBar.
    appBar_ = static_cast<AppBar*>(topBar());
    appBar_->setObjectName(name + QStringLiteral("AppBar"));

    empty_ = new EmptyState(QString(), QString(), QString());
    empty_->setObjectName(name + QStringLiteral("Empty"));
    setEmptyPage(empty_);
}

TrainingPage::~TrainingPage() = default;

void TrainingPage::setEmptyState(const QString& glyphName, const QString& title, const QString& text) {
    empty_->setGlyph(glyphName);
    empty_->setTitle(title);
    empty_->setText(text);
}

bool TrainingPage::leave() {
    PageStack* stack = PageStack::of(this);
    // Only the top page may pop, otherwise the stack would close another page in its place.
    if (!stack || stack->depth() == 0 || stack->top() != this) return false;
    stack->pop();
    return true;
}

void TrainingPage::showEvent(QShowEvent* event) {
    StatePage::showEvent(event);
    PageStack* stack = PageStack::of(this);
    // Decided on showing, since the constructor may run before the page is on a stack; the
    // backButton check keeps later shows from adding the action again.
    if (stack && stack->base() != this && !appBar_->backButton()) appBar_->setBackAction([this] { leave(); });
}

}  // namespace tvl
