#pragma once

// How much of the program is on screen. The order is the comparison: a later mode includes all of an earlier one.

#include <QList>
#include <QString>

#include <optional>

namespace tvl {

enum class ExperienceMode { lite, basic, advanced };

// The active workspace: the user's own training or the coaching business.
enum class Workspace { individual, coach };

const QList<ExperienceMode>& allExperienceModes();
// The stored key: "lite", "basic", "advanced".
QString experienceModeKey(ExperienceMode mode);
QString experienceModeLabel(ExperienceMode mode);
QString experienceModeDescription(ExperienceMode mode);
// Exactly "lite" and "advanced" are read as such; every other text, and no text, is basic.
ExperienceMode experienceModeFromKey(const std::optional<QString>& key);

}  // namespace tvl
