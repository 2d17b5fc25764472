#include "platform/ui/app_conventions.h"

#include <QApplication>
#include <QLocale>
#include <QProxyStyle>

namespace tvl {

namespace {

// The platform style with our tooltip delay; a style sheet applied later wraps it and asks it for hints.
class ConventionStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return kToolTipDelayMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

void applyAppConventions() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // QApplication takes the style over; a proxy made without a base wraps the platform's default style.
    if (!dynamic_cast<ConventionStyle*>(QApplication::style())) QApplication::setStyle(new ConventionStyle());
}

}  // namespace tvl
