// Pictures of the diet plan pages and sheets and of the fasting page, at a wide and a narrow window in both themes,
// saved under the build tree (screenshots/nutrition/) for a person to look at. The checks make sure each picture
// shows what its name says.

#include "features/nutrition/fasting/fasting_screen.h"
#include "features/nutrition/plans/diet_plan_editor_screen.h"
#include "features/nutrition/plans/diet_plan_print_sheet.h"
#include "features/nutrition/plans/diet_plans_screen.h"
#include "features/nutrition/plans/generate_plan_sheet.h"
#include "features/nutrition/plans/new_diet_plan_sheet.h"
#include "data/repositories/nutrition/fasting_repository.h"
#include "platform/ui/fab.h"
#include "platform/ui/row_list_view.h"

#include "diet_plan_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::waitUntil;

class DietPlanScreenshots : public test::NutritionScreenshotTest {};

// The data is made once and shared by four passes (two themes, two window sizes) of eight pictures
// each. A pass must leave the stored plans and fasts as it found them, or the next one pictures
// something else.
TEST_F(DietPlanScreenshots, PlansSheetsAndFasting) {
    const QString profile = data_->profile();
    const QString oats = data_->food(QStringLiteral("Oats, steel cut"), 379, 13);
    const QString yogurt = data_->food(QStringLiteral("Greek yogurt, nonfat, with a name long enough to need cutting"),
                                       59, 10);
    const QString plan = data_->plan(QStringLiteral("Cooking week"), true);
    // Lunch gets no items, so both days have a filled and an empty meal.
    for (int d = 0; d < 2; ++d) {
        const QString day = data_->day(plan);
        const QString breakfast = data_->meal(day, MealSlot::breakfast, QStringLiteral("Breakfast"));
        data_->item(breakfast, oats, 60);
        data_->item(breakfast, yogurt, 170);
        data_->meal(day, MealSlot::lunch, QStringLiteral("Lunch"));
    }
    data_->plan(QStringLiteral("A second plan with a rather long name to see how rows wrap"));
    const FastingRepository fasts(data_->temp().database());
    await(fasts.start(std::chrono::hours(16), FastKind::sixteenEight, profile));
    // A finished fast is needed, or the wait for a history row further down would run out. The
    // clock moves 17 h before the end, an hour more than the 16 h goal.
    clock_->setNowMs(clock_->nowMs() + 17 * 3600 * 1000);
    await(fasts.end(profile));

    const struct {
        int w, h;
    } sizes[] = {{1440, 900}, {500, 800}};
    for (const bool dark : {true, false}) {
        applyTheme(dark);
        for (const auto& s : sizes) {
            // Gives the pass its own file names, such as diet-plans-1440x900-dark, so that no
            // picture overwrites another.
            const QString tag =
                QStringLiteral("%1x%2-%3").arg(s.w).arg(s.h).arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            fresh(s.w, s.h);
            auto* list = new DietPlansScreen(*scope_);
            stack_->setBase(list);
            ASSERT_TRUE(waitUntil([&] { return list->findChild<QWidget*>(QStringLiteral("planRow_Cooking week")); }));
            // The row is there before its subtitle is filled in. Until then it reads as three
            // dots, and a picture taken now could show those.
            ASSERT_TRUE(waitUntil([&] {
                return byName<QLabel>(byName(list, QStringLiteral("planRow_Cooking week")), QStringLiteral("planSubtitle"))
                           ->text() != QStringLiteral("...");
            }));
            save(QStringLiteral("diet-plans-") + tag);

            click(byName<ExtendedFab>(list, QStringLiteral("newPlan")));
            click(inTopLayer<DietTemplateTile>(QStringLiteral("template_mediterranean")));
            ASSERT_TRUE(waitUntil([&] { return sheetUp(); }));
            save(QStringLiteral("new-diet-plan-") + tag);
            // A description with a sentence in bold.
            {
                QWidget* kosher = inTopLayer<DietTemplateTile>(QStringLiteral("template_kosher_style"));
                // Climbs from the tile to the nearest scroll area around it and scrolls that one
                // alone; without the break an outer area would be moved too. If there is none, the
                // sheet is pictured as it stands.
                for (QWidget* w = kosher->parentWidget(); w; w = w->parentWidget()) {
                    if (auto* area = qobject_cast<QScrollArea*>(w)) {
                        area->ensureWidgetVisible(kosher);
                        break;
                    }
                }
                // Lets Qt handle the events the scrolling left behind before the picture is taken.
                QCoreApplication::processEvents();
                save(QStringLiteral("new-diet-plan-emphasis-") + tag);
            }
            closeSheet();

            showGeneratePlanSheet(list, *scope_, {});
            ASSERT_TRUE(waitUntil([&] { return sheetUp(); }));
            click(inTopLayer<TvlButton>(QStringLiteral("buildDraft")));
            ASSERT_TRUE(waitUntil([&] { return inTopLayer<QLabel>(QStringLiteral("draftMessage"))->isVisible(); }));
            save(QStringLiteral("draft-plan-") + tag);
            closeSheet();

            list->openPlan(plan);
            // The cast gives null if anything but the editor is on top, and the assertion then
            // ends the test before the pointer is used.
            auto* editor = dynamic_cast<DietPlanEditorScreen*>(stack_->top());
            ASSERT_NE(editor, nullptr);
            ASSERT_TRUE(waitUntil([&] { return editor->findChild<QWidget*>(QStringLiteral("day_1")) != nullptr; }));
            save(QStringLiteral("diet-plan-editor-") + tag);

            showDietPlanPrintSheet(editor, *scope_, data_->detail(plan).plan);
            ASSERT_TRUE(waitUntil([&] { return sheetUp(); }));
            save(QStringLiteral("diet-plan-print-") + tag);
            closeSheet();

            // Takes the editor off again, so the fasting page goes on straight above the plan
            // list.
            stack_->pop();
            auto* fasting = new FastingScreen(*scope_);
            stack_->push(fasting);
            // The history row and the start card may arrive at different moments, so both are
            // waited for.
            ASSERT_TRUE(waitUntil([&] { return fasting->historyList()->model()->rowCount() > 0; }));
            ASSERT_TRUE(waitUntil([&] { return fasting->findChild<QWidget*>(QStringLiteral("fastStartCard")) != nullptr; }));
            save(QStringLiteral("fasting-start-") + tag);
            // Starts the fast in the repository, not by a click; the open page has to swap its
            // cards by following the stored data.
            await(fasts.start(std::chrono::hours(18), FastKind::eighteenSix, profile));
            ASSERT_TRUE(waitUntil([&] { return fasting->findChild<QWidget*>(QStringLiteral("fastRunningCard")) != nullptr; }));
            // The running card can exist before it can be seen, so finding it is not enough for a
            // picture.
            ASSERT_TRUE(waitUntil([&] { return fasting->findChild<QLabel*>(QStringLiteral("fastClock"))->isVisible(); }));
            save(QStringLiteral("fasting-running-") + tag);
            // Discarding, unlike ending, adds nothing to the history, and it lets the next pass
            // find the start card it waits for.
            await(fasts.discard(profile));
        }
    }
}

}  // namespace
}  // namespace tvl
