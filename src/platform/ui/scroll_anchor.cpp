#include "platform/ui/scroll_anchor.h"

#include "platform/ui/theme_host.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace tvl {

namespace {

class ScrollAnchor final : public QObject {
public:
    explicit ScrollAnchor(QScrollArea& area) : QObject(&area), area_(&area) {
        connect(&ThemeHost::instance(), &ThemeHost::aboutToChange, this, &ScrollAnchor::remember);
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
            // The labels take their new fonts now; their sizes only settle once the pending layouts have run.
            QTimer::singleShot(0, this, &ScrollAnchor::restore);
        });
    }

private:
    void remember() {
        anchor_ = nullptr;
        QWidget* page = area_->widget();
        if (!page || area_->verticalScrollBar()->value() == 0) return;
        const int top = area_->verticalScrollBar()->value();
        QWidget* focused = area_->window()->focusWidget();
        if (focused && page->isAncestorOf(focused) && focused->isVisible()) {
            const int y = focused->mapTo(page, QPoint(0, 0)).y();
            if (y + focused->height() > top && y < top + area_->viewport()->height()) {
                anchor_ = focused;
                fraction_ = 0;
                inView_ = y - top;
                return;
            }
        }
        // The deepest widget at (or, over a gap between cards, just below) the top edge of the view, and how far
        // into it the edge falls.
        QWidget* at = nullptr;
        for (int dy = 0; !at && dy < area_->viewport()->height(); dy += 4) {
            at = page->childAt(page->width() / 2, top + dy);
        }
        if (!at) return;
        const int y = at->mapTo(page, QPoint(0, 0)).y();
        anchor_ = at;
        fraction_ = at->height() > 0 ? double(top - y) / at->height() : 0;
        inView_ = 0;
    }

    void restore() {
        if (!anchor_ || !area_->widget()) return;
        const int y = anchor_->mapTo(area_->widget(), QPoint(0, 0)).y();
        area_->verticalScrollBar()->setValue(y + static_cast<int>(fraction_ * anchor_->height()) - inView_);
        anchor_ = nullptr;
    }

    QPointer<QScrollArea> area_;
    QPointer<QWidget> anchor_;
    double fraction_ = 0;
    int inView_ = 0;
};

}  // namespace

void keepScrollPlace(QScrollArea& area) { new ScrollAnchor(area); }

}  // namespace tvl
