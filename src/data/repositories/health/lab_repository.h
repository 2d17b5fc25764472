#pragma once

// Laboratory reports typed in by hand: one panel per report and one result per analyte on it, compared only with
// the reference range the report printed. The program supplies no ranges of its own and interprets nothing else.

#include "data/repositories/profile/profile_repository.h"
#include "platform/sql/sql_database.h"
#include "profile_tables.g.h"

#include <QDateTime>
#include <QFuture>

#include <memory>
#include <optional>

namespace tvl {

class TvlDatabase;

// A panel with its live results in display order.
struct LabPanelDetail {
    LabPanel panel;
    QList<LabResult> results;

    // The results whose effective flag is present and is not exactly "normal", in order.
    QList<LabResult> outsideRange() const;
    bool operator==(const LabPanelDetail&) const = default;
};

class LabRepository {
public:
    explicit LabRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids = randomUuids())
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // The new panel's uuid. The caller trims the name and refuses an empty one.
    QFuture<QString> addPanel(QString profileUuid, QString name, QDateTime collectedAt, std::optional<bool> fasting,
                              std::optional<QString> laboratory = std::nullopt,
                              std::optional<QString> provider = std::nullopt) const;
    // The new result's uuid. Fails with ArgumentError when there is neither a number nor a non-blank text.
    QFuture<QString> addResult(QString panelUuid, QString name, std::optional<double> value,
                               std::optional<QString> textValue, std::optional<QString> unit,
                               std::optional<double> referenceLow, std::optional<double> referenceHigh) const;
    // The profile's live panels, latest sample first.
    Watched<QList<LabPanel>> watchPanels(QString profileUuid) const;
    // The same panels, each with its live results in display order, read in two statements whatever their number:
    // the list's cards need their counts, and a watched panel apiece would read each again after every change.
    Watched<QList<LabPanelDetail>> watchPanelDetails(QString profileUuid) const;
    // The panel (deleted or not) with its live results, again after every change to the results; none when the
    // panel row does not exist.
    Watched<std::optional<LabPanelDetail>> watchPanel(QString panelUuid) const;
    QFuture<std::optional<LabPanelDetail>> panel(QString panelUuid) const;
    // Deletes the panel and every one of its results in one transaction; an unknown uuid is no error.
    QFuture<void> deletePanel(QString panelUuid) const;
    QFuture<void> deleteResult(QString resultUuid) const;

    // The stored flag, else "low", "high" or "normal" from the number and the printed bounds; none without a
    // number or without any bound. A number equal to a bound is normal.
    static std::optional<QString> flagFor(const LabResult& result);
    // The printed range: the stored text, else "low – high", "≥ low" or "≤ high"; none without any.
    static std::optional<QString> rangeLabel(const LabResult& result);

    static inline const QString noResultMessage =
        QStringLiteral("A result needs either a number or the text the report printed.");

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
