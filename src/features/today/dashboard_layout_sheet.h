#pragma once

// The sheet in which the user arranges the Today screen: drag a card by its handle (or move it with the arrow keys
// while the handle has the focus), switch cards off, save, or go back to the default. Nothing is written before
// Save or "Back to the default"; the last card that is on cannot be switched off.

#include "data/repositories/dashboard/dashboard_repository.h"
#include "platform/ui/consumer_widget.h"
#include "platform/ui/overlay_host.h"

#include <QPointer>

#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tvl {

class IconButton;
class SwitchRow;
class TvlButton;

BottomSheet* showDashboardLayoutSheet(QWidget* context, ProviderScope& scope);

class DashboardLayoutSheet final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit DashboardLayoutSheet(ProviderScope& scope, QWidget* parent = nullptr);

    void setSheet(BottomSheet* sheet) { sheet_ = sheet; }
    // The layout shown now: the user's working copy once they changed something, else the stored one.
    std::optional<DashboardLayout> shownLayout();
    // Moves the entry at `from` to `to` in the working copy, as a drop there does.
    void moveEntry(int from, int to);

protected:
    void rebuild() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Row {
        DashboardCard card;
        QWidget* frame;
        IconButton* handle;
        SwitchRow* toggle;
    };
    Row& rowFor(DashboardCard card);
    int indexOf(DashboardCard card);
    void setEnabledFor(DashboardCard card, bool enabled);
    void save();
    void backToDefault();
    void closeSheet();
    void fitListHeight();
    void dragTo(int y);

    std::optional<DashboardLayout> working_;
    QList<Row> rows_;
    QPointer<BottomSheet> sheet_;
    QWidget* waiting_ = nullptr;
    QWidget* content_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QLabel* lastOnNote_ = nullptr;
    TvlButton* defaults_ = nullptr;
    TvlButton* cancel_ = nullptr;
    TvlButton* save_ = nullptr;
    std::optional<DashboardCard> dragging_;
};

}  // namespace tvl
