#include "platform/ui/text_style.h"

#include "platform/ui/theme_host.h"

#include <QFontMetricsF>
#include <QLabel>

#include <cmath>

namespace tvl {

namespace {

const QString kFollowerName = QStringLiteral("textStyleFollower");

// Kept as the label's child: the roles it follows and the one connection that restyles it.
class TextStyleFollower final : public QObject {
public:
    TextStyleFollower(QLabel& label, TextStyleRole style, ColorRole color, std::optional<ColorRole> disabled)
        : QObject(&label), label_(label) {
        setObjectName(kFollowerName);
        set(style, color, disabled);
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, &TextStyleFollower::restyle);
    }

    void set(TextStyleRole style, ColorRole color, std::optional<ColorRole> disabled) {
        style_ = style;
        color_ = color;
        disabled_ = disabled;
        restyle();
    }

private:
    void restyle() {
        const TvlPalette& p = tvlPalette();
        std::optional<QColor> disabled;
        if (disabled_) disabled = p.**disabled_;
        applyTextStyle(label_, tvlText().*style_, p.*color_, disabled);
    }

    QLabel& label_;
    TextStyleRole style_;
    ColorRole color_;
    std::optional<ColorRole> disabled_;
};

}  // namespace

void applyTextStyle(QLabel& label, const TvlTextStyle& style, const QColor& color,
                    const std::optional<QColor>& disabledColor) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, color);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, color);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledColor.value_or(color));
    label.setPalette(palette);
    const QFont font = ThemeHost::instance().font(style);
    if (label.font() != font) label.setFont(font);
}

void followTextStyle(QLabel& label, TextStyleRole style, ColorRole color, std::optional<ColorRole> disabledColor) {
    // Found by name: the follower has no meta-object of its own for findChild to tell it apart by.
    if (QObject* found = label.findChild<QObject*>(kFollowerName, Qt::FindDirectChildrenOnly)) {
        static_cast<TextStyleFollower*>(found)->set(style, color, disabledColor);
    } else {
        new TextStyleFollower(label, style, color, disabledColor);
    }
}

int textWidth(const QFont& font, const QString& text) {
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 1;
}

StyledLabel::StyledLabel(const QString& text, Style style, Role color, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
    // Dimmed when disabled, as plain labels are.
    followTextStyle(*this, style, color, &TvlPalette::textSubtle);
}

}  // namespace tvl
