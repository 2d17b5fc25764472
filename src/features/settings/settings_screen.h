#pragma once

// The settings destination: one scrolling column of section labels and cards. Every control writes its change at
// once through the settings (or profile) repository and then shows what the stream brings back, so a control always
// shows what is stored; there is no save button.
//
// Cards owned by other areas are placed into named, hidden slots: "foodPacksCardSlot", "backupCardSlot",
// "dataExportCardSlot" and "profilePackageCardSlot" each hold their section label in a QVBoxLayout; add the card to
// that layout and show the slot. "appLockCardSlot" sits above the privacy card with an empty, margin-free
// QVBoxLayout of its own. The slots exist as soon as the settings row has been read; the cards themselves are made
// top first over a few turns of the event loop (isBuilt() tells when all are there), so opening the screen never
// holds the UI thread for long.

#include "data/repositories/common/attachment_store.h"
#include "platform/reactive/provider_scope.h"
#include "platform/ui/consumer_widget.h"

#include <QDate>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tvl {

class LinearProgress;


class SettingsScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~SettingsScreen() override;

    // Every card has been made (the slots for cards owned elsewhere exist earlier, with the list).
    bool isBuilt() const;

Q_SIGNALS:
    // The profile card's "Edit" was pressed; whoever hosts the screen opens the profile editor.
    void editProfileRequested();

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Cards;
    void buildList();
    // Shows the stored values on every card made so far, or on the card `only` alone.
    void showValues(const QWidget* only = nullptr);

    LinearProgress* loading_;
    QLabel* error_;
    QScrollArea* scroll_;
    std::unique_ptr<Cards> cards_;
};

}  // namespace tvl
