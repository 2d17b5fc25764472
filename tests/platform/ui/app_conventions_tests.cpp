#include "platform/ui/app_conventions.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLocale>
#include <QStyle>

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(AppConventions, UsEnglishAndHalfSecondTooltipsWhateverTheMachineSays) {
    const QLocale before;
    const QString sheetBefore = qApp->styleSheet();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    applyAppConventions();

    EXPECT_EQ(QLocale().name(), QStringLiteral("en_US"));
    QCalendarWidget calendar;
    EXPECT_EQ(calendar.firstDayOfWeek(), Qt::Sunday);
    EXPECT_EQ(calendar.locale().toString(QDate(2026, 12, 15), QStringLiteral("MMMM")), QStringLiteral("December"));

    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), kToolTipDelayMs);
    // The theme's style sheet wraps the style; the delay must survive it.
    qApp->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), kToolTipDelayMs);

    qApp->setStyleSheet(sheetBefore);
    QLocale::setDefault(before);
}

}  // namespace
}  // namespace tvl
