#include "features/coach/billing/billing_page.h"

#include "platform/ui/centred_column.h"

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tvl {

namespace {

constexpr int kBillingColumnWidth = 880;
constexpr int kBillingFabMargin = 16;

class BillingFabPlacer final : public QObject {
public:
    explicit BillingFabPlacer(QWidget* fab) : QObject(fab), fab_(fab) { fab->parentWidget()->installEventFilter(this); }

    void place() {
        const QWidget* page = fab_->parentWidget();
        const QSize hint = fab_->sizeHint();
        fab_->setGeometry(page->width() - hint.width() - kBillingFabMargin,
                          page->height() - hint.height() - kBillingFabMargin, hint.width(), hint.height());
        fab_->raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == fab_->parentWidget() &&
            (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest))
            place();
        return false;
    }

private:
    QWidget* fab_;
};

}  // namespace

void keepFabInCorner(QWidget* fab) { (new BillingFabPlacer(fab))->place(); }

BillingPage makeBillingPage(QWidget* parent, int bottomSpace) {
    BillingPage page;
    page.scroll = new QScrollArea(parent);
    page.scroll->setFrameShape(QFrame::NoFrame);
    page.scroll->setWidgetResizable(true);
    auto* background = new QWidget;
    background->setProperty("tvlRole", QStringLiteral("page"));
    new CentredColumnLayout(background, kBillingColumnWidth, QMargins(16, 16, 16, bottomSpace));
    page.column = new QWidget(background);
    background->layout()->addWidget(page.column);
    page.layout = new QVBoxLayout(page.column);
    page.layout->setContentsMargins(0, 0, 0, 0);
    page.layout->setSpacing(12);
    page.scroll->setWidget(background);
    return page;
}

}  // namespace tvl
