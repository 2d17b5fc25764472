/*
 * Stores laboratory panels and their results, and judges a result against the bounds stored with
 * it. Adding a result works out its flag once and saves it; reading prefers that saved flag and
 * falls back to the bounds. Watches and single reads share the same helpers, so panel order and
 * result order agree between the list and the detail. Deleting sets deletedAt and keeps the row,
 * which the numbering of results depends on.
 */
#include "data/repositories/health/lab_repository.h"

#include "data/database/tvl_database.h"
#include "platform/errors.h"
#include "platform/text/number_format.h"

#include <QHash>

namespace tvl {

namespace {

// The flag that a number and its bounds give, without looking at a stored flag.
std::optional<QString> flagFromBounds(std::optional<double> value, std::optional<double> low,
                                      std::optional<double> high) {
    // One bound is enough: with just an upper bound of 5.5, a value of 0.1 is "normal", since
    // there is no lower side to fail.
    if (!value || (!low && !high)) return std::nullopt;
    // Both comparisons are strict. With bounds 3.5 and 5.5, 3.4 gives "low", 3.5 and 5.5 give
    // "normal", and 5.6 gives "high".
    if (low && *value < *low) return QStringLiteral("low");
    if (high && *value > *high) return QStringLiteral("high");
    return QStringLiteral("normal");
}

// A panel's results in display order: as the report lists them, then by name.
QList<OrderingTerm> labResultOrder(const LabResultsTable& r) {
    return {r.sortOrder.asc(), OrderingTerm{r.name.qualified() + QStringLiteral(" COLLATE NOCASE"), false}};
}

// Shared by watchPanel and panel. The panel is looked up without testing deletedAt, while its
// results are filtered, so a panel removed by deletePanel still comes back, with an empty list.
std::optional<LabPanelDetail> readPanel(Connection& c, const TvlDatabase& db, const QString& uuid) {
    const LabPanelsTable& p = db.labPanels();
    const LabResultsTable& r = db.labResults();
    const std::optional<LabPanel> panel = c.select(p).where(p.uuid.equals(uuid)).getSingleOrNull();
    if (!panel) return std::nullopt;
    LabPanelDetail detail{*panel, {}};
    detail.results = c.select(r)
                         .where(r.panelUuid.equals(uuid) && r.deletedAt.isNull())
                         .orderBy(labResultOrder(r))
                         .get();
    return detail;
}

// The profile's live panels, latest sample first.
QList<LabPanel> labLivePanelsIn(Connection& c, const TvlDatabase& db, const QString& profileUuid) {
    const LabPanelsTable& t = db.labPanels();
    // Panels with the same collection time have no further sort term, so their relative order is
    // not fixed.
    return c.select(t)
        .where(t.profileUuid.equals(profileUuid) && t.deletedAt.isNull())
        .orderBy({t.collectedAt.desc()})
        .get();
}

}  // namespace

QList<LabResult> LabPanelDetail::outsideRange() const {
    QList<LabResult> out;
    for (const LabResult& r : results) {
        // Goes through flagFor so that a stored flag counts: a result with text but no number is
        // listed if its row says "high".
        const std::optional<QString> flag = LabRepository::flagFor(r);
        if (flag && *flag != QStringLiteral("normal")) out.append(r);
    }
    return out;
}

std::optional<QString> LabRepository::flagFor(const LabResult& result) {
    // A stored flag wins even when the bounds would say otherwise, so code that changes a value or
    // its bounds has to rewrite the flag as well.
    if (result.flag) return result.flag;
    return flagFromBounds(result.value, result.referenceLow, result.referenceHigh);
}

std::optional<QString> LabRepository::rangeLabel(const LabResult& result) {
    // Empty text counts as missing and lets the bounds speak; text made of spaces is not empty and
    // is returned as it is.
    if (result.referenceText && !result.referenceText->isEmpty()) return result.referenceText;
    const auto& low = result.referenceLow;
    const auto& high = result.referenceHigh;
    // Bounds 3.5 and 5.5 read "3.5 – 5.5". With a single bound, the sign shows which side is
    // limited.
    if (low && high) return ecmaScriptReal(*low) + QStringLiteral(" \u2013 ") + ecmaScriptReal(*high);
    if (low) return QStringLiteral("\u2265 ") + ecmaScriptReal(*low);
    if (high) return QStringLiteral("\u2264 ") + ecmaScriptReal(*high);
    return std::nullopt;
}

QFuture<QString> LabRepository::addPanel(QString profileUuid, QString name, QDateTime collectedAt,
                                         std::optional<bool> fasting, std::optional<QString> laboratory,
                                         std::optional<QString> provider) const {
    const TvlDatabase* db = db_.get();
    // Drawn outside the lambda on purpose to keep in mind: naming uuids_ inside would make [=]
    // capture this, tying the work to the repository object's lifetime. As written, the lambda
    // holds copies of the arguments and a bare database pointer.
    const QString uuid = uuids_();
    const qint64 collected = collectedAt.toMSecsSinceEpoch();
    return db_->run([=](Connection& c) {
        const qint64 now = db->clock().nowMs();
        LabPanelsCompanion row = LabPanelsCompanion::insert(uuid, now, now, profileUuid, name, collected);
        row.fasting = fasting;
        row.laboratory = laboratory;
        row.provider = provider;
        row.notes = std::nullopt;
        c.insert(db->labPanels(), row);
        return uuid;
    });
}

QFuture<QString> LabRepository::addResult(QString panelUuid, QString name, std::optional<double> value,
                                          std::optional<QString> textValue, std::optional<QString> unit,
                                          std::optional<double> referenceLow,
                                          std::optional<double> referenceHigh) const {
    // Tests presence, not size, so a value of 0 is accepted. Without a number, text such as "  "
    // is refused. The failure travels in the returned future, before any database work starts, so
    // callers meet it where they meet other failures.
    if (!value && (!textValue || textValue->trimmed().isEmpty())) {
        return QtFuture::makeExceptionalFuture<QString>(std::make_exception_ptr(ArgumentError(noResultMessage)));
    }
    const TvlDatabase* db = db_.get();
    const QString uuid = uuids_();
    return db_->run([=](Connection& c) {
        const qint64 now = db->clock().nowMs();
        const LabResultsTable& t = db->labResults();
        // Deleted rows count too, so a position is never used twice on a panel.
        const qint64 order =
            c.customSelect(QStringLiteral("SELECT COUNT(*) AS n FROM lab_results WHERE panel_uuid = ?"), {panelUuid})
                .front()
                .readInt(QStringLiteral("n"));
        LabResultsCompanion row = LabResultsCompanion::insert(uuid, now, now, panelUuid, name);
        row.value = value;
        row.textValue = textValue;
        row.unit = unit;
        row.referenceLow = referenceLow;
        row.referenceHigh = referenceHigh;
        // Computed from the same three numbers stored above. A result with text alone, or without
        // bounds, gets null here, and flagFor then reaches null again.
        row.flag = flagFromBounds(value, referenceLow, referenceHigh);
        // The count before the insert is the new position, starting at 0. With three rows, one of
        // them deleted, the next gets 3; counting live rows would give 2, which is already taken.
        // This holds as long as deleted rows stay in the table.
        row.sortOrder = order;
        row.analyteKey = std::nullopt;
        // No printed range text is taken as an argument, so rangeLabel builds its label for these
        // rows from the bounds.
        row.referenceText = std::nullopt;
        row.notes = std::nullopt;
        c.insert(t, row);
        return uuid;
    });
}

Watched<QList<LabPanel>> LabRepository::watchPanels(QString profileUuid) const {
    const TvlDatabase* db = db_.get();
    // The result carries panel rows alone, so changes to lab results need not run it again.
    return db_->watch<QList<LabPanel>>(
        {QString::fromLatin1(LabPanelsTable::kName)},
        [db, profileUuid = std::move(profileUuid)](Connection& c) { return labLivePanelsIn(c, *db, profileUuid); });
}

Watched<QList<LabPanelDetail>> LabRepository::watchPanelDetails(QString profileUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->watch<QList<LabPanelDetail>>(
        {QString::fromLatin1(LabPanelsTable::kName), QString::fromLatin1(LabResultsTable::kName)},
        [db, profileUuid = std::move(profileUuid)](Connection& c) {
            const LabResultsTable& r = db->labResults();
            // Every live result of the profile's live panels in one statement, shared out here in display order.
            const Expr ofProfile = Expr::raw(
                r.panelUuid.qualified() + QStringLiteral(" IN (SELECT uuid FROM ") +
                    QString::fromLatin1(LabPanelsTable::kName) +
                    QStringLiteral(" WHERE profile_uuid = ? AND deleted_at IS NULL)"),
                {SqlValue(profileUuid)});
            // The rows arrive sorted across all panels together, and appending keeps that order
            // within each one: A0, B0, A1 becomes A with 0, 1 and B with 0.
            QHash<QString, QList<LabResult>> results;
            for (LabResult& result : c.select(r)
                                         .where(ofProfile && r.deletedAt.isNull())
                                         .orderBy(labResultOrder(r))
                                         .get()) {
                // The key is read before append moves the row away, so the uuid is still intact
                // when the list is looked up.
                results[result.panelUuid].append(std::move(result));
            }
            QList<LabPanelDetail> out;
            for (const LabPanel& panel : labLivePanelsIn(c, *db, profileUuid)) {
                // A panel without results is absent from the hash; value() then gives an empty
                // list, so the panel still appears.
                out.append({panel, results.value(panel.uuid)});
            }
            return out;
        });
}

Watched<std::optional<LabPanelDetail>> LabRepository::watchPanel(QString panelUuid) const {
    const TvlDatabase* db = db_.get();
    // Driven by the results alone: adding or deleting one refreshes the detail, a change to the panel row does not.
    return db_->watch<std::optional<LabPanelDetail>>(
        {QString::fromLatin1(LabResultsTable::kName)},
        [db, panelUuid = std::move(panelUuid)](Connection& c) { return readPanel(c, *db, panelUuid); });
}

QFuture<std::optional<LabPanelDetail>> LabRepository::panel(QString panelUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, panelUuid = std::move(panelUuid)](Connection& c) { return readPanel(c, *db, panelUuid); });
}

QFuture<void> LabRepository::deletePanel(QString panelUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, panelUuid = std::move(panelUuid)](Connection& c) {
        const LabPanelsTable& p = db->labPanels();
        const LabResultsTable& r = db->labResults();
        const std::optional<LabPanel> panel = c.select(p).where(p.uuid.equals(panelUuid)).getSingleOrNull();
        // An unknown uuid ends here, before anything is written.
        if (!panel) return;
        // Read once, so the panel and its results carry the same deletion time.
        const qint64 now = db->clock().nowMs();
        c.transaction([&] {
            LabPanelsCompanion gone;
            gone.deletedAt = now;
            gone.updatedAt = now;
            // The row was read first for this number: a stored revision of 4 becomes 5.
            gone.revision = panel->revision + 1;
            c.update(p, p.uuid.equals(panelUuid), gone);
            LabResultsCompanion results;
            results.deletedAt = now;
            results.updatedAt = now;
            // The results need their own mark because readPanel tests the result's deletedAt and
            // not the panel's.
            c.update(r, r.panelUuid.equals(panelUuid), results);
        });
    });
}

QFuture<void> LabRepository::deleteResult(QString resultUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, resultUuid = std::move(resultUuid)](Connection& c) {
        const LabResultsTable& r = db->labResults();
        const std::optional<LabResult> row = c.select(r).where(r.uuid.equals(resultUuid)).getSingleOrNull();
        if (!row) return;
        const qint64 now = db->clock().nowMs();
        LabResultsCompanion gone;
        gone.deletedAt = now;
        gone.updatedAt = now;
        gone.revision = row->revision + 1;
        // The remaining results keep their positions, so deleting the middle one of 0, 1, 2 leaves
        // 0 and 2, still in order.
        c.update(r, r.uuid.equals(resultUuid), gone);
    });
}

}  // namespace tvl
