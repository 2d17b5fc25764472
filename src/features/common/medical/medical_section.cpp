/*
 * Shows health entries as tiles under a heading per kind, and adds, edits, toggles and removes
 * them through a tile's menu and a bottom sheet. Writes go through MedicalActions, three functions
 * already bound to a profile or a client, so the widgets need not know whose entries they show. A
 * write does not touch the tiles: they change when setEntries is called with the new entries,
 * which reuses the tiles it can and looks after the keyboard focus. In the sheet, the kind and the
 * typed name drive the hint and the suggestions through refresh, and Save runs write.
 */
#include "features/common/medical/medical_section.h"

#include "features/common/keyed_widgets.h"
#include "features/common/menu.h"
#include "features/common/write_action.h"
#include "features/common/medical/medical_texts.h"
#include "features/common/field_widgets.h"
#include "features/common/medical/medication_sheet.h"
#include "platform/clock/clock.h"
#include "platform/ui/button.h"
#include "platform/ui/chips.h"
#include "platform/ui/click_tracker.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/focus_visibility.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/section_label.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/theme_host.h"
#include "state/services/platform_providers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

const QString kDisclaimer = QStringLiteral(
    "Tarvolin does not adjust any calculation because of anything recorded here. Calorie and body estimates are "
    "worked out from your measurements alone, and there is no published figure for what a given condition does to "
    "them in a given person. This is a place to keep your own notes and to show a coach, not an input.");

constexpr int kChipBoxMaxHeight = 140;

}  // namespace

// The functions stand in the order add, update, remove. Each holds its own shared pointer, so the
// repository lives as long as some tile, sheet or running write still has a copy of the set.
// Adding needs the owner's uuid; updating and removing go by the entry's uuid alone.
MedicalActions profileMedicalActions(std::shared_ptr<HealthRepository> repository, QString profileUuid) {
    return {
        [repository, profileUuid](NewHealthEntry entry) { return repository->addForProfile(profileUuid, entry); },
        [repository](QString uuid, HealthEntryChanges changes) { return repository->updateForProfile(uuid, changes); },
        [repository](QString uuid) { return repository->removeForProfile(uuid); },
    };
}

// Has the same shape as the profile set but calls the repository's client methods. A section hands
// its one set to its tiles and sheets, so the writes for its entries go to the same side.
MedicalActions clientMedicalActions(std::shared_ptr<HealthRepository> repository, QString clientUuid) {
    return {
        [repository, clientUuid](NewHealthEntry entry) { return repository->addForClient(clientUuid, entry); },
        [repository](QString uuid, HealthEntryChanges changes) { return repository->updateForClient(uuid, changes); },
        [repository](QString uuid) { return repository->removeForClient(uuid); },
    };
}

// --- one entry -----------------------------------------------------------------------------------------------------

EntryTile::EntryTile(ProviderScope& scope, MedicalActions actions, QWidget* parent)
    : QWidget(parent), scope_(scope), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("medicalEntryTile"));
    // Tab reaches the tile but a click does not focus it, so using the mouse does not pull the
    // focus away from where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Reads entry_ when clicked, so the sheet opens on what the last setEntry stored.
    clicks_ = new ClickTracker(this, [this] { showEntrySheet(this, scope_, actions_, entry_); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::text, this, QStringLiteral("medicalEntryTitle"));
    texts->addWidget(title_);
    subtitle_ = new StyledLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, this, QStringLiteral("medicalEntrySubtitle"));
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    options_ = new IconButton(icon(u"more_vert"), QString(), this);
    options_->setObjectName(QStringLiteral("medicalEntryOptions"));
    row->addWidget(options_, 0, Qt::AlignVCenter);
    connect(options_, &QAbstractButton::clicked, this, &EntryTile::openMenu);
}

// Runs for a new tile and again for a reused one, so it sets every text and the subtitle's
// visibility both ways; a value skipped here would linger from the former entry.
void EntryTile::setEntry(const HealthEntry& entry, const std::optional<MedicationSchedule>& schedule) {
    entry_ = entry;
    title_->setText(entry.name);
    followTextStyle(*title_, &TvlTextTheme::bodyMedium, entry.active ? &TvlPalette::text : &TvlPalette::textSubtle);
    // At most two parts, details and then notes. With neither, the label is hidden so that it
    // takes no room in the tile.
    QStringList lines;
    const QString details = entryDetailsLine(entry, schedule);
    if (!details.isEmpty()) lines.append(details);
    if (entry.notes && !entry.notes->isEmpty()) lines.append(*entry.notes);
    subtitle_->setText(lines.join(QLatin1Char('\n')));
    subtitle_->setVisible(!lines.isEmpty());
    // Names the entry, because the options buttons of several tiles would otherwise sound alike to
    // a screen reader.
    options_->setToolTip(QStringLiteral("Options for ") + entry.name);
    options_->setAccessibleName(options_->toolTip());
    setAccessibleName(entry.name);
}

QString EntryTile::titleText() const { return title_->text(); }

// Asks isHidden and not isVisible: a label counts as visible only once its window is shown, while
// isHidden tells what setEntry decided even before that.
QString EntryTile::subtitleText() const { return subtitle_->isHidden() ? QString() : subtitle_->text(); }

// Pairs of the text shown and the value choose compares against; the value also ends the menu
// item's object name, so a new item needs a branch in choose. An active entry that is no
// medication gives Edit, Mark as no longer current, Remove; a medication has Dose and reminders
// after Edit.
QList<std::pair<QString, QString>> EntryTile::menuItems() const {
    QList<std::pair<QString, QString>> items{{QStringLiteral("Edit"), QStringLiteral("edit")}};
    if (entry_.kind == HealthEntryKind::medication) {
        items.append({QStringLiteral("Dose and reminders"), QStringLiteral("schedule")});
    }
    items.append({entry_.active ? QStringLiteral("Mark as no longer current") : QStringLiteral("Mark as current"),
                  QStringLiteral("toggle")});
    items.append({QStringLiteral("Remove"), QStringLiteral("remove")});
    return items;
}

void EntryTile::openMenu() {
    // setEntries can take the tile away while its menu is open; the guarded pointer then turns the
    // choice into nothing instead of a call on a deleted tile. The value is copied into the action
    // because the list it comes from is gone after the loop.
    QPointer<EntryTile> self(this);
    QList<MenuEntry> entries;
    for (const auto& [text, value] : menuItems()) {
        entries.append({QStringLiteral("medicalEntry_") + value, {}, text, [self, value = value] {
                            if (self) self->choose(value);
                        }});
    }
    showMenuAt(this, QStringLiteral("medicalEntryMenu"), entries, options_);
}

void EntryTile::choose(const QString& value) {
    if (value == QStringLiteral("edit")) {
        showEntrySheet(this, scope_, actions_, entry_);
    } else if (value == QStringLiteral("schedule")) {
        showMedicationSheet(this, scope_, entry_.uuid, entry_.name);
    } else if (value == QStringLiteral("toggle")) {
        // Fills in the active flag and no other field. The tile keeps its old look until setEntry
        // brings the changed entry.
        HealthEntryChanges changes;
        changes.active = !entry_.active;
        // The closure copies the function, the uuid and the changes and does not hold the tile, so
        // it can run even if the tile has gone by then. The removal below does the same.
        runAction(OverlayHost::of(this), {options_},
                  [update = actions_.update, uuid = entry_.uuid, changes] { return update(uuid, changes); });
    } else if (value == QStringLiteral("remove")) {
        runAction(OverlayHost::of(this), {options_},
                  [remove = actions_.remove, uuid = entry_.uuid] { return remove(uuid); });
    }
}

void EntryTile::paintEvent(QPaintEvent*) {
    const TvlPalette& p = tvlPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    if (isEnabled() && (clicks_->isHovered() || clicks_->isPressed())) {
        paintStateLayer(painter, box, 6, p.text, clicks_->isPressed() ? 0.10 : 0.05);
    }
    // The ring sits one pixel inside the box so its stroke is not cut off at the widget's edge,
    // and its radius drops from 6 to 5 to stay parallel to the hover layer's corners.
    if (showsFocus(*this)) paintFocusRing(painter, box.adjusted(1, 1, -1, -1), 5, p.accent);
}

// --- the section ---------------------------------------------------------------------------------------------------

MedicalSection::MedicalSection(ProviderScope& scope, MedicalActions actions, QString emptyText, QWidget* parent)
    : QWidget(parent), scope_(scope), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("medicalSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    empty_ = new StyledLabel(emptyText, &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, this, QStringLiteral("medicalEmpty"));
    empty_->setContentsMargins(0, 8, 0, 8);
    column->addWidget(empty_);
    // The lines have a column of their own, so place 0 of that layout is the first heading and
    // setEntries can manage it without meeting the empty text or the button.
    groups_ = new QWidget(this);
    auto* groupColumn = new QVBoxLayout(groups_);
    groupColumn->setContentsMargins(0, 0, 0, 0);
    groupColumn->setSpacing(0);
    column->addWidget(groups_);
    column->addSpacing(8);
    add_ = new TvlButton(QStringLiteral("Add an entry"), TvlButton::Variant::outlined, this);
    add_->setObjectName(QStringLiteral("medicalAdd"));
    add_->setGlyph(icon(u"add"));
    column->addWidget(add_, 0, Qt::AlignLeft);
    // Without an entry the sheet opens for adding.
    connect(add_, &QAbstractButton::clicked, this, [this] { showEntrySheet(this, scope_, actions_); });
    column->addSpacing(8);
    column->addWidget(new StyledLabel(kDisclaimer, &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, this, QStringLiteral("medicalDisclaimer")));
}

MedicalSection::~MedicalSection() = default;

// Works in three steps: flatten the entries into lines, match those with the widgets already there
// by key, then repair the focus. Entries without a schedule in `schedules` are shown without one.
void MedicalSection::setEntries(const QList<HealthEntry>& entries, const QMap<QString, MedicationSchedule>& schedules) {
    empty_->setVisible(entries.isEmpty());
    // One line per group heading and per entry, in kind order and the given order within a kind. The widget of a
    // line shown before stays and is brought up to date, so the tile with the focus keeps it; a tile that leaves
    // with the focus hands it to the tile now in its place.
    struct Line {
        HealthEntryKind kind;
        const HealthEntry* entry = nullptr;  // none for the heading
    };
    // The lines point into `entries` and are good only during this call.
    QList<Line> lines;
    // If the kinds come as X, Y and the entries as y1, x1, y2, the lines are heading X, x1,
    // heading Y, y1, y2. A kind without entries gets no heading, since the heading is added along
    // with its first entry.
    for (HealthEntryKind kind : HealthEntryKinds::all()) {
        bool headed = false;
        for (const HealthEntry& e : entries) {
            if (e.kind != kind) continue;
            if (!headed) lines.append({kind, nullptr});
            headed = true;
            lines.append({kind, &e});
        }
    }
    const auto scheduleOf = [&schedules](const HealthEntry& e) {
        const auto schedule = schedules.constFind(e.uuid);
        return schedule == schedules.cend() ? std::nullopt : std::optional(*schedule);
    };
    // The tile the focus is in (on the tile or on its options button), and its place.
    const QList<EntryTile*> before = tiles();
    // Stays -1 while the focus is outside the tiles, and then it is not moved at the end. This has
    // to be noted before the sync, which may remove the focused tile.
    int focusedAt = -1;
    for (int i = 0; i < before.size(); ++i) {
        QWidget* f = QApplication::focusWidget();
        if (f && (f == before[i] || before[i]->isAncestorOf(f))) focusedAt = i;
    }
    // Becomes null by itself if the sync deletes the tile, so the check afterwards does not touch
    // freed memory.
    QPointer<QWidget> focused = focusedAt >= 0 ? before[focusedAt] : nullptr;
    syncKeyedWidgets(
        static_cast<QVBoxLayout*>(groups_->layout()), 0, lines_, lines,
        [](const Line& l) {
            // The prefixes keep headings and entries apart in one set of keys. An entry goes by
            // its uuid and not by its kind, so one moved to another kind still has the same key.
            return l.entry ? QStringLiteral("entry:") + l.entry->uuid
                           : QStringLiteral("kind:") + QString::number(static_cast<int>(l.kind));
        },
        [&](const Line& l) -> QWidget* {
            if (!l.entry) {
                auto* heading = new SectionLabel(HealthEntryKinds::plural(l.kind).toUpper(), groups_);
                heading->setObjectName(QStringLiteral("medicalHeading"));
                heading->setContentsMargins(0, 12, 0, 4);
                return heading;
            }
            auto* tile = new EntryTile(scope_, actions_, groups_);
            tile->setEntry(*l.entry, scheduleOf(*l.entry));
            return tile;
        },
        [&](QWidget* widget, const Line& l) {
            // Headings need no update: their text depends on the kind alone, and the kind is their
            // key.
            if (auto* tile = qobject_cast<EntryTile*>(widget); tile && l.entry) {
                // A reused tile still holds the actions it was built with, so it is given the
                // section's present ones before the entry.
                tile->setActions(actions_);
                tile->setEntry(*l.entry, scheduleOf(*l.entry));
            }
        });
    // Hidden counts as gone too, since a removed widget may be hidden first and deleted later.
    if (focusedAt >= 0 && (!focused || focused->isHidden())) {
        const QList<EntryTile*> now = tiles();
        // With the focus on tile 1 of four and that tile removed, min(1, 2) picks the one that
        // moved up into its place; with tile 3 removed, min(3, 2) picks the new last one. With no
        // tile left the focus is not set.
        if (!now.isEmpty()) now[std::min(focusedAt, static_cast<int>(now.size()) - 1)]->setFocus(Qt::OtherFocusReason);
    }
}

// Walks the layout, not the children of groups_, so the tiles come in the order shown; headings
// drop out at the cast. setEntries relies on this order for its focus places.
QList<EntryTile*> MedicalSection::tiles() const {
    QList<EntryTile*> out;
    const QLayout* layout = groups_->layout();
    for (int i = 0; i < layout->count(); ++i) {
        if (auto* tile = qobject_cast<EntryTile*>(layout->itemAt(i)->widget())) out.append(tile);
    }
    return out;
}

QStringList MedicalSection::headings() const {
    QStringList out;
    const QLayout* layout = groups_->layout();
    for (int i = 0; i < layout->count(); ++i) {
        if (auto* heading = qobject_cast<SectionLabel*>(layout->itemAt(i)->widget())) out.append(heading->text());
    }
    return out;
}

bool MedicalSection::showsEmptyText() const { return !empty_->isHidden(); }

// --- the entry sheet -----------------------------------------------------------------------------------------------

BottomSheet* showEntrySheet(QWidget* from, ProviderScope& scope, MedicalActions actions,
                            std::optional<HealthEntry> existing) {
    // Without `existing` the sheet adds an entry; with it, the fields start from that entry and
    // Save updates it.
    BottomSheet* layer = (new EntrySheet(scope, std::move(actions), std::move(existing)))->showFrom(from);
    layer->setObjectName(QStringLiteral("entrySheetLayer"));
    return layer;
}

// The base class is set up before the members, so the title can still test `existing` before it is
// moved into existing_. The stored values are read first, then the widgets are built, and refresh
// comes last because it uses nearly all of them.
EntrySheet::EntrySheet(ProviderScope& scope, MedicalActions actions, std::optional<HealthEntry> existing,
                       QWidget* parent)
    : FormSheet(QStringLiteral("entrySheet"), existing ? QStringLiteral("Edit entry") : QStringLiteral("Add an entry"),
                parent),
      scope_(scope), actions_(std::move(actions)), existing_(std::move(existing)) {
    titleLabel()->setObjectName(QStringLiteral("sheetTitle"));
    if (existing_) {
        kind_ = existing_->kind;
        // Keeps the day and drops the time; write puts midnight back.
        if (existing_->since) since_ = existing_->since->date();
        catalogueKey_ = existing_->catalogueKey;
    }
    // Choice chips that wrap, so every kind's label shows whole in a narrow window too.
    auto* kinds = new QWidget;
    auto* kindColumn = new QVBoxLayout(kinds);
    kindColumn->setContentsMargins(0, 0, 0, 8);
    kindColumn->setSpacing(4);
    auto* kindBox = new QWidget(kinds);
    kindBox->setObjectName(QStringLiteral("entryKinds"));
    kindBox->setAccessibleName(QStringLiteral("Kind"));
    auto* kindFlow = new FlowLayout(kindBox, 8, 8);
    kindFlow->setContentsMargins(0, 0, 0, 0);
    kinds_ = new ChipGroup(this);
    for (HealthEntryKind k : HealthEntryKinds::all()) {
        auto* chip = new TvlChip(HealthEntryKinds::label(k), TvlChip::Kind::choice, kindBox);
        chip->setObjectName(QStringLiteral("entryKind_%1").arg(static_cast<int>(k)));
        kindFlow->addWidget(chip);
        kinds_->addChip(chip);
    }
    // Uses the kind's number as a chip index, while the handler below looks the index up in all().
    // The two agree only as long as all() lists the kinds in the order of their numbers from 0.
    // Setting it before the connection also keeps refresh from running while the name field and
    // the suggestions do not exist yet.
    kinds_->setCheckedIndex(static_cast<int>(kind_));
    kindColumn->addWidget(kindBox);
    connect(kinds_, &ChipGroup::changed, this, [this](int index) {
        // A negative index means no chip is chosen; the last kind then stays in force.
        if (index < 0) return;
        kind_ = HealthEntryKinds::all().at(index);
        refresh();
    });
    hint_ = new StyledLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, kinds, QStringLiteral("entryKindHint"));
    kindColumn->addWidget(hint_);
    addWidget(kinds);

    // A blank name is not refused in words: Save does nothing until there is one.
    name_ = addText(QStringLiteral("Name"), QStringLiteral("entryName"), {.required = false, .maxChars = 160});
    if (existing_) name_->setText(existing_->name);
    // textEdited fires for the user's typing but not for setText, so filling in the stored name or
    // a suggestion does not come through here and the catalogue key survives. A typed change drops
    // the key, since the name may no longer be that catalogue entry's.
    connect(name_->edit(), &QLineEdit::textEdited, this, [this] {
        catalogueKey_.reset();
        refresh();
    });

    auto* suggestions = new QWidget;
    auto* suggestionColumn = new QVBoxLayout(suggestions);
    suggestionColumn->setContentsMargins(0, 0, 0, 0);
    suggestionColumn->setSpacing(0);
    caption_ = new StyledLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, suggestions, QStringLiteral("entrySuggestionCaption"));
    suggestionColumn->addWidget(caption_);
    auto* scroll = new QScrollArea(suggestions);
    scroll->setObjectName(QStringLiteral("entrySuggestions"));
    // The chip box takes the viewport's width, so the chips wrap to it and the box scrolls
    // downwards only.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipBox_ = new QWidget(scroll);
    new FlowLayout(chipBox_, 4, 4);
    chipBox_->layout()->setContentsMargins(0, 4, 0, 0);
    scroll->setWidget(chipBox_);
    chipScroll_ = scroll;
    suggestionColumn->addWidget(scroll);
    addWidget(suggestions);

    auto* dates = new QWidget;
    auto* dateRow = new QHBoxLayout(dates);
    dateRow->setContentsMargins(0, 8, 0, 0);
    dateRow->setSpacing(8);
    date_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, dates, QStringLiteral("entryDate"));
    dateRow->addWidget(date_, 1);
    auto* setDate = new TvlButton(QStringLiteral("Set date"), TvlButton::Variant::text, dates);
    setDate->setObjectName(QStringLiteral("entrySetDate"));
    dateRow->addWidget(setDate);
    clearDate_ = new TvlButton(QStringLiteral("Clear"), TvlButton::Variant::text, dates);
    clearDate_->setObjectName(QStringLiteral("entryClearDate"));
    dateRow->addWidget(clearDate_);
    addWidget(dates);
    connect(clearDate_, &QAbstractButton::clicked, this, [this] { setSince(std::nullopt); });
    connect(setDate, &QAbstractButton::clicked, this, [this] {
        // Asked for at each click, so a sheet left open past midnight offers the right last day.
        // With today 5 March 2024 the range is 1 January 1924 to 5 March 2024, which leaves out
        // future days.
        const QDate today = scope_.read(clockProvider)->today();
        // The sheet may be closed while the picker is still open; the day picked is then dropped.
        QPointer<EntrySheet> self(this);
        pickDate(this, QStringLiteral("Since"), QDate(today.year() - 100, 1, 1), today, since_.value_or(today),
                 [self](QDate day) {
                     if (self) self->setSince(day);
                 });
    });

    notes_ = new QPlainTextEdit;
    notes_->setObjectName(QStringLiteral("entryNotes"));
    // A plain text edit would otherwise insert a tab, and the keyboard could not get from the
    // notes to the Save button with Tab.
    notes_->setTabChangesFocus(true);
    notes_->setPlaceholderText(
        QStringLiteral("Anything worth remembering \u2014 what it affects, what you avoid, what a clinician told you."));
    // Between two and four lines of the field's font, plus 16 pixels: a line spacing of 18 gives
    // 52 to 88. Longer notes scroll inside the field.
    const int line = notes_->fontMetrics().lineSpacing();
    notes_->setMinimumHeight(2 * line + 16);
    notes_->setMaximumHeight(4 * line + 16);
    if (existing_ && existing_->notes) notes_->setPlainText(*existing_->notes);
    addLabelled(QStringLiteral("Notes"), notes_);

    saveButton()->setObjectName(QStringLiteral("entrySave"));
    setReady([this] { return !name_->text().isEmpty(); });
    setSave(existing_ ? QStringLiteral("Save") : QStringLiteral("Add"), [this] { return write(); });
    // Goes through setSince although the value is already stored, so that the label and the Clear
    // button match it from the start.
    setSince(since_);
    refresh();
}

// The one place that changes the date after construction, which keeps the text, the Clear button
// and what write stores in step.
void EntrySheet::setSince(std::optional<QDate> day) {
    since_ = day;
    date_->setText(day ? QStringLiteral("Since ") + isoDay(*day) : QStringLiteral("No date recorded"));
    clearDate_->setVisible(day.has_value());
}

QString EntrySheet::suggestionCaption() const { return caption_->isHidden() ? QString() : caption_->text(); }

QStringList EntrySheet::suggestionLabels() const {
    QStringList out;
    if (chipScroll_->isHidden()) return out;
    for (const HealthCatalogueEntry& e : shownSuggestions_) out.append(e.label);
    return out;
}

// Brings the hint, the caption and the chips in line with the kind and the name. It has to be
// called after either changes from code, since setText on the name does not trigger it.
void EntrySheet::refresh() {
    hint_->setText(HealthEntryKinds::hint(kind_));
    const QList<HealthCatalogueEntry> ofKind = healthCatalogueFor(kind_);
    const QList<HealthCatalogueEntry> matches = matchCatalogue(ofKind, name_->edit()->text());
    const bool typed = !name_->text().isEmpty();
    if (matches.isEmpty()) {
        caption_->setText(QStringLiteral("Nothing in the list matches that. Typing it is fine \u2014 the list is a "
                                         "shortcut, not the set of things you are allowed to record."));
        // With no match and nothing typed the caption is hidden, as its text speaks of something
        // typed.
        caption_->setVisible(typed);
    } else {
        // The second number counts the catalogue entries of the chosen kind, not the whole
        // catalogue: 3 matches among 40 of the kind read "3 of 40".
        caption_->setText(typed ? QStringLiteral("%1 of %2 match what you have typed. Anything else can be typed "
                                                 "instead.")
                                      .arg(matches.size())
                                      .arg(ofKind.size())
                                : QStringLiteral("Common entries, offered to save typing. Anything else can be typed "
                                                 "instead."));
        caption_->show();
    }
    // Chips are rebuilt only when the matches differ, so a keystroke that narrows nothing leaves
    // them in place.
    if (matches != shownSuggestions_) {
        QLayout* flow = chipBox_->layout();
        while (QLayoutItem* item = flow->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                // takeAt gives up the layout item but not its widget, so both need disposing of.
                // The chip is hidden at once but deleted later because refresh may be running
                // inside that very chip's clicked signal, by way of chooseSuggestion; deleting it
                // there would destroy the sender and the entry its handler still refers to.
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        for (const HealthCatalogueEntry& e : matches) {
            auto* chip = new TvlChip(e.label, TvlChip::Kind::action, chipBox_);
            chip->setObjectName(QStringLiteral("entrySuggestion_") + e.key);
            flow->addWidget(chip);
            // The entry is copied into the handler, as `matches` ends with this call.
            connect(chip, &QAbstractButton::clicked, this, [this, e] { chooseSuggestion(e); });
        }
        shownSuggestions_ = matches;
    }
    chipScroll_->setVisible(!matches.isEmpty());
    // Comes after the chips and the visibility are settled, since the height is measured from
    // them.
    fitChips();
}

void EntrySheet::fitChips() {
    // As tall as the wrapped chips need, up to the cap; beyond it the box scrolls.
    auto* scroll = static_cast<QScrollArea*>(chipScroll_);
    // Before the first layout the viewport may have no width; at least 1 keeps the measurement
    // meaningful.
    const int width = std::max(1, scroll->viewport()->width());
    const int needed = chipBox_->layout()->heightForWidth(width);
    // Chips that need 90 pixels get a box of 90, chips that need 200 get one of 140 with the rest
    // reached by scrolling.
    scroll->setFixedHeight(std::clamp(needed, 0, kChipBoxMaxHeight));
}

void EntrySheet::resizeEvent(QResizeEvent* event) {
    FormSheet::resizeEvent(event);
    // A new width changes how many chips fit in a row, and with it the height they need.
    fitChips();
}

// Sets the key after the text and then refreshes by hand, because setText does not pass through
// the typing handler. The focus goes to the name, as refresh may have removed the chip that was
// clicked.
void EntrySheet::chooseSuggestion(const HealthCatalogueEntry& entry) {
    name_->setText(entry.label);
    catalogueKey_ = entry.key;
    refresh();
    name_->setFocus(Qt::OtherFocusReason);
}

QFuture<void> EntrySheet::write() const {
    const QString name = name_->text();
    const QString notes = notes_->toPlainText().trimmed();
    // The day becomes midnight in local time, the counterpart of taking just the date in the
    // constructor.
    const std::optional<QDateTime> since =
        since_ ? std::optional<QDateTime>(QDateTime(*since_, QTime(0, 0))) : std::nullopt;
    if (!existing_) {
        NewHealthEntry entry;
        entry.name = name;
        entry.kind = kind_;
        entry.catalogueKey = catalogueKey_;
        entry.diagnosedAt = since;
        entry.notes = notes.isEmpty() ? std::nullopt : std::optional<QString>(notes);
        // add yields a string that is of no use here; the empty continuation drops it so both
        // branches return a QFuture<void>. A failure still passes through to whoever waits on it.
        // The closures copy what they need and do not hold the sheet.
        return futureFrom([add = actions_.add, entry] { return add(entry); }).then([](const QString&) {});
    }
    HealthEntryChanges changes;
    changes.name = name;
    changes.kind = kind_;
    changes.diagnosedAt = since;
    // An unset date by itself would not tell "leave it" from "remove it", so removal is said
    // outright.
    changes.clearDiagnosedAt = !since_.has_value();
    // Passed even when empty, unlike for a new entry, so that notes the user has deleted reach the
    // update as empty text.
    changes.notes = notes;
    return futureFrom([update = actions_.update, uuid = existing_->uuid, changes] { return update(uuid, changes); });
}

}  // namespace tvl
