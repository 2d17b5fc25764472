#pragma once

// The exercise library screens in a window over a scope on a real database, with a small library of exercises,
// muscles, equipment and movement patterns, a clock that stands still until the test moves it, and a page stack
// so pages can be pushed and popped as in the program.

#include "data/database/tables/common.h"
#include "features/training/library/exercise_library_screen.h"
#include "features/training/library/exercise_list_view.h"
#include "features/common/search_debounce.h"
#include "platform/ui/page_stack.h"
#include "state/training/exercise_library.h"
#include "support/app_fixture.h"
#include "support/widget_fixture.h"
#include "training_tables.g.h"

#include <QHash>
#include <QVBoxLayout>

#include <memory>

namespace tvl::test {

class LibraryTest : public WindowTest {
protected:
    struct Ex {
        QString name;
        QString pattern = {};
        ExerciseKind kind = ExerciseKind::resistance;
        Difficulty difficulty = Difficulty::intermediate;
        QString impact = QStringLiteral("medium");
        bool favourite = false;
        QStringList muscles = {};  // primary muscle keys
        QString equipment = {};
    };

    void SetUp() override {
        WindowTest::SetUp();
        app_ = std::make_unique<AppScope>();
        // Family members and unused providers go at once, as the program's long-lived scope never needs to wait.
        app_->scope().setDisposeDelay(std::chrono::milliseconds(0));
    }

    void TearDown() override {
        closeWindow();
        app_.reset();
        WindowTest::TearDown();
    }

    ProviderScope& scope() { return app_->scope(); }
    ExerciseQueryNotifier& query() { return scope().notifier(exerciseQueryProvider); }
    const ExerciseQuery& currentQuery() { return scope().read(exerciseQueryProvider); }

    // Muscles, equipment, patterns and exercises of the shared small library, in one job.
    void seed(const QList<Ex>& exercises = defaultExercises()) {
        await(app_->db().run([this, exercises](Connection& c) {
            const qint64 t = 1'700'000'000'000;
            for (const auto& [key, name] : QList<std::pair<QString, QString>>{
                     {QStringLiteral("chest"), QStringLiteral("Chest")},
                     {QStringLiteral("quadriceps"), QStringLiteral("Quadriceps")},
                     {QStringLiteral("glutes"), QStringLiteral("Glutes")},
                     {QStringLiteral("calves"), QStringLiteral("Calves")}}) {
                c.insert(app_->db().muscles(), MusclesCompanion::insert(newUuid(), t, t, key, QStringLiteral("body"), name));
            }
            for (const auto& [key, name] : QList<std::pair<QString, QString>>{
                     {QStringLiteral("barbell"), QStringLiteral("Barbell")},
                     {QStringLiteral("rower"), QStringLiteral("Rowing machine")}}) {
                c.insert(app_->db().equipmentTypes(),
                         EquipmentTypesCompanion::insert(newUuid(), t, t, key, name, QStringLiteral("free_weights")));
            }
            for (const auto& [key, name] : QList<std::pair<QString, QString>>{
                     {QStringLiteral("squat"), QStringLiteral("Squat")},
                     {QStringLiteral("horizontal_push"), QStringLiteral("Horizontal push")}}) {
                c.insert(app_->db().movementPatterns(), MovementPatternsCompanion::insert(newUuid(), t, t, key, name));
            }
            for (const Ex& e : exercises) {
                const QString uuid = newUuid();
                uuids_.insert(e.name, uuid);
                auto row = ExercisesCompanion::insert(uuid, t, t, e.name);
                row.provenance = Provenance::builtin;
                row.searchText = normaliseForSearch(e.name);
                if (!e.pattern.isEmpty()) row.movementPatternKey = e.pattern;
                row.kind = e.kind;
                row.difficulty = e.difficulty;
                row.impact = e.impact;
                row.isFavourite = e.favourite;
                c.insert(app_->db().exercises(), row);
                for (const QString& m : e.muscles) {
                    c.insert(app_->db().exerciseMuscleTargets(),
                             ExerciseMuscleTargetsCompanion::insert(newUuid(), t, t, uuid, m, MuscleRole::primary));
                }
                if (!e.equipment.isEmpty()) {
                    c.insert(app_->db().exerciseEquipmentLinks(),
                             ExerciseEquipmentLinksCompanion::insert(newUuid(), t, t, uuid, e.equipment));
                }
            }
        }));
    }

    static QList<Ex> defaultExercises() {
        return {
            {.name = QStringLiteral("Back Squat"),
             .pattern = QStringLiteral("squat"),
             .impact = QStringLiteral("low"),
             .muscles = {QStringLiteral("quadriceps"), QStringLiteral("glutes")},
             .equipment = QStringLiteral("barbell")},
            {.name = QStringLiteral("Front Squat"),
             .pattern = QStringLiteral("squat"),
             .difficulty = Difficulty::advanced,
             .muscles = {QStringLiteral("quadriceps")},
             .equipment = QStringLiteral("barbell")},
            {.name = QStringLiteral("Bench Press"),
             .pattern = QStringLiteral("horizontal_push"),
             .muscles = {QStringLiteral("chest")},
             .equipment = QStringLiteral("barbell")},
            {.name = QStringLiteral("Rowing Intervals"),
             .kind = ExerciseKind::cardio,
             .difficulty = Difficulty::beginner,
             .impact = QStringLiteral("low"),
             .equipment = QStringLiteral("rower")},
            {.name = QStringLiteral("Box Jump"),
             .kind = ExerciseKind::plyometric,
             .impact = QStringLiteral("high"),
             .muscles = {QStringLiteral("quadriceps")}},
        };
    }

    // A window holding a page stack whose base is an empty page.
    void openStack() {
        window_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        stack_ = new PageStack(window_.get());
        stack_->setBase(new QWidget);
        layout->addWidget(stack_);
        if (!showWindow(1000, 900, true)) throw WidgetProblem(QStringLiteral("The window was never shown"));
    }

    // The library in browse mode, pushed over the base page, with its list loaded.
    ExerciseLibraryScreen* openLibrary() {
        openStack();
        auto* screen = new ExerciseLibraryScreen(scope(), false);
        stack_->push(screen);
        screen_ = screen;
        EXPECT_TRUE(waitUntil([this] { return listShown(); }));
        return screen;
    }

    // The library in pick mode through the picker's entry point; `chosen` gets its answer.
    ExerciseLibraryScreen* openPicker(std::optional<QStringList>& chosen) {
        openStack();
        openExercisePicker(stack_->base(), scope(), [&chosen](QStringList uuids) { chosen = uuids; });
        screen_ = qobject_cast<ExerciseLibraryScreen*>(stack_->top());
        if (!screen_) throw WidgetProblem(QStringLiteral("The picker did not open"));
        EXPECT_TRUE(waitUntil([this] { return listShown(); }));
        return screen_;
    }

    ExerciseListView* list() const { return byName<ExerciseListView>(screen_, QStringLiteral("exerciseList")); }
    bool listShown() const { return list()->isVisible(); }
    // The names the list shows now, with "Show more" for the last row when it is there.
    QStringList shownNames() const {
        QStringList out;
        const LibraryListModel* rows = list()->rows();
        for (int i = 0; i < rows->rowCount(); ++i) out << rows->index(i).data().toString();
        return out;
    }
    // Waits until the list shows exactly `names`.
    [[nodiscard]] bool listShows(const QStringList& names) {
        return waitUntil([&] { return listShown() && shownNames() == names; }, 10000);
    }
    QModelIndex rowOf(const QString& name) const {
        const LibraryListModel* rows = list()->rows();
        for (int i = 0; i < rows->rowCount(); ++i) {
            if (rows->index(i).data().toString() == name) return rows->index(i);
        }
        throw WidgetProblem(QStringLiteral("No row shows \"%1\"").arg(name));
    }
    // A click in the middle of a row's name.
    void clickRow(const QString& name) {
        const QModelIndex index = rowOf(name);
        list()->scrollTo(index);
        const QRect r = list()->visualRect(index);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + 90, r.center().y()));
    }
    // Lets the quiet period of the search pass and the held text go out.
    void afterQuiet(int ms) {
        app_->clock().advance(std::chrono::milliseconds(ms));
        screen_->debounce().poll();
    }
    QString uuidOf(const QString& name) const { return uuids_.value(name); }

    std::unique_ptr<AppScope> app_;
    PageStack* stack_ = nullptr;
    ExerciseLibraryScreen* screen_ = nullptr;
    QHash<QString, QString> uuids_;
};

}  // namespace tvl::test
