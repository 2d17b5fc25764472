#pragma once

// The bar across the top of a page: the page's title on the left, icon actions on the right, a hairline under it.

#include "platform/ui/icons.h"

#include <QList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace tvl {

class AppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int minHeight = 64;

    explicit AppBar(const QString& title = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return title_; }

    // Adds an icon button after the actions added before (the first added ends up leftmost of the group at the
    // right end). `onTrigger` runs on click; an exception it throws is caught and logged. The bar owns the button.
    QToolButton* addAction(TvlIcon glyph, const QString& tooltip, std::function<void()> onTrigger);
    void clearActions();
    // Puts `widget` (a text button, say) at the right end, after the icon actions. The bar owns it; clearActions
    // leaves it.
    void addTrailingWidget(QWidget* widget);
    // Puts a back arrow (tooltip "Back") before the title, for a page pushed over another; `onBack` runs on click.
    // A second call only replaces what the arrow does.
    QToolButton* setBackAction(std::function<void()> onBack);
    QToolButton* backButton() const { return back_; }
    const QList<QToolButton*>& actionButtons() const { return actions_; }

    // 64 at the normal text size, taller only when a large text scale needs it.
    static int barHeight();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    QString title_;
    QLabel* titleLabel_ = nullptr;
    QHBoxLayout* actionsLayout_ = nullptr;
    QList<QToolButton*> actions_;
    QToolButton* back_ = nullptr;
    std::function<void()> onBack_;
};

}  // namespace tvl
