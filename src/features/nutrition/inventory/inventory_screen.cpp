#include "features/nutrition/inventory/inventory_screen.h"

#include "features/common/write_action.h"
#include "features/nutrition/diary/diary_widgets.h"
#include "domain/time/date_range.h"
#include "platform//text/number_format.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/calendar.h"
#include "platform/ui/card.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/empty_state.h"
#include "platform/ui/fab.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/section_label.h"
#include "platform/ui/theme_host.h"
#include "state/nutrition/inventory_providers.h"
#include "state/nutrition/water_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tvl {

namespace {

constexpr double kLargestQuantity = 1000000;
constexpr int kMaxCostChars = 12;
constexpr int kMaxTextChars = 200;

QString inventoryPlural(qint64 n, const char* word) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(word) + (n == 1 ? QString() : QStringLiteral("s"));
}

// One item: its name and notes, and buttons for one fewer and one more around the quantity.
class ItemTile final : public TvlCard {
    Q_OBJECT
public:
    ItemTile(ProviderScope& scope, const InventoryEntry& entry, QDate today, bool flagged, QWidget* parent)
        : TvlCard(parent) {
        const InventoryItem& item = entry.item;
        setObjectName((flagged ? QStringLiteral("attention_") : QStringLiteral("item_")) + item.uuid);
        setWarningBorder(flagged);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        contentLayout()->addLayout(row);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new ElidedLabel(item.name, &TvlTextTheme::titleSmall, &TvlPalette::text, this);
        name->setObjectName(QStringLiteral("itemName"));
        texts->addWidget(name);
        const QString notes = InventoryScreen::notesLine(entry, today);
        if (!notes.isEmpty()) {
            auto* line = new StyledLabel(notes, &TvlTextTheme::labelSmall,
                                        flagged ? &TvlPalette::warning : &TvlPalette::textSubtle, this,
                                        QStringLiteral("itemNotes"));
            line->setMaximumHeight(line->fontMetrics().lineSpacing() * 2 + 2);
            texts->addWidget(line);
        }
        row->addLayout(texts, 1);
        const QString uuid = item.uuid;
        std::shared_ptr<InventoryRepository> repo = scope.read(inventoryRepositoryProvider);
        auto* fewer = new IconButton(icon(u"remove"), QStringLiteral("One fewer ") + item.name, this);
        fewer->setObjectName(QStringLiteral("oneFewer"));
        fewer->setEnabled(item.quantity > 0);
        connect(fewer, &QAbstractButton::clicked, this, [this, repo, uuid] {
            runAction(OverlayHost::of(this), {}, [repo, uuid] { return repo->adjust(uuid, QStringLiteral("use"), -1); });
        });
        row->addWidget(fewer);
        QString quantity = InventoryScreen::quantityText(item.quantity);
        if (item.unit && !item.unit->isEmpty()) quantity += QLatin1Char(' ') + *item.unit;
        auto* count = new ElidedLabel(quantity, &TvlTextTheme::titleSmall, &TvlPalette::text, this);
        count->setObjectName(QStringLiteral("itemQuantity"));
        count->setAlignment(Qt::AlignCenter);
        // As wide as the quantity and its unit need, at least a narrow box and at most a wider one (a longer unit is
        // cut there): the layout keeps that width for it, so the buttons beside it never cover it.
        count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        count->setMinimumWidth(88);
        count->setMaximumWidth(176);
        row->addWidget(count);
        auto* more = new IconButton(icon(u"add"), QStringLiteral("One more ") + item.name, this);
        more->setObjectName(QStringLiteral("oneMore"));
        connect(more, &QAbstractButton::clicked, this, [this, repo, uuid] {
            runAction(OverlayHost::of(this), {},
                      [repo, uuid] { return repo->adjust(uuid, QStringLiteral("purchase"), 1); });
        });
        row->addWidget(more);
    }
};

QWidget* valueCard(const StockValue& value, int listed, QWidget* parent) {
    auto* card = new TvlCard(parent);
    card->setObjectName(QStringLiteral("valueCard"));
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(4);
    auto* heading = new SectionLabel(QStringLiteral("VALUE ON HAND"), card);
    heading->setTone(SectionLabel::Tone::subtle);
    column->addWidget(heading);
    // Amounts of different currencies are never added together: each has its own line.
    QStringList totals;
    if (value.totals.size() <= 1) {
        totals.append(InventoryScreen::moneyText(value.totals.isEmpty() ? Decimal() : value.totals.first()));
    } else {
        for (auto it = value.totals.cbegin(); it != value.totals.cend(); ++it) {
            totals.append(InventoryScreen::moneyText(it.value()) + QLatin1Char(' ') + it.key());
        }
    }
    auto* total = new StyledLabel(totals.join(QLatin1Char('\n')), &TvlTextTheme::headlineMedium, &TvlPalette::text,
                                 card, QStringLiteral("valueTotal"));
    column->addWidget(total);
    column->addWidget(new StyledLabel(InventoryScreen::valueLine(listed, value.unpriced), &TvlTextTheme::bodySmall,
                                     &TvlPalette::textMuted, card, QStringLiteral("valueLine")));
    return card;
}

QWidget* inventoryEmptyState(QWidget* parent) {
    auto* empty = new EmptyState(
        QStringLiteral("inventory_2"), QStringLiteral("Nothing tracked yet"),
        QStringLiteral("Supplements, straps, chalk, bands, a bar that needs replacing \u2014 anything you want to keep "
                       "count of. Set a reorder point and the app will flag it when stock gets there."),
        parent);
    empty->setObjectName(QStringLiteral("inventoryEmpty"));
    empty->setPartNames(QStringLiteral("empty"));
    empty->layout()->setContentsMargins(32, 48, 32, 96);
    return empty;
}

// A number field of the add sheet with its help text under it.
FigureField* numberField(const QString& label, const QString& help, const QString& name, QVBoxLayout* column,
                         QWidget* parent) {
    auto* field = new FigureField(label, QString(), kLargestQuantity, name, parent);
    column->addWidget(field);
    if (!help.isEmpty()) {
        column->addWidget(new StyledLabel(help, &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, parent,
                                         name + QStringLiteral("Help")));
    }
    return field;
}

QLineEdit* textField(const QString& label, const QString& hint, const QString& name, QVBoxLayout* column,
                     QWidget* parent) {
    column->addWidget(new StyledLabel(label, &TvlTextTheme::labelMedium, &TvlPalette::textMuted, parent));
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setAccessibleName(label);
    field->setPlaceholderText(hint);
    field->setMaxLength(kMaxTextChars);
    column->addWidget(field);
    return field;
}

}  // namespace

// --- the stock screen ----------------------------------------------------------------------------------------------

InventoryScreen::InventoryScreen(ProviderScope& scope, QWidget* parent)
    : NutritionPage(scope, QStringLiteral("inventory"), parent) {
    setObjectName(QStringLiteral("inventoryScreen"));
    appBar()->setTitle(QStringLiteral("Inventory"));
    auto* fab = new ExtendedFab(icon(u"add"), QStringLiteral("Add item"), this);
    fab->setObjectName(QStringLiteral("addInventoryItem"));
    connect(fab, &QAbstractButton::clicked, this, [this] {
        auto* sheet = new AddInventoryItemSheet(this->scope());
        showDiarySheet(this, sheet);
    });
    setFab(fab);
    rebuild();
}

InventoryScreen::~InventoryScreen() = default;

QString InventoryScreen::quantityText(double value) { return formatTrimmed(value, 2); }

bool InventoryScreen::needsAttention(const InventoryEntry& entry, QDate today) {
    const InventoryItem& item = entry.item;
    return (item.reorderPoint && item.quantity <= *item.reorderPoint) || entry.isExpired(today);
}

QString InventoryScreen::notesLine(const InventoryEntry& entry, QDate today) {
    const InventoryItem& item = entry.item;
    QStringList parts;
    if (item.location && !item.location->isEmpty()) parts.append(*item.location);
    if (item.reorderPoint && item.quantity <= *item.reorderPoint) {
        parts.append(QStringLiteral("at or below the reorder point of ") + quantityText(*item.reorderPoint));
    }
    if (const std::optional<qint64> d = entry.daysToExpiry(today)) {
        if (*d < 0) {
            parts.append(QStringLiteral("expired ") + inventoryPlural(-*d, "day") + QStringLiteral(" ago"));
        } else if (*d <= 30) {
            parts.append(QStringLiteral("expires in ") + inventoryPlural(*d, "day"));
        }
    }
    return parts.join(QStringLiteral(" \u00b7 "));
}

QString InventoryScreen::moneyText(const Decimal& total) {
    // Rounded on the exact digits, half away from zero, so no binary fraction ever moves a cent.
    QString text = total.toString();
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative) text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    const bool up = fraction.size() > 2 && fraction.at(2) >= QLatin1Char('5');
    fraction = fraction.left(2).leftJustified(2, QLatin1Char('0'));
    QString digits = whole + fraction;
    if (up) {
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits.at(i) == QLatin1Char('9')) digits[i--] = QLatin1Char('0');
        if (i < 0) {
            digits.prepend(QLatin1Char('1'));
        } else {
            digits[i] = QChar(digits.at(i).unicode() + 1);
        }
    }
    const QString result = digits.left(digits.size() - 2) + QLatin1Char('.') + digits.right(2);
    const bool zero = !result.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (negative && !zero ? QStringLiteral("-") : QString()) + result;
}

QString InventoryScreen::valueLine(int listed, int unpriced) {
    QString line = QStringLiteral("across ") + inventoryPlural(listed, "item");
    if (unpriced > 0) {
        line += QStringLiteral("; ") + QString::number(unpriced) + QStringLiteral(" without a unit cost ") +
                (unpriced == 1 ? QStringLiteral("is") : QStringLiteral("are")) + QStringLiteral(" not included");
    }
    return line;
}

void InventoryScreen::rebuild() {
    const AsyncValue<QList<InventoryItem>>& items = watch(inventoryItemsProvider);
    const AsyncValue<StockValue>& value = watch(stockValueProvider);
    const QDate today = watch(currentDayProvider);
    if (items.hasError()) {
        shownKey_.clear();
        return showMessage(QStringLiteral("Could not load inventory: ") + items.errorText(), true);
    }
    if (!items.hasData()) return showLoading();
    // Made again only when something shown changed.
    QString key = today.toString(Qt::ISODate);
    if (value.hasData()) {
        for (auto it = value.value().totals.cbegin(); it != value.value().totals.cend(); ++it) {
            key += it.key() + it.value().toString();
        }
        key += QLatin1Char('/') + QString::number(value.value().unpriced);
    }
    for (const InventoryItem& item : items.value()) {
        key += QLatin1Char('|') + item.uuid + item.name + shortestRoundTrip(item.quantity) + item.unit.value_or(QString()) +
               (item.reorderPoint ? shortestRoundTrip(*item.reorderPoint) : QString()) +
               item.location.value_or(QString()) +
               (item.expirationDate ? QString::number(*item.expirationDate) : QString());
    }
    if (key == shownKey_ && shownState() == QStringLiteral("content")) return;
    shownKey_ = key;
    if (items.value().isEmpty()) return showContent(inventoryEmptyState(nullptr));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // The bottom margin keeps the last tile clear of the floating button.
    column->setContentsMargins(16, 12, 16, 96);
    column->setSpacing(8);
    if (value.hasData()) column->addWidget(valueCard(value.value(), static_cast<int>(items.value().size()), content));
    QList<InventoryEntry> entries;
    for (const InventoryItem& item : items.value()) entries.append(InventoryEntry{item});
    bool anyAttention = false;
    for (const InventoryEntry& e : entries) anyAttention = anyAttention || needsAttention(e, today);
    if (anyAttention) {
        auto* heading = new SectionLabel(QStringLiteral("NEEDS ATTENTION"), content);
        heading->setObjectName(QStringLiteral("attentionHeading"));
        setTextColour(*heading, tvlPalette().warning);
        column->addWidget(heading);
        for (const InventoryEntry& e : entries) {
            if (needsAttention(e, today)) column->addWidget(new ItemTile(scope(), e, today, true, content));
        }
    }
    auto* everything = new SectionLabel(QStringLiteral("EVERYTHING"), content);
    everything->setTone(SectionLabel::Tone::subtle);
    column->addWidget(everything);
    for (const InventoryEntry& e : entries) column->addWidget(new ItemTile(scope(), e, today, false, content));
    column->addStretch(1);
    showContent(content);
}

// --- the add sheet -------------------------------------------------------------------------------------------------

AddInventoryItemSheet::AddInventoryItemSheet(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("addInventoryItemSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(8);
    column->addWidget(new StyledLabel(QStringLiteral("Add an item"), &TvlTextTheme::titleLarge, &TvlPalette::text,
                                     this));
    name_ = textField(QStringLiteral("What is it?"), QString(), QStringLiteral("itemNameField"), column, this);

    auto* first = new QHBoxLayout;
    first->setSpacing(12);
    auto* howMany = new QVBoxLayout;
    quantity_ = numberField(QStringLiteral("How many"), QString(), QStringLiteral("howMany"), howMany, this);
    quantity_->setText(QStringLiteral("1"));
    first->addLayout(howMany, 1);
    auto* unit = new QVBoxLayout;
    unit_ = textField(QStringLiteral("Unit"), QStringLiteral("servings, pairs\u2026"), QStringLiteral("unitField"),
                      unit, this);
    unit->addStretch(1);
    first->addLayout(unit, 1);
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(12);
    auto* tellMe = new QVBoxLayout;
    reorder_ = numberField(QStringLiteral("Tell me at"), QStringLiteral("Optional. No warning without one."),
                           QStringLiteral("tellMeAt"), tellMe, this);
    tellMe->addStretch(1);
    second->addLayout(tellMe, 1);
    auto* costColumn = new QVBoxLayout;
    costColumn->addWidget(new StyledLabel(QStringLiteral("Unit cost"), &TvlTextTheme::labelMedium,
                                         &TvlPalette::textMuted, this));
    cost_ = new QLineEdit(this);
    cost_->setObjectName(QStringLiteral("unitCostField"));
    cost_->setAccessibleName(QStringLiteral("Unit cost"));
    cost_->setMaxLength(kMaxCostChars);
    cost_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), cost_));
    costColumn->addWidget(cost_);
    costColumn->addWidget(new StyledLabel(QStringLiteral("Optional."), &TvlTextTheme::labelSmall,
                                         &TvlPalette::textSubtle, this));
    costColumn->addStretch(1);
    second->addLayout(costColumn, 1);
    column->addLayout(second);

    place_ = textField(QStringLiteral("Where it is kept (optional)"), QString(), QStringLiteral("placeField"), column,
                       this);

    auto* expiryRow = new QHBoxLayout;
    expiryRow->setSpacing(8);
    expiryRow->addWidget(glyphLabel(QStringLiteral("event"), &TvlPalette::textMuted, 20, this));
    expiryText_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::text, this,
                                 QStringLiteral("expiryText"));
    expiryRow->addWidget(expiryText_, 1);
    clearExpiry_ = new TvlButton(QStringLiteral("Clear"), TvlButton::Variant::text, this);
    clearExpiry_->setObjectName(QStringLiteral("clearExpiry"));
    connect(clearExpiry_, &QAbstractButton::clicked, this, [this] { setExpiry(std::nullopt); });
    expiryRow->addWidget(clearExpiry_);
    setExpiry_ = new TvlButton(QStringLiteral("Set"), TvlButton::Variant::text, this);
    setExpiry_->setObjectName(QStringLiteral("setExpiry"));
    connect(setExpiry_, &QAbstractButton::clicked, this, [this] { pickExpiry(); });
    expiryRow->addWidget(setExpiry_);
    column->addLayout(expiryRow);

    error_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::danger, this,
                            QStringLiteral("saveError"));
    error_->hide();
    column->addWidget(error_);
    saveButton_ = new TvlButton(QStringLiteral("Save"), TvlButton::Variant::filled, this);
    saveButton_->setObjectName(QStringLiteral("saveItem"));
    connect(saveButton_, &QAbstractButton::clicked, this, [this] { save(); });
    column->addWidget(saveButton_);
    column->addWidget(new StyledLabel(QStringLiteral("The opening quantity is recorded as a transaction, so the running "
                                                    "total always matches its own history."),
                                     &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, this));
    for (QLineEdit* field : {name_, unit_, cost_, place_}) {
        connect(field, &QLineEdit::returnPressed, this, [this] { save(); });
    }
    for (FigureField* field : {quantity_, reorder_}) {
        connect(field->edit(), &QLineEdit::returnPressed, this, [this] { save(); });
    }
    showExpiry();
    name_->setFocus();
}

AddInventoryItemSheet::~AddInventoryItemSheet() = default;

QDate AddInventoryItemSheet::initialExpiry(QDate today) {
    // Day and month roll over as the calendar does: 31 August + 6 months is 3 March (2 March in a leap year).
    const QDate firstOfMonth = QDate(today.year(), today.month(), 1).addMonths(6);
    return firstOfMonth.addDays(today.day() - 1);
}

void AddInventoryItemSheet::setExpiry(std::optional<QDate> date) {
    expiry_ = date;
    showExpiry();
}

void AddInventoryItemSheet::showExpiry() {
    expiryText_->setText(expiry_ ? QStringLiteral("Expires ") + dateWithYear(*expiry_)
                                 : QStringLiteral("No expiry date"));
    clearExpiry_->setVisible(expiry_.has_value());
    setExpiry_->setText(expiry_ ? QStringLiteral("Change") : QStringLiteral("Set"));
}

void AddInventoryItemSheet::fail(const QString& message) {
    error_->setText(message);
    error_->show();
}

void AddInventoryItemSheet::pickExpiry() {
    const QDate today = read(currentDayProvider);
    QPointer<AddInventoryItemSheet> self(this);
    showDatePicker(this,
                   {QStringLiteral("Expiry date"), earliestExpiry(today), latestExpiry(today),
                    expiry_.value_or(initialExpiry(today)), QStringLiteral("expiry")},
                   [self](QDate day) {
                       if (self) self->setExpiry(day);
                   });
}

void AddInventoryItemSheet::save() {
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) return fail(QStringLiteral("Give the item a name."));
    // An unreadable quantity counts as none at all; one past the field's range is refused beside the field.
    const FigureField::Reading quantity = quantity_->read();
    const FigureField::Reading reorder = reorder_->read();
    if (!quantity.ok || !reorder.ok) return;
    const double count = quantity.value.value_or(0);
    if (count < 0) return fail(QStringLiteral("A quantity cannot be negative."));
    const QString cost = cost_->text().trimmed();
    if (!cost.isEmpty() && !Decimal::parse(cost)) return fail(QStringLiteral("That unit cost is not a number."));
    const auto optionalText = [](const QLineEdit* field) {
        const QString text = field->text().trimmed();
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    const std::shared_ptr<InventoryRepository> repo = read(inventoryRepositoryProvider);
    const std::optional<QString> unit = optionalText(unit_);
    const std::optional<QString> place = optionalText(place_);
    const std::optional<QString> unitCost = cost.isEmpty() ? std::nullopt : std::optional<QString>(cost);
    const std::optional<double> reorderPoint = reorder.value;
    const std::optional<QDateTime> expiry =
        expiry_ ? std::optional<QDateTime>(QDateTime(*expiry_, QTime(0, 0))) : std::nullopt;
    QPointer<AddInventoryItemSheet> self(this);
    runAction(
        OverlayHost::of(this), {saveButton_},
        [repo, name, count, unit, unitCost, reorderPoint, place, expiry] {
            return repo->addItem(name, count, unit, unitCost, reorderPoint, place, expiry);
        },
        [self](const QString&) {
            if (self) closeSheetOf(self, QVariant(true));
        });
}

}  // namespace tvl

#include "inventory_screen.moc"
