#pragma once

// The small spaced capitals heading a group of rows or cards. The caller writes the text in capitals: the kit does
// not change case, so translations keep control of it.

#include "platform/ui/text_style.h"

namespace tvl {

class SectionLabel : public TextLabel {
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
