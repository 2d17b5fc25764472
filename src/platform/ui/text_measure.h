#pragma once

// A measure of one text in one font, taken again only when the text or the font differs from the last one it was
// taken for. A widget that layouts ask for its size on every pass shapes its label once rather than on every pass.

#include <QFont>
#include <QString>
#include <QtGlobal>

namespace tvl {

class TextMeasure {
public:
    using Measure = int (*)(const QFont& font, const QString& text);
    explicit TextMeasure(Measure measure) : measure_(measure) {}
    // One that is given its measure where it is asked.
    TextMeasure() = default;

    // Only for one made with its measure.
    int of(const QFont& font, const QString& text) const {
        Q_ASSERT(measure_);
        return of(font, text, measure_);
    }
    // The same taken by `measure` (called with the font and the text), which must measure as it did before.
    template <class F>
    int of(const QFont& font, const QString& text, F&& measure) const {
        if (!valid_ || text != text_ || font != font_) {
            value_ = measure(font, text);
            text_ = text;
            font_ = font;
            valid_ = true;
        }
        return value_;
    }

private:
    Measure measure_ = nullptr;
    mutable QString text_;
    mutable QFont font_;
    mutable int value_ = 0;
    mutable bool valid_ = false;
};

}  // namespace tvl
