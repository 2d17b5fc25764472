#pragma once

// The coach's side of feedback packages: the packages prepared for one client (latest first, each with its live
// item count and "sent" once written to a file), and the composer of one package, where written comments and the
// client's shareable notes are added as text items, an item is swiped away (or taken out with Delete), and the
// package is exported as one file the coach sends however they like. Nothing here uses a network; a private note
// is never offered.
//
// Thread: the UI thread. The file is written on a worker, through a temporary file renamed into place, and the
// package is marked exported only once the file is complete.

#include "coaching_tables.g.h"
#include "features/coach/check_ins/check_in_page.h"
#include "features/common/list_page.h"
#include "features/common/swipe_row.h"
#include "platform/ui/list_model.h"

#include <QHash>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QVBoxLayout;

namespace tvl {

class TvlButton;
class TvlDialog;

// The package's title, or "Feedback" when it has none.
QString coachFeedbackTitle(const FeedbackPackage& package);
// "5 Mar 2025 · 2 items · sent": the feedback date, the live item count and "sent" once exported.
QString coachFeedbackLine(const FeedbackPackage& package, int items);

using CoachFeedbackModel = WatchedListModel<FeedbackPackage>;

class ClientFeedbackScreen final : public ListPage {
    Q_OBJECT
public:
    ClientFeedbackScreen(ProviderScope& scope, QString clientUuid, QString displayName, QWidget* parent = nullptr);
    ~ClientFeedbackScreen() override;

    CoachFeedbackModel* model() const { return model_; }
    // What "Prepare feedback" does: the coach profile (made when there is none), the dialog, the new package and
    // its composer.
    void prepare();

protected:
    // Follows the items of every listed package, for the counts in their rows.
    void rebuild() override;

private:
    void openComposer(const QString& packageUuid);

    QString clientUuid_;
    QString displayName_;
    CoachFeedbackModel* model_ = nullptr;
    // Live items per package uuid, as last read.
    QHash<QString, int> counts_;
};

class FeedbackEntryTile;

class FeedbackComposerScreen final : public CheckInPage {
    Q_OBJECT
public:
    FeedbackComposerScreen(ProviderScope& scope, QString packageUuid, QString clientUuid, QString displayName,
                           QWidget* parent = nullptr);
    ~FeedbackComposerScreen() override;

    TvlButton* exportButton() const { return export_; }
    TvlButton* pullNotesButton() const { return pullNotes_; }
    bool busy() const { return busy_; }

    void addComment();
    void pullInNotes();
    void exportPackage();

protected:
    void rebuild() override;

private:
    void setBusy(bool busy);
    void removeEntry(FeedbackEntryTile* tile);

    QString packageUuid_;
    QString clientUuid_;
    TvlButton* export_ = nullptr;
    TvlButton* pullNotes_ = nullptr;
    QLabel* empty_ = nullptr;
    QVBoxLayout* entries_ = nullptr;
    QHash<QString, FeedbackEntryTile*> tiles_;
    bool hasEntries_ = false;
    bool busy_ = false;
};

// One item of the package being composed: its kind in capitals over its text, which can be selected. It is taken
// out by a swipe towards the start or Delete (SwipeRow).
class FeedbackEntryTile final : public SwipeRow {
    Q_OBJECT
public:
    explicit FeedbackEntryTile(const FeedbackEntry& entry, QWidget* parent = nullptr);

    void setEntry(const FeedbackEntry& entry);
    const FeedbackEntry& entry() const { return entry_; }

private:
    FeedbackEntry entry_;
    QLabel* kind_ = nullptr;
    QLabel* body_ = nullptr;
};

// "Prepare feedback": `answer` gets the trimmed title and summary on Create, or none on Cancel or Escape.
TvlDialog* askNewFeedbackPackage(QWidget* from, std::function<void(std::optional<std::pair<QString, QString>>)> answer);
// "Write something": `answer` gets the trimmed text on Add, or none on Cancel or Escape.
TvlDialog* askFeedbackComment(QWidget* from, std::function<void(std::optional<QString>)> answer);

// Sets the coach opener of a client's feedback packages.
void installFeedbackOpeners();

}  // namespace tvl
