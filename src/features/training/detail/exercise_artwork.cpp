/*
 * Finds, decodes and paints one still picture for an exercise. A manifest, read and parsed on a
 * worker pool, maps exercise keys to frame names and panel ratios. When it arrives, the widget
 * picks the last frame, turns its name into a file path below the media folder and has the file
 * decoded on the pool, then repaints with the image. The widget is hidden while no still is known,
 * and shows an empty panel while the picture is decoding or when it cannot be read. still_ records
 * which picture is wanted, so a late result for an earlier one can be told apart.
 */
#include "features/training/detail/exercise_artwork.h"

#include "platform/ui/theme_host.h"
#include "state/database/database_providers.h"
#include "platform/futures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <nlohmann/json.hpp>

#include <cmath>

namespace tvl {

namespace {

using Json = nlohmann::json;

// kInset is the gap between the panel's edge and the picture. kBelow is free height under the
// panel; heightForWidth adds it and paintEvent takes it off again, so the two must agree.
constexpr int kArtworkRadius = 10;
constexpr int kInset = 12;
constexpr int kBelow = 12;
// Decoding refuses pictures that would take more memory than this (in megabytes).
constexpr int kImageAllocationMb = 64;

[[noreturn]] void refuse(const std::string& what) { throw ExerciseMediaFormatError(what); }

QImage decodeFrame(const QString& file, QSize target) {
    QImageReader reader(file);
    // This setting is static in Qt, so it applies to image readers across the whole process.
    reader.setAllocationLimit(kImageAllocationMb);
    if (!reader.canRead()) return {};
    // Some formats cannot tell their size before reading, so it may be invalid. A 200 × 100 vector
    // frame with a 1024 × 1024 target is drawn at 1024 × 512, which keeps its shape.
    const QSize size = reader.size();
    // A vector frame is drawn at the size it is shown at; a picture is read as it is and scaled when painted.
    if (size.isValid() && target.isValid() && reader.format() == "svg")
        reader.setScaledSize(size.scaled(target, Qt::KeepAspectRatio));
    return reader.read();
}

}  // namespace

ExerciseMediaManifest ExerciseMediaManifest::parse(const QByteArray& json) {
    Json doc;
    try {
        // The callback runs while the text is being parsed, so nesting that is too deep stops the
        // work at once instead of after the whole tree is built.
        const Json::parser_callback_t depthLimit = [](int depth, Json::parse_event_t, Json&) {
            if (depth > kMaxDepth) throw ExerciseMediaFormatError("the manifest is nested too deeply");
            return true;
        };
        doc = Json::parse(json.constData(), json.constData() + json.size(), depthLimit);
    } catch (const Json::exception& e) {
        // Errors of the JSON library are turned into the same exception type as the checks below.
        refuse(std::string("the manifest is not valid JSON: ") + e.what());
    }
    if (!doc.is_object()) refuse("the manifest is not a JSON object");
    // These two fields are checked for their type but not kept in the result. A null is refused
    // here, whereas a null "exercises" or "aspect" counts as absent.
    if (doc.contains("framePx") && !doc["framePx"].is_number_integer()) refuse("\"framePx\" is not an integer");
    if (doc.contains("frameOrder") && !doc["frameOrder"].is_array()) refuse("\"frameOrder\" is not a list");

    ExerciseMediaManifest out;
    if (doc.contains("exercises") && !doc["exercises"].is_null()) {
        const Json& exercises = doc["exercises"];
        if (!exercises.is_object()) refuse("\"exercises\" is not an object");
        for (auto it = exercises.begin(); it != exercises.end(); ++it) {
            // One malformed entry refuses the whole manifest, not just that exercise.
            if (!it.value().is_array()) refuse("the frames of \"" + it.key() + "\" are not a list");
            QStringList names;
            for (const Json& name : it.value()) {
                if (!name.is_string()) refuse("a frame of \"" + it.key() + "\" is not a text");
                names << QString::fromStdString(name.get<std::string>());
            }
            out.frames.insert(QString::fromStdString(it.key()), names);
        }
    }
    if (doc.contains("aspect") && !doc["aspect"].is_null()) {
        const Json& aspects = doc["aspect"];
        if (!aspects.is_object()) refuse("\"aspect\" is not an object");
        for (auto it = aspects.begin(); it != aspects.end(); ++it) {
            // The value itself is not judged here; aspectFor replaces unusable ratios when they
            // are asked for.
            if (!it.value().is_number()) refuse("the aspect of \"" + it.key() + "\" is not a number");
            out.aspects.insert(QString::fromStdString(it.key()), it.value().get<double>());
        }
    }
    return out;
}

QStringList ExerciseMediaManifest::framesFor(const QString& key) const {
    QStringList out;
    // An unknown key yields an empty list, so the result is empty too and stillFor returns
    // nothing.
    for (const QString& name : frames.value(key)) out << folder + name;
    return out;
}

std::optional<QString> ExerciseMediaManifest::stillFor(const QString& key) const {
    const QStringList all = framesFor(key);
    if (all.isEmpty()) return std::nullopt;
    return all.last();
}

double ExerciseMediaManifest::aspectFor(const QString& key) const {
    // Callers divide by this ratio, so it must be finite and above zero. A missing entry, 0 and -2
    // all give 1.0, a square panel.
    const double a = aspects.value(key, 1.0);
    // A ratio that cannot size a panel is no ratio at all.
    return std::isfinite(a) && a > 0 ? a : 1.0;
}

// Works on the text of the path alone: it does not look at the disk, so a missing file comes to
// light when it is decoded.
std::optional<QString> resolveExerciseMedia(const QString& assetRoot, const QString& assetPath) {
    if (!assetPath.startsWith(ExerciseMediaManifest::folder)) return std::nullopt;
    const QString name = assetPath.mid(ExerciseMediaManifest::folder.size());
    if (name.isEmpty() || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')) ||
        name.startsWith(QLatin1Char('/')) || name.contains(QChar(0)))
        return std::nullopt;
    // Splitting into parts catches an empty, "." or ".." step at any depth: "a//b" and "a/../b"
    // are both refused, while "a/b" passes.
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QStringLiteral(".") || part == QStringLiteral("..")) return std::nullopt;
    }
    const QString folder = QDir::cleanPath(assetRoot + QLatin1Char('/') + ExerciseMediaManifest::folder);
    const QString file = QDir::cleanPath(folder + QLatin1Char('/') + name);
    // The slash at the end matters: without it, a sibling folder whose name merely begins with the
    // same letters would match.
    if (!file.startsWith(folder + QLatin1Char('/'))) return std::nullopt;
    return file;
}

// A missing, oversized or malformed file gives an empty manifest. No key then has a still, and the
// artwork stays hidden.
ExerciseMediaManifest loadExerciseMediaManifest(const QString& assetRoot) {
    QFile file(QDir::cleanPath(assetRoot + QLatin1Char('/') + ExerciseMediaManifest::assetPath));
    if (!file.open(QIODevice::ReadOnly) || file.size() > ExerciseMediaManifest::kMaxBytes) return {};
    // Asks for one byte more than the limit, so a file that has grown since its size was checked
    // is still noticed. A file of exactly kMaxBytes is accepted.
    const QByteArray bytes = file.read(ExerciseMediaManifest::kMaxBytes + 1);
    if (bytes.size() > ExerciseMediaManifest::kMaxBytes) return {};
    try {
        return ExerciseMediaManifest::parse(bytes);
    } catch (const std::exception&) {
        return {};
    }
}

const FutureProvider<ExerciseMediaManifest> exerciseMediaManifestProvider(
    "exerciseMediaManifestProvider", [](Ref& ref) {
        // The root is fetched before the job starts and copied into it, so the pool thread does
        // not touch ref.
        const QString root = ref.watch(assetRootProvider);
        return onPool([root] { return loadExerciseMediaManifest(root); });
    });

ExerciseArtwork::ExerciseArtwork(ProviderScope& scope, QString exerciseKey, QWidget* parent)
    : ConsumerWidget(scope, parent), key_(std::move(exerciseKey)) {
    setObjectName(QStringLiteral("exerciseArtwork"));
    setAccessibleName(QStringLiteral("Illustration of the movement"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask for heightForWidth when the size policy has this flag; without it the panel
    // would not follow its ratio.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The colours are read in paintEvent, so a repaint is enough when the theme changes.
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
    setVisible(false);
    rebuild();
}

ExerciseArtwork::~ExerciseArtwork() = default;

void ExerciseArtwork::rebuild() {
    const AsyncValue<ExerciseMediaManifest>& manifest = watch(exerciseMediaManifestProvider);
    // Until the manifest has data, or with an empty key, there is no still and the widget takes no
    // room.
    const std::optional<QString> still =
        manifest.hasData() && !key_.isEmpty() ? manifest.value().stillFor(key_) : std::nullopt;
    if (manifest.hasData()) aspect_ = manifest.value().aspectFor(key_);
    setVisible(still.has_value());
    // A rebuild that ends at the same still keeps the picture it has, or the decoding under way,
    // instead of starting again.
    if (still == still_) return;
    still_ = still;
    image_ = QImage();
    loading_ = false;
    updateGeometry();
    if (!still_) return;
    const std::optional<QString> file = resolveExerciseMedia(read(assetRootProvider), *still_);
    // A refused path settles at once with no picture, and the signal is still sent so that a
    // listener is not left waiting.
    if (!file) {
        Q_EMIT imageSettled();
        return;
    }
    loading_ = true;
    const QString asked = *still_;
    // The decoding size follows the panel's ratio: an aspect of 2 gives 1024 × 512. decodeFrame
    // uses it for vector frames alone.
    const QSize target(1024, static_cast<int>(std::lround(1024 / aspect_)));
    // Delivered to the widget: a widget deleted while the still decodes takes the delivery with it and the late
    // picture goes nowhere. A still that cannot be decoded settles as no picture.
    const auto settle = [this, asked](QImage image) {
        // If the still changed while this one was decoding, the late result is dropped and
        // loading_ stays as the newer request set it.
        if (still_ != asked) return;
        loading_ = false;
        image_ = std::move(image);
        update();
        Q_EMIT imageSettled();
    };
    // The job gets copies of the path and the size and does not touch the widget. A failure goes
    // through the same settle function with a null image, so loading_ is cleared either way.
    whenDone(onPool([path = *file, target] { return decodeFrame(path, target); }), this, settle,
             [settle](std::exception_ptr) { settle(QImage()); });
}

int ExerciseArtwork::heightForWidth(int width) const {
    // With an aspect of 1.5, a width of 360 gives 240 for the panel plus 12 below, so 252.
    return static_cast<int>(std::lround(width / aspect_)) + kBelow;
}

QSize ExerciseArtwork::sizeHint() const { return {360, heightForWidth(360)}; }

void ExerciseArtwork::paintEvent(QPaintEvent*) {
    const TvlPalette& palette = tvlPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The panel keeps the ratio inside whatever the layout gave, centred across.
    QSizeF panel(width(), width() / aspect_);
    const double room = height() - kBelow;
    // When the full-width panel is too tall, the height decides instead. At 400 × 312 with an
    // aspect of 1, the room is 300, so the panel is 300 × 300 and starts 50 from the left.
    if (panel.height() > room && room > 0) panel = QSizeF(room * aspect_, room);
    const QRectF frame(QPointF((width() - panel.width()) / 2, 0), panel);
    QPainterPath shape;
    // Moving the outline in by half a pixel puts the one-pixel border on whole pixels.
    shape.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), kArtworkRadius, kArtworkRadius);
    p.fillPath(shape, palette.surface);
    p.setPen(QPen(palette.border, 1));
    p.drawPath(shape);
    // The panel is already painted here, so a picture that is loading or unreadable leaves an
    // empty frame.
    if (image_.isNull()) return;
    p.setClipPath(shape);
    const QRectF inside = frame.adjusted(kInset, kInset, -kInset, -kInset);
    // The picture is scaled to fit and is not cropped: in a 276 × 276 inside area, a 552 × 276
    // image becomes 276 × 138 and is centred from top to bottom.
    QSizeF fitted = QSizeF(image_.size()).scaled(inside.size(), Qt::KeepAspectRatio);
    const QRectF target(inside.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    p.drawImage(target, image_);
}

}  // namespace tvl
