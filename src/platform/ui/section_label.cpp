#include "platform/ui/section_label.h"

#include "platform/ui/theme_host.h"

namespace tvl {

namespace {

QString cssColor(const QColor& c) {
    if (c.alpha() == 255) return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

QColor toneColor(SectionLabel::Tone tone) {
    const TvlPalette& p = tvlPalette();
    switch (tone) {
        case SectionLabel::Tone::muted: return p.textMuted;
        case SectionLabel::Tone::subtle: return p.textSubtle;
        case SectionLabel::Tone::accent: return p.accent;
        case SectionLabel::Tone::text: return p.text;
    }
    return p.textMuted;
}

}  // namespace

void applyTextStyle(QLabel& label, const TvlTextStyle& style, const QColor& color) {
    const QFont font = ThemeHost::instance().font(style);
    const QString sheet = QStringLiteral("QLabel { font-family: \"%1\"; font-size: %2px; font-weight: %3; color: %4; "
                                         "background: transparent; }")
                              .arg(font.family())
                              .arg(font.pixelSize())
                              .arg(style.weight)
                              .arg(cssColor(color));
    if (label.styleSheet() != sheet) label.setStyleSheet(sheet);
    label.setFont(font);
}

SectionLabel::SectionLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    restyle();
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        restyle();
        updateGeometry();
        update();
    });
}

void SectionLabel::setTone(Tone tone) {
    if (tone_ == tone) return;
    tone_ = tone;
    restyle();
}

void SectionLabel::restyle() {
    const QColor color = toneColor(tone_);
    applyTextStyle(*this, TvlTypography::sectionLabel(color), color);
}

}  // namespace tvl
