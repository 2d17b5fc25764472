/*
 * A proxy over Qt's Fusion style that measures, lays out and paints the standard widgets in the
 * application's theme; what a method does not handle itself goes on to the base. polish() prepares
 * a widget first: fills, focus policy, event filters, then the font and colours that lookOf()
 * picks. Qt then asks for sizes, for the rectangles inside them and for the painting, and these
 * three steps share the constants below, so a padding changed in one has to change in the others.
 * Painting reads the palette on each call, but fonts and palettes set on a widget stay there, so
 * those widgets are kept in followers_ and done again when ThemeHost reports a change.
 */
#include "platform/ui/convention_style.h"

#include "core/theme/tvl_theme.h"
#include "platform/ui/app_conventions.h"
#include "platform/ui/icons.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/theme_host.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyleFactory>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace tvl {

namespace {

// Inputs: filled, a 1-px outline (2 px in the accent while focused) and 11 px inside it, so the text stays put;
// a combo box keeps room for its drop-down on the right.
constexpr int kInputRadius = 6;
// Measured from the outer edge, outline included. sizeFromContents() adds it on both sides, and
// subElementRect() and subControlRect() take it off again; if they disagree, text is clipped or
// sits off centre.
constexpr int kInputInset = 12;
constexpr int kComboArrowWidth = 24;  // at the normal text size; the arrow grows with the text
constexpr int kComboArrowGlyph = 20;
constexpr int kRadioSide = 20;
constexpr int kIndicatorSpacing = 10;
constexpr int kScrollBarExtent = 8;
constexpr int kScrollThumbMin = 32;
constexpr int kSliderHandle = 18;
// The hovered handle is painted wider than its 18 px rectangle: a 30 by 16 tinted rim, and within
// it, 3 px in from the sides and 2 px from top and bottom, a solid pill of 24 by 12. Only the
// painting changes; the rectangle used for hit testing stays 18 by 18.
constexpr int kSliderHoverWidth = 30;
constexpr int kSliderHoverHeight = 16;
constexpr int kSliderHoverRimX = 3;
constexpr int kSliderHoverRimY = 2;
constexpr int kSliderGroove = 4;
constexpr int kMenuRadius = 10;
constexpr int kMenuPadding = 6;
constexpr int kMenuItemRadius = 6;
constexpr int kMenuItemPadX = 16;
constexpr int kMenuItemPadY = 8;
constexpr int kMenuSeparatorGap = 4;
constexpr int kDialogButtonRadius = 6;
constexpr int kDialogButtonMinWidth = 64;
constexpr int kDialogButtonMinHeight = 48;
constexpr int kDialogButtonPadX = 20;
constexpr int kToolButtonTextPadX = 10;
constexpr int kToolButtonMaxRadius = 24;
constexpr int kTipRadius = 6;
constexpr int kTipPadY = 8;
constexpr int kTipPadX = 12;
constexpr char16_t kPasswordBullet = u'\u2022';

// Read from the palette at each call, so a theme change shows at the next repaint. The tint is
// translucent and lets the surface behind a row through, with a higher alpha on dark themes.
QColor selectionFill() {
    const TvlPalette& p = tvlPalette();
    return withAlpha(p.accent, p.isDark ? 0.22 : 0.14);
}

bool isTextArea(const QWidget* w) { return qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w); }

// Only lookOf() asks this, to give the inputs their font. Whether an outline is drawn is decided
// elsewhere, for line edits by framedLineEdit().
bool isInput(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || isTextArea(w);
}

// Exactly QPushButton: the buttons of Qt's own dialogs. The kit's buttons derive from it and paint themselves.
bool isDialogButton(const QWidget* w) { return w && w->metaObject() == &QPushButton::staticMetaObject; }

// The container is a private class of Qt, so it can be recognised only by its name. Just the
// direct parent is tested: this matches the list view of the popup, not that view's own viewport.
bool inComboPopup(const QWidget* w) {
    return w && w->parentWidget() && w->parentWidget()->inherits("QComboBoxPrivateContainer");
}

// Inside one of Qt's own dialog windows (the file and print dialogs): its lists keep their own fill.
bool inStandardDialog(const QWidget* w) {
    // The walk starts at the widget itself and follows parents across window borders, so a popup
    // owned by something in a dialog counts as well. The test is for QDialog as such, whichever
    // class derives from it.
    for (const QWidget* up = w; up; up = up->parentWidget()) {
        if (qobject_cast<const QDialog*>(up)) return true;
    }
    return false;
}

// Whether a push button of Qt's dialogs is the dialog's default (its accept button): filled; the others outlined.
bool isDefaultDialogButton(const QStyleOption* option) {
    // The cast gives null for a null option or one of another type, and the button then counts as
    // not the default.
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    return button && (button->features & QStyleOptionButton::DefaultButton);
}

// A line edit of its own, outlined whether or not it asks for a frame; the editors inside combo boxes and spin boxes
// are drawn by their owner.
bool framedLineEdit(const QStyleOption* option, const QWidget* widget) {
    // A true result also promises the callers that option is not null, and they use option->rect
    // without a further check. A line edit with no parent passes, because the casts of a null
    // owner fail.
    if (!qobject_cast<const QLineEdit*>(widget)) return false;
    const QWidget* owner = widget->parentWidget();
    if (qobject_cast<const QComboBox*>(owner) || qobject_cast<const QAbstractSpinBox*>(owner)) return false;
    return qstyleoption_cast<const QStyleOptionFrame*>(option) != nullptr;
}

// Fills first, then strokes. A pen is centred on its path, so the path moves in by half the pen's
// width to keep the whole outline inside rect: 1 px with radius 5 while focused, half a pixel with
// radius 5.5 otherwise. The tvlError property decides the colour before focus does, so a refused
// input with the focus has a 2 px outline in the danger colour.
void paintInputFrame(QPainter& painter, const QRect& rect, QStyle::State state, const QWidget* widget) {
    const TvlPalette& p = tvlPalette();
    const bool focused = state & QStyle::State_HasFocus;
    const bool refused = widget && widget->property("tvlError").toBool();
    const double width = focused ? 2.0 : 1.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.surfaceSunken);
    painter.drawRoundedRect(QRectF(rect), kInputRadius, kInputRadius);
    painter.setPen(QPen(refused ? p.danger : focused ? p.accent : p.border, width));
    painter.setBrush(Qt::NoBrush);
    const double half = width / 2;
    painter.drawRoundedRect(QRectF(rect).adjusted(half, half, -half, -half), kInputRadius - half, kInputRadius - half);
    painter.restore();
}

// Saves and restores the painter, so callers may mix it freely with drawing that relies on their
// own pen, brush or render hints.
void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

// What the theme gives a widget beyond the application font and palette.
struct Look {
    // Null leaves the widget's font as it is, just as an empty optional below leaves that colour
    // alone.
    const TvlTextStyle* style = nullptr;
    std::optional<QColor> text;  // the label's text colour; textSubtle while disabled
    std::optional<QColor> base;  // the fill of a view
};

// The table is built on each call from the text theme of that moment. A name that is not in it,
// compared case-sensitively, gives null, which lookOf() takes as no named style.
const TvlTextStyle* textStyleNamed(const QString& name) {
    const TvlTextTheme& t = tvlText();
    const std::pair<const char*, const TvlTextStyle*> styles[] = {
        {"displayLarge", &t.displayLarge},   {"displayMedium", &t.displayMedium}, {"displaySmall", &t.displaySmall},
        {"headlineLarge", &t.headlineLarge}, {"headlineMedium", &t.headlineMedium},
        {"headlineSmall", &t.headlineSmall}, {"titleLarge", &t.titleLarge},       {"titleMedium", &t.titleMedium},
        {"titleSmall", &t.titleSmall},       {"bodyLarge", &t.bodyLarge},         {"bodyMedium", &t.bodyMedium},
        {"bodySmall", &t.bodySmall},         {"labelLarge", &t.labelLarge},       {"labelMedium", &t.labelMedium},
        {"labelSmall", &t.labelSmall},
    };
    for (const auto& [key, style] : styles) {
        if (name == QLatin1String(key)) return style;
    }
    return nullptr;
}

// Later rules override earlier ones. The class gives a first look, a label's tvlRole replaces it
// whole, tvlText then sets both font and colour, and tvlMuted and tvlSubtle change the colour
// alone, subtle last. A label with role "error" and tvlText "titleSmall" thus shows the colour of
// titleSmall, not the danger colour; with tvlMuted set too it keeps that font in the muted colour.
Look lookOf(const QWidget& w) {
    const TvlTextTheme& t = tvlText();
    const TvlPalette& p = tvlPalette();
    Look look;
    if (isInput(&w) || qobject_cast<const QCheckBox*>(&w) || qobject_cast<const QRadioButton*>(&w) ||
        qobject_cast<const QMenu*>(&w) || qobject_cast<const QAbstractItemView*>(&w)) {
        look.style = &t.bodyMedium;
    } else if (isDialogButton(&w)) {
        look.style = &t.labelLarge;
    } else if (w.inherits("QTipLabel")) {
        look.style = &t.bodySmall;
    }
    if (inComboPopup(&w)) look.base = p.surfaceRaised;
    // Label roles, looked up only on widgets that carry properties of their own.
    if (!qobject_cast<const QLabel*>(&w) || w.dynamicPropertyNames().isEmpty()) return look;
    const QString role = w.property("tvlRole").toString();
    if (role == QLatin1String("inputLabel")) look = {&t.bodyMedium, p.textMuted, {}};
    if (role == QLatin1String("helper")) look = {&t.bodySmall, p.textSubtle, {}};
    if (role == QLatin1String("error")) look = {&t.bodySmall, p.danger, {}};
    if (const TvlTextStyle* named = textStyleNamed(w.property("tvlText").toString())) {
        look.style = named;
        look.text = named->color;
    }
    if (w.property("tvlMuted").toBool()) look.text = p.textMuted;
    if (w.property("tvlSubtle").toBool()) look.text = p.textSubtle;
    return look;
}

// Sets the look's font and colours; returns whether it had any.
bool applyLook(QWidget& w) {
    // The result tells whether there is a look, not whether anything changed, because polish()
    // uses it to decide which widgets to follow. Nothing is reset here: a look that has become
    // empty leaves the last font and colours in place.
    const Look look = lookOf(w);
    if (look.style) {
        const QFont font = ThemeHost::instance().font(*look.style);
        // Setting a font makes the widget announce a change and lay itself out again, so an equal
        // font is not set a second time.
        if (w.font() != font) w.setFont(font);
    }
    if (look.text || look.base) {
        QPalette pal = w.palette();
        if (look.text) {
            // The groups are set one by one because the disabled text has its own colour; a single
            // call for all groups would make a disabled label look enabled.
            pal.setColor(QPalette::Active, QPalette::WindowText, *look.text);
            pal.setColor(QPalette::Inactive, QPalette::WindowText, *look.text);
            pal.setColor(QPalette::Disabled, QPalette::WindowText, tvlPalette().textSubtle);
        }
        if (look.base) {
            for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                pal.setColor(g, QPalette::Base, *look.base);
            }
        }
        w.setPalette(pal);
    }
    return look.style || look.text || look.base;
}

// Where a scroll bar's thumb lies, along its length.
QRect scrollThumb(const QStyleOptionSlider& bar) {
    // The thumb's share of the bar is that of one page in the whole content, range plus page. With
    // a length of 200, a range of 0 to 300 and a page of 100 it is 200 * 100 / 400 = 50 px; at
    // position 150 it starts at 75, halfway along the 150 px left to travel. Without a range it
    // fills the bar.
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const QRect r = bar.rect;
    const int length = horizontal ? r.width() : r.height();
    const int range = bar.maximum - bar.minimum;
    int thumb = length;
    if (range > 0) {
        // A page step of zero or less counts as 1, which keeps the divisor positive, and 64-bit
        // arithmetic keeps length times page from overflowing.
        const qint64 page = std::max(bar.pageStep, 1);
        thumb = static_cast<int>(qint64(length) * page / (range + page));
        // On a bar shorter than the minimum thumb the lower bound drops to the bar's own length;
        // std::clamp needs its lower bound to be no greater than the upper.
        thumb = std::clamp(thumb, std::min(kScrollThumbMin, length), length);
    }
    const int start =
        QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition, length - thumb, bar.upsideDown);
    return horizontal ? QRect(r.x() + start, r.y(), thumb, r.height())
                      : QRect(r.x(), r.y() + start, r.width(), thumb);
}

// A borderless scroll area shows nothing of its own keyboard focus (the focus outline is drawn over the window), yet
// Qt repaints the whole area, everything in it included, each time focus enters or leaves it: on every activation
// of the window that gives it the focus, and on each Tab into or out of it. Those two events are kept from it; the
// application's own filters (focus visibility, the outline) still see them.
class FocusRepaintGuard final : public QObject {
public:
    // One stateless guard serves all the areas it is installed on. It is made at the first call
    // and belongs to the application object, which therefore has to exist by then.
    static FocusRepaintGuard* instance() {
        static auto* guard = new FocusRepaintGuard(QCoreApplication::instance());
        return guard;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Returning true ends the delivery, so the area's own focus handlers do not run. That
        // suits only a widget with nothing to do on focus, which is why polish() installs the
        // guard on plain QScrollArea objects and not on subclasses.
        return event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
    }

private:
    using QObject::QObject;
};

// A drop-down list or a spin box that does not have the keyboard focus leaves the wheel to the page around it, as
// desktop programs do: scrolling a page past a box must not change its value. The wheel goes up the parents the way
// Qt hands on an event nobody took, so the nearest scroll area that can still move takes it.
class WheelFocusGuard final : public QObject {
public:
    static WheelFocusGuard* instance() {
        static auto* guard = new WheelFocusGuard(QCoreApplication::instance());
        return guard;
    }

protected:
    // An unfocused box never sees the wheel event. A copy is offered to one parent after another
    // until one accepts it, and the original is then consumed whether or not any parent did.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        auto* box = qobject_cast<QWidget*>(watched);
        if (!box || box->hasFocus()) return false;
        const auto* wheel = static_cast<QWheelEvent*>(event);
        QPointF at = wheel->position();
        // The position is moved into each parent's coordinates on the way up: (5, 5) in a box
        // placed at (20, 300) becomes (25, 305) in its parent. The walk ends at the window, so a
        // wheel turn never leaves a dialog or popup for the window that owns it.
        for (QWidget* from = box; !from->isWindow() && from->parentWidget(); from = from->parentWidget()) {
            at += from->pos();
            QWidget* up = from->parentWidget();
            QWheelEvent passed(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                               wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
            // Events start out accepted. Without this, a parent that does not touch the event
            // would seem to have taken it and the walk would stop there.
            passed.setAccepted(false);
            QCoreApplication::sendEvent(up, &passed);
            if (passed.isAccepted()) break;
        }
        // Accepting the original stops Qt from passing it up the parents as well, which would
        // scroll the page twice.
        event->accept();
        return true;
    }

private:
    using QObject::QObject;
};

// The drop-down arrow's width at the current text size.
int comboArrowWidth() { return ThemeHost::instance().scaled(kComboArrowWidth); }

}  // namespace

// Fusion answers whatever the methods below leave alone. The connection has this style as its
// receiver, so it ends when the style is destroyed.
ConventionStyle::ConventionStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, &ConventionStyle::restyleFollowers);
}

// The set holds plain pointers. They are all valid here because polish() ties each entry to the
// widget's destroyed signal, which takes it out again.
void ConventionStyle::restyleFollowers() {
    for (QWidget* w : std::as_const(followers_)) applyLook(*w);
}

// Qt can polish a widget more than once, for instance after a change of style, so the steps have
// to bear repeating: filters are shared objects that Qt does not install twice, and followers_ is
// checked before a widget is connected. The base runs first so that the settings made here have
// the last word.
void ConventionStyle::polish(QWidget* w) {
    QProxyStyle::polish(w);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        if (isTextArea(w)) {
            // The frame widths were taken while the widget was still being built, before it was a text edit.
            area->setFrameStyle(area->frameStyle());
        } else if ((qobject_cast<QScrollArea*>(w) || qobject_cast<QAbstractItemView*>(w)) && !inComboPopup(w) &&
                   !inStandardDialog(w)) {
            // Scroll areas and views are borderless and show what lies behind them.
            area->setFrameShape(QFrame::NoFrame);
            area->viewport()->setAutoFillBackground(false);
            // QScrollArea::setWidget() turns on the content's own background fill, which would
            // hide what lies behind the area. This handles content already in place when the area
            // is polished; content polished afterwards is handled further down.
            if (auto* scroll = qobject_cast<QScrollArea*>(w); scroll && scroll->widget()) {
                scroll->widget()->setAutoFillBackground(false);
            }
            // Item views draw their current row for focus and keep their own focus handling.
            if (w->metaObject() == &QScrollArea::staticMetaObject) w->installEventFilter(FocusRepaintGuard::instance());
        }
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // Rows of the popup are drawn and measured by the style like every item view (the combo's own delegate
        // takes its row height from the box's size).
        if (!qobject_cast<QStyledItemDelegate*>(combo->itemDelegate())) {
            // The combo box owns the new delegate and deletes it. A delegate already derived from
            // QStyledItemDelegate is kept, so a second polish does not replace it and a widget may
            // bring its own.
            combo->setItemDelegate(new QStyledItemDelegate(combo));
        }
    }
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) {
        // Focus by click or Tab, never by the wheel; the wheel changes the value only once the box has the focus.
        if (w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
        // Keeping the wheel from giving focus is not enough: an unfocused box would still get
        // wheel events and change its value, so the guard sends them on.
        w->installEventFilter(WheelFocusGuard::instance());
    }
    // The same clearing seen from the content's side. The content's parent is the viewport and the
    // viewport's parent is the area, so the test goes up two levels and then makes sure that w is
    // the content and not some other child of the viewport.
    if (QWidget* viewport = w->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(viewport->parentWidget());
        if (scroll && scroll->widget() == w) w->setAutoFillBackground(false);
    }
    if (auto* frame = qobject_cast<QFrame*>(w)) {
        if (frame->frameShape() == QFrame::HLine) frame->setMaximumHeight(1);
        if (frame->frameShape() == QFrame::VLine) frame->setMaximumWidth(1);
    }
    if (w->inherits("QTipLabel")) {
        // With the frame width below, 8 px above and below the text and 12 px beside it.
        w->setContentsMargins(kTipPadX - kTipPadY, 0, kTipPadX - kTipPadY, 0);
    }
    // These roles act at polish time only, so the property has to be set before the widget is
    // polished, or the widget polished again. The step follows the scroll area ones on purpose: a
    // page that is the content of a scroll area gets back the fill just taken from it.
    if (!w->dynamicPropertyNames().isEmpty()) {
        const QString role = w->property("tvlRole").toString();
        if (role == QLatin1String("page")) {
            w->setAutoFillBackground(true);
            w->setBackgroundRole(QPalette::Window);
        } else if (role == QLatin1String("hdivider") || role == QLatin1String("vdivider")) {
            w->setAutoFillBackground(true);
            w->setBackgroundRole(QPalette::Mid);  // the border colour
        }
    }
    // applyLook() stands first so that it runs at each polish, followed or not. A widget that has
    // no look at this point is not followed, so a theme change does not reach properties it is
    // given later until it is polished again.
    if (applyLook(*w) && !followers_.contains(w)) {
        followers_.insert(w);
        // When destroyed is emitted the derived parts of the widget are already gone, so the
        // pointer serves only as a key and is not used to reach the widget.
        connect(w, &QObject::destroyed, this, [this, w] { followers_.remove(w); });
    }
}

int ConventionStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                               QStyleHintReturn* returnData) const {
    switch (hint) {
        case SH_ToolTip_WakeUpDelay: return kToolTipDelayMs;
        case SH_LineEdit_PasswordCharacter: return kPasswordBullet;
        // The hint carries a colour as a plain int; the cast keeps the ARGB bits, though the
        // number may turn out negative.
        case SH_Table_GridLineColor: return static_cast<int>(tvlPalette().border.rgba());
        // A drop-down opens a list under the box (not a menu laid over it), whose rows follow the mouse.
        case SH_ComboBox_Popup: return 0;
        case SH_ComboBox_ListMouseTracking: return 1;
        default: return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

int ConventionStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight: return kCheckBoxSide;
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight: return kRadioSide;
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing: return kIndicatorSpacing;
        case PM_ScrollBarExtent: return kScrollBarExtent;
        // scrollThumb() uses the same constant on its own account; this answer is for code that
        // asks the style for the minimum.
        case PM_ScrollBarSliderMin: return kScrollThumbMin;
        // Thickness and length are equal because the resting handle is a circle, and
        // subControlRect() lays it out as a square of this side.
        case PM_SliderThickness:
        case PM_SliderLength:
        case PM_SliderControlThickness: return kSliderHandle;
        // Room for the 1 px outline that PE_FrameMenu draws around the menu.
        case PM_MenuPanelWidth: return 1;
        case PM_MenuHMargin:
        case PM_MenuVMargin: return kMenuPadding;
        case PM_ToolTipLabelFrameWidth: return kTipPadY - 1;  // the tip adds 1
        default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

// A case that returns gives the complete outer size; a case that breaks leaves the size to the
// base. What is added here has to match what subElementRect() and subControlRect() take off.
QSize ConventionStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                        const QWidget* widget) const {
    switch (type) {
        case CT_LineEdit:
            // A text of 100 by 20 needs a field of 124 by 44, and SE_LineEditContents gives back
            // exactly the 100 by 20.
            if (framedLineEdit(option, widget)) return size + QSize(2 * kInputInset, 2 * kInputInset);
            break;
        case CT_ComboBox:
            if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option); combo && combo->frame) {
                // With an arrow width of 24, contents of 100 by 20 make a box of 148 by 44. A
                // combo box without a frame is measured and drawn by the base.
                return size + QSize(2 * kInputInset + comboArrowWidth(), 2 * kInputInset);
            }
            break;
        case CT_ItemViewItem:
            if (inComboPopup(widget)) {
                // A drop-down's rows: a line of text with the padding of a menu item.
                const QSize out = QProxyStyle::sizeFromContents(type, option, size, widget);
                return out + QSize(2 * kMenuItemPadX, 2 * kMenuItemPadY);
            }
            break;
        case CT_RadioButton: {
            // As tall as its text or its indicator, with no margin above and below.
            QSize out = QProxyStyle::sizeFromContents(type, option, size, widget);
            // Only the width of the base's answer is kept. A text 16 px high gives a row of 20,
            // the side of the indicator; one of 26 gives 26.
            out.setHeight(std::max(kRadioSide, size.height()));
            return out;
        }
        case CT_PushButton:
            if (isDialogButton(widget)) {
                // The minimum applies to the label before the padding is added: a label 40 px wide
                // makes a button of 64 + 40 = 104, one of 100 makes 140. The height gets no
                // padding, only its minimum of 48.
                return {std::max(kDialogButtonMinWidth, size.width()) + 2 * kDialogButtonPadX,
                        std::max(kDialogButtonMinHeight, size.height())};
            }
            break;
        case CT_ToolButton:
            if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
                QSize out = QProxyStyle::sizeFromContents(type, option, size, widget);
                // Only a button that shows text is widened; one with just an icon keeps the base's
                // proportions.
                if (tool->toolButtonStyle != Qt::ToolButtonIconOnly && !tool->text.isEmpty()) {
                    out.rwidth() += 2 * kToolButtonTextPadX;
                }
                return out;
            }
            break;
        case CT_MenuItem:
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                if (item->menuItemType == QStyleOptionMenuItem::Separator) {
                    return {size.width(), 2 * kMenuSeparatorGap + 1};
                }
                // The height passed in may be less than a line in the item's own font, so the
                // greater of the two counts: 16 passed in and a font of 18 give 18 + 16 = 34.
                const int text = QFontMetrics(item->font).height();
                return {size.width() + 2 * kMenuItemPadX, std::max(size.height(), text) + 2 * kMenuItemPadY};
            }
            break;
        default: break;
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QRect ConventionStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const {
    switch (element) {
        case SE_LineEditContents:
            if (framedLineEdit(option, widget)) {
                return option->rect.adjusted(kInputInset, kInputInset, -kInputInset, -kInputInset);
            }
            break;
        case SE_CheckBoxClickRect:
        case SE_RadioButtonClickRect:
            // The whole box takes the click, not only its indicator and text.
            return option->rect;
        case SE_ItemViewItemText:
            if (inComboPopup(widget)) {
                return QProxyStyle::subElementRect(element, option, widget).adjusted(kMenuItemPadX, 0, -kMenuItemPadX, 0);
            }
            break;
        case SE_ShapedFrameContents:
            // QFrame derives its frame widths from this rectangle, so the inset becomes the space
            // between a text area's outline and its text.
            if (isTextArea(widget)) return option->rect.adjusted(kInputInset, kInputInset, -kInputInset, -kInputInset);
            break;
        default: break;
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

// These rectangles serve both the mouse and the painting: drawComplexControl() takes its combo box
// and slider parts from here, and its scroll bar thumb from the same helper, so what is drawn is
// also what can be clicked.
QRect ConventionStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                      const QWidget* widget) const {
    if (control == CC_ComboBox) {
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (combo && combo->frame) {
            const QRect r = combo->rect;
            const int arrowWidth = comboArrowWidth();
            // Laid out for left to right first. In a box 148 wide starting at x 0, with an arrow
            // width of 24, the arrow covers x 117 to 140 and the edit field x 12 to 116, ending
            // just before it.
            const QRect arrow(r.right() - arrowWidth - kInputInset / 2, r.top() + 1, arrowWidth, r.height() - 2);
            switch (sub) {
                case SC_ComboBoxFrame: return r;
                case SC_ComboBoxArrow: return visualRect(combo->direction, r, arrow);
                case SC_ComboBoxEditField:
                    // The field is worked out from the unmirrored arrow and then mirrored as a
                    // whole. Starting from an arrow already mirrored would put it on the wrong
                    // side in right-to-left layouts.
                    return visualRect(combo->direction, r,
                                      QRect(QPoint(r.left() + kInputInset, r.top() + kInputInset),
                                            QPoint(arrow.left() - 1, r.bottom() - kInputInset)));
                default: break;
            }
        }
    }
    if (control == CC_ScrollBar) {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            const QRect thumb = scrollThumb(*bar);
            const bool horizontal = bar->orientation == Qt::Horizontal;
            const QRect r = bar->rect;
            switch (sub) {
                case SC_ScrollBarGroove: return r;
                case SC_ScrollBarSlider: return thumb;
                // The two page areas fill the groove on either side of the thumb without
                // overlapping it, as QRect's right and bottom are inclusive. With the thumb at the
                // start, this one ends a pixel before it begins and is empty.
                case SC_ScrollBarSubPage:
                    return horizontal ? QRect(QPoint(r.left(), r.top()), QPoint(thumb.left() - 1, r.bottom()))
                                      : QRect(QPoint(r.left(), r.top()), QPoint(r.right(), thumb.top() - 1));
                case SC_ScrollBarAddPage:
                    return horizontal ? QRect(QPoint(thumb.right() + 1, r.top()), r.bottomRight())
                                      : QRect(QPoint(r.left(), thumb.bottom() + 1), r.bottomRight());
                // There are no arrow buttons and no jumps to the ends; an empty rectangle takes no
                // space and cannot be hit.
                case SC_ScrollBarAddLine:
                case SC_ScrollBarSubLine:
                case SC_ScrollBarFirst:
                case SC_ScrollBarLast: return {};
                default: break;
            }
        }
    }
    if (control == CC_Slider) {
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            const bool horizontal = slider->orientation == Qt::Horizontal;
            const QRect r = slider->rect;
            const int length = horizontal ? r.width() : r.height();
            // The handle travels the length less its own size, so it stays inside the slider at
            // both ends. On a slider 200 wide with a range of 0 to 100, the value 50 gives 91 of
            // 182, and the handle covers x 91 to 108.
            const int at = sliderPositionFromValue(slider->minimum, slider->maximum, slider->sliderPosition,
                                                   length - kSliderHandle, slider->upsideDown);
            switch (sub) {
                case SC_SliderGroove:
                    return horizontal ? QRect(r.x(), r.y() + (r.height() - kSliderGroove) / 2, r.width(), kSliderGroove)
                                      : QRect(r.x() + (r.width() - kSliderGroove) / 2, r.y(), kSliderGroove, r.height());
                case SC_SliderHandle:
                    return horizontal ? QRect(r.x() + at, r.y() + (r.height() - kSliderHandle) / 2, kSliderHandle,
                                              kSliderHandle)
                                      : QRect(r.x() + (r.width() - kSliderHandle) / 2, r.y() + at, kSliderHandle,
                                              kSliderHandle);
                default: break;
            }
        }
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

// Cases that return have painted the element completely, or leave it blank on purpose; those that
// break hand it to the base unchanged.
void ConventionStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
    const TvlPalette& p = tvlPalette();
    switch (element) {
        case PE_IndicatorCheckBox:
        case PE_IndicatorItemViewItemCheck: paintCheckBox(*painter, option->rect, option->state); return;
        case PE_IndicatorRadioButton: {
            // A ring in borderStrong, filled with the accent when chosen.
            const QPointF centre = QRectF(option->rect).center();
            // The ring keeps its fixed size around the centre of the rectangle, even if the caller
            // passes a larger or uneven one.
            const QRectF box(centre.x() - kRadioSide / 2.0, centre.y() - kRadioSide / 2.0, kRadioSide, kRadioSide);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            if (option->state & State_On) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(p.accent);
                painter->drawEllipse(box);
            } else {
                painter->setPen(QPen(p.borderStrong, 2));
                painter->setBrush(Qt::NoBrush);
                // A 2 px pen reaches 1 px to each side of its path, so moving the path in by 1
                // gives the empty ring the same outer size as the filled one.
                painter->drawEllipse(box.adjusted(1, 1, -1, -1));
            }
            painter->restore();
            return;
        }
        case PE_FrameFocusRect:
            // Standard controls ring their keyboard focus like the kit's own, in the accent and rounded.
            if (!(option->state & State_KeyboardFocusChange)) return;
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            paintFocusRing(*painter, QRectF(option->rect).adjusted(1, 1, -1, -1), 6, p.accent);
            painter->restore();
            return;
        case PE_PanelLineEdit:
            if (framedLineEdit(option, widget)) {
                paintInputFrame(*painter, option->rect, option->state, widget);
                return;
            }
            break;
        case PE_PanelItemViewItem:
            if (const auto* view = qstyleoption_cast<const QStyleOptionViewItem*>(option)) {
                // The option is const and belongs to the caller, so the selection colour is
                // changed in a copy.
                QStyleOptionViewItem item = *view;
                item.palette.setColor(QPalette::Highlight, selectionFill());
                QProxyStyle::drawPrimitive(element, &item, painter, widget);
                return;
            }
            break;
        case PE_PanelMenu:
            // The body and the outline of a menu arrive as two primitives. They share one radius
            // so that the line in PE_FrameMenu follows the edge of this fill.
            fillRounded(*painter, option->rect, kMenuRadius, p.surfaceRaised);
            return;
        case PE_FrameMenu:
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(p.border, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), kMenuRadius - 0.5,
                                     kMenuRadius - 0.5);
            painter->restore();
            return;
        case PE_PanelTipLabel:
            // The colour comes from the option's palette and not from the theme directly, so a
            // palette set for tool tips takes effect.
            fillRounded(*painter, option->rect, kTipRadius, option->palette.color(QPalette::ToolTipBase));
            return;
        case PE_PanelButtonTool:
            // Tool buttons are flat; the mouse over one lays a pill of the text colour under it.
            if ((option->state & State_Enabled) && (option->state & (State_MouseOver | State_Sunken))) {
                const QRectF r(option->rect);
                // Half the height gives full pill ends up to a height of 48, where the limit of 24
                // takes over: a button 30 high has a radius of 15, one 60 high has 24.
                fillRounded(*painter, r, std::min<double>(kToolButtonMaxRadius, r.height() / 2),
                            withAlpha(p.text, 0.08));
            }
            return;
        // Drawing nothing keeps the base from adding its frame and drop-down arrow to the flat
        // button.
        case PE_FrameButtonTool:
        case PE_IndicatorButtonDropDown: return;
        default: break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ConventionStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    const TvlPalette& p = tvlPalette();
    switch (element) {
        case CE_ShapedFrame:
            if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
                // Separator lines take the border colour over their whole rectangle, whatever
                // shadow or line width the frame asks for.
                if (frame->frameShape == QFrame::HLine || frame->frameShape == QFrame::VLine) {
                    painter->fillRect(option->rect, p.border);
                    return;
                }
            }
            if (isTextArea(widget)) {
                paintInputFrame(*painter, option->rect, option->state, widget);
                return;
            }
            break;
        case CE_ItemViewItem:
            if (const auto* view = qstyleoption_cast<const QStyleOptionViewItem*>(option)) {
                // Selected rows keep the text colour on the accent's tint.
                QStyleOptionViewItem item = *view;
                item.palette.setColor(QPalette::Highlight, selectionFill());
                // The base draws selected text in HighlightedText, which is normally chosen for a
                // solid highlight; on the light tint the ordinary text colour stays readable.
                item.palette.setColor(QPalette::HighlightedText, item.palette.color(QPalette::Text));
                QProxyStyle::drawControl(element, &item, painter, widget);
                return;
            }
            break;
        case CE_MenuItem:
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                const QRect r = item->rect;
                if (item->menuItemType == QStyleOptionMenuItem::Separator) {
                    painter->fillRect(QRect(r.x(), r.y() + kMenuSeparatorGap, r.width(), 1), p.border);
                    return;
                }
                if (item->menuItemType == QStyleOptionMenuItem::EmptyArea) return;
                const bool enabled = item->state & State_Enabled;
                // A disabled item can still be the current one when the keyboard moves through the
                // menu, but it gets no highlight.
                if (enabled && (item->state & State_Selected)) fillRounded(*painter, r, kMenuItemRadius, selectionFill());
                QString text = item->text;
                QString shortcut;
                // Qt passes the label and the shortcut in one string with a tab between them:
                // "Open\tCtrl+O" becomes "Open" on the left and "Ctrl+O" on the right. Without a
                // tab the shortcut stays empty and is not drawn.
                if (const qsizetype tab = text.indexOf(u'\t'); tab >= 0) {
                    shortcut = text.mid(tab + 1);
                    text.truncate(tab);
                }
                const QRect textRect = r.adjusted(kMenuItemPadX, 0, -kMenuItemPadX, 0);
                painter->save();
                painter->setFont(item->font);
                painter->setPen(enabled ? p.text : p.textSubtle);
                const int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
                // Both texts use the same rectangle and differ only in alignment; TextShowMnemonic
                // turns an ampersand in the label into an underline instead of printing it.
                painter->drawText(textRect, flags | Qt::AlignLeft, text);
                if (!shortcut.isEmpty()) painter->drawText(textRect, flags | Qt::AlignRight, shortcut);
                painter->restore();
                return;
            }
            break;
        case CE_PushButtonBevel:
            if (isDialogButton(widget)) {
                const bool enabled = option->state & State_Enabled;
                const bool hovered = option->state & State_MouseOver;
                if (isDefaultDialogButton(option)) {
                    // Disabled is tested before hover, so a disabled default button does not light
                    // up under the mouse.
                    const QColor fill = !enabled ? p.border : hovered ? p.accentStrong : p.accent;
                    fillRounded(*painter, option->rect, kDialogButtonRadius, fill);
                } else {
                    // The other answers are outlined, so only one button of a dialog is the strong one.
                    if (enabled && hovered) fillRounded(*painter, option->rect, kDialogButtonRadius, withAlpha(p.text, 0.08));
                    painter->save();
                    painter->setRenderHint(QPainter::Antialiasing);
                    painter->setPen(QPen(enabled ? p.borderStrong : p.border, 1));
                    painter->setBrush(Qt::NoBrush);
                    painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), kDialogButtonRadius,
                                             kDialogButtonRadius);
                    painter->restore();
                }
                // The ring needs both flags, so focus gained by a mouse click shows none. It is in
                // the text colour because an accent ring would vanish on the accent fill of the
                // default button.
                if (option->state & State_HasFocus && option->state & State_KeyboardFocusChange) {
                    painter->save();
                    painter->setRenderHint(QPainter::Antialiasing);
                    paintFocusRing(*painter, QRectF(option->rect).adjusted(1, 1, -1, -1), kDialogButtonRadius, p.text);
                    painter->restore();
                }
                return;
            }
            break;
        case CE_PushButtonLabel:
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option); button && isDialogButton(widget)) {
                QStyleOptionButton label = *button;
                const bool enabled = option->state & State_Enabled;
                // Set for all colour groups at once; the choice between enabled and disabled is
                // made here, so whichever group the base reads, it finds the intended colour.
                label.palette.setColor(QPalette::ButtonText,
                                       !enabled ? p.textSubtle : isDefaultDialogButton(option) ? p.onAccent : p.text);
                QProxyStyle::drawControl(element, &label, painter, widget);
                return;
            }
            break;
        default: break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void ConventionStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const {
    const TvlPalette& p = tvlPalette();
    switch (control) {
        case CC_ComboBox:
            if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option); combo && combo->frame) {
                // The outline and a downward chevron at the right end, in the muted text colour.
                paintInputFrame(*painter, combo->rect, combo->state, widget);
                // Taken from subControlRect(), so the chevron moves to the left end in
                // right-to-left layouts without further care here.
                const QRect arrow = subControlRect(control, combo, SC_ComboBoxArrow, widget);
                const bool enabled = combo->state & State_Enabled;
                paintIcon(*painter, arrow, icon(u"expand_more"), enabled ? p.textMuted : p.textSubtle,
                          ThemeHost::instance().scaled(kComboArrowGlyph));
                return;
            }
            break;
        case CC_SpinBox:
            if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
                spin && spin->buttonSymbols == QAbstractSpinBox::NoButtons) {
                // A number typed without steppers (the calendar's year) is outlined like every input.
                paintInputFrame(*painter, spin->rect, spin->state, widget);
                return;
            }
            break;
        case CC_ScrollBar:
            // Only the thumb: fully rounded, in borderStrong, on nothing.
            if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
                const QRect thumb = scrollThumb(*bar);
                const double radius = std::min(thumb.width(), thumb.height()) / 2.0;
                // With nothing to scroll the thumb would cover the whole bar, so none is painted,
                // and the bar shows only what lies behind it.
                if (bar->maximum > bar->minimum) fillRounded(*painter, thumb, radius, p.borderStrong);
                return;
            }
            break;
        case CC_Slider:
            if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
                const QRect groove = subControlRect(control, slider, SC_SliderGroove, widget);
                const QRect handle = subControlRect(control, slider, SC_SliderHandle, widget);
                const bool horizontal = slider->orientation == Qt::Horizontal;
                fillRounded(*painter, groove, kSliderGroove / 2.0, p.surfaceSunken);
                // The part from the minimum to the handle in the accent.
                QRect filled = groove;
                // True where the minimum lies at the left, or at the bottom of a vertical slider,
                // whose option Qt marks upsideDown in the usual case. The fill then ends at the
                // handle's centre on its right or top side; in the other two cases the minimum is
                // at the right or the top. Ending at the centre hides the end of the fill under
                // the handle.
                if (horizontal != slider->upsideDown) {
                    if (horizontal) filled.setRight(handle.center().x());
                    else filled.setTop(handle.center().y());
                } else {
                    if (horizontal) filled.setLeft(handle.center().x());
                    else filled.setBottom(handle.center().y());
                }
                fillRounded(*painter, filled, kSliderGroove / 2.0, p.accent);
                const QPointF centre = QRectF(handle).center();
                // Hovering over the groove alone is not enough; the handle itself has to be the
                // active part.
                if ((slider->state & State_MouseOver) && (slider->activeSubControls & SC_SliderHandle)) {
                    // Under the mouse the handle widens into a pill with a tinted rim.
                    const QRectF rim(centre.x() - kSliderHoverWidth / 2.0, centre.y() - kSliderHoverHeight / 2.0,
                                     kSliderHoverWidth, kSliderHoverHeight);
                    fillRounded(*painter, rim, kSliderHoverHeight / 2.0, withAlpha(p.accent, 0.14));
                    const QRectF pill = rim.adjusted(kSliderHoverRimX, kSliderHoverRimY, -kSliderHoverRimX,
                                                     -kSliderHoverRimY);
                    fillRounded(*painter, pill, pill.height() / 2, p.accent);
                } else {
                    fillRounded(*painter, handle, kSliderHandle / 2.0, p.accent);
                }
                if (slider->state & State_HasFocus) {
                    QStyleOptionFocusRect focus;
                    // Copies just the fields common to all options, such as rect, state and
                    // palette, so the ring goes around the whole slider. PE_FrameFocusRect then
                    // draws it only if the focus came from the keyboard.
                    focus.QStyleOption::operator=(*slider);
                    proxy()->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
                }
                return;
            }
            break;
        case CC_ToolButton:
            if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
                // A button that opens its menu at once says so by its text, not by an arrow.
                QStyleOptionToolButton plain = *tool;
                const auto* button = qobject_cast<const QToolButton*>(widget);
                // The flag is cleared in the copy only, so the base leaves out the menu arrow
                // while the menu itself works as before. Buttons with another popup mode keep the
                // flag.
                if (button && button->popupMode() == QToolButton::InstantPopup) {
                    plain.features.setFlag(QStyleOptionToolButton::HasMenu, false);
                }
                QProxyStyle::drawComplexControl(control, &plain, painter, widget);
                return;
            }
            break;
        default: break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void installConventionStyle() {
    // Calling this again does nothing while the style is in place, which also keeps the set of
    // followed widgets. QApplication takes ownership of the new style.
    if (!dynamic_cast<ConventionStyle*>(QApplication::style())) QApplication::setStyle(new ConventionStyle());
}

}  // namespace tvl
