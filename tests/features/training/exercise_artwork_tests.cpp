/*
 * Checks exercise artwork from the manifest to the widget. Parsing turns JSON into frame names and
 * aspects or throws, loading wraps parsing and falls back to the empty manifest, and
 * resolveExerciseMedia turns a frame path into a file path or refuses it. One test runs these
 * steps over the artwork in the source tree. The widget tests put a hand-made manifest and a
 * temporary asset folder into a scope, and wait for the picture because it is decoded in the
 * background.
 */
#include "domain/planning/plan_templates.h"
#include "features/training/detail/exercise_artwork.h"
#include "state/database/database_providers.h"
#include "support/test_folders.h"
#include "support/widget_fixture.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QThreadPool>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace tvl::test {
namespace {

// Ends with a slash, so a frame name can be appended directly. It serves both as the prefix
// expected from the manifest and as the folder made under a temporary root.
const QString kFolder = QStringLiteral("assets/exercise_media/");

TEST(ExerciseMediaManifest, ReadsFramesAndAspectsOrRefusesAWrongShape) {
    // For rows with readable set to false the frames and aspect are not looked at, because parsing
    // must throw before there is a manifest to ask.
    const struct {
        const char* name;
        const char* json;
        bool readable;
        QStringList frames;  // of "squat"
        double aspect;       // of "squat"
    } cases[] = {
        {"three frames: the last is the still", R"({"exercises": {"squat": ["a.png", "b.png", "c.png"]},
                                                     "aspect": {"squat": 1.5}})",
         true, {"a.png", "b.png", "c.png"}, 1.5},
        {"no aspect entry reads as 1", R"({"framePx": 512, "frameOrder": ["start"],
                                           "exercises": {"squat": ["a.png"]}})",
         true, {"a.png"}, 1.0},
        {"an integer aspect", R"({"exercises": {"squat": ["a.png"]}, "aspect": {"squat": 2}})", true, {"a.png"}, 2.0},
        {"a ratio that cannot size a frame reads as 1", R"({"exercises": {"squat": ["a.png"]}, "aspect": {"squat": 0}})",
         true, {"a.png"}, 1.0},
        {"exercises null counts as missing", R"({"exercises": null, "aspect": {"squat": 2}})", true, {}, 2.0},
        {"an empty frame list", R"({"exercises": {"squat": []}})", true, {}, 1.0},
        {"the empty object", "{}", true, {}, 1.0},
        {"framePx not an integer", R"({"framePx": 512.5, "exercises": {"squat": ["a.png"]}})", false, {}, 1.0},
        {"frameOrder not a list", R"({"frameOrder": "start", "exercises": {"squat": ["a.png"]}})", false, {}, 1.0},
        {"one frame list null", R"({"exercises": {"squat": ["a.png"], "lunge": null}})", false, {}, 1.0},
        {"a frame name that is no text", R"({"exercises": {"squat": ["a.png", 3]}})", false, {}, 1.0},
        {"an aspect that is no number", R"({"exercises": {"squat": ["a.png"]}, "aspect": {"squat": "wide"}})",
         false, {}, 1.0},
        {"not an object", R"(["squat"])", false, {}, 1.0},
        {"not JSON", R"({"exercises": )", false, {}, 1.0},
        {"nested too deeply", R"({"frameOrder": [[[[[[[[[[]]]]]]]]]]})", false, {}, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray json(c.json);
        if (!c.readable) {
            EXPECT_THROW(ExerciseMediaManifest::parse(json), ExerciseMediaFormatError);
            continue;
        }
        const ExerciseMediaManifest m = ExerciseMediaManifest::parse(json);
        QStringList expected;
        // The JSON holds bare names and framesFor() returns them with the folder in front: "a.png"
        // becomes "assets/exercise_media/a.png".
        for (const QString& f : c.frames) expected << kFolder + f;
        EXPECT_EQ(m.framesFor(QStringLiteral("squat")), expected);
        // The still is the last frame, so the list a, b, c gives c.png, and an exercise without
        // frames has no still at all.
        EXPECT_EQ(m.stillFor(QStringLiteral("squat")),
                  expected.isEmpty() ? std::nullopt : std::optional<QString>(expected.last()));
        EXPECT_DOUBLE_EQ(m.aspectFor(QStringLiteral("squat")), c.aspect);
        EXPECT_EQ(m.stillFor(QString()), std::nullopt);
        EXPECT_EQ(m.stillFor(QStringLiteral("unknown")), std::nullopt);
    }
}

TEST(ExerciseMediaManifest, AnUnreadableManifestFileGivesTheEmptyManifest) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(kFolder));
    // Truncate makes each call replace the whole file, so no bytes of an earlier case remain. The
    // ASSERT inside leaves only this lambda and not the test.
    const auto write = [&](const QByteArray& bytes) {
        QFile f(root.path() + QLatin1Char('/') + ExerciseMediaManifest::assetPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // A folder that does not exist is treated like a bad file: the loader returns the empty
    // manifest and does not throw.
    EXPECT_EQ(loadExerciseMediaManifest(root.path() + QStringLiteral("/missing")), ExerciseMediaManifest());
    write(R"({"framePx": 512.5, "exercises": {"squat": ["a.png"]}})");
    EXPECT_EQ(loadExerciseMediaManifest(root.path()), ExerciseMediaManifest());
    // One byte more than the loader's size limit.
    write(QByteArray(ExerciseMediaManifest::kMaxBytes + 1, ' '));
    EXPECT_EQ(loadExerciseMediaManifest(root.path()), ExerciseMediaManifest());
    // A good file in the same place is read, which shows that the empty results above came from
    // the contents and not from a wrong path.
    write(R"({"exercises": {"squat": ["a.png"]}})");
    EXPECT_EQ(loadExerciseMediaManifest(root.path()).stillFor(QStringLiteral("squat")), kFolder + "a.png");
}

TEST(ExerciseMediaManifest, FramePathsStayInsideTheArtworkFolder) {
    // The test creates nothing under this root, so an accepted path has to resolve without its
    // file being there.
    const QString root = QStringLiteral("/opt/tarvolin");
    const QString folder = root + QLatin1Char('/') + kFolder;
    // Accepted paths start with the artwork folder and may go into subfolders. Refused are "..",
    // "." and empty segments, drive letters, backslashes, the bare folder, and paths that start
    // elsewhere. A "." segment is refused even though it would not leave the folder.
    const struct {
        const char* path;
        const char* file;  // "" when refused
    } cases[] = {
        {"assets/exercise_media/squat_1.svg", "squat_1.svg"},
        {"assets/exercise_media/lower/squat_1.svg", "lower/squat_1.svg"},
        {"assets/exercise_media/../seed/exercise_library.json", ""},
        {"assets/exercise_media/lower/../../../secret", ""},
        {"assets/exercise_media/..", ""},
        {"assets/exercise_media//etc/passwd", ""},
        {"assets/exercise_media/C:/Windows/win.ini", ""},
        {"assets/exercise_media/lower\\..\\..\\secret", ""},
        {"assets/exercise_media/./squat_1.svg", ""},
        {"assets/exercise_media/", ""},
        {"assets/seed/exercise_library.json", ""},
        {"/etc/passwd", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<QString> file = resolveExerciseMedia(root, QLatin1String(c.path));
        // An empty expected name stands for a refusal and becomes nullopt; otherwise the result is
        // the full path under the root.
        const std::optional<QString> expected =
            *c.file ? std::optional<QString>(folder + QLatin1String(c.file)) : std::nullopt;
        EXPECT_EQ(file, expected);
    }
}

// The artwork that ships: every exercise the plan templates use has frames, and every frame it names decodes.
TEST(ExerciseMediaManifest, TheShippedArtworkCoversThePlanTemplatesAndEveryFrameLoads) {
    const QString root = QDir::cleanPath(test::testDataDir() + QStringLiteral("/.."));
    QFile file(root + QLatin1Char('/') + ExerciseMediaManifest::assetPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Parsed directly first, because parse() throws on a bad file while the loader would hide the
    // fault behind an empty manifest. The next line then checks that the loader gives the same
    // result.
    const ExerciseMediaManifest manifest = ExerciseMediaManifest::parse(file.readAll());
    EXPECT_EQ(loadExerciseMediaManifest(root), manifest);

    QSet<QString> templateKeys;
    for (const WorkoutPlanTemplate& t : workoutPlanTemplates())
        for (const WorkoutTemplateDay& day : t.days)
            for (const QString& key : day.exerciseKeys) templateKeys.insert(key);
    // With no keys the loop below would check nothing and pass.
    ASSERT_FALSE(templateKeys.isEmpty());
    for (const QString& key : templateKeys) EXPECT_TRUE(manifest.stillFor(key)) << key.toStdString();

    for (auto it = manifest.frames.cbegin(); it != manifest.frames.cend(); ++it) {
        EXPECT_FALSE(it.value().isEmpty()) << it.key().toStdString();
        for (const QString& path : manifest.framesFor(it.key())) {
            SCOPED_TRACE(path.toStdString());
            const std::optional<QString> frame = resolveExerciseMedia(root, path);
            ASSERT_TRUE(frame);
            QImageReader reader(*frame);
            const QImage image = reader.read();
            EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
            // The manifest's aspect is width divided by height, so a frame of 600 by 400 needs
            // 1.5, give or take 0.01. The cast keeps the division from being done in whole
            // numbers.
            EXPECT_NEAR(double(image.width()) / image.height(), manifest.aspectFor(it.key()), 0.01);
        }
    }
}

// Provides a scope whose asset root is a temporary folder holding a single real picture, and
// builds one artwork widget at a time over it.
class ExerciseArtworkTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(QDir(root_.path()).mkpath(kFolder));
        // 40 by 20 pixels, which matches the aspect of 2.0 given for "squat" below.
        QImage still(40, 20, QImage::Format_ARGB32);
        still.fill(Qt::red);
        ASSERT_TRUE(still.save(root_.path() + QLatin1Char('/') + kFolder + QStringLiteral("squat_2.png")));
        ExerciseMediaManifest m;
        // Of these files only squat_2.png exists. It is the last frame of "squat" and so its
        // still, which means the missing squat_1.png does not matter. The "escape" name climbs out
        // of the folder once the folder is put in front of it.
        m.frames = {{QStringLiteral("squat"), {QStringLiteral("squat_1.png"), QStringLiteral("squat_2.png")}},
                    {QStringLiteral("lunge"), {QStringLiteral("lunge_1.png")}},
                    {QStringLiteral("escape"), {QStringLiteral("../../outside.png")}}};
        m.aspects = {{QStringLiteral("squat"), 2.0}};
        scope_.override(exerciseMediaManifestProvider.overrideWithValue(m));
        scope_.override(assetRootProvider.overrideWithValue(root_.path()));
    }
    void TearDown() override {
        // The window goes while scope_ is still alive, because the artwork in it was built over
        // that scope. window_ is a base class member, so member destruction alone would end scope_
        // first.
        window_.reset();
        WindowTest::TearDown();
    }
    // Shows the artwork for the key in a new window. The window before it is destroyed with its
    // artwork, so a pointer from an earlier call must not be used again.
    ExerciseArtwork* show(const QString& key) {
        window_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window_.get());
        auto* art = new ExerciseArtwork(scope_, key, window_.get());
        layout->addWidget(art);
        // The stretch takes up the spare height of the window below the artwork.
        layout->addStretch(1);
        if (!showWindow(400, 600)) throw WidgetProblem(QStringLiteral("The window was never shown"));
        return art;
    }

    QTemporaryDir root_;
    ProviderScope scope_;
};

TEST_F(ExerciseArtworkTest, ShowsTheStillOrNothing) {
    const struct {
        const char* key;
        bool shown;
        bool image;
        double aspect;
    } cases[] = {
        {"squat", true, true, 2.0},
        {"lunge", true, false, 1.0},   // listed, but the image is missing: an empty frame
        {"escape", true, false, 1.0},  // a name that leaves the folder is never opened
        {"plank", false, false, 1.0},  // no entry
        {"", false, false, 1.0},       // a user exercise
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ExerciseArtwork* art = show(QLatin1String(c.key));
        EXPECT_EQ(art->isVisible(), c.shown);
        if (!c.shown) continue;
        // The still is decoded in the background, so hasImage() says nothing final until loading
        // has ended, whether with a picture or without one.
        ASSERT_TRUE(waitUntil([&] { return !art->isLoading(); }));
        EXPECT_EQ(art->hasImage(), c.image);
        EXPECT_DOUBLE_EQ(art->aspect(), c.aspect);
        // At a width of 300 an aspect of 2.0 gives 150 + 12 = 162, and an aspect of 1.0 gives 300
        // + 12 = 312.
        EXPECT_EQ(art->heightForWidth(300), static_cast<int>(300 / c.aspect) + 12);
        EXPECT_EQ(art->accessibleName(), QStringLiteral("Illustration of the movement"));
    }
}

// A page laid out again drops its artwork while the still may be decoding; the late picture must go nowhere (it
// used to reach the deleted widget through its continuation).
TEST_F(ExerciseArtworkTest, AnArtworkDeletedWhileItsStillDecodesTakesNoLatePicture) {
    // Whether the delete falls within the decoding depends on timing, so it is tried twenty times.
    for (int i = 0; i < 20; ++i) {
        ExerciseArtwork* art = show(QStringLiteral("squat"));
        // Both states are accepted, since the decoding may already have finished by the time
        // show() returns.
        ASSERT_TRUE(art->isLoading() || art->hasImage());
        delete art;
    }
    // Waits up to ten seconds for the background work to end; the event loop then delivers what
    // that work has queued, which is when a late picture would arrive.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window_->findChildren<ExerciseArtwork*>().isEmpty());
}

}  // namespace
}  // namespace tvl::test
