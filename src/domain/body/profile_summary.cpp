#include "domain/body/profile_summary.h"

#include "platform/text/number_format.h"

#include <QStringList>

namespace tvl {

int ageInYears(const QDate& birth, const QDate& today) {
    const bool hadBirthday =
        birth.month() < today.month() || (birth.month() == today.month() && today.day() >= birth.day());
    return today.year() - birth.year() - (hadBirthday ? 0 : 1);
}

QString profileSummary(const ProfileFacts& facts, const QDate& today) {
    QStringList parts;
    if (facts.heightCm) {
        if (facts.units == UnitSystem::usCustomary) {
            const FeetInches fi = Length(*facts.heightCm).roundedFeetInches();
            parts << QString::number(fi.feet) + QStringLiteral("' ") + formatFixed(fi.inches, 1) + QLatin1Char('"');
        } else {
            parts << formatFixed(UnitRounding::toPlaces(*facts.heightCm), 1) + QStringLiteral(" cm");
        }
    }
    if (facts.birthDate) parts << QString::number(ageInYears(*facts.birthDate, today)) + QStringLiteral(" years");
    switch (facts.sex) {
        case StatedSex::male: parts << QStringLiteral("Male"); break;
        case StatedSex::female: parts << QStringLiteral("Female"); break;
        case StatedSex::unspecified: parts << QStringLiteral("Sex not stated"); break;
    }
    if (facts.activeHealthEntries > 0)
        parts << QString::number(facts.activeHealthEntries) + QStringLiteral(" medical ") +
                     (facts.activeHealthEntries == 1 ? QStringLiteral("entry") : QStringLiteral("entries"));
    return parts.join(QStringLiteral(" \u00b7 "));
}

}  // namespace tvl
