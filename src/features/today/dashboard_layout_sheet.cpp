/*
 * Lets the user reorder and switch the dashboard cards in a bottom sheet, working on a copy of the
 * layout. The constructor makes one row for each known card, and rebuild() puts the rows in the
 * order of shownLayout(), which is the working copy or, before the first change, the stored
 * layout. Drags, arrow keys and switches end in moveEntry() or setEnabledFor(), which replace the
 * working copy and call rebuild(). Save writes the layout through the repository, and the default
 * button resets it there.
 */
#include "features/today/dashboard_layout_sheet.h"

#include "features/common/write_action.h"
#include "platform/ui/button.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/switch_row.h"
#include "platform/ui/text_style.h"
#include "state/dashboard/dashboard_providers.h"
#include "state/profile/profile_providers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

// The list takes at most this share of the window's height and scrolls beyond it.
constexpr double kListShare = 0.45;

}  // namespace

// The sheet exists only once the content has been handed over, so the content learns its sheet
// afterwards; until setSheet() runs, closeSheet() does nothing.
BottomSheet* showDashboardLayoutSheet(QWidget* context, ProviderScope& scope) {
    auto* content = new DashboardLayoutSheet(scope);
    BottomSheet* sheet = OverlayHost::of(context).showBottomSheet(content);
    content->setSheet(sheet);
    return sheet;
}

DashboardLayoutSheet::DashboardLayoutSheet(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("dashboardLayoutSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    waiting_ = new QWidget(this);
    auto* waitingLayout = new QVBoxLayout(waiting_);
    waitingLayout->setContentsMargins(24, 24, 24, 24);
    waitingLayout->addWidget(new CircularProgress(24, waiting_), 0, Qt::AlignCenter);
    outer->addWidget(waiting_);

    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto* title = new StyledLabel(QStringLiteral("Your Today screen"), &TvlTextTheme::titleMedium, &TvlPalette::text,
                                  content_);
    title->setObjectName(QStringLiteral("sheetTitle"));
    column->addWidget(title);
    column->addSpacing(4);
    column->addWidget(new StyledLabel(
        QStringLiteral("Drag to reorder, switch off what you do not use. Turning a card off only hides it \u2014 "
                       "nothing it showed is deleted, and the figures are still on the screen it summarises."),
        &TvlTextTheme::bodySmall, &TvlPalette::textMuted, content_));
    column->addSpacing(12);

    scroll_ = new QScrollArea(content_);
    scroll_->setObjectName(QStringLiteral("dashboardLayoutList"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_ = new QWidget(scroll_);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(0);
    // The rows are made once, for all cards, and rebuild() only moves and updates them. rowFor()
    // can find a row for a card only because of this loop.
    for (DashboardCard card : allDashboardCards()) {
        Row row{card, new QWidget(list_), nullptr, nullptr};
        row.frame->setObjectName(QStringLiteral("layoutRow_") + dashboardCardKey(card));
        auto* line = new QHBoxLayout(row.frame);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        row.handle = new IconButton(icon(u"drag_indicator"), QStringLiteral("Move (drag, or use the arrow keys)"),
                                    row.frame);
        row.handle->setObjectName(QStringLiteral("handle_") + dashboardCardKey(card));
        row.handle->setCursor(Qt::OpenHandCursor);
        row.handle->installEventFilter(this);
        row.toggle = new SwitchRow(dashboardCardLabel(card), dashboardCardDescription(card), row.frame);
        row.toggle->setObjectName(QStringLiteral("switch_") + dashboardCardKey(card));
        connect(row.toggle, &SwitchRow::toggled, this, [this, card](bool on) { setEnabledFor(card, on); });
        line->addWidget(row.handle, 0, Qt::AlignVCenter);
        line->addWidget(row.toggle, 1);
        listLayout_->addWidget(row.frame);
        rows_.append(row);
    }
    scroll_->setWidget(list_);
    column->addWidget(scroll_);

    lastOnNote_ = new StyledLabel(QStringLiteral("At least one card stays on."), &TvlTextTheme::labelSmall,
                                  &TvlPalette::textSubtle, content_);
    lastOnNote_->setObjectName(QStringLiteral("lastCardNote"));
    lastOnNote_->setContentsMargins(0, 4, 0, 0);
    column->addWidget(lastOnNote_);
    column->addSpacing(16);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    defaults_ = new TvlButton(QStringLiteral("Back to the default"), TvlButton::Variant::text, content_);
    defaults_->setObjectName(QStringLiteral("layoutDefault"));
    cancel_ = new TvlButton(QStringLiteral("Cancel"), TvlButton::Variant::text, content_);
    cancel_->setObjectName(QStringLiteral("layoutCancel"));
    save_ = new TvlButton(QStringLiteral("Save"), TvlButton::Variant::filled, content_);
    save_->setObjectName(QStringLiteral("layoutSave"));
    save_->setDefault(true);
    connect(defaults_, &QPushButton::clicked, this, [this] { backToDefault(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { closeSheet(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(defaults_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addLayout(buttons);
    outer->addWidget(content_);
    rebuild();
}

// Once there is a working copy the provider is no longer asked, so a stored layout that changes in
// the meantime cannot overwrite what the user has arranged.
std::optional<DashboardLayout> DashboardLayoutSheet::shownLayout() {
    if (working_) return working_;
    return watch(dashboardLayoutProvider).valueOrNull();
}

// The card must be one of allDashboardCards(), for which the constructor made the rows; the search
// result is used without a check for the end.
DashboardLayoutSheet::Row& DashboardLayoutSheet::rowFor(DashboardCard card) {
    return *std::find_if(rows_.begin(), rows_.end(), [card](const Row& r) { return r.card == card; });
}

// Gives -1 while no layout is loaded or when the card is not in it. moveEntry() ignores a `from`
// of -1, so the drag and key handlers pass it on as it is.
int DashboardLayoutSheet::indexOf(DashboardCard card) {
    const std::optional<DashboardLayout> shown = shownLayout();
    if (!shown) return -1;
    for (int i = 0; i < shown->size(); ++i) {
        if ((*shown)[i].card == card) return i;
    }
    return -1;
}

void DashboardLayoutSheet::rebuild() {
    const std::optional<DashboardLayout> shown = shownLayout();
    waiting_->setVisible(!shown);
    content_->setVisible(shown.has_value());
    if (!shown) return;
    const auto on = std::count_if(shown->begin(), shown->end(), [](const DashboardEntry& e) { return e.enabled; });
    QWidget* previous = nullptr;
    for (int i = 0; i < shown->size(); ++i) {
        const DashboardEntry& entry = (*shown)[i];
        Row& row = rowFor(entry.card);
        // Rows before i are already in place, so only a row found elsewhere is moved. With rows A,
        // B, C and a layout of C, A, B, row C is taken from 2 and inserted at 0, after which A and
        // B already sit at 1 and 2.
        if (listLayout_->indexOf(row.frame) != i) {
            listLayout_->removeWidget(row.frame);
            listLayout_->insertWidget(i, row.frame);
        }
        // setChecked() must not come back through toggled as a user's change: setEnabledFor()
        // would make a working copy and start rebuild() again from within this loop.
        const QSignalBlocker quiet(row.toggle);
        row.toggle->setChecked(entry.enabled);
        // Only the single switch that is still on gets locked; those that are off stay usable, and
        // turning on a second one unlocks the first.
        row.toggle->setEnabled(!(entry.enabled && on == 1));
        // Tab follows the rows as they are shown: each handle, then its switch.
        if (previous) setTabOrder(previous, row.handle);
        setTabOrder(row.handle, row.toggle);
        previous = row.toggle;
    }
    if (previous) {
        setTabOrder(previous, defaults_);
        setTabOrder(defaults_, cancel_);
        setTabOrder(cancel_, save_);
    }
    // Applies the new order at once, so that dragTo() measures the rows where they now are on the
    // next mouse move.
    listLayout_->activate();
    lastOnNote_->setVisible(on == 1);
    fitListHeight();
}

// Gives the list its full height up to kListShare of the window. In a window 1000 high the limit
// is 450: a list of 600 gets 450 and the right margin, one of 300 gets 300 and no margin.
void DashboardLayoutSheet::fitListHeight() {
    const int natural = list_->sizeHint().height();
    const int most = static_cast<int>(window()->height() * kListShare);
    // When the list scrolls, its bar gets a lane of its own rather than covering the switches.
    listLayout_->setContentsMargins(0, 0, natural > most ? 12 : 0, 0);
    scroll_->setFixedHeight(std::max(1, std::min(natural, most)));
}

void DashboardLayoutSheet::resizeEvent(QResizeEvent* event) {
    ConsumerWidget::resizeEvent(event);
    fitListHeight();
}

// A `from` outside the layout is ignored, while `to` is clamped. With five cards, Down on the last
// asks for 5, which becomes 4 and equals `from`, so nothing changes and no working copy is made.
void DashboardLayoutSheet::moveEntry(int from, int to) {
    std::optional<DashboardLayout> shown = shownLayout();
    if (!shown || from < 0 || from >= shown->size()) return;
    to = std::clamp(to, 0, static_cast<int>(shown->size()) - 1);
    if (from == to) return;
    shown->move(from, to);
    working_ = std::move(shown);
    rebuild();
}

void DashboardLayoutSheet::setEnabledFor(DashboardCard card, bool enabled) {
    std::optional<DashboardLayout> shown = shownLayout();
    const int i = indexOf(card);
    if (!shown || i < 0) return;
    (*shown)[i].enabled = enabled;
    working_ = std::move(shown);
    rebuild();
}

bool DashboardLayoutSheet::eventFilter(QObject* watched, QEvent* event) {
    const auto handle = std::find_if(rows_.begin(), rows_.end(), [watched](const Row& r) { return r.handle == watched; });
    if (handle == rows_.end()) return ConsumerWidget::eventFilter(watched, event);
    const DashboardCard card = handle->card;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                dragging_ = card;
                handle->handle->setCursor(Qt::ClosedHandCursor);
            }
            break;
        case QEvent::MouseMove:
            if (dragging_ == card) {
                // dragTo() compares with row geometry, which is relative to list_, so the handle's
                // own coordinates are converted; this also holds while the list is scrolled.
                const QPoint at = handle->handle->mapTo(list_, static_cast<QMouseEvent*>(event)->position().toPoint());
                dragTo(at.y());
            }
            return dragging_ == card;
        case QEvent::MouseButtonRelease:
            if (dragging_ == card) {
                dragging_.reset();
                handle->handle->setCursor(Qt::OpenHandCursor);
                return true;  // a drag is not a click
            }
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Up && key != Qt::Key_Down) break;
            const int from = indexOf(card);
            moveEntry(from, key == Qt::Key_Up ? from - 1 : from + 1);
            handle->handle->setFocus(Qt::OtherFocusReason);
            scroll_->ensureWidgetVisible(handle->frame);
            return true;
        }
        default: break;
    }
    return ConsumerWidget::eventFilter(watched, event);
}

void DashboardLayoutSheet::dragTo(int y) {
    if (!dragging_) return;
    const int from = indexOf(*dragging_);
    int to = from;
    // The row under the pointer becomes the target. QRect::bottom() is top + height - 1, hence the
    // + 1: a row at 60 with height 50 has bottom 109 and takes y from 60 to 109, and 110 belongs
    // to the next.
    for (int i = 0; i < listLayout_->count(); ++i) {
        const QRect place = listLayout_->itemAt(i)->geometry();
        if (y >= place.top() && y < place.bottom() + 1) to = i;
    }
    // Above the list means first and below it last. The move is applied immediately rather than at
    // release, so the rows follow the pointer.
    if (y < 0) to = 0;
    if (y >= list_->height()) to = listLayout_->count() - 1;
    moveEntry(from, to);
}

void DashboardLayoutSheet::closeSheet() {
    if (sheet_) sheet_->close();
}

void DashboardLayoutSheet::save() {
    const std::optional<DashboardLayout> shown = shownLayout();
    const std::optional<QString> profile = read(primaryProfileUuidProvider);
    if (!profile || !shown) {
        closeSheet();  // nothing to write to without a profile
        return;
    }
    const std::shared_ptr<DashboardRepository> repo = read(dashboardRepositoryProvider);
    // The write captures its own copies of the repository pointer, uuid and layout, so it does not
    // need the sheet; self is null in the callback if the sheet has been destroyed by then.
    QPointer<DashboardLayoutSheet> self(this);
    runAction(
        OverlayHost::of(this), {content_}, [repo, uuid = *profile, layout = *shown] { return repo->saveLayout(uuid, layout); },
        [self] {
            if (self) self->closeSheet();
        });
}

void DashboardLayoutSheet::backToDefault() {
    const std::optional<QString> profile = read(primaryProfileUuidProvider);
    if (!profile) {
        closeSheet();
        return;
    }
    const std::shared_ptr<DashboardRepository> repo = read(dashboardRepositoryProvider);
    QPointer<DashboardLayoutSheet> self(this);
    runAction(OverlayHost::of(this), {content_}, [repo, uuid = *profile] { return repo->reset(uuid); }, [self] {
        if (!self) return;
        // The working copy goes before closing, so shownLayout() again answers with the stored
        // layout instead of the discarded arrangement.
        self->working_.reset();
        self->closeSheet();
    });
}

}  // namespace tvl
