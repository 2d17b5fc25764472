#pragma once

// The pages the diary reaches that other screens provide: the recipes, the diet plans, the shopping lists and the
// fasting page. The application sets them once at start-up; an entry without a page is left out of the diary's
// menu (and the fasting strip is hidden) rather than shown as a control that does nothing.

#include "platform/reactive/provider_scope.h"

#include <QWidget>

#include <functional>

namespace tvl {

struct DiaryLinks {
    using OpenPage = std::function<QWidget*(ProviderScope&)>;
    OpenPage recipes;
    OpenPage dietPlans;
    OpenPage shoppingLists;
    OpenPage fasting;
};

void setDiaryLinks(DiaryLinks links);
const DiaryLinks& diaryLinks();

}  // namespace tvl
