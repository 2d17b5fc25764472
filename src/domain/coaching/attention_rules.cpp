#include "domain/coaching/attention_rules.h"

#include <QHashFunctions>
#include <QStringList>

namespace tvl {

AttentionRules AttentionRules::copyWith(std::optional<qint64> quietAfterDays, std::optional<bool> requiresNothingBooked,
                                        std::optional<bool> includesNeverSeen) const {
    return AttentionRules(quietAfterDays.value_or(quietAfterDays_), requiresNothingBooked.value_or(requiresNothingBooked_),
                          includesNeverSeen.value_or(includesNeverSeen_));
}

QString AttentionRules::describe() const {
    // "days" whatever the number, as the dashboard words it.
    QStringList phrases{QStringLiteral("no session in %1 days").arg(quietAfterDays_)};
    if (requiresNothingBooked_) phrases.append(QStringLiteral("nothing booked"));
    QString text = phrases.join(QStringLiteral(" and "));
    text += includesNeverSeen_ ? QStringLiteral(" \u2014 and anyone not yet seen")
                               : QStringLiteral(", not counting anyone not yet seen");
    return text;
}

bool AttentionRules::lists(qint64 upcomingCount, std::optional<qint64> daysSinceLastSession) const {
    if (requiresNothingBooked_ && upcomingCount >= 1) return false;
    if (!daysSinceLastSession) return includesNeverSeen_;
    return *daysSinceLastSession >= quietAfterDays_;
}

size_t qHash(const AttentionRules& rules, size_t seed) noexcept {
    return qHashMulti(seed, rules.quietAfterDays(), rules.requiresNothingBooked(), rules.includesNeverSeen());
}

}  // namespace tvl
