// The check-in and intake forms of CoachBusinessRepository and the check-ins made from them.

#include "data/repositories/coaching/coach_business_repository.h"

#include "data/database/tables/common.h"

namespace tvl {

namespace {

// Each operation here is a job that gets a Connection and works with the raw database pointer it
// captured, while checks that need no database are made before the job is queued. A check-in is
// open as long as its submittedAt is null: scheduleCheckIn creates it that way, submitCheckIn
// closes it and respondToCheckIn adds the coach's reply. scheduleCheckIn and overdueCheckIns both
// rely on that null to find open check-ins. recordCompletedForm skips the open stage and writes a
// row that is already answered. Deleting a form only sets deletedAt, which the lists filter out.
QString checkInTableName(const char* name) { return QString::fromLatin1(name); }

}  // namespace

Watched<QList<CheckInTemplate>> CoachBusinessRepository::watchCheckInTemplates(QString coachUuid, bool includeInactive,
                                                                              FormPurpose purpose) const {
    TvlDatabase* db = db_.get();
    return db_->watch<QList<CheckInTemplate>>(
        {checkInTableName(CheckInTemplatesTable::kName)},
        [db, coachUuid = std::move(coachUuid), includeInactive, purpose](Connection& c) {
            const CheckInTemplatesTable& t = db->checkInTemplates();
            auto query = c.select(t);
            query.where(t.coachUuid.equals(coachUuid) && t.deletedAt.isNull() &&
                        t.purpose.equals(FormPurposes::key(purpose)));
            // With includeInactive this condition is simply left off, so active and inactive forms
            // come back together. Deleted forms and forms of the other purpose stay out through
            // the conditions above.
            if (!includeInactive) query.where(t.active.equals(true));
            return query.orderBy({t.name.asc()}).get();
        });
}

// The name is tested before the questions, so a form that lacks both is refused for its name. Both
// refusals come back as a failed future and queue no job.
QFuture<QString> CoachBusinessRepository::saveCheckInTemplate(QString coachUuid, std::optional<QString> description,
                                                              CheckInForm form, QString name, FormPurpose purpose,
                                                              CheckInCadence cadence,
                                                              std::optional<qint64> customIntervalDays,
                                                              std::optional<QString> uuid) const {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return QtFuture::makeExceptionalFuture<QString>(
            std::make_exception_ptr(ArgumentError(QStringLiteral("A form needs a name"))));
    }
    if (form.isEmpty()) {
        return QtFuture::makeExceptionalFuture<QString>(
            std::make_exception_ptr(ArgumentError(QStringLiteral("A form with no questions is not a form"))));
    }
    TvlDatabase* db = db_.get();
    // The uuid is drawn and the form encoded here, before the job runs, so the job carries only
    // finished values. An edit draws a uuid too and then ignores it in favour of the one it was
    // given.
    return db_->run([db, newUuid = uuids_(), coachUuid = std::move(coachUuid), description = std::move(description),
                     fieldsJson = form.encode(), trimmed, purpose, cadence, customIntervalDays,
                     uuid = std::move(uuid)](Connection& c) {
        const CheckInTemplatesTable& t = db->checkInTemplates();
        const qint64 now = db->clock().nowMs();
        // An edit starts from an empty companion, so only the columns assigned below are written
        // and the row keeps its uuid and coach. A new form starts from the columns an insert
        // requires.
        CheckInTemplatesCompanion row = uuid ? CheckInTemplatesCompanion{}
                                             : CheckInTemplatesCompanion::insert(newUuid, now, now, coachUuid, trimmed,
                                                                                 fieldsJson);
        row.name = trimmed;
        // Without a description an edit clears the stored one; it does not keep the old text.
        row.description = description;
        row.fieldsJson = fieldsJson;
        row.cadence = CheckInCadences::name(cadence);
        row.customIntervalDays = customIntervalDays;
        // This brings an inactive form back on every edit, but deletedAt is not written, so saving
        // over a deleted form does not return it to the lists.
        row.active = true;
        row.purpose = FormPurposes::key(purpose);
        if (!uuid) {
            c.insert(t, row);
            return newUuid;
        }
        row.updatedAt = now;
        // The number of changed rows is not looked at, so the answer is the given uuid whether or
        // not a row matched.
        c.update(t, t.uuid.equals(*uuid), row);
        return *uuid;
    });
}

// Only the form's own row is marked. Check-ins already made from it keep their templateUuid and
// stay in the client's list.
QFuture<void> CoachBusinessRepository::deleteCheckInTemplate(QString formUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, formUuid = std::move(formUuid)](Connection& c) {
        const CheckInTemplatesTable& t = db->checkInTemplates();
        CheckInTemplatesCompanion write;
        write.deletedAt = db->clock().nowMs();
        write.updatedAt = db->clock().nowMs();
        c.update(t, t.uuid.equals(formUuid), write);
    });
}

QFuture<std::optional<QString>> CoachBusinessRepository::scheduleCheckIn(QString clientUuid, QString formUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuid = uuids_(), clientUuid = std::move(clientUuid),
                     formUuid = std::move(formUuid)](Connection& c) {
        // One transaction: the test for an open check-in and the insert cannot be split by another write.
        return c.transaction([&]() -> std::optional<QString> {
            const ClientCheckInsTable& checkIns = db->clientCheckIns();
            // One row is enough, as only the existence of an open check-in matters. A submitted or
            // deleted check-in of the same form does not stand in the way of a new one.
            const QList<ClientCheckIn> open = c.select(checkIns)
                                                  .where(checkIns.clientUuid.equals(clientUuid) &&
                                                         checkIns.templateUuid.equals(formUuid) &&
                                                         checkIns.submittedAt.isNull() && checkIns.deletedAt.isNull())
                                                  .limit(1)
                                                  .get();
            // This answer comes before the form is looked up, so a missing form raises its error
            // only when the client has no open check-in for that uuid.
            if (!open.isEmpty()) return std::nullopt;
            const CheckInTemplatesTable& forms = db->checkInTemplates();
            // The lookup goes by uuid alone, so an inactive or softly deleted form, whose row
            // still exists, is found as well.
            const std::optional<CheckInTemplate> form =
                c.select(forms).where(forms.uuid.equals(formUuid)).getSingleOrNull();
            if (!form) throw StateError(QStringLiteral("No such check-in form"));
            const qint64 now = db->clock().nowMs();
            // The due time is counted from now, not from the previous check-in. A weekly form
            // scheduled on 10 March at 15:00 local time falls due on 17 March at 00:00.
            const QDateTime due = CheckInCadences::nextAfter(CheckInCadences::fromKey(form->cadence),
                                                             QDateTime::fromMSecsSinceEpoch(now),
                                                             form->customIntervalDays);
            // submittedAt is left unset, and that is what makes the new row count as open.
            ClientCheckInsCompanion row =
                ClientCheckInsCompanion::insert(uuid, now, now, clientUuid, due.toMSecsSinceEpoch());
            row.templateUuid = formUuid;
            c.insert(checkIns, row);
            return uuid;
        });
    });
}

// Setting submittedAt takes the check-in out of the overdue list and lets scheduleCheckIn create
// the next one. Submitting again replaces the earlier answers and moves submittedAt to the later
// moment.
QFuture<void> CoachBusinessRepository::submitCheckIn(QString checkInUuid, CheckInAnswers answers) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, checkInUuid = std::move(checkInUuid), answersJson = answers.encode()](Connection& c) {
        const ClientCheckInsTable& t = db->clientCheckIns();
        const qint64 now = db->clock().nowMs();
        ClientCheckInsCompanion write;
        write.updatedAt = now;
        write.submittedAt = now;
        write.answersJson = answersJson;
        c.update(t, t.uuid.equals(checkInUuid), write);
    });
}

QFuture<void> CoachBusinessRepository::respondToCheckIn(QString checkInUuid, std::optional<QString> reply) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, checkInUuid = std::move(checkInUuid), reply = std::move(reply)](Connection& c) {
        const ClientCheckInsTable& t = db->clientCheckIns();
        const qint64 now = db->clock().nowMs();
        ClientCheckInsCompanion write;
        write.updatedAt = now;
        // The time is stamped even when the reply is none. submittedAt is not touched, so replying
        // to an open check-in leaves it open.
        write.respondedAt = now;
        write.coachResponse = reply;
        c.update(t, t.uuid.equals(checkInUuid), write);
    });
}

QFuture<QList<OverdueCheckIn>> CoachBusinessRepository::overdueCheckIns(QString coachUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, coachUuid = std::move(coachUuid)](Connection& c) {
        QList<OverdueCheckIn> out;
        const ClientsTable& clients = db->clients();
        // Names are read once for all live clients and looked up per check-in below, which avoids
        // a client query for each row.
        QHash<QString, QString> names;
        for (const Client& client :
             c.select(clients).where(clients.coachUuid.equals(coachUuid) && clients.deletedAt.isNull()).get()) {
            names.insert(client.uuid, client.displayName);
        }
        // A coach without live clients can have no overdue check-ins, so the second query is
        // skipped.
        if (names.isEmpty()) return out;
        const qint64 now = db->clock().nowMs();
        const ClientCheckInsTable& t = db->clientCheckIns();
        // The coach's clients as a subquery: a coach with thousands of clients would pass SQLite's limit on bound
        // values as an IN list.
        const Expr ofCoach = Expr::raw(
            t.clientUuid.qualified() +
                QStringLiteral(" IN (SELECT uuid FROM clients WHERE coach_uuid = ? AND deleted_at IS NULL)"),
            {SqlValue(coachUuid)});
        // The comparison is strict: with now at 1000, a check-in due at 999 is listed and one due
        // at 1000 is not. The rows are bound as non-const references so that they can be moved
        // into the result.
        for (ClientCheckIn& row : c.select(t)
                                      .where(ofCoach && t.deletedAt.isNull() && t.submittedAt.isNull() &&
                                             t.dueAt.lessThan(now))
                                      .orderBy({t.dueAt.asc()})
                                      .get()) {
            // The name has to be looked up before the row is moved on the next line, because
            // row.clientUuid can no longer be relied on afterwards.
            const QString name = names.value(row.clientUuid, QStringLiteral("Unknown client"));
            out.append(OverdueCheckIn{std::move(row), name});
        }
        return out;
    });
}

// There is no condition on submittedAt, so open and answered check-ins share one list.
Watched<QList<ClientCheckIn>> CoachBusinessRepository::watchCheckIns(QString clientUuid) const {
    TvlDatabase* db = db_.get();
    return db_->watch<QList<ClientCheckIn>>({checkInTableName(ClientCheckInsTable::kName)},
                                            [db, clientUuid = std::move(clientUuid)](Connection& c) {
                                                const ClientCheckInsTable& t = db->clientCheckIns();
                                                return c.select(t)
                                                    .where(t.clientUuid.equals(clientUuid) && t.deletedAt.isNull())
                                                    .orderBy({t.dueAt.desc()})
                                                    .get();
                                            });
}

// It opens no transaction of its own, so a caller can put this insert inside a larger one. The
// form's existence is not checked here.
void CoachBusinessRepository::recordCompletedFormOn(Connection& c, const TvlDatabase& db, const QString& uuid,
                                                    const QString& clientUuid, const QString& formUuid,
                                                    const CheckInAnswers& answers) {
    const qint64 now = db.clock().nowMs();
    // One clock reading serves as due time and, below, as submission time, so both are equal. The
    // row is never open: it neither blocks scheduleCheckIn nor shows up as overdue.
    ClientCheckInsCompanion row = ClientCheckInsCompanion::insert(uuid, now, now, clientUuid, now);
    row.templateUuid = formUuid;
    row.submittedAt = now;
    row.answersJson = answers.encode();
    c.insert(db.clientCheckIns(), row);
}

QFuture<QString> CoachBusinessRepository::recordCompletedForm(QString clientUuid, QString formUuid,
                                                              CheckInAnswers answers) const {
    TvlDatabase* db = db_.get();
    // A single insert needs no transaction around it. The uuid is drawn before the job is queued
    // and returned once the row is written.
    return db_->run([db, uuid = uuids_(), clientUuid = std::move(clientUuid), formUuid = std::move(formUuid),
                     answers = std::move(answers)](Connection& c) {
        recordCompletedFormOn(c, *db, uuid, clientUuid, formUuid, answers);
        return uuid;
    });
}

}  // namespace tvl
