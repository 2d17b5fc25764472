#pragma once

// The coach's two contact lists as spreadsheets, "clients.csv" and "enquiries.csv": names and contact details
// only, no notes and nothing medical. Lower-case headings, empty cells for absent values, dates as year-month-day
// in local time.

#include "data/database/tvl_database.h"
#include "data/transfer/export_sheet.h"

#include <QFuture>

#include <memory>

namespace tvl {

class ContactsExport {
public:
    explicit ContactsExport(std::shared_ptr<TvlDatabase> db) : db_(std::move(db)) {}

    // The clients sheet, then the enquiries sheet, of the coach's rows that are not deleted. Database errors reach
    // the future unchanged.
    QFuture<QList<ExportSheet>> buildSheets(QString coachUuid) const;

private:
    std::shared_ptr<TvlDatabase> db_;
};

}  // namespace tvl
