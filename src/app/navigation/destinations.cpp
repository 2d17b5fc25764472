#include "app/navigation/destinations.h"

namespace tvl {

namespace {

TvlDestination make(const char* key, const char* label, const char* shortLabel, const char* iconName,
                    TvlIcon selected, const char* route, Workspace workspace, bool primary, const char* description,
                    ExperienceMode minMode) {
    return TvlDestination{QString::fromUtf8(key),
                          QString::fromUtf8(label),
                          QString::fromUtf8(shortLabel),
                          icon(QString::fromUtf8(iconName)),
                          selected,
                          QString::fromUtf8(route),
                          workspace,
                          primary,
                          description ? std::optional<QString>(QString::fromUtf8(description)) : std::nullopt,
                          minMode};
}

TvlIcon named(const char* name) { return icon(QString::fromUtf8(name)); }

const QList<TvlDestination>& individualList() {
    using M = ExperienceMode;
    const Workspace w = Workspace::individual;
    static const QList<TvlDestination> list{
        make("today", "Today", "Today", "today_outlined", named("today"), "/today", w, true,
             "Today's plan, intake and habits", M::lite),
        make("train", "Train", "Train", "fitness_center_outlined", named("fitness_center"), "/train", w, true,
             "Workout plans, sessions and the exercise library", M::lite),
        make("nutrition", "Nutrition", "Food", "restaurant_outlined", named("restaurant"), "/nutrition", w, true,
             "Food log, recipes, meals and diet plans", M::lite),
        make("progress", "Progress", "Progress", "insights_outlined", named("insights"), "/progress", w, true,
             "Measurements, photos, charts and goals", M::lite),
        make("gym", "Gyms & Equipment", "Gyms", "storefront_outlined", named("storefront"), "/gyms", w, false,
             nullptr, M::advanced),
        make("inventory", "Inventory", "Stock", "inventory_2_outlined", named("inventory_2"), "/inventory", w,
             false, nullptr, M::advanced),
        make("tools", "Tools", "Tools", "handyman_outlined", named("handyman"), "/tools", w, false,
             "Timers, stopwatch, plate maths and calculators", M::basic),
        make("reports", "Reports", "Reports", "summarize_outlined", named("summarize"), "/reports", w, false,
             "Training, nutrition and body summaries over any period", M::basic),
        make("knowledge", "Knowledge", "Learn", "menu_book_outlined", named("menu_book"), "/knowledge", w, false,
             "Evidence-based reference material", M::basic),
        make("coach_feedback", "Coach Feedback", "Coach", "mark_email_unread_outlined", named("mark_email_unread"),
             "/feedback", w, false, nullptr, M::advanced),
        make("settings", "Settings", "Settings", "settings_outlined", named("settings"), "/settings", w, false,
             "Units, appearance, privacy, backup and storage", M::lite),
    };
    return list;
}

const QList<TvlDestination>& coachList() {
    using M = ExperienceMode;
    const Workspace w = Workspace::coach;
    static const QList<TvlDestination> list{
        make("coach_dashboard", "Dashboard", "Home", "dashboard_outlined", named("dashboard"), "/coach", w, true,
             nullptr, M::lite),
        make("clients", "Clients", "Clients", "groups_outlined", named("groups"), "/coach/clients", w, true, nullptr,
             M::lite),
        make("schedule", "Schedule", "Calendar", "event_outlined", named("event"), "/coach/schedule", w, true,
             nullptr, M::lite),
        make("billing", "Billing", "Billing", "receipt_long_outlined", named("receipt_long"), "/coach/billing", w,
             true, nullptr, M::basic),
        make("services", "Services & Plans", "Plans", "sell_outlined", named("sell"), "/coach/services", w, false,
             nullptr, M::basic),
        make("leads", "Leads", "Leads", "person_search_outlined", named("person_search"), "/coach/leads", w, false,
             nullptr, M::basic),
        make("documents", "Documents & Forms", "Docs", "folder_outlined", named("folder"), "/coach/documents", w,
             false, nullptr, M::basic),
        make("coach_inventory", "Inventory", "Stock", "inventory_2_outlined", named("inventory_2"),
             "/coach/inventory", w, false, nullptr, M::lite),
    };
    return list;
}

}  // namespace

QList<TvlDestination> TvlDestinations::forWorkspace(Workspace workspace, ExperienceMode mode) {
    QList<TvlDestination> out;
    for (const TvlDestination& d : workspace == Workspace::coach ? coachList() : individualList()) {
        if (static_cast<int>(d.minMode) <= static_cast<int>(mode)) out.append(d);
    }
    return out;
}

QList<TvlDestination> TvlDestinations::primaryFor(Workspace workspace, ExperienceMode mode) {
    QList<TvlDestination> out;
    for (const TvlDestination& d : forWorkspace(workspace, mode)) {
        if (d.primary) out.append(d);
    }
    return out;
}

QList<TvlDestination> TvlDestinations::overflowFor(Workspace workspace, ExperienceMode mode) {
    QList<TvlDestination> out;
    for (const TvlDestination& d : forWorkspace(workspace, mode)) {
        if (!d.primary) out.append(d);
    }
    return out;
}

std::optional<TvlDestination> TvlDestinations::forLocation(const QString& location, Workspace workspace) {
    std::optional<TvlDestination> best;
    for (const TvlDestination& d : forWorkspace(workspace)) {
        const bool matches = location == d.route || location.startsWith(d.route + QLatin1Char('/'));
        if (matches && (!best || d.route.size() > best->route.size())) best = d;
    }
    return best;
}

}  // namespace tvl
