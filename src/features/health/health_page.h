#pragma once

// The frame of the health pages: an optional bar on top, and under it one of four things, a centred progress ring
// while the page's value loads, a centred message (selectable), an empty state, or the page's scrolling content,
// with an optional extended floating button in the bottom right corner that never covers the end of the list.

#include "platform/ui/consumer_widget.h"

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace tvl {

class ExtendedFab;

// A page's body in one of four states, with an optional floating button in the bottom right corner that never
// covers the end of the list.
class HealthPage : public ConsumerWidget {
    Q_OBJECT
public:
    static constexpr int spaceForFab = 112;

    // "loading", "message", "empty" or "content".
    QString shownState() const;
    QString message() const;
    ExtendedFab* fab() const { return fab_; }

protected:
    HealthPage(ProviderScope& scope, const QString& name, QWidget* topBar, QWidget* parent);
    QVBoxLayout* column() const { return column_; }
    // The space around the content column (16 on every side and room for the button below, unless set) and
    // between its items (8 unless set).
    void setColumnSpacing(const QMargins& margins, int spacing);
    void setEmpty(QWidget* empty);
    void addFab(const QString& label, const QString& name);
    void showLoading();
    void showMessage(const QString& text);
    void showEmpty();
    void showContent();

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeFab();

    QStackedLayout* states_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* messagePage_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    ExtendedFab* fab_ = nullptr;
};

}  // namespace tvl
