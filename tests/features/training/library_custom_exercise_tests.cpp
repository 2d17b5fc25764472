// The custom exercise form, opened from the library's "New exercise" button.

#include "features/training/library/custom_exercise_screen.h"
#include "library_fixture.h"
#include "platform/ui/button.h"
#include "platform/ui/chips.h"
#include "platform/ui/fab.h"
#include "platform/ui/overlay_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

namespace tvl::test {
namespace {

// Drives the custom exercise form by clicking and typing in a shown window, then checks both the
// screen and the database. Setup fills a database with five exercises, opens the library, presses
// its new-exercise button and takes the form from the top of the page stack. The tests set fields
// and chips on that form, and createAndRead() presses Create, waits for the library to be on top
// again and reads the exercise back through the repository. Where nothing may be written, the
// tests compare exerciseCount() with the five seeded rows.
class CustomExercise : public LibraryTest {
protected:
    // The order matters: seed() runs first so the library opens on a filled database, and
    // openLibrary() sets screen_ and stack_, which the following lines use. Failures throw instead
    // of using EXPECT, because the test bodies use form_ without checking it.
    void SetUp() override {
        LibraryTest::SetUp();
        seed();
        openLibrary();
        click(byName(screen_, QStringLiteral("libraryNewExercise")));
        // The cast gives null when the page on top is of another type, so this also proves that
        // the click opened the right form.
        form_ = qobject_cast<CustomExerciseScreen*>(stack_->top());
        if (!form_) throw WidgetProblem(QStringLiteral("The form did not open"));
        // The chips arrive with the muscle list and are shown from the event loop.
        if (!waitUntil([this] {
                // The chest chip has to be found first, because all_of is true for an empty list
                // and the wait could otherwise end before the muscles have arrived.
                const TvlChip* first = form_->findChild<TvlChip*>(QStringLiteral("primary_chest"));
                const QList<TvlChip*> all = form_->findChildren<TvlChip*>();
                return first && std::all_of(all.begin(), all.end(), [](const TvlChip* c) { return c->isVisible(); });
            })) {
            throw WidgetProblem(QStringLiteral("The muscle options never arrived"));
        }
    }
    QLineEdit* name() const { return byName<QLineEdit>(form_, QStringLiteral("customExerciseName")); }
    TvlButton* create() const { return byName<TvlButton>(form_, QStringLiteral("customExerciseCreate")); }
    TvlChip* chip(const QString& objectName) const { return byName<TvlChip>(form_, objectName); }
    // A default query has no filters, so this counts the whole library and not just what the list
    // shows.
    qint64 exerciseCount() { return await(scope().read(exerciseRepositoryProvider)->count(ExerciseQuery())); }
    // The text of the snack bar shown now, or empty.
    QString snackText() const {
        QWidget* bar = OverlayHost::of(window_.get()).currentSnackBar();
        if (!bar) return {};
        // The first label with text wins. An empty result therefore means either that no bar is up
        // or that none of its labels has text.
        for (QLabel* l : bar->findChildren<QLabel*>()) {
            if (!l->text().isEmpty()) return l->text();
        }
        return {};
    }
    // Creates with what the form holds and returns the stored exercise.
    ExerciseDetail createAndRead() {
        QString uuid;
        // Connected before the click, so the signal is caught even if it is emitted while the
        // click is being handled.
        QObject::connect(form_, &CustomExerciseScreen::created, form_, [&uuid](const QString& u) { uuid = u; });
        click(create());
        // Both conditions are needed: the signal gives the uuid to look up, and the library must
        // be back on top before a test looks at its list or snack bar.
        if (!waitUntil([&] { return !uuid.isEmpty() && stack_->top() == screen_; })) {
            throw WidgetProblem(QStringLiteral("The form never closed; it says: ") + form_->errorMessage());
        }
        auto detail = await(scope().read(exerciseRepositoryProvider)->detail(uuid));
        if (!detail) throw WidgetProblem(QStringLiteral("The created exercise is not stored"));
        return *detail;
    }

    CustomExerciseScreen* form_ = nullptr;
};

TEST_F(CustomExercise, OpensWithTheNameFocusedAndWeightAndRepsOn) {
    // Focus is waited for, while the chips below can be read at once because SetUp() has already
    // waited until they are visible.
    EXPECT_TRUE(waitUntil([this] { return name()->hasFocus(); }));
    EXPECT_TRUE(chip(QStringLiteral("tracksWeight"))->isChecked());
    EXPECT_TRUE(chip(QStringLiteral("tracksReps"))->isChecked());
    EXPECT_FALSE(chip(QStringLiteral("tracksTime"))->isChecked());
    EXPECT_FALSE(chip(QStringLiteral("tracksDistance"))->isChecked());
    EXPECT_TRUE(chip(QStringLiteral("equipmentNone"))->isChecked());
}

TEST_F(CustomExercise, ANameAloneCreatesAWeightAndRepsExerciseAndTheLibraryConfirms) {
    // The spaces on both sides check that the name is trimmed before it is stored.
    typeText(name(), QStringLiteral("  Farmer carry "));
    const ExerciseDetail d = createAndRead();
    EXPECT_EQ(d.exercise.name, QStringLiteral("Farmer carry"));
    EXPECT_TRUE(d.exercise.tracksWeight);
    EXPECT_TRUE(d.exercise.tracksReps);
    EXPECT_FALSE(d.exercise.tracksDuration);
    EXPECT_FALSE(d.exercise.tracksDistance);
    EXPECT_TRUE(d.targets.isEmpty());
    EXPECT_TRUE(d.equipment.isEmpty());
    EXPECT_FALSE(d.exercise.primaryEquipmentKey.has_value());
    // The library reacts after the form has closed, so its message, list and totals are waited for
    // instead of read once.
    EXPECT_TRUE(waitUntil([this] { return snackText() == QStringLiteral("Added to your exercise library."); }));
    EXPECT_TRUE(waitUntil([this] { return shownNames().contains(QStringLiteral("Farmer carry")); }));
    // The library's totals count the new exercise too.
    EXPECT_TRUE(waitUntil([this] {
        // Six is the five seeded exercises plus this one. Only the start of the hint is compared,
        // so the rest of its wording may change freely.
        return byName<QLineEdit>(screen_, QStringLiteral("librarySearch"))
            ->placeholderText()
            .startsWith(QStringLiteral("Search 6 exercises"));
    }));
    EXPECT_TRUE(waitUntil([this] {
        return byName<QLabel>(screen_, QStringLiteral("libraryResultHeader"))->text() == QStringLiteral("6 exercises");
    }));
}

TEST_F(CustomExercise, RefusesABlankNameOrNothingToTrackAndWritesNothing) {
    struct Case {
        QString name;
        // Time and distance are off when the form opens, so switching off weight and reps leaves
        // nothing to track.
        QStringList switchedOff;
        QString message;
    } cases[] = {
        {QString(), {}, QStringLiteral("Give the exercise a name.")},
        {QStringLiteral("   "), {}, QStringLiteral("Give the exercise a name.")},
        {QStringLiteral("Plank"),
         {QStringLiteral("tracksWeight"), QStringLiteral("tracksReps")},
         QStringLiteral("Pick at least one thing to track, or there is nothing to log.")},
    };
    for (const Case& c : cases) {
        typeText(name(), c.name);
        for (const QString& off : c.switchedOff) click(chip(off));
        click(create());
        // Read straight after the click with no wait, so the form has to refuse these inputs
        // before the click returns.
        EXPECT_EQ(form_->errorMessage(), c.message) << c.name.toStdString();
        EXPECT_TRUE(create()->isEnabled());
        EXPECT_EQ(stack_->top(), form_);
        // A second click on the same chips switches them on again, so the next case starts from
        // weight and reps.
        for (const QString& off : c.switchedOff) click(chip(off));
    }
    EXPECT_EQ(exerciseCount(), 5);
    // The message stays while the user edits; the next Create replaces it.
    typeText(name(), QStringLiteral("Plank hold"));
    EXPECT_FALSE(form_->errorMessage().isEmpty());
}

TEST_F(CustomExercise, StoresTheChosenMusclesEquipmentAndTexts) {
    typeText(name(), QStringLiteral("Sled push"));
    click(chip(QStringLiteral("primary_quadriceps")));
    click(chip(QStringLiteral("primary_glutes")));
    // Choosing a primary muscle under SECONDARY moves it there.
    click(chip(QStringLiteral("secondary_glutes")));
    // The form's lists and the chips' checked states are tested separately, since a move has to
    // update both.
    EXPECT_EQ(form_->primaryMuscles(), QStringList{QStringLiteral("quadriceps")});
    EXPECT_EQ(form_->secondaryMuscles(), QStringList{QStringLiteral("glutes")});
    EXPECT_FALSE(chip(QStringLiteral("primary_glutes"))->isChecked());
    EXPECT_TRUE(chip(QStringLiteral("secondary_glutes"))->isChecked());
    click(chip(QStringLiteral("tracksDistance")));
    click(chip(QStringLiteral("equipment_rower")));
    // Equipment is a single choice: barbell replaces rower, and only barbell may be stored.
    click(chip(QStringLiteral("equipment_barbell")));
    EXPECT_EQ(form_->equipment(), std::optional<QString>(QStringLiteral("barbell")));
    // A text of nothing but spaces is stored as no value, while the execution text below only
    // loses its outer spaces.
    typeText(byName(form_, QStringLiteral("customExerciseSetup")), QStringLiteral("   "));
    typeText(byName(form_, QStringLiteral("customExerciseExecution")), QStringLiteral(" Drive low. "));

    const ExerciseDetail d = createAndRead();
    EXPECT_TRUE(d.exercise.tracksDistance);
    EXPECT_EQ(d.exercise.primaryEquipmentKey, std::optional<QString>(QStringLiteral("barbell")));
    // ASSERT stops the test here, since front() on an empty list is undefined.
    ASSERT_EQ(d.equipment.size(), 1);
    EXPECT_EQ(d.equipment.front().type.key, QStringLiteral("barbell"));
    EXPECT_FALSE(d.exercise.setupText.has_value());
    EXPECT_EQ(d.exercise.executionText, std::optional<QString>(QStringLiteral("Drive low.")));
    QStringList primary, secondary;
    for (const Muscle& m : d.primaryMuscles()) primary << m.key;
    for (const Muscle& m : d.secondaryMuscles()) secondary << m.key;
    EXPECT_EQ(primary, QStringList{QStringLiteral("quadriceps")});
    EXPECT_EQ(secondary, QStringList{QStringLiteral("glutes")});
}

TEST_F(CustomExercise, NoneAfterAnEquipmentTypeLeavesTheExerciseWithoutEquipment) {
    typeText(name(), QStringLiteral("Bear crawl"));
    click(chip(QStringLiteral("equipment_barbell")));
    click(chip(QStringLiteral("equipmentNone")));
    // Checked on the form before saving, then on the stored exercise, where both the link list and
    // the primary key must be empty.
    EXPECT_FALSE(form_->equipment().has_value());
    const ExerciseDetail d = createAndRead();
    EXPECT_TRUE(d.equipment.isEmpty());
    EXPECT_FALSE(d.exercise.primaryEquipmentKey.has_value());
}

TEST_F(CustomExercise, AFailedSaveKeepsTheFormSaysWhyAndCanBeTriedAgain) {
    // 161 letters are not blank, so the form accepts the name and the failure comes from the save
    // itself, which the message prefix below confirms.
    const QString tooLong(161, QLatin1Char('a'));
    typeText(name(), tooLong);
    click(create());
    ASSERT_TRUE(waitUntil([this] { return !form_->errorMessage().isEmpty(); }));
    EXPECT_TRUE(form_->errorMessage().startsWith(QStringLiteral("It could not be saved: ")))
        << form_->errorMessage().toStdString();
    // Waited for separately, so the test does not depend on the message and the end of the busy
    // state arriving together.
    EXPECT_TRUE(waitUntil([this] { return create()->isEnabled() && !create()->isBusy(); }));
    EXPECT_FALSE(form_->isSaving());
    EXPECT_FALSE(snackText().isEmpty());
    EXPECT_EQ(name()->text(), tooLong);
    EXPECT_EQ(stack_->top(), form_);
    EXPECT_EQ(exerciseCount(), 5);

    name()->setText(QStringLiteral("Short enough"));
    createAndRead();
    // Five plus one: the failed attempt left no row behind, and the retry on the same form added
    // exactly one.
    EXPECT_EQ(exerciseCount(), 6);
}

TEST_F(CustomExercise, LeavingWithoutCreatingReturnsNothingToTheLibrary) {
    typeText(name(), QStringLiteral("Half typed"));
    pressKey(name(), Qt::Key_Escape);
    EXPECT_EQ(stack_->top(), screen_);
    // Lets queued events run first, so a snack bar posted by the closing form would be up before
    // the check that there is none.
    QCoreApplication::processEvents();
    EXPECT_TRUE(snackText().isEmpty());
    EXPECT_EQ(exerciseCount(), 5);
}

}  // namespace
}  // namespace tvl::test
