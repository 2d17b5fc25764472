#pragma once

// The coach workspace's first page: the three figures, today's sessions, the to-do list, the next two weeks'
// sessions, the check-ins outstanding and the active clients not seen recently, on one scrolling page.
//
// Each section is its own view over its own providers: the page's first frame holds every section's skeleton, and
// each fills in when its own query answers, so a slow value holds up no other. A section keeps what it showed while
// its value is read again. Rows open the client's page through coachOpeners(); the screen writes only tasks.

#include "platform/reactive/provider_scope.h"

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace tvl {

class PageStack;

class CoachDashboardScreen final : public QWidget {
    Q_OBJECT
public:
    explicit CoachDashboardScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~CoachDashboardScreen() override;

    // The "New task" dialog and the attention rules sheet, as the page's buttons open them.
    void openNewTask();
    void openAttentionRules();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyInset();

    ProviderScope& scope_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
};

// The destination's body: a page stack whose base is the dashboard, so a client's page is pushed over it and Back
// returns to it.
class CoachDashboardDestination final : public QWidget {
    Q_OBJECT
public:
    explicit CoachDashboardDestination(ProviderScope& scope, QWidget* parent = nullptr);
    PageStack* pages() const { return pages_; }
    CoachDashboardScreen* home() const { return home_; }

private:
    PageStack* pages_ = nullptr;
    CoachDashboardScreen* home_ = nullptr;
};

}  // namespace tvl
