#pragma once

// A measure of one text in one font, taken again only when the text or the font differs from the last one it was
// taken for. A widget that layouts ask for its size on every pass shapes its label once rather than on every pass.

#include <QFont>
#include <QString>

namespace tvl {

class TextMeasure {
public:
    using Measure = int (*)(const QFont& font, const QString& text);
    explicit TextMeasure(Measure measure) : measure_(measure) {}

    int of(const QFont& font, const QString& text) const {
        if (!valid_ || text != text_ || font != font_) {
            value_ = measure_(font, text);
            text_ = text;
            font_ = font;
            valid_ = true;
        }
        return value_;
    }

private:
    Measure measure_;
    mutable QString text_;
    mutable QFont font_;
    mutable int value_ = 0;
    mutable bool valid_ = false;
};

}  // namespace tvl
