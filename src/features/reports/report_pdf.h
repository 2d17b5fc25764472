#pragma once

// The report document: the training, nutrition, fasting and body-measurement figures of one ReportData as facts
// and tables, with a title block and a closing disclaimer. Nothing is read here but the record, and no figure of it
// makes the build fail: every section has an empty form.

#include "features/common/pdf/page_flow.h"
#include "features/reports/report_texts.h"
#include "state/reports/report_providers.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <chrono>

namespace tvl {

// Weights and durations are written as on screen (reportVolumeText, reportDurationText).

// A rounded whole number without grouping: "2205".
QString reportPdfNumber(double value);
// Whole minutes in hours with one decimal unless whole: "16.5 h", "18 h".
QString reportPdfHours(std::chrono::seconds duration);
// "1 December 2026 to 7 December 2026 (7 days)", or "Everything recorded, up to 7 December 2026".
QString reportPdfRangeLabel(const DateRange& range);
// The text as the document's font can draw it: minus signs and dashes as "-", the multiplication sign as "x",
// and anything else the font has no glyph for as "?".
QString reportPdfText(const QString& text);

pdf::Document buildReportDocument(const ReportData& data);
// The document's PDF bytes, made on a worker thread.
QFuture<QByteArray> buildReportPdf(ReportData data);

}  // namespace tvl
