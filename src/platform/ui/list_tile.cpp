/*
 * Draws a row as one focusable widget and reports its activation through clicked(). Child labels
 * hold the texts and a small child view paints the leading icon, while the tile itself paints the
 * frame, the hover and press tint and the focus ring. Painting reads the flags and the palette
 * afresh, so a change needs only a repaint. Choice tiles under one parent form a group for the
 * arrow keys, looked up at each key press. The tile does not select itself: whoever handles
 * clicked() must call setSelected.
 */
#include "platform/ui/list_tile.h"

#include "platform/ui/focus_visibility.h"
#include "platform/ui/click_tracker.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"

#include <QBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <functional>

namespace tvl {

namespace {

constexpr int kIconPx = 24;

// Paints the icon from functions it calls at each paint, so a changed icon, selection or palette
// needs only update(), with no copy of the state to keep in step.
class GlyphView final : public QWidget {
public:
    GlyphView(std::function<TvlIcon()> glyph, std::function<QColor()> colour, QWidget* parent)
        : QWidget(parent), glyph_(std::move(glyph)), colour_(std::move(colour)) {
        setFixedSize(kIconPx, kIconPx);
        // Mouse events pass through to the tile beneath, which keeps the icon part of the one
        // button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("tileIcon"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor c = colour_();
        if (!isEnabled()) c.setAlphaF(0.38f);
        paintIcon(painter, rect(), glyph_(), c, kIconPx);
    }

private:
    std::function<TvlIcon()> glyph_;
    std::function<QColor()> colour_;
};

constexpr int kChoiceFocusGap = 4;

}  // namespace

ListTile::ListTile(QWidget* parent) : ListTile(TvlIcon{}, QString(), QString(), parent) {}

ListTile::ListTile(TvlIcon leading, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), leading_(leading) {
    setObjectName(QStringLiteral("listTile"));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    clicks_ = new ClickTracker(this, [this] { Q_EMIT clicked(); });

    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    row_->setSpacing(16);
    iconView_ = new GlyphView(
        [this] { return leading_; },
        [this] {
            const TvlPalette& p = tvlPalette();
            // Without choice mode the selected flag has no effect on the icon, nor on the frame in
            // paintEvent.
            if (!choice_) return p.textMuted;
            return selected_ ? p.accent : p.textSubtle;
        },
        this);
    iconView_->setVisible(!leading.isNull());
    row_->addWidget(iconView_, 0, Qt::AlignVCenter);

    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(2);
    title_ = new TextLabel(this);
    title_->setObjectName(QStringLiteral("tileTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    subtitle_ = new TextLabel(this);
    subtitle_->setObjectName(QStringLiteral("tileSubtitle"));
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setWordWrap(true);
    detail_ = new TextLabel(this);
    detail_->setObjectName(QStringLiteral("tileDetail"));
    detail_->setTextFormat(Qt::PlainText);
    detail_->setWordWrap(true);
    detail_->hide();
    text->addWidget(title_);
    text->addWidget(subtitle_);
    text->addWidget(detail_);
    row_->addLayout(text, 1);
    followTextStyle(*title_, &TvlTextTheme::bodyLarge, &TvlPalette::text, &TvlPalette::textSubtle);
    followTextStyle(*subtitle_, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, &TvlPalette::textSubtle);
    followTextStyle(*detail_, &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, &TvlPalette::textSubtle);

    restyle();
    setTitle(title);
    setSubtitle(subtitle);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        restyle();
        updateGeometry();
        update();
    });
}

void ListTile::setLeading(TvlIcon glyph) {
    leading_ = glyph;
    iconView_->setVisible(!glyph.isNull());
    iconView_->update();
}

void ListTile::setTitle(const QString& title) {
    title_->setText(title);
    setAccessibleName(title);
}

QString ListTile::title() const { return title_->text(); }

void ListTile::setSubtitle(const QString& subtitle) {
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
    setAccessibleDescription(subtitle);
}

QString ListTile::subtitle() const { return subtitle_->text(); }

void ListTile::setDetail(const QString& detail) {
    detail_->setText(detail);
    detail_->setVisible(!detail.isEmpty());
}

QString ListTile::detail() const { return detail_->text(); }

void ListTile::setChoice(bool choice) {
    choice_ = choice;
    iconView_->update();
    update();
}

void ListTile::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    iconView_->update();
    update();
}

void ListTile::setTrailing(QWidget* widget) {
    if (trailing_ == widget) return;
    if (trailing_) {
        row_->removeWidget(trailing_);
        trailing_->hide();
        // Deleted from the event loop, since the call may come from one of this widget's own
        // signals; hidden first so it does not stay on screen until then.
        trailing_->deleteLater();
    }
    trailing_ = widget;
    if (widget) {
        // Adding it to the layout makes the tile its parent, and with that its owner.
        row_->addWidget(widget, 0, Qt::AlignVCenter);
        widget->show();
    }
}

void ListTile::restyle() {
    // A one-line tile is 56 high at the normal text size, as the row height of the lists around it.
    setMinimumHeight(ThemeHost::instance().scaled(56));
}

void ListTile::paintEvent(QPaintEvent*) {
    const TvlPalette& p = tvlPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const int r = choice_ ? choiceRadius : radius;
    // A choice's frame leaves room around it for the focus ring, so the ring never reads as the selected frame.
    const QRectF inner = choice_ ? box.adjusted(kChoiceFocusGap, kChoiceFocusGap, -kChoiceFocusGap, -kChoiceFocusGap)
                                 : box;
    if (choice_) {
        const qreal width = selected_ ? 2.0 : 1.0;
        // A pen straddles its path, so the frame is inset by half its width: at 2 px the path
        // moves in by 1 and the outer edge still lies on `inner`.
        const QRectF frame = inner.adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.setPen(QPen(selected_ ? p.accent : p.border, width));
        painter.setBrush(selected_ ? p.surfaceRaised : p.surface);
        painter.drawRoundedRect(frame, r, r);
    }
    if (isEnabled() && (clicks_->isHovered() || clicks_->isPressed())) {
        paintStateLayer(painter, inner, r, p.text, clicks_->isPressed() ? 0.10 : 0.05);
    }
    if (!showsFocus(*this)) return;
    if (choice_) {
        // The ring runs 1 px inside the tile and the frame starts 4 px inside, so a radius of 10 +
        // 4 - 1 = 13 keeps the corners concentric.
        paintFocusRing(painter, box.adjusted(1, 1, -1, -1), r + kChoiceFocusGap - 1, p.text);
    } else {
        paintFocusRing(painter, box.adjusted(1, 1, -1, -1), r - 1, p.accent);
    }
}

void ListTile::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool back = key == Qt::Key_Up || key == Qt::Key_Left;
    const bool on = key == Qt::Key_Down || key == Qt::Key_Right;
    // Plain arrows on a choice tile are handled below; other keys, and arrows with a modifier, go
    // to the base class, which by default lets them pass on to the parent.
    if (!choice_ || (!back && !on) || !parentWidget() || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The choice tiles beside this one, top to bottom.
    QList<ListTile*> choices;
    // Only direct siblings count, so choices in separate parents are separate groups; hidden and
    // disabled tiles are skipped over.
    for (ListTile* tile : parentWidget()->findChildren<ListTile*>(Qt::FindDirectChildrenOnly)) {
        if (tile->choice_ && tile->isVisible() && tile->isEnabled()) choices.append(tile);
    }
    // Child order need not match the screen, so the tiles are sorted by place: by y, then by x for
    // tiles at the same height.
    std::stable_sort(choices.begin(), choices.end(), [](const ListTile* a, const ListTile* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    const qsizetype at = choices.indexOf(this);
    const qsizetype to = at + (back ? -1 : 1);
    event->accept();  // the keys move the choice, never the page around it
    // No wrapping: with three choices, Up on the first gives -1 and Down on the last gives 3, and
    // both leave the choice alone.
    if (at < 0 || to < 0 || to >= choices.size()) return;
    ListTile* target = choices.at(to);
    target->setFocus(Qt::TabFocusReason);
    // The neighbour emits its own clicked(), so the handler that serves a mouse click also serves
    // the arrows.
    Q_EMIT target->clicked();
}

}  // namespace tvl
