#include "features/coach/attention_rules_sheet.h"

#include "features/coach/dashboard/coach_dashboard_texts.h"
#include "features/common/write_action.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/switch_row.h"
#include "platform/ui/text_style.h"
#include "state/coaching/coach_actions.h"
#include "state/coaching/coach_providers.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QVBoxLayout>

namespace tvl {

namespace {

// Where the slider's handle is, in global coordinates, for the value shown beside it while it is dragged.
QPoint rulesHandlePoint(QSlider& slider) {
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
    return slider.mapToGlobal(QPoint(handle.center().x(), handle.top()));
}

}  // namespace

BottomSheet* showAttentionRulesSheet(QWidget* context, ProviderScope& scope) {
    auto* content = new AttentionRulesSheet(scope);
    BottomSheet* sheet = OverlayHost::of(context).showBottomSheet(content);
    content->setSheet(sheet);
    return sheet;
}

AttentionRulesSheet::AttentionRulesSheet(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("attentionRulesSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto* title = new StyledLabel(QStringLiteral("Not seen recently"), &TvlTextTheme::titleMedium, &TvlPalette::text,
                                  this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    column->addWidget(title);
    column->addSpacing(4);
    column->addWidget(new StyledLabel(
        QStringLiteral("How long is \u201Ca while\u201D depends on how you work. Somebody who sees clients monthly "
                       "and somebody who sees them three times a week do not mean the same thing by it."),
        &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this));
    column->addSpacing(16);

    daysLine_ = new StyledLabel(QString(), &TvlTextTheme::bodyLarge, &TvlPalette::text, this);
    daysLine_->setObjectName(QStringLiteral("rulesDaysLine"));
    column->addWidget(daysLine_);
    column->addSpacing(4);
    days_ = new QSlider(Qt::Horizontal, this);
    days_->setObjectName(QStringLiteral("rulesDays"));
    days_->setAccessibleName(QStringLiteral("Days before a client is listed"));
    days_->setRange(kQuietDaysMin, kQuietDaysMax);
    days_->setSingleStep(kQuietDaysStep);
    days_->setPageStep(kQuietDaysStep);
    days_->setTickInterval(kQuietDaysStep);
    // Every move lands on a step of 3 days (the stored 14 of the defaults sits between two steps until moved).
    connect(days_, &QAbstractSlider::actionTriggered, this, [this](int) {
        days_->setSliderPosition(nearestQuietDaysStep(days_->sliderPosition()));
    });
    connect(days_, &QSlider::sliderMoved, this, [this](int value) {
        QToolTip::showText(rulesHandlePoint(*days_), QString::number(value) + QStringLiteral(" days"), days_);
    });
    connect(days_, &QSlider::sliderReleased, this, [] { QToolTip::hideText(); });
    connect(days_, &QSlider::valueChanged, this, [this](int value) {
        edit(shownRules().copyWith(nearestQuietDaysStep(value)));
    });
    column->addWidget(days_);
    column->addSpacing(12);

    nothingBooked_ = new SwitchRow(QStringLiteral("Only when nothing is booked"),
                                   QStringLiteral("Leaves out anybody you already have in the diary."), this);
    nothingBooked_->setObjectName(QStringLiteral("rulesNothingBooked"));
    connect(nothingBooked_, &SwitchRow::toggled, this,
            [this](bool on) { edit(shownRules().copyWith(std::nullopt, on)); });
    column->addWidget(nothingBooked_);
    neverSeen_ = new SwitchRow(QStringLiteral("Include clients you have never seen"),
                               QStringLiteral("A new client who has not had a session yet is a different situation "
                                              "from a long-standing one who has gone quiet."),
                               this);
    neverSeen_->setObjectName(QStringLiteral("rulesNeverSeen"));
    connect(neverSeen_, &SwitchRow::toggled, this,
            [this](bool on) { edit(shownRules().copyWith(std::nullopt, std::nullopt, on)); });
    column->addWidget(neverSeen_);
    column->addSpacing(12);

    auto* note = new TvlCard(this);
    note->setObjectName(QStringLiteral("rulesPreviewCard"));
    preview_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::text, note);
    preview_->setObjectName(QStringLiteral("rulesPreview"));
    note->contentLayout()->addWidget(preview_);
    column->addWidget(note);
    column->addSpacing(16);

    buttons_ = new QWidget(this);
    auto* buttons = new QHBoxLayout(buttons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    defaults_ = new TvlButton(QStringLiteral("Back to the default"), TvlButton::Variant::text, buttons_);
    defaults_->setObjectName(QStringLiteral("rulesDefault"));
    cancel_ = new TvlButton(QStringLiteral("Cancel"), TvlButton::Variant::text, buttons_);
    cancel_->setObjectName(QStringLiteral("rulesCancel"));
    save_ = new TvlButton(QStringLiteral("Save"), TvlButton::Variant::filled, buttons_);
    save_->setObjectName(QStringLiteral("rulesSave"));
    save_->setDefault(true);
    connect(defaults_, &QPushButton::clicked, this, [this] { edit(AttentionRules()); });
    connect(cancel_, &QPushButton::clicked, this, [this] { closeSheet(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(defaults_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addWidget(buttons_);
    rebuild();
}

AttentionRules AttentionRulesSheet::shownRules() {
    if (edited_) return *edited_;
    return watch(attentionRulesProvider);
}

void AttentionRulesSheet::rebuild() { display(shownRules()); }

void AttentionRulesSheet::edit(const AttentionRules& rules) {
    edited_ = rules;
    display(rules);
}

void AttentionRulesSheet::display(const AttentionRules& rules) {
    // Showing the rules is no edit: the controls are set without telling anyone.
    const QSignalBlocker noDays(days_);
    const QSignalBlocker noBooked(nothingBooked_);
    const QSignalBlocker noNeverSeen(neverSeen_);
    days_->setValue(static_cast<int>(rules.quietAfterDays()));
    nothingBooked_->setChecked(rules.requiresNothingBooked());
    neverSeen_->setChecked(rules.includesNeverSeen());
    daysLine_->setText(quietDaysLine(rules.quietAfterDays()));
    preview_->setText(quietRulesPreview(rules));
}

void AttentionRulesSheet::closeSheet() {
    if (sheet_) sheet_->close();
}

void AttentionRulesSheet::save() {
    std::shared_ptr<CoachActions> actions = read(coachActionsProvider);
    QPointer<AttentionRulesSheet> self(this);
    // A failed write keeps the sheet open with the rules as edited, and says why.
    runAction(OverlayHost::of(this), {buttons_}, [actions, rules = shownRules()] { return actions->saveAttentionRules(rules); },
              [self](bool) {
                  if (self) self->closeSheet();
              });
}

}  // namespace tvl
