/*
 * Draws and handles pill-shaped buttons, and ties some of them into a group with one selection.
 * sizeHint(), paintEvent() and closeRect() build on the same paddings and scaled glyph size, so a
 * change to one must be carried to the others or the label and close mark drift from the space
 * reserved. Mouse input splits in two: a press on the close mark is tracked in pressOnClose_ and
 * ends in removeRequested(), while other presses take the usual QAbstractButton path. ChipGroup
 * uses a chip's position in its list as its button id and reports selections from the button
 * group's toggles.
 */
#include "platform/ui/chips.h"

#include "platform/ui/focus_visibility.h"
#include "platform/ui/click_tracker.h"
#include "platform/ui/one_line_text.h"
#include "platform/ui/painted_text.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

constexpr int kChipPadding = 12;     // label to the rounded end
constexpr int kIconPadding = 8;  // glyph to the rounded end
constexpr int kChipGap = 8;          // glyph to label
constexpr int kVerticalPadding = 4;

}  // namespace

TvlChip::TvlChip(const QString& text, Kind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
    setText(text);
    setAccessibleName(text);
    // Input and action chips are not checkable, so isChecked() stays false for them and they are
    // painted in the unselected colours.
    setCheckable(kind == Kind::filter || kind == Kind::choice);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setObjectName(QStringLiteral("chip"));
    if (kind == Kind::input) setAccessibleDescription(tr("Press Delete to remove"));
    // A toggle can change the width as well as the colours, because a filter chip gains or loses
    // its check mark; the layout has to ask for the size again.
    connect(this, &QAbstractButton::toggled, this, [this] {
        updateGeometry();
        update();
    });
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void TvlChip::setLeadingIcon(TvlIcon glyph) {
    if (leading_ == glyph) return;
    leading_ = glyph;
    updateGeometry();
    update();
}

TvlIcon TvlChip::shownLeading() const {
    // The check mark takes the place of the leading icon rather than joining it, so at most one
    // glyph stands before the label.
    if (kind_ == Kind::filter && isChecked()) return tvl::icon(u"check");
    return leading_;
}

// With a label 40 wide and a glyph of 18, a filter chip without an icon is 12 + 40 + 12 = 64 wide
// and grows to 8 + 18 + 8 + 40 + 12 = 86 when checked. The height follows the font once a line
// plus 8 exceeds the scaled base height.
QSize TvlChip::sizeHint() const {
    const ThemeHost& host = ThemeHost::instance();
    const int glyph = host.scaled(glyphSize);
    const int h = std::max(host.scaled(baseHeight), host.lineHeight(tvlText().labelMedium) + 2 * kVerticalPadding);
    int w = textWidth(host.font(tvlText().labelMedium), text());
    w += shownLeading().isNull() ? kChipPadding : kIconPadding + glyph + kChipGap;
    w += kind_ == Kind::input ? kChipGap + glyph + kIconPadding : kChipPadding;
    return QSize(w, h);
}

QRect TvlChip::closeRect() const {
    if (kind_ != Kind::input) return {};
    const int glyph = ThemeHost::instance().scaled(glyphSize);
    // A little larger than the glyph so it is easy to hit.
    return QRect(width() - kIconPadding - glyph - 3, (height() - glyph) / 2 - 3, glyph + 6, glyph + 6);
}

void TvlChip::paintEvent(QPaintEvent*) {
    const TvlPalette& p = tvlPalette();
    const ThemeHost& host = ThemeHost::instance();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.38);

    const bool selected = isChecked();
    const QColor fill = selected ? p.accent : p.surfaceSunken;
    const QColor fore = selected ? p.onAccent : p.text;
    const QColor glyphColor = selected ? p.onAccent : p.textMuted;
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = r.height() / 2.0;

    painter.setPen(QPen(selected ? p.accent : p.border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(r, radius, radius);
    if (isEnabled() && (isDown() || underMouse())) paintStateLayer(painter, r, radius, fore, isDown() ? 0.12 : 0.06);
    if (showsFocus(*this)) paintFocusRing(painter, r.adjusted(1, 1, -1, -1), radius - 1, selected ? p.onAccent : p.accent);

    const int glyph = host.scaled(glyphSize);
    int x = 0;
    const TvlIcon lead = shownLeading();
    if (lead.isNull()) {
        x = kChipPadding;
    } else {
        paintIcon(painter, QRectF(kIconPadding, (height() - glyph) / 2.0, glyph, glyph), lead, glyphColor, glyph);
        x = kIconPadding + glyph + kChipGap;
    }
    // Left and right limits repeat the sums in sizeHint(), so at its hinted width the label gets
    // exactly its measured width. In a narrower chip right - x can fall below zero, hence the
    // clamps below.
    const int right = kind_ == Kind::input ? width() - kIconPadding - glyph - kChipGap : width() - kChipPadding;
    painter.setFont(host.font(tvlText().labelMedium));
    painter.setPen(fore);
    const OneLineText shown = OneLineText::fit(painter.font(), text(), std::max(0, right - x));
    notePaintedText(*this, text(), shown.text());
    shown.draw(painter, QRect(x, 0, std::max(0, right - x), height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
    if (kind_ == Kind::input) {
        paintIcon(painter, QRectF(width() - kIconPadding - glyph, (height() - glyph) / 2.0, glyph, glyph),
                  tvl::icon(u"close"), glyphColor, glyph);
    }
}

void TvlChip::keyPressEvent(QKeyEvent* event) {
    if (kind_ == Kind::input && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        Q_EMIT removeRequested();
        event->accept();
        return;
    }
    // Return and Enter click here; Space and auto-repeated presses go on to the base class.
    if (!clickOnReturn(*this, event)) QAbstractButton::keyPressEvent(event);
}

// Leaves the close mark out of the button's area, so that a press begun on the label and released
// over the mark does not click the chip. For other kinds closeRect() is empty and contains no
// point.
bool TvlChip::hitButton(const QPoint& pos) const {
    return rect().contains(pos) && !closeRect().contains(pos);
}

void TvlChip::mousePressEvent(QMouseEvent* event) {
    // Set anew on each press, and decides which path the matching release takes. The base class
    // never sees a press on the mark, so the chip does not go down.
    pressOnClose_ = event->button() == Qt::LeftButton && closeRect().contains(event->position().toPoint());
    if (pressOnClose_) {
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void TvlChip::mouseReleaseEvent(QMouseEvent* event) {
    if (pressOnClose_) {
        pressOnClose_ = false;
        event->accept();
        // Sliding off the mark before letting go cancels the removal.
        if (closeRect().contains(event->position().toPoint())) Q_EMIT removeRequested();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

// --- ChipGroup ----------------------------------------------------------------------------------------------------

ChipGroup::ChipGroup(QObject* parent) : QObject(parent), group_(new QButtonGroup(this)) {
    group_->setExclusive(true);
    // Moving the selection toggles two buttons, the old one off and the new one on; passing on
    // just the checked one gives a single changed() per move.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) Q_EMIT changed(id);
    });
}

void ChipGroup::addChip(TvlChip* chip) {
    // The id equals the chip's index in chips_, which is what lets checkedId() serve as an index,
    // with -1 for no selection. Reordering or removing entries would break that.
    group_->addButton(chip, static_cast<int>(chips_.size()));
    chips_.append(chip);
}

int ChipGroup::checkedIndex() const { return group_->checkedId(); }

TvlChip* ChipGroup::checkedChip() const {
    const int i = checkedIndex();
    return i >= 0 ? chips_.at(i) : nullptr;
}

void ChipGroup::setCheckedIndex(int index) {
    if (index == checkedIndex()) return;
    if (index >= 0 && index < chips_.size()) {
        // changed() comes from the toggle handler here, so it is not emitted again.
        chips_.at(index)->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its last chip; lift it for the moment.
    group_->setExclusive(false);
    for (TvlChip* c : chips_) c->setChecked(false);
    group_->setExclusive(true);
    // The handler ignores unchecking, so clearing the selection has to be announced here.
    Q_EMIT changed(-1);
}

}  // namespace tvl
