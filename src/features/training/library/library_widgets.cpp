/*
 * Turns an exercise query into the widgets around the library's list. activeFilters() flattens the
 * query into labels, each paired with a closure that takes that one filter out. ActiveFilterChips
 * draws a chip per entry and runs the closure on its notifier when the chip asks to be removed;
 * the chips themselves change only when setFilters() is called again. FilterButton paints the
 * count it is given, and LibraryStateView shows either the wording emptyTexts() picks for the
 * query or an error text.
 */
#include "features/training/library/library_widgets.h"

#include "platform/ui/button.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/labels.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tvl {

namespace {

// The name of the facet with `key`, or the key itself when the facets are not there or none has it.
QString facetName(const AsyncValue<QList<ExerciseFacet>>& facets, const QString& key) {
    if (facets.hasData()) {
        for (const ExerciseFacet& f : facets.value()) {
            if (f.key == key) return f.name;
        }
    }
    // Falling back to the key keeps a chip for the filter, so it can still be removed while the
    // facets have no data.
    return key;
}

// The chosen values of one option list, in the list's order.
template <class V, class Toggle>
void addOptions(QList<ActiveFilter>& out, const QList<FilterOption<V>>& options, const QList<V>& chosen,
                Toggle toggle) {
    // Walking the options instead of the chosen values gives the chips a fixed order, whatever
    // order the values were chosen in. A chosen value that is not among the options gets no chip.
    for (const FilterOption<V>& o : options) {
        if (!chosen.contains(o.value)) continue;
        // Copied so that the closure owns its value and does not refer to a list that may be gone
        // when the chip is clicked.
        const V value = o.value;
        out.append(ActiveFilter{o.label, [value, toggle](ExerciseQueryNotifier& n) { (n.*toggle)(value); }});
    }
}

}  // namespace

// --- filter button ---------------------------------------------------------------------------------------------

FilterButton::FilterButton(QWidget* parent) : IconButton(tvl::icon(u"tune"), QStringLiteral("Filters"), parent) {
    setObjectName(QStringLiteral("libraryFilters"));
}

void FilterButton::setActiveCount(int count) {
    count_ = count;
    setToolTip(count > 0 ? QStringLiteral("%1 filters active").arg(count) : QStringLiteral("Filters"));
    setAccessibleName(QStringLiteral("Filters"));
    setAccessibleDescription(toolTip());
    // The badge is painted by hand, so a new count appears only after a repaint.
    update();
}

// Paints three layers in order: the tonal container, the base button with its glyph, then the
// badge. The first painter lives in its own scope so that it has ended before the base class
// paints, since a widget may have only one active painter at a time.
void FilterButton::paintEvent(QPaintEvent* event) {
    {
        // A tonal container behind the glyph, so the button reads as a control beside the search field.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor tone = tvlPalette().accent;
        tone.setAlphaF(tvlPalette().isDark ? 0.22 : 0.14);
        p.setBrush(tone);
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 8, 8);
    }
    IconButton::paintEvent(event);
    if (count_ <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = ThemeHost::instance().font(tvlText().labelSmall);
    const QString text = QString::number(count_);
    const int h = ThemeHost::instance().scaled(16);
    // At least as wide as it is high, so a short number sits in a circle and a longer one in a
    // pill. With a height of 16, text 7 wide gives max(16, 15) = 16, and text 14 wide gives 22.
    const int w = std::max(h, textWidth(font, text) + 8);
    // Anchored 2 pixels from the right edge, so a wider badge grows to the left.
    const QRectF badge(width() - w - 2, 2, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(tvlPalette().accent);
    p.drawRoundedRect(badge, h / 2.0, h / 2.0);
    p.setFont(font);
    p.setPen(tvlPalette().onAccent);
    p.drawText(badge, Qt::AlignCenter, text);
}

// --- active filters --------------------------------------------------------------------------------------------

QList<ActiveFilter> activeFilters(const ExerciseQuery& query, const AsyncValue<QList<ExerciseFacet>>& muscles,
                                  const AsyncValue<QList<ExerciseFacet>>& equipment,
                                  const AsyncValue<QList<ExerciseFacet>>& patterns) {
    QList<ActiveFilter> out;
    using N = ExerciseQueryNotifier;
    // Shared by the three facet-backed lists, which differ only in their facets and the notifier
    // method. The entries capture the key and method pointer by value because they outlive this
    // call; `out` is captured by reference only for use during it.
    auto keys = [&out](const QStringList& chosen, const AsyncValue<QList<ExerciseFacet>>& facets,
                       void (N::*toggle)(const QString&)) {
        for (const QString& key : chosen) {
            out.append(ActiveFilter{facetName(facets, key), [key, toggle](N& n) { (n.*toggle)(key); }});
        }
    };
    keys(query.muscleKeys, muscles, &N::toggleMuscle);
    keys(query.equipmentKeys, equipment, &N::toggleEquipment);
    keys(query.patternKeys, patterns, &N::togglePattern);
    addOptions(out, kindFilters(), query.kinds, &N::toggleKind);
    addOptions(out, difficultyFilters(), query.difficulties, &N::toggleDifficulty);
    addOptions(out, forceFilters(), query.forces, &N::toggleForce);
    addOptions(out, impactFilters(), query.impacts, &N::toggleImpact);
    for (const QString& tag : query.tags) out.append(ActiveFilter{tag, [tag](N& n) { n.toggleTag(tag); }});
    // The two flags are set to false outright instead of toggled, so running the removal again
    // changes nothing.
    if (query.favouritesOnly) out.append(ActiveFilter{QStringLiteral("Favourites"), [](N& n) { n.setFavouritesOnly(false); }});
    if (query.hideVariants) {
        out.append(ActiveFilter{QStringLiteral("Base movements only"), [](N& n) { n.setHideVariants(false); }});
    }
    return out;
}

// The notifier is held by reference and must outlive this widget.
ActiveFilterChips::ActiveFilterChips(ExerciseQueryNotifier& notifier, QWidget* parent)
    : QWidget(parent), notifier_(notifier), flow_(new FlowLayout(this, 8, 4)) {
    setObjectName(QStringLiteral("activeFilterChips"));
    flow_->setContentsMargins(16, 0, 16, 4);
}

void ActiveFilterChips::setFilters(const QList<ActiveFilter>& filters) {
    QStringList labels;
    for (const ActiveFilter& f : filters) labels << f.label;
    // Unchanged labels keep the existing chips, and with them the keyboard focus. The count check
    // lets a first call without filters through: both label lists are empty then, but the row
    // still has to be hidden.
    if (labels == labels_ && flow_->count() > 0) return;
    // The chips are made again; a chip that had the keyboard focus hands it to the chip now in its place.
    int focusedAt = -1;
    // Read before the old chips are hidden, because hiding a widget takes its focus away. The
    // index also covers the "Clear all" chip.
    for (int i = 0; i < flow_->count(); ++i) {
        if (QWidget* w = flow_->itemAt(i)->widget(); w && w->hasFocus()) focusedAt = i;
    }
    while (QLayoutItem* item = flow_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // Deletion is deferred because this call may be running inside a signal of the very
            // chip being removed. Deleting the layout item does not delete its widget, so both
            // need handling.
            w->deleteLater();
        }
        delete item;
    }
    labels_ = labels;
    setVisible(!filters.isEmpty());
    if (filters.isEmpty()) return;
    QList<QWidget*> made;
    for (const ActiveFilter& f : filters) {
        auto* chip = new TvlChip(f.label, TvlChip::Kind::input, this);
        chip->setObjectName(QStringLiteral("activeFilter"));
        chip->setToolTip(QStringLiteral("Remove %1 filter").arg(f.label));
        auto remove = f.remove;
        connect(chip, &TvlChip::removeRequested, this, [this, remove] { remove(notifier_); });
        flow_->addWidget(chip);
        made << chip;
    }
    auto* all = new TvlChip(QStringLiteral("Clear all"), TvlChip::Kind::action, this);
    all->setObjectName(QStringLiteral("activeFiltersClearAll"));
    all->setLeadingIcon(icon(u"clear_all"));
    connect(all, &TvlChip::clicked, this, [this] { notifier_.clearFilters(); });
    flow_->addWidget(all);
    made << all;
    // Children made after their parent is visible start hidden, and a chip must be shown before it
    // can take the focus below.
    for (QWidget* w : made) w->show();
    // With chips A, B, C and "Clear all", removing the focused B (index 1) moves the focus to C.
    // If "Clear all" was focused at index 3 and only three chips remain, min(3, 2) picks "Clear
    // all" again.
    if (focusedAt >= 0) made.at(std::min(focusedAt, static_cast<int>(made.size()) - 1))->setFocus(Qt::TabFocusReason);
}

// --- empty and error views -------------------------------------------------------------------------------------

EmptyTexts emptyTexts(const ExerciseQuery& query) {
    const QString text = query.text;
    // Text of only spaces counts as no search, while the message quotes the text as typed.
    const bool hasText = !text.trimmed().isEmpty();
    const bool hasFilters = query.activeFilterCount() > 0;
    // Quoted first and inserted whole afterwards, so a "%1" typed by the user is shown and not
    // substituted.
    const QString quoted = QStringLiteral("\u201c%1\u201d").arg(text);
    // The combined case must come first, since either of the single checks below would also match
    // it.
    if (hasText && hasFilters) {
        return {QStringLiteral("Nothing matches %1 with these filters").arg(quoted),
                QStringLiteral("Try clearing a filter, or search for a different movement.")};
    }
    if (hasText) {
        return {QStringLiteral("Nothing matches %1").arg(quoted),
                QStringLiteral("Check the spelling, or try a shorter word \u2014 \u201ccurl\u201d instead of "
                               "\u201cbiceps curls\u201d.")};
    }
    if (hasFilters) {
        return {QStringLiteral("No exercises match these filters"),
                QStringLiteral("The combination you have chosen has no movements in it.")};
    }
    return {QStringLiteral("The exercise library is empty"),
            QStringLiteral("This usually means the bundled library has not finished installing. Reopening the app "
                           "will retry.")};
}

LibraryStateView::LibraryStateView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("libraryState"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    // One part of stretch above and two below place the column at about a third of the spare
    // height.
    outer->addStretch(1);
    auto* column = new QWidget(this);
    column->setMaximumWidth(560);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    icon_ = new QLabel(column);
    icon_->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon_, 0, Qt::AlignHCenter);
    title_ = new StyledLabel(QString(), &TvlTextTheme::titleMedium, &TvlPalette::text, column);
    title_->setObjectName(QStringLiteral("libraryStateTitle"));
    title_->setAlignment(Qt::AlignCenter);
    layout->addWidget(title_);
    message_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, column);
    message_->setObjectName(QStringLiteral("libraryStateMessage"));
    message_->setAlignment(Qt::AlignCenter);
    layout->addWidget(message_);
    clear_ = new TvlButton(QStringLiteral("Clear filters"), TvlButton::Variant::tonal, column);
    clear_->setObjectName(QStringLiteral("libraryClearFilters"));
    layout->addSpacing(8);
    layout->addWidget(clear_, 0, Qt::AlignHCenter);
    connect(clear_, &QPushButton::clicked, this, &LibraryStateView::clearFiltersRequested);
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    // The large stretch factor gives the column nearly all the width until it reaches its maximum
    // of 560; beyond that the side stretches share the rest equally.
    centre->addWidget(column, 100);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(2);
}

void LibraryStateView::showEmpty(const ExerciseQuery& query) {
    const EmptyTexts texts = emptyTexts(query);
    icon_->setPixmap(iconPixmap(icon(u"search_off"), tvlPalette().textSubtle, 48, devicePixelRatioF()));
    title_->setText(texts.title);
    message_->setText(texts.message);
    // Restores the style and interaction flags that showError() changes, so the two views can
    // follow each other in any order.
    followTextStyle(*message_, &TvlTextTheme::bodyMedium, &TvlPalette::textMuted);
    message_->setTextInteractionFlags(Qt::NoTextInteraction);
    // Uses the same count as emptyTexts(), so the button appears exactly when the wording speaks
    // of filters.
    clear_->setVisible(query.activeFilterCount() > 0);
}

void LibraryStateView::showError(const QString& error) {
    icon_->setPixmap(iconPixmap(icon(u"error_outline"), tvlPalette().danger, 48, devicePixelRatioF()));
    title_->setText(QStringLiteral("The exercise library could not be read"));
    message_->setText(error);
    followTextStyle(*message_, &TvlTextTheme::bodySmall, &TvlPalette::textSubtle);
    // The error text can be selected by mouse or keyboard, so the user can copy it.
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    clear_->hide();
}

QString LibraryStateView::title() const { return title_->text(); }
QString LibraryStateView::message() const { return message_->text(); }

}  // namespace tvl
