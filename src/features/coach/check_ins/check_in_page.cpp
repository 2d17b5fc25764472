/*
 * Gives the check-in pages their common frame: an app bar handed to the page base, a back arrow
 * settled on each show, and Escape tried as a pop before the base sees the key. A separate helper
 * ties a line edit to a message label.
 */
#include "features/coach/check_ins/check_in_page.h"

#include "features/common/page_navigation.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/labels.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace tvl {

void capCheckInLine(QLineEdit& field, QLabel& message) {
    constexpr int limit = kCheckInLineLimit;
    field.setMaxLength(limit);
    followTextStyle(message, &TvlTextTheme::bodySmall, &TvlPalette::textMuted);
    reserveMessageLine(message);
    const auto show = [&field, &message] {
        message.setText(field.text().length() >= limit ? QStringLiteral("At most %1 characters.").arg(limit)
                                                       : QString());
    };
    // The label is the connection's context, so the connection ends with it and the captured
    // reference is not used after the label is gone.
    QObject::connect(&field, &QLineEdit::textChanged, &message, show);
    // A field filled beforehand with 160 characters shows its message at once.
    show();
}

CheckInPage::CheckInPage(ProviderScope& scope, const QString& name, const QString& title, QWidget* parent)
    : StatePage(scope, name, new AppBar(title), &TvlTextTheme::bodyMedium, parent) {
    appBar_ = static_cast<AppBar*>(topBar());
    appBar_->setObjectName(name + QStringLiteral("AppBar"));
}

CheckInPage::~CheckInPage() = default;

void CheckInPage::leave() { popPage(this); }

QLabel* CheckInPage::pageText(const QString& text, const QString& name, TextStyleRole style, ColorRole colour) {
    QLabel* label = plainLabel(text, this, name);
    label->setWordWrap(true);
    followTextStyle(*label, style, colour);
    return label;
}

void CheckInPage::showEvent(QShowEvent* event) {
    StatePage::showEvent(event);
    // Whether the page is pushed is not settled in the constructor, since openCheckIn pushes it
    // afterwards.
    showBackWhenPushed(this, appBar_);
}

void CheckInPage::keyPressEvent(QKeyEvent* event) {
    if (!popOnEscape(this, event)) StatePage::keyPressEvent(event);
}

}  // namespace tvl
