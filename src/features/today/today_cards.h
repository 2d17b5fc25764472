#pragma once

// The summary cards of the Today screen. Every card is a view of its own over the providers of one area: it shows
// a skeleton until its first value has come, then its figures, and rebuilds on its own whenever one of them emits.
// A card with nothing to show (no medication due, no body-weight track, no open goal) hides itself; the screen
// keeps the gap after it.

#include "data/repositories/dashboard/dashboard_repository.h"
#include "features/today/today_screen.h"
#include "platform/ui/consumer_widget.h"

#include <functional>
#include <memory>

class QVBoxLayout;

namespace tvl {

class ElidedLabel;
class TvlButton;
class TvlCard;

class TodayCardView : public ConsumerWidget {
    Q_OBJECT
public:
    TodayCardView(DashboardCard card, ProviderScope& scope, std::shared_ptr<const TodayHooks> hooks,
                  QWidget* parent = nullptr);
    ~TodayCardView() override;

    DashboardCard card() const { return card_; }
    // Whether the skeleton stands in for the body (the card's first value has not come yet).
    bool showsSkeleton() const { return waiting_; }
    // Whether the card has something to show; one without draws nothing.
    bool hasContent() const { return hasContent_; }
    TvlCard* frame() const { return frame_; }
    // The card's button at the end of its title row, or nullptr when it has none now.
    TvlButton* actionButton() const;

    // Redoes the texts that depend on the time of day (an open workout's running time).
    void refreshTimes() { scheduleRebuild(); }

protected:
    void showEvent(QShowEvent* event) override;
    void setTitle(const QString& title);
    // The button at the end of the title row; set up once, shown with setAction.
    TvlButton* makeAction(const QString& text, bool filled);
    // Shows `button` as the action (none hides every action) and makes a tap on the card run `tap` (none: a tap
    // does nothing and the card takes no focus).
    void setAction(TvlButton* button, std::function<void()> tap = {});
    QVBoxLayout* body() const { return bodyLayout_; }
    void showSkeleton(bool loading);
    void setHasContent(bool content);
    // Pushes `page` on the page stack holding the screen; without one the page is dropped.
    void push(QWidget* page);
    const TodayHooks& hooks() const { return *hooks_; }

private:
    void makeSkeleton();

    DashboardCard card_;
    std::shared_ptr<const TodayHooks> hooks_;
    TvlCard* frame_ = nullptr;
    ElidedLabel* title_ = nullptr;
    QList<TvlButton*> actions_;
    QWidget* skeleton_ = nullptr;  // made once the card shows while it waits
    bool waiting_ = true;  // for the card's first value, or for a new one that replaces it
    QWidget* bodyWidget_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    std::function<void()> tap_;
    bool hasContent_ = true;
};

// The view of `card`; nullptr for a card this build cannot show yet (goals).
TodayCardView* makeTodayCard(DashboardCard card, ProviderScope& scope, std::shared_ptr<const TodayHooks> hooks,
                             QWidget* parent = nullptr);

}  // namespace tvl
