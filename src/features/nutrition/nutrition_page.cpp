#include "features/nutrition/nutrition_page.h"

#include "domain/time/date_range.h"
#include "platform/text/number_format.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/fab.h"
#include "platform/ui/labels.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/theme_host.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tvl {

namespace {

constexpr int kFabMargin = 16;

}  // namespace

StyledLabel* nutritionLabel(const QString& text, StyledLabel::Style style, StyledLabel::Role color, QWidget* parent,
                            const QString& name) {
    auto* label = new StyledLabel(text, style, color, parent);
    if (!name.isEmpty()) label->setObjectName(name);
    return label;
}

QString countedWords(int count, const QString& word) {
    return QString::number(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
}

QString dateWithYear(const QDate& date) {
    if (!date.isValid()) return {};
    return shortDate(date) + QLatin1Char(' ') + QString::number(date.year());
}

QString longDate(const QDate& date) {
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    if (!date.isValid()) return {};
    return QString::number(date.day()) + QLatin1Char(' ') + QLatin1String(months[date.month() - 1]) +
           QLatin1Char(' ') + QString::number(date.year());
}

QString wholeText(double value) { return QString::number(static_cast<qint64>(roundHalfAwayFromZero(value, 0))); }

bool popPageIfTop(QWidget* page, const QVariant& result) {
    PageStack* stack = PageStack::of(page);
    if (!stack || stack->depth() == 0 || stack->top() != page) return false;
    stack->pop(result);
    return true;
}

NutritionPage::NutritionPage(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    appBar_ = new AppBar(QString(), this);
    appBar_->setObjectName(QStringLiteral("appBar"));
    layout_->addWidget(appBar_);
}

void NutritionPage::setFab(ExtendedFab* fab) {
    fab_ = fab;
    fab_->setParent(this);
    placeFab();
}

void NutritionPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tvlPalette().background);
}

void NutritionPage::resizeEvent(QResizeEvent* event) {
    ConsumerWidget::resizeEvent(event);
    placeFab();
}

void NutritionPage::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    PageStack* stack = PageStack::of(this);
    if (stack && stack->base() != this && !appBar_->backButton()) {
        appBar_->setBackAction([this] { popPageIfTop(this); });
    }
    placeFab();
}

void NutritionPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && popPageIfTop(this)) {
        event->accept();
        return;
    }
    ConsumerWidget::keyPressEvent(event);
}

void NutritionPage::placeFab() {
    if (!fab_) return;
    const QSize hint = fab_->sizeHint();
    fab_->setGeometry(width() - hint.width() - kFabMargin, height() - hint.height() - kFabMargin, hint.width(),
                      hint.height());
    fab_->raise();
}

}  // namespace tvl
