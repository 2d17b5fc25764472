/*
 * Turns stored rows into a complete ordered list of dashboard cards and writes such a list back as
 * rows. Reading goes from the live rows through the key lookup into the layout, where missing
 * cards are filled in; the watch repeats that path on each run. Saving matches cards to the same
 * live rows by key, then updates or inserts. Resetting only marks rows deleted, which is enough
 * because both reading and saving start from live rows.
 */
#include "data/repositories/dashboard/dashboard_repository.h"

#include "data/database/tvl_database.h"
#include "system_tables.g.h"

#include <QHash>

#include <vector>

namespace tvl {

namespace {

// Part of every row filter here and written into each new row, so rows of another workspace are
// neither read nor changed.
const QString kWorkspace = QStringLiteral("individual");

// The profile's live rows of the individual workspace, by position (ties in the table's order).
QList<DashboardWidget> storedRows(Connection& c, const TvlDatabase& db, const QString& profileUuid) {
    const DashboardWidgetsTable& t = db.dashboardWidgets();
    return c.select(t)
        .where(t.profileUuid.equals(profileUuid) && t.workspace.equals(kWorkspace) && t.deletedAt.isNull())
        .orderBy({t.sortOrder.asc()})
        .get();
}

}  // namespace

// Besides giving the default order, this list sizes the `placed` flags in dashboardLayoutFromRows,
// which are indexed by the card's numeric value. It must therefore hold every enumerator once; a
// card left out would make that index run past the end and could never be found by its key.
const QList<DashboardCard>& allDashboardCards() {
    static const QList<DashboardCard> cards{DashboardCard::training, DashboardCard::food,       DashboardCard::weekly,
                                            DashboardCard::water,    DashboardCard::medication, DashboardCard::weight,
                                            DashboardCard::goals};
    return cards;
}

// These texts are stored in the database. Changing one makes existing rows unknown on the next
// read, so that card loses its saved switch and position and comes back at the end, switched on.
QString dashboardCardKey(DashboardCard card) {
    switch (card) {
        case DashboardCard::training: return QStringLiteral("training");
        case DashboardCard::food: return QStringLiteral("food");
        case DashboardCard::weekly: return QStringLiteral("weekly");
        case DashboardCard::water: return QStringLiteral("water");
        case DashboardCard::medication: return QStringLiteral("medication");
        case DashboardCard::weight: return QStringLiteral("weight");
        case DashboardCard::goals: return QStringLiteral("goals");
    }
    return {};
}

// Compares against the key of each listed card, so the two directions cannot drift apart. The
// match is exact and case-sensitive: "water" is found, "Water" gives none.
std::optional<DashboardCard> dashboardCardFromKey(const QString& key) {
    for (DashboardCard card : allDashboardCards()) {
        if (dashboardCardKey(card) == key) return card;
    }
    return std::nullopt;
}

QString dashboardCardLabel(DashboardCard card) {
    switch (card) {
        case DashboardCard::training: return QStringLiteral("Training");
        case DashboardCard::food: return QStringLiteral("Food today");
        case DashboardCard::weekly: return QStringLiteral("This week so far");
        case DashboardCard::water: return QStringLiteral("Water");
        case DashboardCard::medication: return QStringLiteral("Medication");
        case DashboardCard::weight: return QStringLiteral("Body weight");
        case DashboardCard::goals: return QStringLiteral("Goals");
    }
    return {};
}

QString dashboardCardDescription(DashboardCard card) {
    switch (card) {
        case DashboardCard::training: return QStringLiteral("What is running, or an offer to start.");
        case DashboardCard::food: return QStringLiteral("Calories so far against your target.");
        case DashboardCard::weekly:
            return QStringLiteral("A rolling seven-day average, so one heavy day is not read as a trend.");
        case DashboardCard::water: return QStringLiteral("What you have drunk today against your goal.");
        case DashboardCard::medication:
            return QStringLiteral(
                "The ones you asked to see here, with their times. Nothing appears until a medication asks for it.");
        case DashboardCard::weight: return QStringLiteral("Your latest reading and which way it is going.");
        case DashboardCard::goals: return QStringLiteral("Where each open goal stands.");
    }
    return {};
}

DashboardLayout defaultDashboardLayout() {
    DashboardLayout layout;
    for (DashboardCard card : allDashboardCards()) layout.append({card, true});
    return layout;
}

// Works in two passes: known rows in the order given, then the cards still unplaced in catalogue
// order. For example, rows water (off), an unknown key, water (on), food (on) give water off, food
// on, then training, weekly, medication, weight and goals, all on.
DashboardLayout dashboardLayoutFromRows(const QList<DashboardWidget>& rows) {
    DashboardLayout layout;
    std::vector<bool> placed(allDashboardCards().size(), false);  // by the card's value
    for (const DashboardWidget& row : rows) {
        const std::optional<DashboardCard> card = dashboardCardFromKey(row.widgetKey);
        // The empty test has to come first, since the flag lookup dereferences the card. For a
        // repeated key the first row decides both switch and position.
        if (!card || placed[static_cast<std::size_t>(*card)]) continue;
        layout.append({*card, row.enabled});
        placed[static_cast<std::size_t>(*card)] = true;
    }
    for (DashboardCard card : allDashboardCards()) {
        if (!placed[static_cast<std::size_t>(card)]) layout.append({card, true});
    }
    return layout;
}

Watched<DashboardLayout> DashboardRepository::watchLayout(QString profileUuid) const {
    // The job captures a plain pointer, which does not keep the database alive by itself.
    const TvlDatabase* db = db_.get();
    return db_->watch<DashboardLayout>({QString::fromLatin1(DashboardWidgetsTable::kName)},
                                       [db, profileUuid = std::move(profileUuid)](Connection& c) {
                                           return dashboardLayoutFromRows(storedRows(c, *db, profileUuid));
                                       });
}

QFuture<void> DashboardRepository::saveLayout(QString profileUuid, DashboardLayout layout) const {
    const TvlDatabase* db = db_.get();
    // The uuids a save may need, drawn here: the generator belongs to the calling thread.
    QList<QString> fresh;
    // One for each entry, because which cards already have a row is known only inside the job.
    // `fresh[i]` belongs to `layout[i]`, and those not needed are dropped.
    for (qsizetype i = 0; i < layout.size(); ++i) fresh.append(uuids_());
    return db_->transaction([db, profileUuid = std::move(profileUuid), layout = std::move(layout),
                             fresh = std::move(fresh)](Connection& c) {
        // Read once, so all rows touched by one save carry the same time.
        const qint64 now = db->clock().nowMs();
        const DashboardWidgetsTable& t = db->dashboardWidgets();
        QHash<QString, QString> rowByKey;  // widget_key -> uuid; a later row with the same key wins
        for (const DashboardWidget& row : storedRows(c, *db, profileUuid)) rowByKey.insert(row.widgetKey, row.uuid);
        for (qsizetype i = 0; i < layout.size(); ++i) {
            const DashboardEntry& entry = layout[i];
            const QString key = dashboardCardKey(entry.card);
            const auto existing = rowByKey.constFind(key);
            // Only the switch, position and update time are set, so the row keeps its uuid and
            // creation time. Cards that the layout does not name are not visited, and their rows
            // stay as they were.
            if (existing != rowByKey.constEnd()) {
                DashboardWidgetsCompanion values;
                values.enabled = entry.enabled;
                // The zero-based place in the list becomes the sort order, which is what
                // storedRows sorts by, so a saved order reads back the same.
                values.sortOrder = i;
                values.updatedAt = now;
                c.update(t, t.uuid.equals(existing.value()), values);
                continue;
            }
            DashboardWidgetsCompanion row = DashboardWidgetsCompanion::insert(fresh[i], now, now, profileUuid, key);
            row.workspace = kWorkspace;
            row.enabled = entry.enabled;
            row.sortOrder = i;
            c.insert(t, row);
            // Remembers the new row, so a card named twice in one layout updates it instead of
            // inserting a second. With water at places 0 and 3 and no row before, one row results,
            // holding the switch and position of place 3.
            rowByKey.insert(key, fresh[i]);
        }
    });
}

QFuture<void> DashboardRepository::reset(QString profileUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, profileUuid = std::move(profileUuid)](Connection& c) {
        const qint64 now = db->clock().nowMs();
        const DashboardWidgetsTable& t = db->dashboardWidgets();
        DashboardWidgetsCompanion values;
        values.deletedAt = now;
        values.updatedAt = now;
        // The rows stay in the table but storedRows no longer returns them. The next read
        // therefore yields the default layout, and the next save inserts new rows instead of
        // reviving these.
        c.update(t, t.profileUuid.equals(profileUuid) && t.workspace.equals(kWorkspace), values);
    });
}

}  // namespace tvl
