#include "features/training/plans/plan_print_sheet.h"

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

#include <QHBoxLayout>
#include <QPagedPaintDevice>
#include <QVBoxLayout>

namespace tvl {

namespace {

// The document and what it was made from, handed from the worker to the UI thread.
struct Prepared {
    PlanPrintData data;
    QByteArray bytes;
};

}  // namespace

BottomSheet* showPlanPrintSheet(QWidget* context, ProviderScope& scope, const std::optional<WorkoutPlan>& plan) {
    auto* content = new PlanPrintSheet(scope, plan);
    BottomSheet* sheet = OverlayHost::of(context).showBottomSheet(content);
    content->setSheet(sheet);
    return sheet;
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

void PlanPrintSheet::rebuild() {
    const int active = static_cast<int>(activePlans().size());
    if (what_) {
        // The segments show the choice in force: a tap on "All active" with no active plan changes nothing.
        const QSignalBlocker quiet(what_);
        what_->setSelected(all_ ? 1 : 0);
        auto* second = what_->findChild<QWidget*>(QStringLiteral("segment_1"));
        if (second) second->setEnabled(active > 0);
        // The label of a segment is set once; the count is in its text, so it is made again.
        if (what_->label(1) != QStringLiteral("All active (%1)").arg(active)) {
            layout()->removeWidget(what_);
            what_->hide();
            what_->deleteLater();
            what_ = nullptr;
        }
    }
    if (plan_ && !what_) {
        auto* column = static_cast<QVBoxLayout*>(layout());
        what_ = new SegmentedButton(this);
        what_->setObjectName(QStringLiteral("whatToPrint"));
        what_->addSegment(plan_->name);
        what_->addSegment(QStringLiteral("All active (%1)").arg(active));
        what_->setSelected(all_ ? 1 : 0);
        connect(what_, &SegmentedButton::changed, this, [this] {
            const bool wantsAll = what_->selectedIndex() == 1;
            if (wantsAll != all_ && !activePlans().isEmpty()) all_ = wantsAll;
            scheduleRebuild();
        });
        column->insertWidget(2, what_);
    }
    for (int i = 0; i < layouts_.size(); ++i) {
        const bool chosen = allPlanPrintLayouts()[i] == layout_;
        layouts_[i]->setLeading(icon(chosen ? u"radio_button_checked" : u"radio_button_unchecked"));
        layouts_[i]->setAccessibleDescription(chosen ? QStringLiteral("Selected") : QString());
    }
    progress_->setVisible(busy_);
    buttons_->setVisible(!busy_);
}

void PlanPrintSheet::choose(PlanPrintLayout layout) {
    layout_ = layout;
    rebuild();
}

void PlanPrintSheet::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    rebuild();
}

void PlanPrintSheet::closeSheet() {
    if (sheet_) sheet_->close();
}

void PlanPrintSheet::go(PdfDestination destination) {
    if (busy_) return;
    QStringList uuids;
    if (all_) {
        for (const WorkoutPlan& p : activePlans()) uuids.append(p.uuid);
    } else if (plan_) {
        uuids.append(plan_->uuid);
    }
    PlanPrintData data;
    data.layout = layout_;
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
