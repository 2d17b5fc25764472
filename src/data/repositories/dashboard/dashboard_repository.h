#pragma once

// The layout of the Today screen: which summary cards it shows and in which order, kept per profile in
// dashboard_widgets (the individual workspace's rows only). A layout always names every card once: rows with an
// unknown key or a key seen before are skipped, and cards without a row follow at the end, switched on.

#include "data/repositories/profile/profile_repository.h"
#include "platform/sql/sql_database.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tvl {

class TvlDatabase;
struct DashboardWidget;

// The cards of the Today screen, in their default order.
enum class DashboardCard { training, food, weekly, water, medication, weight, goals };

const QList<DashboardCard>& allDashboardCards();
// The key stored in widget_key (the value's name).
QString dashboardCardKey(DashboardCard card);
std::optional<DashboardCard> dashboardCardFromKey(const QString& key);
// The label and the description the layout sheet shows.
QString dashboardCardLabel(DashboardCard card);
QString dashboardCardDescription(DashboardCard card);

struct DashboardEntry {
    DashboardCard card = DashboardCard::training;
    bool enabled = true;
    bool operator==(const DashboardEntry&) const = default;
};

using DashboardLayout = QList<DashboardEntry>;

// Every card in catalogue order, all on.
DashboardLayout defaultDashboardLayout();
// The layout that stored rows (already in their order) describe.
DashboardLayout dashboardLayoutFromRows(const QList<DashboardWidget>& rows);

class DashboardRepository {
public:
    explicit DashboardRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids = randomUuids())
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // The profile's layout now and after every change to dashboard_widgets.
    Watched<DashboardLayout> watchLayout(QString profileUuid) const;
    // Writes every entry of `layout` (switch and position) in one transaction, adding rows for cards without one.
    QFuture<void> saveLayout(QString profileUuid, DashboardLayout layout) const;
    // Deletes the profile's stored layout, so the default applies again.
    QFuture<void> reset(QString profileUuid) const;

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
