#pragma once

// The coach's catalogue of service plans: one card per plan with its price and how often it is charged, a sheet to
// add or edit a plan, retiring a plan and offering it again, deleting one that no client took, and a chip that
// shows the retired plans too (a choice that lasts for the run, not stored).

#include "features/common/state_page.h"
#include "coaching_tables.g.h"

#include <QList>

#include <optional>

namespace tvl {

class TvlChip;

class ShowRetiredPlans final : public Notifier<bool> {
public:
    bool build(Ref&) override { return false; }
    void set(bool show) { setState(show); }
};
extern const NotifierProvider<ShowRetiredPlans> showRetiredPlansProvider;

// What the plan sheet saves.
struct PlanDraft {
    QString name;
    std::optional<QString> description;
    std::optional<QString> price;
    QString currencyCode = QStringLiteral("USD");
    QString billingFrequency = QStringLiteral("monthly");
    std::optional<qint64> sessionCount;
    bool operator==(const PlanDraft&) const = default;
};

// "Monthly · 10 sessions", or the frequency alone without a session count.
QString servicePlanTerms(const ServicePlan& plan);
// The whole number in `text` (trimmed), or none when it is empty or not one.
std::optional<qint64> planSessionCount(const QString& text);

class ServicesScreen final : public StatePage {
    Q_OBJECT
public:
    explicit ServicesScreen(ProviderScope& scope, QWidget* parent = nullptr);

    // Opens the plan sheet for `plan`, or for a new plan.
    void editPlan(const std::optional<ServicePlan>& plan);

protected:
    void rebuild() override;

private:
    void showPlans(const QList<ServicePlan>& plans);
    QWidget* planCard(const ServicePlan& plan);

    TvlChip* retired_ = nullptr;
    std::optional<QList<ServicePlan>> shown_;
};

}  // namespace tvl
