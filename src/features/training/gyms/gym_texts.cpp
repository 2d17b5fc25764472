/*
 * Builds the short gym texts from counts and details, and turns a gym's name into the stem of its
 * package file.
 */
#include "features/training/gyms/gym_texts.h"

#include <QRegularExpression>

namespace tvl {

QString gymFileStem(const QString& gymName) {
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString stem = gymName;
    // Each forbidden character gets its own hyphen, while a run of blanks shares one. "Iron /
    // Works" becomes "Iron - Works", then "Iron---Works", and ends as "iron---works".
    stem.replace(forbidden, QStringLiteral("-"));
    stem.replace(blanks, QStringLiteral("-"));
    return stem.toLower();
}

QString gymEquipmentLine(const std::optional<GymDetail>& detail) {
    // No detail means still loading, which is kept apart from a loaded gym with no equipment; the
    // overload below words that one.
    if (!detail) return QStringLiteral("Loading equipment\u2026");
    return gymEquipmentLine(static_cast<int>(detail->equipment.size()), detail->availableCount());
}

QString gymEquipmentLine(int recorded, int available) {
    // Tested first so that an empty gym does not read "0 of 0 items available"; 5 recorded with 3
    // available gives "3 of 5 items available".
    if (recorded == 0) return QStringLiteral("No equipment recorded yet");
    return QString::number(available) + QStringLiteral(" of ") + QString::number(recorded) +
           QStringLiteral(" items available");
}

QString gymCoverageLine(const GymCoverage& coverage) {
    return QString::number(coverage.possible) + QStringLiteral(" of ") + QString::number(coverage.total) +
           QStringLiteral(" library exercises are possible here");
}

QString gymSavedMessage(int pieces) {
    return QStringLiteral("Saved ") + QString::number(pieces) + QStringLiteral(" piece") +
           (pieces == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" of equipment. No sessions or measurements are in the file.");
}

}  // namespace tvl
