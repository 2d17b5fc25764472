/*
 * Turns repository queries about the coach's money and paperwork into providers that follow the
 * database and the coach's identity. Most list providers watch coachUuidProvider and hand it to
 * noneWithout, which starts the repository's stream only once there is a coach. Single results,
 * such as an invoice's detail or the billing totals, are futures, so they watch the invoice list
 * purely to be computed again when it changes. Keyed providers copy their key into the closure,
 * because the body runs after the factory has returned.
 */
#include "state/coaching/coach_money_providers.h"

#include "state/coaching/coach_providers.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"

namespace tvl {

namespace {

// Builds a repository over the current database with a random uuid generator. Repository must be
// constructible from those two arguments.
template <class Repository>
std::shared_ptr<Repository> moneyRepositoryOver(Ref& ref) {
    // Watching the database, not just reading it, means a replaced database brings a new
    // repository, and the streams that watch the repository start again on it.
    return std::make_shared<Repository>(ref.watch(databaseProvider), randomUuids());
}

}  // namespace

// --- invoices and payments -----------------------------------------------------------------------------------------

const ProviderFamily<std::optional<QString>, StreamProvider<QList<Invoice>>> invoicesProvider(
    [](const std::optional<QString>& clientUuid) {
        // The key is captured by value since clientUuid is only a reference to the factory's
        // argument.
        return std::make_unique<StreamProvider<QList<Invoice>>>("invoicesProvider", [clientUuid](Ref& ref) {
            // Capturing ref by reference is sound here because noneWithout calls the callback
            // before it returns, while ref is still alive. Without a coach the callback does not
            // run, so the repository is not watched either.
            return noneWithout<Invoice>(ref.watch(coachUuidProvider), [&ref, clientUuid](const QString& coach) {
                return Stream<QList<Invoice>>::from(
                    ref.watch(coachBusinessRepositoryProvider)->watchInvoices(coach, clientUuid));
            });
        });
    });

// The coach is not checked here: the invoice is looked up by its own uuid. The list it watches has
// no client key because the invoice's client is not known beforehand; the list of one client would
// miss changes to another client's invoice.
const ProviderFamily<QString, FutureProvider<std::optional<InvoiceDetail>>> invoiceDetailProvider(
    [](const QString& invoiceUuid) {
        return std::make_unique<FutureProvider<std::optional<InvoiceDetail>>>(
            "invoiceDetailProvider", [invoiceUuid](Ref& ref) {
                // Every write to the coach's invoices (a payment's amount paid among them) reads it again.
                ref.watch(invoicesProvider(std::nullopt));
                return ref.watch(coachBusinessRepositoryProvider)->invoice(invoiceUuid);
            });
    });

const FutureProvider<BillingTotals> billingTotalsProvider("billingTotalsProvider", [](Ref& ref) {
    const std::optional<QString> coach = ref.watch(coachUuidProvider);
    // The coach uuid is already watched at this point, so returning early is not final: once a
    // profile appears the body runs again and goes on to the real totals.
    if (!coach) return QtFuture::makeReadyFuture(BillingTotals{});
    // The list itself is ignored. Without this dependency the future would keep its first result
    // after an invoice is written.
    ref.watch(invoicesProvider(std::nullopt));
    return ref.watch(coachBusinessRepositoryProvider)->billingTotals(*coach);
});

// Keyed by client alone and not gated on the coach, so it skips noneWithout and starts its query
// at once.
const ProviderFamily<QString, StreamProvider<QList<PaymentRecord>>> clientPaymentsProvider(
    [](const QString& clientUuid) {
        return std::make_unique<StreamProvider<QList<PaymentRecord>>>("clientPaymentsProvider", [clientUuid](Ref& ref) {
            return Stream<QList<PaymentRecord>>::from(
                ref.watch(coachBusinessRepositoryProvider)->watchPayments(clientUuid));
        });
    });

// --- payment methods -----------------------------------------------------------------------------------------------

const Provider<std::shared_ptr<PaymentMethodRepository>> paymentMethodRepositoryProvider(
    "paymentMethodRepositoryProvider", [](Ref& ref) { return moneyRepositoryOver<PaymentMethodRepository>(ref); });

// Two things can restart this stream: a different coach uuid and a new payment method repository.
const StreamProvider<QList<PaymentMethod>> paymentMethodsProvider("paymentMethodsProvider", [](Ref& ref) {
    return noneWithout<PaymentMethod>(ref.watch(coachUuidProvider), [&ref](const QString& coach) {
        return Stream<QList<PaymentMethod>>::from(ref.watch(paymentMethodRepositoryProvider)->watchMethods(coach));
    });
});

// --- documents, service plans and client plans ---------------------------------------------------------------------

const ProviderFamily<std::optional<QString>, StreamProvider<QList<CoachDocument>>> coachDocumentsProvider(
    [](const std::optional<QString>& clientUuid) {
        return std::make_unique<StreamProvider<QList<CoachDocument>>>("coachDocumentsProvider", [clientUuid](Ref& ref) {
            // The coach is passed even when a client is given, so the client key narrows the
            // coach's documents and does not replace the coach as the owner.
            return noneWithout<CoachDocument>(ref.watch(coachUuidProvider), [&ref, clientUuid](const QString& coach) {
                return Stream<QList<CoachDocument>>::from(
                    ref.watch(coachBusinessRepositoryProvider)->watchDocuments(coach, clientUuid));
            });
        });
    });

// The keys true and false give two separate providers with a query each, so a screen showing
// retired plans does not alter what another one sees.
const ProviderFamily<bool, StreamProvider<QList<ServicePlan>>> servicePlansProvider([](const bool& includeRetired) {
    return std::make_unique<StreamProvider<QList<ServicePlan>>>("servicePlansProvider", [includeRetired](Ref& ref) {
        return noneWithout<ServicePlan>(ref.watch(coachUuidProvider), [&ref, includeRetired](const QString& coach) {
            return Stream<QList<ServicePlan>>::from(
                ref.watch(coachBusinessRepositoryProvider)->watchServicePlans(coach, includeRetired));
        });
    });
});

const ProviderFamily<QString, StreamProvider<QList<ClientServicePlan>>> clientPlansProvider(
    [](const QString& clientUuid) {
        return std::make_unique<StreamProvider<QList<ClientServicePlan>>>(
            "clientPlansProvider", [clientUuid](Ref& ref) {
                return Stream<QList<ClientServicePlan>>::from(
                    ref.watch(coachBusinessRepositoryProvider)->watchClientPlans(clientUuid));
            });
    });

// --- feedback packages ---------------------------------------------------------------------------------------------

const Provider<std::shared_ptr<FeedbackRepository>> feedbackRepositoryProvider(
    "feedbackRepositoryProvider", [](Ref& ref) { return moneyRepositoryOver<FeedbackRepository>(ref); });

// Entries hang on the package's uuid, so neither the coach nor the client is needed to read them.
const ProviderFamily<QString, StreamProvider<QList<FeedbackEntry>>> feedbackEntriesProvider(
    [](const QString& packageUuid) {
        return std::make_unique<StreamProvider<QList<FeedbackEntry>>>("feedbackEntriesProvider", [packageUuid](Ref& ref) {
            return Stream<QList<FeedbackEntry>>::from(ref.watch(feedbackRepositoryProvider)->watchEntries(packageUuid));
        });
    });

const ProviderFamily<bool, StreamProvider<QList<ReceivedFeedbackData>>> receivedFeedbackProvider(
    [](const bool& includeArchived) {
        return std::make_unique<StreamProvider<QList<ReceivedFeedbackData>>>(
            "receivedFeedbackProvider", [includeArchived](Ref& ref) {
                // The receiving end belongs to a profile, not to a coach, so this follows the
                // primary profile and works for somebody who has no coach profile. The result has
                // the same shape as noneWithout: one empty list while there is no uuid.
                const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
                if (!profile) return Stream<QList<ReceivedFeedbackData>>::just({});
                return Stream<QList<ReceivedFeedbackData>>::from(
                    ref.watch(feedbackRepositoryProvider)->watchReceived(*profile, includeArchived));
            });
    });

const ProviderFamily<QString, StreamProvider<QList<FeedbackPackage>>> clientFeedbackPackagesProvider(
    [](const QString& clientUuid) {
        return std::make_unique<StreamProvider<QList<FeedbackPackage>>>(
            "clientFeedbackPackagesProvider", [clientUuid](Ref& ref) {
                // The coach gates the stream and also narrows it. watchPackages takes the client
                // first and the coach second, the reverse of watchInvoices, and both are strings
                // here.
                return noneWithout<FeedbackPackage>(ref.watch(coachUuidProvider), [&ref, clientUuid](const QString& coach) {
                    return Stream<QList<FeedbackPackage>>::from(
                        ref.watch(feedbackRepositoryProvider)->watchPackages(clientUuid, coach));
                });
            });
    });

// --- programmes and imported profiles ------------------------------------------------------------------------------

const Provider<std::shared_ptr<CoachAssignmentRepository>> coachAssignmentRepositoryProvider(
    "coachAssignmentRepositoryProvider", [](Ref& ref) { return moneyRepositoryOver<CoachAssignmentRepository>(ref); });

}  // namespace tvl
