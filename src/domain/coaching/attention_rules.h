#pragma once

// The coach's rules for the dashboard's "Not seen recently" list, held in three columns of the coach profile.

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>

namespace tvl {

class AttentionRules {
public:
    AttentionRules() = default;
    AttentionRules(qint64 quietAfterDays, bool requiresNothingBooked, bool includesNeverSeen)
        : quietAfterDays_(quietAfterDays),
          requiresNothingBooked_(requiresNothingBooked),
          includesNeverSeen_(includesNeverSeen) {}

    // A client is listed once this many whole local days have passed since their last completed session.
    qint64 quietAfterDays() const { return quietAfterDays_; }
    // A client with an upcoming session is never listed.
    bool requiresNothingBooked() const { return requiresNothingBooked_; }
    // A client with no completed session at all is listed.
    bool includesNeverSeen() const { return includesNeverSeen_; }

    AttentionRules copyWith(std::optional<qint64> quietAfterDays = std::nullopt,
                            std::optional<bool> requiresNothingBooked = std::nullopt,
                            std::optional<bool> includesNeverSeen = std::nullopt) const;

    // "no session in 14 days and nothing booked — and anyone not yet seen"
    QString describe() const;
    // Whether a client with this many upcoming sessions and these days since the last completed one (none without
    // one) belongs on the list.
    bool lists(qint64 upcomingCount, std::optional<qint64> daysSinceLastSession) const;

    bool operator==(const AttentionRules&) const = default;

private:
    qint64 quietAfterDays_ = 14;
    bool requiresNothingBooked_ = true;
    bool includesNeverSeen_ = true;
};

size_t qHash(const AttentionRules& rules, size_t seed = 0) noexcept;

}  // namespace tvl
