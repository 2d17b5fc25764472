#include "core/theme/tvl_theme.h"

#include <cmath>

namespace tvl {

namespace {

QColor hex(QRgb v) { return QColor::fromRgb(v); }

// Short, for the many colours of the style sheet below.
QString css(const QColor& c) { return cssColor(c); }

}  // namespace

// Letter spacing and line height cannot be expressed in a style sheet; the kit's own controls take them from the
// style itself.
QString fontCss(const TvlTextStyle& s, double scale, bool withColor) {
    QString out = QStringLiteral("font-family: \"%1\"; font-size: %2px; font-weight: %3;")
                      .arg(TvlTypography::fontFamily)
                      .arg(std::max(1L, std::lround(s.size * scale)))
                      .arg(s.weight);
    if (withColor) out += QStringLiteral(" color: %1;").arg(css(s.color));
    return out;
}

QString cssColor(const QColor& c) {
    if (c.alpha() == 255) return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

QColor blendOver(const QColor& color, double opacity, const QColor& base) {
    auto mix = [opacity](int a, int b) { return static_cast<int>(std::lround(a * opacity + b * (1.0 - opacity))); };
    return QColor(mix(color.red(), base.red()), mix(color.green(), base.green()), mix(color.blue(), base.blue()));
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

TvlTheme TvlTheme::fromPalette(const TvlPalette& p) {
    TvlTheme t;
    t.palette_ = p;
    t.text_ = TvlTypography::textTheme(p.text, p.textMuted);
    const bool d = p.isDark;
    TvlColorScheme& s = t.scheme_;
    s.dark = d;
    s.primary = p.accent;
    s.onPrimary = p.onAccent;
    s.primaryContainer = blendOver(p.accent, d ? 0.22 : 0.14, p.surface);
    s.onPrimaryContainer = p.text;
    s.secondary = hex(0xC2C7CE);
    s.onSecondary = hex(d ? 0x0A0B0D : 0x12151A);
    s.secondaryContainer = p.surfaceSunken;
    s.onSecondaryContainer = p.text;
    s.tertiary = p.info;
    s.onTertiary = d ? hex(0x0A0B0D) : QColor(Qt::white);
    s.error = p.danger;
    s.onError = d ? hex(0x0A0B0D) : QColor(Qt::white);
    s.errorContainer = hex(d ? 0x3A1416 : 0xFFE3E3);
    s.onErrorContainer = hex(d ? 0xE8E8E8 : 0x4A0709);
    s.surface = p.surface;
    s.onSurface = p.text;
    s.onSurfaceVariant = p.textMuted;
    s.surfaceContainerLowest = d ? hex(0x06070A) : p.background;
    s.surfaceContainerLow = p.background;
    s.surfaceContainer = p.surface;
    s.surfaceContainerHigh = p.surfaceRaised;
    s.surfaceContainerHighest = p.surfaceRaised;
    s.outline = p.border;
    s.outlineVariant = hex(d ? 0x2B303A : 0xDCE0E6);
    s.shadow = Qt::black;
    s.scrim = Qt::black;
    s.inverseSurface = d ? QColor(Qt::white) : hex(0x14161A);
    s.onInverseSurface = hex(d ? 0x12151A : 0xF3F5F8);
    s.inversePrimary = hex(d ? 0xD40E13 : 0xFC2023);
    return t;
}

QPalette TvlTheme::qtPalette() const {
    const TvlPalette& p = palette_;
    QPalette q;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        q.setColor(g, QPalette::Window, p.background);
        q.setColor(g, QPalette::WindowText, p.text);
        q.setColor(g, QPalette::Base, p.surfaceSunken);
        q.setColor(g, QPalette::AlternateBase, p.surface);
        q.setColor(g, QPalette::Text, p.text);
        q.setColor(g, QPalette::PlaceholderText, p.textSubtle);
        q.setColor(g, QPalette::Button, p.surface);
        q.setColor(g, QPalette::ButtonText, p.text);
        q.setColor(g, QPalette::BrightText, p.onAccent);
        q.setColor(g, QPalette::Highlight, p.accent);
        q.setColor(g, QPalette::HighlightedText, p.onAccent);
        q.setColor(g, QPalette::ToolTipBase, isDark() ? QColor(Qt::white) : hex(0x1C1F25));
        q.setColor(g, QPalette::ToolTipText, hex(isDark() ? 0x12151A : 0xF3F5F8));
        q.setColor(g, QPalette::Link, p.accent);
        q.setColor(g, QPalette::LinkVisited, p.accentStrong);
        q.setColor(g, QPalette::Light, p.borderStrong);
        q.setColor(g, QPalette::Midlight, p.border);
        q.setColor(g, QPalette::Mid, p.border);
        q.setColor(g, QPalette::Dark, p.surfaceSunken);
        q.setColor(g, QPalette::Shadow, Qt::black);
    }
    q.setColor(QPalette::Disabled, QPalette::Window, p.background);
    q.setColor(QPalette::Disabled, QPalette::Base, p.surfaceSunken);
    q.setColor(QPalette::Disabled, QPalette::Button, p.border);
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        q.setColor(QPalette::Disabled, r, p.textSubtle);
    }
    q.setColor(QPalette::Disabled, QPalette::Highlight, p.border);
    q.setColor(QPalette::Disabled, QPalette::HighlightedText, p.textSubtle);
    return q;
}

QString TvlTheme::styleSheet(double scale) const {
    const TvlPalette& p = palette_;
    const TvlTextTheme& t = text_;
    const QString indicator = css(withAlpha(p.accent, isDark() ? 0.22 : 0.14));
    QString s;
    auto rule = [&s](const QString& selector, const QString& body) {
        s += selector + QStringLiteral(" { ") + body + QStringLiteral(" }\n");
    };
    auto f = [scale](const TvlTextStyle& st, bool withColor = true) { return fontCss(st, scale, withColor); };

    // Whole-window defaults. The base font is the application font (bodyMedium), not a style-sheet rule, so that a
    // widget's own setFont() still holds.
    rule(QStringLiteral("QWidget[tvlRole=\"page\"]"), QStringLiteral("background: %1;").arg(css(p.background)));
    rule(QStringLiteral("QLabel"), QStringLiteral("background: transparent;"));
    rule(QStringLiteral("QLabel:disabled"), QStringLiteral("color: %1;").arg(css(p.textSubtle)));

    // Input fields: filled, dense, 12 inside, radius 6; 1-wide border, 2-wide accent when focused, danger on error.
    const QString inputs = QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit, "
                                          "QTimeEdit, QDateTimeEdit, QComboBox");
    rule(inputs, QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 6px; padding: 11px; "
                                "selection-background-color: %4; selection-color: %5; %6")
                     .arg(css(p.surfaceSunken), css(p.text), css(p.border), css(p.accent), css(p.onAccent),
                          f(t.bodyMedium, false)));
    rule(QStringLiteral("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, "
                        "QDoubleSpinBox:focus, QDateEdit:focus, QTimeEdit:focus, QDateTimeEdit:focus, "
                        "QComboBox:focus"),
         QStringLiteral("border: 2px solid %1; padding: 10px;").arg(css(p.accent)));
    rule(QStringLiteral("QLineEdit[tvlError=\"true\"], QTextEdit[tvlError=\"true\"], "
                        "QPlainTextEdit[tvlError=\"true\"]"),
         QStringLiteral("border: 1px solid %1; padding: 11px;").arg(css(p.danger)));
    rule(QStringLiteral("QLineEdit[tvlError=\"true\"]:focus, QTextEdit[tvlError=\"true\"]:focus, "
                        "QPlainTextEdit[tvlError=\"true\"]:focus"),
         QStringLiteral("border: 2px solid %1; padding: 10px;").arg(css(p.danger)));
    rule(QStringLiteral("QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QComboBox:disabled"),
         QStringLiteral("color: %1;").arg(css(p.textSubtle)));
    rule(QStringLiteral("QComboBox::drop-down"), QStringLiteral("border: none; width: 24px;"));
    rule(QStringLiteral("QComboBox QAbstractItemView"),
         QStringLiteral("background: %1; color: %2; border: 1px solid %3; selection-background-color: %4; "
                        "selection-color: %5;")
             .arg(css(p.surfaceRaised), css(p.text), css(p.border), indicator, css(p.text)));
    rule(QStringLiteral("QLabel[tvlRole=\"inputLabel\"]"), f(t.bodyMedium.withColor(p.textMuted)));
    rule(QStringLiteral("QLabel[tvlRole=\"helper\"]"), f(t.bodySmall.withColor(p.textSubtle)));
    rule(QStringLiteral("QLabel[tvlRole=\"error\"]"), f(t.bodySmall.withColor(p.danger)));

    // Push buttons of Qt's own dialogs look like the kit's filled button, which paints itself and is left out
    // (".QPushButton" matches the class itself, not its subclasses); then icon buttons.
    rule(QStringLiteral(".QPushButton"),
         QStringLiteral("background: %1; color: %2; border: none; border-radius: 6px; min-height: 48px; "
                        "min-width: 64px; padding: 0 20px; %3")
             .arg(css(p.accent), css(p.onAccent), f(t.labelLarge, false)));
    rule(QStringLiteral(".QPushButton:hover"), QStringLiteral("background: %1;").arg(css(p.accentStrong)));
    rule(QStringLiteral(".QPushButton:disabled"),
         QStringLiteral("background: %1; color: %2;").arg(css(p.border), css(p.textSubtle)));
    rule(QStringLiteral("QToolButton"),
         QStringLiteral("background: transparent; color: %1; border: none; border-radius: 24px; min-width: 48px; "
                        "min-height: 48px;")
             .arg(css(p.textMuted)));
    rule(QStringLiteral("QToolButton:hover"), QStringLiteral("background: %1;").arg(css(withAlpha(p.text, 0.08))));

    // Check boxes and radio buttons.
    rule(QStringLiteral("QCheckBox, QRadioButton"),
         QStringLiteral("color: %1; spacing: 10px; %2").arg(css(p.text), f(t.bodyMedium, false)));
    // The check box's box and tick are the kit's own drawing (the application style), not a rule here.
    rule(QStringLiteral("QRadioButton::indicator"),
         QStringLiteral("width: 16px; height: 16px; border-radius: 9px; border: 2px solid %1;")
             .arg(css(p.borderStrong)));
    rule(QStringLiteral("QRadioButton::indicator:checked"),
         QStringLiteral("border-color: %1; background: %1;").arg(css(p.accent)));

    // Sliders.
    rule(QStringLiteral("QSlider::groove:horizontal"),
         QStringLiteral("height: 4px; border-radius: 2px; background: %1;").arg(css(p.surfaceSunken)));
    rule(QStringLiteral("QSlider::sub-page:horizontal"),
         QStringLiteral("height: 4px; border-radius: 2px; background: %1;").arg(css(p.accent)));
    rule(QStringLiteral("QSlider::handle:horizontal"),
         QStringLiteral("width: 18px; height: 18px; margin: -7px 0; border-radius: 9px; background: %1;")
             .arg(css(p.accent)));
    rule(QStringLiteral("QSlider::handle:horizontal:hover"),
         QStringLiteral("border: 6px solid %1;").arg(css(withAlpha(p.accent, 0.14))));

    // Tabs.
    rule(QStringLiteral("QTabWidget::pane"), QStringLiteral("border: none;"));
    rule(QStringLiteral("QTabBar"), QStringLiteral("border-bottom: 1px solid %1;").arg(css(p.border)));
    rule(QStringLiteral("QTabBar::tab"),
         QStringLiteral("background: transparent; color: %1; padding: 12px 16px; border: none; "
                        "border-bottom: 2px solid transparent; %2")
             .arg(css(p.textMuted), f(t.labelLarge, false)));
    rule(QStringLiteral("QTabBar::tab:selected"),
         QStringLiteral("color: %1; border-bottom: 2px solid %1;").arg(css(p.accent)));

    // Menus and tool tips.
    rule(QStringLiteral("QMenu"),
         QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 10px; padding: 6px; %4")
             .arg(css(p.surfaceRaised), css(p.text), css(p.border), f(t.bodyMedium, false)));
    rule(QStringLiteral("QMenu::item"), QStringLiteral("padding: 8px 16px; border-radius: 6px;"));
    rule(QStringLiteral("QMenu::item:selected"), QStringLiteral("background: %1;").arg(indicator));
    rule(QStringLiteral("QMenu::separator"),
         QStringLiteral("height: 1px; background: %1; margin: 4px 0;").arg(css(p.border)));
    rule(QStringLiteral("QToolTip"),
         QStringLiteral("background: %1; color: %2; border: none; border-radius: 6px; padding: 8px 12px; %3")
             .arg(isDark() ? QStringLiteral("#ffffff") : QStringLiteral("#1c1f25"),
                  isDark() ? QStringLiteral("#12151a") : QStringLiteral("#f3f5f8"), f(t.bodySmall, false)));

    // Tables and list views.
    rule(QStringLiteral("QTableView, QTreeView, QListView"),
         QStringLiteral("background: transparent; color: %1; border: none; gridline-color: %2; "
                        "selection-background-color: %3; selection-color: %1; %4")
             .arg(css(p.text), css(p.border), indicator, f(t.bodyMedium, false)));
    rule(QStringLiteral("QHeaderView::section"),
         QStringLiteral("background: %1; color: %2; border: none; border-bottom: 1px solid %3; padding: 8px 12px; "
                        "%4")
             .arg(css(p.surfaceSunken), css(p.textMuted), css(p.border), f(t.labelMedium, false)));

    // Dividers and frames.
    rule(QStringLiteral("QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"]"),
         QStringLiteral("color: %1; background: %1; border: none; max-height: 1px;").arg(css(p.border)));
    rule(QStringLiteral("QFrame[tvlRole=\"vdivider\"]"),
         QStringLiteral("background: %1; border: none; min-width: 1px; max-width: 1px;").arg(css(p.border)));
    rule(QStringLiteral("QFrame[tvlRole=\"hdivider\"]"),
         QStringLiteral("background: %1; border: none; min-height: 1px; max-height: 1px;").arg(css(p.border)));
    rule(QStringLiteral("QScrollArea"), QStringLiteral("background: transparent; border: none;"));
    rule(QStringLiteral("QScrollArea > QWidget > QWidget"), QStringLiteral("background: transparent;"));

    // Scroll bars: 8 wide, fully rounded thumb in borderStrong.
    rule(QStringLiteral("QScrollBar:vertical"), QStringLiteral("background: transparent; width: 8px; margin: 0;"));
    rule(QStringLiteral("QScrollBar:horizontal"),
         QStringLiteral("background: transparent; height: 8px; margin: 0;"));
    rule(QStringLiteral("QScrollBar::handle:vertical"),
         QStringLiteral("background: %1; border-radius: 4px; min-height: 32px;").arg(css(p.borderStrong)));
    rule(QStringLiteral("QScrollBar::handle:horizontal"),
         QStringLiteral("background: %1; border-radius: 4px; min-width: 32px;").arg(css(p.borderStrong)));
    rule(QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::add-page, QScrollBar::sub-page"),
         QStringLiteral("background: none; border: none; width: 0; height: 0;"));

    // Progress bars drawn by Qt itself.
    rule(QStringLiteral("QProgressBar"),
         QStringLiteral("background: %1; border: none; border-radius: 2px; max-height: 4px; text-align: center;")
             .arg(css(p.surfaceSunken)));
    rule(QStringLiteral("QProgressBar::chunk"),
         QStringLiteral("background: %1; border-radius: 2px;").arg(css(p.accent)));

    // Text roles for plain labels.
    const std::pair<const char*, const TvlTextStyle*> roles[] = {
        {"displayLarge", &t.displayLarge},   {"displayMedium", &t.displayMedium}, {"displaySmall", &t.displaySmall},
        {"headlineLarge", &t.headlineLarge}, {"headlineMedium", &t.headlineMedium},
        {"headlineSmall", &t.headlineSmall}, {"titleLarge", &t.titleLarge},       {"titleMedium", &t.titleMedium},
        {"titleSmall", &t.titleSmall},       {"bodyLarge", &t.bodyLarge},         {"bodyMedium", &t.bodyMedium},
        {"bodySmall", &t.bodySmall},         {"labelLarge", &t.labelLarge},       {"labelMedium", &t.labelMedium},
        {"labelSmall", &t.labelSmall},
    };
    for (const auto& [name, style] : roles) {
        rule(QStringLiteral("QLabel[tvlText=\"%1\"]").arg(QLatin1String(name)), f(*style));
    }
    rule(QStringLiteral("QLabel[tvlMuted=\"true\"]"), QStringLiteral("color: %1;").arg(css(p.textMuted)));
    rule(QStringLiteral("QLabel[tvlSubtle=\"true\"]"), QStringLiteral("color: %1;").arg(css(p.textSubtle)));
    return s;
}

const TvlPalette& fallbackPalette() {
    static const TvlPalette palette = [] {
        TvlPalette p;
        p.isDark = true;
        p.background = hex(0x0A0B0D);
        p.surface = hex(0x14161A);
        p.surfaceRaised = hex(0x1C1F25);
        p.surfaceSunken = hex(0x06070A);
        p.border = hex(0x2B303A);
        p.borderStrong = hex(0x3C424E);
        p.text = hex(0xF3F5F8);
        p.textMuted = hex(0xAEB6C2);
        p.textSubtle = hex(0x7B8492);
        p.accent = hex(0xFC2023);
        p.accentStrong = hex(0xFF5457);
        p.onAccent = hex(0x0A0B0D);
        p.success = hex(0x3DDC97);
        p.warning = hex(0xF5B84A);
        p.danger = hex(0xFF5457);
        p.info = hex(0x5AA9FF);
        for (QRgb v : {0xFC2023u, 0x5AA9FFu, 0xF5B84Au, 0x3DDC97u, 0xBA85D6u, 0x54D6E0u, 0xFF8FB1u, 0xC2C7CEu}) {
            p.series.append(hex(v));
        }
        for (QRgb v : {0x262B33u, 0x4A4034u, 0x8A5F2Eu, 0xCE7A2Cu, 0xE84A2Bu, 0xFC2023u}) p.heat.append(hex(v));
        return p;
    }();
    return palette;
}

}  // namespace tvl
