#pragma once

// Chips: compact pill buttons that filter a list, pick one option, stand for an entered value or start an action.

#include "platform/ui/icons.h"

#include <QAbstractButton>

class QButtonGroup;

namespace tvl {

class TvlChip final : public QAbstractButton {
    Q_OBJECT
public:
    // filter: checkable, shows a check mark when selected. choice: checkable, one of a ChipGroup.
    // input: a value with a trailing close mark that asks for its removal. action: a plain button.
    enum class Kind { filter, choice, input, action };

    explicit TvlChip(const QString& text, Kind kind = Kind::filter, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    // A glyph before the label (action and input chips; a selected filter chip shows the check mark instead).
    void setLeadingIcon(TvlIcon glyph);
    TvlIcon leadingIcon() const { return leading_; }
    // Where the close mark of an input chip is, in the chip's coordinates (empty for other kinds).
    QRect closeRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int baseHeight = 32;
    static constexpr int glyphSize = 18;

Q_SIGNALS:
    // The close mark of an input chip was clicked, or Delete / Backspace pressed on it.
    void removeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    // The glyph painted before the label now (the check mark, the leading icon or none).
    TvlIcon shownLeading() const;

    Kind kind_;
    TvlIcon leading_;
    bool pressOnClose_ = false;
};

// Makes choice chips exclusive: checking one unchecks the others, and the checked one stays checked when clicked.
class ChipGroup final : public QObject {
    Q_OBJECT
public:
    explicit ChipGroup(QObject* parent = nullptr);

    void addChip(TvlChip* chip);
    QList<TvlChip*> chips() const { return chips_; }
    // The index of the checked chip in the order added, or -1.
    int checkedIndex() const;
    TvlChip* checkedChip() const;
    void setCheckedIndex(int index);

Q_SIGNALS:
    // The checked chip changed.
    void changed(int index);

private:
    QButtonGroup* group_;
    QList<TvlChip*> chips_;
};

}  // namespace tvl
