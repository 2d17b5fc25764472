/*
 * Lets the user find a food, choose an amount of it, and either log it to a meal slot or hand it
 * back with its grams. Typing restarts a short timer; when it runs out the trimmed text becomes
 * query_, and rebuild() watches the search for that query, or the recent foods when it is empty.
 * The answer decides which of three pages is on show: the list, a message for loading and errors,
 * or the empty state. Choosing a row opens a portion sheet, whose refresh() derives the limits,
 * preview, grams and Add button from the mode and the amount. Its callback then closes the picker,
 * with a result in pick mode and an empty one otherwise.
 */
#include "features/nutrition/diary/food_picker_screen.h"

#include "domain/units/measurement_display.h"
#include "domain/units/plausible_ranges.h"
#include "features/common/form_sheet.h"
#include "features/common/write_action.h"
#include "features/nutrition/diary/diary_widgets.h"
#include "platform/text/number_format.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/chips.h"
#include "platform/ui/empty_state.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/labels.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/nutrition/nutrition_providers.h"
#include "state/profile/profile_providers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace tvl {

namespace {

// The colour is a pointer to a palette member, not a colour, so it is looked up in the palette in
// force when a row is drawn.
struct Verification {
    QString label;
    ColorRole colour;
    QString tooltip;
};

Verification verificationOf(VerificationLevel level) {
    switch (level) {
        case VerificationLevel::analysed:
            return {QStringLiteral("Lab"), &TvlPalette::success, QStringLiteral("Laboratory analysed")};
        case VerificationLevel::manufacturerDeclared:
            return {QStringLiteral("Label"), &TvlPalette::info, QStringLiteral("Declared by the manufacturer")};
        case VerificationLevel::communityContributed:
            return {QStringLiteral("Community"), &TvlPalette::warning,
                    QStringLiteral("Contributed by the public, not verified")};
        case VerificationLevel::calculated:
            return {QStringLiteral("Calculated"), &TvlPalette::textSubtle, QStringLiteral("Derived from other values")};
        case VerificationLevel::userEntered:
            return {QStringLiteral("Yours"), &TvlPalette::textSubtle, QStringLiteral("Entered by you")};
        case VerificationLevel::unknown: break;
    }
    // Reached for the unknown level and for a value outside the enum. A new level needs its own
    // case above, or its rows show the dash.
    return {QStringLiteral("\u2014"), &TvlPalette::textSubtle, QStringLiteral("Source unknown")};
}

// "Grams" or "Ounces", after the unit a body weight is shown in.
QString weightChipLabel(UnitSystem units) {
    return MeasurementDisplay(QStringLiteral("mass"), QStringLiteral("kg"), units).unitLabel() == QStringLiteral("lb")
               ? QStringLiteral("Ounces")
               : QStringLiteral("Grams");
}

// --- the portion sheet ---------------------------------------------------------------------------------------------

// A form of the toolkit: the servings as chips, the amount checked with the form, Add through it and held until
// the amount comes to some grams. In pick mode Add hands the food and its grams on and writes nothing.
class QuantitySheet final : public FormSheet {
public:
    // The base takes the name from `food` before food_ moves it away. servings_ is declared after
    // food_ because its provider is looked up by food_.uuid; members are initialised in the order
    // of their declaration.
    QuantitySheet(ProviderScope& scope, FoodSummary food, MealSlot slot, bool pickOnly,
                  std::function<void(const QVariant&)> added)
        : FormSheet(QStringLiteral("quantitySheet"), food.name), scope_(scope), food_(std::move(food)), slot_(slot),
          pickOnly_(pickOnly), added_(std::move(added)), servings_(&servingsProvider(food_.uuid)) {
        titleLabel()->setObjectName(QStringLiteral("sheetTitle"));
        chips_ = new QWidget;
        chips_->setObjectName(QStringLiteral("servingChips"));
        new FlowLayout(chips_, 8, 8);
        // The chips stay hidden until rebuild() has the servings and knows whether there are any
        // to choose from.
        chips_->hide();
        addWidget(chips_);
        amount_ = new FigureField(QStringLiteral("Servings"), QString(), kServingsRange.max, QStringLiteral("amount"));
        amount_->setText(quantityText_);
        amount_->setFocusProxy(amount_->edit());
        // Each mode remembers its own text. Type 2 servings, switch to the weight and type 150,
        // and switching back shows 2 again.
        connect(amount_, &FigureField::edited, this, [this] {
            (weightMode_ ? weightText_ : quantityText_) = amount_->text();
            refresh();
        });
        // This check stops a refused text but lets an empty field through, as read() counts that
        // as ok. The condition given to setReady() holds the empty one back.
        addChecked(amount_, [this] { return amount_->read().ok; });
        servingLine_ = new StyledLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, nullptr,
                                       QStringLiteral("servingLine"));
        addWidget(servingLine_);
        preview_ = new QWidget;
        preview_->setObjectName(QStringLiteral("preview"));
        preview_->setAutoFillBackground(true);
        auto* cells = new QHBoxLayout(preview_);
        cells->setContentsMargins(12, 8, 12, 8);
        for (const QString& label : {QStringLiteral("kcal"), QStringLiteral("protein"), QStringLiteral("carbs"),
                                     QStringLiteral("fat")}) {
            auto* cell = new QVBoxLayout;
            cell->setSpacing(0);
            cell->addWidget(new StyledLabel(label, &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, preview_));
            QLabel* value = new StyledLabel(QString(), &TvlTextTheme::titleSmall, &TvlPalette::text, preview_, QStringLiteral("preview_") + label);
            value->setWordWrap(false);
            cell->addWidget(value);
            cellValues_.append(value);
            cells->addLayout(cell, 1);
        }
        addWidget(preview_);
        addWidget(new StyledLabel(QStringLiteral("Nutrition figures come from the food library and are per 100 g, "
                                                 "scaled to what you log."),
                                  &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, nullptr));
        saveButton()->setObjectName(QStringLiteral("addPortion"));
        // Enter in the amount adds the portion, as the button does while it can.
        connect(amount_->edit(), &QLineEdit::returnPressed, this, [this] {
            if (saveButton()->isEnabled()) save();
        });
        // An empty field, a lone ".", a refused text and servings that haven't loaded yet all
        // resolve to 0 grams, so this one condition covers them.
        setReady([this] { return resolvedGrams() > 0; });
        if (pickOnly_) {
            // The record is kept up to date as the amount changes: closing may end the form before it is handed on.
            setHandOn(QStringLiteral("Add"), [added = added_, pick = pick_] { added(QVariant::fromValue(*pick)); });
        } else {
            // The value passed on here carries no data: the picker drops it unless it is in pick
            // mode.
            setSave(QStringLiteral("Add"), [this] { return log(); }, [added = added_] { added(true); });
        }
        unitsListener_ = scope_.listen(unitSystemProvider, [this] { rebuildSoon([this] { rebuild(); }); });
        servingsListener_ = scope_.listen(*servings_, [this] { rebuildSoon([this] { rebuild(); }); });
        rebuild();
    }
    // Both listeners capture `this`, so they must be removed before the sheet is gone.
    ~QuantitySheet() override {
        scope_.unlisten(unitSystemProvider, unitsListener_);
        scope_.unlisten(*servings_, servingsListener_);
    }

    QLineEdit* amountEdit() const { return amount_->edit(); }

    // Returns grams in both modes and 0 when there is nothing usable. By weight, 5 oz gives about
    // 142 g; by serving, 1.5 of a 40 g serving gives 60 g. The unit is read afresh on each call.
    double resolvedGrams() const {
        const UnitSystem units = scope_.read(unitSystemProvider);
        if (weightMode_) {
            const double v = amount_->value().value_or(0);
            return units == UnitSystem::metric ? v : v * kGramsPerOunce;
        }
        const double q = amount_->value().value_or(0);
        return q * (selected_ ? selected_->grams : 0.0);
    }

private:
    // Runs at the start and again when the units or the servings change. The servings are taken
    // over once, with the first data that arrives; later changes only refresh the figures, so they
    // can't undo the user's choice or replace the chips under the pointer.
    void rebuild() {
        const AsyncValue<QList<ServingOption>> servings = scope_.read(*servings_);
        if (!seeded_ && servings.hasData()) {
            seeded_ = true;
            servingList_ = servings.value();
            for (const ServingOption& s : servingList_) {
                if (s.isDefault) {
                    selected_ = s;
                    break;
                }
            }
            // Without a serving marked as default the first one is taken. A food with no servings
            // at all starts in weight mode, with the amount at 100.
            if (!selected_ && !servingList_.isEmpty()) selected_ = servingList_.front();
            weightMode_ = !selected_;
            buildChips();
            amount_->setText(weightMode_ ? weightText_ : quantityText_);
        }
        refresh();
    }

    // Called from the one-time seeding in rebuild(). With no servings the row stays hidden, since
    // weight is then the only way to give an amount and a single chip would offer no choice.
    void buildChips() {
        qDeleteAll(chips_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        chips_->setVisible(!servingList_.isEmpty());
        if (servingList_.isEmpty()) return;
        auto* group = new ChipGroup(chips_);
        int i = 0;
        for (const ServingOption& s : servingList_) {
            auto* chip = new TvlChip(s.label, TvlChip::Kind::choice, chips_);
            chip->setObjectName(QStringLiteral("serving%1").arg(i++));
            group->addChip(chip);
            chips_->layout()->addWidget(chip);
            // The serving is captured by value, so the chip doesn't depend on the list element it
            // was made from.
            connect(chip, &QAbstractButton::clicked, this, [this, s] { choose(s); });
        }
        // The weight chip must be added last: refresh() finds it at the index just past the
        // servings.
        auto* weight = new TvlChip(weightChipLabel(scope_.read(unitSystemProvider)), TvlChip::Kind::choice, chips_);
        weight->setObjectName(QStringLiteral("weightChip"));
        group->addChip(weight);
        chips_->layout()->addWidget(weight);
        connect(weight, &QAbstractButton::clicked, this, [this] { choose(std::nullopt); });
        group_ = group;
    }

    // No serving means weight mode. selected_ keeps the previous serving then, so code that uses
    // it has to look at weightMode_ first.
    void choose(const std::optional<ServingOption>& serving) {
        if (serving) {
            selected_ = serving;
            weightMode_ = false;
        } else {
            weightMode_ = true;
        }
        // setText() emits no edited(), so refresh() has to be called by hand. The text is first
        // checked against the limit of the mode being left; refresh() then sets the new limit,
        // which checks it again and corrects the note.
        amount_->setText(weightMode_ ? weightText_ : quantityText_);
        refresh();
        // The amount is what comes next, and Enter in it adds the portion.
        amount_->edit()->setFocus(Qt::OtherFocusReason);
        amount_->edit()->selectAll();
    }

    // Brings everything that depends on the mode, the amount or the units up to date. The limit
    // must be set before resolvedGrams() is called, because a text above the field's limit reads
    // as no value and so as 0 grams.
    void refresh() {
        const UnitSystem units = scope_.read(unitSystemProvider);
        if (group_) {
            // Starts at the weight chip's index: with three servings they hold 0 to 2 and the
            // weight chip holds 3.
            int index = static_cast<int>(servingList_.size());
            if (!weightMode_ && selected_) index = static_cast<int>(servingList_.indexOf(*selected_));
            group_->setCheckedIndex(index);
        }
        amount_->setCaption(weightMode_ ? (units == UnitSystem::metric ? QStringLiteral("Grams")
                                                                      : QStringLiteral("Ounces"))
                                        : QStringLiteral("Servings"));
        if (!weightMode_) {
            amount_->setLargest(kServingsRange.max, perEntryLimitText(kServingsRange.max, QStringLiteral("servings")));
        } else if (units == UnitSystem::metric) {
            amount_->setLargest(kEntryGramsRange.max, perEntryLimitText(kEntryGramsRange.max, QStringLiteral("g")));
        } else {
            // The gram limit is turned into whole ounces, rounded down so that the largest amount
            // accepted stays within it. A limit of 1000 g, for example, is 35.27 oz and becomes
            // 35, the same figure the note shows.
            const double ounces = std::floor(kEntryGramsRange.max / kGramsPerOunce);
            amount_->setLargest(ounces, perEntryLimitText(ounces, QStringLiteral("oz")));
        }
        const bool showLine = !weightMode_ && selected_;
        servingLine_->setVisible(showLine);
        if (showLine) {
            servingLine_->setText(QStringLiteral("1 \u00D7 ") + selected_->label + QStringLiteral(" = ") +
                                  weightText(selected_->grams, units));
        }
        // The food's figures are per 100 g. For 150 g the factor is 1.5, so 165 kcal comes to
        // 247.5 and is shown as 248. A figure the food doesn't have shows a dash, which keeps it
        // apart from a true zero.
        const double grams = resolvedGrams();
        const double factor = grams / 100.0;
        const auto cell = [factor](std::optional<double> per100, bool unit) {
            const QString figure = per100 ? roundedText(*per100 * factor) : QStringLiteral("\u2014");
            return unit ? figure + QStringLiteral(" g") : figure;
        };
        cellValues_[0]->setText(cell(food_.energyKcal, false));
        cellValues_[1]->setText(cell(food_.proteinG, true));
        cellValues_[2]->setText(cell(food_.carbG, true));
        cellValues_[3]->setText(cell(food_.fatG, true));
        // The colour is set on each refresh, taken from the palette in force at that time. It
        // fills the panel because the panel paints its own background.
        QPalette pal = preview_->palette();
        pal.setColor(QPalette::Window, tvlPalette().surfaceSunken);
        preview_->setPalette(pal);
        *pick_ = FoodPick{food_.uuid, grams};
        saveButton()->setEnabled(grams > 0 && !amount_->isRefused());
    }

    // A portion is logged in one of two forms. By weight, the grams are passed with no serving and
    // the quantity stays 1; ounces have been converted by then. By serving, the serving's id and
    // the count are passed and the weight stays empty.
    QFuture<void> log() const {
        const std::shared_ptr<NutritionActions> actions = scope_.read(nutritionActionsProvider);
        std::optional<double> byWeight;
        std::optional<QString> serving;
        double quantity = 1;
        if (weightMode_) {
            byWeight = resolvedGrams();
        } else {
            // selected_ is set here: without it serving mode resolves to 0 grams, which keeps Add
            // from being ready.
            serving = selected_->uuid;
            quantity = amount_->value().value_or(1);
        }
        return actions->log(food_.uuid, slot_, quantity, serving, byWeight);
    }

    ProviderScope& scope_;
    FoodSummary food_;
    MealSlot slot_;
    bool pickOnly_;
    std::function<void(const QVariant&)> added_;
    // Shared with the closure that hands the pick on. refresh() writes through the pointer, so the
    // closure sees the latest amount without holding on to the sheet.
    std::shared_ptr<FoodPick> pick_ = std::make_shared<FoodPick>();
    // Kept so that the destructor stops listening on the same provider the constructor began with.
    const FutureProvider<QList<ServingOption>>* servings_;
    int unitsListener_ = 0;
    int servingsListener_ = 0;
    QList<ServingOption> servingList_;
    std::optional<ServingOption> selected_;
    bool weightMode_ = false;
    // Set once the first servings have been taken over; from then on the choice belongs to the
    // user.
    bool seeded_ = false;
    QString quantityText_ = QStringLiteral("1");
    QString weightText_ = QStringLiteral("100");
    QWidget* chips_;
    // Null until buildChips() has made chips, and it stays null for a food without servings.
    ChipGroup* group_ = nullptr;
    FigureField* amount_;
    QLabel* servingLine_;
    QWidget* preview_;
    QList<QLabel*> cellValues_;
};

}  // namespace

// --- the picker ----------------------------------------------------------------------------------------------------

QString FoodPickerScreen::thousands(qint64 value) { return formatGrouped(value); }

// A figure that isn't recorded is left out instead of shown as 0. With 165 kcal, 31 g protein, no
// carbohydrate figure and 3.6 g fat the row reads "165 kcal  P 31  F 4  · per 100 g".
QString FoodPickerScreen::rowSubtitle(const FoodSummary& food) {
    QStringList parts;
    if (food.energyKcal) parts << roundedText(*food.energyKcal) + QStringLiteral(" kcal");
    if (food.proteinG) parts << QStringLiteral("P ") + roundedText(*food.proteinG);
    if (food.carbG) parts << QStringLiteral("C ") + roundedText(*food.carbG);
    if (food.fatG) parts << QStringLiteral("F ") + roundedText(*food.fatG);
    if (parts.isEmpty()) return QStringLiteral("No nutrition data recorded");
    return parts.join(QStringLiteral("  ")) + QStringLiteral("  \u00B7 per 100 g");
}

FoodPickerScreen::FoodPickerScreen(ProviderScope& scope, MealSlot slot, bool pickOnly, QWidget* parent)
    : ConsumerWidget(scope, parent), slot_(slot), pickOnly_(pickOnly) {
    setObjectName(QStringLiteral("foodPickerScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("Add food"), this);
    bar->setBackAction([this] { close({}); });
    column->addWidget(bar);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 0);
    body->setSpacing(8);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(glyphLabel(QStringLiteral("search"), &TvlPalette::textMuted, 20, this));
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("foodSearch"));
    field_->setPlaceholderText(QStringLiteral("Search foods"));
    field_->setAccessibleName(QStringLiteral("Search foods"));
    field_->setMaxLength(100);
    searchRow->addWidget(field_, 1);
    clear_ = new IconButton(icon(u"close"), QStringLiteral("Clear search"), this);
    clear_->setObjectName(QStringLiteral("clearSearch"));
    clear_->hide();
    connect(clear_, &QAbstractButton::clicked, this, &FoodPickerScreen::clearSearch);
    searchRow->addWidget(clear_);
    body->addLayout(searchRow);
    heading_ = new StyledLabel(QStringLiteral("RECENT AND FAVOURITES"), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, this, QStringLiteral("recentHeading"));
    body->addWidget(heading_);
    states_ = new QStackedWidget(this);
    states_->setObjectName(QStringLiteral("foodStates"));
    // The first function gives a row its identity, the food's uuid, and the second answers for one
    // role at a time. The colour is looked up when it is asked for, so it comes from the palette
    // of that moment.
    model_ = new FoodRowsModel(
        [](const FoodSummary& f) { return f.uuid; },
        [](const FoodSummary& f, int role) -> QVariant {
            switch (role) {
                case RowDelegate::headlineRole:
                case Qt::AccessibleTextRole: return f.name;
                case RowDelegate::supportingRole: return rowSubtitle(f);
                case RowDelegate::trailingRole: return verificationOf(f.verification).label;
                case RowDelegate::trailingColorRole: return tvlPalette().*(verificationOf(f.verification).colour);
                case Qt::ToolTipRole: return verificationOf(f.verification).tooltip;
                default: return {};
            }
        },
        this);
    list_ = new RowListView(states_);
    list_->setObjectName(QStringLiteral("foodList"));
    list_->setAccessibleName(QStringLiteral("Foods"));
    list_->setModel(model_);
    connect(list_, &RowListView::rowChosen, this, [this](int row) {
        // The row is checked against the model as it is now before the food is read from it.
        if (row >= 0 && row < model_->rowCount()) openQuantity(model_->at(row));
    });
    list_->installEventFilter(this);
    states_->addWidget(list_);
    messagePage_ = new QWidget(states_);
    auto* messageColumn = new QVBoxLayout(messagePage_);
    messageColumn->setContentsMargins(0, 16, 0, 16);
    message_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, messagePage_,
                               QStringLiteral("foodMessage"));
    message_->setAlignment(Qt::AlignCenter);
    messageColumn->addWidget(message_);
    messageColumn->addStretch(1);
    states_->addWidget(messagePage_);
    empty_ = new EmptyState(QStringLiteral("restaurant"), QString(), QString(), states_);
    empty_->setObjectName(QStringLiteral("foodEmpty"));
    empty_->setPartNames(QStringLiteral("empty"));
    empty_->textLabel()->setObjectName(QStringLiteral("emptyLine"));
    auto* emptyPage = new QWidget(states_);
    auto* emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    // Adding it to this column makes emptyPage the parent of empty_. rebuild() relies on that when
    // it shows the page through empty_->parentWidget().
    emptyColumn->addWidget(empty_);
    emptyColumn->addStretch(1);
    states_->addWidget(emptyPage);
    body->addWidget(states_, 1);
    column->addLayout(body, 1);

    // Single shot, so each start leads to at most one query.
    debounce_.setSingleShot(true);
    debounce_.setInterval(debounceMs);
    connect(&debounce_, &QTimer::timeout, this, &FoodPickerScreen::applyQuery);
    // textEdited and not textChanged: when showQuery() and clearSearch() set the text themselves,
    // they don't start the timer.
    connect(field_, &QLineEdit::textEdited, this, &FoodPickerScreen::onEdited);
    field_->installEventFilter(this);
    // Fills the page at once; with query_ still empty this shows the recent foods.
    rebuild();
}

bool FoodPickerScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return ConsumerWidget::eventFilter(watched, event);
    const auto* press = static_cast<QKeyEvent*>(event);
    // Down leaves the field for the first result, where Enter picks it; Up on the first result comes back.
    if (watched == field_ && press->key() == Qt::Key_Down && focusRow(0)) return true;
    // A row of -1 means that no row is current, which counts as the top too. Up with a modifier is
    // left to the list.
    if (watched == list_ && press->key() == Qt::Key_Up && press->modifiers() == Qt::NoModifier &&
        list_->currentIndex().row() <= 0) {
        field_->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    return ConsumerWidget::eventFilter(watched, event);
}

// Returns false when the list isn't the page on show or has no such row. The Down key then goes on
// to the search field as usual.
bool FoodPickerScreen::focusRow(int index) {
    if (states_->currentWidget() != list_ || index < 0 || index >= model_->rowCount()) return false;
    const QModelIndex row = model_->index(index);
    list_->setCurrentIndex(row);
    list_->scrollTo(row);
    list_->setFocus(Qt::TabFocusReason);
    return true;
}

FoodPickerScreen::~FoodPickerScreen() { debounce_.stop(); }

void FoodPickerScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tvlPalette().background);
}

void FoodPickerScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close({});
        return;
    }
    ConsumerWidget::keyPressEvent(event);
}

// Starting the timer again drops the time already run, so the query waits for a pause in typing.
// The clear button doesn't wait.
void FoodPickerScreen::onEdited() {
    debounce_.start();
    clear_->setVisible(!field_->text().isEmpty());
}

// Trimmed, so a text of blanks counts as no query and shows the recent foods.
void FoodPickerScreen::applyQuery() {
    query_ = field_->text().trimmed();
    rebuild();
}

// Runs a query given by code without the delay. The timer is stopped first, or an earlier
// keystroke would apply the same text a second time, and the clear button is set here because
// setText() doesn't reach onEdited().
void FoodPickerScreen::showQuery(const QString& text) {
    debounce_.stop();
    field_->setText(text);
    clear_->setVisible(!text.isEmpty());
    applyQuery();
}

// Goes back to the recent foods at once. A timer still running from the last keystroke is stopped,
// and the focus returns to the field because the button that was pressed is now hidden.
void FoodPickerScreen::clearSearch() {
    debounce_.stop();
    field_->clear();
    clear_->hide();
    query_.clear();
    rebuild();
    field_->setFocus(Qt::OtherFocusReason);
}

// Pops the stack only while this page is its top, so a late or repeated call can't close another
// page. An empty result means that nothing was picked.
void FoodPickerScreen::close(const QVariant& result) {
    if (PageStack* stack = PageStack::of(this); stack && stack->top() == this) stack->pop(result);
}

// The focus is moved before the page changes, as a hidden list can't keep it and hasFocus() would
// then no longer tell.
void FoodPickerScreen::showState(QWidget* page) {
    // The list keeps the focus it had only while it stays on show.
    if (page != list_ && list_->hasFocus()) field_->setFocus(Qt::OtherFocusReason);
    states_->setCurrentWidget(page);
}

void FoodPickerScreen::rebuild() {
    const AsyncValue<qint64>& size = watch(foodLibrarySizeProvider);
    const QString hint = size.hasData() ? QStringLiteral("Search ") + thousands(size.value()) + QStringLiteral(" foods")
                                        : QStringLiteral("Search foods");
    field_->setPlaceholderText(hint);
    const bool searching = !query_.isEmpty();
    heading_->setVisible(!searching);
    // Only the list of the query shown now is watched: an answer for an older query can never replace it.
    const AsyncValue<QList<FoodSummary>>& list =
        searching ? watch(foodSearchProvider(query_)) : watch(recentFoodsProvider);
    if (list.isLoading()) {
        // Forgetting the key makes the next answer count as new, so it starts at its top even when
        // the query is the same.
        shownKey_.clear();
        message_->setText(QStringLiteral("Searching\u2026"));
        message_->setObjectName(QStringLiteral("foodLoading"));
        message_->setTextInteractionFlags(Qt::NoTextInteraction);
        // Loading and errors share one label, so each branch sets the text, name, selectability
        // and colour in full; otherwise an error's red would stay on the next loading message.
        followTextStyle(*message_, &TvlTextTheme::bodyMedium, &TvlPalette::textMuted);
        showState(messagePage_);
        return;
    }
    if (list.hasError()) {
        shownKey_.clear();
        message_->setText(list.errorText());
        message_->setObjectName(QStringLiteral("foodError"));
        message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        followTextStyle(*message_, &TvlTextTheme::bodyMedium, &TvlPalette::danger);
        showState(messagePage_);
        return;
    }
    // The rows follow the answer: rows that stay keep their place, and the view its current row.
    const QString key = (searching ? QStringLiteral("q:") : QStringLiteral("r:")) + query_;
    // Compared before shownKey_ is overwritten below. The prefix keeps the two sources apart: the
    // recent foods have the key "r:", a search for rice has "q:rice".
    const bool sameList = key == shownKey_;
    model_->setRows(list.value());
    shownKey_ = key;
    if (model_->isEmpty()) {
        empty_->setGlyph(searching ? QStringLiteral("search_off") : QStringLiteral("restaurant"));
        empty_->setTitle(searching ? QStringLiteral("Nothing matches \"") + query_ + QLatin1Char('"')
                                   : QStringLiteral("Nothing logged yet"));
        empty_->setText(searching ? QStringLiteral("Try a simpler word \u2014 \"chicken\" rather than "
                                                   "\"chicken breast grilled\".")
                                  : QStringLiteral("Search above. Foods you log often will appear here."));
        // The page around empty_ is what the stack holds, not empty_ itself.
        showState(empty_->parentWidget());
        return;
    }
    // A new answer starts at its top; a refresh of the same one stays where the user scrolled to.
    if (!sameList) list_->scrollToTop();
    showState(list_);
}

void FoodPickerScreen::openQuantity(const FoodSummary& food) {
    // The callback can run after the picker has been closed, so it holds a pointer that becomes
    // null with the page.
    QPointer<FoodPickerScreen> self(this);
    // Dismissing the sheet leaves the picker open with its query; an added portion closes it.
    auto* content = new QuantitySheet(scope(), food, slot_, pickOnly_, [self](const QVariant& result) {
        if (!self) return;
        self->close(self->pickOnly_ ? result : QVariant());
    });
    content->showFrom(this);
    content->amountEdit()->setFocus(Qt::OtherFocusReason);
    // With the amount selected, the first digit typed replaces it instead of being added to it.
    content->amountEdit()->selectAll();
}

}  // namespace tvl
