/*
 * Lays a page out as one column (bar, header strip, body) and keeps the body's two-page stack on
 * either the list or the empty state. The model's signals, the debounced search, a chosen filter
 * and a new empty state all end in showState, which works the choice out afresh from the widgets
 * and the model instead of keeping a flag. The search and filter callbacks run before it, so it
 * sees the rows they leave behind. The bar's arrow and Escape share one way back, leave.
 */
#include "features/common/list_page.h"

#include "features/common/search_debounce.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/chips.h"
#include "platform/ui/empty_state.h"
#include "platform/ui/fab.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/list_model.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/row_list_view.h"
#include "platform/ui/theme_host.h"
#include "state/services/platform_providers.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <utility>

namespace tvl {

namespace {

constexpr int kListPagePadding = 16;

}  // namespace

ListPage::ListPage(ProviderScope& scope, const QString& name, const QString& title, QWidget* parent)
    : ConsumerWidget(scope, parent), name_(name) {
    setObjectName(name);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    appBar_ = new AppBar(title, this);
    appBar_->setObjectName(name + QStringLiteral("AppBar"));
    outer->addWidget(appBar_);
    // Starts without vertical margins, so a page with neither search nor chips has no gap under
    // the bar; setSearch and setFilters set 12 above and 8 below.
    header_ = new QVBoxLayout;
    header_->setContentsMargins(kListPagePadding, 0, kListPagePadding, 0);
    header_->setSpacing(8);
    outer->addLayout(header_);

    auto* body = new QWidget(this);
    states_ = new QStackedLayout(body);
    list_ = new RowListView(body);
    list_->setObjectName(name + QStringLiteral("List"));
    list_->setAccessibleName(title);
    // The first widget added to a stacked layout becomes the current one, so the list shows until
    // showState decides otherwise.
    states_->addWidget(list_);
    emptyPage_ = new QWidget(body);
    auto* emptyColumn = new QVBoxLayout(emptyPage_);
    emptyColumn->setContentsMargins(24, 24, 24, 24);
    emptyColumn->addStretch(1);
    empty_ = new EmptyState(QString(), QString(), QString(), emptyPage_);
    empty_->setObjectName(name + QStringLiteral("Empty"));
    emptyColumn->addWidget(empty_);
    emptyColumn->addStretch(1);
    states_->addWidget(emptyPage_);
    outer->addWidget(body, 1);
    connect(list_, &RowListView::rowChosen, this, [this](int row) {
        // Looked up at the moment of the choice, so setOpen may come after construction or not at
        // all.
        if (open_) open_(row);
    });
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
}

ListPage::~ListPage() = default;

QString ListPage::shownState() const {
    return states_->currentWidget() == emptyPage_ ? QStringLiteral("empty") : QStringLiteral("list");
}

void ListPage::setModel(ListModelBase* model) {
    // Drops just the page's own connections to the former model, by handle; without this the old
    // model would go on triggering showState, and setting the same model twice would double the
    // calls.
    for (const QMetaObject::Connection& c : std::as_const(modelConnections_)) disconnect(c);
    modelConnections_.clear();
    model_ = model;
    list_->setModel(model);
    if (model) {
        modelConnections_ << connect(model, &ListModelBase::statusChanged, this, &ListPage::showState);
        modelConnections_ << connect(model, &QAbstractItemModel::rowsInserted, this, &ListPage::showState);
        modelConnections_ << connect(model, &QAbstractItemModel::rowsRemoved, this, &ListPage::showState);
        modelConnections_ << connect(model, &QAbstractItemModel::modelReset, this, &ListPage::showState);
    }
    showState();
}

void ListPage::setEmptyText(const QString& text) { list_->setEmptyText(text); }

void ListPage::setEmptyState(const QString& glyphName, const QString& title, const QString& text) {
    empty_->setGlyph(glyphName);
    empty_->setTitle(title);
    empty_->setText(text);
    showState();
}

void ListPage::setSearch(const QString& placeholder, std::function<void(const QString&)> onSearch) {
    if (search_) return;
    search_ = new QLineEdit(this);
    search_->setObjectName(name_ + QStringLiteral("Search"));
    search_->setPlaceholderText(placeholder);
    search_->setAccessibleName(placeholder);
    search_->setClearButtonEnabled(true);
    search_->installEventFilter(this);
    // Place 0 here and place 1 or 0 in setFilters keep the search above the chips, and both above
    // widgets from addHeader, in whatever order the three are called.
    header_->insertWidget(0, search_);
    header_->setContentsMargins(kListPagePadding, 12, kListPagePadding, 8);
    debounce_ = new SearchDebounce(
        read(clockProvider),
        [this, onSearch = std::move(onSearch)](const QString& text) {
            // The callback comes first because it may change the rows. showState still has to
            // follow by itself: the search text alone changes the outcome, even when the model
            // signals nothing.
            onSearch(text);
            showState();
        },
        this);
    connect(search_, &QLineEdit::textChanged, this,
            [this](const QString& text) { debounce_->schedule(text.trimmed()); });
}

void ListPage::setFilters(const QStringList& labels, std::function<void(int)> onChoose) {
    if (filters_) return;
    auto* row = new QWidget(this);
    row->setObjectName(name_ + QStringLiteral("Filters"));
    auto* flow = new FlowLayout(row, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    filters_ = new ChipGroup(this);
    for (int i = 0; i < labels.size(); ++i) {
        auto* chip = new TvlChip(labels[i], TvlChip::Kind::choice, row);
        chip->setObjectName(name_ + QStringLiteral("Filter") + QString::number(i));
        flow->addWidget(chip);
        filters_->addChip(chip);
    }
    // Done before the connection below, so choosing the first chip at setup does not call
    // onChoose.
    filters_->setCheckedIndex(0);
    header_->insertWidget(search_ ? 1 : 0, row);
    header_->setContentsMargins(kListPagePadding, 12, kListPagePadding, 8);
    connect(filters_, &ChipGroup::changed, this, [this, onChoose = std::move(onChoose)](int index) {
        onChoose(index);
        showState();
    });
}

void ListPage::addHeader(QWidget* header) {
    header->setParent(this);
    header_->addWidget(header);
}

ExtendedFab* ListPage::addFab(TvlIcon glyph, const QString& label, const QString& name) {
    fab_ = new ExtendedFab(glyph, label, this);
    fab_->setObjectName(name);
    fab_->floatInCorner();
    list_->setRoomBelow(fab_->roomTaken());
    return fab_;
}

void ListPage::setOpen(std::function<void(int row)> open) { open_ = std::move(open); }

void ListPage::showState() {
    // Spaces alone do not count as a search, and chip 0 stands for "unfiltered": text "  " with
    // chip 0 is not narrowed, chip 2 with no text is.
    const bool narrowed =
        (search_ && !search_->text().trimmed().isEmpty()) || (filters_ && filters_->checkedIndex() > 0);
    // A model still loading, or one whose load failed, is not "nothing": the list stays up, since
    // it is the list that shows those messages.
    const bool nothing = model_ && model_->status() == ListModelBase::Status::ready && model_->isEmpty();
    // A blank title means no empty state was set, and the list then shows its own empty text.
    const bool showEmpty = nothing && !narrowed && !empty_->titleLabel()->text().isEmpty();
    QWidget* wanted = showEmpty ? emptyPage_ : static_cast<QWidget*>(list_);
    if (states_->currentWidget() != wanted) states_->setCurrentWidget(wanted);
}

bool ListPage::leave() {
    PageStack* stack = PageStack::of(this);
    // Pops only while this page is on top, so a page covered by another cannot remove that one.
    // The result tells keyPressEvent whether Escape was used up.
    if (!stack || stack->depth() == 0 || stack->top() != this) return false;
    stack->pop();
    return true;
}

void ListPage::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    PageStack* stack = PageStack::of(this);
    // Decided on show, when the page sits in its stack, which need not be so in the constructor.
    // The stack's base page gets no arrow, and the backButton test keeps later shows from adding
    // it again.
    if (stack && stack->base() != this && !appBar_->backButton()) appBar_->setBackAction([this] { leave(); });
}

void ListPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && appBar_->backButton() && leave()) {
        event->accept();
        return;
    }
    ConsumerWidget::keyPressEvent(event);
}

bool ListPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !search_->text().isEmpty()) {
        // Clearing emits textChanged, so the empty text takes the same debounced path as typing.
        // With the field already empty the key passes on and can reach keyPressEvent.
        search_->clear();
        return true;
    }
    return ConsumerWidget::eventFilter(watched, event);
}

void ListPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tvlPalette().background);
}

}  // namespace tvl
