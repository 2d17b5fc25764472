#pragma once

// The card of one exercise of the live session: the sets already logged (each can be edited or deleted), the entry
// fields of the next set with the set kinds, and the log button. Logging checks the fields against what the
// exercise records, writes through SessionActions and then starts the shared rest timer (not after a warm-up).
// The first figures of the next set come from the progression suggestion, once.

#include "data/repositories/training/workout_repository.h"
#include "platform/ui/card.h"
#include "platform/ui/consumer_widget.h"
#include "state/training/workout_controller.h"

class QLabel;
class QVBoxLayout;

namespace tvl {

class ChipGroup;
class IconButton;
class SetFields;
class TvlButton;

class ExerciseBlock final : public ConsumerWidget {
    Q_OBJECT
public:
    ExerciseBlock(ProviderScope& scope, SessionExercise entry, QWidget* parent = nullptr);

    // The exercise with its sets as the session now has them.
    void setEntry(const SessionExercise& entry);
    const SessionExercise& entry() const { return entry_; }
    const QString& exerciseSessionUuid() const { return entry_.exerciseSession.uuid; }
    SetKindChoice kind() const { return kind_; }

    // Runs the log flow as the "Log set" button does.
    void logSet();

protected:
    void rebuild() override;

private:
    void buildFields(UnitSystem units);
    void showSets();
    void prefill(const ProgressionSuggestion& suggestion);
    void showSuggestion(const ProgressionSuggestion& suggestion);
    void editSet(const SetLog& set);
    void openCardio();

    SessionExercise entry_;
    SetKindChoice kind_ = SetKindChoice::working;
    bool prefilled_ = false;
    std::optional<UnitSystem> fieldsUnits_;

    TvlCard* card_ = nullptr;
    QLabel* name_ = nullptr;
    IconButton* cardio_ = nullptr;
    IconButton* remove_ = nullptr;
    QWidget* suggestionNote_ = nullptr;
    QLabel* suggestionGlyph_ = nullptr;
    QString suggestionGlyphName_;
    QLabel* suggestion_ = nullptr;
    QWidget* sets_ = nullptr;
    QVBoxLayout* setsLayout_ = nullptr;
    QWidget* entryArea_ = nullptr;
    SetFields* fields_ = nullptr;
    TvlButton* log_ = nullptr;
    ChipGroup* kinds_ = nullptr;
};

}  // namespace tvl
