#pragma once

// The frame of a page over one loaded value: an optional bar on top and under it one of four things, a centred
// progress ring while the value loads, a centred message (the load's error, or that the record is gone), an empty
// state, or the page's scrolling content column (centred, at most 880 wide), with an optional extended floating
// button in the bottom right corner that never covers the end of the column.

#include "platform/ui/consumer_widget.h"
#include "platform/ui/retired_widgets.h"
#include "platform/ui/icons.h"
#include "platform/ui/text_style.h"

#include <QMargins>
#include <QPointer>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace tvl {

class ExtendedFab;

class StatePage : public ConsumerWidget {
    Q_OBJECT
public:
    // Room kept under the content so the floating button does not hide the last card.
    static constexpr int spaceForFab = 112;
    static constexpr int maxContentWidth = 880;

    ~StatePage() override;

    // What the page shows now: "loading", "message", "empty" or "content".
    QString shownState() const;
    QString message() const;
    ExtendedFab* fab() const { return fab_; }
    QWidget* topBar() const { return topBar_; }

protected:
    // The widgets are named after `name` ("<name>Loading", "<name>Message", "<name>Scroll", "<name>Content"); the
    // message is written in `messageStyle`, muted.
    StatePage(ProviderScope& scope, const QString& name, QWidget* topBar, TextStyleRole messageStyle,
              QWidget* parent);

    // The column the content goes in, inside the scroll area: 16 around it and room for the button below, 8
    // between its items, unless set.
    QVBoxLayout* column() const { return column_; }
    void setColumnSpacing(const QMargins& margins, int spacing);
    void setBottomSpace(int px);
    // The widest the content column grows on a wide window (maxContentWidth unless set).
    void setMaxContentWidth(int px);
    // The empty state with 24 around it, centred up and down and given the page's whole width: an EmptyState, which
    // centres its own column.
    void setEmptyPage(QWidget* empty);
    void addFab(TvlIcon glyph, const QString& label, const QString& name);
    // Takes `fab` (made elsewhere) as the page's floating button.
    void setFab(ExtendedFab* fab);
    // Puts `widget` (a row of controls) under the bar, above whatever the page shows; it does not scroll.
    void addAboveStates(QWidget* widget);

    void showLoading();
    void showMessage(const QString& text, bool selectable = true);
    void showEmpty();
    void showContent();
    // For a page that makes its content anew each time: shows `content` (the page takes it) as the column's one
    // item in place of the one shown before, which is retired, and keeps the scroll position.
    void showContent(QWidget* content);

private:
    void keepClearOfFab();

    QWidget* topBar_ = nullptr;
    QStackedLayout* states_ = nullptr;
    QWidget* loadingPage_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* messagePage_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    ExtendedFab* fab_ = nullptr;
    QPointer<QWidget> madeContent_;
};

}  // namespace tvl
