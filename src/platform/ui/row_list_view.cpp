/*
 * Shows a model's rows through a RowDelegate, paints a placeholder when there are none, and turns
 * clicks and keys into rowChosen. setModel ties the view to the model: row and data changes lead
 * to fitHeight, and a ListModelBase also brings status repaints and the return of the current row
 * after a reset. fitHeight acts only while setFitsRows has fitting turned on; currentChanged then
 * scrolls the surrounding page, since the view is as tall as its rows.
 */
#include "platform/ui/row_list_view.h"

#include "platform/ui/list_model.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/theme_host.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include <utility>

namespace tvl {

namespace {

constexpr int kPlaceholderMargin = 24;

}  // namespace

RowListView::RowListView(QWidget* parent) : QListView(parent), delegate_(new RowDelegate(this)) {
    setObjectName(QStringLiteral("rowList"));
    setItemDelegate(delegate_);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    connect(&ThemeHost::instance(), &ThemeHost::changed, viewport(), qOverload<>(&QWidget::update));
    // A theme change reaches the height this way, through the delegate's signal.
    connect(delegate_, &QAbstractItemDelegate::sizeHintChanged, this, &RowListView::fitHeight);
}

void RowListView::setModel(QAbstractItemModel* model) {
    // Drops only the connections made below; without this, the previous model would go on resizing
    // and repainting the view.
    for (const QMetaObject::Connection& c : std::as_const(modelConnections_)) disconnect(c);
    modelConnections_.clear();
    QListView::setModel(model);
    // Null for any other kind of model, which then has no loading or failed state and no key to
    // restore a row by.
    rows_ = qobject_cast<ListModelBase*>(model);
    if (model) {
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
            modelConnections_ << connect(model, signal, this, &RowListView::fitHeight);
        }
        modelConnections_ << connect(model, &QAbstractItemModel::modelReset, this, &RowListView::fitHeight);
        modelConnections_ << connect(model, &QAbstractItemModel::dataChanged, this, &RowListView::fitHeight);
    }
    if (rows_) {
        modelConnections_ << connect(rows_, &ListModelBase::statusChanged, viewport(), qOverload<>(&QWidget::update));
        // A large change arrives as a reset; the row the keyboard was on stays current if it is still listed.
        modelConnections_ << connect(rows_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            const QModelIndex current = currentIndex();
            keptKey_ = current.isValid() ? rows_->keyAt(current.row()) : QVariant();
            keptSelected_ = current.isValid() && selectionModel() && selectionModel()->isSelected(current);
        });
        // Connected after QListView::setModel, so the view's own reset, which clears the current
        // index, has run before the row is set again.
        modelConnections_ << connect(rows_, &QAbstractItemModel::modelReset, this, [this] {
            const int row = rows_->rowOfKey(std::exchange(keptKey_, QVariant()));
            if (row < 0 || !selectionModel()) return;
            // NoUpdate makes the row current without selecting it, for a row that was current but
            // not selected before the reset.
            selectionModel()->setCurrentIndex(rows_->index(row), keptSelected_ ? QItemSelectionModel::ClearAndSelect
                                                                               : QItemSelectionModel::NoUpdate);
        });
    }
    viewport()->update();
    fitHeight();
}

void RowListView::setFitsRows(bool fits) {
    fitsRows_ = fits;
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, fits ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    if (fits) {
        fitHeight();
    } else {
        // fitHeight fixed both the minimum and the maximum height, so both have to be released.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void RowListView::fitHeight() {
    if (!fitsRows_) return;
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    int total = 0;
    if (uniformItemSizes()) {
        // Three uniform rows of 56 give 168 from a single measurement.
        total = rows > 0 ? rows * sizeHintForRow(0) : 0;
    } else {
        for (int i = 0; i < rows; ++i) total += sizeHintForRow(i);
    }
    setFixedHeight(total + 2 * frameWidth());
}

void RowListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    // Without focus the page stays where it is, so a current row set again after a model reset
    // does not scroll it.
    if (!fitsRows_ || !current.isValid() || !hasFocus()) return;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        // Goes on outwards until it finds a scroll area whose content holds this view; only that
        // nearest one is scrolled.
        if (!area || !area->widget() || !area->widget()->isAncestorOf(this)) continue;
        const QRect row = visualRect(current);
        const QPoint centre = viewport()->mapTo(area->widget(), row.center());
        // The margins are counted from the row's centre, so half the row's size brings all of it
        // into view. A row 56 high gets 28 + 8 = 36 each way, which leaves 8 pixels free above and
        // below.
        area->ensureVisible(centre.x(), centre.y(), row.width() / 2, row.height() / 2 + 8);
        break;
    }
}

void RowListView::setEmptyText(const QString& text) {
    emptyText_ = text;
    viewport()->update();
}

QString RowListView::placeholderText() const {
    // Rows come before the status: a model that loads again or fails while it still has rows shows
    // no placeholder.
    if (model() && model()->rowCount(rootIndex()) > 0) return {};
    if (rows_ && rows_->status() == ListModelBase::Status::loading) return tr("Loading\u2026");
    if (rows_ && rows_->status() == ListModelBase::Status::failed) return rows_->errorText();
    return emptyText_;
}

void RowListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click on the empty area below the rows has no valid index and chooses nothing.
    if (index.isValid()) Q_EMIT rowChosen(index.row());
}

void RowListView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex index = currentIndex();
    const int key = event->key();
    // Taken before QListView sees the key. With no current row, or with a modifier held, the key
    // goes to the base class.
    if (index.isValid() && event->modifiers() == Qt::NoModifier &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        Q_EMIT rowChosen(index.row());
        return;
    }
    QListView::keyPressEvent(event);
}

void RowListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    const QString text = placeholderText();
    if (text.isEmpty()) return;
    const TvlPalette& p = tvlPalette();
    const bool failed = rows_ && rows_->status() == ListModelBase::Status::failed;
    // Opened on the viewport, where the rows are painted, and after the base class has finished
    // its own painting there.
    QPainter painter(viewport());
    painter.setFont(ThemeHost::instance().font(tvlText().bodyMedium));
    painter.setPen(failed ? p.danger : p.textMuted);
    const QRect box =
        viewport()->rect().adjusted(kPlaceholderMargin, kPlaceholderMargin, -kPlaceholderMargin, -kPlaceholderMargin);
    painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text);
}

}  // namespace tvl
