#pragma once

// The coach's book of clients: one row per client with when they were last seen, what is booked and how many
// notes there are, a "Show former" filter, the ways in to taking someone on (by hand, by an intake form), bulk
// assignment and the check-in forms, and the contacts export. A row opens the client's page.
//
// Thread: the UI thread. The list is a list model over the summaries provider, so a change anywhere updates only
// the rows it touches; the writes (adding a client, the export's files) run through runAction.

#include "features/common/state_page.h"
#include "platform/clock/clock.h"
#include "platform/ui/list_model.h"
#include "state/coaching/coach_providers.h"

#include <memory>

class QLabel;
class QLineEdit;

namespace tvl {

class RowListView;
class TvlChip;

// One row per summary, keyed by client uuid: the name, the card's line under it and the note count at the right.
// `clock` gives the day "last session" counts to, read as each row is drawn.
using ClientCardModel = WatchedListModel<ClientSummary>;
ClientCardModel* makeClientCardModel(std::shared_ptr<const Clock> clock, QObject* parent = nullptr);

// What the add-client dialog answers: the name and the contact details trimmed, none for a blank one.
struct NewClientEntry {
    QString name;
    std::optional<QString> email;
    std::optional<QString> phone;
};

// The "Add a client" dialog over `from`'s window; `answer` runs once it closes with Add, never after Cancel.
void showAddClientDialog(QWidget* from, std::function<void(NewClientEntry)> answer);

class ClientsScreen final : public StatePage {
    Q_OBJECT
public:
    explicit ClientsScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~ClientsScreen() override;

    ClientCardModel* model() const { return model_; }
    RowListView* list() const { return list_; }

    // What the floating button does: the dialog, the new client, then the client's page.
    void addClient();
    // The contacts export: both sheets into a folder the user picks.
    void exportContacts();

protected:
    void rebuild() override;

private:
    void openClient(const QString& clientUuid);

    ClientCardModel* model_ = nullptr;
    RowListView* list_ = nullptr;
    TvlChip* former_ = nullptr;
    QWidget* exportButton_ = nullptr;
};

}  // namespace tvl
