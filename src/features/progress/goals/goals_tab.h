#pragma once

// The Goals tab of the Progress screen: the primary profile's goals as cards, open ones only unless "Show achieved"
// is on, a way to the trophy page, and the "New goal" button the Progress screen floats over the tab.

#include "platform/reactive/provider_scope.h"
#include "platform/ui/consumer_widget.h"
#include "profile_tables.g.h"

#include <QDate>

#include <optional>

class QAbstractButton;
class QVBoxLayout;

namespace tvl {

class TvlChip;

// The "Show achieved" switch, shared by every view for as long as the program runs; it starts off, so the tab
// opens on what is still to do.
class ShowAchievedGoals final : public Notifier<bool> {
public:
    bool build(Ref&) override { return false; }
    void set(bool on) { setState(on); }
};
extern const NotifierProvider<ShowAchievedGoals> showAchievedGoalsProvider;

class GoalsTab final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit GoalsTab(ProviderScope& scope, QWidget* parent = nullptr);

    // Pushes the trophy page over the page this tab is on.
    void openTrophies();

protected:
    void rebuild() override;

private:
    void showList(const QList<UserGoal>& goals, bool showAchieved);
    void showMessage(int state, const QString& text);

    TvlChip* showAchieved_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    std::optional<QList<UserGoal>> shown_;
    int state_ = -1;
    bool shownWithAchieved_ = false;
    QDate shownToday_;
    int shownUnits_ = -1;
};

// Opens the goal sheet: empty for a new goal, or filled from `goal` to edit it.
void openGoalSheet(QWidget* from, ProviderScope& scope, std::optional<UserGoal> goal = std::nullopt);

// What the Progress screen puts in its Goals tab and floats over it.
QWidget* makeGoalsTab(ProviderScope& scope, QWidget* parent);
QAbstractButton* makeNewGoalButton(ProviderScope& scope, QWidget* parent);

}  // namespace tvl
