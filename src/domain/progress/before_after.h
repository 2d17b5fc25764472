#pragma once

// The before-and-after picture: two progress photos of one pose side by side in one PNG, with their dates, the
// time between them and the measurements recorded on each date.

#include "platform/errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

namespace tvl {

// A photo of a comparison that is no picture.
class BeforeAfterFormatError : public TvlError {
public:
    using TvlError::TvlError;
};

struct ComparisonReading {
    QString label;
    QString value;  // already formatted for display
    bool operator==(const ComparisonReading&) const = default;
};

struct ComparisonSide {
    QString label;  // "Before" or "After"
    QDateTime date;
    QList<ComparisonReading> readings;  // in the order of the measurement definitions
    bool operator==(const ComparisonSide&) const = default;
};

struct ReadingPair {
    QString after;
    QString before;
    QString label;
    bool operator==(const ReadingPair&) const = default;
};

struct BeforeAfter {
    ComparisonSide before;
    ComparisonSide after;

    // Whole 24-hour periods from the before date to the after date, the remainder dropped toward zero.
    qint64 daysBetween() const;
    // "the same day", "3 days apart", "2 weeks apart", "1 year, 1 month apart"; when the after photo is the older
    // one, "after photo taken first, " and the span.
    QString spanLabel() const;
    // One pair per label found on both sides, in the before side's order; the after side's last reading of a label
    // wins.
    QList<ReadingPair> pairs() const;
};

// The text of a span of `days` whole days (zero or more).
QString spanLabelFor(qint64 days);

class BeforeAfterImage final {
public:
    BeforeAfterImage() = delete;

    // Reads and decodes both files and draws the picture on a worker thread; the future holds the PNG bytes. A file
    // that cannot be read fails with the file system's message, one that is no picture with BeforeAfterFormatError.
    static QFuture<QByteArray> render(QString beforeFile, QString afterFile, BeforeAfter comparison);

    // The height both photos are scaled to, and the fixed layout around them.
    static constexpr int kPhotoHeight = 900;
    static constexpr int kMargin = 32;
    static constexpr int kGutter = 24;
    static constexpr int kPhotoTop = 96;
    static constexpr int kRowHeight = 30;
};

}  // namespace tvl
