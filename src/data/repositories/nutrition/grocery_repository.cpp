/*
 * Builds shopping lists from diet plans, stores hand-made ones and keeps both up to date through
 * jobs run on the database. A plan build walks days, meals and items into a Lines accumulator,
 * which breaks recipes into foods and sums grams per food. The sorted result is then written as
 * one list row and its item rows. Deletion only stamps deletedAt, so the readers filter on that
 * column and removed rows stay in the tables. Reads for one list go through groceryDetailOn, and
 * both watchers share groceryListsOn, so a change to either helper reaches each of its callers.
 */
#include "data/repositories/nutrition/grocery_repository.h"

#include "data/database/tvl_database.h"
#include "data/food_library/library_food_cache.h"
#include "data/repositories/nutrition/food_rows.h"
#include "platform/errors.h"
#include "platform/text/number_format.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

// One future item row while its grams are still being summed. foodUuid is none for a recipe that
// has no ingredients to break down, since such a line names the recipe itself.
struct Line {
    std::optional<QString> foodUuid;
    QString label;
    std::optional<QString> category;
    double grams = 0;
};

// The lines of a list being built, in the order their keys were first met.
class Lines {
public:
    Lines(Connection& c, const TvlDatabase& db) : c_(c), db_(db) {}

    // The first meeting with a food creates its line at 0 g and later ones only add grams, so the
    // food is looked up once per build however often it is planned.
    void addFood(const QString& foodUuid, double grams) {
        if (!index_.contains(foodUuid)) {
            // This has to come before the select below, which reads only the foods table: a
            // library food must have its row there to give a name and category.
            LibraryFoodCache::ensureLocalOn(c_, db_, {foodUuid});
            const std::optional<Food> food =
                c_.select(db_.foods()).where(db_.foods().uuid.equals(foodUuid)).getSingleOrNull();
            // A food without a row still gets a line, so its grams stay on the list under a
            // placeholder label. The zero is raised by the shared addition below, which serves new
            // and known foods alike.
            add(foodUuid, Line{foodUuid, food ? food->name : QStringLiteral("Unknown food"),
                               food ? food->category : std::nullopt, 0});
        }
        lines_[index_.value(foodUuid)].grams += grams;
    }

    // Spreads the planned grams of a recipe over its ingredients and calls itself for nested
    // recipes. The grams are the amount wanted of the finished recipe, not a number of servings.
    void addRecipe(const QString& recipeUuid, int depth, double grams) {
        // Ends the recursion for recipes that contain themselves, directly or through others.
        // Depth starts at 0 for a planned recipe, so levels 0 to 7 are expanded and anything
        // nested deeper adds nothing.
        if (depth >= GroceryRepository::maxRecipeDepth) return;
        const std::optional<Recipe> recipe =
            c_.select(db_.recipes()).where(db_.recipes().uuid.equals(recipeUuid)).getSingleOrNull();
        if (!recipe) return;
        const RecipeIngredientsTable& t = db_.recipeIngredients();
        const QList<RecipeIngredient> ingredients =
            c_.select(t).where(t.recipeUuid.equals(recipeUuid) && t.deletedAt.isNull()).get();
        // With no live ingredients there is nothing to sum, so the recipe becomes a line of its
        // own under its name. The "recipe:" prefix keeps its key apart from the food uuids that
        // share the same index.
        if (ingredients.isEmpty()) {
            const QString key = QStringLiteral("recipe:") + recipeUuid;
            if (!index_.contains(key)) add(key, Line{std::nullopt, recipe->name, std::nullopt, 0});
            lines_[index_.value(key)].grams += grams;
            return;
        }
        double base = 0;
        // A recorded finished weight takes precedence over the ingredient sum, because cooking can
        // change the weight and planned grams are measured against the finished dish.
        if (recipe->finishedWeightGrams) {
            base = *recipe->finishedWeightGrams;
        } else {
            for (const RecipeIngredient& i : ingredients) base += i.gramsResolved;
        }
        // The share of the recipe that is wanted. For 200 g of a recipe weighing 800 g the factor
        // is 0.25, so an ingredient of 400 g adds 100 g. A base of zero or less cannot be divided
        // by, and the ingredients are then taken at their full recipe amounts.
        const double factor = base > 0 ? grams / base : 1.0;
        for (const RecipeIngredient& i : ingredients) {
            if (i.foodUuid) {
                addFood(*i.foodUuid, i.gramsResolved * factor);
            } else if (i.nestedRecipeUuid) {
                // The scaled grams of the nested recipe become the amount wanted of it, so factors
                // multiply on the way down. An ingredient with neither a food nor a nested recipe
                // adds no line.
                addRecipe(*i.nestedRecipeUuid, depth + 1, i.gramsResolved * factor);
            }
        }
    }

    // By category ("Other" for none, in its alphabetical place), then label, in code-unit order.
    QList<Line> sorted() const {
        QList<Line> out = lines_;
        // The sort works on a copy because index_ holds positions into lines_, which reordering
        // would make wrong. Being stable, it leaves lines with equal category and label in the
        // order they were first met.
        std::stable_sort(out.begin(), out.end(), [](const Line& a, const Line& b) {
            const QString ca = a.category.value_or(GroceryRepository::otherCategory);
            const QString cb = b.category.value_or(GroceryRepository::otherCategory);
            if (ca != cb) return ca < cb;
            return a.label < b.label;
        });
        return out;
    }

private:
    void add(const QString& key, Line line) {
        // The size before the append is the position the new line is about to take, so the index
        // entry must be made first.
        index_.insert(key, lines_.size());
        lines_.append(std::move(line));
    }

    // Both are references, so a Lines must not outlive the job whose connection it was given.
    Connection& c_;
    const TvlDatabase& db_;
    // Key to position in lines_. Positions stay valid because lines are only appended, never
    // removed or moved.
    QHash<QString, qsizetype> index_;
    QList<Line> lines_;
};

// Turns bad input into a future that already holds an ArgumentError, so callers meet it where they
// meet other failures and no database job is started.
template <class T>
QFuture<T> groceryRefused(const QString& message) {
    return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(ArgumentError(message)));
}

// Runs inside a job that already has the connection, so both list() and asText() can use it. A
// deleted list gives none before its items are read.
std::optional<GroceryListDetail> groceryDetailOn(Connection& c, const TvlDatabase& db, const QString& listUuid) {
    const GroceryListsTable& l = db.groceryLists();
    std::optional<GroceryList> list = c.select(l).where(l.uuid.equals(listUuid) && l.deletedAt.isNull()).getSingleOrNull();
    if (!list) return std::nullopt;
    const GroceryListItemsTable& t = db.groceryListItems();
    GroceryListDetail out;
    out.list = std::move(*list);
    // The label settles the order of items that share a position.
    out.items = c.select(t)
                    .where(t.listUuid.equals(listUuid) && t.deletedAt.isNull())
                    .orderBy({t.sortOrder.asc(), t.label.asc()})
                    .get();
    return out;
}

}  // namespace

int GroceryListDetail::remaining() const {
    return static_cast<int>(std::count_if(items.begin(), items.end(), [](const GroceryListItem& i) { return !i.checked; }));
}

// An empty list is not complete, although nothing on it remains open.
bool GroceryListDetail::isComplete() const { return !items.isEmpty() && remaining() == 0; }

QList<std::pair<QString, QList<GroceryListItem>>> GroceryListDetail::byCategory() const {
    // QMap iterates in key order, which gives the category order without a separate sort. Within a
    // category the items keep the order they have in the detail.
    QMap<QString, QList<GroceryListItem>> named;
    QList<GroceryListItem> other;
    for (const GroceryListItem& i : items) {
        // An item explicitly filed under "Other" joins those without a category; otherwise two
        // groups with the same heading would appear.
        if (i.category && *i.category != GroceryRepository::otherCategory) {
            named[*i.category].append(i);
        } else {
            other.append(i);
        }
    }
    QList<std::pair<QString, QList<GroceryListItem>>> out;
    for (auto it = named.constBegin(); it != named.constEnd(); ++it) out.append({it.key(), it.value()});
    if (!other.isEmpty()) out.append({GroceryRepository::otherCategory, other});
    return out;
}

QString GroceryRepository::formatGrams(double grams) {
    // The unit is chosen from the unrounded value, so an amount just under 1000 stays in grams
    // even if it rounds up to 1000.
    if (grams < 1000) return formatFixed(roundHalfAwayFromZero(grams, 0), 0) + QStringLiteral(" g");
    const double kilograms = grams / 1000;
    // Larger amounts get fewer decimals: up to two below 10 kg and one from there on. 2340 g is
    // 2.34 kg and keeps both, while 15260 g is 15.26 kg and is shown as 15.3.
    return formatTrimmed(kilograms, kilograms >= 10 ? 1 : 2) + QStringLiteral(" kg");
}

// The name comes first, then a blank line and a heading before each category, with its items
// indented below. Lines without a stored quantity, such as those typed by hand, end after the
// label.
QString GroceryRepository::textOf(const GroceryListDetail& detail) {
    QString out = detail.list.name + QLatin1Char('\n');
    for (const auto& [category, items] : detail.byCategory()) {
        out += QLatin1Char('\n') + category + QStringLiteral(":\n");
        for (const GroceryListItem& i : items) {
            out += QStringLiteral("  ") + (i.checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + i.label;
            if (i.displayQuantity) out += QStringLiteral("  ") + *i.displayQuantity;
            out += QLatin1Char('\n');
        }
    }
    return out;
}

QFuture<QString> GroceryRepository::buildFromPlan(QString planUuid, QString profileUuid, std::optional<int> days,
                                                  std::optional<QString> name) const {
    const TvlDatabase* db = db_.get();
    const QString uuid = uuids_();
    // The generator is copied into the job because the number of lines, and so of uuids needed, is
    // known only once the plan has been read.
    const UuidGenerator uuids = uuids_;
    return db_->run([=](Connection& c) {
        const std::optional<DietPlan> plan =
            c.select(db->dietPlans()).where(db->dietPlans().uuid.equals(planUuid)).getSingleOrNull();
        if (!plan) throw StateError(noPlanMessage);
        const DietPlanDaysTable& d = db->dietPlanDays();
        const QList<DietPlanDay> planDays =
            c.select(d).where(d.planUuid.equals(planUuid) && d.deletedAt.isNull()).orderBy({d.dayIndex.asc()}).get();
        if (planDays.isEmpty()) throw StateError(noDaysMessage);
        const qsizetype length = planDays.size();
        const qint64 wanted = days.value_or(static_cast<int>(length));
        // Rounded up so that the last, partial pass is included. Ten days of a 7-day plan need
        // ceil(10 / 7) = 2 passes, the second stopping after three days. The limit wins for long
        // requests: 1000 days would need 143 passes, but 52 give 364 days.
        const qint64 passes =
            days ? std::clamp<qint64>(static_cast<qint64>(std::ceil(double(wanted) / double(length))), 1, maxPasses) : 1;

        Lines lines(c, *db);
        qint64 counted = 0;
        const PlannedMealsTable& m = db->plannedMeals();
        const PlannedMealItemsTable& i = db->plannedMealItems();
        for (qint64 pass = 0; pass < passes; ++pass) {
            for (const DietPlanDay& day : planDays) {
                // Leaves the day loop once enough days are counted, which can only happen in the
                // last pass. A request for zero days stops here at once and yields a list without
                // items.
                if (counted >= wanted) break;
                ++counted;
                for (const PlannedMeal& meal : c.select(m).where(m.planDayUuid.equals(day.uuid) && m.deletedAt.isNull()).get()) {
                    for (const PlannedMealItem& item :
                         c.select(i).where(i.plannedMealUuid.equals(meal.uuid) && i.deletedAt.isNull()).get()) {
                        if (item.foodUuid) {
                            lines.addFood(*item.foodUuid, item.gramsResolved);
                        } else if (item.recipeUuid) {
                            lines.addRecipe(*item.recipeUuid, 0, item.gramsResolved);
                        }
                    }
                }
            }
        }

        const QString given = name.value_or(QString()).trimmed();
        const QString listName =
            !given.isEmpty() ? given
                             : plan->name + QStringLiteral(" \u2014 ") + QString::number(counted) +
                                   (counted == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
        const QList<Line> sorted = lines.sorted();
        const qint64 stamp = db->clock().nowMs();
        // All reading and summing is done by now, so the transaction covers only the inserts:
        // either the list exists with all its lines or not at all.
        c.transaction([&] {
            GroceryListsCompanion row = GroceryListsCompanion::insert(uuid, stamp, stamp, profileUuid, listName);
            row.sourcePlanUuid = planUuid;
            c.insert(db->groceryLists(), row);
            for (qsizetype n = 0; n < sorted.size(); ++n) {
                const Line& line = sorted.at(n);
                GroceryListItemsCompanion item = GroceryListItemsCompanion::insert(uuids(), stamp, stamp, uuid, line.label);
                item.foodUuid = line.foodUuid;
                item.totalGrams = line.grams;
                // The text is stored beside the number, so code that changes totalGrams later must
                // renew it as well.
                item.displayQuantity = formatGrams(line.grams);
                item.category = line.category;
                // Positions count from 0 in sorted order, which is how the category and label
                // order survives into later reads.
                item.sortOrder = n;
                c.insert(db->groceryListItems(), item);
            }
        });
        return uuid;
    });
}

QFuture<QString> GroceryRepository::createList(QString name, QString profileUuid) const {
    const QString trimmed = name.trimmed();
    // Checked on the trimmed name, so one made only of spaces is refused too. The trimmed form is
    // also what is stored.
    if (trimmed.isEmpty()) return groceryRefused<QString>(listNameMessage);
    const TvlDatabase* db = db_.get();
    const QString uuid = uuids_();
    return db_->run([=](Connection& c) {
        const qint64 stamp = db->clock().nowMs();
        GroceryListsCompanion row = GroceryListsCompanion::insert(uuid, stamp, stamp, profileUuid, trimmed);
        row.notes = std::nullopt;
        c.insert(db->groceryLists(), row);
        return uuid;
    });
}

QFuture<QString> GroceryRepository::addItem(QString label, QString listUuid) const {
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty()) return groceryRefused<QString>(itemNameMessage);
    const TvlDatabase* db = db_.get();
    const QString uuid = uuids_();
    return db_->run([=](Connection& c) {
        // The position is read in the same job as the insert, so another addition queued on the
        // worker cannot take it in between. The row gets no category and is therefore grouped
        // under "Other".
        const qint64 stamp = db->clock().nowMs();
        const qint64 position =
            nextPosition(c, QStringLiteral("grocery_list_items"), QStringLiteral("list_uuid"), listUuid);
        GroceryListItemsCompanion row = GroceryListItemsCompanion::insert(uuid, stamp, stamp, listUuid, trimmed);
        row.sortOrder = position;
        c.insert(db->groceryListItems(), row);
        return uuid;
    });
}

QFuture<void> GroceryRepository::setChecked(QString itemUuid, bool checked) const {
    const TvlDatabase* db = db_.get();
    return db_->run([=](Connection& c) {
        GroceryListItemsCompanion values;
        values.checked = checked;
        values.updatedAt = db->clock().nowMs();
        c.update(db->groceryListItems(), db->groceryListItems().uuid.equals(itemUuid), values);
    });
}

// A soft delete: the row stays and groceryDetailOn and the summary counts leave it out.
QFuture<void> GroceryRepository::removeItem(QString itemUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([=](Connection& c) {
        GroceryListItemsCompanion values;
        values.deletedAt = db->clock().nowMs();
        values.updatedAt = db->clock().nowMs();
        c.update(db->groceryListItems(), db->groceryListItems().uuid.equals(itemUuid), values);
    });
}

QFuture<void> GroceryRepository::deleteList(QString listUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([=](Connection& c) {
        const qint64 stamp = db->clock().nowMs();
        c.transaction([&] {
            GroceryListItemsCompanion items;
            items.deletedAt = stamp;
            items.updatedAt = stamp;
            // Matches by list alone, so items removed earlier are stamped again together with the
            // live ones.
            c.update(db->groceryListItems(), db->groceryListItems().listUuid.equals(listUuid), items);
            GroceryListsCompanion list;
            list.deletedAt = stamp;
            list.updatedAt = stamp;
            c.update(db->groceryLists(), db->groceryLists().uuid.equals(listUuid), list);
        });
    });
}

// Works one way only: it sets the flag and there is no argument to clear it. The list stays
// readable through list() and is left out by the watchers unless archived ones are asked for.
QFuture<void> GroceryRepository::setArchived(QString listUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([=](Connection& c) {
        GroceryListsCompanion values;
        values.archived = true;
        values.updatedAt = db->clock().nowMs();
        c.update(db->groceryLists(), db->groceryLists().uuid.equals(listUuid), values);
    });
}

QFuture<void> GroceryRepository::resetChecks(QString listUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([=](Connection& c) {
        GroceryListItemsCompanion values;
        values.checked = false;
        values.updatedAt = db->clock().nowMs();
        c.update(db->groceryListItems(), db->groceryListItems().listUuid.equals(listUuid), values);
    });
}

namespace {

QList<GroceryList> groceryListsOn(Connection& c, const TvlDatabase& db, const QString& profileUuid,
                                  bool includeArchived) {
    const GroceryListsTable& t = db.groceryLists();
    Expr where = t.profileUuid.equals(profileUuid) && t.deletedAt.isNull();
    if (!includeArchived) where = where && t.archived.equals(false);
    return c.select(t).where(where).orderBy({t.createdAt.desc()}).get();
}

}  // namespace

Watched<QList<GroceryList>> GroceryRepository::watchLists(QString profileUuid, bool includeArchived) const {
    const TvlDatabase* db = db_.get();
    return db_->watch<QList<GroceryList>>(
        {QString::fromLatin1(GroceryListsTable::kName)},
        [db, profileUuid = std::move(profileUuid), includeArchived](Connection& c) {
            return groceryListsOn(c, *db, profileUuid, includeArchived);
        });
}

Watched<QList<GroceryListSummary>> GroceryRepository::watchListSummaries(QString profileUuid,
                                                                         bool includeArchived) const {
    const TvlDatabase* db = db_.get();
    return db_->watch<QList<GroceryListSummary>>(
        {QString::fromLatin1(GroceryListsTable::kName), QString::fromLatin1(GroceryListItemsTable::kName)},
        [db, profileUuid = std::move(profileUuid), includeArchived](Connection& c) {
            // The counts of every list of the profile in one statement, then laid onto the lists shown.
            QHash<QString, std::pair<int, int>> counts;
            // The join is needed only to restrict items to live lists of this profile. COUNT gives
            // all live items and the sum counts the unticked ones, so 5 items with 2 ticked yield
            // n = 5 and open = 3.
            for (const ResultRow& row : c.customSelect(
                     QStringLiteral("SELECT i.list_uuid AS list_uuid, COUNT(*) AS n, "
                                    "COALESCE(SUM(CASE WHEN i.checked THEN 0 ELSE 1 END), 0) AS open "
                                    "FROM grocery_list_items i JOIN grocery_lists l ON l.uuid = i.list_uuid "
                                    "WHERE i.deleted_at IS NULL AND l.deleted_at IS NULL AND l.profile_uuid = ? "
                                    "GROUP BY i.list_uuid"),
                     {SqlValue(profileUuid)})) {
                counts.insert(row.readText(QStringLiteral("list_uuid")),
                              {static_cast<int>(row.readInt(QStringLiteral("n"))),
                               static_cast<int>(row.readInt(QStringLiteral("open")))});
            }
            QList<GroceryListSummary> out;
            for (GroceryList& list : groceryListsOn(c, *db, profileUuid, includeArchived)) {
                // A list without live items has no row in the counts and gets the default pair of
                // zeros. The uuid must be read before the list is moved from on the next line.
                const std::pair<int, int> n = counts.value(list.uuid);
                out.append({std::move(list), n.first, n.second});
            }
            return out;
        });
}

QFuture<std::optional<GroceryListDetail>> GroceryRepository::list(QString listUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, listUuid = std::move(listUuid)](Connection& c) { return groceryDetailOn(c, *db, listUuid); });
}

QFuture<QString> GroceryRepository::asText(QString listUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, listUuid = std::move(listUuid)](Connection& c) {
        const std::optional<GroceryListDetail> detail = groceryDetailOn(c, *db, listUuid);
        return detail ? textOf(*detail) : QString();
    });
}

}  // namespace tvl
