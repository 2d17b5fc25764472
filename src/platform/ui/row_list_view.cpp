#include "platform/ui/row_list_view.h"

#include "platform/ui/list_model.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/theme_host.h"

#include <QPainter>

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
    disconnect(statusConnection_);
    QListView::setModel(model);
    rows_ = qobject_cast<ListModelBase*>(model);
    if (rows_) {
        statusConnection_ = connect(rows_, &ListModelBase::statusChanged, viewport(), qOverload<>(&QWidget::update));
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
