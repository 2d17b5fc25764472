#include "features/onboarding/onboarding_screen.h"

#include "core/theme/tvl_theme.h"
#include "features/common/write_action.h"
#include "features/onboarding/finish_step.h"
#include "features/onboarding/measurements_step.h"
#include "features/onboarding/onboarding_widgets.h"
#include "features/onboarding/privacy_step.h"
#include "features/onboarding/profile_step.h"
#include "features/onboarding/tint_box.h"
#include "features/onboarding/welcome_step.h"
#include "features/onboarding/workspace_step.h"
#include "platform/ui/brand_mark.h"
#include "platform/ui/breakpoint.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/section_label.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tvl {

namespace {

OnboardingStepView* createStep(const OnboardingDraft& d, OnboardingController& c, QWidget* parent) {
    switch (d.step) {
        case OnboardingStep::welcome: return new WelcomeStep(parent);
        case OnboardingStep::workspace: return new WorkspaceStep(c, parent);
        case OnboardingStep::profile: return new ProfileStep(c, d, parent);
        case OnboardingStep::measurements: return new MeasurementsStep(c, parent);
        case OnboardingStep::privacy: return new PrivacyStep(parent);
        case OnboardingStep::finish: return new FinishStep(parent);
    }
    return new WelcomeStep(parent);
}

}  // namespace

OnboardingScreen::OnboardingScreen(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("onboardingScreen"));
    const TvlPalette& p = theme().palette();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Progress header.
    auto* header = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(20, 14, 20, 0);
    headerColumn->setSpacing(10);
    auto* headerRow = new QHBoxLayout();
    headerRow->setSpacing(10);
    headerRow->addWidget(createBrandMark(QStringLiteral(":/assets/brand/tvl_mark_48.png"), 24, 22, header));
    productName_ = new SectionLabel(QStringLiteral("TARVOLIN"), header);
    headerRow->addWidget(productName_, 1);
    stepCount_ = textLabel(QString(), theme().text().labelMedium, p.textMuted, header, QStringLiteral("stepCount"));
    stepCount_->setWordWrap(false);
    headerRow->addWidget(stepCount_);
    headerColumn->addLayout(headerRow);
    progress_ = new LinearProgress(header);
    progress_->setObjectName(QStringLiteral("setupProgress"));
    progress_->setFixedHeight(4);
    progress_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    headerColumn->addWidget(progress_);
    column->addWidget(header);

    // The step, centred and at most 560 wide, scrolling when it does not fit.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("onboardingScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget();
    auto* pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(16, 24, 16, 24);
    stepHolder_ = new QWidget(page);
    stepHolder_->setMaximumWidth(560);
    auto* holderLayout = new QVBoxLayout(stepHolder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    pageRow->addWidget(stepHolder_, 1, Qt::AlignTop);
    scroll_->setWidget(page);
    column->addWidget(scroll_, 1);

    // Error banner after a failed save.
    errorBanner_ = new TintBox([] { return withAlpha(theme().palette().danger, 0.12); },
                               [] { return theme().palette().danger; }, 1, 10, this);
    errorBanner_->setObjectName(QStringLiteral("onboardingError"));
    auto* bannerRow = new QHBoxLayout(errorBanner_);
    bannerRow->setContentsMargins(14, 10, 14, 10);
    bannerRow->setSpacing(10);
    bannerRow->addWidget(glyphLabel(QStringLiteral("error_outline"), p.danger, 20, errorBanner_), 0, Qt::AlignTop);
    errorText_ = textLabel(kOnboardingSaveFailedMessage, theme().text().bodyMedium, p.text, errorBanner_);
    bannerRow->addWidget(errorText_, 1);
    auto* bannerHolder = new QHBoxLayout();
    bannerHolder->setContentsMargins(16, 0, 16, 12);
    bannerHolder->addWidget(errorBanner_);
    column->addLayout(bannerHolder);

    // Navigation bar, with a line above it.
    navBar_ = new QWidget(this);
    navBar_->setObjectName(QStringLiteral("onboardingNav"));
    auto* navColumn = new QVBoxLayout(navBar_);
    navColumn->setContentsMargins(0, 0, 0, 0);
    navColumn->setSpacing(0);
    auto* line = new QFrame(navBar_);
    line->setProperty("tvlRole", QStringLiteral("hdivider"));
    line->setFixedHeight(1);
    navColumn->addWidget(line);
    auto* nav = new QHBoxLayout();
    nav->setContentsMargins(16, 12, 16, 12);
    nav->setSpacing(8);
    back_ = new QPushButton(QStringLiteral("Back"), navBar_);
    back_->setObjectName(QStringLiteral("backButton"));
    back_->setProperty("tvlVariant", QStringLiteral("text"));
    skip_ = new QPushButton(QStringLiteral("Skip for now"), navBar_);
    skip_->setObjectName(QStringLiteral("skipButton"));
    skip_->setProperty("tvlVariant", QStringLiteral("text"));
    primary_ = new QPushButton(navBar_);
    primary_->setObjectName(QStringLiteral("primaryButton"));
    primary_->setLayoutDirection(Qt::RightToLeft);  // the arrow or check after the text
    nav->addWidget(back_);
    nav->addStretch(1);
    nav->addWidget(skip_);
    nav->addWidget(primary_);
    navColumn->addLayout(nav);
    column->addWidget(navBar_);

    spinner_ = new QTimer(this);
    spinner_->setInterval(50);
    connect(spinner_, &QTimer::timeout, this, [this] {
        spinnerAngle_ = (spinnerAngle_ + 30) % 360;
        updateSpinner();
    });
    connect(back_, &QPushButton::clicked, this, [this] { controller().back(); });
    connect(skip_, &QPushButton::clicked, this, [this] { controller().next(); });
    connect(primary_, &QPushButton::clicked, this, [this] {
        if (read(onboardingProvider).step == OnboardingStep::finish) {
            // The banner says that the save failed; the snack bar says why.
            runAction(OverlayHost::of(this), {navBar_}, [this] { return controller().submit(); });
        } else {
            controller().next();
        }
    });
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, &OnboardingScreen::restyle);
    rebuild();
}

void OnboardingScreen::rebuild() {
    const OnboardingDraft& d = watch(onboardingProvider);
    const int n = static_cast<int>(d.step) + 1;
    stepCount_->setText(QStringLiteral("Step %1 of %2").arg(n).arg(kOnboardingStepCount));
    progress_->setValue(double(n) / kOnboardingStepCount);
    progress_->setAccessibleName(QStringLiteral("Setup progress: step %1 of %2").arg(n).arg(kOnboardingStepCount));
    if (shownStep_ != d.step) showStep(d);
    stepView_->refresh(d);

    errorBanner_->setVisible(d.errorMessage.has_value());
    back_->setVisible(d.step != OnboardingStep::welcome);
    back_->setEnabled(!d.saving);
    skip_->setVisible(d.step == OnboardingStep::measurements);
    skip_->setEnabled(!d.saving);
    const bool finish = d.step == OnboardingStep::finish;
    if (finish) {
        primary_->setText(d.saving ? QStringLiteral("Saving\u2026") : QStringLiteral("Finish setup"));
        primary_->setEnabled(!d.saving);
    } else {
        primary_->setText(QStringLiteral("Continue"));
        primary_->setEnabled(d.canAdvance());
    }
    if (d.saving && finish) {
        if (!spinner_->isActive()) spinner_->start();
    } else {
        spinner_->stop();
    }
    restyle();
}

void OnboardingScreen::showStep(const OnboardingDraft& d) {
    shownStep_ = d.step;
    QWidget* old = stepView_;
    stepView_ = createStep(d, controller(), stepHolder_);
    stepHolder_->layout()->addWidget(stepView_);
    if (old) {
        old->hide();
        old->deleteLater();
        // The new step fades in over the old one's place.
        auto* effect = new QGraphicsOpacityEffect(stepView_);
        stepView_->setGraphicsEffect(effect);
        auto* fade = new QPropertyAnimation(effect, "opacity", stepView_);
        fade->setDuration(160);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        QPointer<OnboardingStepView> view(stepView_);
        connect(fade, &QPropertyAnimation::finished, stepView_, [view] {
            if (view) view->setGraphicsEffect(nullptr);
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    stepView_->show();
    scroll_->verticalScrollBar();
}

void OnboardingScreen::updateSpinner() {
    const TvlPalette& p = theme().palette();
    const qreal dpr = devicePixelRatioF();
    QPixmap pm(QSize(16, 16) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(p.textSubtle, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(1, 1, 14, 14), -spinnerAngle_ * 16, 270 * 16);
    painter.end();
    primary_->setIcon(QIcon(pm));
}

void OnboardingScreen::restyle() {
    const TvlPalette& p = theme().palette();
    const OnboardingDraft& d = read(onboardingProvider);
    if (d.step == OnboardingStep::finish) {
        if (d.saving) {
            updateSpinner();
        } else {
            primary_->setIcon(qicon(icon(u"check"), p.onAccent));
        }
    } else {
        primary_->setIcon(qicon(icon(u"arrow_forward"), primary_->isEnabled() ? p.onAccent : p.textSubtle));
    }
    back_->setIcon(qicon(icon(u"arrow_back"), p.accent));
    update();
}

void OnboardingScreen::resizeEvent(QResizeEvent* event) {
    ConsumerWidget::resizeEvent(event);
    const int inset = TvlBreakpoints::pageInset(TvlBreakpoints::of(this));
    scroll_->widget()->layout()->setContentsMargins(inset, 24, inset, 24);
}

void OnboardingScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), theme().palette().background);
}

}  // namespace tvl
