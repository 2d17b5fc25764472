/*
 * Shows the entries and planned items of one meal slot and writes the user's changes back. Data
 * comes in through SlotBlock::setContent, which totals the energy, matches rows to entries by uuid
 * and remakes the planned box when its source changed. Changes go out through NutritionActions by
 * way of runAction. A write does not touch the rows itself; they change when setContent is called
 * again with the day as it then is. A row or box can be gone before a write or a question is
 * answered, so those callbacks hold copies and QPointers instead of bare widgets.
 */
#include "features/nutrition/diary/diary_entries.h"

#include "features/common/keyed_widgets.h"
#include "features/common/menu.h"
#include "features/common/write_action.h"
#include "features/nutrition/diary/diary_widgets.h"
#include "features/nutrition/diary/food_picker_screen.h"
#include "features/nutrition/diary/sheets.h"
#include "platform/ui/clamped_label.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/theme_host.h"
#include "state/services/platform_providers.h"

#include "platform/futures.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tvl {

namespace {

// Handed out as a shared_ptr so that a write's lambda can hold the actions object itself and needs
// neither the widget nor the scope to reach it.
std::shared_ptr<NutritionActions> actionsOf(ProviderScope& scope) { return scope.read(nutritionActionsProvider); }

// A box with a thin border in the theme's border colour.
class BorderedBox final : public QWidget {
public:
    explicit BorderedBox(QWidget* parent) : QWidget(parent) {
        // The colour is read from the palette while painting, so a theme change needs only a
        // repaint.
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(tvlPalette().border, 1));
        p.setBrush(Qt::NoBrush);
        // The outline is centred on the rectangle's edge, so a pen of width 1 would lose its outer
        // half at the widget's border. Moved in by 0.5, a box 100 wide is drawn from 0.5 to 99.5
        // and the whole line stays inside.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

// Logs the planned items one after another, so the entries keep the plan's order; the first failure ends the run
// and fails the result. The result is how many were logged.
void logNext(std::shared_ptr<NutritionActions> actions, QDateTime date, QStringList uuids, int made,
             std::shared_ptr<QPromise<int>> promise, QPointer<QObject> scopeAlive) {
    // A call handles one item and hands the shortened list and the new count to the next call.
    // With three items of which the second reports false, made goes 0, 1, 1, 2 and the result is
    // 2. When the scope has ended, the run stops with the count so far, as a success and not as a
    // failure.
    if (uuids.isEmpty() || !scopeAlive) {  // done, or the scope the actions read ended meanwhile
        promise->addResult(made);
        promise->finish();
        return;
    }
    const QString uuid = uuids.takeFirst();
    QFuture<bool> step;
    // The call itself may throw before there is a future to wait for. That is passed on through
    // the promise, so the caller hears of it the same way as of a step that fails later.
    try {
        step = actions->logPlannedItem(date, uuid);
    } catch (...) {
        promise->setException(std::current_exception());
        promise->finish();
        return;
    }
    // The context is the application object and not a widget, so the run goes on when the box that
    // started it is replaced, for example because the day was read again after the first item.
    whenDone(
        step, QCoreApplication::instance(),
        [actions, date, uuids, made, promise, scopeAlive](bool logged) {
            // A step that reports false adds nothing to the count but does not stop the run.
            logNext(actions, date, uuids, made + (logged ? 1 : 0), promise, scopeAlive);
        },
        [promise](std::exception_ptr e) {
            // Items logged before the failure are not taken back, and their count is not reported:
            // the future then carries the exception alone.
            promise->setException(e);
            promise->finish();
        });
}

// Starts the chain of logNext calls and returns without waiting for it. The promise is shared
// because, once this has returned, the closures waiting on a step are what keeps it alive. An
// empty list gives a future that is already finished with 0.
QFuture<int> logPlannedInOrder(std::shared_ptr<NutritionActions> actions, QDateTime date, QStringList uuids,
                               QPointer<QObject> scopeAlive) {
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    QFuture<int> future = promise->future();
    logNext(std::move(actions), std::move(date), std::move(uuids), 0, promise, std::move(scopeAlive));
    return future;
}

}  // namespace

// --- entry row -----------------------------------------------------------------------------------------------------

QString DiaryRow::detailText(const DiaryItem& item, UnitSystem units) {
    // A quick entry is tested first, so its quantity and weight are not shown even if a serving
    // label is set. After that the serving form wins over the weight.
    QString amount;
    if (item.item.adHocLabel) {
        amount = QStringLiteral("Quick entry");
    } else if (item.servingLabel) {
        amount = figureText(item.item.quantity) + QStringLiteral(" \u00D7 ") + *item.servingLabel;
    } else {
        amount = weightText(item.grams, units);
    }
    // A macro without a value is left out, not shown as 0. With 4 g of protein, no carbohydrate
    // value and 2 g of fat, the line ends in "P 4  F 2".
    QStringList macros;
    if (item.proteinG()) macros << QStringLiteral("P ") + roundedText(*item.proteinG());
    if (item.carbG()) macros << QStringLiteral("C ") + roundedText(*item.carbG());
    if (item.fatG()) macros << QStringLiteral("F ") + roundedText(*item.fatG());
    if (macros.isEmpty()) return amount;
    return amount + QStringLiteral(" \u00B7 ") + macros.join(QStringLiteral("  "));
}

// A name of 32 characters is shown whole. One of 40 keeps its first 31 and gets an ellipsis, so
// the cut name is 32 characters long too.
QString DiaryRow::removalTitle(const QString& name) {
    // A dialog's title wraps at spaces only: a long name is cut, so the question stays whole on any window.
    const QString shown = name.size() > maxTitleNameChars ? name.left(maxTitleNameChars - 1) + QChar(0x2026) : name;
    return QStringLiteral("Remove ") + shown + QLatin1Char('?');
}

QString DiaryRow::unbrokenDetail(const QString& detail) {
    // A narrow row breaks the line between the parts, never inside "1.5 × slice" or "P 4", which would leave a lone
    // figure on a line of its own.
    static const QRegularExpression macro(QStringLiteral("\\b([PCF]) (\\d)"));
    // The word boundary limits the match to the whole unit: "150 g" is joined, while "2 grams" in
    // a serving label is not.
    static const QRegularExpression weight(QStringLiteral("(\\d) (g|oz)\\b"));
    // The spaces around the middle dot and between two macros stay ordinary ones, so the line can
    // still wrap there. The replacements work on a copy, as QString::replace changes the string in
    // place.
    return QString(detail)
        .replace(QStringLiteral(" \u00D7 "), QStringLiteral("\u00A0\u00D7\u00A0"))
        .replace(macro, QStringLiteral("\\1\u00A0\\2"))
        .replace(weight, QStringLiteral("\\1\u00A0\\2"));
}

// The item has been moved into item_ by the time the body runs, so everything below reads item_
// and not the parameter.
DiaryRow::DiaryRow(ProviderScope& scope, DiaryItem item, UnitSystem units, QWidget* parent)
    : QWidget(parent), scope_(scope), item_(std::move(item)) {
    setObjectName(QStringLiteral("entry_") + item_.item.uuid);
    // The row takes no focus itself. Key presses that its buttons do not use travel up to the
    // parent, which is how Delete reaches keyPressEvent.
    setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(2);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    // At most two lines, cut after that, so a long name never pushes the controls beside it out of the window.
    name_ = new ClampedLabel(item_.name, 2, &TvlTextTheme::bodyMedium, &TvlPalette::text, this);
    name_->setObjectName(QStringLiteral("entryName"));
    texts->addWidget(name_);
    detail_ = new StyledLabel(unbrokenDetail(detailText(item_, units)), &TvlTextTheme::labelSmall,
                              &TvlPalette::textSubtle, this, QStringLiteral("entryDetail"));
    texts->addWidget(detail_);
    // The stretch gives the spare width to the texts, and the controls beside them keep their own
    // size.
    row->addLayout(texts, 1);
    fewer_ = new IconButton(icon(u"remove_circle_outline"), QStringLiteral("One fewer"), this);
    fewer_->setObjectName(QStringLiteral("fewer"));
    // The step works from item_ as it is at the click, so setItem has nothing to reconnect.
    connect(fewer_, &QAbstractButton::clicked, this, [this] { step(-1); });
    row->addWidget(fewer_);
    quantity_ = new StyledLabel(figureText(item_.item.quantity), &TvlTextTheme::labelMedium, &TvlPalette::text, this,
                                QStringLiteral("entryQuantity"));
    quantity_->setWordWrap(false);
    quantity_->setAlignment(Qt::AlignCenter);
    row->addWidget(quantity_);
    more_ = new IconButton(icon(u"add_circle_outline"), QStringLiteral("One more"), this);
    more_->setObjectName(QStringLiteral("more"));
    connect(more_, &QAbstractButton::clicked, this, [this] { step(1); });
    row->addWidget(more_);
    row->addSpacing(4);
    // An entry with no known energy shows a dash, which keeps it apart from a true 0.
    const std::optional<double> energy = item_.energyKcal();
    energy_ = new StyledLabel(energy ? roundedText(*energy) : QStringLiteral("\u2014"), &TvlTextTheme::bodyMedium,
                              &TvlPalette::text, this, QStringLiteral("entryEnergy"));
    energy_->setWordWrap(false);
    energy_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for four digits, so that figures up to that length and the controls before them line up
    // from row to row. The width is measured once, with the font the label has now.
    energy_->setMinimumWidth(energy_->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
    row->addWidget(energy_);
    menu_ = new IconButton(icon(u"more_vert"), QStringLiteral("Edit or remove"), this);
    menu_->setObjectName(QStringLiteral("entryMenu"));
    menu_->setTone(IconButton::Tone::muted);
    connect(menu_, &QAbstractButton::clicked, this, &DiaryRow::openMenu);
    row->addWidget(menu_);
}

// Takes a newer state of the same entry. The object name made from the uuid in the constructor is
// not renewed, so an item with another uuid needs a row of its own. SlotBlock sees to that by
// using the uuid as the key.
void DiaryRow::setItem(DiaryItem item, UnitSystem units) {
    item_ = std::move(item);
    name_->setFullText(item_.name);
    detail_->setText(unbrokenDetail(detailText(item_, units)));
    quantity_->setText(figureText(item_.item.quantity));
    const std::optional<double> energy = item_.energyKcal();
    energy_->setText(energy ? roundedText(*energy) : QStringLiteral("\u2014"));
}

// The second string of a pair is what choose compares with, and also the tail of the popup entry's
// object name, so a change here has to be made there too. A value that choose does not know has no
// effect.
QList<std::pair<QString, QString>> DiaryRow::menuItems() const {
    QList<std::pair<QString, QString>> out{{QStringLiteral("Edit"), QStringLiteral("edit")}};
    if (isQuickEntry()) out.append({QStringLiteral("Save as a recipe"), QStringLiteral("recipe")});
    out.append({QStringLiteral("Remove"), QStringLiteral("delete")});
    return out;
}

void DiaryRow::openMenu() {
    QList<MenuEntry> entries;
    // The day may be read again while the menu is open and take this row away, so the entries
    // check a QPointer before they act.
    QPointer<DiaryRow> self(this);
    for (const auto& [text, value] : menuItems()) {
        // The value is copied into the lambda, because the loop's binding refers into a temporary
        // list that is gone by the time the entry is pressed.
        entries.append({QStringLiteral("entryMenu_") + value, {}, text, [self, value = value] {
                            if (self) self->choose(value);
                        }});
    }
    showMenuAt(this, QStringLiteral("entryMenuPopup"), entries, menu_);
}

void DiaryRow::choose(const QString& value) {
    if (value == QStringLiteral("delete")) {
        remove();
    } else if (value == QStringLiteral("edit")) {
        showEditDiaryItemSheet(this, scope_, item_);
    } else if (value == QStringLiteral("recipe")) {
        const std::shared_ptr<NutritionActions> actions = actionsOf(scope_);
        // The page can be closed before the write ends. The host is therefore held weakly, and the
        // message is dropped when there is nowhere left to show it.
        QPointer<OverlayHost> host(&OverlayHost::of(this));
        // The menu button is held back during the write, so a second press does not save the same
        // entry as a recipe twice. The uuid is copied, so the write does not depend on the row.
        runAction(*host, {menu_}, [actions, uuid = item_.item.uuid] { return actions->saveAsRecipe(uuid); },
                  [host](const std::optional<QString>& recipe) {
                      if (!host) return;
                      host->showSnackBar(recipe ? QStringLiteral("Saved as a recipe. The figures are the ones you "
                                                                 "typed, not a sum of ingredients.")
                                                : QStringLiteral("Only a quick entry can be saved this way."));
                  });
    }
}

// Removes without asking: the menu and the Delete key come straight here, while step asks first.
// The row is not deleted here; it goes when setContent gets a list without its uuid.
void DiaryRow::remove() {
    const std::shared_ptr<NutritionActions> actions = actionsOf(scope_);
    // Nothing is disabled meanwhile: a second press does the same again, and the control that has the keyboard focus
    // keeps it until the entry leaves the day.
    runAction(OverlayHost::of(this), {}, [actions, uuid = item_.item.uuid] { return actions->remove(uuid); });
}

void DiaryRow::step(int by) {
    // Steps by whole units and keeps the fraction, so 2.5 goes to 1.5. From 1.5 the next step down
    // gives 0.5, which is below 1 and leads to the question, while 2 to 1 is still written.
    const double quantity = item_.item.quantity + by;
    if (quantity >= 1) {
        const std::shared_ptr<NutritionActions> actions = actionsOf(scope_);
        // The new quantity is worked out from the one shown, so a second press before the day is read again sets
        // the same.
        runAction(OverlayHost::of(this), {},
                  [actions, uuid = item_.item.uuid, quantity] { return actions->setQuantity(uuid, quantity); });
        return;
    }
    ConfirmationRequest request;
    request.title = removalTitle(item_.name);
    request.confirmLabel = QStringLiteral("Remove");
    request.cancelLabel = QStringLiteral("Keep it");
    QPointer<DiaryRow> self(this);
    // The answer comes through a callback, and the row may have left by then, so both are checked.
    // Without a yes the quantity stays as it was.
    scope_.read(platformServicesProvider)->confirm(window(), request, [self](bool yes) {
        if (yes && self) self->remove();
    });
}

void DiaryRow::keyPressEvent(QKeyEvent* event) {
    // The keyboard's way to what a swipe does on a touch screen.
    if (event->key() == Qt::Key_Delete) {
        remove();
        return;
    }
    // The base class ignores a key it has no use for, and the event then goes on to the parent.
    QWidget::keyPressEvent(event);
}

// --- planned items -------------------------------------------------------------------------------------------------

QList<PlannedItem> PlannedForSlot::itemsFor(const DietPlanDetail& plan, int dayIndex, MealSlot slot) {
    QList<PlannedItem> out;
    // A plan without days has to leave here: the upper bound below would be -1, and std::clamp is
    // undefined when the upper bound is less than the lower one.
    if (plan.days.isEmpty()) return out;
    // With seven days, an index of 9 gives 6 and an index of -1 gives 0.
    const int index = std::clamp(dayIndex, 0, static_cast<int>(plan.days.size()) - 1);
    for (const PlannedMealDetail& meal : plan.days[index].meals) {
        // A plan day can hold several meals in one slot, so the loop goes on after a match.
        if (meal.meal.slot != slot) continue;
        out.append(meal.items);
    }
    return out;
}

PlannedForSlot::PlannedForSlot(ProviderScope& scope, MealSlotChoice choice, QDateTime date,
                               const DietPlanDetail& plan, int dayIndex, QWidget* parent)
    : QWidget(parent), scope_(scope), choice_(choice), date_(std::move(date)),
      items_(itemsFor(plan, dayIndex, mealSlotOf(choice))) {
    setObjectName(QStringLiteral("planned"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // With nothing planned this stays a hidden, empty widget without buttons, and logAll_ remains
    // null. SlotBlock still keeps it as the box made for this plan and day.
    if (items_.isEmpty()) {
        hide();
        return;
    }
    auto* box = new BorderedBox(this);
    outer->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 8, 8, 8);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    auto* title = new StyledLabel((QStringLiteral("PLANNED \u00B7 ") + plan.plan.name).toUpper(), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, box, QStringLiteral("plannedTitle"));
    title->setWordWrap(false);
    // An explicit minimum takes the place of the label's own minimum size, so a long plan name is
    // clipped instead of pushing "Log all" out of the box.
    title->setMinimumWidth(40);
    header->addWidget(title, 1);
    logAll_ = diaryButton(QStringLiteral("Log all"), TvlButton::Variant::text, QStringLiteral("logAll"), box);
    logAll_->setCompact(true);
    connect(logAll_, &QAbstractButton::clicked, this, &PlannedForSlot::logAll);
    header->addWidget(logAll_);
    column->addLayout(header);
    for (int i = 0; i < items_.size(); ++i) {
        const PlannedItem& item = items_[i];
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        // One line, cut with an ellipsis.
        auto* name = new ElidedLabel(item.name, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, box);
        name->setObjectName(QStringLiteral("plannedName"));
        texts->addWidget(name);
        // The weight is in grams whatever the unit setting, as the box is given no UnitSystem.
        QString detail = roundedText(item.item.gramsResolved) + QStringLiteral(" g");
        if (const auto kcal = nutrientAt(item.nutrients, nutrient::energyKcal)) {
            detail += QStringLiteral(" \u00B7 ") + roundedText(*kcal) + QStringLiteral(" kcal");
        }
        texts->addWidget(new StyledLabel(detail, &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, box, QStringLiteral("plannedDetail")));
        row->addLayout(texts, 1);
        auto* add = new IconButton(icon(u"add_circle_outline"), QStringLiteral("Log ") + item.name, box);
        add->setObjectName(QStringLiteral("logPlanned%1").arg(i));
        // The index stays right because items_ is filled in the constructor and not changed
        // afterwards.
        connect(add, &QAbstractButton::clicked, this, [this, i] { logOne(items_[i]); });
        row->addWidget(add);
        column->addLayout(row);
    }
}

// Logs one item on the date the box was made for. The date, uuid and name are copied into the
// lambdas because the box can be replaced while the write runs.
void PlannedForSlot::logOne(const PlannedItem& item) {
    const std::shared_ptr<NutritionActions> actions = actionsOf(scope_);
    QPointer<OverlayHost> host(&OverlayHost::of(this));
    runAction(*host, {logAll_}, [actions, date = date_, uuid = item.item.uuid] { return actions->logPlannedItem(date, uuid); },
              [host, name = item.name](bool made) {
                  if (!host) return;
                  host->showSnackBar(made ? QStringLiteral("Added ") + name + QLatin1Char('.')
                                          : QStringLiteral("That planned item has nothing behind it to log."));
              });
}

// Logs the items in the order shown and reports one total. The uuids are collected beforehand, so
// the run depends neither on items_ nor on this box.
void PlannedForSlot::logAll() {
    const std::shared_ptr<NutritionActions> actions = actionsOf(scope_);
    QStringList uuids;
    for (const PlannedItem& i : items_) uuids << i.item.uuid;
    const QString slot = mealSlotLabel(choice_).toLower();
    QPointer<OverlayHost> host(&OverlayHost::of(this));
    auto done = [host, slot](int made) {
        if (!host) return;
        // The count fills the first place, then the two texts go in together. For lunch, 1 gives
        // "Added 1 item to lunch." and 3 gives "Added 3 items to lunch."
        host->showSnackBar(made > 0 ? QStringLiteral("Added %1 item%2 to %3.")
                                          .arg(made)
                                          .arg(made == 1 ? QString() : QStringLiteral("s"), slot)
                                    : QStringLiteral("Nothing was added."));
    };
    // Tells the run whether the scope is still there. logNext looks at it before an item and
    // starts no further write once the context object is destroyed.
    QPointer<QObject> scopeAlive(scope_.context());
    runAction(*host, {logAll_},
              [actions, date = date_, uuids, scopeAlive] { return logPlannedInOrder(actions, date, uuids, scopeAlive); },
              done);
}

// --- blocks --------------------------------------------------------------------------------------------------------

SlotBlock::SlotBlock(ProviderScope& scope, std::optional<MealSlotChoice> choice, QWidget* parent)
    : QWidget(parent), scope_(scope), choice_(choice) {
    setObjectName(QStringLiteral("slot_") + (choice ? enumName(mealSlotOf(*choice)) : QStringLiteral("other")));
    // The order in the column is fixed: the heading at 0, then the entry rows, the holder of the
    // planned box and, for a slot with a choice, the buttons. setContent relies on the rows
    // starting at 1.
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 4, 0, 4);
    column_->setSpacing(2);
    heading_ = new QHBoxLayout;
    auto* heading = new StyledLabel(choice ? mealSlotLabel(*choice).toUpper() : QStringLiteral("OTHER"),
                                    &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, this,
                                    QStringLiteral("slotHeading"));
    heading->setWordWrap(false);
    heading_->addWidget(heading, 1);
    column_->addLayout(heading_);
    // The entries' rows go between the heading and the planned box.
    plannedHolder_ = new QVBoxLayout;
    plannedHolder_->setContentsMargins(0, 0, 0, 0);
    column_->addLayout(plannedHolder_);
    // The block for "other" ends here, so it gets no buttons, and setContent leaves its holder
    // empty.
    if (!choice) return;
    const QString label = mealSlotLabel(*choice);
    // A row that wraps, so large text or a narrow window moves "Quick macros" under the add button rather than
    // widening the page.
    auto* buttonRow = new QWidget(this);
    buttonRow->setObjectName(QStringLiteral("slotButtons"));
    auto* buttons = new FlowLayout(buttonRow, 8, 4);
    auto* add = diaryButton(QStringLiteral("Add to ") + label.toLower(), TvlButton::Variant::text,
                            QStringLiteral("addFood"), buttonRow, QStringLiteral("add"));
    add->setCompact(true);
    const MealSlot slot = mealSlotOf(*choice);
    // The click handlers use the scope long after the constructor has returned, so it must outlive
    // the block.
    ProviderScope* s = &scope;
    connect(add, &QAbstractButton::clicked, this, [this, s, slot] {
        // The stack is looked up at the click, as the block may not be inside one yet while it is
        // built. The last argument keeps the picker out of pick mode.
        if (PageStack* stack = PageStack::of(this)) stack->push(new FoodPickerScreen(*s, slot, false));
    });
    buttons->addWidget(add);
    auto* quick = diaryButton(QStringLiteral("Quick macros"), TvlButton::Variant::text, QStringLiteral("quickMacros"),
                              buttonRow);
    quick->setCompact(true);
    const MealSlotChoice c = *choice;
    connect(quick, &QAbstractButton::clicked, this, [this, s, c] { showQuickMacroSheet(this, *s, c); });
    buttons->addWidget(quick);
    column_->addWidget(buttonRow);
}

void SlotBlock::setContent(const SlotContent& content) {
    // The heading's energy, shown while above 0.
    double energy = 0;
    // An entry without a known energy counts as 0 here: 200, unknown and 150 give "350 kcal".
    for (const DiaryItem& i : content.items) energy += i.energyKcal().value_or(0);
    if (energy > 0) {
        const QString text = roundedText(energy) + QStringLiteral(" kcal");
        // Made at the first energy above 0 and then kept, so later calls change only its text.
        if (!energy_) {
            energy_ = new StyledLabel(text, &TvlTextTheme::labelMedium, &TvlPalette::textMuted, this,
                                      QStringLiteral("slotEnergy"));
            energy_->setWordWrap(false);
            heading_->addWidget(energy_);
        }
        energy_->setText(text);
    } else if (energy_) {
        // Deleting the label also takes it out of the heading's layout. The pointer is cleared so
        // that the next energy above 0 makes a new one.
        delete energy_;
        energy_ = nullptr;
    }

    // The rows start at position 1, just after the heading. With the uuid as key, an entry whose
    // quantity changed keeps its row and goes through setItem. The callbacks refer to content, so
    // they must have run before this method returns.
    syncKeyedWidgets(
        column_, 1, rows_, content.items, [](const DiaryItem& i) { return i.item.uuid; },
        [&](const DiaryItem& i) { return new DiaryRow(scope_, i, content.units, this); },
        [&](DiaryRow* row, const DiaryItem& i) { row->setItem(i, content.units); });

    // The planned box is made again only when the plan, its day or the date changed.
    const bool wanted = choice_ && content.plan;
    // The plan is compared by pointer and not by its contents, so a plan read anew into another
    // object replaces the box even when it is equal.
    if (planned_ && (!wanted || plannedFrom_ != content.plan || plannedDate_ != content.date ||
                     plannedDay_ != content.planDay)) {
        // Hidden at once but deleted later from the event loop, in case one of the box's own
        // buttons is still handling its click.
        plannedHolder_->removeWidget(planned_);
        planned_->hide();
        planned_->deleteLater();
        planned_ = nullptr;
        plannedFrom_.reset();
    }
    if (wanted && !planned_) {
        // A box without items is stored with its source as well, so the next call with the same
        // plan, date and day leaves it alone.
        planned_ = new PlannedForSlot(scope_, *choice_, content.date, *content.plan, content.planDay, this);
        plannedHolder_->addWidget(planned_);
        plannedFrom_ = content.plan;
        plannedDate_ = content.date;
        plannedDay_ = content.planDay;
    }
}

}  // namespace tvl
