#pragma once

// The Reports destination: under the shared range selector, one scrolling page of the report's sections for the
// primary profile over the chosen span, and "Export PDF", which writes the report document where the user picks.
// The page computes nothing: every section is a view over the report providers and brings itself up to date.

#include "features/common/state_page.h"
#include "state/reports/report_providers.h"

#include <functional>

namespace tvl {

class ReportFastingSection;

class ReportsScreen final : public StatePage {
    Q_OBJECT
public:
    explicit ReportsScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~ReportsScreen() override;

    // What "Export PDF" does: once the report data are in, builds the document and offers to save it.
    void exportPdf();

protected:
    void rebuild() override {}

private:
    void exportWith(const std::optional<ReportData>& data);

    // The listener of an export still waiting for the report data (0 when none waits).
    int pendingExport_ = 0;
};

// "tarvolin-report-2026-03-07.pdf": named after the local day the report data were gathered.
QString reportPdfFileName(const QDateTime& gatheredAt);

}  // namespace tvl
