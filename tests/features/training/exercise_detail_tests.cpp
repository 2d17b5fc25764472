/*
 * Checks the texts of the exercise detail page as plain functions, and then the page itself in a
 * window. Most page tests build an ExerciseDetail by hand and override the provider for its uuid,
 * so the page loads without a stored exercise; the library test seeds real rows and reads the
 * favourite back from the repository. openDetail() puts the page on a stack, and openWith() also
 * waits until the loaded parts are there. The pointers to the window's contents are replaced on
 * each opening, so they have to be read again afterwards.
 */
#include "features/common/evidence_badge.h"
#include "platform/errors.h"
#include "features/training/detail/exercise_artwork.h"
#include "features/training/detail/exercise_detail_screen.h"
#include "library_fixture.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/motion.h"
#include "state/database/database_providers.h"
#include "state/training/exercise_detail_providers.h"
#include "support/screen_check.h"
#include "support/test_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPromise>
#include <QSet>
#include <QToolButton>

namespace tvl::test {
namespace {

// Fills in only what the page needs for any exercise and leaves the rest empty. The uuid comes
// from the name, "ex-Split Squat" for instance, so two rows with the same name share one detail
// provider.
Exercise exerciseRow(const QString& name) {
    Exercise e{};
    e.uuid = QStringLiteral("ex-") + name;
    e.name = name;
    e.kind = ExerciseKind::resistance;
    e.difficulty = Difficulty::intermediate;
    e.laterality = Laterality::bilateral;
    e.impact = QStringLiteral("medium");
    return e;
}

// Without a common name the page has to fall back on the full name, as it does for "Adductor
// magnus" below.
Muscle muscle(const QString& name, std::optional<QString> common = std::nullopt) {
    Muscle m{};
    m.key = name.toLower();
    m.name = name;
    m.commonName = std::move(common);
    return m;
}

ExerciseDetail::Target detailTarget(Muscle m, MuscleRole role) {
    ExerciseMuscleTarget t{};
    t.role = role;
    return {std::move(m), t};
}

// Author, year, title and journal are fixed, so citations in these tests differ only by the two
// optional identifiers.
ResearchSource source(std::optional<QString> pmid, std::optional<QString> doi) {
    ResearchSource s{};
    s.authors = QStringLiteral("Schoenfeld BJ, Grgic J");
    s.year = 2017;
    s.title = QStringLiteral("Dose-response relationship between weekly volume and muscle mass");
    s.journal = QStringLiteral("J Sports Sci");
    s.pmid = std::move(pmid);
    s.doi = std::move(doi);
    return s;
}

// A library exercise with every part of the page filled in.
ExerciseDetail fullDetail() {
    ExerciseDetail d;
    d.exercise = exerciseRow(QStringLiteral("Goblet Squat"));
    // A reference, so the lines below fill in the exercise inside d and not a copy.
    Exercise& e = d.exercise;
    // The artwork tests use this as the key into the media manifest; bareDetail() leaves it unset
    // and so gets no artwork.
    e.sourceId = QStringLiteral("goblet_squat");
    e.movementPatternKey = QStringLiteral("squat");
    e.force = ForceVector::push;
    e.mechanics = Mechanics::compound;
    e.setupText = QStringLiteral("Hold the bell at your chest.\nFeet shoulder-width apart.");
    e.executionText = QStringLiteral("Sit down between your heels.");
    e.breathingText = QStringLiteral("Breathe in on the way down.");
    e.commonMistakesText = QStringLiteral("Heels lifting.");
    e.safetyText = QStringLiteral("Stop if your knee hurts.");
    e.progressionText = QStringLiteral("Add load in small steps.");
    e.metValue = 5.0;
    e.metCode = QStringLiteral("02054");
    e.originNote = QStringLiteral("Named for holding the weight like a goblet.");
    e.originSourceTitle = QStringLiteral("A training manual");
    e.originSourceUrl = QStringLiteral("https://example.org/goblet");
    d.aliases = {QStringLiteral("Cup squat"), QStringLiteral("DB front squat")};
    // Two primary muscles show how names are joined, and one of the four muscles has no common
    // name.
    d.targets = {
        detailTarget(muscle(QStringLiteral("Quadriceps femoris"), QStringLiteral("Quads")), MuscleRole::primary),
        detailTarget(muscle(QStringLiteral("Gluteus maximus"), QStringLiteral("Glutes")), MuscleRole::primary),
        detailTarget(muscle(QStringLiteral("Adductor magnus")), MuscleRole::secondary),
        detailTarget(muscle(QStringLiteral("Erector spinae"), QStringLiteral("Lower back")), MuscleRole::stabiliser)};
    EquipmentType bell{};
    bell.name = QStringLiteral("Kettlebell");
    EquipmentType plate{};
    plate.name = QStringLiteral("Weight plate");
    ExerciseEquipmentLink required{};
    required.required = true;
    ExerciseEquipmentLink optional{};
    optional.required = false;
    d.equipment = {{required, bell}, {optional, plate}};
    ExerciseSubstitution sub{};
    sub.rationale = QStringLiteral("Same pattern, no load");
    // The first substitute has a rationale and the second none. Their uuids come from
    // exerciseRow(), which is what a test needs in order to provide the detail behind a
    // substitute.
    d.substitutions = {{sub, exerciseRow(QStringLiteral("Bodyweight Squat"))},
                       {ExerciseSubstitution{}, exerciseRow(QStringLiteral("Split Squat"))}};
    ResearchNoteView note;
    note.strength = EvidenceStrengthValue::moderate;
    note.headline = QStringLiteral("More weekly sets build more muscle, up to a point");
    note.body = QStringLiteral("Across trials, volume tracks growth.");
    // The second source has neither identifier, so its citation has to end at the journal.
    note.practical = QStringLiteral("Start at ten hard sets a week.");
    note.sources = {source(QStringLiteral("27433992"), QStringLiteral("10.1080/02640414.2016.1210197")),
                    source(std::nullopt, std::nullopt)};
    d.researchNotes = {note};
    return d;
}

// The detail with nothing but what every exercise has: a user exercise.
ExerciseDetail bareDetail() {
    ExerciseDetail d;
    d.exercise = exerciseRow(QStringLiteral("My Carry"));
    d.exercise.laterality = Laterality::alternating;
    d.exercise.force = ForceVector::other;
    // Spaces only: the page has to treat this as no text and leave the card out.
    d.exercise.setupText = QStringLiteral("   ");
    return d;
}

TEST(ExerciseDetailTexts, AttributeChipsInOrder) {
    Exercise full = fullDetail().exercise;
    Exercise single = exerciseRow(QStringLiteral("Step-up"));
    single.laterality = Laterality::unilateral;
    single.kind = ExerciseKind::plyometric;
    single.difficulty = Difficulty::advanced;
    single.movementPatternKey = QStringLiteral("single_leg_squat");
    single.force = ForceVector::staticHold;
    single.mechanics = Mechanics::isolation;
    single.impact = QStringLiteral("high");
    // Chips come in a fixed order and a missing attribute is left out without a gap. Training on
    // both sides or on alternating sides adds no chip, one side adds "Single side". A pattern key
    // is turned into words, so "single_leg_squat" reads "Single Leg Squat".
    const struct {
        const char* name;
        Exercise exercise{};
        QStringList labels;
    } cases[] = {
        {"every attribute", full,
         {"Resistance", "Intermediate", "Squat", "Push", "Compound", "Medium impact"}},
        {"one side, readable pattern", single,
         {"Plyometric", "Advanced", "Single Leg Squat", "Static hold", "Isolation", "High impact", "Single side"}},
        {"mixed force, alternating sides", bareDetail().exercise,
         {"Resistance", "Intermediate", "Mixed", "Medium impact"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exerciseAttributeLabels(c.exercise), c.labels);
    }
}

TEST(ExerciseDetailTexts, CalorieCostAndCitations) {
    // At least one decimal is shown and further ones are kept: 8 gives "8.0" and 12.25 stays
    // "12.25".
    const struct {
        double met;
        const char* text;
    } mets[] = {{8, "8.0 METs"}, {3.5, "3.5 METs"}, {12.25, "12.25 METs"}};
    for (const auto& m : mets) EXPECT_EQ(metValueText(m.met), QLatin1String(m.text));
    // Without a code the sentence ends after the source's name; with one, ", code 02054" is put in
    // before the full stop.
    EXPECT_EQ(metExplanation(std::nullopt),
              QStringLiteral("From the 2024 Adult Compendium of Physical Activities. A MET is a multiple of resting "
                             "energy expenditure; it is a population average, not a measurement of you."));
    EXPECT_EQ(metExplanation(QStringLiteral("02054")),
              QStringLiteral("From the 2024 Adult Compendium of Physical Activities, code 02054. A MET is a multiple "
                             "of resting energy expenditure; it is a population average, not a measurement of you."));

    const QString base = QStringLiteral("Schoenfeld BJ, Grgic J (2017). Dose-response relationship between weekly "
                                        "volume and muscle mass. J Sports Sci.");
    // The PMID comes before the DOI when both are there. The PMID part closes with a full stop,
    // while nothing follows the DOI.
    const struct {
        std::optional<QString> pmid, doi;
        QString line;
    } citations[] = {
        {std::nullopt, std::nullopt, base},
        {QStringLiteral("27433992"), std::nullopt, base + QStringLiteral(" PMID 27433992.")},
        {std::nullopt, QStringLiteral("10.1/x"), base + QStringLiteral(" doi:10.1/x")},
        {QStringLiteral("1"), QStringLiteral("10.1/x"), base + QStringLiteral(" PMID 1. doi:10.1/x")},
    };
    for (const auto& c : citations) EXPECT_EQ(researchCitation(source(c.pmid, c.doi)), c.line);
}

// Adds the detail page to the library fixture. detail_ is the page opened last, and label(),
// action() and cards() read from it, so a test that reaches a page in another way has to set
// detail_ itself.
class ExerciseDetailTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        // No packaged artwork unless a test gives some.
        scope().override(exerciseMediaManifestProvider.overrideWithValue(ExerciseMediaManifest{}));
    }
    // The detail page for `uuid` over the base page of a stack in a window `width` wide.
    ExerciseDetailScreen* openDetail(const QString& uuid, int width = 1000) {
        // Replacing the window destroys the earlier stack and its pages, so pointers from a
        // previous opening are no longer valid.
        window_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window_.get());
        // Without margins the page is as wide as the window, which the cases at exactly 999 and
        // 1000 pixels rely on.
        layout->setContentsMargins(0, 0, 0, 0);
        stack_ = new PageStack(window_.get());
        // A blank page as the base, so the detail is the only page above it and closing it brings
        // the stack back to depth 0.
        stack_->setBase(new QWidget);
        layout->addWidget(stack_);
        if (!showWindow(width, 900, true)) throw WidgetProblem(QStringLiteral("The window was never shown"));
        // Takes the same function the program uses to open a detail, started from a widget inside
        // the stack.
        openExerciseDetail(stack_->base(), scope(), uuid);
        detail_ = qobject_cast<ExerciseDetailScreen*>(stack_->top());
        if (!detail_) throw WidgetProblem(QStringLiteral("The detail did not open"));
        return detail_;
    }
    // The page for `d`, which the provider gives as it is (the same uuid always gives the first detail given).
    ExerciseDetailScreen* openWith(const ExerciseDetail& d, int width = 1000) {
        // An override is made once for each uuid. A test that wants another detail has to give its
        // exercise another name, since a second detail under the same uuid would be ignored.
        if (!given_.contains(d.exercise.uuid)) {
            scope().override(exerciseDetailProvider(d.exercise.uuid).overrideWithValue(d));
            given_.insert(d.exercise.uuid);
        }
        openDetail(d.exercise.uuid, width);
        // The written parts appear only when the detail has loaded, so waiting for them keeps the
        // checks from looking at the loading view.
        EXPECT_TRUE(waitUntil([this] { return parts() != nullptr; }));
        return detail_;
    }
    // Null as long as the page has no written parts, which openWith() uses as its sign that
    // loading is still going on.
    QWidget* parts() const { return detail_->findChild<QWidget*>(QStringLiteral("exerciseWrittenParts")); }
    // The object names of the cards the page shows, top to bottom.
    QStringList cards() const {
        QStringList out;
        // Looks at direct children only, in the order they were added to their parent, so the
        // result runs top to bottom as long as the page adds its cards in that order. isHidden()
        // tells whether a card itself was hidden, regardless of its parents.
        for (QObject* child : parts()->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w && w->objectName().startsWith(QStringLiteral("card")) && !w->isHidden()) out << w->objectName();
        }
        return out;
    }
    QString label(const QString& name) const { return byName<QLabel>(detail_, name)->text(); }
    QToolButton* action(const QString& name) const { return byName<QToolButton>(detail_, name); }

    ExerciseDetailScreen* detail_ = nullptr;
    // The uuids whose provider already has an override. A test that overrides one itself adds it
    // here, so that openWith() does not do it a second time.
    QSet<QString> given_;
};

TEST_F(ExerciseDetailTest, ShowsThePartsAnExerciseHasInOrder) {
    const struct {
        const char* name;
        ExerciseDetail detail;
        QStringList cards;
    } cases[] = {
        {"a library exercise with everything", fullDetail(),
         {"cardAliases", "cardOrigin", "cardMuscles", "cardEquipment", "cardSetup", "cardExecution", "cardBreathing",
          "cardMistakes", "cardSafety", "cardProgression", "cardResearch", "cardMet", "cardSubstitutions"}},
        {"a user exercise: chips only, a blank set-up leaves no card", bareDetail(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openWith(c.detail);
        EXPECT_EQ(detail_->appBar()->title(), c.detail.exercise.name);
        EXPECT_EQ(cards(), c.cards);
        QStringList chips;
        // The search goes through all levels below the chip row, so the name check picks out the
        // chips from the widgets inside them. The accessible name is compared because it carries
        // the chip's text for screen readers.
        for (QWidget* w : byName<QWidget>(detail_, QStringLiteral("exerciseAttributes"))->findChildren<QWidget*>())
            if (w->objectName() == QStringLiteral("exerciseAttribute")) chips << w->accessibleName();
        EXPECT_EQ(chips, exerciseAttributeLabels(c.detail.exercise));
    }
}

TEST_F(ExerciseDetailTest, CardsSayWhatTheDetailHolds) {
    openWith(fullDetail());
    // Muscles are listed by common name where they have one, grouped by role and joined with
    // commas. Optional equipment gets a prefix, required equipment does not.
    const struct {
        const char* name;
        const char* text;
    } texts[] = {
        {"cardAliasesText", "Cup squat \u00b7 DB front squat"},
        {"cardOriginSource", "Source: A training manual \u2014 https://example.org/goblet"},
        {"musclesPrimary", "Quads, Glutes"},
        {"musclesSecondary", "Adductor magnus"},
        {"musclesStabilisers", "Lower back"},
        {"equipmentRequired", "Kettlebell"},
        {"equipmentOptional", "Optional: Weight plate"},
        {"cardSetupText", "Hold the bell at your chest.\nFeet shoulder-width apart."},
        {"cardMetValue", "5.0 METs"},
        {"cardResearchDisclaimer",
         "General information about training, not medical advice. Nothing here diagnoses or treats a condition."},
    };
    // Read as UTF-8 because the middle dot and the long dash are outside ASCII; as Latin-1 each
    // would turn into several wrong characters.
    for (const auto& t : texts) EXPECT_EQ(label(QLatin1String(t.name)), QString::fromUtf8(t.text)) << t.name;
    // What the page shows of the detail is never read as markup (icons are pictures and carry no text).
    for (QLabel* l : detail_->findChildren<QLabel*>()) {
        // A label without text is skipped, so the plain text rule is asked only of labels that
        // show words.
        if (!l->text().isEmpty()) {
            EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
        }
    }

    // A research note opens to its body, advice and citations, in the sources' order.
    auto* header = byName<QWidget>(detail_, QStringLiteral("researchNote_0Header"));
    // The body exists while the note is closed and is merely not visible, so it can be looked up
    // before opening.
    auto* body = byName<QWidget>(detail_, QStringLiteral("researchNote_0Body"));
    EXPECT_FALSE(body->isVisible());
    EXPECT_EQ(byName<EvidenceStrengthBadge>(header, QStringLiteral("evidenceBadge"))->label(), QStringLiteral("Moderate"));
    // The note is opened by keyboard and closed by mouse, which covers both ways of working the
    // header.
    header->setFocus(Qt::TabFocusReason);
    pressKey(header, Qt::Key_Return);
    EXPECT_TRUE(body->isVisible());
    EXPECT_EQ(label(QStringLiteral("researchNote_0Citation_0")),
              researchCitation(fullDetail().researchNotes[0].sources[0]));
    // This source has no identifiers, so nothing may follow the journal.
    EXPECT_TRUE(label(QStringLiteral("researchNote_0Citation_1")).endsWith(QStringLiteral("J Sports Sci.")));
    click(header);
    EXPECT_FALSE(body->isVisible());
}

TEST_F(ExerciseDetailTest, TheLayoutFollowsTheWindowWidth) {
    const struct {
        int width;
        bool wide;
    } cases[] = {{1000, true}, {999, false}, {1440, true}, {500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        openWith(fullDetail(), c.width);
        EXPECT_EQ(detail_->isWide(), c.wide);
        // Each layout has its own container name, so this checks what was really built and not
        // only what isWide() reports.
        EXPECT_TRUE(detail_->findChild<QWidget*>(c.wide ? QStringLiteral("exerciseDetailWide")
                                                         : QStringLiteral("exerciseDetailTall")));
    }
    // Narrowing the window lays the page out again.
    openWith(fullDetail(), 1000);
    // One pixel below the limit is enough. The new layout is waited for, since it need not be
    // there as soon as resize() returns.
    window_->resize(999, 900);
    EXPECT_TRUE(waitUntil([this] { return !detail_->isWide(); }));
}

TEST_F(ExerciseDetailTest, LoadingFailureAndAGoneExercise) {
    // Started but not finished until the end of the test, so its future stays pending and the
    // "slow" page keeps showing that it is loading. The provider below refers to this variable, so
    // it has to live through the whole loop.
    QPromise<std::optional<ExerciseDetail>> never;
    never.start();
    scope().override(exerciseDetailProvider(QStringLiteral("slow")).overrideWith([&never](Ref&) { return never.future(); }));
    // The future carries the exception instead of a detail, and the page is expected to put the
    // exception's message behind its own words.
    scope().override(exerciseDetailProvider(QStringLiteral("broken")).overrideWith([](Ref&) {
        return QtFuture::makeExceptionalFuture<std::optional<ExerciseDetail>>(
            std::make_exception_ptr(StateError(QStringLiteral("disk on fire"))));
    }));
    // Loading succeeds here but finds no exercise, which the page must tell apart from a failure.
    scope().override(exerciseDetailProvider(QStringLiteral("gone")).overrideWithValue(std::nullopt));
    const struct {
        const char* uuid;
        const char* shownName;
        const char* text;
    } cases[] = {
        {"slow", "exerciseDetailLoading", ""},
        {"broken", "exerciseDetailError", "Could not load this exercise: disk on fire"},
        {"gone", "exerciseDetailGone", "This exercise no longer exists."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uuid);
        // openDetail() and not openWith(), because none of these three pages ever gets the written
        // parts that openWith() waits for.
        openDetail(QLatin1String(c.uuid));
        EXPECT_TRUE(waitUntil([&] {
            auto* w = detail_->findChild<QWidget*>(QLatin1String(c.shownName));
            return w && w->isVisible();
        }));
        // With no detail there is no name to show and nothing to star or plan, so the title stays
        // general and the bar has no actions.
        EXPECT_EQ(detail_->appBar()->title(), QStringLiteral("Exercise"));
        EXPECT_TRUE(detail_->appBar()->actionButtons().isEmpty());
        // An empty text means there is no wording to compare, as for the loading view.
        if (*c.text) {
            EXPECT_EQ(label(QLatin1String(c.shownName)), QLatin1String(c.text));
        }
    }
    never.finish();
}

TEST_F(ExerciseDetailTest, TheLibraryOpensTheDetailAndTheStarWritesTheFavourite) {
    // The one page test here that goes through stored rows: the library is opened over seeded data
    // and the detail comes from the repository.
    seed();
    openLibrary();
    clickRow(QStringLiteral("Back Squat"));
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<ExerciseDetailScreen*>(stack_->top()) != nullptr; }));
    detail_ = qobject_cast<ExerciseDetailScreen*>(stack_->top());
    // The page opens before its detail has loaded, with the title "Exercise"; the name in the bar
    // shows that loading is done and the cards can be read.
    ASSERT_TRUE(waitUntil([this] { return detail_->appBar()->title() == QStringLiteral("Back Squat"); }));
    EXPECT_EQ(cards(), (QStringList{"cardMuscles", "cardEquipment"}));

    QToolButton* star = action(QStringLiteral("exerciseFavourite"));
    EXPECT_EQ(star->toolTip(), QStringLiteral("Add to favourites"));
    EXPECT_EQ(action(QStringLiteral("exerciseAddToPlan"))->toolTip(), QStringLiteral("Add to a workout plan"));
    click(star);
    // The same button is watched throughout, so the page has to update its star in place and not
    // replace it.
    ASSERT_TRUE(waitUntil([&] { return star->toolTip() == QStringLiteral("Remove from favourites"); }));
    // Reads the exercise again through the repository, because the tooltip alone would not show
    // that the favourite was stored.
    const std::optional<ExerciseDetail> stored =
        await(scope().read(exerciseRepositoryProvider)->detail(uuidOf(QStringLiteral("Back Squat"))));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->exercise.isFavourite);

    // Escape goes back to the library.
    pressKey(detail_, Qt::Key_Escape);
    EXPECT_EQ(stack_->top(), screen_);
}

TEST_F(ExerciseDetailTest, ASubstituteReplacesThePage) {
    ExerciseDetail first = fullDetail();
    ExerciseDetail second = bareDetail();
    // Takes over the row that the first exercise names as its substitute, so both have the same
    // uuid and the click leads to this detail.
    second.exercise = first.substitutions[0].target;
    // Has to be in place before the click, as the substitute's page asks for its detail when it
    // opens.
    scope().override(exerciseDetailProvider(second.exercise.uuid).overrideWithValue(second));
    given_.insert(second.exercise.uuid);
    openWith(first);
    const int depth = stack_->depth();
    click(byName<ListTile>(detail_, QStringLiteral("substitution_0")));
    ASSERT_TRUE(waitUntil([&] {
        auto* top = qobject_cast<ExerciseDetailScreen*>(stack_->top());
        return top && top->exerciseUuid() == second.exercise.uuid;
    }));
    // An unchanged depth means the new page took the place of the old one and was not put on top
    // of it.
    EXPECT_EQ(stack_->depth(), depth);
    // The page held so far was replaced, so detail_ has to be set again before the key is sent.
    detail_ = qobject_cast<ExerciseDetailScreen*>(stack_->top());
    pressKey(detail_, Qt::Key_Escape);
    // One Escape leads straight back to the base and not to the exercise the substitute was
    // reached from.
    EXPECT_EQ(stack_->depth(), 0);
}

TEST_F(ExerciseDetailTest, ALibraryExerciseShowsItsArtworkAndAUserExerciseNone) {
    ExerciseMediaManifest m;
    m.frames = {{QStringLiteral("goblet_squat"), {QStringLiteral("goblet_squat_1.svg"), QStringLiteral("goblet_squat_2.svg")}}};
    // Takes the place of the empty manifest from SetUp(), and is set before the first page opens.
    scope().override(exerciseMediaManifestProvider.overrideWithValue(m));
    // The parent of the test data folder, which holds the real artwork, so the still can be
    // decoded and not just named.
    scope().override(assetRootProvider.overrideWithValue(QDir::cleanPath(test::testDataDir() + QStringLiteral("/.."))));
    for (bool library : {true, false}) {
        SCOPED_TRACE(library);
        openWith(library ? fullDetail() : bareDetail());
        auto* art = byName<ExerciseArtwork>(detail_, QStringLiteral("exerciseArtwork"));
        // The widget is there for both exercises; without artwork it is hidden, not left out.
        EXPECT_EQ(art->isVisible(), library);
        if (library) {
            // The last of the two frames, with the artwork folder put in front of its name.
            EXPECT_EQ(art->still(), QStringLiteral("assets/exercise_media/goblet_squat_2.svg"));
            EXPECT_TRUE(waitUntil([&] { return art->hasImage(); }));
        }
    }
}

// Pictures of the page, wide and narrow, dark and light: build/screenshots/training.
TEST_F(ExerciseDetailTest, Screenshots) {
    // Loads the real manifest in place of the empty one from SetUp(), so the pictures show the
    // page with its artwork.
    scope().override(exerciseMediaManifestProvider.overrideWith([](Ref&) {
        return QtFuture::makeReadyFuture(
            loadExerciseMediaManifest(QDir::cleanPath(test::testDataDir() + QStringLiteral("/.."))));
    }));
    scope().override(assetRootProvider.overrideWithValue(QDir::cleanPath(test::testDataDir() + QStringLiteral("/.."))));
    const QString dir = test::screenshotDir(QStringLiteral("training"));
    ASSERT_TRUE(QDir().mkpath(dir));
    // The wide pictures show a research note opened, not one still opening under a busy machine.
    Motion::setEnabled(false);
    const struct {
        int w, h;
    } sizes[] = {{1440, 900}, {500, 800}};
    for (bool dark : {true, false}) {
        applyTheme(dark);
        for (const auto& size : sizes) {
            openWith(fullDetail(), size.w);
            window_->resize(size.w, size.h);
            auto* art = byName<ExerciseArtwork>(detail_, QStringLiteral("exerciseArtwork"));
            // The picture must not be taken before the still has been decoded, or it would show an
            // empty frame.
            ASSERT_TRUE(waitUntil([&] { return art->hasImage(); }));
            // Of the two sizes only 1440 passes this, so the narrow pictures show the note closed.
            if (size.w > 1000) click(byName<QWidget>(detail_, QStringLiteral("researchNote_0Header")));
            // Opening a note and wrapping texts can each ask for another layout, so several rounds
            // are run before the picture is taken.
            for (int pass = 0; pass < 4; ++pass) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                QCoreApplication::processEvents();
            }
            // Gives names such as exercise_detail_1440x900_dark.png, so no picture in the run
            // overwrites another.
            const QString file = dir + QStringLiteral("/exercise_detail_%1x%2_%3.png")
                                           .arg(size.w)
                                           .arg(size.h)
                                           .arg(dark ? "dark" : "light");
            test::saveCheckedScreenshot(*window_, file);
        }
    }
}

}  // namespace
}  // namespace tvl::test
