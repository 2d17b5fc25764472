/*
 * Builds the stock page and the form sheet that adds an item to it. The page turns three watched
 * values (the items, the stock value and the current day) into an error, a loading state, an empty
 * state or a list of tiles, and remembers a text key of what it last built so that an unchanged
 * result is not built again. The buttons of a tile change the stock through the repository and
 * leave the tile as it is; new numbers appear when the page builds new tiles. The sheet keeps its
 * input in its own fields plus one expiry date, tests the name and cost, and hands everything to
 * the repository in a single call. The static text helpers hold the wording and rounding, apart
 * from any widget.
 */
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

// The upper limit of both number fields of the add sheet, the opening quantity and the reorder
// point.
constexpr double kLargestQuantity = 1000000;
constexpr int kMaxCostChars = 12;
constexpr int kMaxTextChars = 200;

// Adds "s" for every count except exactly 1, so 0 gives "0 days" and 1 gives "1 day". It suits
// only words with a regular plural.
QString inventoryPlural(qint64 n, const char* word) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(word) + (n == 1 ? QString() : QStringLiteral("s"));
}

// One item: its name and notes, and buttons for one fewer and one more around the quantity.
class ItemTile final : public TvlCard {
    Q_OBJECT
public:
    // Everything is laid out once from the entry and there is no way to update a tile afterwards.
    // An item that needs attention gets two tiles on the page, one with `flagged` set and one
    // without.
    ItemTile(ProviderScope& scope, const InventoryEntry& entry, QDate today, bool flagged, QWidget* parent)
        : TvlCard(parent) {
        const InventoryItem& item = entry.item;
        // The two prefixes keep the object names apart when the same item is listed twice.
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
        // An item without notes gets no label at all, so no blank line is left under its name.
        const QString notes = InventoryScreen::notesLine(entry, today);
        if (!notes.isEmpty()) {
            auto* line = new StyledLabel(notes, &TvlTextTheme::labelSmall,
                                        flagged ? &TvlPalette::warning : &TvlPalette::textSubtle, this,
                                        QStringLiteral("itemNotes"));
            // Caps the notes at two lines of text plus 2 pixels: with a line spacing of 14 that is
            // 30 pixels. Longer notes cannot stretch the tile.
            line->setMaximumHeight(line->fontMetrics().lineSpacing() * 2 + 2);
            texts->addWidget(line);
        }
        row->addLayout(texts, 1);
        const QString uuid = item.uuid;
        // The click handlers hold this shared pointer and a copy of the uuid, so they need neither
        // the entry nor the item reference after the constructor returns.
        std::shared_ptr<InventoryRepository> repo = scope.read(inventoryRepositoryProvider);
        auto* fewer = new IconButton(icon(u"remove"), QStringLiteral("One fewer ") + item.name, this);
        fewer->setObjectName(QStringLiteral("oneFewer"));
        // At zero or below there is nothing to take away, so only "One more" stays usable.
        fewer->setEnabled(item.quantity > 0);
        connect(fewer, &QAbstractButton::clicked, this, [this, repo, uuid] {
            // The inner function captures the repository and the uuid but not the tile, so it does
            // not depend on the tile still existing when it runs. A removal is recorded as "use"
            // with -1, an addition below as "purchase" with +1.
            runAction(OverlayHost::of(this), {}, [repo, uuid] { return repo->adjust(uuid, QStringLiteral("use"), -1); });
        });
        row->addWidget(fewer);
        QString quantity = InventoryScreen::quantityText(item.quantity);
        // A missing unit and an empty one are treated alike, which avoids a trailing space after
        // the number.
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

// `listed` is the number of items on the page, priced or not; the count of those left out of the
// total comes from `value.unpriced`.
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
    // With one currency the amount stands alone, without its key. With none, a default Decimal is
    // formatted so the card still shows an amount. Only from two currencies on does each line end
    // in its key, since the amounts could not be told apart otherwise.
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
    // The bottom margin of 96 is the same as under the list of tiles.
    empty->layout()->setContentsMargins(32, 48, 32, 96);
    return empty;
}

// A number field of the add sheet with its help text under it.
}  // namespace

// --- the stock screen ----------------------------------------------------------------------------------------------

InventoryScreen::InventoryScreen(ProviderScope& scope, QWidget* parent)
    : NutritionPage(scope, QStringLiteral("inventory"), parent) {
    setObjectName(QStringLiteral("inventoryScreen"));
    appBar()->setTitle(QStringLiteral("Inventory"));
    auto* fab = new ExtendedFab(icon(u"add"), QStringLiteral("Add item"), this);
    fab->setObjectName(QStringLiteral("addInventoryItem"));
    connect(fab, &QAbstractButton::clicked, this, [this] {
        // Each click makes a new sheet, so the form starts from its defaults and not from earlier
        // input. `this->` is needed because plain `scope` would name the constructor's parameter,
        // which the lambda does not capture.
        auto* sheet = new AddInventoryItemSheet(this->scope());
        sheet->showFrom(this);
    });
    setFab(fab);
    // The first content is built here, once the app bar and the button are in place. In a
    // constructor the call reaches this class's own rebuild(), and the class is final.
    rebuild();
}

InventoryScreen::~InventoryScreen() = default;

QString InventoryScreen::quantityText(double value) { return formatTrimmed(value, 2); }

// Being exactly at the reorder point counts: quantity 2 with a point of 2 is flagged. Without a
// reorder point only expiry can flag an item, even at quantity 0. notesLine() repeats the reorder
// test for its wording, so a change to the test belongs in both places.
bool InventoryScreen::needsAttention(const InventoryEntry& entry, QDate today) {
    const InventoryItem& item = entry.item;
    return (item.reorderPoint && item.quantity <= *item.reorderPoint) || entry.isExpired(today);
}

// Joins up to three parts in a fixed order: place, reorder warning, expiry. Quantity 1, reorder
// point 2, place "Shelf" and 5 days left give "Shelf · at or below the reorder point of 2 ·
// expires in 5 days".
QString InventoryScreen::notesLine(const InventoryEntry& entry, QDate today) {
    const InventoryItem& item = entry.item;
    QStringList parts;
    if (item.location && !item.location->isEmpty()) parts.append(*item.location);
    if (item.reorderPoint && item.quantity <= *item.reorderPoint) {
        parts.append(QStringLiteral("at or below the reorder point of ") + quantityText(*item.reorderPoint));
    }
    if (const std::optional<qint64> d = entry.daysToExpiry(today)) {
        // Negative days are turned positive for the text, so -1 reads "expired 1 day ago". Day 0
        // still falls in the branch below and reads "expires in 0 days"; from 31 days on nothing
        // is said.
        if (*d < 0) {
            parts.append(QStringLiteral("expired ") + inventoryPlural(-*d, "day") + QStringLiteral(" ago"));
        } else if (*d <= 30) {
            parts.append(QStringLiteral("expires in ") + inventoryPlural(*d, "day"));
        }
    }
    return parts.join(QStringLiteral(" \u00b7 "));
}

// Works on the decimal text: takes off the sign, splits at the point, keeps two places and carries
// a round-up by hand through the digits. "12.5" becomes "12.50" and "-0.005" becomes "-0.01".
QString InventoryScreen::moneyText(const Decimal& total) {
    // Rounded on the exact digits, half away from zero, so no binary fraction ever moves a cent.
    QString text = total.toString();
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative) text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // The third decimal alone decides, as half rounds away from zero: 5 or more goes up whatever
    // follows. It has to be read before the next line cuts the fraction to two places.
    const bool up = fraction.size() > 2 && fraction.at(2) >= QLatin1Char('5');
    fraction = fraction.left(2).leftJustified(2, QLatin1Char('0'));
    // Whole part and cents form one run of digits, so a carry can pass from the cents into the
    // whole part without special handling.
    QString digits = whole + fraction;
    if (up) {
        // Trailing nines turn to 0 until a digit can take the carry. "0.995" gives the digits
        // "099", which become "100" and so "1.00".
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits.at(i) == QLatin1Char('9')) digits[i--] = QLatin1Char('0');
        // Every digit was a nine, so the number grows by one place: "99.999" gives "9999", then
        // "0000", then "10000", shown as "100.00".
        if (i < 0) {
            digits.prepend(QLatin1Char('1'));
        } else {
            digits[i] = QChar(digits.at(i).unicode() + 1);
        }
    }
    const QString result = digits.left(digits.size() - 2) + QLatin1Char('.') + digits.right(2);
    // A small negative amount can round to nothing: "-0.004" gives "0.00". The sign is dropped
    // then, so "-0.00" is never shown.
    const bool zero = !result.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (negative && !zero ? QStringLiteral("-") : QString()) + result;
}

// The part about missing costs appears only when there are such items, and its verb follows that
// number, not the number listed.
QString InventoryScreen::valueLine(int listed, int unpriced) {
    QString line = QStringLiteral("across ") + inventoryPlural(listed, "item");
    if (unpriced > 0) {
        line += QStringLiteral("; ") + QString::number(unpriced) + QStringLiteral(" without a unit cost ") +
                (unpriced == 1 ? QStringLiteral("is") : QStringLiteral("are")) + QStringLiteral(" not included");
    }
    return line;
}

// Picks one of the page's states. An error is tested first and so wins over item data that may
// also be there. The stock value is optional: its failure or delay only leaves out the value card
// and does not hold back the items.
void InventoryScreen::rebuild() {
    const AsyncValue<QList<InventoryItem>>& items = watch(inventoryItemsProvider);
    const AsyncValue<StockValue>& value = watch(stockValueProvider);
    const QDate today = watch(currentDayProvider);
    if (items.hasError()) {
        // Forgetting the key makes sure the list is built again after an error, even if the same
        // items come back.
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
        // The slash is added whenever the value has data, even with no totals and nothing
        // unpriced, so the value's arrival changes the key and brings in its card.
        key += QLatin1Char('/') + QString::number(value.value().unpriced);
    }
    for (const InventoryItem& item : items.value()) {
        // Holds the item fields that the tiles show or test. A further field shown on a tile has
        // to be added here too, or a change to it alone would not reach the screen. Unit cost is
        // not listed, as it shows only through the totals and the unpriced count above.
        key += QLatin1Char('|') + item.uuid + item.name + shortestRoundTrip(item.quantity) + item.unit.value_or(QString()) +
               (item.reorderPoint ? shortestRoundTrip(*item.reorderPoint) : QString()) +
               item.location.value_or(QString()) +
               (item.expirationDate ? QString::number(*item.expirationDate) : QString());
    }
    // An equal key is not enough: while a loading or error message is on show, the list has to be
    // built again even if no item changed.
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
    // A first pass over the entries, so that the heading is made only when at least one tile will
    // follow it.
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
    // Flagged items are repeated here without their warning look, so this section is the complete
    // list.
    for (const InventoryEntry& e : entries) column->addWidget(new ItemTile(scope(), e, today, false, content));
    // Takes up the spare height, which keeps a short list at the top of the page.
    column->addStretch(1);
    showContent(content);
}

// --- the add sheet -------------------------------------------------------------------------------------------------

AddInventoryItemSheet::AddInventoryItemSheet(ProviderScope& scope, QWidget* parent)
    : FormSheet(QStringLiteral("addInventoryItemSheet"), QStringLiteral("Add an item"), parent), scope_(scope) {
    // The name and the cost are checked with the form, so what they refuse shows on the form's line.
    name_ = addText(QStringLiteral("What is it?"), QStringLiteral("itemNameField"),
                    {.required = false, .maxChars = kMaxTextChars});
    // A quantity that does not read as a number (empty, a lone point) counts as none at all, a reorder point that
    // does not is no reorder point; neither says anything. A negative quantity is refused beside its field.
    const NumberRule reorderRule{.max = kLargestQuantity, .decimals = 3, .required = false};
    NumberRule quantityRule = reorderRule;
    // Only the quantity gets a text for values below its range; the rule for the reorder point is
    // copied before this and stays without one.
    quantityRule.below = QStringLiteral("A quantity cannot be negative.");
    quantity_ = new NumberFormField(QStringLiteral("How many"), QStringLiteral("howManyEdit"), quantityRule);
    // Starting at 1 lets a single item be added without touching this field.
    quantity_->edit()->setText(QStringLiteral("1"));
    unit_ = new TextFormField(QStringLiteral("Unit"), QStringLiteral("unitField"),
                              {.required = false, .maxChars = kMaxTextChars,
                               .placeholder = QStringLiteral("servings, pairs\u2026")});
    addRow({{quantity_, 1}, {unit_, 1}});
    reorder_ = new NumberFormField(QStringLiteral("Tell me at"), QStringLiteral("tellMeAtEdit"), reorderRule);
    reorder_->setHelp(QStringLiteral("Optional. No warning without one."));
    cost_ = new TextFormField(QStringLiteral("Unit cost"), QStringLiteral("unitCostField"),
                              {.required = false, .maxChars = kMaxCostChars, .help = QStringLiteral("Optional.")});
    // The pattern only limits which characters can be typed, which also rules out a minus sign.
    // Text such as "1.2.3" still fits it, so refusal() parses the whole cost.
    cost_->edit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), cost_->edit()));
    addRow({{reorder_, 1}, {cost_, 1}});
    place_ = addText(QStringLiteral("Where it is kept (optional)"), QStringLiteral("placeField"),
                     {.required = false, .maxChars = kMaxTextChars});

    auto* expiry = new QWidget;
    auto* expiryRow = new QHBoxLayout(expiry);
    expiryRow->setContentsMargins(0, 0, 0, 0);
    expiryRow->setSpacing(8);
    expiryRow->addWidget(glyphLabel(QStringLiteral("event"), &TvlPalette::textMuted, 20, expiry));
    expiryText_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::text, expiry,
                                 QStringLiteral("expiryText"));
    expiryRow->addWidget(expiryText_, 1);
    clearExpiry_ = new TvlButton(QStringLiteral("Clear"), TvlButton::Variant::text, expiry);
    clearExpiry_->setObjectName(QStringLiteral("clearExpiry"));
    connect(clearExpiry_, &QAbstractButton::clicked, this, [this] { setExpiry(std::nullopt); });
    expiryRow->addWidget(clearExpiry_);
    setExpiry_ = new TvlButton(QStringLiteral("Set"), TvlButton::Variant::text, expiry);
    setExpiry_->setObjectName(QStringLiteral("setExpiry"));
    connect(setExpiry_, &QAbstractButton::clicked, this, [this] { pickExpiry(); });
    expiryRow->addWidget(setExpiry_);
    addWidget(expiry);
    addWidget(new StyledLabel(QStringLiteral("The opening quantity is recorded as a transaction, so the running "
                                             "total always matches its own history."),
                              &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, nullptr));

    saveButton()->setObjectName(QStringLiteral("saveItem"));
    // An empty text from refusal() means there is nothing to object to; any other text is the
    // message for the "saveError" line.
    setCheck(QStringLiteral("saveError"), [this] { return refusal(); });
    setSave(QStringLiteral("Save"), [this] { return write(); });
    // Sets the first expiry text and hides "Clear". It uses the label and both buttons, so it has
    // to come after all three are made.
    showExpiry();
}

AddInventoryItemSheet::~AddInventoryItemSheet() = default;

QDate AddInventoryItemSheet::initialExpiry(QDate today) {
    // Day and month roll over as the calendar does: 31 August + 6 months is 3 March (2 March in a leap year).
    const QDate firstOfMonth = QDate(today.year(), today.month(), 1).addMonths(6);
    // The days are counted on from the first of the month because QDate::addMonths() applied to
    // the 31st would stop at the end of a shorter month, giving 28 February in the example above.
    // 10 March 2026 leads to 1 September plus 9 days, 10 September 2026.
    return firstOfMonth.addDays(today.day() - 1);
}

// "Clear" and the date picker both come through here, which keeps the stored date and the row that
// shows it in step. No value means the item has no expiry date.
void AddInventoryItemSheet::setExpiry(std::optional<QDate> date) {
    expiry_ = date;
    showExpiry();
}

// Derives the whole row from `expiry_`: "Clear" is visible only when there is a date to remove,
// and the other button reads "Change" instead of "Set".
void AddInventoryItemSheet::showExpiry() {
    expiryText_->setText(expiry_ ? QStringLiteral("Expires ") + dateWithYear(*expiry_)
                                 : QStringLiteral("No expiry date"));
    clearExpiry_->setVisible(expiry_.has_value());
    setExpiry_->setText(expiry_ ? QStringLiteral("Change") : QStringLiteral("Set"));
}

void AddInventoryItemSheet::pickExpiry() {
    const QDate today = scope_.read(currentDayProvider);
    // The picker calls back later, when the sheet may already be gone. The guarded pointer is null
    // by then, and the chosen day is dropped.
    QPointer<AddInventoryItemSheet> self(this);
    // Opens on the date already chosen, or on the suggested one if there is none. For a day in
    // 2026 the range runs from 1 January 2021 to 1 January 2046, so a date already past can be
    // entered.
    showDatePicker(this,
                   {QStringLiteral("Expiry date"), earliestExpiry(today), latestExpiry(today),
                    expiry_.value_or(initialExpiry(today)), QStringLiteral("expiry")},
                   [self](QDate day) {
                       if (self) self->setExpiry(day);
                   });
}

// Reports one problem at a time, the name before the cost. The number fields are not looked at
// here, as their rules report beside the fields.
QString AddInventoryItemSheet::refusal() const {
    if (name_->text().isEmpty()) return QStringLiteral("Give the item a name.");
    const QString cost = cost_->text();
    // An empty cost is accepted and later written as no cost, which is different from a cost of 0.
    if (!cost.isEmpty() && !Decimal::parse(cost)) return QStringLiteral("That unit cost is not a number.");
    return {};
}

// Gathers the fields into one addItem() call. Empty texts become no value instead of empty
// strings, so unit, place and cost are either filled in or absent.
QFuture<QString> AddInventoryItemSheet::write() const {
    const auto optionalText = [](const TextFormField* field) {
        const QString text = field->text();
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    const std::shared_ptr<InventoryRepository> repo = scope_.read(inventoryRepositoryProvider);
    const QString name = name_->text();
    const double count = quantity_->value().value_or(0);
    const std::optional<QString> unit = optionalText(unit_);
    const std::optional<QString> place = optionalText(place_);
    // The cost is passed on as the typed text, not as a double, so no digit is changed by a binary
    // conversion.
    const std::optional<QString> unitCost = optionalText(cost_);
    const std::optional<double> reorderPoint = reorder_->value();
    // The picked day is stored as a moment: midnight at its start, in local time, which is what
    // QDateTime uses when no time zone is given.
    const std::optional<QDateTime> expiry =
        expiry_ ? std::optional<QDateTime>(QDateTime(*expiry_, QTime(0, 0))) : std::nullopt;
    return repo->addItem(name, count, unit, unitCost, reorderPoint, place, expiry);
}

}  // namespace tvl

#include "inventory_screen.moc"
