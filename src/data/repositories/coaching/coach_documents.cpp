// The documents of CoachBusinessRepository: filed, edited, signed with the checksum of the text being signed, and
// deleted softly.

#include "data/repositories/coaching/coach_business_repository.h"

#include "data/database/tables/common.h"
#include "data/repositories/common/soft_delete.h"

namespace tvl {

// Files a coach's documents, rewrites them, records signatures and marks them deleted.
// saveDocument and signDocument write separate sets of columns on the same row: an edit leaves the
// signature as it was, so the stored checksum remains the one given at signing even if the body
// changes later. Each write to an existing row also moves updatedAt, which is the order
// watchDocuments lists by.
Watched<QList<CoachDocument>> CoachBusinessRepository::watchDocuments(QString coachUuid,
                                                                      std::optional<QString> clientUuid) const {
    TvlDatabase* db = db_.get();
    return db_->watch<QList<CoachDocument>>(
        {QString::fromLatin1(CoachDocumentsTable::kName)},
        [db, coachUuid = std::move(coachUuid), clientUuid = std::move(clientUuid)](Connection& c) {
            const CoachDocumentsTable& t = db->coachDocuments();
            auto query = c.select(t);
            query.where(t.coachUuid.equals(coachUuid) && t.deletedAt.isNull());
            if (clientUuid) query.where(t.clientUuid.equals(*clientUuid));
            return query.orderBy({t.updatedAt.desc()}).get();
        });
}

QFuture<QString> CoachBusinessRepository::saveDocument(std::optional<QString> body, std::optional<QString> category,
                                                       std::optional<QString> clientUuid, QString coachUuid,
                                                       QString title, std::optional<QString> uuid) const {
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty()) {
        return QtFuture::makeExceptionalFuture<QString>(
            std::make_exception_ptr(ArgumentError(QStringLiteral("A document needs a title"))));
    }
    TvlDatabase* db = db_.get();
    // The id is settled before the job is queued, so insert, update and answer all use the same
    // one.
    const QString id = uuid ? *uuid : uuids_();
    const bool isNew = !uuid;
    // The copying capture takes only locals and parameters. Using db_ or uuids_ inside would
    // capture this and tie the job to the repository's lifetime.
    return db_->run([=](Connection& c) {
        const CoachDocumentsTable& t = db->coachDocuments();
        const qint64 now = db->clock().nowMs();
        CoachDocumentsCompanion row = isNew ? CoachDocumentsCompanion::insert(id, now, now, coachUuid, trimmed)
                                            : CoachDocumentsCompanion{};
        row.title = trimmed;
        // The search text is derived from the title, so it has to be rewritten with it; otherwise
        // a renamed document would keep the search text of its old title.
        row.searchText = normaliseForSearch(trimmed);
        row.clientUuid = clientUuid;
        row.category = category;
        row.body = body;
        // Folder and attachment are set to NULL on every save, so an edit also clears values they
        // held before.
        row.folder = std::nullopt;
        row.attachmentUuid = std::nullopt;
        if (isNew) {
            c.insert(t, row);
        } else {
            row.updatedAt = now;
            c.update(t, t.uuid.equals(id), row);
        }
        return id;
    });
}

QFuture<void> CoachBusinessRepository::signDocument(QString documentUuid, QString signerName,
                                                    QString checksum) const {
    const QString name = signerName.trimmed();
    if (name.isEmpty()) {
        return QtFuture::makeExceptionalFuture(
            std::make_exception_ptr(ArgumentError(QStringLiteral("A signature needs a name"))));
    }
    TvlDatabase* db = db_.get();
    return db_->run([db, documentUuid = std::move(documentUuid), name, checksum = std::move(checksum)](Connection& c) {
        const CoachDocumentsTable& t = db->coachDocuments();
        CoachDocumentsCompanion write;
        // Signing again replaces the earlier name, time and checksum, as the row holds a single
        // signature.
        write.signedByName = name;
        write.signedAt = db->clock().nowMs();
        write.signedDocumentHash = checksum;
        // Any attachment reference from an earlier signature is cleared, so it cannot remain
        // beside the new name.
        write.signatureAttachmentUuid = std::nullopt;
        write.updatedAt = db->clock().nowMs();
        c.update(t, t.uuid.equals(documentUuid), write);
    });
}

QFuture<void> CoachBusinessRepository::deleteDocument(QString documentUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, documentUuid = std::move(documentUuid)](Connection& c) {
        softDeleteByUuid(c, *db, db->coachDocuments(), documentUuid);
    });
}

}  // namespace tvl
