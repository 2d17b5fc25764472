#pragma once

// Everything the library knows about one exercise: its attributes, other names, where the name comes from, the
// muscles it works, its equipment, how to set up and perform it, what the research says, its calorie cost and the
// exercises it can be swapped for, beside its artwork. The app bar adds the exercise to a plan and marks it as a
// favourite.
//
// The page follows exerciseDetailProvider: a write to the exercise's row (the favourite toggle among them) loads
// the whole detail again. From 1000 pixels of window width the artwork stands in a pane of its own at the left;
// below that it heads the one scrolling column. Opening a substitute replaces this page on its stack, so going
// back leaves to where the first detail was opened from.

#include "data/repositories/training/exercise_repository.h"
#include "platform/reactive/provider_scope.h"
#include "platform/ui/consumer_widget.h"

#include <QString>
#include <QStringList>

#include <optional>

class QLabel;
class QStackedWidget;

namespace tvl {

class AppBar;
class IconButton;

// The texts of the attribute chips, in the order they are shown.
QStringList exerciseAttributeLabels(const Exercise& exercise);
// "8.0 METs": the shortest text that reads back as the value, with ".0" on whole numbers.
QString metValueText(double met);
// The sentence under the MET figure; ", code " and the code go in when there is one.
QString metExplanation(const std::optional<QString>& metCode);
// One citation line: authors (year). title. journal. then " PMID n." and " doi:x" when present.
QString researchCitation(const ResearchSource& source);
// The layout a window of this width gets.
inline bool exerciseDetailIsWide(int windowWidth) { return windowWidth >= 1000; }

class ExerciseDetailScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    ExerciseDetailScreen(ProviderScope& scope, QString exerciseUuid, QWidget* parent = nullptr);
    ~ExerciseDetailScreen() override;

    const QString& exerciseUuid() const { return uuid_; }
    AppBar* appBar() const { return appBar_; }
    // Whether the written parts and the artwork are laid out side by side now.
    bool isWide() const { return wide_; }

protected:
    void rebuild() override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showMessage(const QString& text, const QString& name);
    void showDetail(const ExerciseDetail& detail);
    void layOut();
    void setActions(const std::optional<ExerciseDetail>& detail);
    void toggleFavourite();
    void openSubstitute(const QString& uuid);
    void goBack();

    QString uuid_;
    std::optional<ExerciseDetail> shown_;
    bool wide_ = false;
    AppBar* appBar_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* loading_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* content_ = nullptr;
    IconButton* planButton_ = nullptr;
    IconButton* favouriteButton_ = nullptr;
};

// Pushes the detail of the exercise on the page stack that holds `from`; nothing without one.
void openExerciseDetail(QWidget* from, ProviderScope& scope, const QString& uuid);

}  // namespace tvl
