#pragma once

// The sections of both workspaces and the lookups the shell builds its navigation from.

#include "platform/ui/icons.h"
#include "state/settings/experience_mode.h"

#include <QList>
#include <QString>

#include <optional>

namespace tvl {

struct TvlDestination {
    QString key;          // decides which screen is shown
    QString label;        // app bar title, rail label, More sheet title
    QString shortLabel;   // label under the icon in the bottom bar
    TvlIcon icon;         // not selected (outlined form)
    TvlIcon selectedIcon; // selected (filled form)
    QString route;        // location text; also the prefix of locations inside the destination
    Workspace workspace;
    bool primary;         // in the bottom bar of a narrow window; the others go to the More sheet
    std::optional<QString> description;
    ExperienceMode minMode;

    bool operator==(const TvlDestination&) const = default;
};

struct TvlDestinations final {
    TvlDestinations() = delete;

    // The workspace's destinations offered in `mode` (at or below it), in list order.
    static QList<TvlDestination> forWorkspace(Workspace workspace, ExperienceMode mode = ExperienceMode::advanced);
    static QList<TvlDestination> primaryFor(Workspace workspace, ExperienceMode mode);
    static QList<TvlDestination> overflowFor(Workspace workspace, ExperienceMode mode);
    // The destination of the workspace that `location` belongs to: its route equals the location, or the route
    // followed by "/" begins it; the longest such route wins, the earlier one a tie. All of the workspace's
    // destinations are searched, whatever the mode.
    static std::optional<TvlDestination> forLocation(const QString& location, Workspace workspace);
};

}  // namespace tvl
