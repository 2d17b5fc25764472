#pragma once

// A one-line plain-text label in a style and colour of the theme that cuts its text with an ellipsis when it has
// less room than the text needs; the whole text is then its tool tip. It asks for little width, so a row of it and
// a few controls never pushes the controls out of a narrow window.

#include "platform/ui/text_measure.h"
#include "platform/ui/text_style.h"

#include <QLabel>

namespace tvl {

class ElidedLabel final : public QLabel {
    Q_OBJECT
public:
    ElidedLabel(const QString& text, TextStyleRole style, ColorRole color, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    // Whether the text shown now is cut.
    bool isElided() const { return text() != full_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refit();

    QString full_;
    bool placed_ = false;  // whether the label has had its first resize
    TextMeasure fullWidth_{&textWidth};  // the width the whole text needs, asked for at every layout pass
};

}  // namespace tvl
