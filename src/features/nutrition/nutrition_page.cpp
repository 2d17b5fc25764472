#include "features/nutrition/nutrition_page.h"

#include "domain/time/date_range.h"
#include "platform/text/number_format.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/fab.h"
#include "platform/ui/labels.h"
#include "platform/ui/number_field.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/theme_host.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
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
    if (!date.isValid()) return {};
    return QString::number(date.day()) + QLatin1Char(' ') + monthName(date.month()) +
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

ElidedBodyLabel::ElidedBodyLabel(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    setToolTip(text_);
    setAccessibleName(text_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QObject::connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        updateGeometry();
        update();
    });
}

QSize ElidedBodyLabel::sizeHint() const {
    const QFont f = ThemeHost::instance().font(tvlText().bodyMedium);
    return {textWidth(f, text_), ThemeHost::instance().lineHeight(tvlText().bodyMedium)};
}

QSize ElidedBodyLabel::minimumSizeHint() const {
    const QFont f = ThemeHost::instance().font(tvlText().bodyMedium);
    return {QFontMetrics(f).horizontalAdvance(QStringLiteral("Mm…")), QFontMetrics(f).height()};
}

void ElidedBodyLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFont f = ThemeHost::instance().font(tvlText().bodyMedium);
    p.setFont(f);
    p.setPen(isEnabled() ? tvlPalette().text : tvlPalette().textSubtle);
    const QString shown = QFontMetrics(f).elidedText(text_, Qt::ElideRight, width());
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

PlanFigureField::PlanFigureField(double maximum, bool wholeOnly, QWidget* parent)
    : QWidget(parent), maximum_(maximum), wholeOnly_(wholeOnly) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    field_ = new NumberField(wholeOnly ? NumberField::Mode::integer : NumberField::Mode::decimal, this);
    field_->setMaxLength(maxChars);
    column->addWidget(field_);
    message_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::danger, this);
    message_->setObjectName(QStringLiteral("fieldMessage"));
    message_->hide();
    column->addWidget(message_);
    connect(field_, &QLineEdit::textEdited, this, [this] {
        if (message_->isVisible()) read();
    });
}

PlanFigureField::Reading PlanFigureField::read() {
    const QString text = field_->text().trimmed();
    Reading r;
    QString problem;
    static const QRegularExpression plainNumber(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    static const QRegularExpression plainWhole(QStringLiteral("^[0-9]+$"));
    if (!text.isEmpty()) {
        // Checked as text first, so nothing out of bounds or non-finite ever reaches a conversion.
        if (text.size() > maxChars || !(wholeOnly_ ? plainWhole : plainNumber).match(text).hasMatch()) {
            problem = wholeOnly_ ? QStringLiteral("Type a whole number, such as 2000.")
                                 : QStringLiteral("Type a number, such as 2000.");
        } else {
            const double value = text.toDouble();
            if (value > maximum_) {
                problem = QStringLiteral("Type a number no larger than ") + wholeText(maximum_) + QLatin1Char('.');
            } else {
                r.value = value;
            }
        }
    }
    r.ok = problem.isEmpty();
    setFieldError(*field_, !r.ok);
    message_->setText(problem);
    message_->setVisible(!r.ok);
    return r;
}

}  // namespace tvl
