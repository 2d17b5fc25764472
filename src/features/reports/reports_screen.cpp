/*
 * Builds the scrolling order of the Reports page once, in the constructor, and runs its PDF
 * export. Sections receive only the provider scope and fetch their own figures, so the screen
 * passes no data to them. The export reads reportDataProvider: ready data goes straight on to
 * building and saving, an error becomes a snack bar, and unfinished data sets up a single wait
 * that calls the export again. pendingExport_ is the handle of that wait, with 0 meaning none.
 */
#include "features/reports/reports_screen.h"

#include "features/common/pdf_delivery.h"
#include "features/common/range_selector.h"
#include "features/common/write_action.h"
#include "features/reports/body_map_section.h"
#include "features/reports/energy_balance_section.h"
#include "features/reports/recommendations_section.h"
#include "features/reports/report_pdf.h"
#include "features/reports/report_sections.h"
#include "platform/ui/fab.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/text_style.h"
#include "state/services/platform_providers.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tvl {

// Uses only the day the figures were gathered, as year, month and day, so two exports from one day
// suggest the same name.
QString reportPdfFileName(const QDateTime& gatheredAt) {
    return QStringLiteral("tarvolin-report-") + gatheredAt.date().toString(Qt::ISODate) + QStringLiteral(".pdf");
}

namespace {

// The range selector above the page, kept off the window's edges as the column below is.
QWidget* reportsRangeBar(ProviderScope& scope) {
    // Created without a parent because it is an argument to the base constructor, which runs
    // before the screen itself is built.
    auto* bar = new QWidget;
    auto* row = new QVBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 0);
    row->addWidget(new RangeSelector(scope, bar));
    return bar;
}

}  // namespace

ReportsScreen::ReportsScreen(ProviderScope& scope, QWidget* parent)
    : StatePage(scope, QStringLiteral("reports"), reportsRangeBar(scope), &TvlTextTheme::bodyMedium, parent) {
    setColumnSpacing(QMargins(16, 16, 16, 16), 24);
    QVBoxLayout* page = column();
    page->addWidget(new ReportSection(QStringLiteral("What the app noticed"), new ReportObservations(scope), this));
    page->addWidget(new ReportSection(QStringLiteral("Training"), new ReportTrainingSection(scope), this));
    page->addWidget(new ReportSection(QStringLiteral("Goals and what to change"), new RecommendationsSection(scope), this));
    page->addWidget(new ReportSection(QStringLiteral("Calories in vs calories out"), new EnergyBalanceSection(scope), this));
    page->addWidget(new ReportSection(QStringLiteral("Nutrition"), new ReportNutritionSection(scope), this));
    // The body has to exist before the frame that holds it, so the frame is handed back through
    // setFrame. Without that call the body couldn't hide its title and border when no fast ended
    // in the span.
    auto* fasting = new ReportFastingSection(scope);
    auto* fastingFrame = new ReportSection(QStringLiteral("Fasting"), fasting, this);
    fastingFrame->setObjectName(QStringLiteral("reportFastingSection"));
    fasting->setFrame(fastingFrame);
    page->addWidget(fastingFrame);
    page->addWidget(new ReportSection(QStringLiteral("What you have trained"), new BodyMapSection(scope), this));
    page->addWidget(new ReportSection(QStringLiteral("Body measurements"), new ReportBodySection(scope), this));
    auto* closing = new StyledLabel(QStringLiteral("Every figure is calculated from what you recorded. Nothing is "
                                                   "filled in for days you did not log."),
                                    &TvlTextTheme::labelSmall, &TvlPalette::textMuted, this);
    closing->setObjectName(QStringLiteral("reportsClosing"));
    page->addWidget(closing);
    // The button must be added before fab() is used to connect it.
    addFab(icon(u"picture_as_pdf"), QStringLiteral("Export PDF"), QStringLiteral("reportsExport"));
    connect(fab(), &QAbstractButton::clicked, this, &ReportsScreen::exportPdf);
    showContent();
}

ReportsScreen::~ReportsScreen() {
    // The listener captures this screen, so a wait still open has to be removed before the screen
    // goes.
    if (pendingExport_) scope().unlisten(reportDataProvider, pendingExport_);
}

void ReportsScreen::exportPdf() {
    const AsyncValue<std::optional<ReportData>>& data = read(reportDataProvider);
    // Checked before hasData, so a value that carries both an error and data is reported as an
    // error.
    if (data.hasError()) {
        OverlayHost::of(this).showSnackBar(data.errorText());
        return;
    }
    if (data.hasData()) {
        exportWith(data.value());
        return;
    }
    // Still gathering: the export goes on when the figures come (one wait, however often the button is pressed).
    if (pendingExport_) return;
    pendingExport_ = scope().listen(reportDataProvider, [this] {
        const AsyncValue<std::optional<ReportData>>& now = read(reportDataProvider);
        // A change that is still loading leaves the wait in place for the next one.
        if (now.isLoading()) return;
        // The wait ends after one result, and clearing the handle lets a later press start a new
        // one.
        scope().unlisten(reportDataProvider, pendingExport_);
        pendingExport_ = 0;
        // Queued so the export starts from the event loop, after this notification has returned.
        // Qt drops the call if the screen is destroyed first. An error that ended the wait is
        // shown by exportPdf itself.
        QMetaObject::invokeMethod(this, &ReportsScreen::exportPdf, Qt::QueuedConnection);
    });
}

void ReportsScreen::exportWith(const std::optional<ReportData>& data) {
    // Loading succeeded but there was no profile, which is a different case from the error handled
    // in exportPdf.
    if (!data) {
        OverlayHost::of(this).showSnackBar(QStringLiteral("There is no profile to report on."));
        return;
    }
    // The callbacks hold their own shared pointer and copies of the data and name, because they
    // may run after this method has returned.
    const std::shared_ptr<PlatformServices> services = read(platformServicesProvider);
    QPointer<ReportsScreen> self(this);
    const QString name = reportPdfFileName(data->generatedAt);
    // The export is never disabled: a second press makes a second, independent document.
    runAction(OverlayHost::of(this), {}, [data] { return buildReportPdf(*data); },
              [self, services, name](const QByteArray& bytes) {
                  // The pointer turns null if the screen was destroyed while the document was
                  // being built; the save needs the screen for its overlay, so it is then skipped.
                  if (!self) return;
                  runAction(OverlayHost::of(self), {}, [services, bytes, self, name] {
                      return deliverPdf(*services, bytes, self, PdfDestination::save, name);
                  });
              });
}

}  // namespace tvl
