// The enquiries (leads) of CoachBusinessRepository and their conversion into clients.

#include "data/repositories/coaching/coach_business_repository.h"

#include "data/database/tables/common.h"

namespace tvl {

namespace {

QString leadTableName(const char* name) { return QString::fromLatin1(name); }

}  // namespace

// The presence of `uuid` decides the path: without one a row is inserted under a freshly drawn
// uuid, with one the matching row is updated. The update's row count is not passed on, so the
// given uuid comes back even when it matched no row.
QFuture<QString> CoachBusinessRepository::saveLead(QString coachUuid, LeadDraft lead,
                                                   std::optional<QString> uuid) const {
    // Trimming comes before the check, so a name of blanks alone counts as empty and fails the
    // future without queuing a database job. "  Ann " is stored as "Ann".
    lead.name = lead.name.trimmed();
    if (lead.name.isEmpty()) {
        return QtFuture::makeExceptionalFuture<QString>(
            std::make_exception_ptr(ArgumentError(QStringLiteral("A lead needs a name"))));
    }
    TvlDatabase* db = db_.get();
    // `uuids_()` runs while the lambda is being built, in the caller's context and not inside the
    // job. It is drawn for updates too and then goes unused.
    return db_->run([db, newUuid = uuids_(), coachUuid = std::move(coachUuid), lead = std::move(lead),
                     uuid = std::move(uuid)](Connection& c) {
        const LeadsTable& t = db->leads();
        const qint64 now = db->clock().nowMs();
        // An update starts from an empty companion, so the coach and the creation time are not
        // written and keep their stored values.
        LeadsCompanion row = uuid ? LeadsCompanion{} : LeadsCompanion::insert(newUuid, now, now, coachUuid, lead.name);
        row.name = lead.name;
        // Derived from the name, so any write that changes the name has to set this with it.
        row.searchText = normaliseForSearch(lead.name);
        row.email = lead.email;
        row.phone = lead.phone;
        row.source = lead.source;
        row.interest = lead.interest;
        row.notes = lead.notes;
        row.status = lead.status;
        // A missing date is written as an explicit NULL. Leaving the field unset would keep the
        // old follow-up date when the user clears it.
        row.followUpAt =
            lead.followUpAt ? Value<qint64>(lead.followUpAt->toMSecsSinceEpoch()) : Value<qint64>(std::nullopt);
        if (!uuid) {
            // Set on insert alone, so later edits leave the moment of first contact as it was.
            row.firstContactAt = now;
            c.insert(t, row);
            return newUuid;
        }
        row.updatedAt = now;
        c.update(t, t.uuid.equals(*uuid), row);
        return *uuid;
    });
}

QFuture<int> CoachBusinessRepository::setLeadStatus(QString leadUuid, LeadStatus status) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, leadUuid = std::move(leadUuid), status](Connection& c) {
        const LeadsTable& t = db->leads();
        LeadsCompanion write;
        // `convertedClientUuid` is left alone: a converted lead moved to another status still
        // leads convertLead to the same client.
        write.status = status;
        write.updatedAt = db->clock().nowMs();
        return c.update(t, t.uuid.equals(leadUuid), write);
    });
}

QFuture<int> CoachBusinessRepository::deleteLead(QString leadUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, leadUuid = std::move(leadUuid)](Connection& c) {
        const LeadsTable& t = db->leads();
        LeadsCompanion write;
        const qint64 now = db->clock().nowMs();
        // The row stays in the table, and watchLeads drops it through its `deletedAt` filter.
        write.deletedAt = now;
        write.updatedAt = now;
        return c.update(t, t.uuid.equals(leadUuid), write);
    });
}

QFuture<QString> CoachBusinessRepository::convertLead(QString coachUuid, QString leadUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, clientUuid = uuids_(), coachUuid = std::move(coachUuid),
                     leadUuid = std::move(leadUuid)](Connection& c) {
        // The read joins the transaction too, so a second conversion cannot slip in between and make a second client.
        return c.transaction([&] {
            const LeadsTable& t = db->leads();
            const std::optional<Lead> lead = c.select(t).where(t.uuid.equals(leadUuid)).getSingleOrNull();
            if (!lead) throw StateError(QStringLiteral("No such lead"));
            // Converting twice is harmless: the second call answers the first client's uuid,
            // writes nothing and leaves its own `clientUuid` unused.
            if (lead->convertedClientUuid) return *lead->convertedClientUuid;
            const qint64 now = db->clock().nowMs();
            ClientsCompanion client = ClientsCompanion::insert(clientUuid, now, now, coachUuid, lead->name);
            client.email = lead->email;
            client.phone = lead->phone;
            client.notes = lead->notes;
            client.searchText = normaliseForSearch(lead->name);
            // An onboarding client is not active, so clientsQuery lists it only when called with
            // `includeAll`.
            client.status = ClientStatus::onboarding;
            client.provenance = Provenance::user;
            c.insert(db->clients(), client);
            // Marking the lead belongs to the same transaction as the client insert, so a lead is
            // not left converted without its client.
            LeadsCompanion mark;
            mark.status = LeadStatus::converted;
            mark.convertedClientUuid = clientUuid;
            mark.updatedAt = now;
            c.update(t, t.uuid.equals(leadUuid), mark);
            return clientUuid;
        });
    });
}

Watched<QList<Lead>> CoachBusinessRepository::watchLeads(QString coachUuid, bool includeClosed) const {
    TvlDatabase* db = db_.get();
    return db_->watch<QList<Lead>>({leadTableName(LeadsTable::kName)},
                                   [db, coachUuid = std::move(coachUuid), includeClosed](Connection& c) {
                                       const LeadsTable& t = db->leads();
                                       auto query = c.select(t);
                                       query.where(t.coachUuid.equals(coachUuid) && t.deletedAt.isNull());
                                       if (!includeClosed) {
                                           query.where(
                                               !t.status.isIn({LeadStatus::converted, LeadStatus::notInterested}));
                                       }
                                       // SQLite puts NULL first in ascending order: undated enquiries lead.
                                       return query.orderBy({t.followUpAt.asc(), t.createdAt.desc()}).get();
                                   });
}

}  // namespace tvl
