#pragma once

// The packaged exercise artwork: a manifest ("assets/exercise_media/manifest.json") names the frame images of each
// library exercise and their width-to-height ratio, and ExerciseArtwork shows an exercise's still (its last frame)
// in a rounded frame on the detail page.
//
// The manifest and the images are read below the asset root, off the UI thread. A frame name from the manifest
// is used only when it stays inside the artwork folder: an absolute name, a drive, a backslash or a ".." part
// resolves to nothing, so no manifest can make the program open a file elsewhere. Nothing here reaches the user as
// an error: an unreadable manifest means no artwork anywhere, a missing image leaves the frame empty.

#include "platform/reactive/provider_scope.h"
#include "platform/ui/consumer_widget.h"

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace tvl {

struct ExerciseMediaManifest {
    static inline const QString folder = QStringLiteral("assets/exercise_media/");
    static inline const QString assetPath = QStringLiteral("assets/exercise_media/manifest.json");
    // Larger manifests are not read.
    static constexpr qint64 kMaxBytes = 1 << 20;
    // Deeper JSON is refused before it is built.
    static constexpr int kMaxDepth = 6;

    QMap<QString, QStringList> frames;  // library exercise key -> frame file names, in frame order
    QMap<QString, double> aspects;      // library exercise key -> width over height

    // Parses the manifest's text. Throws ExerciseMediaFormatError for invalid JSON, a top level that is
    // not an object, or a member of the wrong type: "framePx" not an integer, "frameOrder" not a list, a frame
    // list that is not a list of texts, an aspect that is not a number. "exercises" or "aspect" missing or null
    // give an empty map.
    static ExerciseMediaManifest parse(const QByteArray& json);

    // "assets/exercise_media/" + each file name of the key, in stored order; empty when the key has none.
    QStringList framesFor(const QString& key) const;
    // The last of framesFor(key): the still the screens show.
    std::optional<QString> stillFor(const QString& key) const;
    // The key's width-to-height ratio, 1 without one.
    double aspectFor(const QString& key) const;

    friend bool operator==(const ExerciseMediaManifest&, const ExerciseMediaManifest&) = default;
};

// The manifest's failure to parse.
class ExerciseMediaFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file of asset `assetPath` ("assets/exercise_media/x.svg") below `assetRoot`, or none when the path does not
// name a file inside the artwork folder (absolute, a drive letter, a backslash, an empty, "." or ".." part).
std::optional<QString> resolveExerciseMedia(const QString& assetRoot, const QString& assetPath);

// Reads the manifest below `assetRoot`; any failure (missing, too large, unreadable, malformed) gives the empty
// manifest.
ExerciseMediaManifest loadExerciseMediaManifest(const QString& assetRoot);

// Loaded once per scope, on first use, off the UI thread; it never fails.
extern const FutureProvider<ExerciseMediaManifest> exerciseMediaManifestProvider;

// One still of a library exercise: nothing while the manifest loads and for an exercise without artwork (an empty
// key included); otherwise a rounded panel in the key's aspect ratio holding the image, fitted inside an inset of
// 12 without cropping, with 12 pixels below it. An image that cannot be loaded leaves the panel empty.
class ExerciseArtwork final : public ConsumerWidget {
    Q_OBJECT
public:
    ExerciseArtwork(ProviderScope& scope, QString exerciseKey, QWidget* parent = nullptr);
    ~ExerciseArtwork() override;

    const QString& exerciseKey() const { return key_; }
    // The still's asset path, once the manifest has one for the key.
    const std::optional<QString>& still() const { return still_; }
    // Whether the still has been decoded (false while it loads and when it could not be).
    bool hasImage() const { return !image_.isNull(); }
    // Whether the still is being decoded now.
    bool isLoading() const { return loading_; }
    double aspect() const { return aspect_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // The still finished loading, with or without a picture.
    void imageSettled();

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString key_;
    std::optional<QString> still_;
    double aspect_ = 1.0;
    QImage image_;
    bool loading_ = false;
};

}  // namespace tvl
