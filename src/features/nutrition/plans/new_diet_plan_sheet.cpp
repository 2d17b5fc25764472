/*
 * Builds the form that turns a catalogue template into a diet plan, and the tiles it is picked
 * from. Tile i stands for catalogue entry i, and select() keeps the tiles, selected_ and the
 * suggested name in step. On save, write() creates the plan, then asks whether the daily target
 * takes it over. The outcome goes to the callback that words the snack bar and hands on the uuid.
 * That callback can run without the sheet, so it holds it through a QPointer.
 */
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

// The meal count is the size of the template's single list, which is taken to hold for each of its
// days, hence "on each".
QString shapeLine(const DietPlanTemplate& plan) {
    return countedWords(plan.dayCount, QStringLiteral("day")) + QStringLiteral(", ") +
           countedWords(static_cast<int>(plan.meals.size()), QStringLiteral("meal")) + QStringLiteral(" on each");
}

}  // namespace

// Carries both outcomes of write() to the save callback: what the templating made, and whether the
// daily target now follows the plan.
struct NewDietPlanSheet::Created {
    TemplatePlanResult result;
    bool targetFollows = false;
};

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
    // The format must be rich text, because descriptionMarkup() escapes the description and adds
    // bold tags; as plain text both would show literally.
    description->setTextFormat(Qt::RichText);
    description->setText(descriptionMarkup(plan.description));
    texts->addWidget(description);
    // A template without meals gets no shape line, rather than one that counts zero meals.
    if (!plan.meals.isEmpty()) {
        texts->addWidget(new StyledLabel(shapeLine(plan), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this, QStringLiteral("templateShape")));
    }
    row->addLayout(texts, 1);
}

// Splitting at the marker leaves ordinary text at even indexes and text after an opening marker at
// odd ones. "Eat **more** fish" gives three pieces and index 1 becomes bold; "5 ** 3" gives two,
// and the second, being last, gets its marker back.
QString DietTemplateTile::descriptionMarkup(const QString& description) {
    const QStringList parts = description.split(QStringLiteral("**"));
    QString out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Each piece is escaped before the bold tags are added; escaping the joined text instead
        // would turn the tags into visible characters.
        const QString plain = parts.at(i).toHtmlEscaped();
        // Odd pieces lie between a pair of markers; a marker without its pair stays as it was typed.
        const bool closed = i % 2 == 1 && i + 1 < parts.size();
        if (closed) out += QStringLiteral("<b>") + plain + QStringLiteral("</b>");
        else out += (i % 2 == 1 ? QStringLiteral("**") : QString()) + plain;
    }
    return out;
}

void DietTemplateTile::setSelected(bool selected) {
    // select() calls this on every tile, so those whose state does not change stop here without a
    // repaint.
    if (selected_ == selected) return;
    selected_ = selected;
    radio_->setVisible(!selected);
    checked_->setVisible(selected);
    setAccessibleDescription(selected ? QStringLiteral("Selected") : QString());
    update();
}

// A selected tile draws its own background and border in place of the card's, so the base painting
// is skipped then.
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
    // A 2 px pen is centred on its path, so the rectangle is pulled in by 1 px a side; at the full
    // rectangle half of the stroke would be clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
}

NewDietPlanSheet::NewDietPlanSheet(ProviderScope& scope, std::function<void(const QString&)> created,
                                   QWidget* parent)
    : FormSheet(QStringLiteral("newDietPlanSheet"), QStringLiteral("New diet plan"), parent), scope_(scope) {
    titleLabel()->setObjectName(QStringLiteral("sheetTitle"));
    // A missing name is said in the snack bar, so the field itself refuses nothing.
    name_ = addText(QStringLiteral("Name"), QStringLiteral("planName"),
                    {.required = false,
                     .maxChars = 120,
                     .placeholder = QStringLiteral("Weekly rotation, cooking week, prep days\u2026")});
    // textEdited fires for typing but not for setText(), so a name filled in by select() does not
    // count as the user's. Emptying the field by hand clears the flag, and the next template
    // picked may suggest its name again.
    connect(name_->edit(), &QLineEdit::textEdited, this, [this](const QString& text) { nameEdited_ = !text.isEmpty(); });

    auto* templates = new QWidget;
    auto* column = new QVBoxLayout(templates);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new SectionLabel(QStringLiteral("START FROM"), templates));
    column->addWidget(new StyledLabel(QStringLiteral("A layout of empty meals. Nothing here decides what or how much you eat \u2014 add the foods "
                       "yourself, and rename, add or delete any day or meal afterwards."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, templates));
    const QList<DietPlanTemplate>& catalogue = dietPlanTemplates();
    // Tiles are appended in catalogue order and each click captures its index by value, so one
    // number names the same entry in both lists.
    for (int i = 0; i < catalogue.size(); ++i) {
        auto* tile = new DietTemplateTile(catalogue[i], templates);
        connect(tile, &TvlCard::clicked, this, [this, i] { select(i); });
        tiles_.append(tile);
        column->addWidget(tile);
    }
    addWidget(templates);

    target_ = new FigureField(QStringLiteral("Daily calorie target (optional)"), QStringLiteral("kcal"),
                              kLargestTargetKcal, QStringLiteral("targetField"));
    target_->setMaxChars(7);
    target_->edit()->setObjectName(QStringLiteral("planTarget"));
    target_->edit()->setPlaceholderText(QStringLiteral("Leave empty to use the pattern as written"));
    target_->setFocusProxy(target_->edit());
    // Saving is refused while the text does not read as an accepted figure, so write() takes the
    // value without checking its upper bound again.
    addChecked(target_, [this] { return target_->read().ok; });
    connect(target_->edit(), &QLineEdit::returnPressed, this, [this] { save(); });
    addWidget(new StyledLabel(QStringLiteral("Your number. The application has no view on what it should be and suggests nothing here. "
                       "Given one, the portions are scaled to land near it \u2014 the foods do not change, so a "
                       "Mediterranean day is still a Mediterranean day, and weights round to 5 g so they are amounts "
                       "you can actually measure."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, nullptr));

    saveButton()->setObjectName(QStringLiteral("createPlan"));
    setSnackBarCheck(
        [this] { return name_->text().isEmpty() ? QStringLiteral("Give the plan a name first.") : QString(); }, 4000);
    // The sheet may be gone when the save callback runs. The snack bar is skipped then, while the
    // caller still gets the uuid.
    QPointer<NewDietPlanSheet> self(this);
    setSave(
        QStringLiteral("Create"), [this] { return write(); },
        [self, created = std::move(created)](const Created& made) {
            SnackBarOptions options;
            options.durationMs = 6000;
            const QString message =
                createdMessage(made.targetFollows, made.result.scaled, made.result.missingFoods);
            if (self) OverlayHost::of(self).showSnackBar(message, options);
            if (created) created(made.result.planUuid);
        });
    // This comes last because it needs the tiles and the name field in place.
    select(0);
}

NewDietPlanSheet::~NewDietPlanSheet() = default;

// The index is used without a bounds check. It holds because select() is called only with 0 and
// with indexes of the catalogue loop, which needs a catalogue of at least one entry.
const DietPlanTemplate& NewDietPlanSheet::selected() const { return dietPlanTemplates()[selected_]; }

void NewDietPlanSheet::select(int index) {
    selected_ = index;
    for (int i = 0; i < tiles_.size(); ++i) tiles_[i]->setSelected(i == index);
    const DietPlanTemplate& plan = selected();
    // A typed name is kept. The "blank" template suggests none, so a name left by an earlier pick
    // stays in the field.
    if (!nameEdited_ && plan.key != QStringLiteral("blank")) name_->setText(plan.name);
}

// The optional sentences are built first, each with its own leading space, so either can be empty
// without leaving a gap. A day that achieves 950 kcal and is not close adds " The day comes to 950
// kcal, the closest these portions reach."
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

QFuture<NewDietPlanSheet::Created> NewDietPlanSheet::write() const {
    const QString name = name_->text();
    std::optional<double> kcal = target_->value();
    // A target of 0 or less counts as no target, just like an empty field.
    if (kcal && *kcal <= 0) kcal.reset();
    const std::shared_ptr<DietPlanTemplating> templating = scope_.read(dietPlanTemplatingProvider);
    const DietPlanActions actions = scope_.read(dietPlanActionsProvider);
    // The target can follow the plan only once its uuid is known, so the second step starts inside
    // the first one's continuation. That gives a future within a future, which unwrap() flattens
    // so that the form waits for both. The continuation captures the actions and not the sheet.
    return thenOn(templating->create(name, selected(), kcal), QCoreApplication::instance(),
                  [actions](const TemplatePlanResult& result) {
                      return actions.applyTargetFrom(result.planUuid).then([result](bool follows) {
                          return Created{result, follows};
                      });
                  })
        .unwrap();
}

void showNewDietPlanSheet(QWidget* context, ProviderScope& scope,
                          std::function<void(const std::optional<QString>&)> done) {
    // Both endings are brought to the one callback: a uuid for a plan that was made, no value for
    // a dismissal. It may be empty, so each lambda tests it first.
    auto* content = new NewDietPlanSheet(scope, [done](const QString& uuid) {
        if (done) done(uuid);
    });
    content->showFrom(context);
    content->whenDismissed(context, [done] {
        if (done) done(std::nullopt);
    });
}

}  // namespace tvl
