/*
 * Builds two spreadsheets from one coach's rows: the clients and the enquiries, which come from
 * the leads table. Both builders run in a single database job on one connection. Each runs one
 * query filtered by coach and by deletion, then turns the result rows into cells, passing absent
 * text and dates through two small helpers. The cells of a row are matched to the headings by
 * position alone, so a column added, moved or removed has to change in the heading list and in the
 * row together.
 */
#include "data/transfer/contacts_export.h"

#include "data/database/tables/common.h"

#include <QDateTime>

#include <algorithm>

namespace tvl {

namespace {

// An absent value becomes an empty string cell, so the row keeps its length and later cells stay
// under their headings.
ExportCell textOrEmpty(const std::optional<QString>& value) { return value.value_or(QString()); }

ExportCell dateOrEmpty(const std::optional<qint64>& ms) {
    // Tested before the conversion, because a stored 0 is a real date at the start of 1970 and
    // must not be confused with an absent one.
    if (!ms) return QString();
    // The milliseconds are read in the machine's local time zone, so a moment close to midnight
    // can fall on a different day on another machine.
    return QDateTime::fromMSecsSinceEpoch(*ms).date().toString(QStringLiteral("yyyy-MM-dd"));
}

ExportSheet contactClients(Connection& c, const QString& coach) {
    ExportSheet sheet{QStringLiteral("clients.csv"),
                      {QStringLiteral("name"), QStringLiteral("email"), QStringLiteral("phone"), QStringLiteral("status"),
                       QStringLiteral("tags"), QStringLiteral("started (ISO 8601)"), QStringLiteral("referral source")},
                      {}};
    // The names after AS are the labels the row reads below, so renaming one means changing both
    // places.
    for (const ResultRow& r : c.customSelect(
             QStringLiteral("SELECT display_name AS name, email AS email, phone AS phone, status AS status, tags AS tags, "
                            "start_date AS started, referral_source AS referral FROM clients WHERE coach_uuid = ? AND "
                            "deleted_at IS NULL ORDER BY display_name"),
             {coach})) {
        QStringList tags = StringSetConverter::fromSql(r.readOptionalText(QStringLiteral("tags")).value_or(QString()));
        // Sorted so that the cell doesn't depend on the stored order of the tags. The comparison
        // is by character code, which puts capitals first: "vip" and "Online" become "Online;
        // vip".
        std::sort(tags.begin(), tags.end());
        sheet.rows.append({r.readText(QStringLiteral("name")), textOrEmpty(r.readOptionalText(QStringLiteral("email"))),
                           textOrEmpty(r.readOptionalText(QStringLiteral("phone"))),
                           textOrEmpty(r.readOptionalText(QStringLiteral("status"))), tags.join(QStringLiteral("; ")),
                           dateOrEmpty(r.readOptionalInt(QStringLiteral("started"))),
                           textOrEmpty(r.readOptionalText(QStringLiteral("referral")))});
    }
    return sheet;
}

ExportSheet contactLeads(Connection& c, const QString& coach) {
    ExportSheet sheet{QStringLiteral("enquiries.csv"),
                      {QStringLiteral("name"), QStringLiteral("email"), QStringLiteral("phone"), QStringLiteral("status"),
                       QStringLiteral("source"), QStringLiteral("interest"), QStringLiteral("first contact (ISO 8601)"),
                       QStringLiteral("follow up (ISO 8601)"), QStringLiteral("became a client")},
                      {}};
    for (const ResultRow& r : c.customSelect(
             QStringLiteral("SELECT name AS name, email AS email, phone AS phone, status AS status, source AS source, "
                            "interest AS interest, first_contact_at AS first_contact, follow_up_at AS follow_up, "
                            "converted_client_uuid AS converted FROM leads WHERE coach_uuid = ? AND deleted_at IS NULL "
                            "ORDER BY name"),
             {coach})) {
        // The last cell says "yes" as soon as the lead holds a client uuid. That uuid isn't looked
        // up in clients, so a lead whose client was deleted later still reads "yes".
        sheet.rows.append({r.readText(QStringLiteral("name")), textOrEmpty(r.readOptionalText(QStringLiteral("email"))),
                           textOrEmpty(r.readOptionalText(QStringLiteral("phone"))),
                           textOrEmpty(r.readOptionalText(QStringLiteral("status"))),
                           textOrEmpty(r.readOptionalText(QStringLiteral("source"))),
                           textOrEmpty(r.readOptionalText(QStringLiteral("interest"))),
                           dateOrEmpty(r.readOptionalInt(QStringLiteral("first_contact"))),
                           dateOrEmpty(r.readOptionalInt(QStringLiteral("follow_up"))),
                           QString(r.readOptionalText(QStringLiteral("converted")) ? QStringLiteral("yes")
                                                                                   : QStringLiteral("no"))});
    }
    return sheet;
}

}  // namespace

QFuture<QList<ExportSheet>> ContactsExport::buildSheets(QString coachUuid) const {
    // The job captures its own copy of the uuid and nothing of this object, so it doesn't depend
    // on the caller's argument staying alive.
    return db_->run([coachUuid](Connection& c) {
        return QList<ExportSheet>{contactClients(c, coachUuid), contactLeads(c, coachUuid)};
    });
}

}  // namespace tvl
