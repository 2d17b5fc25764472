#pragma once

// One client's page: the contact details and status, the coach's tags, the sessions booked and past, the medical
// record, plan, check-ins, billing and documents blocks, and the coach's notes; from it the coach books a session,
// changes the status, adds tags and notes, opens a profile package the client sent and writes feedback.
//
// Thread: the UI thread. The page keeps no state of its own: it follows the client, its notes and its sessions
// through their providers, so a change made anywhere shows at once. Every write runs through runAction: the
// control that started it is disabled meanwhile and a failure shows its message in the snack bar.

#include "features/common/state_page.h"
#include "state/coaching/coach_providers.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace tvl {

class AppBar;
class ClientBlockRows;
class FlowLayout;
class ModalLayer;
class StyledLabel;
class SwipeRowList;
class TvlButton;
class TvlChip;

// Pushes the page of `clientUuid` onto the page stack `from` is on; false when there is none.
bool openClientDetail(QWidget* from, ProviderScope& scope, const QString& clientUuid);

// The "Add a tag" dialog: `answer` gets the field's text (or a suggestion's) once it closes on one; the caller trims.
void showClientTagDialog(QWidget* from, const QStringList& suggestions, std::function<void(QString)> answer);
// The "Add a note" dialog: `answer` gets the text trimmed and whether the note is shareable once it closes on Save.
void showClientNoteDialog(QWidget* from, std::function<void(QString, bool)> answer);

class ClientDetailScreen final : public StatePage {
    Q_OBJECT
public:
    ClientDetailScreen(ProviderScope& scope, QString clientUuid, QWidget* parent = nullptr);
    ~ClientDetailScreen() override;

    const QString& clientUuid() const { return clientUuid_; }
    AppBar* appBar() const { return bar_; }

    // What the page's controls do.
    void book();
    void addTag();
    void addNote();
    void importPackage();
    // The status menu, and the menu of the session row at `row` of the upcoming or past list (none for a
    // cancelled session). The menus are deleted when closed.
    ModalLayer* openStatusMenu();
    ModalLayer* openSessionMenu(bool past, int row);

protected:
    void rebuild() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showClient(const Client& client);
    void showTags(const Client& client);
    void showSessions(const QList<ScheduledSession>& sessions);
    void setStatus(ClientStatus status);
    void removeTag(const QString& tag);

    QString clientUuid_;
    std::optional<Client> client_;
    AppBar* bar_ = nullptr;
    QWidget* statusButton_ = nullptr;
    QWidget* importButton_ = nullptr;

    StyledLabel* status_ = nullptr;
    QLabel* email_ = nullptr;
    QLabel* phone_ = nullptr;
    StyledLabel* since_ = nullptr;

    QWidget* tagBox_ = nullptr;
    FlowLayout* tagFlow_ = nullptr;
    QList<TvlChip*> tagChips_;
    TvlChip* addTag_ = nullptr;
    StyledLabel* tagHint_ = nullptr;
    QStringList shownTags_;

    std::unique_ptr<ClientBlockRows> upcoming_;
    std::unique_ptr<ClientBlockRows> past_;
    QList<ScheduledSession> upcomingSessions_;
    QList<ScheduledSession> pastSessions_;

    std::unique_ptr<ClientBlockRows> notes_;
    SwipeRowList* noteList_ = nullptr;
    QList<CoachNote> shownNotes_;
    TvlButton* addNote_ = nullptr;
};

}  // namespace tvl
