/*
 * Keeps a heading's font and colour in step with its tone and the theme. restyle() is the one
 * place that turns tone_ into a style; the constructor, setTone() and the theme signal go through
 * it.
 */
#include "platform/ui/section_label.h"

#include "platform/ui/theme_host.h"

namespace tvl {

namespace {

QColor toneColor(SectionLabel::Tone tone) {
    const TvlPalette& p = tvlPalette();
    switch (tone) {
        case SectionLabel::Tone::muted: return p.textMuted;
        case SectionLabel::Tone::subtle: return p.textSubtle;
        case SectionLabel::Tone::accent: return p.accent;
        case SectionLabel::Tone::text: return p.text;
    }
    // Reached only by a value outside the enum, which gets the default tone's colour.
    return p.textMuted;
}

}  // namespace

SectionLabel::SectionLabel(const QString& text, QWidget* parent) : TextLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    restyle();
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        restyle();
        // The new font may need another size, so the layout has to ask again.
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
