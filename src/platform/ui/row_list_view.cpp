#include "platform/ui/row_list_view.h"

#include "platform/ui/list_model.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/theme_host.h"

#include <QPainter>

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
}

void RowListView::setModel(QAbstractItemModel* model) {
    for (const QMetaObject::Connection& c : std::as_const(modelConnections_)) disconnect(c);
    modelConnections_.clear();
    QListView::setModel(model);
    rows_ = qobject_cast<ListModelBase*>(model);
    if (rows_) {
        modelConnections_ << connect(rows_, &ListModelBase::statusChanged, viewport(), qOverload<>(&QWidget::update));
        // A large change arrives as a reset; the row the keyboard was on stays current if it is still listed.
        modelConnections_ << connect(rows_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            const QModelIndex current = currentIndex();
            keptKey_ = current.isValid() ? rows_->keyAt(current.row()) : QVariant();
            keptSelected_ = current.isValid() && selectionModel() && selectionModel()->isSelected(current);
        });
        modelConnections_ << connect(rows_, &QAbstractItemModel::modelReset, this, [this] {
            const int row = rows_->rowOfKey(std::exchange(keptKey_, QVariant()));
            if (row < 0 || !selectionModel()) return;
            selectionModel()->setCurrentIndex(rows_->index(row), keptSelected_ ? QItemSelectionModel::ClearAndSelect
                                                                               : QItemSelectionModel::NoUpdate);
        });
    }
    viewport()->update();
}

void RowListView::setEmptyText(const QString& text) {
    emptyText_ = text;
    viewport()->update();
}

QString RowListView::placeholderText() const {
    if (model() && model()->rowCount(rootIndex()) > 0) return {};
    if (rows_ && rows_->status() == ListModelBase::Status::loading) return tr("Loading\u2026");
    if (rows_ && rows_->status() == ListModelBase::Status::failed) return rows_->errorText();
    return emptyText_;
}

void RowListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    const QString text = placeholderText();
    if (text.isEmpty()) return;
    const TvlPalette& p = tvlPalette();
    const bool failed = rows_ && rows_->status() == ListModelBase::Status::failed;
    QPainter painter(viewport());
    painter.setFont(ThemeHost::instance().font(tvlText().bodyMedium));
    painter.setPen(failed ? p.danger : p.textMuted);
    const QRect box =
        viewport()->rect().adjusted(kPlaceholderMargin, kPlaceholderMargin, -kPlaceholderMargin, -kPlaceholderMargin);
    painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text);
}

}  // namespace tvl
