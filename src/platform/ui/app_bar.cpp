#include "platform/ui/app_bar.h"

#include "platform/log_failure.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <exception>

namespace tvl {

namespace {

constexpr int kLeftPad = 16;
constexpr int kTrailingGap = 4;

// Shows the whole title when it fits and an elided one when it does not, instead of pushing the actions out.
class TitleLabel final : public QLabel {
public:
    explicit TitleLabel(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setObjectName(QStringLiteral("appBarTitle"));
    }
    void setFullText(const QString& text) {
        full_ = text;
        setAccessibleName(text);
        refit();
    }
    void refit() {
        // As QFontMetrics::elidedText decides, from the kept measure: a title that fits, or of one character, stays
        // whole. Only a cut (or a title with length variants) is worked out afresh.
        const int room = std::max(0, width());
        const bool fits = !full_.contains(QChar(0x9c)) &&
                          (full_.size() <= 1 || fullAdvance_.of(font(), full_) <= room * kUnits);
        setText(fits ? full_ : fontMetrics().elidedText(full_, Qt::ElideRight, room));
    }
    QSize sizeHint() const override {
        // QLabel works its height out anew (shaping the text) whenever its kept hints were dropped, which polishing
        // and every style or font event do while the window is built: the height stands while font and text do.
        const int height = shownHeight_.of(font(), text(), [this](const QFont&, const QString&) {
            return QLabel::sizeHint().height();
        });
        return {(fullAdvance_.of(font(), full_) + kUnits / 2) / kUnits, height};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        refit();
    }

private:
    // The whole title's advance in 64ths of a pixel, as the text engine sums it: the layouts ask for the bar's size
    // several times while a window is built, and each answer would shape the title again.
    static constexpr int kUnits = 64;
    static int advanceUnits(const QFont& font, const QString& text) {
        return static_cast<int>(std::lround(QFontMetricsF(font).horizontalAdvance(text) * kUnits));
    }
    QString full_;
    TextMeasure fullAdvance_{&advanceUnits};
    TextMeasure shownHeight_;
};

}  // namespace

AppBar::AppBar(const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    // The bottom pixel is the hairline, painted by the bar itself.
    row->setContentsMargins(kLeftPad, 0, kTrailingGap, 1);
    row->setSpacing(8);
    titleLabel_ = new TitleLabel(this);
    row->addWidget(titleLabel_, 1);
    actionsLayout_ = new QHBoxLayout;
    actionsLayout_->setContentsMargins(0, 0, 0, 0);
    actionsLayout_->setSpacing(0);
    row->addLayout(actionsLayout_);
    restyle();
    setTitle(title);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        restyle();
        updateGeometry();
        update();
    });
}

void AppBar::setTitle(const QString& title) {
    title_ = title;
    static_cast<TitleLabel*>(titleLabel_)->setFullText(title);
}

QToolButton* AppBar::addAction(TvlIcon glyph, const QString& tooltip, std::function<void()> onTrigger) {
    auto* button = new IconButton(glyph, tooltip, this);
    button->setObjectName(QStringLiteral("appBarAction_%1").arg(actions_.size()));
    actionsLayout_->addWidget(button);
    actions_.append(button);
    if (onTrigger) {
        connect(button, &QToolButton::clicked, this, [onTrigger = std::move(onTrigger)] {
            // The tooltip is not logged either: a caller may build it from a name.
            try {
                onTrigger();
            } catch (const std::exception& e) {
                logFailure("App bar action", e);
            } catch (...) {
                logFailure("App bar action");
            }
        });
    }
    return button;
}

QToolButton* AppBar::setBackAction(std::function<void()> onBack) {
    onBack_ = std::move(onBack);
    if (back_) return back_;
    back_ = new IconButton(icon(u"arrow_back"), QStringLiteral("Back"), this);
    back_->setObjectName(QStringLiteral("appBarBack"));
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->insertWidget(0, back_);
    // The arrow sits where the left padding was, so the title moves over by the arrow alone.
    row->setContentsMargins(kTrailingGap, 0, kTrailingGap, 1);
    connect(back_, &QToolButton::clicked, this, [this] {
        try {
            if (onBack_) onBack_();
        } catch (const std::exception& e) {
            logFailure("App bar back", e);
        } catch (...) {
            logFailure("App bar back");
        }
    });
    updateGeometry();
    return back_;
}

void AppBar::addTrailingWidget(QWidget* widget) {
    widget->setParent(this);
    actionsLayout_->addWidget(widget);
}

void AppBar::clearActions() {
    for (QToolButton* b : actions_) {
        // Deleted later: an action may clear the bar from its own click.
        actionsLayout_->removeWidget(b);
        b->hide();
        b->setObjectName(QString());
        b->deleteLater();
    }
    actions_.clear();
}

int AppBar::barHeight() {
    return std::max(minHeight, ThemeHost::instance().lineHeight(tvlText().titleLarge) + 38);
}

QSize AppBar::sizeHint() const {
    const int actionsWidth = static_cast<int>(actions_.size() + (back_ ? 1 : 0)) * IconButton::sidePx();
    return {kLeftPad + titleLabel_->sizeHint().width() + 8 + actionsWidth + kTrailingGap, barHeight()};
}

QSize AppBar::minimumSizeHint() const {
    const int actionsWidth = static_cast<int>(actions_.size() + (back_ ? 1 : 0)) * IconButton::sidePx();
    return {kLeftPad + actionsWidth + kTrailingGap, barHeight()};
}

void AppBar::paintEvent(QPaintEvent*) {
    const TvlPalette& p = tvlPalette();
    QPainter painter(this);
    painter.fillRect(rect(), p.background);
    painter.fillRect(QRect(0, height() - 1, width(), 1), p.border);
}

void AppBar::restyle() {
    const TvlTextStyle& style = tvlText().titleLarge;
    applyTextStyle(*titleLabel_, style, tvlPalette().text);
    static_cast<TitleLabel*>(titleLabel_)->refit();
    setFixedHeight(barHeight());
}

}  // namespace tvl
