#pragma once

// The settings card under "Food libraries": whether the packaged food library is attached, how many foods can be
// searched and how much disk space the library takes, and a packaged library (the exercise library) that this
// start could not install. It has no controls; it only reports.

#include "data/seed/content_installer.h"
#include "platform/reactive/provider_scope.h"
#include "state/nutrition/food_library_providers.h"
#include "platform/ui/consumer_widget.h"

#include <optional>

class QLabel;

namespace tvl {

class LinearProgress;
class TvlCard;

// The packaged library that this start's content install could not install; none while it runs and after a clean
// run.
extern const Provider<std::optional<ContentInstallFailure>> contentInstallFailureProvider;

// What the card says of `failure`: what happened, what stays in use, and what to do.
QString contentFailureText(const ContentInstallFailure& failure);

class FoodPacksCard final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit FoodPacksCard(ProviderScope& scope, QWidget* parent = nullptr);

    // Shows `status` (loading, failed or known). Without `packShipped` (this copy came with no food pack, so no
    // library was ever to be attached) a library that is not attached is no fault and only a note says so.
    // rebuild() calls it with the provider's value.
    void display(const AsyncValue<FoodLibraryStatus>& status, bool packShipped = true);

protected:
    void rebuild() override;

private:
    void restyle();

    TvlCard* card_;
    QLabel* title_;
    LinearProgress* progress_;
    QWidget* available_;
    QLabel* availableIcon_;
    QLabel* count_;
    QLabel* detail_;
    QWidget* problem_;
    QLabel* problemIcon_;
    QLabel* problemText_;
    QWidget* note_;
    QLabel* noteIcon_;
    QLabel* noteText_;
    QWidget* contentProblem_;
    QLabel* contentProblemIcon_;
    QLabel* contentProblemText_;
};

// Puts a FoodPacksCard into the settings page's "foodPacksCardSlot" and shows the slot. Does nothing when the page
// has no such slot.
void placeFoodPacksCard(QWidget& settingsPage, ProviderScope& scope);

}  // namespace tvl
