/*
 * Runs the page of all shopping lists, the sheet that starts a new one and the page of a single
 * list. Both pages watch providers and redraw from them in rebuild(); taps only start writes
 * through GroceryActions, so what is on screen changes when the watched data does. NewListSheet
 * collects a name, a plan and a number of days, and GroceryScreen turns them into a write and
 * opens the resulting list. GroceryListScreen builds one ItemRow per item under category headings,
 * and skips that work when nothing shown has changed. Callbacks that finish later hold guarded
 * pointers, since a page can be gone before a write ends.
 */
#include "features/nutrition/shopping/grocery_screen.h"

#include "features/common/form_sheet.h"
#include "features/common/menu.h"
#include "features/common/write_action.h"
#include "features/nutrition/diary/diary_widgets.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/chips.h"
#include "platform/ui/fab.h"
#include "platform/ui/icons.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/labels.h"
#include "platform/ui/list_model.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "platform/ui/section_label.h"
#include "state/nutrition/diet_plan_providers.h"
#include "state/nutrition/grocery_providers.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

constexpr int kMaxLabelChars = 200;
constexpr int kMinDays = 1;
// The upper end of both the slider's range and the clamp on its value, so the two stay in step.
constexpr int kMaxDays = 28;

// What the new-list sheet hands back.
struct NewListChoice {
    QString name;                    // trimmed, possibly empty
    std::optional<QString> planUuid;  // none: an empty list
    std::optional<int> days;          // only with a plan
};

QString daysText(int days) {
    return QString::number(days) + (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

// "3 of 5 left", "All 5 done" or "Nothing on it yet" for a list of the lists page.
QString groceryStatusText(const GroceryListSummary& s) {
    // Tested before the remaining count, because a list without items has nothing remaining either
    // and would otherwise read "All 0 done".
    if (s.items == 0) return QStringLiteral("Nothing on it yet");
    if (s.remaining == 0) return QStringLiteral("All ") + QString::number(s.items) + QStringLiteral(" done");
    return QString::number(s.remaining) + QStringLiteral(" of ") + QString::number(s.items) + QStringLiteral(" left");
}

// The sheet that starts a list: a name and, when there are diet plans, the plan to build it from and the days. A
// form of the toolkit: Create writes through `write` and, once the list is made, the sheet closes and `made` gets
// its uuid (none when there was no profile to keep it for).
class NewListSheet final : public FormSheet {
    Q_OBJECT
public:
    using Write = std::function<QFuture<std::optional<QString>>(const NewListChoice&)>;

    // With no plans, the plan box, the days box, its caption and the slider are never created and
    // stay null. chosenPlan() allows for that, while showDays() does not and is reached only from
    // the branch that creates them.
    NewListSheet(const QList<DietPlan>& plans, Write write, std::function<void(const std::optional<QString>&)> made)
        : FormSheet(QStringLiteral("newListSheet"), QStringLiteral("New shopping list")) {
        name_ = addText(QStringLiteral("Name"), QStringLiteral("newListName"),
                        {.required = false,
                         .maxChars = kMaxLabelChars,
                         .placeholder = QStringLiteral("Left empty, a plan names it for you")});
        if (plans.isEmpty()) {
            addWidget(new StyledLabel(QStringLiteral("You have no diet plans yet, so this will be an empty list to add to yourself."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, nullptr, QStringLiteral("noPlansNote")));
        } else {
            plan_ = new QComboBox;
            plan_->setObjectName(QStringLiteral("buildFrom"));
            // Must stay the first entry: chosenPlan() reads index 0 as "no plan", and this entry
            // carries no uuid.
            plan_->addItem(QStringLiteral("Nothing \u2014 start empty"));
            // The uuid travels as item data, so the choice does not depend on the name, which two
            // plans could share.
            for (const DietPlan& p : plans) plan_->addItem(p.name, p.uuid);
            addLabelled(QStringLiteral("Build from"), plan_);
            daysBox_ = new QWidget;
            auto* days = new QVBoxLayout(daysBox_);
            days->setContentsMargins(0, 0, 0, 0);
            days->setSpacing(6);
            caption_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::text, daysBox_, QStringLiteral("daysCaption"));
            days->addWidget(caption_);
            slider_ = new QSlider(Qt::Horizontal, daysBox_);
            slider_->setObjectName(QStringLiteral("daysSlider"));
            slider_->setAccessibleName(QStringLiteral("Days to shop for"));
            slider_->setRange(kMinDays, kMaxDays);
            slider_->setSingleStep(1);
            // A page step moves a whole week, for example from 7 days to 14.
            slider_->setPageStep(7);
            // Set before valueChanged is connected, so filling in the start value does not run the
            // handler; the showDays() call further down writes the first caption.
            slider_->setValue(days_);
            days->addWidget(slider_);
            days->addWidget(new StyledLabel(QStringLiteral("More days than the plan has walks it round again, so a "
                                                          "fortnight off a seven-day plan buys everything twice."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, daysBox_));
            addWidget(daysBox_);
            // Connected after the entries are added and the days box is built. Adding the first
            // entry to an empty combo box already changes its index, and showDays() would then
            // meet a caption that does not exist yet.
            connect(plan_, &QComboBox::currentIndexChanged, this, [this] { showDays(); });
            connect(slider_, &QSlider::valueChanged, this, [this](int v) {
                days_ = std::clamp(v, kMinDays, kMaxDays);
                showDays();
            });
            showDays();
        }
        cancelButton()->setObjectName(QStringLiteral("newListCancel"));
        saveButton()->setObjectName(QStringLiteral("newListCreate"));
        // Neither a name nor a plan: there is nothing to make.
        setReady([this] { return !name_->text().isEmpty() || chosenPlan().has_value(); });
        // Runs only when the form is saved, so the choice is read from the fields at that moment
        // and not when the sheet is built.
        setSave(
            QStringLiteral("Create"),
            [this, write = std::move(write)] {
                const std::optional<QString> plan = chosenPlan();
                // The days go along only with a plan. With the slider at 14, a chosen plan gives
                // 14 days, while "Nothing" gives no days even though days_ still holds 14.
                return write({name_->text(), plan, plan ? std::optional<int>(days_) : std::nullopt});
            },
            std::move(made));
    }

private:
    std::optional<QString> chosenPlan() const {
        // Covers three cases: no combo box because there are no plans, no current entry (index
        // -1), and the "start empty" entry at index 0.
        if (!plan_ || plan_->currentIndex() <= 0) return std::nullopt;
        return plan_->currentData().toString();
    }

    void showDays() {
        // Days mean nothing for an empty list, so the box is hidden until a plan is picked. The
        // caption is still updated, so it is right when the box appears.
        daysBox_->setVisible(chosenPlan().has_value());
        caption_->setText(QStringLiteral("Shopping for ") + daysText(days_));
    }

    TextFormField* name_ = nullptr;
    QComboBox* plan_ = nullptr;
    QWidget* daysBox_ = nullptr;
    QLabel* caption_ = nullptr;
    QSlider* slider_ = nullptr;
    // Starts at one week and keeps its value while the days box is hidden, so going to "Nothing"
    // and back to a plan does not lose the number.
    int days_ = 7;
};

// One item of a list: a tick box, the label (struck through once ticked), its quantity and a remove button. A click
// anywhere on the row ticks it.
class ItemRow final : public QWidget {
    Q_OBJECT
public:
    // The look is fixed here: item.checked decides the strike-through and the fainter colour once.
    // A later tick changes only the box, and the label follows when the page builds new rows from
    // the changed list.
    ItemRow(const GroceryListItem& item, std::function<void(bool)> tick, std::function<void()> remove,
            QWidget* parent)
        : QWidget(parent), tick_(std::move(tick)) {
        setObjectName(QStringLiteral("item_") + item.uuid);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(8);
        box_ = new QCheckBox(this);
        box_->setObjectName(QStringLiteral("itemTick"));
        box_->setAccessibleName(item.label);
        box_->setChecked(item.checked);
        // Listens to clicked and not to toggled: setChecked() does not emit clicked, so setting
        // the start state writes nothing, while a click by the user or through click() does.
        connect(box_, &QCheckBox::clicked, this, [this](bool checked) { tick_(checked); });
        row->addWidget(box_, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* label = new StyledLabel(item.label, &TvlTextTheme::bodyMedium, item.checked ? &TvlPalette::textSubtle : &TvlPalette::text, this, QStringLiteral("itemLabel"));
        if (item.checked) {
            QFont f = label->font();
            f.setStrikeOut(true);
            label->setFont(f);
        }
        texts->addWidget(label);
        // An empty quantity counts as none, so the row gets no blank second line.
        if (item.displayQuantity && !item.displayQuantity->isEmpty()) {
            texts->addWidget(new StyledLabel(*item.displayQuantity, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this, QStringLiteral("itemQuantity")));
        }
        row->addLayout(texts, 1);
        auto* drop = new IconButton(icon(u"close"), QStringLiteral("Remove"), this);
        drop->setObjectName(QStringLiteral("removeItem"));
        connect(drop, &QAbstractButton::clicked, this, [remove = std::move(remove)] { remove(); });
        row->addWidget(drop, 0, Qt::AlignTop);
    }

protected:
    // Handles releases that the child widgets let through, such as those on the label. The
    // position is checked, so a press that is dragged off the row before letting go ticks nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            // click() flips the box and emits clicked, so a tap on the row takes the same path to
            // tick_ as a tap on the box. setChecked() would change the box without writing.
            box_->click();
            event->accept();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void(bool)> tick_;
    QCheckBox* box_ = nullptr;
};

}  // namespace

// --- the lists page ------------------------------------------------------------------------------------------------

class GroceryScreen::Rows final : public WatchedListModel<GroceryListSummary> {
public:
    using WatchedListModel::WatchedListModel;
};

GroceryScreen::GroceryScreen(ProviderScope& scope, QWidget* parent)
    : NutritionPage(scope, QStringLiteral("groceries"), parent) {
    setObjectName(QStringLiteral("groceryScreen"));
    appBar()->setTitle(QStringLiteral("Shopping lists"));
    auto* topRow = new QWidget(this);
    auto* top = new QHBoxLayout(topRow);
    top->setContentsMargins(16, 8, 16, 0);
    top->addStretch(1);
    showArchived_ = new TvlChip(QStringLiteral("Show put away"), TvlChip::Kind::choice, topRow);
    showArchived_->setObjectName(QStringLiteral("showPutAway"));
    // The chip only writes the provider. rebuild() watches that provider and sets the chip from
    // it, so the provider's value is the one that counts.
    connect(showArchived_, &QAbstractButton::clicked, this,
            [this](bool on) { notifier(showArchivedListsProvider).set(on); });
    top->addWidget(showArchived_);
    addAboveStates(topRow);
    auto* fab = new ExtendedFab(icon(u"add_shopping_cart"), QStringLiteral("New list"), this);
    fab->setObjectName(QStringLiteral("newList"));
    connect(fab, &QAbstractButton::clicked, this, [this] { newList(); });
    setFab(fab);
    rows_ = new Rows(
        [](const GroceryListSummary& l) { return l.list.uuid; },
        [](const GroceryListSummary& l, int role) -> QVariant {
            switch (role) {
                case RowDelegate::headlineRole: return l.list.name;
                case RowDelegate::supportingRole: return groceryStatusText(l);
                case RowDelegate::trailingRole: return l.list.archived ? QStringLiteral("Put away") : QVariant();
                case Qt::AccessibleTextRole:
                    // Puts all parts of the row in one string, for example "Weekly, 3 of 5 left,
                    // put away".
                    return l.list.name + QStringLiteral(", ") + groceryStatusText(l) +
                           (l.list.archived ? QStringLiteral(", put away") : QString());
                default: return {};
            }
        },
        this);
    rows_->follow(scope, groceryListSummariesProvider);
    list_ = new RowListView(this);
    list_->setObjectName(QStringLiteral("groceryLists"));
    list_->setFitsRows(true);
    list_->setModel(rows_);
    connect(list_, &RowListView::rowChosen, this, [this](int row) {
        // The row number comes from the view, so it is checked against the model's present size
        // before at() is used.
        if (row >= 0 && row < rows_->rowCount()) openList(rows_->at(row).list.uuid);
    });
    // What the page shows while there are no lists at all.
    empty_ = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(16, 36, 16, 0);
    emptyColumn->setSpacing(12);
    emptyColumn->addWidget(glyphLabel(QStringLiteral("shopping_basket"), &TvlPalette::textMuted, 64, empty_), 0,
                           Qt::AlignHCenter);
    auto* title = new StyledLabel(QStringLiteral("No lists yet"), &TvlTextTheme::titleLarge, &TvlPalette::text, empty_,
                                  QStringLiteral("emptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(title);
    auto* text = new StyledLabel(
        QStringLiteral("Build one from a diet plan and every use of a food across the days you are shopping for "
                       "is added up into a single line, with recipes broken down into what goes in them."),
        &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, empty_, QStringLiteral("emptyText"));
    text->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(text);
    // The cards' margins, keeping the last row clear of the floating button.
    setColumnSpacing(QMargins(16, 12, 16, 96), 8);
    column()->addWidget(empty_);
    column()->addWidget(list_);
    column()->addStretch(1);
    // Has to come last: rebuild() uses the chip, the empty state and the list, and all three must
    // exist by then.
    rebuild();
}

GroceryScreen::~GroceryScreen() = default;

void GroceryScreen::rebuild() {
    // setChecked() does not emit clicked, so following the provider here does not write back to
    // it.
    showArchived_->setChecked(watch(showArchivedListsProvider));
    // The rows follow the lists themselves; the page says what it shows while there are none.
    const AsyncValue<QList<GroceryListSummary>>& lists = watch(groceryListSummariesProvider);
    // The error is tested before the data, so a failed load shows its message even if a value is
    // held as well.
    if (lists.hasError()) return showMessage(QStringLiteral("Could not load lists: ") + lists.errorText(), true);
    if (!lists.hasData()) return showLoading();
    // The empty state is a widget in the page's own column, not a message, so both cases go
    // through showContent(). The two lines test the same condition, which leaves exactly one of
    // the widgets visible.
    empty_->setVisible(lists.value().isEmpty());
    list_->setVisible(!lists.value().isEmpty());
    showContent();
}

void GroceryScreen::openList(const QString& listUuid) {
    // A page outside a stack has nowhere to push to, and then no list page is created.
    if (PageStack* stack = PageStack::of(this)) stack->push(new GroceryListScreen(scope(), listUuid));
}

void GroceryScreen::newList() {
    // The plans are read once for this sheet and not watched, so an open sheet keeps the choices
    // it started with. If the provider has no value, the sheet gets an empty list of plans.
    const std::optional<QList<DietPlan>>& plans = read(dietPlansProvider).valueOrNull();
    QPointer<GroceryScreen> self(this);
    // Captured by copy in the sheet's write function, which therefore does not need this page to
    // exist when Create is pressed.
    const GroceryActions actions = read(groceryActionsProvider);
    // Guarded apart from the page, so the snack bar can still appear after the page itself has
    // gone.
    QPointer<OverlayHost> host(&OverlayHost::of(this));
    auto* sheet = new NewListSheet(
        plans.value_or(QList<DietPlan>{}),
        [actions](const NewListChoice& choice) {
            // Without a plan the name cannot be empty here, because the sheet is ready only with a
            // name or a plan. With a plan an empty name is passed as none, which leaves the naming
            // to the plan, as the placeholder promises.
            if (!choice.planUuid) return actions.createList(choice.name);
            return actions.buildFromPlan(choice.days, choice.name.isEmpty() ? std::nullopt : std::optional<QString>(choice.name),
                                         *choice.planUuid);
        },
        [self, host](const std::optional<QString>& uuid) {
            if (!uuid) {
                // Nothing was written: say so rather than leave the user waiting for a list.
                if (host) host->showSnackBar(QStringLiteral("There is no profile to keep the list for yet."));
                return;
            }
            // The new list opens only if this page is still the one in view; otherwise it is
            // simply there among the lists.
            if (self && self->isVisible()) self->openList(*uuid);
        });
    sheet->showFrom(this);
}

// --- one list ------------------------------------------------------------------------------------------------------

GroceryListScreen::GroceryListScreen(ProviderScope& scope, QString listUuid, QWidget* parent)
    : NutritionPage(scope, QStringLiteral("groceryList"), parent), listUuid_(std::move(listUuid)) {
    setObjectName(QStringLiteral("groceryListScreen"));
    appBar()->setTitle(QStringLiteral("List"));
    // openMenu() looks this button up by the object name "listMenu" to place the popup, so the two
    // names must change together.
    appBar()->addAction(icon(u"more_vert"), QStringLiteral("List menu"), [this] { openMenu(); })
        ->setObjectName(QStringLiteral("listMenu"));
    auto* fab = new ExtendedFab(icon(u"add"), QStringLiteral("Add"), this);
    fab->setObjectName(QStringLiteral("addItem"));
    connect(fab, &QAbstractButton::clicked, this, [this] { addItem(); });
    setFab(fab);
    rebuild();
}

GroceryListScreen::~GroceryListScreen() = default;

void GroceryListScreen::rebuild() {
    // The answer has layers: an error, no data yet, data without a list because the list is gone,
    // and a list that may have no items. They are handled in that order, and only the last case
    // with items builds rows.
    const AsyncValue<std::optional<GroceryListDetail>>& detail = watch(groceryListProvider(listUuid_));
    const bool loaded = detail.hasData() && detail.value().has_value();
    // Set before any early return, so a renamed list gets its new title even when its items are
    // unchanged and the rows are kept.
    appBar()->setTitle(loaded ? detail.value()->list.name : QStringLiteral("List"));
    if (detail.hasError()) {
        // Forgetting the key makes the next list with items build its rows anew, even if they
        // equal the ones shown before the message.
        shownKey_.clear();
        return showMessage(detail.errorText(), true);
    }
    // The key is kept while loading. The check of the shown state further down still forces new
    // rows if the page is not showing content when the data returns.
    if (!detail.hasData()) return showLoading();
    if (!detail.value()) {
        shownKey_.clear();
        return showMessage(QStringLiteral("That list is gone."), false);
    }
    const GroceryListDetail& d = *detail.value();
    if (d.items.isEmpty()) {
        shownKey_.clear();
        return showMessage(QStringLiteral("Nothing on this list yet."), false);
    }
    // Collects, in order, everything the rows and headings show. A ticked item with uuid "a1",
    // label "Milk", quantity "2 l" and category "Dairy" adds "a11Milk2 lDairy|". A field newly
    // shown in a row must be added here too, or a change to it would not reach the screen.
    QString key;
    for (const GroceryListItem& item : d.items) {
        key += item.uuid + QLatin1Char(item.checked ? '1' : '0') + item.label +
               item.displayQuantity.value_or(QString()) + item.category.value_or(QString()) + QLatin1Char('|');
    }
    // Nothing visible has changed, so the present widgets stay. The state is checked as well,
    // because equal items are no reason to stop while something other than the content is showing.
    if (key == shownKey_ && shownState() == QStringLiteral("content")) return;
    shownKey_ = key;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 96);
    column->setSpacing(4);
    for (const auto& [category, items] : d.byCategory()) {
        // The upper case is for display only; the item's category is left as it is.
        auto* heading = new SectionLabel(category.toUpper(), content);
        heading->setTone(SectionLabel::Tone::subtle);
        heading->setObjectName(QStringLiteral("categoryHeading"));
        column->addWidget(heading);
        for (const GroceryListItem& item : items) {
            // Copied because the row's callbacks run long after this loop, when the item reference
            // is no longer valid.
            const QString uuid = item.uuid;
            QPointer<GroceryListScreen> self(this);
            // Both callbacks only start a write and leave the row alone. They fetch the actions at
            // the time of the click and do nothing once the page has gone.
            column->addWidget(new ItemRow(
                item,
                [self, uuid](bool checked) {
                    if (!self) return;
                    const GroceryActions actions = self->read(groceryActionsProvider);
                    runAction(OverlayHost::of(self), {}, [actions, uuid, checked] {
                        return actions.setChecked(uuid, checked);
                    });
                },
                [self, uuid] {
                    if (!self) return;
                    const GroceryActions actions = self->read(groceryActionsProvider);
                    runAction(OverlayHost::of(self), {}, [actions, uuid] { return actions.removeItem(uuid); });
                },
                content));
        }
        column->addSpacing(8);
    }
    column->addStretch(1);
    showContent(content);
}

void GroceryListScreen::openMenu() {
    QPointer<GroceryListScreen> self(this);
    // Makes an entry that passes its value string to runMenuEntry(). The value must match one of
    // the four names tested there; any other does nothing.
    const auto entry = [self](const QString& name, const QString& title, const QString& value) {
        return MenuEntry{name, {}, title, [self, value] {
                             if (self) self->runMenuEntry(value);
                         }};
    };
    // The popup is anchored at the app bar button, found by the name it was given in the
    // constructor.
    showMenuAt(this, QStringLiteral("listMenuPopup"),
               {entry(QStringLiteral("listMenuCopy"), QStringLiteral("Copy as text"), QStringLiteral("copy")),
                entry(QStringLiteral("listMenuReset"), QStringLiteral("Untick everything"), QStringLiteral("reset")),
                MenuEntry{},
                entry(QStringLiteral("listMenuArchive"), QStringLiteral("Put away"), QStringLiteral("archive")),
                entry(QStringLiteral("listMenuDelete"), QStringLiteral("Delete"), QStringLiteral("delete"))},
               findChild<QToolButton*>(QStringLiteral("listMenu")));
}

void GroceryListScreen::runMenuEntry(const QString& value) {
    const GroceryActions actions = read(groceryActionsProvider);
    // The uuid and the actions are copied into each job, so the job itself does not reach back
    // into the page.
    const QString list = listUuid_;
    QPointer<GroceryListScreen> self(this);
    OverlayHost& host = OverlayHost::of(this);
    if (value == QStringLiteral("copy")) {
        // Copying needs only the host afterwards, not the page, so the text still reaches the
        // clipboard if the user leaves the list meanwhile.
        QPointer<OverlayHost> hostGuard(&host);
        runAction(host, {}, [actions, list] { return actions.asText(list); }, [hostGuard](const QString& text) {
            if (!hostGuard) return;
            SnackBarOptions options;
            options.durationMs = 4000;
            if (text.isEmpty()) {
                // A list that has gone gives nothing to copy; the clipboard keeps what it had.
                hostGuard->showSnackBar(QStringLiteral("That list is gone."), options);
                return;
            }
            QGuiApplication::clipboard()->setText(text);
            hostGuard->showSnackBar(QStringLiteral("List copied."), options);
        });
    } else if (value == QStringLiteral("reset")) {
        // Needs no follow-up: the page stays open and redraws its rows when the watched list
        // changes.
        runAction(host, {}, [actions, list] { return actions.resetChecks(list); });
    } else if (value == QStringLiteral("archive")) {
        // Leaving the page is the follow-up of the write and not part of the tap, so the page is
        // still there while the write runs. By then it may be gone, hence the guard.
        runAction(host, {}, [actions, list] { return actions.setArchived(list); }, [self] {
            if (self) popPageIfTop(self);
        });
    } else if (value == QStringLiteral("delete")) {
        // Closes the page in the same way as putting the list away, since there is nothing left
        // for it to show.
        runAction(host, {}, [actions, list] { return actions.deleteList(list); }, [self] {
            if (self) popPageIfTop(self);
        });
    }
}

void GroceryListScreen::addItem() {
    QPointer<GroceryListScreen> self(this);
    TextPrompt prompt;
    prompt.name = QStringLiteral("addItem");
    prompt.title = QStringLiteral("Add to the list");
    prompt.label = QStringLiteral("What to buy");
    prompt.confirmLabel = QStringLiteral("Add");
    // The text arrives as typed, with any spaces around it, which is why the answer below has to
    // do its own test for blanks.
    prompt.trimmed = false;
    prompt.maxChars = kMaxLabelChars;
    askForText(this, prompt, [self](std::optional<QString> text) {
        // Text of spaces alone adds nothing. Trimming serves this test only: " milk " passes and
        // goes on with its spaces. Unlike newList(), this does not ask whether the page is
        // visible, because adding an item opens no other page.
        if (!self || !text || text->trimmed().isEmpty()) return;
        const GroceryActions actions = self->read(groceryActionsProvider);
        // Copied out of the page so that the job holds its own uuid and label.
        const QString list = self->listUuid_;
        const QString label = *text;
        runAction(OverlayHost::of(self), {self->fab()}, [actions, label, list] { return actions.addItem(label, list); });
    });
}

}  // namespace tvl

#include "grocery_screen.moc"
