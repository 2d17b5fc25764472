/*
 * Turns typed text into a grouped, keyboard-navigable list of hits and hands the chosen one to
 * whatever opener is registered for its kind. A text change stores the text and restarts a timer;
 * the timer, or searchNow, calls run, which asks the repository and redraws through showResults
 * once when the search starts and again when it ends. The generation number ties each answer to
 * its search, and rows_ mirrors the rows on screen for the arrow keys. showGlobalSearch puts the
 * view in a panel, closes that panel on a choice, and falls back to a snack bar when nothing
 * opened the hit.
 */
#include "features/search/global_search.h"

#include "platform/futures.h"
#include "platform/text/error_text.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/icons.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/section_label.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/search/global_search_providers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <map>

namespace tvl {

namespace {

// A function-local static is built on first use, so an opener may be registered from any
// translation unit without depending on the order of static initialisation. The map has no lock,
// so registering and choosing belong on one thread.
std::map<SearchKind, SearchHitOpener>& openers() {
    static std::map<SearchKind, SearchHitOpener> map;
    return map;
}

}  // namespace

// A later call for the same kind replaces the earlier opener. An empty function counts as no
// opener, because the lookup tests it before calling.
void setSearchHitOpener(SearchKind kind, SearchHitOpener opener) { openers()[kind] = std::move(opener); }

// A food hit named Oats gives "Oats — open it from Nutrition, when adding to your diary." A new
// kind needs a case here, since place starts out empty and the sentence is built around it.
QString searchHitPlaceText(const SearchResult& hit) {
    QString place;
    switch (hit.kind) {
        case SearchKind::food: place = QStringLiteral("Nutrition, when adding to your diary"); break;
        case SearchKind::recipe: place = QStringLiteral("Nutrition then Recipes"); break;
        case SearchKind::inventory: place = QStringLiteral("Inventory"); break;
        case SearchKind::client: place = QStringLiteral("Clients"); break;
        // Kinds with a screen of their own, where the shown page cannot open it.
        case SearchKind::exercise: place = QStringLiteral("Train, in the exercise library"); break;
        case SearchKind::article: place = QStringLiteral("Knowledge"); break;
        case SearchKind::gym: place = QStringLiteral("Gyms"); break;
    }
    return hit.name + QStringLiteral(" — open it from ") + place + QLatin1Char('.');
}

GlobalSearchView::GlobalSearchView(ProviderScope& scope, QWidget* parent)
    : QWidget(parent), scope_(scope), debounce_(new QTimer(this)) {
    setObjectName(QStringLiteral("globalSearch"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    fieldRow_ = new QWidget(this);
    auto* fieldRow = new QHBoxLayout(fieldRow_);
    fieldRow->setContentsMargins(12, 12, 12, 12);
    fieldRow->setSpacing(8);
    auto* glyph = new QLabel(fieldRow_);
    // The pixmap has its colour baked in when it is drawn, so it must be drawn again on each theme
    // change. Using the glyph as the connection's context ends the connection when the label is
    // destroyed.
    const auto paintGlyph = [glyph] { glyph->setPixmap(qicon(icon(u"search"), tvlPalette().textMuted, 20).pixmap(20, 20)); };
    paintGlyph();
    connect(&ThemeHost::instance(), &ThemeHost::changed, glyph, paintGlyph);
    fieldRow->addWidget(glyph, 0, Qt::AlignVCenter);
    field_ = new QLineEdit(fieldRow_);
    field_->setObjectName(QStringLiteral("globalSearchField"));
    field_->setPlaceholderText(QStringLiteral("Exercises, foods, recipes, articles…"));
    field_->setAccessibleName(QStringLiteral("Search"));
    field_->setFrame(false);
    // The same filter sits on the field and on each hit row, so eventFilter sees the arrow keys
    // wherever the focus is among them.
    field_->installEventFilter(this);
    fieldRow->addWidget(field_, 1);
    spinner_ = new CircularProgress(16, fieldRow_);
    spinner_->setObjectName(QStringLiteral("globalSearchSpinner"));
    spinner_->hide();
    fieldRow->addWidget(spinner_, 0, Qt::AlignVCenter);
    column->addWidget(fieldRow_);

    auto* divider = new QFrame(this);
    divider->setProperty("tvlRole", QStringLiteral("hdivider"));
    divider->setFixedHeight(1);
    column->addWidget(divider);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("globalSearchResults"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area itself takes no focus, which leaves the keyboard moving between the field
    // and the rows.
    scroll_->setFocusPolicy(Qt::NoFocus);
    list_ = new QWidget();
    list_->setAutoFillBackground(false);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 8);
    listLayout_->setSpacing(0);
    // The message keeps 24 pixels from the panel's edges in a box of its own: margins set on the label itself do not
    // survive the theme's restyling of it.
    messageBox_ = new QWidget(list_);
    auto* messageLayout = new QVBoxLayout(messageBox_);
    messageLayout->setContentsMargins(24, 24, 24, 16);
    message_ = new QLabel(messageBox_);
    message_->setObjectName(QStringLiteral("globalSearchMessage"));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    messageLayout->addWidget(message_);
    // The message box must stay the first item of this layout: showResults keeps index 0 and
    // removes everything after it.
    listLayout_->addWidget(messageBox_);
    scroll_->setWidget(list_);
    scroll_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    // Single shot, so one pause in typing gives one search. Calling start on a running timer
    // begins the 180 ms again, so letters typed 100 ms apart lead to a single run with the final
    // text.
    debounce_->setSingleShot(true);
    debounce_->setInterval(debounceMs);
    connect(debounce_, &QTimer::timeout, this, [this] { run(pending_); });
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Each change starts the pause again with the text as it is now.
        pending_ = text;
        debounce_->start();
    });
    // Sets the opening message and hides the spinner. It touches the field, the spinner, the list
    // and the message, so it has to come after all of them are built.
    showResults();
}

// Does nothing unless a change is still waiting out its pause. The timer is stopped first so that
// the same text is not searched a second time when it would have fired.
void GlobalSearchView::searchNow() {
    if (!debounce_->isActive()) return;
    debounce_->stop();
    run(pending_);
}

// Visibility decides rather than the label's text, because showResults leaves the old text in
// place when hits take over. isVisible also takes the ancestors into account, so the result is
// empty while the view itself is not shown.
QString GlobalSearchView::message() const { return messageBox_->isVisible() ? message_->text() : QString(); }

void GlobalSearchView::run(const QString& text) {
    // Taken before the length check, so that emptying the field also outdates a search in flight.
    // If search 4 is running and the field is cleared, run takes number 5, and answer 4 is dropped
    // instead of filling the list under an empty field.
    const quint64 generation = ++generation_;
    error_.reset();
    // Counts code points after trimming: " a " counts as one, and so does a character stored as a
    // surrogate pair. The text itself is passed to the repository untrimmed.
    if (text.trimmed().toUcs4().size() < GlobalSearchRepository::minimumLength) {
        results_.clear();
        searching_ = false;
        showResults();
        return;
    }
    // The earlier results_ are kept while the new search runs, so the old hits stay on screen
    // beside the spinner instead of flashing away on each search.
    searching_ = true;
    showResults();
    const bool includeClients = searchIncludesClients(scope_);
    QFuture<QList<SearchResult>> answer = futureFrom(
        [&] { return scope_.read(globalSearchRepositoryProvider)->search(text, includeClients); });
    // Only the newest search may change what is shown: an older answer that arrives late is dropped.
    whenDone(
        answer, this,
        [this, generation](const QList<SearchResult>& hits) {
            if (generation != generation_) return;
            results_ = hits;
            searching_ = false;
            showResults();
        },
        [this, generation](std::exception_ptr error) {
            if (generation != generation_) return;
            searching_ = false;
            // results_ still holds the hits of the last successful search here. showResults draws
            // no rows while error_ is set, and the next run resets it.
            error_ = errorText(error);
            showResults();
        });
}

// Rebuilds the whole list from searching_, error_ and results_, so those must be set before the
// call. Old rows are released with deleteLater, which leaves a row alive until control returns to
// the event loop.
void GlobalSearchView::showResults() {
    spinner_->setVisible(searching_);
    // Must be read before the rows go. If one of them had the focus, the field gets it back at the
    // end, so the keyboard user is not left without a focused widget.
    const bool keepFocus = list_->isAncestorOf(focusWidget());
    for (ListTile* row : std::as_const(rows_)) row->deleteLater();
    rows_.clear();
    // takeAt hands over the layout item but not its widget, so each is disposed of separately.
    // Taking index 1 repeatedly works because the later items move up.
    while (listLayout_->count() > 1) {
        QLayoutItem* item = listLayout_->takeAt(1);
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }

    if (error_) {
        message_->setText(QStringLiteral("The search failed. ") + *error_);
        followTextStyle(*message_, &TvlTextTheme::bodySmall, &TvlPalette::danger);
    } else if (results_.isEmpty()) {
        const bool tooShort = field_->text().trimmed().toUcs4().size() < GlobalSearchRepository::minimumLength;
        // Too short wins over the other two. "Searching…" appears only when there are no earlier
        // hits to leave on screen.
        message_->setText(tooShort ? QStringLiteral("Type at least two letters.")
                          : searching_ ? QStringLiteral("Searching…")
                                       : QStringLiteral("Nothing found."));
        followTextStyle(*message_, &TvlTextTheme::bodySmall, &TvlPalette::textMuted);
    }
    messageBox_->setVisible(error_ || results_.isEmpty());
    if (!error_) {
        // Groups in the order each kind first comes, hits in list order within a group.
        QList<SearchKind> kinds;
        for (const SearchResult& hit : std::as_const(results_)) {
            if (!kinds.contains(hit.kind)) kinds.append(hit.kind);
        }
        // Hits of kinds food, recipe, food come out as a food group with the first and third hit,
        // then the recipe group. rows_ is filled in this displayed order, which is what the arrow
        // keys follow, and its first row is always results_.first().
        for (const SearchKind kind : std::as_const(kinds)) {
            auto* heading = new SectionLabel(searchKindLabel(kind).toUpper(), list_);
            heading->setTone(SectionLabel::Tone::subtle);
            heading->setContentsMargins(12, 8, 12, 2);
            listLayout_->addWidget(heading);
            heading->show();
            for (const SearchResult& hit : std::as_const(results_)) {
                if (hit.kind != kind) continue;
                auto* row = new ListTile(list_);
                row->setObjectName(QStringLiteral("globalSearchHit"));
                row->setTitle(hit.name);
                if (hit.detail && !hit.detail->isEmpty()) row->setSubtitle(*hit.detail);
                row->setAccessibleDescription(searchKindLabel(kind));
                row->installEventFilter(this);
                connect(row, &ListTile::clicked, this, [this, hit] { Q_EMIT chosen(hit); });
                listLayout_->addWidget(row);
                // Shown now rather than from the event loop, so the arrow keys reach it at once.
                row->show();
                rows_.append(row);
            }
        }
    }
    if (keepFocus) field_->setFocus(Qt::OtherFocusReason);
    updateGeometry();
    Q_EMIT contentChanged();
}

// Adds the field row, 1 pixel for the divider and the height of the list. The width has a floor of
// 320 so that wrapped text is not measured against a viewport that has not been laid out yet.
QSize GlobalSearchView::sizeHint() const {
    // The hits' own layout answers for their height at the width they will get.
    const int width = std::max(scroll_->viewport()->width(), 320);
    QLayout* hits = list_->layout();
    // Drops the layout's cached sizes, so the heights below are worked out from the present rows.
    hits->invalidate();
    const int listHeight = hits->hasHeightForWidth() ? hits->totalHeightForWidth(width) : hits->totalSizeHint().height();
    return {TopPanelOptions{}.maxWidth, fieldRow_->sizeHint().height() + 1 + listHeight};
}

// The field counts as position -1. Down from the field goes to row 0, Up from row 0 gives -1 and
// returns to the field, and Down on the last row leaves the focus where it is.
void GlobalSearchView::moveAmongRows(int from, int delta) {
    const int to = from + delta;
    if (to < 0) {
        field_->setFocus(Qt::BacktabFocusReason);
        return;
    }
    if (to >= rows_.size()) return;
    rows_.at(to)->setFocus(delta > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    scroll_->ensureWidgetVisible(rows_.at(to));
}

bool GlobalSearchView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == field_) {
        if (key->key() == Qt::Key_Down && !rows_.isEmpty()) {
            moveAmongRows(-1, 1);
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !rows_.isEmpty()) {
            // Enter in the field takes the first hit, once the hits are those of the text typed.
            if (!debounce_->isActive() && !searching_) Q_EMIT chosen(results_.first());
            return true;
        }
        return false;
    }
    // The cast pointer is only compared, not dereferenced. A row already dropped from rows_ gives
    // -1 and its keys go to the base class.
    const int index = static_cast<int>(rows_.indexOf(static_cast<ListTile*>(watched)));
    if (index >= 0 && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
        moveAmongRows(index, key->key() == Qt::Key_Down ? 1 : -1);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TopPanel* showGlobalSearch(QWidget* anchor, ProviderScope& scope) {
    auto* view = new GlobalSearchView(scope);
    OverlayHost& host = OverlayHost::of(anchor);
    TopPanel* panel = host.showTopPanel(view);
    view->field()->setFocus(Qt::OtherFocusReason);
    // Fitted once the hits' widgets have their layout.
    QObject::connect(view, &GlobalSearchView::contentChanged, panel, &TopPanel::fitContent, Qt::QueuedConnection);
    // Guards against the window being destroyed before a hit is chosen. Without a window there is
    // nowhere to open the hit or show the snack bar.
    QPointer<QWidget> window = host.window();
    QObject::connect(view, &GlobalSearchView::chosen, panel, [panel, window](const SearchResult& hit) {
        // Close first, so what the hit opens is not under the panel.
        panel->close();
        if (!window) return;
        const auto opener = openers().find(hit.kind);
        // The tests run left to right: an opener is registered, it is not empty, and it reports
        // success. The lookup happens at the moment of choice, so an opener installed after the
        // panel was shown still counts.
        const bool opened = opener != openers().end() && opener->second && opener->second(window, hit.uuid);
        if (!opened) OverlayHost::of(window).showSnackBar(searchHitPlaceText(hit));
    });
    return panel;
}

void installGlobalSearchShortcut(QWidget* shell, ProviderScope& scope) {
    // On macOS Qt maps CTRL to the Command key and META to Control, so the pair covers both keys
    // there as well. The scope is captured by reference and has to outlive the shell's shortcuts.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_K), QKeySequence(Qt::META | Qt::Key_K)}) {
        auto* shortcut = new QShortcut(keys, shell);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(true);
        QObject::connect(shortcut, &QShortcut::activated, shell, [shell, &scope] { showGlobalSearch(shell, scope); });
    }
}

}  // namespace tvl
