#pragma once

// The frame the plan and gym pages share: an app bar with a back arrow when the page was pushed over another, and
// under it one of four things, a centred progress ring while the page's value loads, a centred message (the
// load's error, selectable, or that the record is gone), an empty state, or the page's scrolling content, with an
// optional extended floating button in the bottom right corner that never covers the last card.

#include "features/common/keyed_widgets.h"
#include "platform/ui/consumer_widget.h"
#include "platform/ui/icons.h"

#include <QBoxLayout>
#include <QHash>
#include <QList>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace tvl {

class AppBar;
class CircularProgress;
class ExtendedFab;

class TrainingPage : public ConsumerWidget {
    Q_OBJECT
public:
    // Room kept under the content so the floating button does not hide the last card.
    static constexpr int spaceForFab = 112;
    static constexpr int maxContentWidth = 880;

    TrainingPage(ProviderScope& scope, const QString& name, QWidget* parent = nullptr);
    ~TrainingPage() override;

    AppBar* appBar() const { return appBar_; }
    ExtendedFab* fab() const { return fab_; }
    // What the page shows now: "loading", "message", "empty" or "content".
    QString shownState() const;
    QString message() const;

protected:
    // The column the content goes in, inside the scroll area, 16 around it and `bottomSpace` under it.
    QVBoxLayout* contentColumn() const { return column_; }
    void setBottomSpace(int px);
    // The empty state: an icon over a title and a centred text.
    void setEmptyState(const QString& glyphName, const QString& title, const QString& text);
    void addFab(TvlIcon glyph, const QString& label, const QString& name);

    void showLoading();
    void showMessage(const QString& text, bool selectable);
    void showEmpty();
    void showContent();

    // Closes the page when it was pushed; returns whether it did.
    bool leave();

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeFab();

    AppBar* appBar_ = nullptr;
    QStackedLayout* states_ = nullptr;
    CircularProgress* progress_ = nullptr;
    QWidget* loadingPage_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* messagePage_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    QLabel* emptyIcon_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    ExtendedFab* fab_ = nullptr;
};

}  // namespace tvl
