#pragma once

// The page on which the user creates an exercise of their own. Pushed on a PageStack; it pops itself with the new
// exercise's uuid once the exercise is stored, and with no result when the user leaves without creating.

#include "data/repositories/training/exercise_repository.h"
#include "platform/ui/consumer_widget.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace tvl {

class AppBar;
class ChipGroup;
class FlowLayout;
class TvlButton;
class TvlChip;

class CustomExerciseScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit CustomExerciseScreen(ProviderScope& scope, QWidget* parent = nullptr);

    // Checks the form and, when it holds, stores the exercise.
    void save();

    QString errorMessage() const;
    const QStringList& primaryMuscles() const { return primary_; }
    const QStringList& secondaryMuscles() const { return secondary_; }
    std::optional<QString> equipment() const { return equipment_; }
    bool isSaving() const { return saving_; }

Q_SIGNALS:
    // The exercise was stored; the page is about to close.
    void created(const QString& uuid);

protected:
    void rebuild() override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setError(const QString& message);
    void fillEquipment(const QList<ExerciseOption>& options);
    void fillMuscles(const QList<ExerciseOption>& options);
    // Chooses or drops `key` in one role's set; choosing it takes it out of the other role's set.
    void toggleMuscle(const QString& key, bool primary, bool chosen);
    void syncMuscleChips();
    void goBack();

    AppBar* appBar_ = nullptr;
    QLineEdit* name_ = nullptr;
    TvlChip* weight_ = nullptr;
    TvlChip* reps_ = nullptr;
    TvlChip* time_ = nullptr;
    TvlChip* distance_ = nullptr;
    QWidget* equipmentBox_ = nullptr;
    FlowLayout* equipmentFlow_ = nullptr;
    ChipGroup* equipmentGroup_ = nullptr;
    QWidget* primaryBox_ = nullptr;
    QWidget* secondaryBox_ = nullptr;
    QLabel* primaryNote_ = nullptr;
    QLabel* secondaryNote_ = nullptr;
    QList<TvlChip*> primaryChips_, secondaryChips_;
    QPlainTextEdit* setup_ = nullptr;
    QPlainTextEdit* execution_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QLabel* error_ = nullptr;
    TvlButton* create_ = nullptr;

    std::optional<QList<ExerciseOption>> equipmentOptions_;
    std::optional<QList<ExerciseOption>> muscleOptions_;
    QStringList primary_, secondary_;
    std::optional<QString> equipment_;
    bool saving_ = false;
};

}  // namespace tvl
