#pragma once

// The small pieces of the live session page: the shared rest timer's bar and the header with the session's
// elapsed time, completed sets and volume.

#include "data/repositories/training/workout_repository.h"
#include "platform/ui/consumer_widget.h"

#include <chrono>

class QLabel;
class QMargins;
class QScrollArea;
class QVBoxLayout;

namespace tvl {

class IconButton;
class LinearProgress;
class TvlButton;

// A rounded panel (radius 10) tinted with the accent: the accent at `fillOpacity` as fill and at `borderOpacity` as
// its one-pixel border. The open workout's card and the records of a finished one sit on it.
class AccentPanel final : public QWidget {
public:
    AccentPanel(double fillOpacity, double borderOpacity, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fill_;
    double border_;
};

// A scroll area for a page of the training screens: no frame, no sideways scrolling, the page resized with it.
QScrollArea* pageScroll(const QString& name, QWidget* parent);
// A column at most `maxWidth` wide in the middle of `page`, `margins` around it; the column's widget is its
// layout's parent.
QVBoxLayout* centredColumn(QWidget* page, int maxWidth, const QMargins& margins);

// m:ss below an hour, h:mm:ss from one hour on (0:05, 59:59, 1:00:00).
QString elapsedText(std::chrono::milliseconds elapsed);
// Whole minutes, ":" and two-digit seconds (1:30, 0:05).
QString restRemainingText(std::chrono::milliseconds remaining);

// The program's one rest countdown: nothing while idle; otherwise a band with a thin progress line at its top, the
// time left (or "Rest complete"), "+30s" while it counts and a button that dismisses it.
class RestTimerBar final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit RestTimerBar(ProviderScope& scope, QWidget* parent = nullptr);

    // The share of the rest that is over, as the line at the top shows it.
    double shownProgress() const { return progress_; }

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;

private:
    double progress_ = 0;
    bool finished_ = false;
    QLabel* glyph_ = nullptr;
    QLabel* done_ = nullptr;
    QLabel* time_ = nullptr;
    TvlButton* add_ = nullptr;
    IconButton* dismiss_ = nullptr;
};

// "Elapsed", "Sets" and "Volume" of one session, worked out when it is given the session.
class SessionHeader final : public QWidget {
    Q_OBJECT
public:
    explicit SessionHeader(QWidget* parent = nullptr);
    void setDetail(const SessionDetail& detail, qint64 nowMs, const QString& volumeText);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* elapsed_ = nullptr;
    QLabel* sets_ = nullptr;
    QLabel* volume_ = nullptr;
};

}  // namespace tvl
