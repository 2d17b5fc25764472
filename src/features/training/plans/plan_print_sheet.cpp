#include "features/training/plans/plan_print_sheet.h"

#include "platform/future_result.h"
#include "features/common/pdf_delivery.h"
#include "features/common/write_action.h"
#include "features/training/plans/plan_sheet_parts.h"
#include "platform/futures.h"
#include "platform/ui/button.h"
#include "platform/ui/icons.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/section_label.h"
#include "platform/ui/segmented_button.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"
#include "state/training/plan_providers.h"

namespace tvl {

namespace {

PrintSheet::Setup planPrintSetup(const std::optional<WorkoutPlan>& plan) {
    PrintSheet::Setup setup;
    setup.name = QStringLiteral("planPrintSheet");
    for (PlanPrintLayout layout : allPlanPrintLayouts()) {
        setup.layouts.append({planPrintLayoutLabel(layout), planPrintLayoutDescription(layout)});
    }
    setup.layout = static_cast<int>(allPlanPrintLayouts().indexOf(PlanPrintLayout::singleSession));
    if (plan) setup.single = plan->name;
    setup.nothingText = QStringLiteral("There is nothing in those plans to print yet.");
    return setup;
}

}  // namespace

BottomSheet* showPlanPrintSheet(QWidget* context, ProviderScope& scope, const std::optional<WorkoutPlan>& plan) {
    return showPrintSheet(context, new PlanPrintSheet(scope, plan));
}

PlanPrintSheet::PlanPrintSheet(ProviderScope& scope, std::optional<WorkoutPlan> plan, QWidget* parent)
    : ConsumerWidget(scope, parent), plan_(std::move(plan)), all_(!plan_) {
    setObjectName(QStringLiteral("planPrintSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(8);
    column->addWidget(new StyledLabel(QStringLiteral("Print"), &TvlTextTheme::titleLarge, &TvlPalette::text, this, QStringLiteral("sheetTitle")));
    if (plan_) {
        column->addWidget(new SectionLabel(QStringLiteral("WHAT"), this));
        // The choice itself comes with the first rebuild, which knows the number of active plans.
    }
    column->addWidget(new SectionLabel(QStringLiteral("LAYOUT"), this));
    for (PlanPrintLayout layout : allPlanPrintLayouts()) {
        auto* tile = new ListTile(TvlIcon{}, planPrintLayoutLabel(layout), planPrintLayoutDescription(layout), this);
        tile->setObjectName(QStringLiteral("layout_") + QString::number(static_cast<int>(layout)));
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
    rebuild();
}

PlanPrintSheet::~PlanPrintSheet() = default;

QList<WorkoutPlan> PlanPrintSheet::activePlans() {
    QList<WorkoutPlan> out;
    if (const std::optional<QList<WorkoutPlan>>& plans = watch(plansProvider).valueOrNull()) {
        for (const WorkoutPlan& p : *plans) {
            if (p.active) out.append(p);
        }
    }
    return out;
}

int PlanPrintSheet::countAll() { return static_cast<int>(activePlans().size()); }

PrintSheet::MakePrintout PlanPrintSheet::prepare(int layout, bool all) {
    QStringList uuids;
    if (all) {
        for (const WorkoutPlan& p : activePlans()) uuids.append(p.uuid);
    } else if (plan_) {
        uuids.append(plan_->uuid);
    }
    PlanPrintData data;
    data.layout = allPlanPrintLayouts().value(layout, PlanPrintLayout::singleSession);
    data.units = read(unitSystemProvider);
    data.printedAt = QDateTime::fromMSecsSinceEpoch(read(clockProvider)->nowMs());
    if (const auto& profile = read(primaryProfileProvider).valueOrNull(); profile && *profile) {
        data.profileName = (*profile)->displayName;
    }
    const std::shared_ptr<PlanRepository> repo = read(planRepositoryProvider);
    const std::shared_ptr<PlatformServices> services = read(platformServicesProvider);
    OverlayHost& host = OverlayHost::of(this);
    QPointer<OverlayHost> hostGuard(&host);
    QPointer<PlanPrintSheet> self(this);
    // The sheet stays busy through the delivery: it closes at the end, or gives its buttons back after a failure.
    const ActionControls busy = ActionControls::busy(
        this, [self](bool on) { self->setBusy(on); }, BusyUntil::failure);
    runAction(
        host, busy,
        [repo, uuids, data] {
            return onPool([repo, uuids, data]() mutable {
                for (const QString& uuid : uuids) {
                    // A plan deleted since the list was read has nothing left to print.
                    std::optional<PlanDetail> detail = resultOf(repo->detail(uuid));
                    if (detail && !detail->plan.deletedAt) data.plans.append(std::move(*detail));
                }
                Prepared prepared{data, {}};
                if (!data.plans.isEmpty()) prepared.bytes = buildPlanDocument(data).toPdf();
                return prepared;
            });
        },
        [self, busy, hostGuard, services, destination](const Prepared& prepared) {
            if (!self) return;
            if (prepared.data.plans.isEmpty()) {
                self->setBusy(false);
                if (hostGuard) hostGuard->showSnackBar(QStringLiteral("There is nothing in those plans to print yet."));
                return;
            }
            const QString stem = prepared.data.plans.size() == 1 ? prepared.data.plans.front().plan.name
                                                                 : QStringLiteral("training-plans");
            const QString name = pdfFilename(stem, prepared.data.printedAt);
            const PlanPrintData data = prepared.data;
            const PdfPaint paint = [data](QPagedPaintDevice& device) { buildPlanDocument(data).paint(device); };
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
