#pragma once

// Keeps the day's estimated body fat, from the US Navy circumference equations, beside the waist, neck and hip
// readings it comes from. The estimate is an ordinary reading of the built-in "body_fat" measurement whose context
// is "navy-estimate"; a body-fat reading the user typed for the day is never replaced.

#include "data/repositories/profile/profile_repository.h"

#include <QDateTime>
#include <QFuture>

#include <optional>

namespace tvl {

class BodyFatEstimator {
public:
    static inline const QString estimateContext = QStringLiteral("navy-estimate");

    BodyFatEstimator(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids = randomUuids())
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // True for the built-in keys the estimate reads: "waist", "neck" and "hips".
    static bool isInput(const std::optional<QString>& builtinKey);

    // Works out the estimate for `day`'s local calendar day from the latest readings on or before it and stores
    // it, unless the user entered that day's body fat. Returns the stored percentage, or none when nothing was
    // stored (no height, no stated sex, an input missing, or a typed reading of the day).
    QFuture<std::optional<double>> refresh(QString profileUuid, QDateTime day) const;
    std::optional<double> refreshIn(Connection& c, const QString& profileUuid, const QDateTime& day) const;

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
