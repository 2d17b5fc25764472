/*
 * Builds the client page's rows, headings and choice dialog from the kit's widgets. Row texts go
 * through ClientBlockRows::show into the model, whose role lookup feeds the row delegate, and the
 * same call swaps list and placeholder. SwipeRowList keeps one drag in pressRow_, pressX_ and
 * offset_: press starts it, move updates the offset, paint draws from it, and release clears it
 * and decides whether to emit rowSwiped. No row is removed here; that is left to whoever receives
 * the signal.
 */
#include "features/coach/clients/client_rows.h"

#include "platform/ui/button.h"
#include "platform/ui/icons.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/section_label.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/theme_host.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tvl {

namespace {

// A swipe past this share of the row's width removes the row when the press ends.
constexpr double kClientSwipeShare = 0.4;
// A press has to move this far sideways before it counts as a swipe rather than a click.
constexpr int kClientSwipeSlop = 8;

}  // namespace

ClientRowModel* makeClientRowModel(QObject* parent) {
    // The first function gives a row's key, the second its value for a role; a role not listed
    // gets an invalid QVariant, which Qt views read as no data.
    return new ClientRowModel(
        [](const ClientRowTexts& r) { return r.key; },
        [](const ClientRowTexts& r, int role) -> QVariant {
            switch (role) {
                case RowDelegate::headlineRole: return r.headline;
                case RowDelegate::supportingRole: return r.supporting;
                case RowDelegate::trailingRole: return r.trailing;
                case RowDelegate::struckRole: return r.struck;
                case RowDelegate::supportingToneRole:
                    return static_cast<int>(r.warning ? RowDelegate::Tone::danger : RowDelegate::Tone::muted);
                // A row shows one line of its headline; a long one (a note) reads whole in its tooltip.
                case Qt::ToolTipRole: return r.headline;
                case Qt::AccessibleTextRole:
                    return r.supporting.isEmpty() ? r.headline : r.headline + QStringLiteral(", ") + r.supporting;
                default: return {};
            }
        },
        parent);
}

// A view passed in is reparented to `parent`, so the widget tree owns it; this object keeps plain
// pointers and deletes nothing itself.
ClientBlockRows::ClientBlockRows(QVBoxLayout* column, QWidget* parent, const QString& name, const QString& placeholder,
                                 RowListView* view)
    : model_(makeClientRowModel(parent)), view_(view ? view : new RowListView(parent)),
      placeholder_(new StyledLabel(placeholder, &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, parent)) {
    view_->setParent(parent);
    view_->setObjectName(name + QStringLiteral("List"));
    view_->setFitsRows(true);
    view_->setModel(model_);
    placeholder_->setObjectName(name + QStringLiteral("Placeholder"));
    column->addWidget(view_);
    column->addWidget(placeholder_);
    // Starts in the empty state, so the placeholder stands in until the first rows arrive.
    show({});
}

void ClientBlockRows::show(const QList<ClientRowTexts>& rows) {
    model_->setRows(rows);
    view_->setVisible(!rows.isEmpty());
    placeholder_->setVisible(rows.isEmpty());
}

QWidget* clientHeading(const QString& text, QWidget* parent, const QString& name) {
    auto* label = new SectionLabel(text.toUpper(), parent);
    label->setObjectName(name);
    return label;
}

TvlButton* addClientHeadingRow(QVBoxLayout* column, QWidget* parent, const QString& heading, const QString& button,
                               const QString& glyph, const QString& name) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 8, 0, 0);
    // Stretch 1 gives the heading the spare width, which pushes the button to the right edge.
    row->addWidget(clientHeading(heading, parent, name + QStringLiteral("Heading")), 1, Qt::AlignVCenter);
    auto* b = new TvlButton(button, TvlButton::Variant::text, parent);
    b->setObjectName(name + QStringLiteral("Button"));
    b->setGlyph(icon(glyph));
    b->setCompact(true);
    row->addWidget(b);
    column->addLayout(row);
    return b;
}

SwipeRowList::SwipeRowList(QWidget* parent) : RowListView(parent) {}

void SwipeRowList::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only a left press on a row arms a swipe; otherwise -1 tells move, release and paint that
    // there is no drag.
    pressRow_ = event->button() == Qt::LeftButton && index.isValid() ? index.row() : -1;
    pressX_ = event->position().toPoint().x();
    offset_ = 0;
    RowListView::mousePressEvent(event);
}

void SwipeRowList::mouseMoveEvent(QMouseEvent* event) {
    if (pressRow_ >= 0 && (event->buttons() & Qt::LeftButton)) {
        // Capped at 0, so a drag to the right never counts. From a press at x 200, moving to 195
        // gives -5, inside the slop, and offset 0; moving to 190 gives offset -10. Moving back
        // inside the slop makes the press a click again.
        const int dx = std::min(0, event->position().toPoint().x() - pressX_);
        offset_ = dx <= -kClientSwipeSlop ? dx : 0;
        viewport()->update();
        if (offset_ != 0) return;
    }
    RowListView::mouseMoveEvent(event);
}

void SwipeRowList::mouseReleaseEvent(QMouseEvent* event) {
    // The drag state is copied and reset before the signal goes out, so a handler that changes the
    // rows finds no drag in progress.
    const int row = pressRow_;
    // The distance is the one from the last move. In a viewport 300 wide the limit is 120: an
    // offset of -130 removes the row, -110 lets it fall back.
    const bool swiped = row >= 0 && -offset_ >= viewport()->width() * kClientSwipeShare;
    const bool dragged = offset_ != 0;
    pressRow_ = -1;
    offset_ = 0;
    viewport()->update();
    if (swiped) {
        event->accept();
        Q_EMIT rowSwiped(row);
        return;
    }
    if (dragged) {
        // The base class is not given this release, so a swipe broken off early does not end as a
        // click.
        event->accept();
        return;
    }
    RowListView::mouseReleaseEvent(event);
}

void SwipeRowList::keyPressEvent(QKeyEvent* event) {
    const QModelIndex index = currentIndex();
    if (index.isValid() && event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        event->accept();
        Q_EMIT rowSwiped(index.row());
        return;
    }
    RowListView::keyPressEvent(event);
}

void SwipeRowList::paintEvent(QPaintEvent* event) {
    RowListView::paintEvent(event);
    if (pressRow_ < 0 || offset_ == 0 || !model()) return;
    const QRect row = visualRect(model()->index(pressRow_, 0));
    // The rows may have changed during the drag; a row that is gone has no valid rectangle and
    // nothing is drawn.
    if (!row.isValid()) return;
    const TvlPalette& p = tvlPalette();
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // QRect::right() is the last pixel inside, hence the + 1. For a row from x 0, 300 wide, an
    // offset of -100 gives a strip from 200 to 300.
    const QRectF revealed(row.right() + 1 + offset_, row.top(), -offset_, row.height());
    paintStateLayer(painter, revealed, RowDelegate::radius, p.danger, 0.18);
    const int glyph = 20;
    // The mark waits until the strip is wider than 36, its own 20 plus the 16 margin at the right.
    if (revealed.width() > glyph + 16) {
        paintIcon(painter, QRectF(row.right() - glyph - 16, row.top(), glyph, row.height()), icon(u"delete"), p.danger,
                  glyph);
    }
}

void showClientChoiceDialog(QWidget* from, const QString& title, const QStringList& options, const QString& name,
                            std::function<void(int)> chosen) {
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QList<TvlButton*> buttons;
    for (int i = 0; i < options.size(); ++i) {
        auto* b = new TvlButton(options.at(i), TvlButton::Variant::text, content);
        b->setObjectName(name + QStringLiteral("Option") + QString::number(i));
        column->addWidget(b);
        buttons.append(b);
    }
    TvlDialog* dialog = OverlayHost::of(from).showDialog(content, title);
    dialog->setObjectName(name + QStringLiteral("Dialog"));
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text);
    // Every button's lambda holds the same callback, so it is moved in once and lives as long as
    // the connections do.
    auto shared = std::make_shared<std::function<void(int)>>(std::move(chosen));
    for (int i = 0; i < buttons.size(); ++i) {
        QObject::connect(buttons.at(i), &QAbstractButton::clicked, dialog, [dialog, shared, i] {
            // A further click while the dialog is closing is dropped, so `chosen` does not run
            // twice.
            if (dialog->isClosing()) return;
            dialog->close(QVariant(i));
            if (*shared) (*shared)(i);
        });
    }
    if (!buttons.isEmpty()) buttons.front()->setFocus(Qt::OtherFocusReason);
}

}  // namespace tvl
