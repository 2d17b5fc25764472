#pragma once

// The sheet that prints a document of the page-flow engine or saves it as a PDF, whatever the document is (plans,
// diet plans, an invoice, a report): a "Print" title; for a sheet opened over one record the choice between that
// record and every one of its kind ("All active (3)", not to be taken while there are none); the layouts to choose
// from, as a choice among rows; and "Cancel", "Save PDF" and "Print". The document is made on a worker, then
// handed to the print dialog or written where the user chooses; meanwhile a bar in place of the buttons shows the
// work and the choices wait. Nothing to print says so in the snack bar and keeps the sheet open; a failure shows in
// the snack bar and gives the buttons back; a print or a save, done or cancelled in its dialog, closes the sheet.
//
// An area subclasses it with how many records "All" would print (watched, so the count follows the data) and what
// a worker runs to make the document, which the sheet turns into PDF bytes there too (and paints again for a real
// printer); the subclass calls rebuild() at the end of its constructor. The sheet is
// named as given, its parts "whatToPrint" (segments "segment_0", "segment_1"), "layout_<i>", "printProgress",
// "cancelPrint", "savePdf" and "printPlans".

#include "features/common/pdf/page_flow.h"
#include "features/common/pdf_delivery.h"
#include "platform/reactive/provider_scope.h"
#include "platform/ui/consumer_widget.h"
#include "platform/ui/overlay_host.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace tvl {

class LinearProgress;
class ListTile;
class SegmentedButton;

class PrintSheet : public ConsumerWidget {
    Q_OBJECT
public:
    struct Layout {
        QString title;
        QString description;
    };
    // What is printed: the document and the name its file is offered under ("push-pull-2026-03-14.pdf").
    struct Printout {
        pdf::Document document;
        QString fileName;
    };
    // Runs on a worker; none when there is nothing to print. A failure it throws is what the user sees.
    using MakePrintout = std::function<std::optional<Printout>()>;

    ~PrintSheet() override;

    void setSheet(BottomSheet* sheet) { sheet_ = sheet; }
    bool isBusy() const { return busy_; }
    int chosenLayout() const { return layout_; }
    bool printsAll() const { return all_; }

    struct Spec {
        QString name;            // the sheet's object name
        QList<Layout> layouts;   // at least one
        int layout = 0;          // chosen at first
        // The label of the one record the sheet was opened for; without it the sheet prints all.
        std::optional<QString> single;
        QString nothingText;     // "There is nothing in those plans to print yet."
    };

protected:
    PrintSheet(ProviderScope& scope, Spec spec, QWidget* parent);

    // How many records "All" prints now (read with watch()).
    virtual int countAll() = 0;
    // Called on the UI thread when the user asks: what the worker runs for the chosen layout and records.
    virtual MakePrintout prepare(int layout, bool all) = 0;

    void rebuild() override;

private:
    void choose(int layout);
    void go(PdfDestination destination);
    void setBusy(bool busy);
    void closeSheet();

    Spec spec_;
    int layout_;
    bool all_;
    bool busy_ = false;
    QPointer<BottomSheet> sheet_;
    SegmentedButton* what_ = nullptr;
    QList<ListTile*> layouts_;
    QWidget* buttons_ = nullptr;
    LinearProgress* progress_ = nullptr;
};

// Shows `sheet` as a bottom sheet over `context`'s window.
BottomSheet* showPrintSheet(QWidget* context, PrintSheet* sheet);

}  // namespace tvl
