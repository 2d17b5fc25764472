#pragma once

// The coach's check-in forms, by name, each with its number of questions and how often it is sent; a form opens
// in the builder, "New form" starts one. The list follows checkInTemplatesProvider, so a save or delete in the
// builder shows here by itself. The Documents & Forms destination hosts it as its forms section.

#include "coaching_tables.g.h"
#include "features/common/list_page.h"
#include "platform/ui/list_model.h"

namespace tvl {

using CheckInTemplatesModel = WatchedListModel<CheckInTemplate>;

class CheckInTemplatesScreen final : public ListPage {
    Q_OBJECT
public:
    explicit CheckInTemplatesScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~CheckInTemplatesScreen() override;

    CheckInTemplatesModel* model() const { return model_; }

private:
    CheckInTemplatesModel* model_ = nullptr;
};

// The forms list on a page stack of its own, for a destination to show; forms open over it.
QWidget* makeCheckInFormsSection(ProviderScope& scope, QWidget* parent);
// Pushes the forms list over the page `from` is on.
void openCheckInTemplates(QWidget* from, ProviderScope& scope);

}  // namespace tvl
