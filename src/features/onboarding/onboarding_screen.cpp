/*
 * Lays out the first-start window once and then keeps it in step with the onboarding draft. The
 * constructor builds the header, the scrolling step area, the place for the error banner and the
 * navigation bar, then calls rebuild() for the first fill. Buttons only call the controller; the
 * resulting draft comes back through rebuild(), which swaps the step view when the step differs
 * from the one shown and refreshes it either way. The primary button submits on the finish step
 * and otherwise moves forward.
 */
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
#include "platform/ui/enter_filter.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/motion.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/scroll_anchor.h"
#include "platform/ui/section_label.h"
#include "platform/ui/show_when_parent_shows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tvl {

namespace {

// Gives a new view for the draft's step, owned by the parent. Views are not kept between visits,
// so going back to a step builds it afresh from the draft. The profile step alone is handed the
// draft here, because it fills its name, unit and height fields while being built and not in
// refresh().
OnboardingStepView* createStep(const OnboardingDraft& d, OnboardingController& c, QWidget* parent) {
    switch (d.step) {
        case OnboardingStep::welcome: return new WelcomeStep(parent);
        case OnboardingStep::workspace: return new WorkspaceStep(c, parent);
        case OnboardingStep::profile: return new ProfileStep(c, d, parent);
        case OnboardingStep::measurements: return new MeasurementsStep(c, parent);
        case OnboardingStep::privacy: return new PrivacyStep(parent);
        case OnboardingStep::finish: return new FinishStep(parent);
    }
    // Reached only if the step holds a value outside the enumerators above. The switch has no
    // default, so a compiler that warns about unhandled enumerators can point here when a step is
    // added.
    return new WelcomeStep(parent);
}

}  // namespace

OnboardingScreen::OnboardingScreen(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("onboardingScreen"));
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
    stepCount_ =
        new StyledLabel(QString(), &TvlTextTheme::labelMedium, &TvlPalette::textMuted, header, QStringLiteral("stepCount"));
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
    // The page takes the viewport's width, so its text wraps to the window and the horizontal bar
    // can stay off.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keepScrollPlace(*scroll_);
    // Made without a parent because setWidget() below hands ownership to the scroll area.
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

    // The place of the error banner after a failed save; the banner is made when a save first fails.
    bannerHolder_ = new QHBoxLayout();
    bannerHolder_->setContentsMargins(16, 0, 16, 12);
    column->addLayout(bannerHolder_);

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
    back_ = new TvlButton(QStringLiteral("Back"), TvlButton::Variant::text, navBar_);
    back_->setObjectName(QStringLiteral("backButton"));
    back_->setGlyph(icon(u"arrow_back"));
    skip_ = new TvlButton(QStringLiteral("Skip for now"), TvlButton::Variant::text, navBar_);
    skip_->setObjectName(QStringLiteral("skipButton"));
    primary_ = new TvlButton(QString(), TvlButton::Variant::filled, navBar_);
    primary_->setObjectName(QStringLiteral("primaryButton"));
    nav->addWidget(back_);
    nav->addStretch(1);
    nav->addWidget(skip_);
    nav->addWidget(primary_);
    navColumn->addLayout(nav);
    column->addWidget(navBar_);

    connect(back_, &QPushButton::clicked, this, [this] { controller().back(); });
    // Moves on by the same next() that Continue uses; rebuild() shows this button on the
    // measurements step only.
    connect(skip_, &QPushButton::clicked, this, [this] { controller().next(); });
    connect(primary_, &QPushButton::clicked, this, [this] {
        // The step is read at the moment of the press, since this one button and this one
        // connection serve every step.
        if (read(onboardingProvider).step == OnboardingStep::finish) {
            // The banner says that the save failed; the snack bar says why.
            runAction(OverlayHost::of(this), {navBar_}, [this] { return controller().submit(); });
        } else {
            controller().next();
        }
    });
    // Enter in a field of the step goes on as Continue (or Finish setup) does.
    setDefaultButton(*this, *primary_);
    // paintEvent() takes its colour from the theme each time it runs, so asking for a repaint is
    // enough after a theme change.
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
    // Must stay last: rebuild() uses the labels, the buttons, the progress bar and the step
    // holder, and it creates the first step view.
    rebuild();
}

// Brings every part of the window that depends on the draft up to date. It can run again after any
// change, so each branch sets its state both ways (shown or hidden, enabled or not) and does not
// rely on what the last run left.
void OnboardingScreen::rebuild() {
    const OnboardingDraft& d = watch(onboardingProvider);
    // The enumerators count from 0 and the shown number from 1. For the profile step the value is
    // 2, so n is 3, the label reads "Step 3 of 6" and the bar stands at 0.5.
    const int n = static_cast<int>(d.step) + 1;
    stepCount_->setText(QStringLiteral("Step %1 of %2").arg(n).arg(kOnboardingStepCount));
    progress_->setValue(double(n) / kOnboardingStepCount);
    progress_->setAccessibleName(QStringLiteral("Setup progress: step %1 of %2").arg(n).arg(kOnboardingStepCount));
    // shownStep_ is empty on the first run, so this always creates a view then, and the refresh
    // below has something to call. Later runs with an unchanged step keep the view, and with it
    // the focus and the text being typed.
    if (shownStep_ != d.step) showStep(d);
    stepView_->refresh(d);

    if (d.errorMessage) {
        showErrorBanner();
    } else if (errorBanner_) {
        // Hidden and not deleted, so the next failed save shows the same banner again.
        errorBanner_->hide();
    }
    back_->setVisible(d.step != OnboardingStep::welcome);
    back_->setEnabled(!d.saving);
    skip_->setVisible(d.step == OnboardingStep::measurements);
    skip_->setEnabled(!d.saving);
    // The arrow or check after the text; a spinner in its place while the last step saves.
    const bool finish = d.step == OnboardingStep::finish;
    if (finish) {
        primary_->setText(d.saving ? QStringLiteral("Saving\u2026") : QStringLiteral("Finish setup"));
        primary_->setEnabled(!d.saving);
    } else {
        primary_->setText(QStringLiteral("Continue"));
        // Off only on the profile step while the name is empty or all spaces; the other steps can
        // always be left.
        primary_->setEnabled(d.canAdvance());
    }
    primary_->setGlyph(icon(finish ? u"check" : u"arrow_forward"), TvlButton::GlyphSide::trailing);
    primary_->setBusy(finish && d.saving);
}

// Replaces the current step view by one for the draft's step. The caller refreshes the new view
// afterwards.
void OnboardingScreen::showStep(const OnboardingDraft& d) {
    shownStep_ = d.step;
    // Empty on the first call, which is why the first step appears without a fade.
    QWidget* old = stepView_;
    stepView_ = createStep(d, controller(), stepHolder_);
    stepHolder_->layout()->addWidget(stepView_);
    if (old) {
        old->hide();
        // The step may change while one of the old view's own events is still being handled, such
        // as Enter in a field. Deletion therefore waits for the event loop, and hiding the view
        // takes it out of the layout's reckoning until then.
        old->deleteLater();
        // The new step fades in over the old one's place.
        Motion::fadeIn(stepView_, 160);
    }
    setShown(stepView_, true);
    scroll_->verticalScrollBar();
}

void OnboardingScreen::showErrorBanner() {
    if (!errorBanner_) {
        // The colours are passed as functions that look up the current theme when called, not as
        // values fixed when the banner is made.
        errorBanner_ = new TintBox([] { return withAlpha(theme().palette().danger, 0.12); },
                                   [] { return theme().palette().danger; }, 1, 10, this);
        errorBanner_->setObjectName(QStringLiteral("onboardingError"));
        auto* bannerRow = new QHBoxLayout(errorBanner_);
        bannerRow->setContentsMargins(14, 10, 14, 10);
        bannerRow->setSpacing(10);
        bannerRow->addWidget(glyphLabel(QStringLiteral("error_outline"), &TvlPalette::danger, 20, errorBanner_), 0,
                             Qt::AlignTop);
        bannerRow->addWidget(
            new StyledLabel(kOnboardingSaveFailedMessage, &TvlTextTheme::bodyMedium, &TvlPalette::text, errorBanner_),
            1);
        bannerHolder_->addWidget(errorBanner_);
    }
    errorBanner_->show();
}

void OnboardingScreen::resizeEvent(QResizeEvent* event) {
    ConsumerWidget::resizeEvent(event);
    // Replaces the 16 pixel side margins set in the constructor by the inset for the current
    // breakpoint; the 24 above and below stay the same.
    const int inset = TvlBreakpoints::pageInset(TvlBreakpoints::of(this));
    scroll_->widget()->layout()->setContentsMargins(inset, 24, inset, 24);
}

void OnboardingScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Fills the whole widget, so the gaps between the child widgets have the theme's background
    // too.
    p.fillRect(rect(), theme().palette().background);
}

}  // namespace tvl
