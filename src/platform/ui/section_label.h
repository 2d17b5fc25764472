#pragma once

// The small spaced capitals heading a group of rows or cards. The caller writes the text in capitals: the kit does
// not change case, so translations keep control of it.

#include "core/theme/tvl_typography.h"

#include <QLabel>

namespace tvl {

// Gives `label` the font and colour of `style`. The application style sheet sets family, size and weight on every
// widget and would win over QWidget::setFont, so those go into the label's own sheet; the letter spacing, which a
// sheet cannot express, goes into its font. Sizes follow the current text scale; call again after
// ThemeHost::changed.
void applyTextStyle(QLabel& label, const TvlTextStyle& style, const QColor& color);

class SectionLabel : public QLabel {
    Q_OBJECT
public:
    enum class Tone { muted, subtle, accent, text };

    explicit SectionLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setTone(Tone tone);
    Tone tone() const { return tone_; }

private:
    void restyle();

    Tone tone_ = Tone::muted;
};

}  // namespace tvl
