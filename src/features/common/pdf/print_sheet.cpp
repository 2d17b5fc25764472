#include "features/common/pdf/print_sheet.h"

#include "features/common/write_action.h"
#include "platform/ui/button.h"
#include "platform/ui/icons.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/section_label.h"
#include "platform/ui/segmented_button.h"
#include "platform/ui/text_style.h"
#include "state/services/platform_providers.h"

#include <QHBoxLayout>
#include <QPagedPaintDevice>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <utility>

namespace tvl {

namespace {

constexpr int kPrintSheetNameWidth = 240;  // the most the one record's name takes in the choice

// A printout with its PDF bytes, made on the worker and handed to the UI thread.
struct PrintReady {
    PrintSheet::Printout printout;
    QByteArray bytes;
};

QString printAllLabel(int count) { return QStringLiteral("All active (%1)").arg(count); }

}  // namespace

BottomSheet* showPrintSheet(QWidget* context, PrintSheet* sheet) {
    BottomSheet* layer = OverlayHost::of(context).showBottomSheet(sheet);
    sheet->setSheet(layer);
    return layer;
}

PrintSheet::PrintSheet(ProviderScope& scope, Spec spec, QWidget* parent)
    : ConsumerWidget(scope, parent), spec_(std::move(spec)), layout_(spec_.layout), all_(!spec_.single) {
    setObjectName(spec_.name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(8);
    auto* title = new StyledLabel(QStringLiteral("Print"), &TvlTextTheme::titleLarge, &TvlPalette::text, this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    column->addWidget(title);
    // The choice itself comes with the first rebuild, which knows how many records "All" prints.
    if (spec_.single) column->addWidget(new SectionLabel(QStringLiteral("WHAT"), this));
    column->addWidget(new SectionLabel(QStringLiteral("LAYOUT"), this));
    for (int i = 0; i < spec_.layouts.size(); ++i) {
        auto* tile = new ListTile(TvlIcon{}, spec_.layouts[i].title, spec_.layouts[i].description, this);
        tile->setObjectName(QStringLiteral("layout_") + QString::number(i));
        // A choice among rows, drawn as every choice of the program is: the chosen one's mark in the accent colour.
        tile->setChoice(true);
        connect(tile, &ListTile::clicked, this, [this, i] { choose(i); });
        layouts_.append(tile);
        column->addWidget(tile);
    }

    progress_ = new LinearProgress(this);
    progress_->setObjectName(QStringLiteral("printProgress"));
    progress_->hide();
    column->addWidget(progress_);
    buttons_ = new QWidget(this);
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(8);
    auto* cancel = new TvlButton(QStringLiteral("Cancel"), TvlButton::Variant::text, buttons_);
    cancel->setObjectName(QStringLiteral("cancelPrint"));
    connect(cancel, &QPushButton::clicked, this, [this] { closeSheet(); });
    auto* save = new TvlButton(QStringLiteral("Save PDF"), TvlButton::Variant::outlined, buttons_);
    save->setObjectName(QStringLiteral("savePdf"));
    save->setGlyph(icon(u"save"));
    connect(save, &QPushButton::clicked, this, [this] { go(PdfDestination::save); });
    auto* print = new TvlButton(QStringLiteral("Print"), TvlButton::Variant::filled, buttons_);
    print->setObjectName(QStringLiteral("printPlans"));
    print->setGlyph(icon(u"print"));
    connect(print, &QPushButton::clicked, this, [this] { go(PdfDestination::print); });
    row->addWidget(cancel);
    row->addStretch(1);
    row->addWidget(save);
    row->addWidget(print);
    column->addWidget(buttons_);
}

PrintSheet::~PrintSheet() = default;

void PrintSheet::rebuild() {
    const int count = countAll();
    // "All" cannot stay chosen once there is nothing it would print.
    if (spec_.single && count == 0) all_ = false;
    if (what_ && what_->label(1) != printAllLabel(count)) {
        // The count is part of a segment's label, which is set once: the control is made again.
        layout()->removeWidget(what_);
        what_->hide();
        what_->deleteLater();
        what_ = nullptr;
    }
    if (spec_.single && !what_) {
        what_ = new SegmentedButton(this);
        what_->setObjectName(QStringLiteral("whatToPrint"));
        what_->addSegment(fontMetrics().elidedText(*spec_.single, Qt::ElideRight, kPrintSheetNameWidth));
        what_->addSegment(printAllLabel(count));
        connect(what_, &SegmentedButton::changed, this, [this] {
            const bool wantsAll = what_->selectedIndex() == 1;
            // A choice of "All" with nothing to print changes nothing; the segments show the choice in force.
            if (!wantsAll || countAll() > 0) all_ = wantsAll;
            scheduleRebuild();
        });
        static_cast<QVBoxLayout*>(layout())->insertWidget(2, what_);
    }
    if (what_) {
        const QSignalBlocker quiet(what_);
        what_->setSelected(all_ ? 1 : 0);
        what_->setEnabled(!busy_);
        if (auto* second = what_->findChild<QWidget*>(QStringLiteral("segment_1"))) second->setEnabled(count > 0);
    }
    for (int i = 0; i < layouts_.size(); ++i) {
        const bool chosen = i == layout_;
        layouts_[i]->setLeading(icon(chosen ? u"radio_button_checked" : u"radio_button_unchecked"));
        layouts_[i]->setSelected(chosen);
        layouts_[i]->setAccessibleDescription(chosen ? QStringLiteral("Selected") : QString());
        layouts_[i]->setEnabled(!busy_);
    }
    progress_->setVisible(busy_);
    buttons_->setVisible(!busy_);
}

void PrintSheet::choose(int layout) {
    if (busy_) return;
    layout_ = layout;
    rebuild();
}

void PrintSheet::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    rebuild();
}

void PrintSheet::closeSheet() {
    if (sheet_) sheet_->close();
}

void PrintSheet::go(PdfDestination destination) {
    if (busy_) return;
    MakePrintout make = prepare(layout_, all_);
    const std::shared_ptr<PlatformServices> services = read(platformServicesProvider);
    QPointer<PrintSheet> self(this);
    setBusy(true);
    // The sheet stays busy while a step of the print holds this: it closes at the end, and after a failure, once
    // the step that failed has let go, gives its buttons back.
    const std::shared_ptr<void> busy(nullptr, [self](void*) {
        if (self) self->setBusy(false);
    });
    runAction(
        OverlayHost::of(this), {},
        [make = std::move(make)] {
            return QtConcurrent::run([make]() -> std::optional<PrintReady> {
                std::optional<Printout> printout = make();
                if (!printout) return std::nullopt;
                QByteArray bytes = printout->document.toPdf();
                return PrintReady{std::move(*printout), std::move(bytes)};
            });
        },
        [self, busy, services, destination](const std::optional<PrintReady>& ready) {
            if (!self) return;
            if (!ready) {
                self->setBusy(false);
                OverlayHost::of(self).showSnackBar(self->spec_.nothingText);
                return;
            }
            runAction(
                OverlayHost::of(self), {},
                [services, ready, self, destination] {
                    const pdf::Document document = ready->printout.document;
                    const PdfPaint paint = [document](QPagedPaintDevice& device) { document.paint(device); };
                    return deliverPdf(*services, ready->bytes, self, destination, ready->printout.fileName, paint);
                },
                [self, busy](bool) {
                    if (self) self->closeSheet();
                });
        });
}

}  // namespace tvl
