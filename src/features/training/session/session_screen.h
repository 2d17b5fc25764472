#pragma once

// The page on which a workout is logged while it happens: the elapsed time and totals, the shared rest timer and
// one exercise block per exercise of the session. It adds exercises (through the exercise picker), renames the
// workout, discards it and finishes it, checking the duration first when the clock has run for more than three
// hours. Every change goes through SessionActions; the page keeps nothing of its own between rebuilds.

#include "platform/ui/consumer_widget.h"

#include <QHash>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tvl {

class ExerciseBlock;
class ExtendedFab;
class IconButton;
class LinearProgress;
class RestTimerBar;
class SessionHeader;
class TvlButton;
struct SessionDetail;

class SessionScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    SessionScreen(ProviderScope& scope, QString sessionUuid, QWidget* parent = nullptr);
    ~SessionScreen() override;

    const QString& sessionUuid() const { return sessionUuid_; }

    void addExercise();
    void rename();
    void openOptions();
    void discard();
    void finish();

protected:
    void rebuild() override;

private:
    const SessionDetail* detail() const;
    void showBlocks(const SessionDetail& detail);
    // Leaves the page: back to the page under it, or an empty page when it is the base.
    void leave(QWidget* replacement);

    QString sessionUuid_;

    TvlButton* title_ = nullptr;
    TvlButton* finish_ = nullptr;
    IconButton* options_ = nullptr;
    LinearProgress* loading_ = nullptr;
    QLabel* message_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    SessionHeader* header_ = nullptr;
    RestTimerBar* restBar_ = nullptr;
    QWidget* empty_ = nullptr;
    QVBoxLayout* blocksLayout_ = nullptr;
    QHash<QString, ExerciseBlock*> blocks_;
    ExtendedFab* fab_ = nullptr;
};

}  // namespace tvl
