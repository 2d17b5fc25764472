#include "app/startup_pages.h"

#include "platform/ui/brand_mark.h"
#include "platform/ui/icons.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/theme_host.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tvl {

namespace {

void paintBackground(QWidget* w) {
    QPainter p(w);
    p.fillRect(w->rect(), tvlPalette().background);
}

void colour(QLabel* label, const QColor& c) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}

QLabel* plainLabel(const QString& text, QWidget* parent, const char* name) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

}  // namespace

// --- SplashPage ----------------------------------------------------------------------------------------------------

SplashPage::SplashPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("splashPage"));
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    column->addWidget(createBrandMark(QStringLiteral(":/assets/brand/tvl_mark_256.png"), 96, 72, this), 0,
                      Qt::AlignHCenter);
    column->addSpacing(24);
    bar_ = new LinearProgress(this);
    bar_->setObjectName(QStringLiteral("splashProgress"));
    bar_->setFixedSize(160, 3);
    bar_->setValue(std::nullopt);
    column->addWidget(bar_, 0, Qt::AlignHCenter);
    gap_ = new QWidget(this);
    gap_->setFixedHeight(16);
    column->addWidget(gap_);
    messageLabel_ = plainLabel(QString(), this, "splashMessage");
    messageLabel_->setAlignment(Qt::AlignHCenter);
    column->addWidget(messageLabel_, 0, Qt::AlignHCenter);
    outer->addLayout(column);
    outer->addStretch(1);
    setMessage(std::nullopt);
    setBarLabel(QStringLiteral("Starting Tarvolin"));
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, &SplashPage::restyle);
    restyle();
}

void SplashPage::setProgress(std::optional<double> fraction) {
    bar_->setValue(fraction && *fraction > 0 ? fraction : std::nullopt);
}

void SplashPage::setMessage(std::optional<QString> message) {
    message_ = std::move(message);
    messageLabel_->setText(message_.value_or(QString()));
    messageLabel_->setVisible(message_.has_value());
    gap_->setVisible(message_.has_value());
}

void SplashPage::setBarLabel(const QString& label) { bar_->setAccessibleName(label); }

void SplashPage::restyle() {
    const ThemeHost& host = ThemeHost::instance();
    messageLabel_->setFont(host.font(host.text().bodySmall));
    colour(messageLabel_, host.palette().textMuted);
    update();
}

void SplashPage::paintEvent(QPaintEvent*) { paintBackground(this); }

// --- StartupFailurePage --------------------------------------------------------------------------------------------

StartupFailurePage::StartupFailurePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("startupFailurePage"));
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* block = new QWidget(this);
    block->setMaximumWidth(560);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);
    icon_ = plainLabel(QString(), block, "failureIcon");
    icon_->setFixedSize(40, 40);
    column->addWidget(icon_);
    column->addSpacing(16);
    title_ = plainLabel(QStringLiteral("Tarvolin could not open its database"), block, "failureTitle");
    title_->setWordWrap(true);
    column->addWidget(title_);
    column->addSpacing(12);
    body_ = plainLabel(QStringLiteral("Your data has not been changed or deleted. This usually means the application "
                                      "data folder is not writable, or another copy of Tarvolin is already running."),
                       block, "failureBody");
    body_->setWordWrap(true);
    column->addWidget(body_);
    column->addSpacing(20);
    advice_ = plainLabel(QStringLiteral("Try closing any other copy and restarting. If it keeps happening, restore "
                                        "your most recent backup."),
                         block, "failureAdvice");
    advice_->setWordWrap(true);
    column->addWidget(advice_);
    outer->addWidget(block, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, &StartupFailurePage::restyle);
    restyle();
}

void StartupFailurePage::restyle() {
    const ThemeHost& host = ThemeHost::instance();
    const TvlPalette& p = host.palette();
    title_->setFont(host.font(host.text().headlineSmall));
    colour(title_, p.text);
    body_->setFont(host.font(host.text().bodyLarge));
    colour(body_, p.textMuted);
    advice_->setFont(host.font(host.text().bodyMedium));
    colour(advice_, p.text);
    icon_->setPixmap(iconPixmap(icon(u"error_outline"), p.danger, 40, devicePixelRatioF()));
    update();
}

void StartupFailurePage::paintEvent(QPaintEvent*) { paintBackground(this); }

}  // namespace tvl
