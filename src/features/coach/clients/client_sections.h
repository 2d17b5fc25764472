#pragma once

// The blocks of a client's page that show another feature's records for the one client: the medical record, the
// client's plan, check-ins, billing and documents. Each is given only the client uuid, watches that feature's
// providers and acts through that feature's actions; a provider without a value (loading or failed) reads as an
// empty list, so no block shows a progress ring or an error of its own. Screens of other parts of the coach
// workspace open through coachOpeners().

#include "platform/ui/consumer_widget.h"
#include "state/coaching/coach_money_providers.h"
#include "state/coaching/coach_providers.h"

#include <memory>

class QVBoxLayout;

namespace tvl {

class ClientBlockRows;
class MedicalSection;
class StyledLabel;
class TvlButton;

// The shared medical section over the client's entries, without medication schedules.
class ClientMedicalBlock final : public ConsumerWidget {
    Q_OBJECT
public:
    ClientMedicalBlock(ProviderScope& scope, QString clientUuid, QWidget* parent = nullptr);
    ~ClientMedicalBlock() override;
    MedicalSection* section() const { return section_; }

protected:
    void rebuild() override;

private:
    QString clientUuid_;
    MedicalSection* section_ = nullptr;
};

// "Plan": the client's running plans, each with "End"; "Assign" offers the coach's plans.
class ClientPlanBlock final : public ConsumerWidget {
    Q_OBJECT
public:
    ClientPlanBlock(ProviderScope& scope, QString clientUuid, QWidget* parent = nullptr);
    ~ClientPlanBlock() override;
    void assign();

protected:
    void rebuild() override;

private:
    QString clientUuid_;
    QVBoxLayout* rows_ = nullptr;
    QList<QWidget*> tiles_;
    StyledLabel* placeholder_ = nullptr;
    TvlButton* assign_ = nullptr;
    QList<ServicePlan> offered_;
};

// "Check-ins": the five latest by due time; "Send one" schedules a form.
class ClientCheckInsBlock final : public ConsumerWidget {
    Q_OBJECT
public:
    ClientCheckInsBlock(ProviderScope& scope, QString clientUuid, QWidget* parent = nullptr);
    ~ClientCheckInsBlock() override;
    void send();
    ClientBlockRows* rows() const { return rows_.get(); }

protected:
    void rebuild() override;

private:
    QString clientUuid_;
    std::unique_ptr<ClientBlockRows> rows_;
    TvlButton* send_ = nullptr;
    QList<ClientCheckIn> shown_;
    QList<CheckInTemplate> forms_;
};

// "Billing": the five latest invoices, the last payment, and the ways to record a payment or write an invoice.
class ClientBillingBlock final : public ConsumerWidget {
    Q_OBJECT
public:
    ClientBillingBlock(ProviderScope& scope, QString clientUuid, QWidget* parent = nullptr);
    ~ClientBillingBlock() override;
    ClientBlockRows* rows() const { return rows_.get(); }

protected:
    void rebuild() override;

private:
    QString clientUuid_;
    std::unique_ptr<ClientBlockRows> rows_;
    StyledLabel* lastPayment_ = nullptr;
    QList<Invoice> shown_;
};

// The five documents of the client changed last.
class ClientDocumentsBlock final : public ConsumerWidget {
    Q_OBJECT
public:
    ClientDocumentsBlock(ProviderScope& scope, QString clientUuid, QWidget* parent = nullptr);
    ~ClientDocumentsBlock() override;
    ClientBlockRows* rows() const { return rows_.get(); }

protected:
    void rebuild() override;

private:
    QString clientUuid_;
    std::unique_ptr<ClientBlockRows> rows_;
    QList<CoachDocument> shown_;
};

// The texts of the blocks, apart from their widgets.
namespace client_section_texts {
// "Monthly · €120.00": the frequency's label and, for a plan found among the offered ones with a price, the price.
QString planSubtitle(const ClientServicePlan& plan, const std::optional<ServicePlan>& offered);
// "Answered", "Was due 7 Mar 2025" (overdue: true) or "Due 9 Mar 2025".
QString checkInSubtitle(const ClientCheckIn& checkIn, const QDateTime& now, bool* overdue = nullptr);
// "Waiver · signed by Ana Silva".
QString documentSubtitle(const CoachDocument& document);
}  // namespace client_section_texts

}  // namespace tvl
