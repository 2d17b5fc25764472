#include "features/nutrition/plans/new_diet_plan_sheet.h"

#include "domain/units/plausible_ranges.h"
#include "features/common/write_action.h"
#include "features/nutrition/diary/diary_widgets.h"
#include "features/nutrition/nutrition_page.h"
#include "platform/ui/button.h"
#include "platform/ui/labels.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/section_label.h"
#include "platform/ui/theme_host.h"
#include "state/nutrition/diet_plan_providers.h"
#include "platform/futures.h"
#include "platform/text/number_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace tvl {

namespace {

constexpr double kLargestTargetKcal = kDailyEnergyKcalRange.max;

struct Created {
    TemplatePlanResult result;
    bool targetFollows = false;
};

QString shapeLine(const DietPlanTemplate& plan) {
    return countedWords(plan.dayCount, QStringLiteral("day")) + QStringLiteral(", ") +
           countedWords(static_cast<int>(plan.meals.size()), QStringLiteral("meal")) + QStringLiteral(" on each");
}

}  // namespace

DietTemplateTile::DietTemplateTile(const DietPlanTemplate& plan, QWidget* parent) : TvlCard(parent) {
    setObjectName(QStringLiteral("template_") + plan.key);
    setClickable(true);
    setAccessibleName(plan.name);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    contentLayout()->addLayout(row);
    // Both marks are made once; selecting shows one and hides the other.
    radio_ = glyphLabel(QStringLiteral("radio_button_unchecked"), &TvlPalette::textMuted, 22, this);
    checked_ = glyphLabel(QStringLiteral("radio_button_checked"), &TvlPalette::accent, 22, this);
    checked_->hide();
    row->addWidget(radio_, 0, Qt::AlignTop);
    row->addWidget(checked_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new StyledLabel(plan.name, &TvlTextTheme::titleSmall, &TvlPalette::text, this));
    StyledLabel* description = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this, QStringLiteral("templateDescription"));
    description->setTextFormat(Qt::RichText);
    description->setText(descriptionMarkup(plan.description));
    texts->addWidget(description);
    if (!plan.meals.isEmpty()) {
        texts->addWidget(new StyledLabel(shapeLine(plan), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this, QStringLiteral("templateShape")));
    }
    row->addLayout(texts, 1);
}

QString DietTemplateTile::descriptionMarkup(const QString& description) {
    const QStringList parts = description.split(QStringLiteral("**"));
    QString out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString plain = parts.at(i).toHtmlEscaped();
        // Odd pieces lie between a pair of markers; a marker without its pair stays as it was typed.
        const bool closed = i % 2 == 1 && i + 1 < parts.size();
        if (closed) out += QStringLiteral("<b>") + plain + QStringLiteral("</b>");
        else out += (i % 2 == 1 ? QStringLiteral("**") : QString()) + plain;
    }
    return out;
}

void DietTemplateTile::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    radio_->setVisible(!selected);
    checked_->setVisible(selected);
    setAccessibleDescription(selected ? QStringLiteral("Selected") : QString());
    update();
}

void DietTemplateTile::paintEvent(QPaintEvent* event) {
    if (!selected_) {
        TvlCard::paintEvent(event);
        return;
    }
    const TvlPalette& palette = tvlPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette.accent, 2));
    p.setBrush(palette.surfaceSunken);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
}

NewDietPlanSheet::NewDietPlanSheet(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("newDietPlanSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(8);
    column->addWidget(new StyledLabel(QStringLiteral("New diet plan"), &TvlTextTheme::titleLarge, &TvlPalette::text, this, QStringLiteral("sheetTitle")));
    column->addWidget(new StyledLabel(QStringLiteral("Name"), &TvlTextTheme::labelMedium, &TvlPalette::textMuted, this));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("planName"));
    name_->setPlaceholderText(QStringLiteral("Weekly rotation, cooking week, prep days…"));
    name_->setAccessibleName(QStringLiteral("Name"));
    name_->setMaxLength(120);
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { nameEdited_ = !text.isEmpty(); });
    column->addWidget(name_);

    column->addWidget(new SectionLabel(QStringLiteral("START FROM"), this));
    column->addWidget(new StyledLabel(QStringLiteral("A layout of empty meals. Nothing here decides what or how much you eat — add the foods "
                       "yourself, and rename, add or delete any day or meal afterwards."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this));
    const QList<DietPlanTemplate>& templates = dietPlanTemplates();
    for (int i = 0; i < templates.size(); ++i) {
        auto* tile = new DietTemplateTile(templates[i], this);
        connect(tile, &TvlCard::clicked, this, [this, i] { select(i); });
        tiles_.append(tile);
        column->addWidget(tile);
    }

    target_ = new FigureField(QStringLiteral("Daily calorie target (optional)"), QStringLiteral("kcal"),
                              kLargestTargetKcal, QStringLiteral("targetField"), this);
    target_->setMaxChars(7);
    target_->edit()->setObjectName(QStringLiteral("planTarget"));
    target_->edit()->setPlaceholderText(QStringLiteral("Leave empty to use the pattern as written"));
    column->addWidget(target_);
    column->addWidget(new StyledLabel(QStringLiteral("Your number. The application has no view on what it should be and suggests nothing here. "
                       "Given one, the portions are scaled to land near it — the foods do not change, so a "
                       "Mediterranean day is still a Mediterranean day, and weights round to 5 g so they are amounts "
                       "you can actually measure."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this));

    create_ = new TvlButton(QStringLiteral("Create"), TvlButton::Variant::filled, this);
    create_->setObjectName(QStringLiteral("createPlan"));
    connect(create_, &QPushButton::clicked, this, [this] { create(); });
    connect(name_, &QLineEdit::returnPressed, this, [this] { create(); });
    connect(target_->edit(), &QLineEdit::returnPressed, this, [this] { create(); });
    column->addWidget(create_);
    select(0);
}

NewDietPlanSheet::~NewDietPlanSheet() = default;

const DietPlanTemplate& NewDietPlanSheet::selected() const { return dietPlanTemplates()[selected_]; }

void NewDietPlanSheet::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    QPointer<QLineEdit> name(name_);
    QTimer::singleShot(0, name_, [name] {
        if (name) name->setFocus(Qt::OtherFocusReason);
    });
}

void NewDietPlanSheet::select(int index) {
    selected_ = index;
    for (int i = 0; i < tiles_.size(); ++i) tiles_[i]->setSelected(i == index);
    const DietPlanTemplate& plan = selected();
    if (!nameEdited_ && plan.key != QStringLiteral("blank")) name_->setText(plan.name);
}

void NewDietPlanSheet::setBusy(bool busy) {
    busy_ = busy;
    create_->setBusy(busy);
    create_->setEnabled(!busy);
}

QString NewDietPlanSheet::createdMessage(bool targetFollows, const std::optional<ScaledDay>& scaled,
                                         const QStringList& missingFoods) {
    QString scaling;
    if (scaled) {
        scaling = QStringLiteral(" The day comes to ") + wholeNumberText(scaled->achievedKcal) + QStringLiteral(" kcal");
        if (!scaled->isClose()) scaling += QStringLiteral(", the closest these portions reach");
        scaling += QLatin1Char('.');
    }
    QString missing;
    if (!missingFoods.isEmpty()) {
        missing = QStringLiteral(" Not in the food library, so left out: ") + missingFoods.join(QStringLiteral(", ")) +
                  QLatin1Char('.');
    }
    if (targetFollows) {
        return QStringLiteral("Plan created, and your daily target now follows it.") + scaling + missing +
               QStringLiteral(" Change it whenever you like — it will not be put back.");
    }
    return QStringLiteral("Plan created.") + scaling + missing +
           QStringLiteral(" Your existing daily target was left alone because you set it yourself.");
}

void NewDietPlanSheet::create() {
    if (busy_) return;
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        SnackBarOptions options;
        options.durationMs = 4000;
        OverlayHost::of(this).showSnackBar(QStringLiteral("Give the plan a name first."), options);
        return;
    }
    const FigureField::Reading target = target_->read();
    if (!target.ok) {
        target_->edit()->setFocus(Qt::OtherFocusReason);
        return;
    }
    std::optional<double> kcal = target.value;
    if (kcal && *kcal <= 0) kcal.reset();
    const std::shared_ptr<DietPlanTemplating> templating = read(dietPlanTemplatingProvider);
    const DietPlanActions actions = read(dietPlanActionsProvider);
    const DietPlanTemplate plan = selected();
    QPointer<NewDietPlanSheet> self(this);
    runAction(
        OverlayHost::of(this), ActionControls::busy(this, [self](bool on) { self->setBusy(on); }, BusyUntil::failure),
        [templating, actions, plan, name, kcal] {
            return thenOn(templating->create(name, plan, kcal), QCoreApplication::instance(),
                          [actions](const TemplatePlanResult& result) {
                              return actions.applyTargetFrom(result.planUuid).then([result](bool follows) {
                                  return Created{result, follows};
                              });
                          })
                .unwrap();
        },
        [self](const Created& created) {
            if (!self) return;
            SnackBarOptions options;
            options.durationMs = 6000;
            OverlayHost& host = OverlayHost::of(self);
            const QString message = createdMessage(created.targetFollows, created.result.scaled,
                                                   created.result.missingFoods);
            if (self->sheet_) self->sheet_->close(created.result.planUuid);
            host.showSnackBar(message, options);
        });
}

void showNewDietPlanSheet(QWidget* context, ProviderScope& scope,
                          std::function<void(const std::optional<QString>&)> done) {
    auto* content = new NewDietPlanSheet(scope);
    BottomSheet* sheet = OverlayHost::of(context).showBottomSheet(content);
    content->setSheet(sheet);
    QObject::connect(sheet, &ModalLayer::finished, context, [done](const QVariant& result) {
        if (done) done(result.isValid() ? std::optional<QString>(result.toString()) : std::nullopt);
    });
}

}  // namespace tvl
