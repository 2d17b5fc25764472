/*
 * Shows a bordered banner with a fixed message and the text of the first error handed to it, and
 * hides itself when there is none. setErrors drives it: it picks the error, calls build() the
 * first time one turns up, then fills the detail text. The inner widgets stay null until then and
 * are kept for later errors, so code that touches them must allow for a banner that has had
 * nothing to show.
 */
#include "platform/ui/load_failure.h"

#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/theme_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tvl {

namespace {

// The bordered block; painted here so its colours follow the theme.
class Box final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        const TvlPalette& p = tvlPalette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(p.danger, 1));
        painter.setBrush(p.surface);
        // Moved in by half the pen's width, so the 1 px line falls on whole pixels and is not cut
        // off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

}  // namespace

TvlLoadFailure::TvlLoadFailure(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loadFailure"));
    // Screens make the banner whether or not anything fails; its box is made with the first failure to show.
    setVisible(false);
}

void TvlLoadFailure::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 12);
    box_ = new Box(this);
    outer->addWidget(box_);
    auto* column = new QVBoxLayout(box_);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    auto* row = new QHBoxLayout();
    row->setSpacing(4);
    icon_ = new QLabel(box_);
    icon_->setFixedSize(18, 18);
    message_ = new QLabel(
        QStringLiteral("Some of this screen could not be read, so parts of it may look empty when they are not."),
        box_);
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setObjectName(QStringLiteral("loadFailureMessage"));
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addWidget(message_, 1);
    column->addLayout(row);
    detail_ = new QLabel(box_);
    detail_->setTextFormat(Qt::PlainText);
    detail_->setWordWrap(true);
    detail_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    detail_->setObjectName(QStringLiteral("loadFailureDetail"));
    column->addWidget(detail_);
    // restyle() uses the icon and both labels without checks, so it is connected and called only
    // once they exist.
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, &TvlLoadFailure::restyle);
    restyle();
}

void TvlLoadFailure::setErrors(const QList<std::optional<QString>>& errors) {
    shown_.reset();
    for (const auto& e : errors) {
        // The first error in list order wins: nothing, "a", "b" shows "a". An empty string still
        // counts as an error and shows the banner with a blank detail.
        if (e) {
            shown_ = *e;
            break;
        }
    }
    if (shown_ && !box_) build();
    // Null as long as no error has come; once built, it is emptied when the errors clear.
    if (detail_) detail_->setText(shown_.value_or(QString()));
    // Hidden widgets take no space in a layout, which is the empty box of no errors.
    setVisible(shown_.has_value());
}

void TvlLoadFailure::restyle() {
    const TvlPalette& p = tvlPalette();
    const ThemeHost& host = ThemeHost::instance();
    message_->setFont(host.font(host.text().bodySmall));
    detail_->setFont(host.font(host.text().labelSmall));
    setTextColour(*message_, p.text);
    setTextColour(*detail_, p.textMuted);
    icon_->setPixmap(iconPixmap(icon(u"error_outline"), p.danger, 18, devicePixelRatioF()));
    update();
}

}  // namespace tvl
