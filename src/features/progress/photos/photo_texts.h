#pragma once

// What the photo screens say about a photo: its pose, its date in the three forms they use, how far apart two
// photos were taken and whether two poses can be compared.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace tvl {

// The pose with its first character in upper case ("front" -> "Front"); an empty pose reads "Other".
QString poseLabel(const QString& pose);
// "5 Mar 2025".
QString photoDateText(QDate date);
// "5/3/2025".
QString slashDateText(QDate date);
// "5/3/25"; the year's last two digits without a leading zero, so 2005 gives "5/3/5".
QString chipDateText(QDate date);
// "Both taken on the same day", "1 day apart", "12 days apart": whole local calendar days, whichever is older.
QString daysApartText(const QDateTime& a, const QDateTime& b);

// The line under two compared photos: whether it warns that the two poses differ, and what it says.
struct PoseNote {
    bool warning = false;
    QString text;
};
PoseNote poseNote(const QString& earlierPose, const QString& laterPose);

}  // namespace tvl
