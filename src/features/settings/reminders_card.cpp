/*
 * Builds a card that holds nothing but one fixed label, so the settings screen never has to pass
 * it stored values after making it.
 */
#include "features/settings/reminders_card.h"

#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tvl {

RemindersCard::RemindersCard(QWidget* parent) : TvlCard(parent) {
    setObjectName(QStringLiteral("remindersCard"));
    text_ = new QLabel(QStringLiteral("Reminders are available on Android. This build of the desktop app does not "
                                      "schedule them, so they are not offered here rather than shown as switches "
                                      "that would do nothing."),
                       this);
    text_->setObjectName(QStringLiteral("remindersText"));
    text_->setTextFormat(Qt::PlainText);
    // The settings page has no horizontal scroll bar, so without wrapping the end of this long
    // text would be cut off.
    text_->setWordWrap(true);
    contentLayout()->addWidget(text_);
    followTextStyle(*text_, &TvlTextTheme::labelSmall, &TvlPalette::textMuted);
}

}  // namespace tvl
