#pragma once

// The program's one style: Fusion underneath, with every standard control the screens still use painted from the
// applied theme (input outlines with their focus and error states, check boxes, radio buttons, sliders, menus, tool
// tips, scroll bars, item views, dividers and the push buttons of Qt's own dialogs) and the tooltip delay the
// program keeps. Colours are read from the theme when a control paints, so a theme change needs only a repaint.
//
// Fonts and text colours that a control's size depends on are set on the widget when it is polished: the class's
// text style (inputs, check boxes, menus, tool tips, item views and dialog buttons) and the text roles a label asks
// for with properties (`tvlText` naming a text style, `tvlMuted` or `tvlSubtle` set to true, `tvlRole` of
// "inputLabel", "helper" or "error"). The style sets them again after every theme or text-size change. Other
// properties it reads: `tvlRole` "page" (filled with the window background), "hdivider" and "vdivider" (a line in
// the border colour), and `tvlError` on an input (its outline turns to the danger colour; read when it paints, so
// changing it needs only an update()). Code that sets a role property after the widget was polished polishes it
// again (style()->unpolish(), then style()->polish()).

#include <QProxyStyle>
#include <QSet>

namespace tvl {

class ConventionStyle final : public QProxyStyle {
public:
    ConventionStyle();

    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;

private:
    void restyleFollowers();

    // Widgets given a font or colour of the theme, set again when the theme changes.
    QSet<QWidget*> followers_;
};

// Makes a ConventionStyle the application's style unless it already is; QApplication takes it over.
void installConventionStyle();

}  // namespace tvl
