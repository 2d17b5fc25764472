#pragma once

// The profile section: the name and a one-line summary with an "Edit" button, or "No profile yet.".

#include "data/repositories/profile/profile_repository.h"
#include "profile_tables.g.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

namespace tvl {

class StyledLabel;
class TvlCard;

class ProfileCard final : public QWidget {
    Q_OBJECT

public:
    ProfileCard(QWidget* parent, std::function<void()> onEdit);

    // `activeEntries` counts the profile's active medical entries; the age is counted up to `today`.
    void display(const std::optional<UserProfile>& profile, int activeEntries, const QDate& today);

private:
    TvlCard* card_;
    StyledLabel* empty_;
    QWidget* filled_;
    StyledLabel* name_;
    StyledLabel* summary_;
};

}  // namespace tvl
