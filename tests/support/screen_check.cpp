#include "support/screen_check.h"

#include "platform/ui/fab.h"
#include "platform/ui/focus_ring.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/painted_text.h"
#include "support/widget_fixture.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace tvl::test {

namespace {

// How a finding names a widget: its class, its object name, what it shows, its size and where it sits.
QString screenCheckName(const QWidget* w, const QWidget* window) {
    QString out = QLatin1String(w->metaObject()->className());
    if (!w->objectName().isEmpty()) out += QStringLiteral(" \"%1\"").arg(w->objectName());
    QString text = detail::shownText(w).simplified();
    if (text.size() > 60) text = text.left(57) + QStringLiteral("...");
    if (!text.isEmpty()) out += QStringLiteral(" (\"%1\")").arg(text);
    const QPoint at = w->mapTo(window, QPoint(0, 0));
    return out + QStringLiteral(" %1x%2 at %3,%4").arg(w->width()).arg(w->height()).arg(at.x()).arg(at.y());
}

// Widgets the check leaves alone: the focus outline drawn over the whole window, and scroll bars, which lie over
// the content they scroll in this style.
bool screenCheckSkips(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (qobject_cast<const FocusRing*>(p) || qobject_cast<const QScrollBar*>(p)) return true;
    }
    return false;
}

// The window's overlays, when it has any (looking creates none).
const OverlayHost* screenOverlays(const QWidget* window) {
    return window->window()->findChild<OverlayHost*>(QString(), Qt::FindDirectChildrenOnly);
}

bool screenLayoutHolds(const QLayout* layout, const QWidget* w) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) return true;
        if (item->layout() && screenLayoutHolds(item->layout(), w)) return true;
    }
    return false;
}

// A widget placed by hand over a laid-out parent, and the floating button, lie over the page on purpose.
bool screenFloats(const QWidget* w) {
    if (qobject_cast<const ExtendedFab*>(w)) return true;
    const QWidget* parent = w->parentWidget();
    return parent && parent->layout() && !screenLayoutHolds(parent->layout(), w);
}

// The layer `w` is drawn in: the sheet, dialog or menu it sits on, the snack bar, a floating button, or the
// window's page.
const QWidget* screenLayerOf(const QWidget* w, const QWidget* window) {
    const OverlayHost* host = screenOverlays(window);
    const QWidget* snack = host ? host->currentSnackBar() : nullptr;
    for (const QWidget* p = w; p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const ModalLayer*>(p) || p == snack || screenFloats(p)) return p;
    }
    return window;
}

// The part of `local` (in `w`'s coordinates) a look at the window can see, in window coordinates, with every
// scroll area that can scroll there scrolled so it shows; and the first ancestor that cuts some of it away.
struct ScreenSeenPart {
    QRect rect;
    const QWidget* cutBy = nullptr;
};

// Moves `r` into `view` along an axis the view scrolls in, as scrolling there would; a part longer than the view
// is left at the view's length, which is no cut since the rest scrolls into sight.
void screenScrollIntoSight(QRect& r, const QRect& view, bool horizontal, bool vertical) {
    if (horizontal) {
        if (r.width() >= view.width()) {
            r.setLeft(view.left());
            r.setRight(view.right());
        } else if (r.left() < view.left()) {
            r.moveLeft(view.left());
        } else if (r.right() > view.right()) {
            r.moveRight(view.right());
        }
    }
    if (vertical) {
        if (r.height() >= view.height()) {
            r.setTop(view.top());
            r.setBottom(view.bottom());
        } else if (r.top() < view.top()) {
            r.moveTop(view.top());
        } else if (r.bottom() > view.bottom()) {
            r.moveBottom(view.bottom());
        }
    }
}

ScreenSeenPart screenSeenPart(const QWidget* w, const QRect& local, const QWidget* window) {
    ScreenSeenPart seen{QRect(w->mapTo(window, local.topLeft()), local.size())};
    for (const QWidget* p = w->parentWidget(); p && w != window; w = p, p = p->parentWidget()) {
        const QRect box(p == window ? QPoint(0, 0) : p->mapTo(window, QPoint(0, 0)), p->size());
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p) {
            screenScrollIntoSight(seen.rect, box, area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff,
                            area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
        }
        const QRect kept = seen.rect & box;
        if (kept != seen.rect && !seen.cutBy) seen.cutBy = p;
        seen.rect = kept;
        if (seen.rect.isEmpty()) break;
        if (p == window) break;
    }
    return seen;
}

QString screenCheckCutter(const QWidget* cutBy, const QWidget* window) {
    if (cutBy == window) return QStringLiteral("lies outside the window (%1x%2)").arg(window->width()).arg(window->height());
    return QStringLiteral("is cut off by %1").arg(screenCheckName(cutBy, window));
}

// Where a label's text lies inside it and how much room that takes, measured as QLabel lays it out: its font,
// its contents rectangle less margin and indent, its alignment and word wrap. None for a label without text.
struct ScreenLabelText {
    QRect room;    // what the label gives its text
    QRect needed;  // the text's lines placed in that room by the label's alignment
};

std::optional<ScreenLabelText> screenLabelText(const QLabel* label) {
    const QString text = label->text();
    if (text.isEmpty()) return std::nullopt;
    QRect room = label->contentsRect();
    const int margin = label->margin();
    room.adjust(margin, margin, -margin, -margin);
    const QFontMetrics fm = label->fontMetrics();
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0) indent = fm.horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent > 0) {
        if (align & Qt::AlignLeft) room.setLeft(room.left() + indent);
        if (align & Qt::AlignRight) room.setRight(room.right() - indent);
        if (align & Qt::AlignTop) room.setTop(room.top() + indent);
        if (align & Qt::AlignBottom) room.setBottom(room.bottom() - indent);
    }
    const bool rich = label->textFormat() == Qt::RichText || label->textFormat() == Qt::MarkdownText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    const bool selectable = label->textInteractionFlags() &
                            (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable);
    QSize size;
    if (rich || selectable) {
        // Such a label lays its text out in a text document.
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        if (!rich) {
            doc.setPlainText(text);
        } else if (label->textFormat() == Qt::MarkdownText) {
            doc.setMarkdown(text);
        } else {
            doc.setHtml(text);
        }
        QTextOption option = doc.defaultTextOption();
        option.setAlignment(align);
        option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
        doc.setDefaultTextOption(option);
        QTextFrameFormat frame = doc.rootFrame()->frameFormat();
        frame.setMargin(0);
        doc.rootFrame()->setFrameFormat(frame);
        doc.setTextWidth(label->wordWrap() ? room.width() : -1);
        size = QSize(qCeil(doc.idealWidth()), qCeil(doc.size().height()));
    } else {
        int flags = int(align & ~(Qt::AlignVCenter | Qt::AlignHCenter));
        if (label->wordWrap()) flags |= Qt::TextWordWrap;
        if (label->buddy()) flags |= Qt::TextShowMnemonic;
        size = fm.boundingRect(0, 0, room.width(), 1 << 20, flags, text).size();
        // The last line's leading is blank: a look sees no cut there.
        size.rheight() -= std::max(0, fm.leading());
    }
    return ScreenLabelText{room, QStyle::alignedRect(label->layoutDirection(), align, size, room)};
}

QString screenSizeText(const QSize& s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

// What a look can take for a control: a button, a field, a slider, anything Tab stops at, and a widget with
// nothing shown on it (it paints itself, a chart or a ring).
bool screenIsControl(const QWidget* w) {
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
        qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QAbstractSlider*>(w)) {
        return true;
    }
    if (qobject_cast<const QAbstractScrollArea*>(w)) return false;
    // A scroll area's viewport is part of the area.
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w) {
        return false;
    }
    if (w->focusPolicy() & Qt::TabFocus) return true;
    for (const QObject* child : w->children()) {
        if (child->isWidgetType() && static_cast<const QWidget*>(child)->isVisible()) return false;
    }
    return !qobject_cast<const QLabel*>(w);
}

// What a widget draws, for telling whether two widgets overlap: its rectangle in window coordinates (a label's
// text only), and that rectangle cut by each of its ancestors in turn, nearest first. Two widgets are compared
// below their nearest common ancestor, so two rows of one scrolled column compare also below the fold.
struct ScreenDrawn {
    const QWidget* widget;
    const QWidget* layer;
    QList<const QWidget*> ancestors;
    QList<QRect> cut;  // cut.at(k): the rectangle less what ancestors 0..k-1 cut away
};

ScreenDrawn screenDrawn(const QWidget* w, const QRect& local, const QWidget* window) {
    ScreenDrawn d{w, screenLayerOf(w, window), {}, {}};
    QRect r(w->mapTo(window, local.topLeft()), local.size());
    d.cut.append(r);
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        d.ancestors.append(p);
        if (p == window) break;
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        d.cut.append(r);
    }
    return d;
}

// The part of `a` and `b` that lies over each other, or an empty rectangle.
QRect screenOverlap(const ScreenDrawn& a, const ScreenDrawn& b) {
    // One inside the other is no overlap.
    if (a.layer != b.layer || a.ancestors.contains(b.widget) || b.ancestors.contains(a.widget)) return {};
    for (qsizetype i = 0; i < a.ancestors.size(); ++i) {
        const qsizetype j = b.ancestors.indexOf(a.ancestors.at(i));
        if (j >= 0) return a.cut.at(i) & b.cut.at(j);
    }
    return {};
}

// A choice among exclusive buttons may be one Tab stop, the arrow keys moving the choice: each of its buttons
// counts as reached when Tab reaches one of them.
bool screenReachedInGroup(const QWidget* w, const QList<QWidget*>& reached) {
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    if (!button || !button->isCheckable()) return false;
    QList<QAbstractButton*> group;
    if (button->group() && button->group()->exclusive()) {
        group = button->group()->buttons();
    } else if (button->autoExclusive() && button->parentWidget()) {
        group = button->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    }
    for (QAbstractButton* other : std::as_const(group)) {
        if (other != button && reached.contains(other)) return true;
    }
    return false;
}

// Whether the scroll area `d` sits in can scroll it up above `button`'s top edge.
bool screenScrollsClear(const ScreenDrawn& d, const QRect& button) {
    for (const QWidget* p : d.ancestors) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(p);
        if (!area) continue;
        const QScrollBar* bar = area->verticalScrollBar();
        return bar->maximum() - bar->value() > d.cut.first().bottom() - button.top();
    }
    return false;
}

}  // namespace

QStringList layoutFaults(QWidget& window) {
    QStringList faults;
    QList<ScreenDrawn> drawn;
    const QList<QWidget*> all = window.findChildren<QWidget*>();
    for (const QWidget* w : all) {
        if (!w->isVisible() || w->window() != window.window() || screenCheckSkips(w)) continue;
        if (!cutPaintedText(*w).isEmpty()) {
            // The note is the last paint's: painted again at the size it has now, it is up to date.
            const_cast<QWidget*>(w)->grab();
            if (const QString cut = cutPaintedText(*w); !cut.isEmpty()) {
                faults << QStringLiteral("%1: it paints \"%2\" cut short").arg(screenCheckName(w, &window), cut);
            }
        }
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            const std::optional<ScreenLabelText> text = screenLabelText(label);
            if (!text) {
                if (label->pixmap().isNull() || label->size().isEmpty()) continue;
                drawn.append(screenDrawn(w, w->rect(), &window));
                continue;
            }
            // A line box holds a pixel above its tallest glyph: a pixel less height is not seen.
            if (text->needed.width() > text->room.width() || text->needed.height() > text->room.height() + 1) {
                faults << QStringLiteral("%1: its text needs %2 but has %3")
                              .arg(screenCheckName(w, &window), screenSizeText(text->needed.size()),
                                   screenSizeText(text->room.size()));
                continue;
            }
            const ScreenSeenPart seen = screenSeenPart(w, text->needed & text->room, &window);
            if (seen.cutBy) {
                faults << QStringLiteral("%1: its text (%2) %3")
                              .arg(screenCheckName(w, &window), screenSizeText(text->needed.size()),
                                   screenCheckCutter(seen.cutBy, &window));
            }
            drawn.append(screenDrawn(w, text->needed, &window));
            continue;
        }
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w)) {
            // Content that runs past a view which shows no scroll bar for it is cut off for good.
            const std::pair<Qt::ScrollBarPolicy, const QScrollBar*> axes[] = {
                {area->horizontalScrollBarPolicy(), area->horizontalScrollBar()},
                {area->verticalScrollBarPolicy(), area->verticalScrollBar()}};
            for (const auto& [policy, bar] : axes) {
                if (policy != Qt::ScrollBarAlwaysOff || bar->maximum() <= 0) continue;
                faults << QStringLiteral("%1: its content runs %2 px past its %3 edge, with no scroll bar")
                              .arg(screenCheckName(w, &window))
                              .arg(bar->maximum())
                              .arg(bar->orientation() == Qt::Horizontal ? QStringLiteral("right")
                                                                        : QStringLiteral("bottom"));
            }
        }
        if (!screenIsControl(w) || w->size().isEmpty()) continue;
        const ScreenSeenPart seen = screenSeenPart(w, w->rect(), &window);
        if (seen.cutBy) {
            faults << QStringLiteral("%1: only %2 of it shows; it %3")
                          .arg(screenCheckName(w, &window), screenSizeText(seen.rect.size()),
                               screenCheckCutter(seen.cutBy, &window));
        }
        drawn.append(screenDrawn(w, w->rect(), &window));
    }
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        for (qsizetype j = i + 1; j < drawn.size(); ++j) {
            const QRect both = screenOverlap(drawn.at(i), drawn.at(j));
            if (both.isEmpty()) continue;
            faults << QStringLiteral("%1 overlaps %2 by %3")
                          .arg(screenCheckName(drawn.at(i).widget, &window),
                               screenCheckName(drawn.at(j).widget, &window), screenSizeText(both.size()));
        }
    }
    // The floating button lies over the page, but what it covers must be able to scroll out from under it.
    for (const ScreenDrawn& fab : std::as_const(drawn)) {
        if (!qobject_cast<const ExtendedFab*>(fab.widget)) continue;
        const QRect button = fab.cut.last();
        for (const ScreenDrawn& under : std::as_const(drawn)) {
            // A page that holds the button (one that takes the focus itself counts as a control) is not under it.
            if (under.layer != &window || under.ancestors.contains(fab.widget) || fab.ancestors.contains(under.widget))
                continue;
            const QRect both = under.cut.last() & button;
            if (both.isEmpty() || screenScrollsClear(under, button)) continue;
            faults << QStringLiteral("%1 lies under %2 by %3 and cannot scroll out from under it")
                          .arg(screenCheckName(under.widget, &window), screenCheckName(fab.widget, &window),
                               screenSizeText(both.size()));
        }
    }
    return faults;
}

QStringList tabFaults(QWidget& window) {
    QWidget* root = &window;
    if (const OverlayHost* host = screenOverlays(&window); host && !host->modalLayers().isEmpty()) {
        root = host->modalLayers().last();
    }
    QList<QWidget*> focusable;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled() || w->window() != window.window() || screenCheckSkips(w)) continue;
        if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
        // A scrolled page is reached through the controls on it, which Tab scrolls into view.
        if (qobject_cast<const QScrollArea*>(w)) continue;
        if (root == &window && screenLayerOf(w, &window) != &window) continue;
        focusable.append(w);
    }
    if (focusable.isEmpty()) return {};

    QWidget* top = window.window();
    if (QApplication::activeWindow() != top) {
        top->activateWindow();
        if (!QTest::qWaitForWindowActive(top) ||
            !waitUntil([top] { return QApplication::activeWindow() == top; })) {
            return {QStringLiteral("the window could not take the keyboard focus for a walk with Tab")};
        }
    }
    // Tab scrolls the controls it reaches into sight; the picture's scroll positions come back afterwards.
    QList<std::pair<QPointer<QScrollBar>, int>> scrolls;
    for (QScrollBar* bar : window.findChildren<QScrollBar*>()) scrolls.append({bar, bar->value()});
    const QPointer<QWidget> before = QApplication::focusWidget();
    // The walk starts in the layer it walks: focus left in a sheet that is closing would keep Tab there.
    if (before && (root == &window ? screenLayerOf(before, &window) != &window : !root->isAncestorOf(before))) {
        before->clearFocus();
    }

    QList<QWidget*> reached;
    // Twice around every stop is enough to see the cycle close.
    for (qsizetype i = 0; i < 2 * focusable.size() + 2; ++i) {
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from ? from : root, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now) return {QStringLiteral("Tab from %1 leaves the window without focus")
                              .arg(from ? screenCheckName(from, &window) : QStringLiteral("nowhere"))};
        if (now == from && reached.contains(now)) break;
        if (!reached.isEmpty() && now == reached.front() && reached.size() > 1) break;
        if (!reached.contains(now)) reached.append(now);
    }

    QStringList faults;
    for (const QWidget* w : std::as_const(focusable)) {
        if (!reached.contains(w) && !screenReachedInGroup(w, reached)) {
            faults << QStringLiteral("Tab never reaches %1").arg(screenCheckName(w, &window));
        }
    }
    if (before) {
        before->setFocus(Qt::OtherFocusReason);
    } else if (QWidget* f = QApplication::focusWidget()) {
        f->clearFocus();
    }
    for (const auto& [bar, value] : scrolls) {
        if (bar) bar->setValue(value);
    }
    return faults;
}

void expectSoundScreen(QWidget& window, const QString& what) {
    QStringList faults = layoutFaults(window);
    faults += tabFaults(window);
    for (const QString& fault : std::as_const(faults)) ADD_FAILURE() << what.toStdString() << ": " << fault.toStdString();
}

void saveCheckedScreenshot(QWidget& window, const QString& path) {
    // Layouts that a resize or a change asked for are done first, as they are before the window paints.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QImage image = window.grab().toImage();
    ASSERT_FALSE(image.isNull()) << path.toStdString();
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    expectSoundScreen(window, QFileInfo(path).completeBaseName());
}

}  // namespace tvl::test
