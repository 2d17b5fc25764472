#pragma once

// Both ends of a feedback package. The coach's end: the packages prepared for a client, their items, the client's
// shareable notes offered as items, the payload built from a package and the record of its export. The receiving
// end: a decoded package stored for the user's profile, its items read back from the stored text, and its read,
// archived and deleted states. Reads skip deleted rows; updates act on one row by uuid alone. Every operation is one
// job on the database worker; nothing here uses a network.

#include "coaching_tables.g.h"
#include "data/repositories/profile/profile_repository.h"
#include "data/transfer/feedback_package.h"
#include "platform/sql/sql_database.h"

#include <QDateTime>
#include <QFuture>
#include <QList>

#include <memory>
#include <optional>

namespace tvl {

class TvlDatabase;

class FeedbackRepository {
public:
    explicit FeedbackRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids = randomUuids())
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // --- the coach's packages ---------------------------------------------------------------------------------------
    QFuture<QString> createPackage(QString clientUuid, QString coachUuid, QDateTime feedbackDate,
                                   std::optional<QString> summary, std::optional<QString> title) const;
    // A "comment" item after the package's other live items (one past the largest live position). With a
    // reference, the note must be a live, shareable note of the package's coach and client, or nothing is written
    // and a StateError says so: a private note never enters a package.
    QFuture<QString> addEntry(QString packageUuid, QString body, std::optional<QString> refUuid = std::nullopt) const;
    QFuture<void> removeEntry(QString entryUuid) const;
    // The package's live items by position.
    QFuture<QList<FeedbackEntry>> entries(QString packageUuid) const;
    Watched<QList<FeedbackEntry>> watchEntries(QString packageUuid) const;
    // The coach's live packages for the client, latest feedback date first.
    Watched<QList<FeedbackPackage>> watchPackages(QString clientUuid, QString coachUuid) const;
    // The live notes of this coach about this client marked shareable, newest first. Private notes never come back.
    QFuture<QList<CoachNote>> shareableNotes(QString clientUuid, QString coachUuid) const;
    // The package as a payload: its non-blank items trimmed, the client's name (when the client is the coach's)
    // and the coach's names. None when the package is missing or deleted.
    QFuture<std::optional<FeedbackPayload>> buildPayload(QString packageUuid) const;
    QFuture<void> markExported(QString packageUuid, QString path) const;

    // --- received packages ------------------------------------------------------------------------------------------
    // Stores the payload, written again by encode(), unread and not archived. Answers the new row's uuid.
    QFuture<QString> importPayload(FeedbackPayload payload, QString profileUuid) const;
    // The profile's live packages (unarchived ones unless `includeArchived`), latest feedback date first.
    Watched<QList<ReceivedFeedbackData>> watchReceived(QString profileUuid, bool includeArchived) const;
    // The items of a stored package, decoded from its text; none without a text or when the text is refused.
    static QList<FeedbackItem> itemsOf(const ReceivedFeedbackData& row);
    QFuture<void> setReviewed(QString receivedUuid, bool reviewed) const;
    QFuture<void> setArchived(QString receivedUuid, bool archived) const;
    QFuture<void> deleteReceived(QString receivedUuid) const;

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
