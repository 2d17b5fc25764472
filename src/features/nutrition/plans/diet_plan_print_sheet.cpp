#include "features/nutrition/plans/diet_plan_print_sheet.h"

#include "features/common/pdf_delivery.h"
#include "features/common/write_action.h"
#include "features/nutrition/nutrition_page.h"
#include "platform/ui/button.h"
#include "platform/ui/icons.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/section_label.h"
#include "platform/ui/segmented_button.h"
#include "state/nutrition/diet_plan_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"

#include <QHBoxLayout>
#include <QPagedPaintDevice>
#include <QVBoxLayout>


namespace tvl {

namespace {

// The document and what it was made from, handed from the worker to the UI thread.
struct Prepared {
    DietPrintData data;
    QByteArray bytes;
};

}  // namespace

BottomSheet* showDietPlanPrintSheet(QWidget* context, ProviderScope& scope, const std::optional<DietPlan>& plan) {
    auto* content = new DietPlanPrintSheet(scope, plan);
    BottomSheet* sheet = OverlayHost::of(context).showBottomSheet(content);
    content->setSheet(sheet);
    return sheet;
}

DietPlanPrintSheet::DietPlanPrintSheet(ProviderScope& scope, std::optional<DietPlan> plan, QWidget* parent)
    : ConsumerWidget(scope, parent), plan_(std::move(plan)), all_(!plan_) {
    setObjectName(QStringLiteral("dietPlanPrintSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(8);
    column->addWidget(new StyledLabel(QStringLiteral("Print"), &TvlTextTheme::titleLarge, &TvlPalette::text, this, QStringLiteral("sheetTitle")));
    if (plan_) column->addWidget(new SectionLabel(QStringLiteral("WHAT"), this));
    column->addWidget(new SectionLabel(QStringLiteral("LAYOUT"), this));
    for (DietPrintLayout layout : allDietPrintLayouts()) {
        auto* tile =
            new ListTile(TvlIcon{}, dietPrintLayoutTitle(layout), dietPrintLayoutDescription(layout), this);
        tile->setObjectName(QStringLiteral("layout_") + QString::number(static_cast<int>(layout)));
        // A choice among rows, drawn as every choice of the program is: the chosen one's mark in the accent colour.
        tile->setChoice(true);
        connect(tile, &ListTile::clicked, this, [this, layout] { choose(layout); });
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
    auto* save = new TvlButton(QStringLiteral("Save PDF"), TvlButton::Variant::text, buttons_);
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
    rebuild();
}

DietPlanPrintSheet::~DietPlanPrintSheet() = default;

QList<DietPlan> DietPlanPrintSheet::activePlans() {
    QList<DietPlan> out;
    if (const std::optional<QList<DietPlan>>& plans = watch(dietPlansProvider).valueOrNull()) {
        for (const DietPlan& p : *plans) {
            if (p.active) out.append(p);
        }
    }
    return out;
}

void DietPlanPrintSheet::rebuild() {
    const int active = static_cast<int>(activePlans().size());
    const QString allLabel = QStringLiteral("All active (%1)").arg(active);
    if (what_ && what_->label(1) != allLabel) {
        // The count is part of a segment's label, which is set once: the control is made again.
        layout()->removeWidget(what_);
        what_->hide();
        what_->deleteLater();
        what_ = nullptr;
    }
    if (plan_ && !what_) {
        auto* column = static_cast<QVBoxLayout*>(layout());
        what_ = new SegmentedButton(this);
        what_->setObjectName(QStringLiteral("whatToPrint"));
        const QString name = fontMetrics().elidedText(plan_->name, Qt::ElideRight, 240);
        what_->addSegment(name);
        what_->addSegment(allLabel);
        connect(what_, &SegmentedButton::changed, this, [this] {
            all_ = what_->selectedIndex() == 1;
            scheduleRebuild();
        });
        column->insertWidget(2, what_);
    }
    if (what_) {
        const QSignalBlocker quiet(what_);
        what_->setSelected(all_ ? 1 : 0);
        what_->setEnabled(active > 0 && !busy_);
    }
    for (int i = 0; i < layouts_.size(); ++i) {
        const bool chosen = allDietPrintLayouts()[i] == layout_;
        layouts_[i]->setLeading(icon(chosen ? u"radio_button_checked" : u"radio_button_unchecked"));
        layouts_[i]->setSelected(chosen);
        layouts_[i]->setAccessibleDescription(chosen ? QStringLiteral("Selected") : QString());
        layouts_[i]->setEnabled(!busy_);
    }
    progress_->setVisible(busy_);
    buttons_->setVisible(!busy_);
}

void DietPlanPrintSheet::choose(DietPrintLayout layout) {
    layout_ = layout;
    rebuild();
}

void DietPlanPrintSheet::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    rebuild();
}

void DietPlanPrintSheet::closeSheet() {
    if (sheet_) sheet_->close();
}

void DietPlanPrintSheet::go(PdfDestination destination) {
    if (busy_) return;
    QStringList uuids;
    if (all_ || !plan_) {
        for (const DietPlan& p : activePlans()) uuids.append(p.uuid);
    } else {
        uuids.append(plan_->uuid);
    }
    DietPrintData data;
    data.layout = layout_;
    data.units = read(unitSystemProvider);
    data.printedAt = QDateTime::fromMSecsSinceEpoch(read(clockProvider)->nowMs()).toLocalTime();
    if (const auto& profile = read(primaryProfileProvider).valueOrNull(); profile && *profile) {
        data.profileName = (*profile)->displayName;
    }
    const std::shared_ptr<DietPlanRepository> repo = read(dietPlanRepositoryProvider);
    const std::shared_ptr<PlatformServices> services = read(platformServicesProvider);
    QPointer<DietPlanPrintSheet> self(this);
    // The sheet stays busy through the delivery: it closes at the end, or gives its buttons back after a failure.
    const ActionControls busy = ActionControls::busy(
        this, [self](bool on) { self->setBusy(on); }, BusyUntil::failure);
    runAction(
        OverlayHost::of(this), busy,
        [repo, uuids, data] {
            return onPool([repo, uuids, data] {
                Prepared prepared{data, {}};
                for (const QString& uuid : uuids) {
                    // A plan deleted since the list was read has nothing left to print.
                    std::optional<DietPlanDetail> detail = resultOf(repo->detail(uuid));
                    if (detail) prepared.data.plans.append(std::move(*detail));
                }
                if (!prepared.data.plans.isEmpty()) prepared.bytes = buildDietPlanDocument(prepared.data).toPdf();
                return prepared;
            });
        },
        [self, busy, services, destination](const Prepared& prepared) {
            if (!self) return;
            if (prepared.data.plans.isEmpty()) {
                self->setBusy(false);
                SnackBarOptions options;
                options.durationMs = 4000;
                OverlayHost::of(self).showSnackBar(QStringLiteral("There is nothing in those plans to print yet."),
                                                   options);
                return;
            }
            const QString stem = prepared.data.plans.size() == 1 ? prepared.data.plans.front().plan.name
                                                                 : QStringLiteral("diet-plans");
            const QString name = pdfFilename(stem, prepared.data.printedAt);
            const DietPrintData data = prepared.data;
            const PdfPaint paint = [data](QPagedPaintDevice& device) { buildDietPlanDocument(data).paint(device); };
            runAction(
                OverlayHost::of(self), busy,
                [services, bytes = prepared.bytes, self, destination, name, paint] {
                    return deliverPdf(*services, bytes, self, destination, name, paint);
                },
                [self](bool) {
                    if (self) self->closeSheet();
                });
        });
}

}  // namespace tvl
