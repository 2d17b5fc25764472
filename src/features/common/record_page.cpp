/*
 * Builds the frame of a record page: its bar, empty state, background and way back. The back
 * button is added when the page is shown above another, and both it and Escape close the page
 * through leave().
 */
#include "features/common/record_page.h"

#include "platform/ui/app_bar.h"
#include "platform/ui/empty_state.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/theme_host.h"

#include <QKeyEvent>
#include <QPainter>

namespace tvl {

RecordPage::RecordPage(ProviderScope& scope, const QString& name, const QString& title, QWidget* parent,
                       TextStyleRole messageStyle)
    : StatePage(scope, name, new AppBar(title), messageStyle, parent) {
    // The cast holds because the line above passed an AppBar as the top bar.
    appBar_ = static_cast<AppBar*>(topBar());
    appBar_->setObjectName(name + QStringLiteral("AppBar"));
    empty_ = new EmptyState(QString(), QString(), QString());
    empty_->setObjectName(name + QStringLiteral("Empty"));
    setEmptyPage(empty_);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
}

RecordPage::~RecordPage() = default;

void RecordPage::setEmptyState(const QString& glyphName, const QString& title, const QString& text) {
    empty_->setGlyph(glyphName);
    empty_->setTitle(title);
    empty_->setText(text);
}

bool RecordPage::leave() {
    PageStack* stack = PageStack::of(this);
    // A page covered by another one must not pop the stack, as that would close the other page.
    if (!stack || stack->depth() == 0 || stack->top() != this) return false;
    stack->pop();
    return true;
}

void RecordPage::showEvent(QShowEvent* event) {
    StatePage::showEvent(event);
    PageStack* stack = PageStack::of(this);
    // Checked on showing, when the page can have a stack; the backButton() test keeps later
    // showings from adding the action again.
    if (stack && stack->base() != this && !appBar_->backButton()) appBar_->setBackAction([this] { leave(); });
}

void RecordPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && appBar_->backButton() && leave()) {
        event->accept();
        return;
    }
    StatePage::keyPressEvent(event);
}

void RecordPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tvlPalette().background);
}

}  // namespace tvl
