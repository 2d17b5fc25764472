#pragma once

// The small pieces of the live session page: the shared rest timer's bar and the header with the session's
// elapsed time, completed sets and volume.

#include "data/repositories/workout_repository.h"
#include "platform/ui/consumer_widget.h"

#include <chrono>

class QLabel;

namespace tvl {

class IconButton;
class LinearProgress;
class TvlButton;

// m:ss below an hour, h:mm:ss from one hour on (0:05, 59:59, 1:00:00).
QString elapsedText(std::chrono::milliseconds elapsed);
// Whole minutes, ":" and two-digit seconds (1:30, 0:05).
QString restRemainingText(std::chrono::milliseconds remaining);

// The program's one rest countdown: nothing while idle; otherwise its progress, the time left (or "Rest
// complete"), "+30s" while it counts and a button that dismisses it.
class RestTimerBar final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit RestTimerBar(ProviderScope& scope, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    LinearProgress* progress_ = nullptr;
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

private:
    QLabel* elapsed_ = nullptr;
    QLabel* sets_ = nullptr;
    QLabel* volume_ = nullptr;
};

}  // namespace tvl
