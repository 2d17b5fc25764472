#pragma once

// The coach-scoped providers of the money and paperwork of the business: invoices and payments with the billing
// totals, payment methods, documents, service plans and client plans, feedback packages (both ends), programme
// assignment and the client profiles that take imported packages. As in coach_providers.h, nothing here creates a
// coach profile: without one every coach-scoped value is an empty list, or zeros in "USD".

#include "data/repositories/coaching/coach_assignment_repository.h"
#include "data/repositories/coaching/coach_business_repository.h"
#include "data/repositories/coaching/feedback_repository.h"
#include "data/repositories/coaching/payment_method_repository.h"
#include "data/repositories/transfer/profile_transfer_repository.h"
#include "platform/reactive/provider_scope.h"

#include <memory>
#include <optional>

namespace tvl {

// --- invoices and payments -----------------------------------------------------------------------------------------
// The coach's live invoices, latest issue date first: all of them for no key, else one client's.
extern const ProviderFamily<std::optional<QString>, StreamProvider<QList<Invoice>>> invoicesProvider;
// One invoice with its lines and payments, read again whenever the coach's invoice list changes.
extern const ProviderFamily<QString, FutureProvider<std::optional<InvoiceDetail>>> invoiceDetailProvider;
// Computed again whenever the coach's invoice list changes.
extern const FutureProvider<BillingTotals> billingTotalsProvider;
extern const ProviderFamily<QString, StreamProvider<QList<PaymentRecord>>> clientPaymentsProvider;

// --- payment methods -----------------------------------------------------------------------------------------------
extern const Provider<std::shared_ptr<PaymentMethodRepository>> paymentMethodRepositoryProvider;
extern const StreamProvider<QList<PaymentMethod>> paymentMethodsProvider;

// --- documents, service plans and client plans ---------------------------------------------------------------------
// The coach's live documents, last changed first: all of them for no key, else one client's.
extern const ProviderFamily<std::optional<QString>, StreamProvider<QList<CoachDocument>>> coachDocumentsProvider;
// The coach's service plans: retired ones too when the key is true.
extern const ProviderFamily<bool, StreamProvider<QList<ServicePlan>>> servicePlansProvider;
// One client's client plans, running and ended; it does not depend on the coach.
extern const ProviderFamily<QString, StreamProvider<QList<ClientServicePlan>>> clientPlansProvider;

// --- feedback packages ---------------------------------------------------------------------------------------------
extern const Provider<std::shared_ptr<FeedbackRepository>> feedbackRepositoryProvider;
extern const ProviderFamily<QString, StreamProvider<QList<FeedbackEntry>>> feedbackEntriesProvider;
// Packages received for the primary profile: archived ones too when the key is true.
extern const ProviderFamily<bool, StreamProvider<QList<ReceivedFeedbackData>>> receivedFeedbackProvider;
// The coach's packages for one client, latest feedback date first.
extern const ProviderFamily<QString, StreamProvider<QList<FeedbackPackage>>> clientFeedbackPackagesProvider;

// --- programmes (a client's imported profile comes from profileTransferRepositoryProvider) ------------------------
extern const Provider<std::shared_ptr<CoachAssignmentRepository>> coachAssignmentRepositoryProvider;

}  // namespace tvl
