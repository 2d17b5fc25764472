#pragma once

// Holds back a search text until the user has stopped typing for a while, so one word typed quickly reaches the
// query once. Time is read from a Clock: a one-shot timer only wakes the debounce up, and the text goes out once the
// clock says the quiet period has passed, so a test moves a ManualClock on and calls poll() instead of waiting.

#include "platform/clock/clock.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace tvl {

class SearchDebounce final : public QObject {
public:
    static constexpr qint64 kQuietMs = 200;

    // `deliver` gets the text held back; it runs on this object's thread and never after the object is gone.
    SearchDebounce(std::shared_ptr<const Clock> clock, std::function<void(const QString&)> deliver,
                   QObject* parent = nullptr);

    // Holds `text`, replacing a text still held, and starts the quiet period again.
    void schedule(const QString& text);
    // Drops a held text; it never goes out.
    void cancel();
    bool isPending() const { return pending_; }
    // Sends the held text when the quiet period has passed, else waits for the rest of it. The timer calls it.
    void poll();

private:
    std::shared_ptr<const Clock> clock_;
    std::function<void(const QString&)> deliver_;
    QTimer timer_;
    QString text_;
    qint64 dueMs_ = 0;  // monotonic time at which the held text goes out
    bool pending_ = false;
};

}  // namespace tvl
