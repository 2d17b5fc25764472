/*
 * Joins a search field, filters and an exercise list to one shared query, for browsing or for
 * picking an exercise. User actions go out as changes to exerciseQueryProvider, and rebuild()
 * reads the query, rows, counts and facets back to set the header, the chips and the page of the
 * stacked body. Typed text waits in the debounce, so the field can be ahead of the query;
 * clearing, leaving, picking and Enter cancel a held change so that it can't land later. A chosen
 * row ends in choose(), which either hands the uuid back to the page stack or calls the open
 * handler.
 */
#include "features/training/library/exercise_library_screen.h"

#include "features/common/write_action.h"
#include "features/training/detail/exercise_detail_screen.h"
#include "features/training/library/custom_exercise_screen.h"
#include "features/training/library/exercise_filter_sheet.h"
#include "features/training/library/exercise_list_view.h"
#include "features/training/library/library_widgets.h"
#include "features/training/library/page_pop.h"
#include "features/common/search_debounce.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/fab.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/services/platform_providers.h"
#include "state/training/exercise_library.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tvl {

namespace {


// With a loaded size of 340 the hint starts "Search 340 exercises"; while the size is unknown the
// number is left out.
QString searchHint(const AsyncValue<qint64>& size) {
    const QString examples = QStringLiteral("\u201cRDL\u201d or \u201cpushups\u201d");
    if (!size.hasData()) return QStringLiteral("Search exercises \u2014 try ") + examples;
    return QStringLiteral("Search %1 exercises \u2014 try ").arg(size.value()) + examples;
}

// A count of 12 in a library of 340 reads "12 of 340 exercises" for a narrowed query, and "12
// exercises" when the query is empty or the size has not loaded. Without a count the size is not
// shown on its own.
QString resultHeader(const AsyncValue<qint64>& count, const AsyncValue<qint64>& size, bool narrowed) {
    if (!count.hasData()) return QStringLiteral("Loading\u2026");
    if (!size.hasData() || !narrowed) return QStringLiteral("%1 exercises").arg(count.value());
    return QStringLiteral("%1 of %2 exercises").arg(count.value()).arg(size.value());
}

}  // namespace

// The widgets are built before the connections and the closing rebuild(), which dereferences them.
// In pick mode openExercise_ starts empty and fab_ stays null, so code that uses either tests it
// first.
ExerciseLibraryScreen::ExerciseLibraryScreen(ProviderScope& scope, bool pickMode, QWidget* parent)
    : ConsumerWidget(scope, parent), pickMode_(pickMode) {
    setObjectName(QStringLiteral("exerciseLibraryScreen"));
    // A row opens the exercise's detail page unless the owner of the screen says otherwise.
    if (!pickMode) {
        // The handler keeps a reference to the scope, so the scope must outlive this screen.
        openExercise_ = [&scope](QWidget* from, const QString& uuid, const QString&) {
            openExerciseDetail(from, scope, uuid);
        };
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    appBar_ = new AppBar(pickMode ? QStringLiteral("Choose an exercise") : QStringLiteral("Exercise library"), this);
    appBar_->setObjectName(QStringLiteral("libraryAppBar"));
    outer->addWidget(appBar_);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 12, 12, 4);
    searchRow->setSpacing(8);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("librarySearch"));
    search_->setAccessibleName(QStringLiteral("Search exercises"));
    search_->setText(read(exerciseQueryProvider).text);  // a reopened library shows the last search
    searchRow->addWidget(glyphLabel(QStringLiteral("search"), &TvlPalette::textMuted, 20, this));
    searchRow->addWidget(search_, 1);
    clear_ = new IconButton(icon(u"close"), QStringLiteral("Clear search"), this);
    clear_->setObjectName(QStringLiteral("librarySearchClear"));
    // The text was set before the signals were connected, so the button's first state has to be
    // worked out here.
    clear_->setVisible(!search_->text().isEmpty());
    searchRow->addWidget(clear_);
    filters_ = new FilterButton(this);
    searchRow->addWidget(filters_);
    outer->addLayout(searchRow);

    header_ = plainLabel(QString(), this, QStringLiteral("libraryResultHeader"));
    followTextStyle(*header_, &TvlTextTheme::labelMedium, &TvlPalette::textMuted);
    header_->setContentsMargins(16, 4, 16, 4);
    outer->addWidget(header_);

    chips_ = new ActiveFilterChips(notifier(exerciseQueryProvider), this);
    chips_->hide();
    outer->addWidget(chips_);

    // The body has three pages: progress, state (error or nothing found) and list. The loading
    // page has no member of its own; rebuild() reaches it as the parent of progress_.
    body_ = new QStackedWidget(this);
    body_->setObjectName(QStringLiteral("libraryBody"));
    auto* loading = new QWidget(body_);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->setContentsMargins(16, 16, 16, 16);
    progress_ = new LinearProgress(loading);
    progress_->setObjectName(QStringLiteral("libraryLoading"));
    loadingLayout->addWidget(progress_);
    loadingLayout->addStretch(1);
    body_->addWidget(loading);
    state_ = new LibraryStateView(body_);
    body_->addWidget(state_);
    list_ = new ExerciseListView(pickMode, body_);
    body_->addWidget(list_);
    outer->addWidget(body_, 1);

    if (!pickMode) {
        fab_ = new ExtendedFab(icon(u"add"), QStringLiteral("New exercise"), this);
        fab_->setObjectName(QStringLiteral("libraryNewExercise"));
        fab_->floatInCorner();
        connect(fab_, &QAbstractButton::clicked, this, &ExerciseLibraryScreen::createExercise);
    }

    debounce_ = new SearchDebounce(
        read(clockProvider), [this](const QString& text) { notifier(exerciseQueryProvider).setText(text); }, this);
    // textEdited fires for the user's edits but not for setText() or clear() in code, so those
    // start no delay. textChanged fires for both, which keeps the clear button in step with the
    // field.
    connect(search_, &QLineEdit::textEdited, this, &ExerciseLibraryScreen::searchChanged);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) { clear_->setVisible(!t.isEmpty()); });
    // Enter in the field opens (or picks) the first exercise; Down goes to the list.
    connect(search_, &QLineEdit::returnPressed, this, &ExerciseLibraryScreen::chooseFirst);
    search_->installEventFilter(this);
    connect(clear_, &QAbstractButton::clicked, this, &ExerciseLibraryScreen::clearSearch);
    connect(filters_, &QAbstractButton::clicked, this, &ExerciseLibraryScreen::openFilters);
    connect(state_, &LibraryStateView::clearFiltersRequested, this,
            [this] { notifier(exerciseQueryProvider).clearFilters(); });
    connect(list_, &ExerciseListView::exerciseChosen, this, &ExerciseLibraryScreen::choose);
    connect(list_, &ExerciseListView::favouriteRequested, this, &ExerciseLibraryScreen::setFavourite);
    connect(list_, &ExerciseListView::showMoreRequested, this, [this] { notifier(exerciseQueryProvider).showMore(); });
    // Connected whether or not a handler exists, since setAddToPlan() can set or empty it later.
    connect(list_, &ExerciseListView::addToPlanRequested, this, [this](const QString& uuid, const QString& name) {
        if (addToPlan_) addToPlan_(this, uuid, name);
    });
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] { scheduleRebuild(); });
    // Focus given to the screen as a whole lands in the search field; openExercisePicker() relies
    // on this.
    setFocusProxy(search_);
    rebuild();
}

ExerciseLibraryScreen::~ExerciseLibraryScreen() = default;

// An empty handler takes the plan button off the rows again. The button changes what a row paints
// but not its height, so a repaint is enough and no new layout is needed.
void ExerciseLibraryScreen::setAddToPlan(ExerciseHandler handler) {
    addToPlan_ = std::move(handler);
    list_->tileDelegate()->setOffersPlan(static_cast<bool>(addToPlan_));
    list_->viewport()->update();
}

void ExerciseLibraryScreen::rebuild() {
    const ExerciseQuery& query = watch(exerciseQueryProvider);
    const AsyncValue<QList<ExerciseSummary>>& rows = watch(exerciseListProvider);
    const AsyncValue<qint64>& count = watch(exerciseCountProvider);
    const AsyncValue<qint64>& size = watch(exerciseLibrarySizeProvider);
    search_->setPlaceholderText(searchHint(size));
    filters_->setActiveCount(query.activeFilterCount());
    header_->setText(resultHeader(count, size, !query.isEmpty()));
    // The facet lists are watched only while a filter is active, because only the chips need them
    // here.
    if (query.activeFilterCount() > 0) {
        chips_->setFilters(activeFilters(query, watch(muscleFacetsProvider), watch(equipmentFacetsProvider),
                                         watch(patternFacetsProvider)));
    } else {
        chips_->setFilters({});
    }
    // Read before the page changes: hiding the list takes the focus from it, and the check further
    // down would then come too late.
    const bool listHadFocus = body_->currentWidget() == list_ && list_->hasFocus();
    if (rows.isLoading()) {
        body_->setCurrentWidget(progress_->parentWidget());
    } else if (rows.hasError()) {
        state_->showError(rows.errorText());
        body_->setCurrentWidget(state_);
    } else if (rows.value().isEmpty()) {
        state_->showEmpty(query);
        body_->setCurrentWidget(state_);
    } else {
        // Empty results were handled above, so the list page is only shown with at least one row.
        // The query's limit decides whether a "Show more" row follows the exercises.
        list_->rows()->setRows(libraryRows(rows.value(), query.limit));
        body_->setCurrentWidget(list_);
    }
    // The list went away under the keyboard (a query that found nothing): the focus goes back to the search.
    if (listHadFocus && body_->currentWidget() != list_) search_->setFocus(Qt::OtherFocusReason);
    // An Enter that had to wait is served here, and only when the query holds the text now in the
    // field, so rows for an older text open nothing. The flag is cleared first so that one Enter
    // opens one exercise. After an error or an empty result openFirstListed() finds another page
    // in front and does nothing.
    if (chooseFirstDue_ && !rows.isLoading() && query.text == search_->text()) {
        chooseFirstDue_ = false;
        openFirstListed();
    }
}

// Takes one of three ways: send the typed text and wait, wait for rows already on their way, or
// open the first row at once. The two waiting ways leave chooseFirstDue_ set for rebuild() to
// finish.
void ExerciseLibraryScreen::chooseFirst() {
    if (debounce_->isPending() || read(exerciseQueryProvider).text != search_->text()) {
        // The list still shows an older text: the typed one goes to the query now, and its first row opens when
        // it arrives.
        debounce_->cancel();
        // Set before the query changes, so that a rebuild caused by the change already finds it.
        chooseFirstDue_ = true;
        notifier(exerciseQueryProvider).setText(search_->text());
        return;
    }
    if (read(exerciseListProvider).isLoading()) {
        chooseFirstDue_ = true;
        return;
    }
    openFirstListed();
}

bool ExerciseLibraryScreen::openFirstListed() {
    // The list keeps its old rows while another page is in front, so the row count alone would not
    // tell that they are current.
    if (body_->currentWidget() != list_ || list_->rows()->rowCount() == 0) return false;
    const LibraryRow& first = list_->rows()->at(0);
    if (first.isShowMore()) return false;
    list_->setCurrentIndex(list_->rows()->index(0));
    choose(first.exercise->uuid);
    return true;
}

bool ExerciseLibraryScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
        // Down moves into the list only when there is a row to land on, and an existing current
        // row is kept. The key is consumed in either case and does not reach the line edit.
        if (body_->currentWidget() == list_ && list_->rows()->rowCount() > 0) {
            list_->setFocus(Qt::TabFocusReason);
            if (!list_->currentIndex().isValid()) list_->setCurrentIndex(list_->rows()->index(0));
        }
        return true;
    }
    return ConsumerWidget::eventFilter(watched, event);
}

void ExerciseLibraryScreen::searchChanged(const QString& text) { debounce_->schedule(text); }

// The held change is dropped first, or the old text would come back after the query was cleared.
// clear() does not emit textEdited, so the query has to be emptied directly.
void ExerciseLibraryScreen::clearSearch() {
    debounce_->cancel();
    search_->clear();
    notifier(exerciseQueryProvider).clearText();
    search_->setFocus(Qt::OtherFocusReason);
}

void ExerciseLibraryScreen::openFilters() {
    auto* sheet = new ExerciseFilterSheet(scope());
    BottomSheetOptions options;
    options.dragHandle = true;
    options.scrollable = true;
    options.maxWidth = 640;
    OverlayHost::of(this).showBottomSheet(sheet, options);
}

// Without the cancel, text typed just before leaving could still reach the app-wide query after
// the screen is gone from view.
void ExerciseLibraryScreen::goBack() {
    debounce_->cancel();
    popIfTop(this);
}

// In pick mode the signal goes out before the pop, while the screen is still on its stack; the
// uuid then travels a second time as the pop's result.
void ExerciseLibraryScreen::choose(const QString& uuid) {
    if (pickMode_) {
        Q_EMIT exercisePicked(uuid);
        debounce_->cancel();
        popIfTop(this, uuid);
        return;
    }
    // The handler also wants the name, which is read from the model's row. A uuid that is no
    // longer listed gives an invalid index and opens nothing.
    const QModelIndex at = list_->rows()->index(list_->rows()->indexOfKey(uuid));
    if (openExercise_ && at.isValid()) openExercise_(this, uuid, at.data(Qt::DisplayRole).toString());
}

void ExerciseLibraryScreen::createExercise() {
    PageStack* stack = PageStack::of(this);
    if (!stack) return;
    // The callback runs when the pushed page closes, and this screen may have been deleted by
    // then; the guarded pointer turns null in that case. An empty result means nothing was
    // created, so no message appears.
    QPointer<ExerciseLibraryScreen> self(this);
    stack->push(new CustomExerciseScreen(scope()), [self](const QVariant& result) {
        if (!self || result.toString().isEmpty()) return;
        SnackBarOptions options;
        options.durationMs = 4000;
        OverlayHost::of(self).showSnackBar(QStringLiteral("Added to your exercise library."), options);
    });
}

void ExerciseLibraryScreen::setFavourite(const QString& uuid, bool favourite) {
    // The action holds its own share of the repository and copies of the arguments, so it does not
    // depend on this screen while it runs.
    std::shared_ptr<ExerciseRepository> repo = read(exerciseRepositoryProvider);
    runAction(OverlayHost::of(this), {}, [repo, uuid, favourite] { return repo->setFavourite(uuid, favourite); });
}

void ExerciseLibraryScreen::keyPressEvent(QKeyEvent* event) {
    // Escape leaves only when this screen is the top page; otherwise the key goes on to the base
    // class.
    if (event->key() == Qt::Key_Escape && PageStack::of(this) && PageStack::of(this)->top() == this) {
        goBack();
        event->accept();
        return;
    }
    ConsumerWidget::keyPressEvent(event);
}

void ExerciseLibraryScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tvlPalette().background);
}

void ExerciseLibraryScreen::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    // A pushed library gets a way back; as a destination's own page it has none.
    PageStack* stack = PageStack::of(this);
    // A page can be shown many times, so the back action is added only if there is none yet. The
    // check against base() needs the screen to be on its stack before it is shown.
    if (stack && stack->base() != this && !appBar_->backButton()) appBar_->setBackAction([this] { goBack(); });
    // The search field is the first field of the page; it takes the keyboard when the page opens.
    if (!isAncestorOf(QApplication::focusWidget())) search_->setFocus(Qt::OtherFocusReason);
    // The last row scrolls up clear of the button, its star and plan buttons still within reach.
    if (fab_) list_->setRoomBelow(fab_->roomTaken());
}

void openExercisePicker(QWidget* host, ProviderScope& scope, std::function<void(QStringList uuids)> onChosen) {
    PageStack* stack = host ? PageStack::of(host) : nullptr;
    if (!stack) {
        onChosen({});
        return;
    }
    auto* screen = new ExerciseLibraryScreen(scope, true);
    // Leaving without a choice gives a result whose string is empty, which becomes an empty list.
    // onChosen is moved only here, after the early return above has had its chance to call it.
    stack->push(screen, [onChosen = std::move(onChosen)](const QVariant& result) {
        const QString uuid = result.toString();
        onChosen(uuid.isEmpty() ? QStringList() : QStringList{uuid});
    });
    screen->setFocus(Qt::OtherFocusReason);
}

}  // namespace tvl
