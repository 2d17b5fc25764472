/*
 * Turns diet plans into printable documents in one of four layouts. buildDietPlanDocument() makes
 * one section per plan with a DietSheetBuilder, which sets the page, heading and footer and picks
 * the body by layout: the full list, with or without tick boxes, a grid of days against meal
 * slots, or a shopping list. The bodies share the helpers for titles, weights and macro lines, so
 * a value reads the same in each of them. buildDietPlanPdf() does the same work as a task and
 * delivers the finished bytes through a future.
 */
#include "features/nutrition/plans/diet_plan_print.h"

#include "domain/time/date_range.h"
#include "features/common/pdf/record_print.h"
#include "platform/text/number_format.h"
#include "platform/futures.h"

#include <QMap>

#include <algorithm>

namespace tvl {

namespace {

using namespace pdf;


const QColor kGrey42(0x42, 0x42, 0x42);
const QColor kGrey61(0x61, 0x61, 0x61);
const QColor kGrey75(0x75, 0x75, 0x75);
const QColor kGreyEE(0xEE, 0xEE, 0xEE);
const QColor kGreyF5(0xF5, 0xF5, 0xF5);

TextStyle style(double size, QColor color = Qt::black, bool bold = false, Qt::Alignment alignment = Qt::AlignLeft) {
    return TextStyle{size, bold, false, color, alignment};
}

QString printPlural(int count, const QString& word) {
    return QString::number(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
}


// "5 Mar 2026".
QString printDate(const QDate& date) {
    // Without this test an invalid date would still go on to the year part.
    if (!date.isValid()) return {};
    return shortDate(date) + QLatin1Char(' ') + QString::number(date.year());
}

QString dayTitle(const DietPlanDayDetail& day) {
    if (day.day.name && !day.day.name->isEmpty()) return *day.day.name;
    return QStringLiteral("Day ") + QString::number(day.day.dayIndex + 1);
}

// The meal's own name wins; a missing or empty one falls back to the printed label of its slot,
// such as "Snacks".
QString mealTitle(const PlannedMealDetail& meal) {
    if (meal.meal.name && !meal.meal.name->isEmpty()) return *meal.meal.name;
    return dietSlotLabel(enumName(meal.meal.slot));
}

QString mealMacros(const PlannedMealDetail& meal) {
    return dietMacroLine(meal.energyKcal(), meal.proteinG(), meal.carbG(), meal.fatG());
}

QString dayTotals(const DietPlanDayDetail& day) {
    return dietMacroLine(day.energyKcal(), day.proteinG(), day.carbG(), day.fatG());
}

// The square to tick by hand, used by the checklist and the shopping list.
BlockPtr emptyBox() { return box(10, 0.6, Qt::black); }

class DietSheetBuilder {
public:
    // Both arguments are kept as references, so the builder must not outlive them.
    // buildDietPlanDocument() uses it within a single expression.
    DietSheetBuilder(const DietPrintData& data, const DietPlanDetail& plan) : data_(data), plan_(plan) {}

    Section section() const {
        Section s;
        s.margins = QMarginsF(36, 40, 36, 36);
        // Only the grid is turned sideways, since it needs a column for each day.
        s.landscape = data_.layout == DietPrintLayout::weekGrid;
        s.header = header();
        s.footer = programFooter();
        switch (data_.layout) {
        case DietPrintLayout::reference: s.body = full(false); break;
        case DietPrintLayout::checklist: s.body = full(true); break;
        case DietPrintLayout::weekGrid: s.body = weekGrid(); break;
        case DietPrintLayout::shoppingList: s.body = shoppingList(); break;
        }
        // Reached by full() for a plan without days, as its loop then adds nothing. The grid and
        // the shopping list return their own message in that case.
        if (s.body.isEmpty()) s.body = {text(QStringLiteral("This plan has no days in it yet."), style(10))};
        return s;
    }

private:
    BlockPtr header() const {
        // The facts under the plan's name read, for example, "7 days", "21 meals" and then the
        // profile name, which is left out when there is none.
        QStringList facts{printPlural(static_cast<int>(plan_.days.size()), QStringLiteral("day")),
                          printPlural(plan_.mealCount(), QStringLiteral("meal"))};
        if (data_.profileName) facts.append(*data_.profileName);
        return recordHeading(plan_.plan.name, facts, printDate(data_.printedAt.date()));
    }

    QString weight(double grams) const { return dietPrintWeight(grams, data_.units); }

    // Serves two layouts: the reference sheet without ticks and the checklist with them. Ticks add
    // a box before each meal, a deeper indent for the foods and page breaks between days.
    QList<BlockPtr> full(bool ticks) const {
        QList<BlockPtr> out;
        for (int d = 0; d < plan_.days.size(); ++d) {
            const DietPlanDayDetail& day = plan_.days[d];
            out.append(inset(row({RowCell{text(dayTitle(day), style(12, Qt::black, true)), 1, std::nullopt, false, 8},
                                  RowCell{text(dayTotals(day), style(9, kGrey61, false, Qt::AlignRight)), 0,
                                          std::nullopt, true, 0}},
                                 VAlign::bottom),
                             QMarginsF(0, 4, 0, 4)));
            if (day.meals.isEmpty()) {
                out.append(text(QStringLiteral("No meals planned."), style(10, kGrey61), Spacing{0, 10, 8}));
                continue;
            }
            for (const PlannedMealDetail& meal : day.meals) {
                QList<RowCell> cells;
                if (ticks) cells.append(RowCell{emptyBox(), 0, 10.0, false, 6});
                cells.append(RowCell{text(mealTitle(meal), style(10, Qt::black, true)), 1, std::nullopt, false, 8});
                cells.append(RowCell{text(mealMacros(meal), style(8, kGrey61, false, Qt::AlignRight)), 0,
                                     std::nullopt, true, 0});
                out.append(inset(row(cells, VAlign::center), QMarginsF(4, 3, 0, 1)));
                for (const PlannedItem& item : meal.items) {
                    const std::optional<double> kcal = nutrientAt(item.nutrients, nutrient::energyKcal);
                    out.append(inset(
                        row({RowCell{text(item.name, style(9)), 6},
                             RowCell{text(weight(item.item.gramsResolved), style(9, kGrey42)), 2},
                             RowCell{text(kcal ? wholeNumberText(*kcal) + QStringLiteral(" kcal") : QString(), style(9, kGrey61)),
                                     3}},
                            VAlign::center),
                        QMarginsF(ticks ? 22 : 16, 0, 0, 1)));
                }
            }
            out.append(space(8));
            // Breaks go between days, not after the last one: three days with meals give breaks
            // after the first and the second, and no empty page at the end.
            if (ticks && d + 1 < plan_.days.size()) out.append(pageBreak());
        }
        return out;
    }

    static BlockPtr cell(const QString& content, bool bold, bool centred) {
        return text(content, style(8, Qt::black, bold, centred ? Qt::AlignHCenter : Qt::AlignLeft));
    }

    // Lays the plan out with a column per day and a row per meal slot. Rows exist only for slots
    // that the plan uses, in the order in which they first appear: a first day with breakfast and
    // dinner and a second with lunch give the rows breakfast, dinner, lunch. The heading, slot and
    // total rows each need one cell more than there are days, to match the column widths.
    QList<BlockPtr> weekGrid() const {
        if (plan_.days.isEmpty()) return {text(QStringLiteral("No days in this plan yet."), style(10))};
        QStringList slots;
        for (const DietPlanDayDetail& day : plan_.days) {
            for (const PlannedMealDetail& meal : day.meals) {
                const QString name = enumName(meal.meal.slot);
                if (!slots.contains(name)) slots.append(name);
            }
        }
        if (slots.isEmpty()) return {text(QStringLiteral("No meals planned yet."), style(10))};
        Table t;
        // The label column is narrow beside the days: with seven days the shares add up to 1.4 + 7
        // × 3.0 = 22.4, so it takes a sixteenth of the width.
        t.flex.append(1.4);
        for (int i = 0; i < plan_.days.size(); ++i) t.flex.append(3.0);
        t.lineWidth = 0.5;
        t.lineColor = kGrey75;
        TableRow head;
        head.background = kGreyEE;
        head.cells.append(TableCell{cell(QString(), true, false)});
        for (const DietPlanDayDetail& day : plan_.days) head.cells.append(TableCell{cell(dayTitle(day), true, true)});
        t.header = head;
        for (const QString& slot : slots) {
            TableRow r;
            r.cells.append(TableCell{cell(dietSlotLabel(slot), true, false)});
            for (const DietPlanDayDetail& day : plan_.days) {
                QStringList labels;
                for (const PlannedMealDetail& meal : day.meals) {
                    // Two meals in the same slot on one day end up in one cell, their foods listed
                    // one after the other.
                    if (enumName(meal.meal.slot) != slot) continue;
                    for (const PlannedItem& item : meal.items) labels.append(item.name);
                }
                TableCell c;
                c.padding = QMarginsF(3, 3, 3, 3);
                if (!labels.isEmpty()) c.content = text(labels.join(QLatin1Char('\n')), style(7));
                // Appended even without content, because a skipped cell would move the following
                // days one column to the left.
                r.cells.append(c);
            }
            t.rows.append(r);
        }
        TableRow totals;
        totals.background = kGreyF5;
        totals.cells.append(TableCell{cell(QStringLiteral("Total"), true, false)});
        for (const DietPlanDayDetail& day : plan_.days) totals.cells.append(TableCell{cell(dayTotals(day), false, true)});
        t.rows.append(totals);
        return {table(std::move(t))};
    }

    // Adds up the grams of each food over the whole plan. Names must match exactly to be added
    // together: "Oats" at 50 g and at 80 g give one line of 130 g, while "oats" gets a line of its
    // own.
    QList<BlockPtr> shoppingList() const {
        QMap<QString, double> totals;  // by the exact label
        for (const DietPlanDayDetail& day : plan_.days) {
            for (const PlannedMealDetail& meal : day.meals) {
                // The first use of a name inserts it with 0.0, so no separate test is needed.
                for (const PlannedItem& item : meal.items) totals[item.name] += item.item.gramsResolved;
            }
        }
        if (totals.isEmpty()) {
            return {text(QStringLiteral("Nothing planned yet, so there is nothing to buy."), style(10))};
        }
        // keys() returns the names in ascending exact order, which the stable sort below depends
        // on for names that differ only in case: "Oats" stays before "oats".
        QStringList labels = totals.keys();
        // By the lower-cased label, code unit by code unit; labels equal in lower case keep their exact order.
        std::stable_sort(labels.begin(), labels.end(),
                         [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
        QList<BlockPtr> out{text(QStringLiteral("Totals across the whole plan. Check what you already have before "
                                                "shopping."),
                                 style(9, kGrey61)),
                            space(8)};
        for (const QString& label : labels) {
            out.append(inset(row({RowCell{emptyBox(), 0, 10.0, false, 8}, RowCell{text(label, style(10)), 1,
                                                                                  std::nullopt, false, 8},
                                  RowCell{text(weight(totals.value(label)), style(10, Qt::black, false,
                                                                                  Qt::AlignRight)),
                                          0, std::nullopt, true, 0}},
                                 VAlign::center),
                             QMarginsF(0, 0, 0, 3)));
        }
        return out;
    }

    const DietPrintData& data_;
    const DietPlanDetail& plan_;
};

}  // namespace

// A new layout has to be added to this list as well as to the switches for the title, the
// description and the section body.
QList<DietPrintLayout> allDietPrintLayouts() {
    return {DietPrintLayout::reference, DietPrintLayout::checklist, DietPrintLayout::weekGrid,
            DietPrintLayout::shoppingList};
}

QString dietPrintLayoutTitle(DietPrintLayout layout) {
    switch (layout) {
    case DietPrintLayout::reference: return QStringLiteral("Full plan");
    case DietPrintLayout::checklist: return QStringLiteral("Daily checklist");
    case DietPrintLayout::weekGrid: return QStringLiteral("Week at a glance");
    case DietPrintLayout::shoppingList: return QStringLiteral("Shopping list");
    }
    // Reached only by a value outside the enumeration. Having no default label lets the compiler
    // warn about a layout that was forgotten above.
    return {};
}

QString dietPrintLayoutDescription(DietPrintLayout layout) {
    switch (layout) {
    case DietPrintLayout::reference: return QStringLiteral("Every meal and food with its weight and macros.");
    case DietPrintLayout::checklist: return QStringLiteral("One day per page with a box to tick against each meal.");
    case DietPrintLayout::weekGrid: return QStringLiteral("Days across the page, meals down it. For a fridge door.");
    case DietPrintLayout::shoppingList:
        return QStringLiteral("Every food in the plan with its total weight. No meals, no macros.");
    }
    return {};
}

// Rounds by the same rule as the editor's itemWeight(), so a food shows the same weight on paper
// and on screen. A change to one belongs in the other too.
QString dietPrintWeight(double grams, UnitSystem units) {
    if (units == UnitSystem::metric) return wholeNumberText(grams) + QStringLiteral(" g");
    return formatFixed(grams / kGramsPerOunce, 1) + QStringLiteral(" oz");
}

// Leaves out values that are not known but keeps a known zero. With 450, 30, none and 12 the line
// is "450 kcal  P 30  F 12"; with no values at all it is empty.
QString dietMacroLine(std::optional<double> kcal, std::optional<double> protein, std::optional<double> carb,
                      std::optional<double> fat) {
    QStringList parts;
    if (kcal) parts.append(wholeNumberText(*kcal) + QStringLiteral(" kcal"));
    if (protein) parts.append(QStringLiteral("P ") + wholeNumberText(*protein));
    if (carb) parts.append(QStringLiteral("C ") + wholeNumberText(*carb));
    if (fat) parts.append(QStringLiteral("F ") + wholeNumberText(*fat));
    return parts.join(QStringLiteral("  "));
}

QString dietSlotLabel(const QString& slotName) {
    // Keyed by the enumeration's names, not by text shown to the user; a name that is not listed
    // becomes "Other". The map is built on first use, and C++ guarantees that this happens once
    // even if several threads get here together.
    static const QMap<QString, QString> labels{
        {QStringLiteral("breakfast"), QStringLiteral("Breakfast")},
        {QStringLiteral("lunch"), QStringLiteral("Lunch")},
        {QStringLiteral("dinner"), QStringLiteral("Dinner")},
        {QStringLiteral("snack"), QStringLiteral("Snacks")},
        {QStringLiteral("preWorkout"), QStringLiteral("Pre-workout")},
        {QStringLiteral("postWorkout"), QStringLiteral("Post-workout")},
    };
    return labels.value(slotName, QStringLiteral("Other"));
}

pdf::Document buildDietPlanDocument(const DietPrintData& data) {
    QList<pdf::Section> sections;
    for (const DietPlanDetail& plan : data.plans) sections.append(DietSheetBuilder(data, plan).section());
    // The first plan's name is passed for the whole document, however many plans follow. The test
    // for an empty list must come first, as front() needs an element.
    return pdf::recordsDocument(sections, data.plans.isEmpty() ? QString() : data.plans.front().plan.name,
                                QStringLiteral("Diet plans"));
}

QFuture<QByteArray> buildDietPlanPdf(DietPrintData data) {
    // The task owns the data it was given, so the caller may drop its copy at once, and the
    // references inside the builder stay valid while the document is made.
    return onPool([data = std::move(data)] { return buildDietPlanDocument(data).toPdf(); });
}

}  // namespace tvl
