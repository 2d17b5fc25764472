#pragma once

// A wrapped plain-text label in a style and colour of the theme that shows at most a given number of lines and cuts
// the last one with an ellipsis when the text needs more; the whole text is then its tool tip. It asks for little
// width (a word longer than the line is broken anywhere), so a long name never widens the row it stands in.

#include "platform/ui/text_style.h"

#include <QLabel>

namespace tvl {

class ClampedLabel final : public QLabel {
    Q_OBJECT
public:
    ClampedLabel(const QString& text, int maxLines, TextStyleRole style, ColorRole color, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    // Whether the text shown now is cut.
    bool isElided() const { return elided_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The lines the text takes at `width`, at most maxLines_, the last one cut when more would follow.
    QStringList linesFor(int width, bool* cut = nullptr) const;
    void refit();

    QString full_;
    int maxLines_;
    bool elided_ = false;
};

}  // namespace tvl
