// Pictures of the library with its filter sheet open and of the custom exercise form showing an error, at a wide
// and a narrow window size in both themes, saved under the build tree (screenshots/library/) for a person to look
// at. The checks make sure each picture shows what its name says.

#include "features/training/library/custom_exercise_screen.h"
#include "features/training/library/exercise_filter_sheet.h"
#include "library_fixture.h"
#include "platform/ui/overlay_host.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScrollArea>

namespace tvl::test {
namespace {

class LibraryScreenshots : public LibraryTest {
protected:
    static QString folder() {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/library");
        QDir().mkpath(dir);
        return dir;
    }
    void save(const QString& name) { saveScreenshot(folder(), name); }
};

TEST_F(LibraryScreenshots, FilterSheetAndFormWithAnError) {
    QList<Ex> exercises = defaultExercises();
    exercises.append({.name = QStringLiteral("Romanian Deadlift"), .difficulty = Difficulty::intermediate});
    exercises.append({.name = QStringLiteral("Hip Thrust"), .muscles = {QStringLiteral("glutes")}});
    exercises.append({.name = QStringLiteral("Standing Calf Raise"), .muscles = {QStringLiteral("calves")}});
    exercises.append({.name = QStringLiteral("Couch Stretch"), .kind = ExerciseKind::stretching});
    exercises.append({.name = QStringLiteral("A very long exercise name that cannot fit a narrow window in one line")});
    seed(exercises);
    query().toggleImpact(QStringLiteral("low"));
    query().showMore();
    struct Size {
        int w, h;
    } sizes[] = {{1440, 900}, {500, 800}};
    for (const bool dark : {true, false}) {
        applyTheme(dark);
        for (const Size& s : sizes) {
            const QString tag =
                QStringLiteral("%1x%2-%3").arg(s.w).arg(s.h).arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            openStack();
            window_->resize(s.w, s.h);
            screen_ = new ExerciseLibraryScreen(scope(), false);
            stack_->push(screen_);
            ASSERT_TRUE(waitUntil([this] { return listShown(); }));
            // The end of the list, clear of the New exercise button.
            list()->scrollToBottom();
            QCoreApplication::processEvents();
            save(QStringLiteral("library-end-") + tag);
            click(byName(screen_, QStringLiteral("libraryFilters")));
            auto* sheet = byName<ExerciseFilterSheet>(window_.get(), QStringLiteral("exerciseFilterSheet"));
            ASSERT_TRUE(waitUntil([&] {
                return sheet->title().contains(QStringLiteral("matching")) &&
                       !sheet->muscles()->shownKeys().isEmpty() && !sheet->equipment()->shownKeys().isEmpty();
            }));
            ASSERT_TRUE(waitUntil([&] {
                const QList<ModalLayer*> layers = OverlayHost::of(window_.get()).modalLayers();
                return !layers.isEmpty() && qobject_cast<BottomSheet*>(layers.last()) &&
                       qobject_cast<BottomSheet*>(layers.last())->slide() >= 1.0;
            }));
            save(QStringLiteral("library-filters-") + tag);
            pressKey(QApplication::focusWidget(), Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return OverlayHost::of(window_.get()).modalLayers().isEmpty(); }));

            click(byName(screen_, QStringLiteral("libraryNewExercise")));
            auto* form = qobject_cast<CustomExerciseScreen*>(stack_->top());
            ASSERT_NE(form, nullptr);
            ASSERT_TRUE(waitUntil([&] { return form->findChild<QWidget*>(QStringLiteral("primary_chest")); }));
            click(byName(form, QStringLiteral("customExerciseCreate")));
            ASSERT_EQ(form->errorMessage(), QStringLiteral("Give the exercise a name."));
            // The error sits just above Create; scroll it into view as a user reading it would.
            auto* scroll = byName<QScrollArea>(form, QStringLiteral("customExerciseScroll"));
            scroll->ensureWidgetVisible(byName(form, QStringLiteral("customExerciseCreate")));
            save(QStringLiteral("custom-exercise-error-") + tag);
        }
    }
}

}  // namespace
}  // namespace tvl::test
