#pragma once

// A row of two to five options joined in one pill; one of them selected, or any number in multi-select mode.

#include "platform/ui/icons.h"

#include <QWidget>

namespace tvl {

class SegmentedButton final : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedButton(QWidget* parent = nullptr);

    // Appends a segment (object name "segment_<index>") and returns its index. No segment starts selected.
    int addSegment(const QString& label, TvlIcon glyph = {});
    int count() const { return static_cast<int>(segments_.size()); }
    QString label(int index) const;

    // Multi-select lets any number of segments be selected; switching to single-select keeps the first one.
    void setMultiSelect(bool multi);
    bool isMultiSelect() const { return multi_; }

    // Single-select: `index` becomes the one selected segment (-1 or `selected` false on it clears the selection).
    // Multi-select: adds `index` to the selection or takes it out. changed() follows any actual change.
    void setSelected(int index, bool selected = true);
    bool isSelected(int index) const;
    // The first selected segment, or -1.
    int selectedIndex() const;
    QList<int> selectedIndexes() const;
    // The segment the keyboard is on (Left / Right move it, Space or Enter select it).
    int currentIndex() const { return current_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int baseHeight = 40;

Q_SIGNALS:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Segment {
        QString label;
        TvlIcon glyph;
        bool selected = false;
        QWidget* hit = nullptr;  // the invisible button that takes the clicks
    };
    void activate(int index);  // as the user picks it
    int segmentWidth() const;
    QRect segmentRect(int index) const;
    void placeSegments();
    void syncHits();

    QList<Segment> segments_;
    int current_ = 0;
    bool multi_ = false;
};

}  // namespace tvl
