#include "domain/progress/before_after.h"

#include "platform/errors.h"
#include "platform/futures.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QPainter>
#include <QPromise>

#include <algorithm>

namespace tvl {

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

const QColor kBackground(10, 11, 13);
const QColor kText(243, 245, 248);
const QColor kMuted(154, 161, 170);
const QColor kPanel(20, 22, 26);
const QColor kAccent(252, 32, 35);

// What one decoded photo may allocate, in megabytes; the stored photos are far smaller.
constexpr int kDecodeLimitMb = 256;

QString plural(qint64 n, const char* unit) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(unit) + (n == 1 ? QString() : QStringLiteral("s"));
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw TvlError(file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw TvlError(file.errorString());
    return bytes;
}

QImage decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kDecodeLimitMb);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        throw BeforeAfterFormatError(QStringLiteral("One of the photographs could not be read."));
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QFont font(int pixels) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    return f;
}

// Left-aligned text with its top-left corner at (x, y).
void paintText(QPainter& p, int x, int y, int pixels, const QColor& colour, const QString& s) {
    p.setFont(font(pixels));
    p.setPen(colour);
    p.drawText(QRect(x, y, 1 << 14, pixels * 2), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s);
}

void column(QPainter& p, const QString& date, const QString& label, int y, int x) {
    paintText(p, x, y, 24, kAccent, label.toUpper());
    paintText(p, x, y + 24, 14, kMuted, date);
}

QByteArray draw(const QImage& beforeRaw, const QImage& afterRaw, const BeforeAfter& comparison) {
    const int h = BeforeAfterImage::kPhotoHeight;
    const QImage before = beforeRaw.scaledToHeight(h, Qt::SmoothTransformation);
    const QImage after = afterRaw.scaledToHeight(h, Qt::SmoothTransformation);
    const int c = std::max(before.width(), after.width());
    const QList<ReadingPair> pairs = comparison.pairs();
    const int n = int(pairs.size());
    const int d = n == 0 ? 0 : BeforeAfterImage::kRowHeight * n + 34;

    QImage canvas(2 * c + 88, 1128 + d, QImage::Format_RGB888);
    canvas.fill(kBackground);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    paintText(p, 32, 24, 48, kText, QStringLiteral("Before and after"));
    paintText(p, 32, 66, 24, kMuted, comparison.spanLabel());

    const int afterX = c + 56;
    p.drawImage(32 + (c - before.width()) / 2, BeforeAfterImage::kPhotoTop, before);
    p.drawImage(afterX + (c - after.width()) / 2, BeforeAfterImage::kPhotoTop, after);

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const auto dateText = [&](const QDateTime& t) { return english.toString(t.date(), QStringLiteral("d MMMM yyyy")); };
    column(p, dateText(comparison.before.date), comparison.before.label, 1012, 32);
    column(p, dateText(comparison.after.date), comparison.after.label, 1012, afterX);

    if (n > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(kPanel);
        p.drawRoundedRect(QRectF(32, 1056, 2 * c + 24, d), 8, 8);
        for (int i = 0; i < n; ++i) {
            const int y = 1066 + BeforeAfterImage::kRowHeight * i;
            paintText(p, 48, y, 24, kMuted, pairs[i].label);
            paintText(p, c - 48, y, 24, kText, pairs[i].before);
            paintText(p, 2 * c - 24, y, 24, kText, pairs[i].after);
        }
    }
    paintText(p, 32, 1096 + d, 14, kMuted, QStringLiteral("Tarvolin"));
    p.end();

    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!canvas.save(&out, "PNG")) throw TvlError(QStringLiteral("The picture could not be encoded."));
    return png;
}

}  // namespace

qint64 BeforeAfter::daysBetween() const {
    // Integer division truncates toward zero, as the span wants.
    return (after.date.toMSecsSinceEpoch() - before.date.toMSecsSinceEpoch()) / kDayMs;
}

QString spanLabelFor(qint64 d) {
    if (d <= 0) return QStringLiteral("the same day");
    if (d == 1) return QStringLiteral("1 day apart");
    if (d < 14) return QString::number(d) + QStringLiteral(" days apart");
    if (d < 84) return plural(d / 7, "week") + QStringLiteral(" apart");
    if (d < 365) return plural(d / 30, "month") + QStringLiteral(" apart");
    const qint64 months = (d % 365) / 30;
    QString out = plural(d / 365, "year");
    if (months > 0) out += QStringLiteral(", ") + plural(months, "month");
    return out + QStringLiteral(" apart");
}

QString BeforeAfter::spanLabel() const {
    const qint64 d = daysBetween();
    if (d < 0) return QStringLiteral("after photo taken first, ") + spanLabelFor(-d);
    return spanLabelFor(d);
}

QList<ReadingPair> BeforeAfter::pairs() const {
    QHash<QString, QString> afterValues;
    for (const ComparisonReading& r : after.readings) afterValues.insert(r.label, r.value);
    QList<ReadingPair> out;
    for (const ComparisonReading& r : before.readings) {
        const auto it = afterValues.constFind(r.label);
        if (it != afterValues.constEnd()) out.append(ReadingPair{*it, r.value, r.label});
    }
    return out;
}

QFuture<QByteArray> BeforeAfterImage::render(QString beforeFile, QString afterFile, BeforeAfter comparison) {
    return onPool([beforeFile = std::move(beforeFile), afterFile = std::move(afterFile),
                   comparison = std::move(comparison)] {
        const QImage before = decode(readFile(beforeFile));
        const QImage after = decode(readFile(afterFile));
        return draw(before, after, comparison);
    });
}

}  // namespace tvl
