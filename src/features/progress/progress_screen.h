#pragma once

// The Progress destination: a bar of five tabs (Measurements, Photos, Goals, Lab results, Medical) over their
// pages, and a floating button that follows the selected tab. The Measurements tab comes with the screen; the
// others, the Photos tab's add button and the Goals tab's sheet are built by their own screens, which the
// composition root hands in as ProgressTabs. A tab left empty shows a blank page. The screen reads no data itself
// and always starts on Measurements.

#include "domain/body/body_snapshot.h"
#include "platform/ui/consumer_widget.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedWidget;

namespace tvl {

class ExtendedFab;
class TvlTabBar;

struct ProgressTabs {
    using Page = std::function<QWidget*(ProviderScope& scope)>;
    Page photos;
    Page goals;
    Page labs;
    Page medical;
    // The Photos tab's floating button (it does its own work when pressed).
    Page addPhotoButton;
    // What the Goals tab's "New goal" button opens, over `from`.
    std::function<void(ProviderScope& scope, QWidget* from)> openGoalSheet;
};

class ProgressScreen final : public QWidget {
    Q_OBJECT
public:
    enum Tab { measurements = 0, photos = 1, goals = 2, labs = 3, medical = 4 };

    ProgressScreen(ProviderScope& scope, ProgressTabs tabs = {}, QWidget* parent = nullptr);
    ~ProgressScreen() override;

    TvlTabBar* tabBar() const { return tabBar_; }
    int currentTab() const;
    void setCurrentTab(int index);
    // The page of a tab, made when the tab is first shown (none before).
    QWidget* page(int index) const;
    // The floating button of the selected tab, or none.
    QWidget* floatingButton() const { return fab_; }

protected:

private:
    void showTab(int index);

    ProviderScope& scope_;
    ProgressTabs tabs_;
    TvlTabBar* tabBar_;
    QStackedWidget* pages_;
    QList<QWidget*> made_;
    QPointer<QWidget> fab_;
};

// The header of the Measurements tab: BMI, BMR and TDEE of the primary profile, or what is still missing for
// them; a click (or Enter) opens the explainer with the figures of that moment.
class BodyMetricsHeader final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit BodyMetricsHeader(ProviderScope& scope, QWidget* parent = nullptr);

    // "BMI, BMR and TDEE need a body weight reading and your height. Tap to read what they are." and the like.
    static QString missingLine(const QStringList& missing);
    // "Mifflin-St Jeor · ×1.55 for moderately active".
    static QString formulaLine(const BodySnapshot& snapshot);
    const BodySnapshot& shown() const { return shown_; }

Q_SIGNALS:
    void opened(const BodySnapshot& snapshot);

protected:
    void rebuild() override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void open();

    BodySnapshot shown_;
    QLabel* line_;
    QWidget* card_;
    QLabel* bmi_;
    QLabel* bmr_;
    QLabel* tdee_;
    QLabel* formula_;
};

// The Progress destination's page stack with the screen at its base.
QWidget* createProgressDestination(ProviderScope& scope, ProgressTabs tabs, QWidget* parent = nullptr);

}  // namespace tvl
