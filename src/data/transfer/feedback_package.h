#pragma once

// The feedback package ("tvlfeedback"): a coach's written feedback for one client, carried to the client's copy of
// the program as a UTF-8 JSON file with two-space indentation. It has no checksum and its times are integer
// milliseconds. Reading refuses anything that is not such a package with a message meant for the user, shown
// unchanged; what it accepts it normalises (texts trimmed and cut to a length, times kept within a range), so a
// payload read back from its own encoding is the same payload.

#include "platform/errors.h"

#include <nlohmann/json_fwd.hpp>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tvl {

// The one failure of reading a feedback package; its message is shown to the user unchanged.
class FeedbackFormatException : public TvlError {
public:
    using TvlError::TvlError;
};

struct FeedbackItem {
    QString kind;  // "comment" when the file gives none
    QString body;  // never empty
    std::optional<QString> label;

    // "kind", "body", then "label" only when set.
    nlohmann::ordered_json toJson() const;
    bool operator==(const FeedbackItem&) const = default;
};

struct FeedbackPayload {
    static constexpr const char* kFormat = "tarvolin.feedback";
    static constexpr int kFormatVersion = 1;
    // UTF-16 code units of the text; exactly this many is accepted.
    static constexpr qsizetype kMaxCharacters = 4194304;
    // A file's size on disk, checked before it is read: UTF-8 needs at most three bytes for each UTF-16 code unit,
    // and a byte-order mark may come first.
    static constexpr qint64 kMaxFileBytes = 3 * qint64(kMaxCharacters) + 3;
    static constexpr int kMaxItems = 500;
    // Every text is cut to this many UTF-16 code units, never inside a surrogate pair.
    static constexpr qsizetype kMaxTextLength = 20000;
    // Nesting deeper than this is refused before it can exhaust the stack of anything that walks the document.
    static constexpr int kMaxDepth = 64;
    // The latest time a package may carry, 2100-01-01 00:00 UTC, in milliseconds since the epoch.
    static constexpr qint64 kLatestMs = 4102444800000;

    QDateTime generatedAt;   // local
    QDateTime feedbackDate;  // local
    QList<FeedbackItem> items;
    std::optional<QString> coachName;
    std::optional<QString> coachBusiness;
    std::optional<QString> clientName;
    std::optional<QString> title;
    std::optional<QString> summary;

    // The document: "format", "formatVersion", "generatedAt", "feedbackDate", then "coachName", "coachBusiness",
    // "clientName", "title" and "summary" each only when set, then "items"; two-space indentation.
    QString encode() const;
    // Reads a package's text or throws FeedbackFormatException with the first refusal that applies. A time that is
    // missing or out of range reads as `now`.
    static FeedbackPayload decode(const QString& text, const QDateTime& now);

    // Reads a package file as UTF-8 text and decodes it. A file larger on disk than kMaxFileBytes is refused with
    // the size message before it is read; a file that cannot be read, or is not UTF-8, throws TvlError.
    static FeedbackPayload readFile(const QString& path, const QDateTime& now);
    // Writes encode() as UTF-8 to `path`, as a whole or not at all; throws TvlError when it cannot be written.
    void writeFile(const QString& path) const;

    bool operator==(const FeedbackPayload&) const = default;
};

// The suggested file name: the client's name (or "feedback") with everything but ASCII letters, digits, blanks,
// underscores and hyphens removed, blanks turned into hyphens, runs of hyphens into one, "feedback" when nothing is
// left, cut to 60 characters; then "-", the date as year-month-day and ".tvlfeedback".
QString feedbackFileName(const std::optional<QString>& clientName, QDate date);

}  // namespace tvl
