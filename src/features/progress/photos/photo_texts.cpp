/*
 * Builds the short texts shown with photos from a pose, a date or a pair of them. The functions
 * keep no state; an invalid date gives an empty string.
 */
#include "features/progress/photos/photo_texts.h"

#include "domain/time/date_range.h"

namespace tvl {

QString poseLabel(const QString& pose) {
    if (pose.isEmpty()) return QStringLiteral("Other");
    // A character outside the basic plane is two code units; upper-case it as a whole.
    const qsizetype first = pose.front().isHighSurrogate() && pose.size() > 1 ? 2 : 1;
    // Only the first character changes; the rest keeps its case.
    return pose.left(first).toUpper() + pose.mid(first);
}

QString photoDateText(QDate date) {
    if (!date.isValid()) return {};
    return shortDate(date) + QLatin1Char(' ') + QString::number(date.year());
}

QString slashDateText(QDate date) {
    if (!date.isValid()) return {};
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString chipDateText(QDate date) {
    if (!date.isValid()) return {};
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year() % 100);
}

QString daysApartText(const QDateTime& a, const QDateTime& b) {
    // The sign is dropped, so the order of the two photos doesn't matter.
    const qint64 n = qAbs(daysBetween(a, b));
    if (n == 0) return QStringLiteral("Both taken on the same day");
    return QString::number(n) + (n == 1 ? QStringLiteral(" day") : QStringLiteral(" days")) + QStringLiteral(" apart");
}

PoseNote poseNote(const QString& earlierPose, const QString& laterPose) {
    // Compares the stored poses exactly, not their labels: "front" and "Front" count as different
    // although both read "Front". Two empty poses are equal and give no warning.
    if (earlierPose == laterPose) {
        return {false, QStringLiteral("Shown as taken \u2014 no cropping, alignment or adjustment.")};
    }
    return {true, QStringLiteral("Different angles (") + poseLabel(earlierPose) + QStringLiteral(" and ") +
                      poseLabel(laterPose) + QStringLiteral("), so these two are not directly comparable.")};
}

}  // namespace tvl
