#pragma once

// One row of a list or settings page: an icon, a title with an optional subtitle under it, and an optional
// trailing widget (a switch, a value, a chevron). The whole row is one button.

#include "platform/ui/icons.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace tvl {

class ClickTracker;

class ListTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int radius = 6;
    static constexpr int choiceRadius = 10;
    static constexpr int horizontalPadding = 16;
    static constexpr int verticalPadding = 12;

    explicit ListTile(QWidget* parent = nullptr);
    ListTile(TvlIcon leading, const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr);

    // The null icon leaves the text at the left edge.
    void setLeading(TvlIcon glyph);
    TvlIcon leading() const { return leading_; }
    void setTitle(const QString& title);
    QString title() const;
    // An empty subtitle hides the second line.
    void setSubtitle(const QString& subtitle);
    QString subtitle() const;
    // A third line in the faint colour under the subtitle; empty hides it.
    void setDetail(const QString& detail);
    QString detail() const;
    // A choice among tiles: a rounded frame, 2 px in the accent colour on the raised surface while selected and
    // 1 px in the border colour on the surface otherwise; the leading icon is accent-coloured while selected and
    // faint otherwise. The keyboard focus is a ring in the text colour around the frame, apart from it, so focus
    // and choice are told apart; Up and Down (Left and Right too) move the choice to the tile before or after among
    // the choice tiles beside it, as radio buttons do.
    void setChoice(bool choice);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // The tile owns the widget; one set before is deleted, nullptr removes it.
    void setTrailing(QWidget* widget);
    QWidget* trailing() const { return trailing_; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restyle();

    TvlIcon leading_;
    QWidget* iconView_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLabel* detail_ = nullptr;
    bool choice_ = false;
    bool selected_ = false;
    QHBoxLayout* row_ = nullptr;
    QPointer<QWidget> trailing_;
    ClickTracker* clicks_ = nullptr;
};

}  // namespace tvl
