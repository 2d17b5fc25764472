#include "features/nutrition/plans/diet_plan_print_sheet.h"

#include "platform/future_result.h"
#include "state/nutrition/diet_plan_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"

#include <QHBoxLayout>
#include <QPagedPaintDevice>
#include <QVBoxLayout>
namespace tvl {

namespace {

PrintSheet::Setup dietPlanPrintSetup(const std::optional<DietPlan>& plan) {
    PrintSheet::Setup setup;
    setup.name = QStringLiteral("dietPlanPrintSheet");
    for (DietPrintLayout layout : allDietPrintLayouts()) {
        setup.layouts.append({dietPrintLayoutTitle(layout), dietPrintLayoutDescription(layout)});
    }
    setup.layout = static_cast<int>(allDietPrintLayouts().indexOf(DietPrintLayout::reference));
    if (plan) setup.single = plan->name;
    setup.nothingText = QStringLiteral("There is nothing in those plans to print yet.");
    return setup;
}

}  // namespace

BottomSheet* showDietPlanPrintSheet(QWidget* context, ProviderScope& scope, const std::optional<DietPlan>& plan) {
    return showPrintSheet(context, new DietPlanPrintSheet(scope, plan));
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

int DietPlanPrintSheet::countAll() { return static_cast<int>(activePlans().size()); }

PrintSheet::MakePrintout DietPlanPrintSheet::prepare(int layout, bool all) {
    QStringList uuids;
    if (all || !plan_) {
        for (const DietPlan& p : activePlans()) uuids.append(p.uuid);
    } else {
        uuids.append(plan_->uuid);
    }
    DietPrintData data;
    data.layout = allDietPrintLayouts().value(layout, DietPrintLayout::reference);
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
