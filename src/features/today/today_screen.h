#pragma once

// The Today destination: a greeting with the date, then the summary cards the user chose, in their order, and the
// button that arranges them. Each card is its own view over its own providers, so each paints its skeleton at
// once and fills in when its own query answers; a slow or failed value holds up no other card. The screen writes
// nothing but a new workout, started from the training card.
//
// What the cards open belongs to other areas of the program (the live workout, the diary, the water sheet,
// recording a measurement); the composition root hands those in as TodayHooks. A hook left empty hides the control
// that would use it.

#include "platform/reactive/provider_scope.h"
#include "platform/ui/consumer_widget.h"
#include "profile_tables.g.h"

#include <QDate>
#include <QMap>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace tvl {

class CircularProgress;
class PageStack;
class TodayCardView;
class TodayGreeting;
class TvlButton;
class TvlLoadFailure;
enum class DashboardCard;

struct TodayHooks {
    // The live workout page of a session, pushed over Today.
    std::function<QWidget*(ProviderScope& scope, const QString& sessionUuid)> session;
    // The food diary as a page pushed over Today (with its own way back).
    std::function<QWidget*(ProviderScope& scope)> diary;
    // Opens the water sheet of today over `context`'s window.
    std::function<void(QWidget* context, ProviderScope& scope)> water;
    // Opens the sheet that records a reading of `definition`, starting at `initial` when given.
    std::function<void(QWidget* context, ProviderScope& scope, const MeasurementDefinition& definition,
                       std::optional<double> initial)>
        logMeasurement;
};

class TodayScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    // How often the texts that follow the clock (the part of the day, an open workout's running time) are redone.
    static constexpr int clockRefreshMs = 60 * 1000;

    explicit TodayScreen(ProviderScope& scope, TodayHooks hooks = {}, QWidget* parent = nullptr);
    ~TodayScreen() override;

    // The card views in the order shown, the ones that draw nothing included.
    QList<TodayCardView*> cardViews() const;
    void openLayoutSheet();

protected:
    void rebuild() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyLayout(const QList<DashboardCard>& shown);
    void applyInset();
    void followDiaryToToday(QDate endedDay);
    // Shows the onboarding again at its profile step, for a file that holds no profile.
    void setUpProfile();

    std::shared_ptr<const TodayHooks> hooks_;
    QStackedLayout* states_ = nullptr;
    CircularProgress* waiting_ = nullptr;
    QLabel* failed_ = nullptr;
    QWidget* noProfile_ = nullptr;
    TvlButton* setUpProfile_ = nullptr;
    QLabel* setUpFailed_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    TodayGreeting* greeting_ = nullptr;
    TvlLoadFailure* failure_ = nullptr;
    QVBoxLayout* cardsLayout_ = nullptr;
    TvlButton* arrange_ = nullptr;
    QMap<DashboardCard, QPointer<TodayCardView>> cards_;
    QList<DashboardCard> shown_;  // the cards switched on, in order
    bool laidOut_ = false;
    bool shownBefore_ = false;
    qint64 builtMinute_ = 0;  // the clock's minute when the screen was built
    QDate day_;
    QDate followPending_;
    QTimer clockTimer_;
};

// The destination's body: a page stack whose base is the Today screen, so the pages a card opens are pushed over it.
class TodayDestination final : public QWidget {
    Q_OBJECT
public:
    TodayDestination(ProviderScope& scope, TodayHooks hooks, QWidget* parent = nullptr);
    PageStack* pages() const { return pages_; }
    TodayScreen* home() const { return home_; }

private:
    PageStack* pages_ = nullptr;
    TodayScreen* home_ = nullptr;
};

}  // namespace tvl
