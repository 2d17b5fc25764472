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
    // The tile owns the widget; one set before is deleted, nullptr removes it.
    void setTrailing(QWidget* widget);
    QWidget* trailing() const { return trailing_; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    TvlIcon leading_;
    QWidget* iconView_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    QPointer<QWidget> trailing_;
    ClickTracker* clicks_ = nullptr;
};

}  // namespace tvl
