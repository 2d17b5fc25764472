#include "features/progress/goals/trophy_screen.h"

#include "features/progress/goals/goal_texts.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/card.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/labels.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/section_label.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/progress/progress_providers.h"
#include "platform/ui/retired_widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tvl {

namespace {

enum TrophyShown { kTrophyLoading, kTrophyFailure, kTrophyList };

// One reached goal: the trophy, the title and what was reached when.
class TrophyRow final : public QWidget {
public:
    TrophyRow(const UserGoal& goal, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("trophyRow"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(TvlCard::defaultPadding, TvlCard::defaultPadding, TvlCard::defaultPadding,
                                TvlCard::defaultPadding);
        row->setSpacing(12);
        row->addWidget(glyphLabel(QStringLiteral("emoji_events"), &TvlPalette::success, 24, this), 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        auto* title = new StyledLabel(goal.title, &TvlTextTheme::titleSmall, &TvlPalette::text, this);
        title->setObjectName(QStringLiteral("trophyTitle"));
        column->addWidget(title);
        auto* detail = new StyledLabel(trophyDetail(goal), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this);
        detail->setObjectName(QStringLiteral("trophyDetail"));
        column->addWidget(detail);
        row->addLayout(column, 1);
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TvlPalette& palette = tvlPalette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor border = palette.success;
        border.setAlphaF(0.45f);
        p.setPen(QPen(border, 1));
        p.setBrush(palette.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), TvlCard::radius, TvlCard::radius);
    }
};


}  // namespace

TrophyScreen::TrophyScreen(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("trophyScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("What you have done"), this);
    bar->setBackAction([this] { goBack(); });
    column->addWidget(bar);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("trophyScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    body_ = new QVBoxLayout(content);
    body_->setContentsMargins(16, 16, 16, 24);
    body_->setSpacing(8);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    rebuild();
}

void TrophyScreen::goBack() {
    PageStack* stack = PageStack::of(this);
    if (stack && stack->depth() > 0 && stack->top() == this) stack->pop();
}

void TrophyScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && PageStack::of(this) && PageStack::of(this)->top() == this) {
        event->accept();
        goBack();
        return;
    }
    ConsumerWidget::keyPressEvent(event);
}

void TrophyScreen::rebuild() {
    const AsyncValue<QList<UserGoal>>& goals = watch(goalsProvider(true));
    if (goals.hasData()) {
        showGoals(goals.value());
        return;
    }
    shown_.reset();
    const int now = goals.hasError() ? kTrophyFailure : kTrophyLoading;
    if (now == state_ && now == kTrophyLoading) return;
    state_ = now;
    clearLayout(body_);
    if (now == kTrophyLoading) {
        auto* spinner = new CircularProgress(32, body_->parentWidget());
        spinner->setObjectName(QStringLiteral("trophyLoading"));
        body_->addStretch(1);
        body_->addWidget(spinner, 0, Qt::AlignHCenter);
        body_->addStretch(1);
        return;
    }
    auto* failure = new StyledLabel(QStringLiteral("Your goals could not be read: ") + goals.errorText(),
                                    &TvlTextTheme::bodyMedium, &TvlPalette::danger, body_->parentWidget());
    failure->setObjectName(QStringLiteral("trophyFailure"));
    failure->setAlignment(Qt::AlignCenter);
    failure->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    body_->addStretch(1);
    body_->addWidget(failure);
    body_->addStretch(1);
}

void TrophyScreen::showGoals(const QList<UserGoal>& goals) {
    if (state_ == kTrophyList && shown_ == goals) return;
    state_ = kTrophyList;
    shown_ = goals;
    clearLayout(body_);
    QWidget* host = body_->parentWidget();
    const QList<TrophyGroup> groups = trophyGroups(goals);
    qsizetype count = 0;
    for (const TrophyGroup& g : groups) count += g.goals.size();
    if (count == 0) {
        body_->addStretch(1);
        body_->addWidget(glyphLabel(QStringLiteral("emoji_events_outlined"), &TvlPalette::textMuted, 48, host), 0,
                         Qt::AlignHCenter);
        auto* title = new StyledLabel(QStringLiteral("Nothing here yet"), &TvlTextTheme::titleMedium,
                                      &TvlPalette::text, host);
        title->setObjectName(QStringLiteral("trophyEmptyTitle"));
        title->setAlignment(Qt::AlignCenter);
        body_->addWidget(title);
        auto* text = new StyledLabel(QStringLiteral("Goals you reach are kept here. Nothing is added on your behalf, so "
                                                    "this stays empty until you set one and meet it."),
                                     &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, host);
        text->setAlignment(Qt::AlignCenter);
        body_->addWidget(text);
        body_->addStretch(2);
        return;
    }
    auto* headline = new StyledLabel(trophyCountText(count), &TvlTextTheme::titleLarge, &TvlPalette::text, host);
    headline->setObjectName(QStringLiteral("trophyCount"));
    body_->addWidget(headline);
    body_->addWidget(new StyledLabel(QStringLiteral("Every one of these is something you set yourself and then met. "
                                                    "Nothing on this screen was awarded by the app."),
                                     &TvlTextTheme::bodySmall, &TvlPalette::textMuted, host));
    for (const TrophyGroup& group : groups) {
        body_->addSpacing(8);
        auto* heading = new SectionLabel(trophyGroupHeading(group), host);
        heading->setObjectName(QStringLiteral("trophyGroup"));
        body_->addWidget(heading);
        for (const UserGoal& goal : group.goals) body_->addWidget(new TrophyRow(goal, host));
    }
    body_->addStretch(1);
}

}  // namespace tvl
