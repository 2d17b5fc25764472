/*
 * Shows dialogs, sheets, panels, menus and snack bars as child widgets laid over a window's
 * content. OverlayHost::of() finds or creates the window's host; its show functions build a layer,
 * append it to modals_ and open it, and that list's order, bottom to top, decides which layer may
 * hold the focus. ModalLayer supplies the scrim, the focus and key handling and the closing
 * sequence, while its subclasses place the panel in layoutPanel(), which runs again when the
 * window or theme changes. Closing unregisters and hides the layer before finished and
 * layerRemoved are emitted. The snack bar is kept outside that list, one at a time.
 */
#include "platform/ui/overlay_host.h"

#include "platform/ui/focus_order.h"

#include "platform/log_failure.h"
#include "platform/ui/motion.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

constexpr double kScrimOpacity = 0.5;
constexpr int kDialogPadding = 24;
constexpr int kDialogMinWidth = 280;
constexpr int kWindowMargin = 24;  // the dialog keeps this much of the window visible on each side
constexpr int kSheetPadding = 24;
constexpr int kHandleArea = 28;    // the handle sits 12 from the top with 12 below it
constexpr int kFooterGap = 12;     // between a sheet's scrolled part and the actions kept under it
// How far below its height limit a sheet must fall before its actions return from the footer to
// the content.
constexpr int kFooterHysteresis = 48;
constexpr int kSnackMinWidth = 344;
constexpr int kAnchoredMenuRadius = 10;
constexpr int kAnchoredMenuPadding = 6;
constexpr int kAnchoredMenuMinWidth = 200;
constexpr int kAnchoredMenuMaxWidth = 360;
constexpr int kAnchoredMenuMargin = 8;
constexpr int kAnchoredMenuGap = 4;

// The return after the switch is reached only by a value outside the four roles. enterButton()
// also uses this mapping to recognise a primary button by its variant.
TvlButton::Variant variantOf(TvlDialog::Role role) {
    switch (role) {
        case TvlDialog::Role::primary: return TvlButton::Variant::filled;
        case TvlDialog::Role::secondary: return TvlButton::Variant::outlined;
        case TvlDialog::Role::text: return TvlButton::Variant::text;
        case TvlDialog::Role::danger: return TvlButton::Variant::danger;
    }
    return TvlButton::Variant::filled;
}

// Runs a caller's callback from inside a Qt slot. An empty function does nothing, and an exception
// is logged here because it must not travel out through Qt's signal delivery and event loop.
void runGuarded(const std::function<void()>& f) {
    if (!f) return;
    try {
        f();
    } catch (const std::exception& e) {
        logFailure("Overlay action", e);
    } catch (...) {
        logFailure("Overlay action");
    }
}

// Whether a layout item is a sheet's row of actions: one of the kit's buttons, or a row holding only such buttons
// and space.
bool isActionRow(QLayoutItem* item) {
    if (!item) return false;
    if (QWidget* w = item->widget()) return qobject_cast<TvlButton*>(w) != nullptr;
    auto* row = qobject_cast<QBoxLayout*>(item->layout());
    if (!row || row->direction() == QBoxLayout::TopToBottom || row->direction() == QBoxLayout::BottomToTop) {
        return false;
    }
    // Spacers are skipped, so a row of nothing but space has to be told apart: it ends with no
    // button found and is refused. A nested layout has no widget and is refused too.
    bool anyButton = false;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* part = row->itemAt(i);
        if (part->spacerItem()) continue;
        if (!part->widget() || !qobject_cast<TvlButton*>(part->widget())) return false;
        anyButton = true;
    }
    return anyButton;
}

// The box a dialog or sheet shows its content in.
class RoundedPanel final : public QWidget {
public:
    RoundedPanel(QWidget* parent, int radius, bool squareBottom)
        : QWidget(parent), radius_(radius), squareBottom_(squareBottom) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const TvlPalette& p = tvlPalette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        if (squareBottom_) {
            // Bottom edge runs past the widget so only the top corners and sides show a line.
            const QRectF tall = r.adjusted(0, 0, 0, radius_ + 2);
            // With radius 20 the bottom edge lies 22 below r and its corners start curving 2 below
            // r, so the sides run straight down to the widget's edge, which clips the rest.
            path.addRoundedRect(tall, radius_, radius_);
        } else {
            path.addRoundedRect(r, radius_, radius_);
        }
        painter.setPen(QPen(p.border, 1));
        painter.setBrush(p.surfaceRaised);
        painter.drawPath(path);
    }
    // Clicks on the panel must not reach the scrim behind it.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

private:
    int radius_;
    bool squareBottom_;
};

// The grip at the top of a bottom sheet: drawn as a short pill, dragged down to close the sheet.
class SheetHandle final : public QWidget {
public:
    SheetHandle(QWidget* parent, std::function<void(int)> onDrag, std::function<void()> onRelease)
        : QWidget(parent), onDrag_(std::move(onDrag)), onRelease_(std::move(onRelease)) {
        setObjectName(QStringLiteral("bottomSheetHandle"));
        setFixedHeight(kHandleArea);
        setCursor(Qt::OpenHandCursor);
        setAccessibleName(tr("Drag down to close"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tvlPalette().borderStrong);
        painter.drawRoundedRect(QRectF((width() - 32) / 2.0, 12, 32, 4), 2, 2);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        // Measured in global coordinates because the handle moves with the panel it drags; a
        // position relative to the handle would shift under the pointer.
        startY_ = e->globalPosition().y();
        dragging_ = true;
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!dragging_) return;
        onDrag_(static_cast<int>(std::lround(e->globalPosition().y() - startY_)));
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!dragging_) return;
        dragging_ = false;
        // The last distance is reported before the release, so that endDrag() judges where the
        // pointer was let go and not the last move before it.
        onDrag_(static_cast<int>(std::lround(e->globalPosition().y() - startY_)));
        onRelease_();
        e->accept();
    }

private:
    // Takes the distance from the press in pixels, positive downwards; it is negative when the
    // pointer goes up, which dragBy() turns into 0.
    std::function<void(int)> onDrag_;
    std::function<void()> onRelease_;
    double startY_ = 0;
    bool dragging_ = false;
};

// The message bar at the bottom of the window, with an optional action button. It paints itself
// and reports its width; OverlayHost decides its place, its lifetime and what the action does.
class SnackBar final : public QWidget {
public:
    SnackBar(QWidget* window, const QString& message, const QString& actionLabel) : QWidget(window) {
        setObjectName(QStringLiteral("snackBar"));
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(message);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 4, actionLabel.isEmpty() ? 16 : 8, 4);
        row->setSpacing(8);
        label_ = new QLabel(message, this);
        label_->setObjectName(QStringLiteral("snackBarMessage"));
        // Plain text, so a message that contains markup is shown literally.
        label_->setTextFormat(Qt::PlainText);
        label_->setWordWrap(true);
        label_->setContentsMargins(0, 8, 0, 8);
        row->addWidget(label_, 1);
        if (!actionLabel.isEmpty()) {
            action_ = new TvlButton(actionLabel, TvlButton::Variant::text, this);
            action_->setObjectName(QStringLiteral("snackBarAction"));
            action_->setCompact(true);
            row->addWidget(action_, 0, Qt::AlignVCenter);
        }
        followTextStyle(*label_, &TvlTextTheme::bodyMedium, &TvlPalette::text, &TvlPalette::textSubtle);
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
            update();
            updateGeometry();
        });
    }

    TvlButton* action() const { return action_; }

    // As wide as the message on one line, within the bar's limits.
    int naturalWidth() const {
        // Repeats the margins and spacing set in the constructor and must change with them. A
        // message 200 wide without an action gives 16 + 200 + 2 + 16 = 234; with a button 60 wide
        // it gives 218 + 8 + 60 + 8 = 294.
        int w = 16 + textWidth(ThemeHost::instance().font(tvlText().bodyMedium), label_->text()) + 2;
        w += action_ ? 8 + action_->sizeHint().width() + 8 : 16;
        return w;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TvlPalette& p = tvlPalette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(p.border, 1));
        painter.setBrush(p.surfaceRaised);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    QLabel* label_ = nullptr;
    TvlButton* action_ = nullptr;
};

}  // namespace

// --- ModalLayer ---------------------------------------------------------------------------------------------------

ModalLayer::ModalLayer(QWidget* window, int radius, bool squareBottom)
    : QWidget(window), panel_(new RoundedPanel(this, radius, squareBottom)) {
    panel_->setObjectName(QStringLiteral("overlayPanel"));
    // A press on the scrim can give the layer itself the focus, but the layer does not become a
    // Tab stop.
    setFocusPolicy(Qt::ClickFocus);
    fade_ = new QVariantAnimation(this);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        scrimOpacity_ = v.toDouble();
        update();
    });
    // A new theme can change text sizes as well as colours, so the panel is measured and placed
    // again, not just repainted.
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        update();
        panel_->update();
        layoutPanel();
    });
    // A child hidden explicitly stays hidden when its parent is shown, so the layer appears no
    // sooner than open().
    hide();
}

ModalLayer::~ModalLayer() = default;

// Remembers the focused widget before focusFirst() moves the focus, and only if it belongs to this
// window. The geometry is set before layoutPanel(), which reads the layer's width and height.
void ModalLayer::open() {
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == parentWidget()->window()) previousFocus_ = focus;
    setGeometry(parentWidget()->rect());
    layoutPanel();
    show();
    raise();
    focusFirst();
    Motion::animate(*fade_, 0.0, kScrimOpacity, scrimFadeMs);
}

// Ends the layer once; later calls return at the closing_ check. It leaves the host's list before
// the focus goes back, so that guardFocus() does not pull the focus into it again.
void ModalLayer::close(const QVariant& result) {
    if (closing_) return;
    closing_ = true;
    OverlayHost& host = OverlayHost::of(parentWidget());
    host.removeModal(this);
    hide();
    if (previousFocus_ && previousFocus_->isVisible()) previousFocus_->setFocus(Qt::OtherFocusReason);
    // By now the layer is hidden and unregistered, so a handler that opens another layer does not
    // find this one on top.
    Q_EMIT finished(result);
    Q_EMIT host.layerRemoved();
    // Deferred because close() can run inside an event handler of the layer or the click of one of
    // its buttons, which still have to return.
    deleteLater();
}

// The way out for Escape, a click on the scrim and a dragged sheet. It ends with an invalid
// QVariant, which tells it apart from a dialog button's index, and does nothing when the layer is
// not dismissible; close() itself has no such condition.
void ModalLayer::dismiss() {
    if (dismissible_) close(QVariant());
}

QList<QWidget*> ModalLayer::tabStops() const { return tvl::tabStops(*this); }

// With no stop inside, the layer takes the focus itself, so keys such as Escape still reach its
// keyPressEvent().
void ModalLayer::focusFirst() {
    const QList<QWidget*> stops = tabStops();
    if (stops.isEmpty()) {
        setFocus(Qt::OtherFocusReason);
    } else {
        stops.front()->setFocus(Qt::OtherFocusReason);
    }
}

bool ModalLayer::focusNextPrevChild(bool next) {
    // Tab stays inside the layer: from anywhere else it comes to the first (or last) stop.
    if (moveFocusThrough({this}, next)) return true;
    const QList<QWidget*> stops = tabStops();
    // True even with nothing to focus: the key counts as handled and the search does not go on to
    // the parent, outside the layer.
    if (stops.isEmpty()) return true;
    stops.at(next ? 0 : stops.size() - 1)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool ModalLayer::event(QEvent* event) {
    // While the layer holds the focus the window's own shortcuts stay quiet: keys go to the layer's controls.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as an ordinary key press instead of
        // matching it against shortcuts.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void ModalLayer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor c = ThemeHost::instance().colorScheme().scrim;
    // Replaces the alpha of the scheme's colour with the animated value, which ends at 0.5.
    c.setAlphaF(static_cast<float>(scrimOpacity_));
    painter.fillRect(rect(), c);
}

// OverlayHost::eventFilter() resizes the layer along with the window, and the panel follows from
// here.
void ModalLayer::resizeEvent(QResizeEvent*) { layoutPanel(); }

void ModalLayer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) dismiss();
    event->accept();  // keys never fall through to the window under the layer
}

void ModalLayer::mousePressEvent(QMouseEvent* event) {
    // The press is remembered so that closing takes a press and a release that both land on the
    // scrim. A pointer pressed on the scrim and let go over the panel closes nothing.
    pressOnScrim_ = !panel_->geometry().contains(event->position().toPoint());
    event->accept();
}

void ModalLayer::mouseReleaseEvent(QMouseEvent* event) {
    const bool onScrim = !panel_->geometry().contains(event->position().toPoint());
    // dismiss() may close the layer, but its deletion is deferred, so the members can still be
    // written below.
    if (pressOnScrim_ && onScrim && event->button() == Qt::LeftButton) dismiss();
    pressOnScrim_ = false;
    event->accept();
}

// A scroll area at its end passes the wheel on to its parents; it stops here, so the page
// underneath does not scroll.
void ModalLayer::wheelEvent(QWheelEvent* event) { event->accept(); }

// --- TvlDialog ----------------------------------------------------------------------------------------------------

TvlDialog::TvlDialog(QWidget* window, QWidget* content, const QString& title)
    : ModalLayer(window, 14, false), content_(content) {
    setObjectName(QStringLiteral("dialog"));
    panel()->setObjectName(QStringLiteral("dialogPanel"));
    setAccessibleName(title);
    auto* column = new QVBoxLayout(panel());
    column->setContentsMargins(kDialogPadding, kDialogPadding, kDialogPadding, kDialogPadding);
    column->setSpacing(0);
    // An empty title leaves out both the label and the 16 below it, so the content starts right at
    // the padding.
    if (!title.isEmpty()) {
        title_ = new QLabel(title, panel());
        title_->setObjectName(QStringLiteral("dialogTitle"));
        title_->setTextFormat(Qt::PlainText);
        title_->setWordWrap(true);
        followTextStyle(*title_, &TvlTextTheme::titleLarge, &TvlPalette::text, &TvlPalette::textSubtle);
        column->addWidget(title_);
        column->addSpacing(16);
    }
    if (content_) {
        // The panel becomes the content's parent, so the content is deleted along with the dialog.
        content_->setParent(panel());
        column->addWidget(content_, 1);
    }
}

// The first call creates the row of actions, with 24 above it and a stretch in front that pushes
// the buttons to the right. A button's index is its place in the order of adding, and both its
// object name and its default result use it.
TvlButton* TvlDialog::addButton(const QString& text, Role role, std::function<void()> onClick) {
    auto* column = static_cast<QVBoxLayout*>(panel()->layout());
    if (!actions_) {
        column->addSpacing(24);
        actions_ = new QHBoxLayout();
        actions_->setSpacing(8);
        actions_->addStretch(1);
        column->addLayout(actions_);
    }
    auto* button = new TvlButton(text, variantOf(role), panel());
    const int index = static_cast<int>(buttons_.size());
    button->setObjectName(QStringLiteral("dialogButton_%1").arg(index));
    actions_->addWidget(button);
    buttons_.append(button);
    // Without a callback the second button added closes the dialog with result 1. With a callback
    // the click leaves the dialog open, and the callback has to close it if it should end.
    connect(button, &QPushButton::clicked, this, [this, index, onClick = std::move(onClick)] {
        if (onClick) {
            runGuarded(onClick);
        } else {
            close(index);
        }
    });
    // showDialog() opens the dialog before it returns it, so buttons can arrive while it is
    // visible; they are then shown and the panel is refitted at once.
    if (isVisible()) {
        button->show();
        layoutPanel();
    }
    return button;
}

void TvlDialog::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // Enter on a button presses it; anywhere else it presses the first filled button.
        auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        // A focused button counts only if it lies inside this dialog, and then it goes before the
        // default button.
        if (focused && isAncestorOf(focused)) {
            focused->click();
        } else if (TvlButton* pressed = enterButton()) {
            pressed->click();
        }
        event->accept();
        return;
    }
    ModalLayer::keyPressEvent(event);
}

// The button Enter presses when none has the focus. A default that is set but disabled gives
// nullptr, so Enter does nothing instead of falling through to another button; without a default,
// the first enabled primary button in adding order is taken.
TvlButton* TvlDialog::enterButton() const {
    if (default_) return default_->isEnabled() ? default_.data() : nullptr;
    for (TvlButton* b : buttons_) {
        if (b->variant() == variantOf(Role::primary) && b->isEnabled()) return b;
    }
    return nullptr;
}

// Passing nullptr returns to the choice by role. In an open dialog the button also takes the
// focus, since focusFirst() may have run before it was added.
void TvlDialog::setDefaultButton(TvlButton* button) {
    default_ = button;
    if (button && isVisible() && !isClosing()) button->setFocus(Qt::OtherFocusReason);
}

bool TvlDialog::event(QEvent* event) {
    // The content's size changed while shown (an error text appeared under an entry): fit the panel to it again,
    // so nothing in it is cut off.
    if (event->type() == QEvent::LayoutRequest && isVisible()) layoutPanel();
    return ModalLayer::event(event);
}

void TvlDialog::layoutPanel() {
    QWidget* box = panel();
    const int maxW = std::max(0, std::min(maxWidth, width() - 2 * kWindowMargin));
    // The lower bound is capped by maxW because std::clamp needs its bounds in order. In a window
    // 300 wide maxW is at most 300 - 48 = 252, so the usual minimum of 280 gives way to it.
    const int w = std::clamp(box->sizeHint().width(), std::min(kDialogMinWidth, maxW), maxW);
    int h = box->hasHeightForWidth() ? box->heightForWidth(w) : box->sizeHint().height();
    // The content's minimum height wins over its preferred one, and the window wins over both: in
    // a window 600 high the panel is at most 552.
    h = std::min(std::max(h, box->minimumSizeHint().height()), std::max(0, height() - 2 * kWindowMargin));
    box->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

// --- BottomSheet --------------------------------------------------------------------------------------------------

BottomSheet::BottomSheet(QWidget* window, QWidget* content, const BottomSheetOptions& options)
    : ModalLayer(window, 20, true), content_(content), options_(options) {
    setObjectName(QStringLiteral("bottomSheet"));
    panel()->setObjectName(QStringLiteral("bottomSheetPanel"));
    auto* column = new QVBoxLayout(panel());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (options_.dragHandle) {
        handle_ = new SheetHandle(panel(), [this](int dy) { dragBy(dy); }, [this] { endDrag(); });
        column->addWidget(handle_);
    }
    body_ = new QWidget(panel());
    body_->setObjectName(QStringLiteral("bottomSheetBody"));
    auto* bodyLayout = new QVBoxLayout(body_);
    // With a handle the top margin shrinks to 4, because the handle's own 28 already separates the
    // content from the edge.
    bodyLayout->setContentsMargins(kSheetPadding, options_.dragHandle ? 4 : kSheetPadding, kSheetPadding,
                                   kSheetPadding);
    if (options_.scrollable) {
        auto* scroll = new QScrollArea(body_);
        scroll->setObjectName(QStringLiteral("bottomSheetScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFocusPolicy(Qt::NoFocus);
        if (content_) scroll->setWidget(content_);
        bodyLayout->addWidget(scroll);
        // Only a scrollable sheet has a footer. It stays hidden until fitActions() moves the
        // content's last row of buttons into it.
        footer_ = new QWidget(panel());
        footer_->setObjectName(QStringLiteral("bottomSheetActions"));
        auto* row = new QVBoxLayout(footer_);
        // The content's own layout margins are added to the footer's, so that buttons keep their
        // left and right edges when they move between the two.
        const QMargins inner = content_ && content_->layout() ? content_->layout()->contentsMargins() : QMargins();
        row->setContentsMargins(kSheetPadding + inner.left(), kFooterGap, kSheetPadding + inner.right(),
                                kSheetPadding + inner.bottom());
        row->setSpacing(0);
        footer_->hide();
    } else if (content_) {
        content_->setParent(body_);
        bodyLayout->addWidget(content_);
    }
    column->addWidget(body_, 1);
    if (footer_) column->addWidget(footer_);

    slider_ = new QVariantAnimation(this);
    slider_->setEasingCurve(QEasingCurve::OutCubic);
    connect(slider_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        slide_ = v.toDouble();
        layoutPanel();
    });
}

// Moves the last row of buttons out of the scrolled content when the sheet would be higher than
// `limit`, and back once there is room. movedAt_ is negative while the buttons are in the content
// and otherwise holds the index they were taken from. Content without a top-to-bottom box layout
// is left alone.
void BottomSheet::fitActions(int width, int limit) {
    auto* column = content_ ? qobject_cast<QBoxLayout*>(content_->layout()) : nullptr;
    if (!footer_ || !column || column->direction() != QBoxLayout::TopToBottom) return;
    auto* bodyLayout = static_cast<QVBoxLayout*>(body_->layout());
    const int top = options_.dragHandle ? 4 : kSheetPadding;
    QWidget* focused = QApplication::focusWidget();
    if (movedAt_ < 0) {
        if (naturalHeight(width) <= limit) return;
        // Trailing spacers are passed over to find the last real item; if that is not a row of
        // buttons, nothing is moved and the whole content scrolls.
        int last = column->count() - 1;
        while (last >= 0 && column->itemAt(last)->spacerItem()) --last;
        if (last < 0 || !isActionRow(column->itemAt(last))) return;
        QLayoutItem* item = column->takeAt(last);
        movedAt_ = last;
        movedAlignment_ = item->alignment();
        auto* row = static_cast<QVBoxLayout*>(footer_->layout());
        if (QWidget* button = item->widget()) {
            row->addWidget(button, 0, movedAlignment_);
            // takeAt() hands the item over to the caller. Around a widget it is a mere wrapper,
            // and the footer's layout has made its own.
            delete item;
        } else {
            QLayout* buttons = item->layout();
            // A layout can be added to another one only while it has no parent.
            buttons->setParent(nullptr);
            row->addLayout(buttons);
        }
        // The footer brings its own gap of 12 at the top, so the body gives up its bottom margin
        // while the buttons are there.
        bodyLayout->setContentsMargins(kSheetPadding, top, kSheetPadding, 0);
        footer_->show();
    } else {
        // Back in the content only with room to spare, so a sheet at the edge of fitting does not flip to and fro.
        if (naturalHeight(width) + kFooterHysteresis > limit) return;
        auto* row = static_cast<QVBoxLayout*>(footer_->layout());
        QLayoutItem* item = row->takeAt(0);
        // The content may hold fewer items than when the buttons were taken, so the index is held
        // to its present count.
        const int at = std::min(movedAt_, column->count());
        if (QWidget* button = item ? item->widget() : nullptr) {
            column->insertWidget(at, button, 0, movedAlignment_);
            delete item;
        } else if (QLayout* buttons = item ? item->layout() : nullptr) {
            // A row of buttons is its own layout item: it goes back whole, and is not deleted with its wrapper.
            buttons->setParent(nullptr);
            column->insertLayout(at, buttons);
        }
        movedAt_ = -1;
        footer_->hide();
        bodyLayout->setContentsMargins(kSheetPadding, top, kSheetPadding, kSheetPadding);
    }
    // Moving a button between parents takes the focus from it; it keeps it.
    if (focused && !focused->hasFocus() && focused->isVisible()) focused->setFocus(Qt::OtherFocusReason);
}

// The height the sheet would take without a limit. With a handle, content 400 high and no separate
// actions it is 28 + 4 + 400 + 24 = 456; with actions, the footer, whose margins include the
// bottom padding, replaces the last 24.
int BottomSheet::naturalHeight(int width) const {
    const int inner = std::max(0, width - 2 * kSheetPadding);
    int contentH = 0;
    if (content_) {
        contentH = content_->hasHeightForWidth() ? content_->heightForWidth(inner) : content_->sizeHint().height();
        contentH = std::max(contentH, content_->minimumSizeHint().height());
    }
    const int top = options_.dragHandle ? kHandleArea + 4 : kSheetPadding;
    if (actions()) {
        const int footerH = footer_->hasHeightForWidth() ? footer_->heightForWidth(width) : footer_->sizeHint().height();
        return top + contentH + footerH;
    }
    return top + contentH + kSheetPadding;
}

void BottomSheet::layoutPanel() {
    const int w = std::min(options_.maxWidth, width());
    const int limit = static_cast<int>(height() * 0.9);
    // Comes before the height is measured, because moving the buttons changes what naturalHeight()
    // adds up.
    fitActions(w, limit);
    const int h = std::min(naturalHeight(w), limit);
    // slide_ is the share of the sheet that has risen into the window and drag_ pushes it down
    // again. In a window 800 high a sheet of 400 has its top at 600 when slide_ is 0.5, at 400
    // when it is 1, and at 450 when it is then dragged by 50.
    const int y = height() - static_cast<int>(std::lround(h * slide_)) + drag_;
    panel()->setGeometry((width() - w) / 2, y, w, h);
}

void BottomSheet::animateSlide(double to) {
    // Starts from the present slide_, so a slide that begins during another goes on from where the
    // sheet is.
    Motion::animate(*slider_, slide_, to, slideMs);
}

void BottomSheet::dragBy(int dy) {
    // An upward drag counts as 0, so the sheet is not lifted above its resting place.
    drag_ = std::max(0, dy);
    layoutPanel();
}

void BottomSheet::endDrag() {
    // A panel 400 high gives a threshold of 133: a drag of 134 closes a dismissible sheet, while
    // 133 puts it back. When it closes, drag_ is kept, so the sheet does not jump up first.
    const bool far = drag_ > panel()->height() / 3;
    if (far && isDismissible()) {
        dismiss();
        return;
    }
    drag_ = 0;
    layoutPanel();
}

// --- TopPanel -----------------------------------------------------------------------------------------------------

TopPanel::TopPanel(QWidget* window, QWidget* content, const TopPanelOptions& options)
    : ModalLayer(window, 14, false), content_(content), options_(options) {
    setObjectName(QStringLiteral("topPanel"));
    panel()->setObjectName(QStringLiteral("topPanelBox"));
    auto* column = new QVBoxLayout(panel());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (content_) {
        content_->setParent(panel());
        column->addWidget(content_, 1);
    }
}

bool TopPanel::event(QEvent* event) {
    // The content grew or shrank (results came in): fit the panel to it again.
    if (event->type() == QEvent::LayoutRequest && isVisible()) layoutPanel();
    return ModalLayer::event(event);
}

// The top edge stays at the inset while the content grows, so the panel extends downwards until it
// reaches maxHeight or the room between the two insets. Beyond that the content has to fit into
// less than it asks for.
void TopPanel::layoutPanel() {
    QWidget* box = panel();
    const int w = std::max(0, std::min(options_.maxWidth, width() - 2 * options_.sideInset));
    int h = box->hasHeightForWidth() ? box->heightForWidth(w) : box->sizeHint().height();
    const int room = std::max(0, std::min(options_.maxHeight, height() - 2 * options_.verticalInset));
    h = std::min(std::max(h, box->minimumSizeHint().height()), room);
    box->setGeometry((width() - w) / 2, std::min(options_.verticalInset, height() - h), w, h);
}

// --- AnchoredMenu -------------------------------------------------------------------------------------------------

AnchoredMenu::AnchoredMenu(QWidget* window, QWidget* content, QWidget* anchor)
    : ModalLayer(window, kAnchoredMenuRadius, false), content_(content), anchor_(anchor) {
    setObjectName(QStringLiteral("anchoredMenu"));
    panel()->setObjectName(QStringLiteral("anchoredMenuBox"));
    auto* column = new QVBoxLayout(panel());
    column->setContentsMargins(0, kAnchoredMenuPadding, 0, kAnchoredMenuPadding);
    column->setSpacing(0);
    if (content_) {
        content_->setParent(panel());
        column->addWidget(content_);
    }
}

// The layer still covers the window, so a press beside the menu arrives at ModalLayer and can
// dismiss it.
void AnchoredMenu::paintEvent(QPaintEvent*) {
    // No scrim: the page stays as it is around a menu.
}

void AnchoredMenu::layoutPanel() {
    QWidget* box = panel();
    const int maxW = std::max(0, std::min(kAnchoredMenuMaxWidth, width() - 2 * kAnchoredMenuMargin));
    const int w = std::clamp(box->sizeHint().width(), std::min(kAnchoredMenuMinWidth, maxW), maxW);
    int h = box->hasHeightForWidth() ? box->heightForWidth(w) : box->sizeHint().height();
    h = std::min(h, std::max(0, height() - 2 * kAnchoredMenuMargin));
    // Stands in for an anchor that is gone or hidden: an empty rectangle near the top right
    // corner. QRect's right() and bottom() are one less than the edge, so the menu then ends 8
    // from the right and starts at 8 + 4 = 12.
    QRect at(QPoint(width() - kAnchoredMenuMargin, kAnchoredMenuMargin), QSize(0, 0));
    if (anchor_ && anchor_->isVisible()) at = QRect(mapFromGlobal(anchor_->mapToGlobal(QPoint(0, 0))), anchor_->size());
    // Under the control with their right edges in line; above it when the window has no room below.
    int x = std::clamp(at.right() + 1 - w, kAnchoredMenuMargin, std::max(kAnchoredMenuMargin, width() - kAnchoredMenuMargin - w));
    int y = at.bottom() + 1 + kAnchoredMenuGap;
    // In a window 600 high, a menu of 200 under a control from 540 to 580 would run from 584 to
    // 784, so it goes to 540 - 4 - 200 = 336. If there is too little room above as well, it starts
    // at the margin and may cover the control.
    if (y + h > height() - kAnchoredMenuMargin) y = std::max(kAnchoredMenuMargin, at.top() - kAnchoredMenuGap - h);
    box->setGeometry(x, y, w, h);
}

// --- OverlayHost --------------------------------------------------------------------------------------------------

OverlayHost::OverlayHost(QWidget* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("overlayHost"));
    window_->installEventFilter(this);
    // The signal reports focus changes in the whole application; guardFocus() picks out those in
    // this window.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        connect(app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { guardFocus(now); });
    }
}

// Looks among the window's direct children, so calls from different widgets of one window share a
// host. A new host is made on first use and is owned by the window. The widget must not be null.
OverlayHost& OverlayHost::of(QWidget* anyWidgetInWindow) {
    Q_ASSERT(anyWidgetInWindow);
    QWidget* window = anyWidgetInWindow->window();
    if (auto* host = window->findChild<OverlayHost*>(QString(), Qt::FindDirectChildrenOnly)) return *host;
    return *new OverlayHost(window);
}

// The layers still alive, from the bottom one to the top one.
QList<ModalLayer*> OverlayHost::modalLayers() const {
    QList<ModalLayer*> out;
    for (const QPointer<ModalLayer>& m : modals_) {
        if (m) out.append(m.data());
    }
    return out;
}

TvlDialog* OverlayHost::showDialog(QWidget* content, const QString& title) {
    auto* dialog = new TvlDialog(window_, content, title);
    addModal(dialog);
    return dialog;
}

BottomSheet* OverlayHost::showBottomSheet(QWidget* content, const BottomSheetOptions& options) {
    auto* sheet = new BottomSheet(window_, content, options);
    addModal(sheet);
    // addModal() has already opened the sheet and laid it out at its starting slide_; from there
    // it rises to its full height.
    sheet->animateSlide(1.0);
    return sheet;
}

AnchoredMenu* OverlayHost::showMenu(QWidget* content, QWidget* anchor) {
    auto* menu = new AnchoredMenu(window_, content, anchor);
    addModal(menu);
    return menu;
}

TopPanel* OverlayHost::showTopPanel(QWidget* content, const TopPanelOptions& options) {
    auto* panel = new TopPanel(window_, content, options);
    addModal(panel);
    return panel;
}

void OverlayHost::addModal(ModalLayer* layer) {
    // Registered before it opens: open() moves the focus into the layer, and guardFocus() would
    // send it back to the layer below if this one were not yet the top of the list.
    modals_.append(layer);
    layer->open();
    Q_EMIT layerAdded(layer);
}

void OverlayHost::removeModal(ModalLayer* layer) {
    // Also clears out entries whose layer was deleted without being closed.
    modals_.removeIf([layer](const QPointer<ModalLayer>& m) { return !m || m.data() == layer; });
}

// Replaces the bar on show, so there is one at a time. With a duration of 0 or less no timer is
// started, and the bar stays until its action, a later message or hideSnackBar() removes it.
void OverlayHost::showSnackBar(const QString& message, const SnackBarOptions& options) {
    hideSnackBar();
    auto* bar = new SnackBar(window_, message, options.actionLabel);
    snackBar_ = bar;
    if (TvlButton* action = bar->action()) {
        connect(action, &QPushButton::clicked, this, [this, bar, run = options.action] {
            runGuarded(run);
            // The action may itself have shown another bar; the comparison keeps that one from
            // being hidden in place of this one.
            if (snackBar_ == bar) hideSnackBar();
        });
    }
    if (options.durationMs > 0) {
        // With the bar as context the timer is dropped when the bar is deleted, and the comparison
        // covers the time between its replacement and that deletion.
        QTimer::singleShot(options.durationMs, bar, [this, bar] {
            if (snackBar_ == bar) hideSnackBar();
        });
    }
    placeSnackBar();
    bar->show();
    bar->raise();
    Motion::fadeIn(bar, snackBarFadeMs);
    Q_EMIT layerAdded(bar);
}

void OverlayHost::hideSnackBar() {
    if (!snackBar_) return;
    QWidget* bar = snackBar_;
    // Cleared before the signal, so a handler that shows a new bar does not have it overwritten
    // here. The old one is deleted later because this can run inside the click of its own button.
    snackBar_ = nullptr;
    bar->hide();
    bar->deleteLater();
    Q_EMIT layerRemoved();
}

void OverlayHost::placeSnackBar() {
    auto* bar = static_cast<SnackBar*>(snackBar_.data());
    if (!bar) return;
    const int maxW = std::max(0, std::min(snackBarMaxWidth, window_->width() - 2 * snackBarMargin));
    // A bar whose natural width is 234 is widened to 344 where the window allows it; one that
    // wants more than maxW stays at maxW, and its message wraps into the height measured next.
    const int w = std::clamp(bar->naturalWidth(), std::min(kSnackMinWidth, maxW), maxW);
    const int h = bar->hasHeightForWidth() ? bar->heightForWidth(w) : bar->sizeHint().height();
    bar->setGeometry((window_->width() - w) / 2, window_->height() - snackBarMargin - h, w, h);
}

// Brings the focus back when it lands in this window but outside the top open layer. The loop
// keeps the last layer that is not closing, which is the topmost one.
void OverlayHost::guardFocus(QWidget* now) {
    if (!now || now->window() != window_) return;
    ModalLayer* top = nullptr;
    for (const QPointer<ModalLayer>& m : modals_) {
        if (m && !m->isClosing()) top = m.data();
    }
    if (!top || top == now || top->isAncestorOf(now)) return;
    if (snackBar_ && snackBar_->isAncestorOf(now)) return;  // the snack bar sits above every modal
    // This changes the focus again and so calls guardFocus() once more; that call finds the focus
    // inside the top layer and returns.
    top->focusFirst();
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) {
        for (const QPointer<ModalLayer>& m : modals_) {
            // A changed size reaches the layer's resizeEvent(), which places its panel again.
            if (m) m->setGeometry(window_->rect());
        }
        placeSnackBar();
    }
    // The event is watched and not consumed, so the window still handles its own resize.
    return QObject::eventFilter(watched, event);
}

}  // namespace tvl
